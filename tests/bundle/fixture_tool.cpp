// Stands in for the bundle tool where a test needs it to misbehave. FIXTURE_TOOL_MODE picks:
//   hang     never ends (until killed)
//   fail     ends with exit code 2 and writes nothing
//   nothing  ends with exit code 0 and writes nothing
//   slow     waits FIXTURE_TOOL_DELAY_MS, then runs the real tool ("real_tool.exe" beside it)
//   unpack-part  writes one file into the folder it should unpack into, then ends with exit code 3
// The pack-* modes unpack with the real tool and misbehave only when asked to pack a folder:
//   pack-fails  ends with exit code 3 and writes nothing
//   pack-part   writes the start of a bundle over the bundle file, then ends with exit code 3
//   pack-hangs  writes part of a temporary file beside the bundle file, then never ends
//   pack-spawns starts a copy of itself that keeps rewriting "child.dat" beside the bundle file,
//               then never ends
//   pack-held   writes the start of a bundle over the bundle file, sets the event
//               "fixture_tool_half_written", waits (at most 10 s) for "fixture_tool_held", then
//               ends with exit code 3: the test holds the half bundle open meanwhile
//   pack-held-done  packs with the real tool, sets the event "fixture_tool_packed", waits (at most
//               10 s) for "fixture_tool_held", then ends with the real tool's exit code: the test
//               holds the new bundle open meanwhile
//   pack-kills-parent  writes the start of a bundle over the bundle file, then ends the process
//               FIXTURE_PARENT_PID (the program that started it) and never ends itself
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

void WriteFileBytes(const std::wstring& path, const char* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
  CloseHandle(file);
}

// The folder that holds `path`, with its trailing backslash.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\') + 1); }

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
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring first = count > 1 ? args[1] : L"";
  const std::wstring second = count > 2 ? args[2] : L"";
  const DWORD firstAttributes = GetFileAttributesW(first.c_str());
  const bool packing =
      firstAttributes != INVALID_FILE_ATTRIBUTES && (firstAttributes & FILE_ATTRIBUTE_DIRECTORY);
  const char kBundleStart[] = "QARBNDL\x1a half a bundle";

  if (first == L"--child") {
    for (;;) {
      WriteFileBytes(second + L"\\child.dat", "still here");
      Sleep(20);
    }
  }

  if (mode == "hang") {
    Sleep(INFINITE);
  } else if (mode == "fail") {
    return 2;
  } else if (mode == "nothing") {
    return 0;
  } else if (mode == "unpack-part") {
    CreateDirectoryW(second.c_str(), nullptr);
    WriteFileBytes(second + L"\\part.dat", "the first entry");
    return 3;
  } else if (mode == "pack-fails" && packing) {
    return 3;
  } else if (mode == "pack-part" && packing) {
    WriteFileBytes(second, kBundleStart);
    return 3;
  } else if (mode == "pack-hangs" && packing) {
    WriteFileBytes(FolderOf(second) + L"rdb7F3A.tmp", kBundleStart);
    Sleep(INFINITE);
  } else if (mode == "pack-spawns" && packing) {
    // The folder without its last backslash, which would escape the closing quotation mark.
    const std::wstring folder = FolderOf(second);
    std::wstring child = L"\".NET.xml\" --child \"" + folder.substr(0, folder.size() - 1) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!CreateProcessW(self, child.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      return 3;
    }
    Sleep(INFINITE);
  } else if (mode == "pack-held" && packing) {
    WriteFileBytes(second, kBundleStart);
    SetEvent(CreateEventA(nullptr, TRUE, FALSE, "fixture_tool_half_written"));
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, "fixture_tool_held"), 10000);
    return 3;
  } else if (mode == "pack-held-done" && packing) {
    const int code = RunRealTool();
    SetEvent(CreateEventA(nullptr, TRUE, FALSE, "fixture_tool_packed"));
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, "fixture_tool_held"), 10000);
    return code;
  } else if (mode == "pack-kills-parent" && packing) {
    WriteFileBytes(second, kBundleStart);
    const DWORD parent = static_cast<DWORD>(std::atoi(Env("FIXTURE_PARENT_PID").c_str()));
    TerminateProcess(OpenProcess(PROCESS_TERMINATE, FALSE, parent), 9);
    Sleep(INFINITE);
  } else if (mode == "slow") {
    Sleep(static_cast<DWORD>(std::atoi(Env("FIXTURE_TOOL_DELAY_MS").c_str())));
  }
  return RunRealTool();
}
