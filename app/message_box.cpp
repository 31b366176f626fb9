#include "app/message_box.h"

#include <windows.h>

#include <string>

#include "app/fatal_error.h"
#include "app/globals.h"
#include "app/routines.h"
#include "process/scoped_handle.h"

namespace {

constexpr char kLibrary[] = "Message.dll";
constexpr char kRoutine[] = "MessageBox_Show";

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

MessageBoxShowRoutine LookUpShow() {
  const std::string path = ProgramFolder() + "\\" + kLibrary;
  if (!gLibrary) gLibrary.Reset(LoadBesideProgram(path));
  const FARPROC routine = gLibrary ? GetProcAddress(gLibrary.Get(), kRoutine) : nullptr;
  if (!routine) FatalMissingRoutine(path.c_str(), kRoutine);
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
