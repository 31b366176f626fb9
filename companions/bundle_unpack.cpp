#include <windows.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "companions/bundle_files.h"
#include "companions/bundle_format.h"
#include "companions/bundle_tool.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The id is read from every handle the unpack opens, so each one may read attributes.
constexpr DWORD kWriteAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;

ToolResult Failed(const std::string& message) { return {kExitFileError, message}; }

// One run of the unpack into `folder_`. Every object on disk that it makes, writes or writes
// under answers to one entry path only: on NTFS with short names "ABCDEFGHIJ.txt" and
// "ABCDEF~1.TXT" are one file, and which short name a file gets depends on the folder's past,
// so names cannot tell; the file system's ids can. Whatever the run created is removed again,
// newest first, unless the run completes. Files and folders that were there before stay.
class UnpackRun {
 public:
  UnpackRun(std::string bundlePath, std::string folder)
      : bundlePath_(std::move(bundlePath)), folder_(std::move(folder)) {}
  UnpackRun(const UnpackRun&) = delete;
  UnpackRun& operator=(const UnpackRun&) = delete;
  ~UnpackRun() {
    if (!complete_) RemoveCreated();
  }

  ToolResult Run(FileSource& source, const std::vector<bundle::Entry>& entries);

 private:
  struct Created {
    std::string path;
    bool folder;
  };
  struct Claim {
    std::string key;   // the entry path as the file system compares names
    std::string path;  // as the bundle gives it, for the message
  };
  // A file entry's object, found before any data is written.
  struct Target {
    FileId id;
    bool existed = false;  // there before the run: replaced, never removed
  };

  ToolResult MakeTargetFolder();
  ToolResult MakeFolders(const std::string& relative);
  ToolResult PlaceFile(const std::string& relative, Target& target);
  ToolResult WriteData(FileSource& source, const bundle::Entry& entry, const Target& target);
  ToolResult ClaimFor(const FileId& id, const std::string& relative);
  void RemoveCreated();

  std::string bundlePath_;
  std::string folder_;
  std::vector<Created> created_;
  std::map<FileId, Claim> claims_;
  std::set<std::string> folderKeys_;  // folders made or found already: not looked at again
  bool complete_ = false;
};

// Two passes, so that a refused bundle never changed a file that was there before: the first
// makes every folder and every missing file (empty) and tells aliases apart by the ids, the
// second writes the data.
ToolResult UnpackRun::Run(FileSource& source, const std::vector<bundle::Entry>& entries) {
  ToolResult result = MakeTargetFolder();
  std::vector<Target> targets(entries.size());
  for (std::size_t i = 0; i < entries.size() && result.exitCode == kExitDone; ++i) {
    const bundle::Entry& e = entries[i];
    if (e.type == bundle::EntryType::kFolder) {
      result = MakeFolders(e.path);
      continue;
    }
    const std::size_t slash = gbk::FindLastBackslash(e.path);
    if (slash != std::string::npos) result = MakeFolders(e.path.substr(0, slash));
    if (result.exitCode == kExitDone) result = PlaceFile(e.path, targets[i]);
  }
  for (std::size_t i = 0; i < entries.size() && result.exitCode == kExitDone; ++i) {
    if (entries[i].type == bundle::EntryType::kFile) {
      result = WriteData(source, entries[i], targets[i]);
    }
  }
  complete_ = result.exitCode == kExitDone;
  return result;
}

ToolResult UnpackRun::MakeTargetFolder() {
  if (CreateDirectoryA(folder_.c_str(), nullptr)) {
    created_.push_back({folder_, true});
  } else if (!IsFolder(folder_)) {
    return Failed("cannot create the folder " + folder_);
  }
  return {};
}

// Each folder of `relative` in turn; one that stands there already is used when it is a
// folder that no other entry path of this run led to.
ToolResult UnpackRun::MakeFolders(const std::string& relative) {
  for (std::size_t i = 0; i < relative.size();) {
    i += gbk::CharLength(relative, i);
    if (i < relative.size() && relative[i] != '\\') continue;
    const std::string part = relative.substr(0, i);
    if (folderKeys_.count(bundle::FoldCase(part))) continue;
    const std::string path = JoinPath(folder_, part);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      created_.push_back({path, true});
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return Failed("cannot create the folder " + path);
    }
    FileId id;
    DWORD attributes = 0;
    if (!GetFileId(path, id, attributes)) return Failed("cannot create the folder " + path);
    ToolResult claim = ClaimFor(id, part);
    if (claim.exitCode != kExitDone) return claim;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Failed("cannot create the folder " + path);
    folderKeys_.insert(bundle::FoldCase(part));
  }
  return {};
}

