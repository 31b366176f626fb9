// Real files for the companion tests under Wine: a scratch folder per test, whole-file reads
// and writes, a tree listing, and paths of the build's output folders.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "process/scoped_handle.h"

// `relative` (with "/" or "\") taken from this test program's folder, as a full path.
inline std::string FromTestFolder(std::string relative) {
  char own[MAX_PATH];
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  std::string path(own);
  path = path.substr(0, path.rfind('\\') + 1) + relative;
  std::replace(path.begin(), path.end(), '/', '\\');
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

inline bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  ScopedFileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD put = 0;
  return f &&
         (bytes.empty() ||
          WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) &&
         put == bytes.size();
}

// The whole file; "<missing>" when it cannot be opened.
inline std::string ReadBytes(const std::string& path) {
  ScopedFileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

inline void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA d;
  ScopedFind find(FindFirstFileA((path + "\\*").c_str(), &d));
  if (find) {
    do {
      if (!std::strcmp(d.cFileName, ".") || !std::strcmp(d.cFileName, "..")) continue;
      const std::string child = path + "\\" + d.cFileName;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find.Get(), &d));
  }
  find.Reset();
  RemoveDirectoryA(path.c_str());
}

// Relative path -> "folder" or "file:" followed by the contents, for every entry below `root`.
using Tree = std::map<std::string, std::string>;
inline void ListTree(const std::string& root, const std::string& relative, Tree& out) {
  WIN32_FIND_DATAA d;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  ScopedFind find(FindFirstFileA((folder + "\\*").c_str(), &d));
  if (!find) return;
  do {
    if (!std::strcmp(d.cFileName, ".") || !std::strcmp(d.cFileName, "..")) continue;
    const std::string child = relative.empty() ? d.cFileName : relative + "\\" + d.cFileName;
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[child] = "folder";
      ListTree(root, child, out);
    } else {
      out[child] = "file:" + ReadBytes(root + "\\" + child);
    }
  } while (FindNextFileA(find.Get(), &d));
}
inline Tree ListTree(const std::string& root) {
  Tree t;
  ListTree(root, "", t);
  return t;
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + name + "_" + std::to_string(GetCurrentProcessId());
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~Scratch() { RemoveTree(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};
