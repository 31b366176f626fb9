// A copy of the idle fixture (idle_fixture.exe beside the test program) running under a given
// path, such as ...\QQ.exe; ended when it goes out of scope.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "process/process.h"
#include "process/scoped_handle.h"

class IdleProcess {
 public:
  explicit IdleProcess(std::string path) : path_(std::move(path)) {
    char own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string fixture(own);
    fixture = fixture.substr(0, fixture.rfind('\\')) + "\\idle_fixture.exe";
    CopyFileA(fixture.c_str(), path_.c_str(), FALSE);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + path_ + "\"";
    if (CreateProcessA(path_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &si, &pi)) {
      process_.Reset(pi.hProcess);
      CloseHandle(pi.hThread);
      id_ = pi.dwProcessId;
      WaitUntilLoaded();
    }
  }
  ~IdleProcess() {
    if (process_) {
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 5000);
    }
  }
  IdleProcess(const IdleProcess&) = delete;
  IdleProcess& operator=(const IdleProcess&) = delete;

  ProcessId Id() const { return id_; }
  HANDLE Handle() const { return process_.Get(); }
  const std::string& Path() const { return path_; }
  // Lets go of the process without ending it.
  void Forget() { process_.Reset(); }

 private:
  // A new process lists its modules only once the loader has run in it.
  void WaitUntilLoaded() const {
    for (int i = 0; i < 500; ++i) {
      ScopedSnapshot modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id_));
      MODULEENTRY32 m;
      m.dwSize = sizeof(m);
      if (modules && Module32First(modules.Get(), &m)) return;
      Sleep(10);
    }
  }

  std::string path_;
  ScopedHandle process_;
  ProcessId id_ = 0;
};
