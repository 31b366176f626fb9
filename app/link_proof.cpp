/*
 * Pure checks on attribute bits, reparse tags and final-path text; nothing here calls the system,
 * so each result follows from its arguments alone.
 */
#include "app/link_proof.h"

bool HandledAsLink(std::uint32_t attributes, std::optional<std::uint32_t> tag) {
  if (!(attributes & kReparsePointAttribute)) return false;
  // An unread or zero tag counts as a link, so doubt means handling the entry as one.
  return !tag || *tag == 0 || IsLinkTag(*tag);
}

bool IsEmptyReadOnlyEntry(std::uint32_t attributes, std::optional<std::uint32_t> tag,
                          std::uint64_t size) {
  constexpr std::uint32_t kMustBeClear = kDirectoryAttribute | kHiddenAttribute | kSystemAttribute;
  return (attributes & kReadOnlyAttribute) && !(attributes & kMustBeClear) &&
         !HandledAsLink(attributes, tag) && size == 0;
}

std::wstring_view CleanFinalPath(std::wstring_view counted) {
  const std::size_t end = counted.find_last_not_of(L'\0');
  if (end == std::wstring_view::npos) return {};
  const std::wstring_view path = counted.substr(0, end + 1);
  // "C:\a" followed by two zeros gives "C:\a"; a zero inside the path gives empty.
  return path.find(L'\0') == std::wstring_view::npos ? path : std::wstring_view();
}

std::wstring JoinFinalPath(std::wstring_view folder, std::wstring_view name) {
  if (folder.empty() || name.empty() || name == L"." || name == L".." ||
      name.find_first_of(std::wstring_view(L"\\/\0", 3)) != std::wstring_view::npos) {
    return {};
  }
  std::wstring path(folder);
  // Adds a separator only when none ends the folder, so a root like "\Device\Volume\" gets no
  // doubled backslash.
  if (path.back() != L'\\') path += L'\\';
  return path += name;
}

bool SameFinalPath(std::wstring_view a, std::wstring_view b) { return !a.empty() && a == b; }
