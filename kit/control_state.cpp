/*
 * Keeps the changing state of each control and maps property numbers onto it by control type.
 * Every type except WindowEx has a caption and a caption colour, and only check boxes have the
 * checked and disabled flags. The writes report whether the look changed, so that the caller
 * redraws only when it has to. ImageNumber turns this state into the image that the draw functions
 * pick.
 */
#include "kit/control_state.h"

#include "kit/properties.h"

namespace kit {

namespace {

bool HasCaption(ControlType type) { return type != ControlType::WindowEx; }
bool IsCheckbox(ControlType type) { return type == ControlType::ChoiceboxEx; }

}  // namespace

std::vector<ControlState> InitialStates(const WindowDefinition& window) {
  std::vector<ControlState> states;
  states.reserve(window.controls.size());
  for (const ControlDefinition& control : window.controls) {
    ControlState state;
    // A null caption in the definition starts as empty text; checked, disabled and mouse keep
    // their defaults.
    state.caption = control.caption ? control.caption : "";
    state.captionColour = control.captionColour;
    states.push_back(std::move(state));
  }
  return states;
}

bool WriteProperty(ControlType type, ControlState& state, int number, std::uint32_t value) {
  if (number == kCaptionColour && HasCaption(type)) {
    const bool changed = state.captionColour != value;
    state.captionColour = value;
    return changed;
  }
  if (number == kChecked && IsCheckbox(type)) {
    const bool checked = value != 0;
    const bool changed = state.checked != checked;
    state.checked = checked;
    return changed;
  }
  if (number == kDisabled && IsCheckbox(type)) {
    const bool disabled = value != 0;
    // Disabling a hovered or pressed box counts as a change even when it was already disabled,
    // because the mouse state is reset.
    const bool changed = state.disabled != disabled || (disabled && state.mouse != MouseState::Normal);
    state.disabled = disabled;
    if (disabled) state.mouse = MouseState::Normal;
    return changed;
  }
  return false;
}

bool WriteTextProperty(ControlType type, ControlState& state, int number, std::string_view text) {
  if (number != kCaption || !HasCaption(type)) return false;
  // An equal text writes nothing and reports no change.
  if (state.caption == text) return false;
  state.caption.assign(text);
  return true;
}

std::uint32_t ReadProperty(ControlType type, const ControlState& state, int number) {
  if (number == kCaptionColour && HasCaption(type)) return state.captionColour;
  if (number == kChecked && IsCheckbox(type)) return state.checked ? 1 : 0;
  if (number == kDisabled && IsCheckbox(type)) return state.disabled ? 1 : 0;
  return 0;
}

std::string ReadTextProperty(ControlType type, const ControlState& state, int number) {
  if (number != kCaption || !HasCaption(type)) return {};
  return state.caption;
}

// A check box that is checked and hovered shows 4 + 2 = 6, one that is disabled and unchecked
// shows 0 + 4 = 4, and one that is disabled and checked shows 8; a pressed button shows 3.
int ImageNumber(ControlType type, const ControlState& state) {
  const int byMouse = state.mouse == MouseState::Normal  ? 1
                      : state.mouse == MouseState::Hover ? 2
                                                         : 3;
  if (type == ControlType::ButtonEx) return byMouse;
  if (type == ControlType::ChoiceboxEx) {
    const int group = state.checked ? 4 : 0;
    return group + (state.disabled ? 4 : byMouse);
  }
  return 0;
}

}  // namespace kit
