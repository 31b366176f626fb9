/*
 * Windows file access for the bundle tool. FileSource and FileSink adapt an open handle to the
 * bundle reader and writer, and both loop until every requested byte has moved. The path helpers
 * join names, test attributes, walk a tree looking for links, and tell which object on disk a name
 * leads to. Every call uses the ANSI variant, so GBK names go straight to the system.
 */
#include "companions/bundle_files.h"

#include <cstring>

#include "process/gbk_text.h"
#include "process/scoped_handle.h"

// The size is taken once, here. If the query fails it stays 0, and ReadTable then refuses the
// source as not a bundle.
FileSource::FileSource(HANDLE file) : file_(file) {
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size)) size_ = static_cast<std::uint64_t>(size.QuadPart);
}

// ReadFile may return fewer bytes than asked, so the read repeats from where it stopped. A read of
// zero bytes means the file ended before `count` was reached, so the call fails instead of looping
// forever.
bool FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return false;
  auto* p = static_cast<char*>(buffer);
  while (count > 0) {
    DWORD got = 0;
    if (!ReadFile(file_, p, static_cast<DWORD>(count), &got, nullptr) || got == 0) return false;
    p += got;
    count -= got;
  }
  return true;
}

// This is the same loop as ReadAt: a partial write continues from where it stopped, and a write of
// zero bytes fails.
bool FileSink::Write(const void* data, std::size_t count) {
  const auto* p = static_cast<const char*>(data);
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(file_, p, static_cast<DWORD>(count), &put, nullptr) || put == 0) return false;
    p += put;
    count -= put;
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
  if (folder.empty()) return relative;
  const bool endsInSeparator =
      gbk::FindLastBackslash(folder) == folder.size() - 1 || folder.back() == '/';
  return endsInSeparator ? folder + relative : folder + "\\" + relative;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string FindLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (IsLink(attributes)) return path + " is a link";
  // A plain file cannot hold anything below it, so only folders are listed.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA(JoinPath(path, "*").c_str(), &data));
  if (!find) {
    // An empty drive root lists nothing at all, not even "." and "..".
    return GetLastError() == ERROR_FILE_NOT_FOUND ? std::string() : "cannot list the folder " + path;
  }
  do {
    if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, "..")) continue;
    const std::string child = JoinPath(path, data.cFileName);
    // A linked child is reported without being followed. Plain subfolders are searched
    // depth-first, and the first link found ends the whole walk.
    if (IsLink(data.dwFileAttributes)) return child + " is a link";
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      std::string inner = FindLink(child);
      if (!inner.empty()) return inner;
    }
  } while (FindNextFileA(find.Get(), &data));
  // If FindNextFileA stopped for any reason other than running out of entries, the listing is
  // incomplete, so the folder is reported as unreadable.
  if (GetLastError() != ERROR_NO_MORE_FILES) return "cannot list the folder " + path;
  return {};
}

bool GetFileId(HANDLE file, FileId& id) {
  // The id is reset first, so a failed call never leaves behind the id of an earlier file.
  id = FileId();
  FILE_ID_INFO wide{};
  if (GetFileInformationByHandleEx(file, FileIdInfo, &wide, sizeof(wide))) {
    id.volume = wide.VolumeSerialNumber;
    std::memcpy(id.file.data(), wide.FileId.Identifier, id.file.size());
    return true;
  }
  // Before Windows 8 the class is unknown to the system.
  BY_HANDLE_FILE_INFORMATION info{};
  // The 64-bit index fills the first eight of the 16 id bytes. The other eight stay zero from the
  // reset above.
  if (!GetFileInformationByHandle(file, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  const std::uint64_t index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                              info.nFileIndexLow;
  std::memcpy(id.file.data(), &index, sizeof(index));
  return true;
}

bool GetFileId(const std::string& path, FileId& id, DWORD& attributes) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileA open a folder as well as a file. Asking only for
  // FILE_READ_ATTRIBUTES and sharing every mode avoids blocking other users of the object.
  ScopedFileHandle f(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!f || !GetFileInformationByHandle(f.Get(), &info)) return false;
  attributes = info.dwFileAttributes;
  return GetFileId(f.Get(), id);
}
