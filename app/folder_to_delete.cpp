/*
 * Trims only leading spaces, and the result is a view into the caller's text, which must outlive
 * it.
 */
#include "app/folder_to_delete.h"

std::string_view FolderToDelete(std::string_view path) {
  const std::size_t start = path.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view folder = path.substr(start);
  // Example: "  D:\" trims to "D:\" and is refused.
  const bool driveRoot = folder.size() >= 2 && folder[1] == ':' &&
                         (folder.size() == 2 || (folder.size() == 3 && folder[2] == '\\'));
  return driveRoot ? std::string_view() : folder;
}
