// File access of the bundle tool. Only the ANSI calls are used, so GBK names pass unchanged.
#pragma once

#include <windows.h>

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

// Creates each folder of `relative` below `base` in turn; folders that exist are fine.
bool CreateFolders(const std::string& base, const std::string& relative);
