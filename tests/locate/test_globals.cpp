// The program's global texts for the test programs; the program itself defines them with
// its entry.
#include <windows.h>

#include "app/globals.h"
#include "process/gbk_text.h"

std::string QqFolder;
std::mutex QqFolderLock;
std::string NetToolPath;
std::string RdbConfigPath;

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return gbk::CutAtLastBackslash(std::string_view(path, length < MAX_PATH ? length : 0));
}
