// Stands in for the bundle tool where a test needs it to misbehave. FIXTURE_TOOL_MODE picks:
//   hang     never ends (until killed)
//   fail     ends with exit code 2 and writes nothing
//   nothing  ends with exit code 0 and writes nothing
//   slow     waits FIXTURE_TOOL_DELAY_MS, then runs the real tool ("real_tool.exe" beside it)
//   pack-hangs  unpacks with the real tool, but never ends when asked to pack a folder
// Every start appends its command line and own path to FIXTURE_TOOL_LOG when that is set.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.rfind('\\'));
}

int RunRealTool() {
  const std::string tool = OwnFolder() + "\\real_tool.exe";
  const char* own = GetCommandLineA();
  std::string args = std::string(".NET.xml") + (std::strchr(own, ' ') ? std::strchr(own, ' ') : "");
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(tool.c_str(), args.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return 3;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int main() {
  if (const std::string log = Env("FIXTURE_TOOL_LOG"); !log.empty()) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (FILE* f = std::fopen(log.c_str(), "ab")) {
      std::fprintf(f, "%s|%s\n", self, GetCommandLineA());
      std::fclose(f);
    }
  }
  const std::string mode = Env("FIXTURE_TOOL_MODE");
  if (mode == "hang") {
    Sleep(INFINITE);
  } else if (mode == "fail") {
    return 2;
  } else if (mode == "nothing") {
    return 0;
  } else if (mode == "pack-hangs") {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    const DWORD first = count > 1 ? GetFileAttributesW(args[1]) : INVALID_FILE_ATTRIBUTES;
    if (first != INVALID_FILE_ATTRIBUTES && (first & FILE_ATTRIBUTE_DIRECTORY)) Sleep(INFINITE);
  } else if (mode == "slow") {
    Sleep(static_cast<DWORD>(std::atoi(Env("FIXTURE_TOOL_DELAY_MS").c_str())));
  }
  return RunRealTool();
}
