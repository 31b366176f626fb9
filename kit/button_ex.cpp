#include "kit/controls.h"

namespace kit {

CaptionPlace ButtonExCaption(const ControlDefinition& control) { return {control.rect, true}; }

// A state whose image the button does not have is drawn without one.
void DrawButtonEx(Surface target, const ControlDefinition& control, const ControlState& state,
                  const ControlImages& images) {
  const Image& image = images[ImageNumber(control.type, state) - 1];
  const Rect& r = control.rect;
  DrawImage(target, image, r.left, r.top, r.width, r.height);
}

}  // namespace kit
