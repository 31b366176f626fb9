/*
 * Saves QQ's INI file when an IniFile is made, and puts it back, or deletes it if there was none,
 * when it goes away. Also asks the shell for the roaming application data folder.
 */
#include "tests/tasks/qq_files.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "process/scoped_handle.h"

namespace {

const char kIniFolder[] = "C:\\Users\\Public\\Documents\\Tencent\\QQ";
const char kIniFile[] = "C:\\Users\\Public\\Documents\\Tencent\\QQ\\UserDataInfo.ini";

}  // namespace

// folder_ is built first, so the INI folders exist before saving. It is destroyed after the
// destructor body has put the file back, and removes only folders it made.
IniFile::IniFile() : folder_(kIniFolder), saved_(ReadBytes(kIniFile)) {}

IniFile::~IniFile() { Write(saved_); }

void IniFile::Write(const std::optional<std::string>& content) {
  if (content) {
    ScopedFileHandle file(CreateFileA(kIniFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.Get(), content->data(), static_cast<DWORD>(content->size()), &written,
              nullptr);
  } else {
    DeleteFileA(kIniFile);
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, kIniFile);  // drops a cached copy
}

std::string AppDataFolder() {
  char folder[MAX_PATH] = "";
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE));
  return folder;
}
