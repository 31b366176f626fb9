// The program's globals for tests that link its routines without its entry.
#include "app/globals.h"

#include <windows.h>

#include "process/gbk_text.h"

std::string QqFolder;
std::mutex QqFolderLock;
std::string NetToolPath;
std::string RdbConfigPath;

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return gbk::CutAtLastBackslash(path);
}
