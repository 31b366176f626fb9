/*
 * Each call holds the window lock for its whole run, finds the control's state through LockedState
 * and hands it to the read or write routine for the control's type; a write that reports true
 * marks the picture due, so the redraw timer's next tick picks it up.
 */
#include "kit/properties.h"

#include "kit/window_ex.h"

namespace kit {

namespace {

// The control's place in the window's tables, or -1 when there is no window or no such control.
int Index(const SharedState* shared, ControlId control) {
  // Valid ids run from 1 to the number of states: with three controls, id 3 maps to index 2 and
  // ids 0 or 4 give -1.
  if (!shared || control < 1 || control > static_cast<int>(shared->states.size())) return -1;
  return control - 1;
}

}  // namespace

void SetProperty(ControlId control, int number, std::string_view text) {
  WindowLock lock;
  SharedState* shared = LockedState();
  const int i = Index(shared, control);
  if (i < 0) return;
  if (WriteTextProperty(shared->definition->controls[i].type, shared->states[i], number, text)) {
    shared->due = true;
  }
}

void SetProperty(ControlId control, int number, std::uint32_t value) {
  WindowLock lock;
  SharedState* shared = LockedState();
  const int i = Index(shared, control);
  if (i < 0) return;
  if (WriteProperty(shared->definition->controls[i].type, shared->states[i], number, value)) {
    shared->due = true;
  }
}

std::string GetTextProperty(ControlId control, int number) {
  WindowLock lock;
  const SharedState* shared = LockedState();
  const int i = Index(shared, control);
  if (i < 0) return {};
  return ReadTextProperty(shared->definition->controls[i].type, shared->states[i], number);
}

std::uint32_t GetProperty(ControlId control, int number) {
  WindowLock lock;
  const SharedState* shared = LockedState();
  const int i = Index(shared, control);
  if (i < 0) return 0;
  return ReadProperty(shared->definition->controls[i].type, shared->states[i], number);
}

}  // namespace kit
