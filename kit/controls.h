// How each control type draws itself into the window's picture and where its caption goes.
// Captions arrive as coverage masks already rendered for the caption's place.
#pragma once

#include <array>
#include <vector>

#include "kit/control_state.h"
#include "kit/pixels.h"
#include "kit/window_definition.h"

namespace kit {

// A control's decoded state images by number (index 0 is image 1); width 0 where it has none.
using ControlImages = std::array<Image, 8>;

struct CaptionPlace {
  Rect rect;  // in window coordinates; the caption is clipped to it and centred vertically
  bool centred = false;
};

// button_ex.cpp
CaptionPlace ButtonExCaption(const ControlDefinition& control);
void DrawButtonEx(Surface target, const ControlDefinition& control, const ControlState& state,
                  const ControlImages& images);
// label_ex.cpp
CaptionPlace LabelExCaption(const ControlDefinition& control);
// choicebox_ex.cpp
CaptionPlace ChoiceboxExCaption(const ControlDefinition& control);
void DrawChoiceboxEx(Surface target, const ControlDefinition& control, const ControlState& state,
                     const ControlImages& images);

// compose.cpp: where a control's caption goes; an empty rect when it draws none.
CaptionPlace CaptionPlaceOf(const ControlDefinition& control);

// The whole picture: the host's background, then every control from the lowest to the highest,
// each with its state image and its caption (captions[i] belongs to control i + 1).
void ComposeWindow(Surface target, const WindowDefinition& window,
                   const std::vector<ControlState>& states,
                   const std::vector<ControlImages>& images, const std::vector<Mask>& captions);

}  // namespace kit