// CREATE_NEW fails wherever anything answers to the name, under any of its names; what stands
// there is then either this run's own (an alias) or was there before (replaced in the end).
ToolResult UnpackRun::PlaceFile(const std::string& relative, Target& target) {
  const std::string path = JoinPath(folder_, relative);
  {
    ScopedFileHandle made(CreateFileA(path.c_str(), kWriteAccess, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (made) {
      created_.push_back({path, false});
      if (!GetFileId(made.Get(), target.id)) return Failed("cannot write " + path);
      return ClaimFor(target.id, relative);
    }
  }
  DWORD attributes = 0;
  if (!GetFileId(path, target.id, attributes)) return Failed("cannot write " + path);
  target.existed = true;
  ToolResult claim = ClaimFor(target.id, relative);
  if (claim.exitCode != kExitDone) return claim;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Failed("cannot write " + path);
  // A read-only or locked file fails here, before any file that was there is changed.
  ScopedFileHandle probe(CreateFileA(path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe) return Failed("cannot write " + path);
  return {};
}

ToolResult UnpackRun::WriteData(FileSource& source, const bundle::Entry& entry,
                                const Target& target) {
  const std::string path = JoinPath(folder_, entry.path);
  // A file that was there before is replaced as a whole, attributes included.
  ScopedFileHandle out(CreateFileA(path.c_str(), kWriteAccess, 0, nullptr,
                                   target.existed ? CREATE_ALWAYS : OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return Failed("cannot write " + path);
  if (target.existed && GetLastError() != ERROR_ALREADY_EXISTS) created_.push_back({path, false});
  // Someone else may have changed the folder since the first pass; never write elsewhere.
  FileId id;
  if (!GetFileId(out.Get(), id) || id != target.id) return Failed("cannot write " + path);
  FileSink sink(out.Get());
  std::vector<char> buffer(kChunk);
  for (std::uint64_t done = 0; done < entry.size;) {
    const std::uint64_t left = entry.size - done;
    const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
    if (!source.ReadAt(entry.offset + done, buffer.data(), n) || !sink.Write(buffer.data(), n)) {
      return Failed("cannot write " + path);
    }
    done += n;
  }
  return {};
}

// The same object reached again under the same path (a folder holding several entries) is
// fine; under another path it is an alias, and the bundle cannot be unpacked here.
ToolResult UnpackRun::ClaimFor(const FileId& id, const std::string& relative) {
  const std::string key = bundle::FoldCase(relative);
  const auto [at, added] = claims_.try_emplace(id, Claim{key, relative});
  if (added || at->second.key == key) return {};
  return {kExitInvalidBundle, bundlePath_ + ": entries \"" + at->second.path + "\" and \"" +
                                  relative + "\" are one file on this disk"};
}

// Best effort: something held open by another process stays.
void UnpackRun::RemoveCreated() {
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    if (it->folder) {
      RemoveDirectoryA(it->path.c_str());
    } else {
      DeleteFileA(it->path.c_str());
    }
  }
}

}  // namespace

ToolResult UnpackBundle(const std::string& bundlePath, const std::string& folder) {
  ScopedFileHandle in(CreateFileA(bundlePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) return {kExitFileError, "cannot open the bundle " + bundlePath};
  FileSource source(in.Get());
  const bundle::Table table = bundle::ReadTable(source);
  if (table.fault == bundle::Fault::kRead) {
    return {kExitFileError, "cannot read the bundle " + bundlePath};
  }
  if (table.fault != bundle::Fault::kNone) {
    return {kExitInvalidBundle, bundlePath + ": " + bundle::Describe(table.fault)};
  }

  // Nothing is written through a link in the folder, wherever it points; checked before the
  // first write, so a refusal leaves the disk as it was.
  const std::string link = FindLink(folder);
  if (!link.empty()) return {kExitFileError, "refused: " + link};

  UnpackRun run(bundlePath, folder);
  return run.Run(source, table.entries);
}
