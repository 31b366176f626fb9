// QQ's INI file and the prefix's roaming application data, as the task tests point them at
// their scratch folders.
#pragma once

#include <optional>
#include <string>

#include "tests/tasks/scratch_tree.h"

// QQ's INI file as a test needs it; put back as it was, folders included, at the end.
class IniFile {
 public:
  IniFile();
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // No content: no INI file at all.
  void Write(const std::optional<std::string>& content);

 private:
  MadeFolder folder_;
  std::optional<std::string> saved_;
};

// The user's roaming application data folder, as the shell gives it.
std::string AppDataFolder();
