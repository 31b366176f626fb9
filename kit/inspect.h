// A look inside the loaded window for tests and benchmarks. Main thread only.
#pragma once

#include "kit/pixels.h"

namespace kit::inspect {

// The window class of the kit's window, so a test can tell it from the system's own windows.
inline constexpr wchar_t kHostClassName[] = L"KitWindowEx";

// A copy of the picture last handed to the system; empty when there is no window.
Image CopyPicture();

// How many times the picture has been drawn since the window was loaded.
unsigned RedrawCount();

// Whether something changed since the last drawing.
bool IsDue();

// Draws the whole picture and hands it to the system now, as a due timer tick would.
void RedrawNow();

}  // namespace kit::inspect
