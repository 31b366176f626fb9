#include "kit/controls.h"

namespace kit {

// Labels have no image and no background: only their caption, from the left edge.
CaptionPlace LabelExCaption(const ControlDefinition& control) { return {control.rect, false}; }

}  // namespace kit
