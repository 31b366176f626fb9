// The WindowEx host: the layered window itself, its picture, its mouse handling and its
// redraw timer. Internal to the kit.
#pragma once

#include <windows.h>

#include <vector>

#include "kit/control_state.h"
#include "kit/window_definition.h"

namespace kit {

// The one lock of the window: it guards the control states and the due flag. Property calls,
// mouse-state changes and the copy taken for each drawing hold it; handlers never run under it.
class WindowLock {
 public:
  WindowLock();
  ~WindowLock();
  WindowLock(const WindowLock&) = delete;
  WindowLock& operator=(const WindowLock&) = delete;
};

// What the lock guards; null while no window exists. Use only while holding a WindowLock.
struct SharedState {
  const WindowDefinition* definition;
  std::vector<ControlState> states;
  bool due;
};
SharedState* LockedState();

// Creates the window hidden with its controls; null when it cannot be created.
HWND CreateHostWindow(const WindowDefinition& definition);
HWND HostWindow();
// Draws the picture now if it is due, as the next timer tick would.
void DrawIfDue();
int WindowCount();

}  // namespace kit
