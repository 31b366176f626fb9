/*
 * Paints a window's picture by walking its controls in order, so later controls draw over earlier
 * ones. A WindowEx clears the picture and copies its background; a button or check box draws its
 * state image; each control's pre-rendered caption mask is then laid where its type places it.
 * states and images need one entry per control, while captions may be shorter.
 */
#include <algorithm>

#include "kit/controls.h"

namespace kit {

CaptionPlace CaptionPlaceOf(const ControlDefinition& control) {
  // Without a font face or with a size of 0 or less, the control has no caption place.
  if (!control.font.face || control.font.size <= 0) return {};
  switch (control.type) {
    case ControlType::ButtonEx:
      return ButtonExCaption(control);
    case ControlType::LabelEx:
      return LabelExCaption(control);
    case ControlType::ChoiceboxEx:
      return ChoiceboxExCaption(control);
    case ControlType::WindowEx:
    case ControlType::PictureEx:
      break;
  }
  return {};
}

void ComposeWindow(Surface target, const WindowDefinition& window,
                   const std::vector<ControlState>& states,
                   const std::vector<ControlImages>& images, const std::vector<Mask>& captions) {
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    const ControlDefinition& control = window.controls[i];
    switch (control.type) {
      case ControlType::WindowEx:
        // The background replaces the whole picture, so nothing of the last one stays.
        std::fill(target.pixels, target.pixels + target.width * target.height, 0u);
        CopyImage(target, images[i][0], 0, 0);
        break;
      case ControlType::ButtonEx:
        DrawButtonEx(target, control, states[i], images[i]);
        break;
      case ControlType::ChoiceboxEx:
        DrawChoiceboxEx(target, control, states[i], images[i]);
        break;
      case ControlType::LabelEx:
      case ControlType::PictureEx:
        break;
    }
    const Rect place = CaptionPlaceOf(control).rect;
    // A mask of width 0 stands for no caption and is skipped.
    if (i < captions.size() && captions[i].width > 0) {
      DrawMask(target, captions[i], place.left, place.top, states[i].captionColour);
    }
  }
}

}  // namespace kit
