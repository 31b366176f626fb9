#include "app/message_box.h"

#include <windows.h>

#include <string>

#include "app/globals.h"
#include "app/routines.h"
#include "process/scoped_handle.h"

namespace {

constexpr char kLibrary[] = "Message.dll";
constexpr char kRoutine[] = "MessageBox_Show";
constexpr char kFatalTitle[] = "QQAdRemover";

using MessageBoxShowRoutine = int(__stdcall*)(const char*, const char*, const char*, int, int, int);

// Main thread only, like every caller of MessageBox_Show.
ScopedModule gLibrary;
MessageBoxShowRoutine gShow = nullptr;

// By full path only, so that a copy planted in the current folder or on PATH is never run.
// Its own imports come from its folder and the system folder; systems that do not know these
// flags refuse them, and there its folder still comes first.
HMODULE LoadBesideProgram(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module;
}

// Ends the process at once with exit code -1, so that the exit routine does not run.
[[noreturn]] void FailMissingRoutine(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), kFatalTitle, MB_ICONERROR | MB_OK);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  ExitProcess(static_cast<UINT>(-1));  // not reached: TerminateProcess does not return here
}

MessageBoxShowRoutine LookUpShow() {
  const std::string path = ProgramFolder() + "\\" + kLibrary;
  if (!gLibrary) gLibrary.Reset(LoadBesideProgram(path));
  if (!gLibrary) {
    FailMissingRoutine(std::string("无法加载 ") + kLibrary + "（" + path + "），找不到其中的 " +
                       kRoutine + "。程序将退出。");
  }
  const FARPROC routine = GetProcAddress(gLibrary.Get(), kRoutine);
  if (!routine) {
    FailMissingRoutine(std::string(kLibrary) + "（" + path + "）中没有 " + kRoutine +
                       "。程序将退出。");
  }
  return reinterpret_cast<MessageBoxShowRoutine>(reinterpret_cast<void*>(routine));
}

}  // namespace

int MessageBox_Show(const char* title, const char* message, const char* detail, int a, int b,
                    int c) {
  if (!gShow) gShow = LookUpShow();
  return gShow(title, message, detail, a, b, c);
}

void UnloadOutsideLibraries() {
  gShow = nullptr;
  gLibrary.Reset();
}
