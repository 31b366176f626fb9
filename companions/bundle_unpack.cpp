#include <windows.h>

#include <vector>

#include "companions/bundle_files.h"
#include "companions/bundle_format.h"
#include "companions/bundle_tool.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;

bool WriteEntryFile(FileSource& source, const bundle::Entry& entry, const std::string& path) {
  ScopedFileHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  FileSink sink(out.Get());
  std::vector<char> buffer(kChunk);
  for (std::uint64_t done = 0; done < entry.size;) {
    const std::uint64_t left = entry.size - done;
    const std::size_t n = left < kChunk ? static_cast<std::size_t>(left) : kChunk;
    if (!source.ReadAt(entry.offset + done, buffer.data(), n) || !sink.Write(buffer.data(), n)) {
      return false;
    }
    done += n;
  }
  return true;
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

  if (!CreateDirectoryA(folder.c_str(), nullptr) && !IsFolder(folder)) {
    return {kExitFileError, "cannot create the folder " + folder};
  }
  for (const bundle::Entry& e : table.entries) {
    const std::string path = JoinPath(folder, e.path);
    if (e.type == bundle::EntryType::kFolder) {
      if (!CreateFolders(folder, e.path)) return {kExitFileError, "cannot create " + path};
      continue;
    }
    const std::size_t slash = gbk::FindLastBackslash(e.path);
    if (slash != std::string::npos && !CreateFolders(folder, e.path.substr(0, slash))) {
      return {kExitFileError, "cannot create the folder of " + path};
    }
    if (!WriteEntryFile(source, e, path)) return {kExitFileError, "cannot write " + path};
  }
  return {};
}
