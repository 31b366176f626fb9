// Small helpers of the locate tests: scratch folders, and programs run as child processes.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "process/process.h"
#include "process/scoped_handle.h"
#include "tests/support/idle_process.h"

namespace test_support {

inline std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string s(path);
  return s.substr(0, s.rfind('\\'));
}

// Removes `path` and everything below it, read-only entries too.
inline void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  {
    ScopedFind find(FindFirstFileA((path + "\\*").c_str(), &entry));
    if (find) {
      do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string child = path + "\\" + name;
        SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(child);
        } else {
          DeleteFileA(child.c_str());
        }
      } while (FindNextFileA(find.Get(), &entry));
    }
  }
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(path.c_str());
}

// A fresh, empty folder under the temporary folder, unique to this process and `name`; it goes
// with everything in it at the end of its scope, so declare it before the processes run in it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "locate_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFileText(const std::string& path, const std::string& text) {
  ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (file) WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

struct ChildResult {
  bool started = false;
  DWORD exitCode = 0;
  std::string output;  // what the child wrote to its standard output
};

// Runs `commandLine` in `currentFolder` and waits for it, reading its standard output.
inline ChildResult RunChild(const std::string& application, const std::string& commandLine,
                            const std::string& currentFolder) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readRaw = nullptr, writeRaw = nullptr;
  if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0)) return result;
  ScopedHandle readEnd(readRaw), writeEnd(writeRaw);
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd.Get();
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string cmd = commandLine;
  if (!CreateProcessA(application.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      currentFolder.c_str(), &si, &pi)) {
    return result;
  }
  ScopedHandle process(pi.hProcess), thread(pi.hThread);
  writeEnd.Reset();
  result.started = true;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    result.output.append(buffer, got);
  }
  WaitForSingleObject(process.Get(), 30000);
  GetExitCodeProcess(process.Get(), &result.exitCode);
  return result;
}

using ::IdleProcess;

}  // namespace test_support
