#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_to_delete.h"
#include "app/link_proof.h"
#include "app/routines.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The rules without Windows headers agree with the system's own.
static_assert(kReadOnlyAttribute == FILE_ATTRIBUTE_READONLY &&
              kHiddenAttribute == FILE_ATTRIBUTE_HIDDEN &&
              kSystemAttribute == FILE_ATTRIBUTE_SYSTEM &&
              kDirectoryAttribute == FILE_ATTRIBUTE_DIRECTORY &&
              kReparsePointAttribute == FILE_ATTRIBUTE_REPARSE_POINT);
constexpr bool AgreesOnLinks(std::uint32_t tag) {
  return IsLinkTag(tag) == (IsReparseTagNameSurrogate(tag) != 0);
}
static_assert(AgreesOnLinks(IO_REPARSE_TAG_SYMLINK) && AgreesOnLinks(IO_REPARSE_TAG_MOUNT_POINT) &&
              AgreesOnLinks(IO_REPARSE_TAG_CLOUD) && AgreesOnLinks(IO_REPARSE_TAG_DEDUP) &&
              AgreesOnLinks(IO_REPARSE_TAG_WOF) && AgreesOnLinks(IO_REPARSE_TAG_APPEXECLINK));

// The reparse tag of what `handle` was opened on; empty when it cannot be read. Wine opens
// what a link points to even when asked for the link, and shows no reparse point there.
std::optional<std::uint32_t> ReparseTag(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
      !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return std::nullopt;
  }
  return tag.ReparseTag;
}

}  // namespace

std::optional<std::uint32_t> ReparseTagAt(std::string_view path) {
  const ScopedFileHandle entry(CreateFileA(
      std::string(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return entry ? ReparseTag(entry.Get()) : std::nullopt;
}

namespace {

// Whether the entry at `path`, showing `attributes` by its path or in a listing, is a link.
// The tag is read from the entry itself: a listing's dwReserved0 holds it on Windows, but
// Wine leaves whatever was there, which may pass for a placeholder's tag.
bool IsLinkEntry(const std::string& path, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  return HandledAsLink(attributes, ReparseTagAt(path));
}

// Where the system says an open handle really is, every link on the way resolved; empty when
// it cannot tell. The NT form, since a volume mounted in a folder has no drive-letter form;
// the wide call, since Vista's ANSI call counts the terminating zero.
std::wstring FinalPath(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD count =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    if (count == 0) return {};
    if (count < buffer.size()) return std::wstring(CleanFinalPath({buffer.data(), count}));
    // Too small, or a result that counted its zero filled it exactly: one more than asked.
    buffer.assign(count + 1, L'\0');
  }
  return {};
}

// An entry's name from an ANSI listing, as the system stores it; none when the bytes are not
// exact text of the ANSI code page.
std::wstring WideName(const char* name) {
  const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring wide(size, L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide.data(), size) != size) {
    return {};
  }
  wide.resize(size - 1);
  return wide;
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
ScopedFileHandle OpenHoldingFolder(const std::string& path) {
  return ScopedFileHandle(CreateFileA(HoldingFolder(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring OwnFinalPath(const std::string& path) {
  WIN32_FIND_DATAA found;
  const ScopedFind search(FindFirstFileA(path.c_str(), &found));
  const ScopedFileHandle folder = OpenHoldingFolder(path);
  if (!search || !folder) return {};
  return JoinFinalPath(FinalPath(folder.Get()), WideName(found.cFileName));
}

// True when `handle`, opened on `path`, is the entry standing there itself and not what a
// link there points to. Windows marks a link with a link tag; Wine shows a link to a file as
// a plain file, but its handle's final path is where the link points.
bool IsEntryItself(HANDLE handle, const std::string& path) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
      HandledAsLink(tag.FileAttributes, tag.ReparseTag)) {
    return false;
  }
  return SameFinalPath(FinalPath(handle), OwnFinalPath(path));
}

// Deletes what `handle` was opened on, once its last handle is closed; a folder that still
// holds entries stays.
bool DeleteThrough(HANDLE handle) {
  FILE_DISPOSITION_INFO dispose{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
}

// Removes the junction or symbolic link at `path` as a link, never what it points to. It must
// be proved a link first: Wine opens the folder behind a link even when asked for the link
// itself, and deleting through that handle would delete the folder. Unproved, the link stays.
bool RemoveLink(const std::string& path) {
  const ScopedFileHandle link(
      CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!link) return false;
  const std::optional<std::uint32_t> tag = ReparseTag(link.Get());
  if (!tag || !IsLinkTag(*tag)) return false;
  if (!SameFinalPath(FinalPath(link.Get()), OwnFinalPath(path))) return false;
  return DeleteThrough(link.Get());
}

// Only where nothing stands; no sharing, so that nothing else holds the new file open. The
// system's error is left for the caller.
bool CreateEmptyFile(const std::string& path) {
  const ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr));
  return static_cast<bool>(file);
}

// Removes the name of the file standing at `path` itself, which leaves the file to its other
// names if it has any. Read-only, hidden and system files stay, as creating over them would
// fail; a folder does not open here. No sharing: a file held open elsewhere stays too.
bool RemoveFileName(const std::string& path, bool placeholder) {
  const ScopedFileHandle file(CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING,
                                          placeholder ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file || !IsEntryItself(file.Get(), path)) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY))) {
    return false;
  }
  return DeleteThrough(file.Get());
}

struct Entry {
  std::wstring name;  // as stored
  std::string path;   // empty when the name has no exact form in the ANSI code page
  DWORD attributes;
};

// An entry's name for the ANSI calls; empty when the code page has no exact form for it.
std::string AnsiName(std::wstring_view name) {
  const int length = static_cast<int>(name.size());
  BOOL inexact = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), length, nullptr,
                                       0, nullptr, &inexact);
  if (size <= 0 || inexact) return {};
  std::string ansi(size, '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), length, ansi.data(), size, nullptr,
                      &inexact);
  return inexact ? std::string() : ansi;
}

