// Captions rendered as coverage masks: GDI draws the text white on black into an opaque
// scratch DIB, and the brightest channel of each pixel is its coverage. GDI alone leaves the
// alpha bytes of a 32-bit DIB undefined, which is why the text is not drawn into the picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/pixels.h"
#include "kit/window_definition.h"
#include "process/scoped_handle.h"

namespace kit {

// The GBK text as UTF-16, for drawing.
std::wstring WideFromGbk(std::string_view text);

class CaptionRenderer {
 public:
  CaptionRenderer();
  // The caption anti-aliased in `font`, clipped to width x height, vertically centred and
  // either centred or from the left edge.
  Mask Render(std::string_view text, const Font& font, int width, int height, bool centred);

 private:
  HFONT FontFor(const Font& font);
  bool EnsureScratch(int width, int height);

  struct CachedFont {
    std::string face;
    int size;
    ScopedFont font;
  };
  // The DC comes last, so it is deleted first and lets go of the scratch bitmap and the font:
  // an object still selected into a DC cannot be deleted.
  std::vector<CachedFont> fonts_;
  ScopedBitmap scratch_;
  ScopedMemoryDc dc_;
  std::uint32_t* bits_ = nullptr;
  int scratchWidth_ = 0;
  int scratchHeight_ = 0;
};

}  // namespace kit
