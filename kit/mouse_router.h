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
  // The redraw tick, with the left button's real state: while the pointer is outside, this is
  // how the window learns that a press held out there has ended.
  void Tick(bool leftDown);

 private:
  bool SetMouse(std::vector<ControlState>& states, int control, MouseState mouse);

  const WindowDefinition& window_;
  int hot_ = 0;  // the control under the pointer
  // The control on which the left button last went down, until that press ends. The mouse is
  // not captured, so a release outside the window comes unseen: the press also ends when the
  // pointer moves with the button up, or waits outside with it up.
  int pressedOn_ = 0;
  bool outside_ = false;  // the pointer has left the window and not come back
};

}  // namespace kit
