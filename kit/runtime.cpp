#include "kit/runtime.h"

#include <objbase.h>

#include <utility>

#include "kit/png_image.h"
#include "kit/window_ex.h"

namespace kit {

namespace {

bool gComStarted = false;
void (*gExitRoutine)() = nullptr;

}  // namespace

bool Startup() {
  // The program has already set up OLE on this thread; this only adds a balanced reference.
  gComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  return StartImaging();
}

void Shutdown() {
  StopImaging();
  if (std::exchange(gComStarted, false)) CoUninitialize();
}

bool LoadWindow(const WindowDefinition& definition, bool show) {
  HWND hwnd = CreateHostWindow(definition);
  if (!hwnd) return false;
  if (definition.onCreated) definition.onCreated();
  if (show && IsWindow(hwnd)) {
    // A layered window appears with its first picture; drawing it here rather than at the
    // first timer tick spares the start that tick.
    DrawIfDue();
    ShowWindow(hwnd, SW_SHOW);
  }
  return true;
}

HWND MainWindow() { return HostWindow(); }

void RunMessageLoop() {
  if (WindowCount() == 0) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Delay(unsigned milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds - elapsed, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

void RegisterExitRoutine(void (*routine)()) { gExitRoutine = routine; }

void RunExitRoutine() {
  if (auto routine = std::exchange(gExitRoutine, nullptr)) routine();
}

}  // namespace kit