// The entries of the folder that `held` is open on, at `folder`: read through the handle, so
// that they are that folder's whatever its path names meanwhile. The whole listing is taken
// before anything is deleted, so that no deletion can make it skip or repeat an entry.
std::vector<Entry> ListHeldFolder(HANDLE held, const std::string& folder) {
  std::vector<Entry> entries;
  std::vector<LONGLONG> buffer(8192);  // 64 KB, aligned as the records need
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  while (GetFileInformationByHandleEx(held, FileIdBothDirectoryInfo, buffer.data(), bytes)) {
    const BYTE* record = reinterpret_cast<const BYTE*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (name != L"." && name != L"..") {
        const std::string ansi = AnsiName(name);
        entries.push_back(
            {std::wstring(name), ansi.empty() ? ansi : folder + '\\' + ansi, info->FileAttributes});
      }
      if (info->NextEntryOffset == 0) break;
      record += info->NextEntryOffset;
    }
  }
  return entries;
}

// Opens the folder at `path` and holds it while it is emptied and removed: no delete sharing,
// so that nobody can rename, replace or delete it meanwhile; and on NTFS and FAT nobody can
// rename a folder above it either while it is open. Opened with a link itself where one
// stands there, it is held only once proved to be no link and to be at the final path `where`
// (Wine opens what a link points to, which is elsewhere). Not held: nothing is returned.
ScopedFileHandle HoldFolder(const std::string& path, std::wstring_view where) {
  ScopedFileHandle folder(
      CreateFileA(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!folder ||
      !GetFileInformationByHandleEx(folder.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
      !(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      HandledAsLink(tag.FileAttributes, tag.ReparseTag) ||
      !SameFinalPath(FinalPath(folder.Get()), where)) {
    return {};
  }
  return folder;
}

// Results are not looked at: whatever cannot be deleted stays, and so do the folders above it.
// Each subfolder is held while it is worked on and must be in `held`, the folder at `folder`,
// by its final path; a link swapped in after the listing is therefore never entered. Files
// and links are deleted by their path, which held folders keep in place: deleting a name
// removes only that name. A placeholder, deduplicated or compressed folder is emptied like
// any other.
void EmptyFolder(HANDLE held, const std::string& folder) {
  const std::wstring heldAt = FinalPath(held);  // it cannot move while held
  for (const Entry& entry : ListHeldFolder(held, folder)) {
    if (entry.path.empty()) continue;  // out of reach of the ANSI calls: it stays
    const bool isFolder = entry.attributes & FILE_ATTRIBUTE_DIRECTORY;
    if (IsLinkEntry(entry.path, entry.attributes)) {
      // A junction or symbolic link: only the link goes, what it points to lies outside the tree.
      isFolder ? RemoveDirectoryA(entry.path.c_str()) : DeleteFileA(entry.path.c_str());
    } else if (isFolder) {
      const ScopedFileHandle sub = HoldFolder(entry.path, JoinFinalPath(heldAt, entry.name));
      if (sub) {
        EmptyFolder(sub.Get(), entry.path);
        DeleteThrough(sub.Get());
      }
    } else {
      DeleteFileA(entry.path.c_str());
    }
  }
}

// A junction, symbolic link or other name surrogate at the path, or a reparse point whose tag
// cannot be read.
bool ShowsAsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && IsLinkEntry(path, attributes);
}

}  // namespace

// A link at the path is removed as a link, and that is the result; nothing behind it is listed.
bool DeleteFolderTree(std::string_view path) {
  const std::string folder(FolderToDelete(path));
  if (folder.empty()) return false;
  if (ShowsAsLink(folder)) return RemoveLink(folder);
  const ScopedFileHandle held = HoldFolder(folder, OwnFinalPath(folder));
  if (!held) return false;
  EmptyFolder(held.Get(), folder);
  return DeleteThrough(held.Get());
}

// Never writes through another name: a link at the path is removed first, the name of a file
// there too, and the file is made anew where nothing stands (CREATE_NEW does not follow a
// dangling link under Wine). Cutting a file would cut every other name it has (hard links).
bool WriteEmptyFile(std::string_view path) {
  if (path.empty()) return false;
  const std::string name(path);
  const DWORD shown = GetFileAttributesA(name.c_str());
  const bool link = shown != INVALID_FILE_ATTRIBUTES && IsLinkEntry(name, shown);
  if (link && !RemoveLink(name)) return false;
  // A placeholder or deduplicated file is opened as any file is, so that the system's filter
  // for it sees the delete; the proof still refuses whatever is not the file itself.
  const bool placeholder =
      !link && shown != INVALID_FILE_ATTRIBUTES && (shown & FILE_ATTRIBUTE_REPARSE_POINT);
  if (CreateEmptyFile(name)) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  return RemoveFileName(name, placeholder) && CreateEmptyFile(name);
}

bool CanProveEntryAt(std::string_view path) {
  const ScopedFileHandle folder = OpenHoldingFolder(std::string(path));
  return folder && !FinalPath(folder.Get()).empty();
}

bool SetEntryAttributes(std::string_view path, std::uint32_t attributes) {
  const std::string name(path);
  const ScopedFileHandle entry(CreateFileA(
      name.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry || !IsEntryItself(entry.Get(), name)) return false;
  // A file with a second name (hard link) shares its attributes with it. A folder has no
  // second name; the count given for one (Wine's counts its subfolders) is not looked at.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.Get(), &info) ||
      (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks != 1)) {
    return false;
  }
  FILE_BASIC_INFO basic{};  // times of zero stay as they are
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(entry.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
}
