#include <windows.h>

#include "app/routines.h"
#include "kit/runtime.h"

// The system's own move loop drags the window until the button is released; the call returns
// only then. Timer, messages and workers' property writes go on meanwhile.
void OnTitleMouseDown(std::uint32_t, std::uint32_t) {
  SendMessageA(kit::MainWindow(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void OnPictureMouseDown(std::uint32_t, std::uint32_t) {
  SendMessageA(kit::MainWindow(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Posted, so the window is destroyed only after this handler and the click have returned.
void OnCloseClicked() { PostMessageA(kit::MainWindow(), WM_CLOSE, 0, 0); }
