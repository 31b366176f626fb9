#include <windows.h>
#include <ole2.h>

#include <mutex>

#include "app/fatal_error.h"
#include "app/globals.h"
#include "app/message_box.h"
#include "app/routines.h"
#include "app/ui/main_window_definition.h"
#include "kit/runtime.h"

int ProgramEntry() {
  OleInitialize(nullptr);
  std::string folder = ProgramFolder();
  // "C:" alone would select the drive's last directory rather than its root.
  if (!folder.empty() && folder.back() == ':') folder += '\\';
  SetCurrentDirectoryA(folder.c_str());
  kit::Startup();

  InitGlobals();
  kit::RegisterExitRoutine(FreeGlobalsAtExit);
  StartupRoutine();

  if (!kit::LoadWindow(MainWindowDefinition())) FatalWindowNotLoaded();
  kit::RunMessageLoop();
  return 0;
}

void InitGlobals() {
  QqFolder.clear();
  NetToolPath.clear();
  RdbConfigPath.clear();
}

int StartupRoutine() { return 0; }

void FreeGlobalsAtExit() {
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    if (!QqFolder.empty()) std::string().swap(QqFolder);
  }
  if (!NetToolPath.empty()) std::string().swap(NetToolPath);
  if (!RdbConfigPath.empty()) std::string().swap(RdbConfigPath);
}

// The exit routine comes first, while the kit and the outside libraries still stand.
void EndProgram() {
  kit::RunExitRoutine();
  kit::Shutdown();
  UnloadOutsideLibraries();
  OleUninitialize();
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ProgramEntry();
  EndProgram();
  // Worker threads still running are not waited for; ending here also keeps them from meeting
  // globals that static destruction has already torn down.
  ExitProcess(0);
}
