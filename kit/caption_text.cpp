/*
 * Turns GBK captions into coverage masks using one memory DC, a list of created fonts and a
 * scratch DIB that only ever grows. Render converts the text, makes sure the scratch is big
 * enough, clears the area it needs, draws the text white on black, and then copies the brightest
 * channel of each pixel into the mask. The fonts and the scratch bitmap live as long as the
 * renderer.
 */
#include "kit/caption_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/dib.h"

namespace kit {

namespace {

constexpr UINT kGbk = 936;

}  // namespace

// The first call asks for the UTF-16 length and the second fills the string; a conversion that
// fails reports 0 and yields an empty string.
std::wstring WideFromGbk(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) {
    MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  }
  return wide;
}

CaptionRenderer::CaptionRenderer() : dc_(CreateCompatibleDC(nullptr)) {}

// A linear search by size and face; each face and size pair is created once and cached until the
// renderer is destroyed.
HFONT CaptionRenderer::FontFor(const Font& font) {
  for (const CachedFont& cached : fonts_) {
    if (cached.size == font.size && cached.face == font.face) return cached.font.Get();
  }
  const std::wstring face = WideFromGbk(font.face);
  // The negative height asks GDI for the character height, so font.size is the em height in
  // pixels.
  HFONT created = CreateFontW(-font.size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
  fonts_.push_back({font.face, font.size, ScopedFont(created)});
  return created;
}

// Grows to the larger size in each dimension: with a 100x20 scratch, a request for 40x30 makes it
// 100x30.
bool CaptionRenderer::EnsureScratch(int width, int height) {
  if (width <= scratchWidth_ && height <= scratchHeight_) return true;
  const int w = std::max(width, scratchWidth_), h = std::max(height, scratchHeight_);
  std::uint32_t* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(dc_.Get(), w, h, &bits);
  if (!bitmap) return false;
  // The new bitmap is selected first, which deselects the old one so that Reset can delete it.
  SelectObject(dc_.Get(), bitmap);
  scratch_.Reset(bitmap);
  bits_ = bits;
  scratchWidth_ = w;
  scratchHeight_ = h;
  return true;
}

Mask CaptionRenderer::Render(std::string_view text, const Font& font, int width, int height,
                             bool centred) {
  // The mask starts all zero, so every early return gives a fully transparent caption.
  Mask mask{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
  if (text.empty() || width <= 0 || height <= 0 || !dc_ || !EnsureScratch(width, height)) {
    return mask;
  }
  // GDI may batch drawing, so it is flushed before bits_ is touched directly; rows are
  // scratchWidth_ apart, and only the first width pixels of each row are cleared.
  GdiFlush();
  for (int row = 0; row < height; ++row) {
    std::memset(bits_ + row * scratchWidth_, 0, width * sizeof(std::uint32_t));
  }
  HDC dc = dc_.Get();
  SelectObject(dc, FontFor(font));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  RECT rect{0, 0, width, height};
  const std::wstring wide = WideFromGbk(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT));
  // Flushed again so that the drawn text is in the bits before they are read.
  GdiFlush();
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* pixel = bits_ + row * scratchWidth_;
    std::uint8_t* cover = mask.coverage.data() + row * width;
    for (int column = 0; column < width; ++column) {
      const std::uint32_t p = pixel[column];
      // The pixel 0x00408060 gives max(0x60, 0x80, 0x40) = 0x80, a coverage of 128.
      cover[column] = static_cast<std::uint8_t>(
          std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
    }
  }
  return mask;
}

}  // namespace kit
