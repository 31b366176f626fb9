/*
 * Builds folder trees from layouts, which are lists of lines made of a kind letter, a separator
 * and a path, and reads trees back in the same form so a test can compare disk with expectation.
 * Snapshot and Expand both sort, so the order the system lists entries in does not matter.
 * RemoveTree, TempFolder and MadeFolder clear away what tests create, CurrentFolder restores the
 * current folder, and RunOnWorkerThread runs a routine while this thread keeps handling messages.
 */
#include "tests/tasks/scratch_tree.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "process/scoped_handle.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << path;
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Checked in this order: 'l' for any reparse point, 'd' folder, 'h' hidden, then 'e' or 'r'
// read-only and 'z' or 'f' otherwise, split on empty or not. A hidden read-only file therefore
// reads as 'h'.
char KindOf(const WIN32_FIND_DATAA& found) {
  const DWORD a = found.dwFileAttributes;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return 'l';
  if (a & FILE_ATTRIBUTE_DIRECTORY) return 'd';
  if (a & FILE_ATTRIBUTE_HIDDEN) return 'h';
  const bool empty = found.nFileSizeHigh == 0 && found.nFileSizeLow == 0;
  if (a & FILE_ATTRIBUTE_READONLY) return empty ? 'e' : 'r';
  return empty ? 'z' : 'f';
}

// Only plain folders are entered, so what lies behind an 'l' entry is never listed.
void SnapshotInto(const std::string& root, const std::string& relative, Layout* out) {
  WIN32_FIND_DATAA found;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  ScopedFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    const char kind = KindOf(found);
    out->push_back(std::string(1, kind) + " " + path);
    if (kind == 'd') SnapshotInto(root, path, out);
  } while (FindNextFileA(search.Get(), &found));
}

DWORD WINAPI CallRoutine(LPVOID routine) {
  (*static_cast<void (**)()>(routine))();
  return 0;
}

}  // namespace

// Each line's path starts at index 2, after the kind letter and one separator. A folder must come
// before what it holds, since each is made one level at a time. A failed assertion leaves Plant
// with the remaining lines not planted.
void Plant(const std::string& root, const Layout& layout) {
  for (const std::string& line : layout) {
    ASSERT_GE(line.size(), 3u) << line;
    const std::string path = root + "\\" + line.substr(2);
    switch (line[0]) {
      case 'd':
        ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        break;
      case 'f':
      case 'h':
      case 'r':
        WriteBytes(path, "some bytes of " + line.substr(2));
        break;
      case 'z':
      case 'e':
        WriteBytes(path, "");
        break;
      default:
        FAIL() << "no such kind: " << line;
    }
    // Set after the bytes are written; each call replaces every other attribute of the file.
    if (line[0] == 'r' || line[0] == 'e') SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    if (line[0] == 'h') SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
}

// Returns the number of names (hard links) the file has, or 0 when it cannot be opened.
unsigned NameCount(const std::string& path) {
  const ScopedFileHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return 0;
  return info.nNumberOfLinks;
}

std::optional<std::string> ReadBytes(const std::string& path) {
  ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  return bytes;
}

Layout Snapshot(const std::string& root) {
  Layout layout;
  SnapshotInto(root, "", &layout);
  std::sort(layout.begin(), layout.end());
  return layout;
}

Layout SnapshotWithBytes(const std::string& root) {
  Layout layout = Snapshot(root);
  for (std::string& line : layout) {
    if (line[0] == 'd' || line[0] == 'l') continue;
    line += " = " + ReadBytes(root + "\\" + line.substr(2)).value_or("(unreadable)");
  }
  return layout;
}

// Each '@' becomes name, so "d Misc\@" with name x becomes "d Misc\x". The result is sorted so it
// compares with Snapshot.
Layout Expand(const Layout& layout, const std::string& name) {
  Layout expanded;
  for (std::string line : layout) {
    for (std::size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at)) {
      line.replace(at, 1, name);
      // The search resumes after the inserted name, so an '@' inside name is not replaced again.
      at += name.size();
    }
    expanded.push_back(line);
  }
  std::sort(expanded.begin(), expanded.end());
  return expanded;
}

void RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Cleared first so that read-only entries can be deleted.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A reparse-point folder is removed as it is, without entering what it points to.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    ScopedFind search(FindFirstFileA((path + "\\*").c_str(), &found));
    if (search) {
      do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
      } while (FindNextFileA(search.Get(), &found));
    }
    // The search is closed before anything is removed, so no handle stays open on the folder being
    // emptied.
    search.Reset();
    for (const std::string& name : names) RemoveTree(path + "\\" + name);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    RemoveDirectoryA(path.c_str());
  } else {
    DeleteFileA(path.c_str());
  }
}

TempFolder::TempFolder(const std::string& tag) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // With tag folder_tasks_window in process 1234, this gives folder_tasks_window_1234 under the
  // temp path. Leftovers of the same name are removed first.
  path_ = std::string(temp) + tag + "_" + std::to_string(GetCurrentProcessId());
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

CurrentFolder::CurrentFolder(const std::string& path) {
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  previous_ = previous;
  EXPECT_TRUE(SetCurrentDirectoryA(path.c_str())) << path;
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryA(previous_.c_str()); }

std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string own(path);
  return own.substr(0, own.rfind('\\'));
}

MadeFolder::MadeFolder(const std::string& path) {
  // The search starts at index 3 to pass a drive root such as C:\. For C:\A\B\C where C:\A exists,
  // creating C:\A fails and C:\A\B is the first folder made. The destructor removes that folder
  // with everything beneath it.
  for (std::size_t end = path.find('\\', 3);; end = path.find('\\', end + 1)) {
    const std::string part = path.substr(0, end);
    if (CreateDirectoryA(part.c_str(), nullptr) && outermostCreated_.empty()) {
      outermostCreated_ = part;
    }
    if (end == std::string::npos) break;
  }
}

MadeFolder::~MadeFolder() {
  if (!outermostCreated_.empty()) RemoveTree(outermostCreated_);
}

void RunOnWorkerThread(void (*routine)()) {
  // The worker reads routine from this frame through the pointer, so this function must not return
  // before the worker ends.
  ScopedHandle thread(CreateThread(nullptr, 0, CallRoutine, &routine, 0, nullptr));
  ASSERT_TRUE(thread);
  const HANDLE handle = thread.Get();
  for (;;) {
    // WAIT_OBJECT_0 means the worker has ended, and WAIT_OBJECT_0 + 1 means messages have arrived.
    // Those are handled, so messages sent to this thread's windows are answered while the worker
    // runs.
    const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return;
    if (woken != WAIT_OBJECT_0 + 1) {
      // Never leave while the worker may still read `routine` from this frame.
      WaitForSingleObject(handle, INFINITE);
      FAIL() << "waiting for the worker failed";
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}
