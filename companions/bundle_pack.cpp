#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "companions/bundle_files.h"
#include "companions/bundle_format.h"
#include "companions/bundle_tool.h"
#include "process/scoped_handle.h"

namespace {

constexpr DWORD kChunk = 64 * 1024;

struct Found {
  bundle::Entry entry;
  std::string fullPath;
};

// Every folder and file below `folder`, each folder before its contents. Names are sorted so
// that one tree always gives the same bundle. Empty when done, else the reason: a junction or
// symbolic link is never packed from, since what it points to lies outside the tree.
std::string Collect(const std::string& folder, const std::string& relative,
                    std::vector<Found>& out) {
  const std::string cannotList = "cannot list the folder " + folder;
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA(JoinPath(folder, "*").c_str(), &data));
  if (!find) return cannotList;
  std::vector<WIN32_FIND_DATAA> items;
  do {
    if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) {
      items.push_back(data);
    }
  } while (FindNextFileA(find.Get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return cannotList;
  std::sort(items.begin(), items.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return std::strcmp(a.cFileName, b.cFileName) < 0;
  });

  for (const WIN32_FIND_DATAA& item : items) {
    Found f;
    f.entry.path = relative.empty() ? item.cFileName : relative + "\\" + item.cFileName;
    f.fullPath = JoinPath(folder, item.cFileName);
    if (IsLink(item.dwFileAttributes)) return "refused: " + f.fullPath + " is a link";
    if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      f.entry.type = bundle::EntryType::kFolder;
      const std::string subfolder = f.fullPath;
      const std::string subRelative = f.entry.path;
      out.push_back(std::move(f));
      std::string inner = Collect(subfolder, subRelative, out);
      if (!inner.empty()) return inner;
    } else {
      f.entry.size = (static_cast<std::uint64_t>(item.nFileSizeHigh) << 32) | item.nFileSizeLow;
      out.push_back(std::move(f));
    }
  }
  return {};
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

// Deleted when it goes out of scope once this pack has created it, unless it was renamed
// into place. Created by us only: a temporary file that another pack holds open stays its own.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (created_ && !kept_) DeleteFileA(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  void Created() { created_ = true; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool created_ = false;
  bool kept_ = false;
};

ToolResult Fail(const std::string& message) { return {kExitFileError, message}; }

}  // namespace

ToolResult PackFolder(const std::string& folder, const std::string& bundlePath) {
  // One fixed name per bundle, so that the next pack finds what a pack that was ended left.
  TempFile temp(bundlePath + ".tmp");
  DeleteFileA(temp.Path().c_str());

  if (IsLink(GetFileAttributesA(folder.c_str()))) return Fail("refused: " + folder + " is a link");
  std::vector<Found> found;
  const std::string collectFault = Collect(folder, "", found);
  if (!collectFault.empty()) return Fail(collectFault);
  {
    ScopedFileHandle out(CreateFileA(temp.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return Fail("cannot write " + temp.Path());
    temp.Created();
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
