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

using MessageBoxShowRoutine = int(__stdcall*)(const char*, const char*, const char*, int, int,
                                              int);

// Main thread only, like every caller of MessageBox_Show.
ScopedModule gLibrary;
MessageBoxShowRoutine gShow = nullptr;

// By full path only: a bare name would let the current directory or PATH supply a planted
// copy. Its own imports come from its folder and the system folder alone; systems without
// those search flags refuse them, and there the library's folder goes first as well.
HMODULE LoadBesideProgram(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module;
}

// Ends the process at once with exit code -1: the exit routine must not run after this.
[[noreturn]] void FailMissingRoutine(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), kFatalTitle, MB_ICONERROR | MB_OK);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  ExitProcess(static_cast<UINT>(-1));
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
