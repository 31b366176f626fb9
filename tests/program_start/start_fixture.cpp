// Runs one piece of the program's start or of its fatal errors in a process of its own, so a
// test can watch the error box, the exit code and whether the exit routine ran.
//   folder   prints ProgramFolder()
//   normal   registers the exit routine and ends normally
//   window   the main window cannot be loaded
//   refused  the main window's creation is refused after WM_NCCREATE
//   memory   a worker thread cannot get the memory for a text
//   routine  an outside routine is missing
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "app/fatal_error.h"
#include "app/globals.h"
#include "app/ui/main_window_definition.h"
#include "kit/runtime.h"
#include "tests/support/refused_creation.h"

namespace {

// Leaves a file beside the fixture, so the test can tell that the exit routine ran.
void MarkExitRoutine() {
  const std::string marker = ProgramFolder() + "\\exit_routine_ran";
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "folder") {
    std::fputs(ProgramFolder().c_str(), stdout);
    return 0;
  }
  kit::RegisterExitRoutine(MarkExitRoutine);
  if (mode == "window") {
    kit::Startup();
    kit::WindowDefinition broken = MainWindowDefinition();
    broken.controls[0].images[0] = 9999;  // a skin image that is not there
    if (!kit::LoadWindow(broken)) FatalWindowNotLoaded();
  } else if (mode == "refused") {
    kit::Startup();
    RefusedCreation refused;
    if (!kit::LoadWindow(MainWindowDefinition())) FatalWindowNotLoaded();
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
