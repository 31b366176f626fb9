#include "app/globals.h"

#include <windows.h>

#include "process/gbk_text.h"

std::string QqFolder;
std::mutex QqFolderLock;
std::string NetToolPath;
std::string RdbConfigPath;

std::string CopyQqFolder() {
  std::string copy;
  for (;;) {
    std::size_t size = 0;
    {
      std::lock_guard<std::mutex> lock(QqFolderLock);
      // Within the copy's capacity the assignment takes no memory.
      if (QqFolder.size() <= copy.capacity()) {
        copy = QqFolder;
        return copy;
      }
      size = QqFolder.size();
    }
    copy.reserve(size);  // the text may grow meanwhile: then once more
  }
}

std::string ProgramFolder() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with room for a longer path
  }
  return gbk::CutAtLastBackslash(path);
}
