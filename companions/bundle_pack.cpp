#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "companions/bundle_files.h"
#include "companions/bundle_format.h"
#include "companions/bundle_tool.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr DWORD kChunk = 64 * 1024;

struct Found {
  bundle::Entry entry;
  std::string fullPath;
};

// Every folder and file below `folder`, each folder before its contents. Names are sorted so
// that one tree always gives the same bundle.
bool Collect(const std::string& folder, const std::string& relative, std::vector<Found>& out) {
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA(JoinPath(folder, "*").c_str(), &data));
  if (!find) return false;
  std::vector<WIN32_FIND_DATAA> items;
  do {
    if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) {
      items.push_back(data);
    }
  } while (FindNextFileA(find.Get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return false;
  std::sort(items.begin(), items.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return std::strcmp(a.cFileName, b.cFileName) < 0;
  });

  for (const WIN32_FIND_DATAA& item : items) {
    Found f;
    f.entry.path = relative.empty() ? item.cFileName : relative + "\\" + item.cFileName;
    f.fullPath = JoinPath(folder, item.cFileName);
    if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      f.entry.type = bundle::EntryType::kFolder;
      const std::string subfolder = f.fullPath;
      const std::string subRelative = f.entry.path;
      out.push_back(std::move(f));
      if (!Collect(subfolder, subRelative, out)) return false;
    } else {
      f.entry.size = (static_cast<std::uint64_t>(item.nFileSizeHigh) << 32) | item.nFileSizeLow;
      out.push_back(std::move(f));
    }
  }
  return true;
}

// Exactly `size` bytes of the file; a file that shrank or grew since it was listed fails,
// since the table already promised its size.
bool CopyFileData(const std::string& path, std::uint64_t size, bundle::Writer& writer) {
  ScopedFileHandle in(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return false;
  std::vector<char> buffer(kChunk);
  for (std::uint64_t left = size; left > 0;) {
    const DWORD want = left < kChunk ? static_cast<DWORD>(left) : kChunk;
    DWORD got = 0;
    if (!ReadFile(in.Get(), buffer.data(), want, &got, nullptr) || got == 0) return false;
    if (!writer.WriteData(buffer.data(), got)) return false;
    left -= got;
  }
  DWORD extra = 0;
  return ReadFile(in.Get(), buffer.data(), 1, &extra, nullptr) && extra == 0;
}

// Deleted when it goes out of scope unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!kept_) DeleteFileA(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// The folder that holds `path`, with its trailing backslash ("C:\" for a file in a root).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = gbk::FindLastBackslash(path);
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

ToolResult Fail(const std::string& message) { return {kExitFileError, message}; }

}  // namespace

ToolResult PackFolder(const std::string& folder, const std::string& bundlePath) {
  std::vector<Found> found;
  if (!Collect(folder, "", found)) return Fail("cannot list the folder " + folder);

  const std::string tempFolder = FolderOf(bundlePath);
  char tempName[MAX_PATH];
  if (!GetTempFileNameA(tempFolder.c_str(), "rdb", 0, tempName)) {
    return Fail("cannot create a temporary file in " + tempFolder);
  }
  TempFile temp(tempName);
  {
    ScopedFileHandle out(CreateFileA(temp.Path().c_str(), GENERIC_WRITE, 0, nullptr,
                                     TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return Fail("cannot write " + temp.Path());
    FileSink sink(out.Get());
    bundle::Writer writer(sink);
    std::vector<bundle::Entry> entries;
    for (const Found& f : found) entries.push_back(f.entry);
    if (!writer.Begin(entries)) return Fail("cannot write " + temp.Path());
    for (const Found& f : found) {
      if (f.entry.type == bundle::EntryType::kFile &&
          !CopyFileData(f.fullPath, f.entry.size, writer)) {
        return Fail("cannot read " + f.fullPath + " completely");
      }
    }
    if (!writer.Finish() || !FlushFileBuffers(out.Get())) {
      return Fail("cannot write " + temp.Path());
    }
  }
  if (!MoveFileExA(temp.Path().c_str(), bundlePath.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail("cannot replace " + bundlePath);
  }
  temp.Keep();
  return {};
}
