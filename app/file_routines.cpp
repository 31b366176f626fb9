#include <windows.h>

#include <string>
#include <vector>

#include "app/folder_to_delete.h"
#include "app/routines.h"
#include "process/scoped_handle.h"

namespace {

struct Entry {
  std::string path;
  DWORD attributes;
};

// The whole listing is taken before anything is deleted, so that no deletion can make the
// open search skip or repeat an entry.
std::vector<Entry> ListFolder(const std::string& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
  if (!search) return entries;
  do {
    const std::string_view name(found.cFileName);
    if (name == "." || name == "..") continue;
    entries.push_back({folder + '\\' + found.cFileName, found.dwFileAttributes});
  } while (FindNextFileA(search.Get(), &found));
  return entries;
}

// Results are not looked at: whatever cannot be deleted stays, and so do the folders above it.
void EmptyFolder(const std::string& folder) {
  for (const Entry& entry : ListFolder(folder)) {
    const bool isFolder = entry.attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A junction or symbolic link: only the link goes, what it points to lies outside the tree.
      isFolder ? RemoveDirectoryA(entry.path.c_str()) : DeleteFileA(entry.path.c_str());
    } else if (isFolder) {
      EmptyFolder(entry.path);
      RemoveDirectoryA(entry.path.c_str());
    } else {
      DeleteFileA(entry.path.c_str());
    }
  }
}

}  // namespace

bool DeleteFolderTree(std::string_view path) {
  const std::string folder(FolderToDelete(path));
  if (folder.empty()) return false;
  EmptyFolder(folder);
  return RemoveDirectoryA(folder.c_str()) != FALSE;
}

bool WriteEmptyFile(std::string_view path) {
  if (path.empty()) return false;
  const std::string name(path);
  // No sharing and no attribute of its own: a read-only, hidden or system file, or a folder
  // of that name, makes the open fail.
  ScopedFileHandle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}
