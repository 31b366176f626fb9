// Runs one piece of the program's start or of its fatal errors in a process of its own, so a
// test can watch the error box, the exit code and whether the exit routine ran.
//   folder   prints ProgramFolder()
//   normal   the program's own start and end: its window comes up and is closed as by its
//            close button; prints whether the texts the run set were released at the end
//   window   the main window cannot be loaded
//   refused  the main window's creation is refused after WM_NCCREATE
//   memory   a worker thread cannot get the memory for a text
//   locked-write, locked-read, locked-draw
//            the main thread cannot get memory while it holds the window's lock: writing a
//            caption, reading one, copying the states for a drawing; the window's timer runs
//   locked-worker
//            the same for a worker thread reading a caption
//   locked-qqfolder
//            a worker thread cannot get memory for its copy of QqFolder; once the box is up the
//            main thread takes QqFolderLock and leaves "lock_given_back" beside the fixture
//   routine  an outside routine is missing
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "app/fatal_error.h"
#include "app/globals.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_definition.h"
#include "kit/inspect.h"
#include "kit/properties.h"
#include "kit/runtime.h"
#include "tests/support/refused_creation.h"

namespace {

// Leaves a file of that name beside the fixture, for the test to see.
void Mark(const char* name) {
  const std::string marker = ProgramFolder() + "\\" + name;
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void MarkExitRoutine() { Mark("exit_routine_ran"); }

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

// The fixture links with malloc wrapped: the next allocation on the armed thread fails, as when
// memory runs out right there.
std::atomic<DWORD> gFailingThread{0};

void FailNextAllocation() { gFailingThread = GetCurrentThreadId(); }

BOOL CALLBACK FindOwnBox(HWND hwnd, LPARAM found) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  char name[32] = {};
  GetClassNameA(hwnd, name, sizeof(name));
  if (owner != GetCurrentProcessId() || std::strcmp(name, "#32770") != 0 ||
      !IsWindowVisible(hwnd)) {
    return TRUE;
  }
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

void WaitForOwnBox() {
  bool found = false;
  while (!found) {
    Sleep(20);
    EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&found));
  }
}

// Runs `locked` with the program's window loaded and its redraw timer running.
template <typename Locked>
void WithWindow(Locked locked) {
  kit::Startup();
  kit::WindowDefinition definition = MainWindowDefinition();
  definition.onCreated = nullptr;
  if (!kit::LoadWindow(definition, false)) return;
  const std::string longCaption(100, 'x');  // too long to be kept without the heap
  kit::SetProperty(选择框EX1, kit::kCaption, longCaption);
  // A redraw tick waits in the queue, ahead of anything the test sends, as the timer's may.
  PostMessageW(kit::MainWindow(), WM_TIMER, 1, 0);
  locked(longCaption);
  kit::RunMessageLoop();
}

}  // namespace

extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
  DWORD self = GetCurrentThreadId();
  if (gFailingThread.compare_exchange_strong(self, 0)) return nullptr;
  return __real_malloc(size);
}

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
  } else if (mode == "refused") {
    kit::Startup();
    RefusedCreation refused;
    if (!kit::LoadWindow(MainWindowDefinition())) FatalWindowNotLoaded();
  } else if (mode == "memory") {
    std::thread worker([] {
      std::string text;
      // More than the process can ever get in one piece, 32-bit or 64-bit.
      text.reserve(sizeof(void*) == 4 ? 0x7FFFFF00 : std::size_t{1} << 47);
      std::printf("%p\n", static_cast<void*>(text.data()));
    });
    worker.join();
  } else if (mode == "locked-write") {
    WithWindow([](const std::string& caption) {
      FailNextAllocation();
      kit::SetProperty(选择框EX2, kit::kCaption, caption);
    });
  } else if (mode == "locked-read") {
    WithWindow([](const std::string&) {
      FailNextAllocation();
      kit::GetTextProperty(选择框EX1, kit::kCaption);
    });
  } else if (mode == "locked-draw") {
    WithWindow([](const std::string&) {
      FailNextAllocation();
      kit::inspect::RedrawNow();
    });
  } else if (mode == "locked-worker") {
    WithWindow([](const std::string&) {
      std::thread([] {
        FailNextAllocation();
        kit::GetTextProperty(选择框EX1, kit::kCaption);
      }).detach();
    });
  } else if (mode == "locked-qqfolder") {
    {
      std::lock_guard<std::mutex> lock(QqFolderLock);
      QqFolder = "C:\\Program Files\\Tencent\\QQ";
    }
    std::thread([] {
      FailNextAllocation();
      CopyQqFolder();
    }).detach();
    WaitForOwnBox();
    {
      std::lock_guard<std::mutex> lock(QqFolderLock);
      Mark("lock_given_back");
    }
    Sleep(INFINITE);
  } else if (mode == "routine") {
    FatalMissingRoutine("Message.dll", "MessageBox_Show");
  }
  kit::RunExitRoutine();
  return 0;
}
