// Tasks 1 and 2: one family that replaces one of QQ's advertisement folders by an empty
// read-only file of the same name. The two members differ only in their row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/properties.h"

struct FolderTaskRow {
  kit::ControlId option;          // the check box whose caption colour shows the run
  std::string (*baseFolder)();    // empty when there is none
  std::string_view relativePath;  // joined to the base as it stands
};

extern const FolderTaskRow kAdvertisementTask;  // task 1, under the roaming application data
extern const FolderTaskRow kQqShowTask;         // task 2, under the folder QQ's INI file names

// One run: grey while it works, then green when the target ended up an empty read-only file,
// pink-red otherwise. Returns the colour it ended with.
std::uint32_t RunFolderTask(const FolderTaskRow& row);

// Read-only set; directory, hidden and system clear; no link (a placeholder's or other
// non-link reparse point counts); zero bytes. Other bits (Wine reports the archive bit on
// every file) do not matter.
bool IsEmptyReadOnlyFile(std::string_view path);
