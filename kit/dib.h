// The 32-bit pictures the kit draws into: top-down, one 0xAARRGGBB word per pixel.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kit {

// A DIB section of width x height for `dc`; its pixels at *bits. Null when it cannot be made.
inline HBITMAP CreateTopDownDib(HDC dc, int width, int height, std::uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  *bits = static_cast<std::uint32_t*>(pixels);
  return bitmap;
}

}  // namespace kit
