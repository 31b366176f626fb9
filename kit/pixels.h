// Premultiplied 32-bit pictures (0xAARRGGBB, top-down, as the system's BGRA DIBs hold them)
// and the few drawing steps the kit needs.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

// A view of pixels owned elsewhere (a DIB section, an Image).
struct Surface {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Surface View() { return {pixels.data(), width, height}; }
};

// Caption coverage, 0..255 per pixel.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

inline std::uint32_t Alpha(std::uint32_t p) { return p >> 24; }

// x * a / 255, rounded to nearest.
inline std::uint32_t Scale255(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Premultiplied source over destination.
std::uint32_t Over(std::uint32_t source, std::uint32_t destination);

// Copies `image` to (x, y), unscaled, replacing what was there; clipped to the surface.
void CopyImage(Surface target, const Image& image, int x, int y);

// Draws `image` over the surface, scaled to w x h by nearest pixel; clipped to the surface.
void DrawImage(Surface target, const Image& image, int x, int y, int w, int h);

// Draws a caption's coverage in `colour` (0x00BBGGRR) over the surface at (x, y).
void DrawMask(Surface target, const Mask& mask, int x, int y, std::uint32_t colour);

}  // namespace kit
