#include <windows.h>

#include <string>
#include <vector>

#include "app/folder_to_delete.h"
#include "app/routines.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// Where the system says an open handle really is, every link on the way resolved; empty when
// it cannot tell.
std::string FinalPath(HANDLE handle) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleA(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // too small: `length` counts the terminating zero
  }
}

// The folder that holds `path`, spelled so that it can be opened ("C:\" and "\" keep their
// backslash, a bare name lies in the current folder).
std::string HoldingFolder(const std::string& path) {
  std::size_t last = gbk::FindLastBackslash(path);
  const std::size_t slash = path.rfind('/');  // never the second byte of a GBK character
  if (slash != std::string::npos && (last == std::string::npos || slash > last)) last = slash;
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (last == std::string::npos) return drive ? path.substr(0, 2) : ".";
  if (last == 0 || (drive && last == 2)) return path.substr(0, last + 1);
  return path.substr(0, last);
}

// Where the entry standing at `path` is, as a final path: the holding folder's final path
// followed by the entry's own name, a link's name for a link. Empty when that cannot be told.
std::string OwnFinalPath(const std::string& path) {
  WIN32_FIND_DATAA found;
  const ScopedFind search(FindFirstFileA(path.c_str(), &found));
  const ScopedFileHandle folder(CreateFileA(HoldingFolder(path).c_str(), FILE_READ_ATTRIBUTES,
                                            kShareAll, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!search || !folder) return {};
  std::string own = FinalPath(folder.Get());
  if (own.empty()) return {};
  if (own.back() != '\\') own += '\\';
  return own + found.cFileName;
}

// True when `handle`, opened on `path`, is the entry standing there itself and not what a
// link there points to. Windows marks a link with the reparse-point attribute; Wine shows a
// link to a file as a plain file, but its handle's final path is where the link points.
bool IsEntryItself(HANDLE handle, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  const std::string own = OwnFinalPath(path);
  return !own.empty() && FinalPath(handle) == own;
}

// Removes the junction or symbolic link at `path` as a link, never what it points to. It must
// be proved a link first: Wine opens the folder behind a link even when asked for the link
// itself, and deleting through that handle would delete the folder. Unproved, the link stays.
bool RemoveLink(const std::string& path) {
  const ScopedFileHandle link(
      CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!link) return false;
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(link.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
      (tag.ReparseTag != IO_REPARSE_TAG_SYMLINK && tag.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT)) {
    return false;
  }
  const std::string own = OwnFinalPath(path);
  if (own.empty() || FinalPath(link.Get()) != own) return false;
  FILE_DISPOSITION_INFO dispose{TRUE};
  return SetFileInformationByHandle(link.Get(), FileDispositionInfo, &dispose, sizeof dispose);
}

// A junction or symbolic link, or another reparse point, as far as the path's attributes show.
bool ShowsAsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

// A link at the path is removed as a link, and that is the result; nothing behind it is listed.
bool DeleteFolderTree(std::string_view path) {
  const std::string folder(FolderToDelete(path));
  if (folder.empty()) return false;
  if (ShowsAsLink(folder)) return RemoveLink(folder);
  EmptyFolder(folder);
  return RemoveDirectoryA(folder.c_str()) != FALSE;
}

// Never opens through a link: one at the path is removed first and the file made in its
// place; a file is created only where nothing stands (CREATE_NEW does not follow a dangling
// link under Wine), and an existing one is cut only once its handle is proved to be the
// file at the path itself.
bool WriteEmptyFile(std::string_view path) {
  if (path.empty()) return false;
  const std::string name(path);
  if (ShowsAsLink(name) && !RemoveLink(name)) return false;
  // No sharing: a file held open elsewhere is left as it is.
  ScopedFileHandle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  // A folder makes this open fail. Read-only, hidden and system files are refused below, as
  // creating over them would be; Wine, run by root, would open a read-only file for writing.
  file.Reset(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file || !IsEntryItself(file.Get(), name)) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  return SetEndOfFile(file.Get()) != FALSE;
}

bool SetEntryAttributes(std::string_view path, std::uint32_t attributes) {
  const std::string name(path);
  const ScopedFileHandle entry(CreateFileA(
      name.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry || !IsEntryItself(entry.Get(), name)) return false;
  FILE_BASIC_INFO basic{};  // times of zero stay as they are
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(entry.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
}
