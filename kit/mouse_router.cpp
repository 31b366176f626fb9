#include "kit/mouse_router.h"

namespace kit {

namespace {

bool HasMouseStates(ControlType type) {
  return type == ControlType::ButtonEx || type == ControlType::ChoiceboxEx;
}

bool Contains(const Rect& r, int x, int y) {
  return r.left < x && x < r.left + r.width && r.top < y && y < r.top + r.height;
}

}  // namespace

int ControlAt(const WindowDefinition& window, int x, int y) {
  for (int i = static_cast<int>(window.controls.size()) - 1; i >= 0; --i) {
    const ControlDefinition& control = window.controls[i];
    if (control.type != ControlType::WindowEx && Contains(control.rect, x, y)) return i + 1;
  }
  return 0;
}

bool MouseRouter::SetMouse(std::vector<ControlState>& states, int control, MouseState mouse) {
  if (control == 0) return false;
  ControlState& state = states[control - 1];
  if (!HasMouseStates(window_.controls[control - 1].type) || state.disabled) return false;
  if (state.mouse == mouse) return false;
  state.mouse = mouse;
  return true;
}

bool MouseRouter::Move(std::vector<ControlState>& states, int x, int y, bool leftDown) {
  outside_ = false;
  bool changed = false;
  if (!leftDown && pressedOn_ != 0) {
    // The press ended where the window did not see it: the control shows hover, not pressed.
    if (pressedOn_ == hot_) changed = SetMouse(states, hot_, MouseState::Hover);
    pressedOn_ = 0;
  }
  const int now = ControlAt(window_, x, y);
  if (now == hot_) return changed;
  changed |= SetMouse(states, hot_, MouseState::Normal);
  hot_ = now;
  changed |= SetMouse(states, hot_, MouseState::Hover);
  return changed;
}

bool MouseRouter::Leave(std::vector<ControlState>& states) {
  // The press is kept: a release over its control may still wait in the queue behind this
  // posted message, and a press held outside may come back. Only the tick forgets it.
  outside_ = true;
  const bool changed = SetMouse(states, hot_, MouseState::Normal);
  hot_ = 0;
  return changed;
}

void MouseRouter::Tick(bool leftDown) {
  // Only outside: inside, the release comes as a message, which a look at the button must not
  // get ahead of.
  if (outside_ && !leftDown) pressedOn_ = 0;
}

bool MouseRouter::Down(std::vector<ControlState>& states, int x, int y, std::uint32_t keyFlags,
                       std::vector<MouseEvent>& events) {
  bool changed = Move(states, x, y, true);
  pressedOn_ = 0;
  if (hot_ == 0 || states[hot_ - 1].disabled) return changed;
  pressedOn_ = hot_;
  const ControlDefinition& control = window_.controls[hot_ - 1];
  if (HasMouseStates(control.type)) {
    changed |= SetMouse(states, hot_, MouseState::Pressed);
  } else {
    const std::uint32_t cx = static_cast<std::uint16_t>(x - control.rect.left);
    const std::uint32_t cy = static_cast<std::uint16_t>(y - control.rect.top);
    events.push_back({MouseEvent::Kind::Press, hot_, cx | cy << 16, keyFlags});
  }
  return changed;
}

bool MouseRouter::Up(std::vector<ControlState>& states, int x, int y,
                     std::vector<MouseEvent>& events) {
  bool changed = Move(states, x, y, true);
  const int pressedOn = pressedOn_;
  pressedOn_ = 0;
  if (hot_ == 0 || states[hot_ - 1].disabled) return changed;
  const ControlType type = window_.controls[hot_ - 1].type;
  if (!HasMouseStates(type)) return changed;
  changed |= SetMouse(states, hot_, MouseState::Hover);
  // A click only counts when the button went down and up on the same control.
  if (pressedOn != hot_) return changed;
  if (type == ControlType::ChoiceboxEx) {
    states[hot_ - 1].checked = !states[hot_ - 1].checked;
    changed = true;
  }
  events.push_back({MouseEvent::Kind::Click, hot_});
  return changed;
}

}  // namespace kit
