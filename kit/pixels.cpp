/*
 * Premultiplied drawing onto a Surface view: Over blends one pixel and is the step DrawImage and
 * DrawMask share, while CopyImage replaces pixels outright; every routine clips to the surface, so
 * callers may pass places partly or wholly off it.
 */
#include "kit/pixels.h"

#include <algorithm>
#include <cstring>

namespace kit {

std::uint32_t Over(std::uint32_t source, std::uint32_t destination) {
  // Each channel, alpha included, becomes source plus destination scaled by 255 minus source
  // alpha, capped at 255; with source alpha 128, keep is 127 and a destination channel of 200 adds
  // Scale255(200, 127) = 100.
  const std::uint32_t keep = 255 - Alpha(source);
  if (keep == 0) return source;
  if (keep == 255) return destination;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = (source >> shift) & 0xFF;
    const std::uint32_t d = (destination >> shift) & 0xFF;
    out |= std::min<std::uint32_t>(255, s + Scale255(d, keep)) << shift;
  }
  return out;
}

void CopyImage(Surface target, const Image& image, int x, int y) {
  const int x0 = std::max(0, x), x1 = std::min(target.width, x + image.width);
  if (x0 >= x1) return;
  for (int row = std::max(0, y); row < std::min(target.height, y + image.height); ++row) {
    // The offset x0 - x skips the image columns clipped off on the left.
    std::memcpy(target.pixels + row * target.width + x0,
                image.pixels.data() + (row - y) * image.width + (x0 - x),
                (x1 - x0) * sizeof(std::uint32_t));
  }
}

void DrawImage(Surface target, const Image& image, int x, int y, int w, int h) {
  if (image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0) return;
  const int x0 = std::max(0, x), x1 = std::min(target.width, x + w);
  for (int row = std::max(0, y); row < std::min(target.height, y + h); ++row) {
    // Each target pixel takes the source pixel under its centre.
    const int sourceRow = (2 * (row - y) + 1) * image.height / (2 * h);
    const std::uint32_t* source = image.pixels.data() + sourceRow * image.width;
    std::uint32_t* out = target.pixels + row * target.width;
    for (int column = x0; column < x1; ++column) {
      out[column] = Over(source[(2 * (column - x) + 1) * image.width / (2 * w)], out[column]);
    }
  }
}

void DrawMask(Surface target, const Mask& mask, int x, int y, std::uint32_t colour) {
  // Red sits in the low byte of colour but goes to bits 16..23 of the premultiplied source.
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const int x0 = std::max(0, x), x1 = std::min(target.width, x + mask.width);
  for (int row = std::max(0, y); row < std::min(target.height, y + mask.height); ++row) {
    const std::uint8_t* cover = mask.coverage.data() + (row - y) * mask.width;
    std::uint32_t* out = target.pixels + row * target.width;
    for (int column = x0; column < x1; ++column) {
      const std::uint32_t a = cover[column - x];
      if (a == 0) continue;
      const std::uint32_t source =
          a << 24 | Scale255(r, a) << 16 | Scale255(g, a) << 8 | Scale255(b, a);
      out[column] = Over(source, out[column]);
    }
  }
}

}  // namespace kit
