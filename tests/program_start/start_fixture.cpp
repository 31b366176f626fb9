// Runs one piece of the program's start or of its fatal errors in a process of its own, so a
// test can watch the error box, the exit code and whether the exit routine ran.
//   folder   prints ProgramFolder()
//   normal   the program's own start and end: its window comes up and is closed as by its
//            close button; prints whether the texts the run set were released at the end
//   window   the main window cannot be loaded
//   memory   a worker thread cannot get the memory for a text
//   routine  an outside routine is missing
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/fatal_error.h"
#include "app/globals.h"
#include "app/routines.h"
#include "app/ui/main_window_definition.h"
#include "kit/runtime.h"

namespace {

// Leaves a file beside the fixture, so the test can tell that the exit routine ran.
void MarkExitRoutine() {
  const std::string marker = ProgramFolder() + "\\exit_routine_ran";
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

BOOL CALLBACK FindVisible(HWND window, LPARAM found) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Found from outside the kit, which belongs to the main thread.
HWND VisibleWindowOfThisProcess() {
  HWND found = nullptr;
  EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "folder") {
    std::fputs(ProgramFolder().c_str(), stdout);
    return 0;
  }
  if (mode == "normal") {
    std::thread closer([] {
      HWND window = nullptr;
      while (!(window = VisibleWindowOfThisProcess())) Sleep(20);
      PostMessageA(window, WM_CLOSE, 0, 0);
    });
    ProgramEntry();
    closer.join();
    // The companion-file check at start sets both paths, whether the files are there or not.
    const bool set = !NetToolPath.empty() && !RdbConfigPath.empty();
    EndProgram();
    const bool released = QqFolder.empty() && NetToolPath.empty() && RdbConfigPath.empty();
    std::printf("texts %s, then %s", set ? "set" : "empty", released ? "released" : "kept");
    return 0;
  }
  kit::RegisterExitRoutine(MarkExitRoutine);
  if (mode == "window") {
    kit::Startup();
    kit::WindowDefinition broken = MainWindowDefinition();
    broken.controls[0].images[0] = 9999;  // a skin image that is not there
    if (!kit::LoadWindow(broken)) FatalWindowNotLoaded();
  } else if (mode == "memory") {
    std::thread worker([] {
      std::string text;
      text.reserve(0x7FFFFF00);  // more than a 32-bit process can ever get in one piece
      std::printf("%p\n", static_cast<void*>(text.data()));
    });
    worker.join();
  } else if (mode == "routine") {
    FatalMissingRoutine("Message.dll", "MessageBox_Show");
  }
  kit::RunExitRoutine();
  return 0;
}
