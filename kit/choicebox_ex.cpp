#include "kit/controls.h"

namespace kit {

namespace {

// All eight box images are drawn at this size, two pixels in from the row's left edge (clear of
// the row's own left column, which belongs to whatever lies beneath), centred vertically.
constexpr int kBoxSize = 15;
constexpr int kBoxInset = 2;
constexpr int kCaptionGap = 6;

Rect BoxRect(const Rect& row) {
  return {row.left + kBoxInset, row.top + (row.height - kBoxSize) / 2, kBoxSize, kBoxSize};
}

}  // namespace

CaptionPlace ChoiceboxExCaption(const ControlDefinition& control) {
  const Rect& row = control.rect;
  const int left = BoxRect(row).left + kBoxSize + kCaptionGap;
  return {{left, row.top, row.left + row.width - left, row.height}, false};
}

void DrawChoiceboxEx(Surface target, const ControlDefinition& control, const ControlState& state,
                     const ControlImages& images) {
  const Rect box = BoxRect(control.rect);
  DrawImage(target, images[ImageNumber(control.type, state) - 1], box.left, box.top, box.width,
            box.height);
}

}  // namespace kit
