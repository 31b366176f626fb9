// The one rule that keeps DeleteFolderTree away from whole drives. No Windows headers.
#pragma once

#include <string_view>

// The folder that DeleteFolderTree works on: `path` after its leading spaces, or the empty
// text when that is nothing or a drive root ("C:" or "C:\"), which must never be emptied.
std::string_view FolderToDelete(std::string_view path);
