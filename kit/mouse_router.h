// The window's mouse logic: which control a point reaches, the mouse states of buttons and
// check boxes, and the events that presses and releases raise. The window is its single
// caller; it holds the window's lock around each call and raises the events after letting go.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/control_state.h"
#include "kit/window_definition.h"

namespace kit {

// The highest control in the stacking to which the point belongs, as an id from 1; 0 for the
// host. A control's own left column and top row lie outside it.
int ControlAt(const WindowDefinition& window, int x, int y);

struct MouseEvent {
  enum class Kind { Press, Click } kind;
  int control;                 // id from 1
  std::uint32_t position = 0;  // press: x | y << 16, relative to the control
  std::uint32_t keyFlags = 0;
};

class MouseRouter {
 public:
  explicit MouseRouter(const WindowDefinition& window) : window_(window) {}

  // Each returns whether a control's look changed; events to raise are appended to `events`.
  // `leftDown`: the left button is held during the move.
  bool Move(std::vector<ControlState>& states, int x, int y, bool leftDown);
  bool Leave(std::vector<ControlState>& states);
  bool Down(std::vector<ControlState>& states, int x, int y, std::uint32_t keyFlags,
            std::vector<MouseEvent>& events);
  bool Up(std::vector<ControlState>& states, int x, int y, std::vector<MouseEvent>& events);

 private:
  bool SetMouse(std::vector<ControlState>& states, int control, MouseState mouse);

  const WindowDefinition& window_;
  int hot_ = 0;        // the control under the pointer
  // The control on which the left button last went down, until that press ends: at the release,
  // or once the pointer leaves the window or moves with the button up, since the mouse is not
  // captured and the release may come unseen.
  int pressedOn_ = 0;
};

}  // namespace kit
