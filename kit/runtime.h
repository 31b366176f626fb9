// The window runtime: starting the kit, loading a window from its definition, the message
// loop, a delay that keeps messages flowing, and the exit routine.
#pragma once

#include <windows.h>

#include "kit/window_definition.h"

namespace kit {

// Before the first window: COM for this thread and the imaging component. Shutdown undoes it.
bool Startup();
void Shutdown();

// Creates the window hidden at the centre of the primary screen, creates its controls in
// order (the WindowEx host takes the frame off and starts the redraw timer), runs the
// creation event to its end and then, if the window still exists and `show` is set, shows it.
// False when the window cannot be loaded (an image missing or broken, creation failing, or a
// window already loaded). The kit keeps its own copy of the definition.
bool LoadWindow(const WindowDefinition& definition, bool show = true);

// The loaded window; null before loading and once it is destroyed. Main thread.
HWND MainWindow();

// Dispatches messages until the quit message that follows the destruction of the program's
// last window; returns at once when no window exists.
void RunMessageLoop();

// Waits `milliseconds` while dispatching the thread's messages. A quit message seen meanwhile
// ends the wait early and is posted again for the loop.
void Delay(unsigned milliseconds);

// The exit routine: registered once, run at most once, at the normal end.
void RegisterExitRoutine(void (*routine)());
void RunExitRoutine();

}  // namespace kit
