// File access of the bundle tool. Only the ANSI calls are used, so GBK names pass unchanged.
#pragma once

#include <windows.h>

#include <array>
#include <compare>
#include <cstdint>
#include <string>

#include "companions/bundle_format.h"

class FileSource : public bundle::Source {
 public:
  explicit FileSource(HANDLE file);
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;

 private:
  HANDLE file_;
  std::uint64_t size_ = 0;
};

class FileSink : public bundle::Sink {
 public:
  explicit FileSink(HANDLE file) : file_(file) {}
  bool Write(const void* data, std::size_t count) override;

 private:
  HANDLE file_;
};

// `relative` below `folder`, with exactly one backslash between them.
std::string JoinPath(const std::string& folder, const std::string& relative);

bool IsFolder(const std::string& path);

bool IsLink(DWORD attributes);

// Empty when nothing at `path` is a junction or symbolic link: neither the path itself nor,
// for a folder, anything below it (links are never entered). Otherwise the reason, naming the
// link or the folder that could not be listed. A missing path holds no link.
std::string FindLink(const std::string& path);

// Which object on disk a name leads to: two names are one file or folder exactly when their
// ids are equal (a long name and its short name, say), which no comparison of names can tell.
struct FileId {
  std::uint64_t volume = 0;
  std::array<unsigned char, 16> file{};
  auto operator<=>(const FileId&) const = default;
};

// The id of an open file or folder: the 128-bit one where the system has it (ReFS ids do not
// fit 64 bits), else volume serial and file index.
bool GetFileId(HANDLE file, FileId& id);

// The id and attributes of what stands at `path`, file or folder, opened without changing it.
bool GetFileId(const std::string& path, FileId& id, DWORD& attributes);
