// The rules behind the file routines' link proofs, without Windows headers: which reparse
// points are links, and how final paths are read and compared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::uint32_t kReadOnlyAttribute = 0x1;        // FILE_ATTRIBUTE_READONLY
constexpr std::uint32_t kHiddenAttribute = 0x2;          // FILE_ATTRIBUTE_HIDDEN
constexpr std::uint32_t kSystemAttribute = 0x4;          // FILE_ATTRIBUTE_SYSTEM
constexpr std::uint32_t kDirectoryAttribute = 0x10;      // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t kReparsePointAttribute = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT

// A tag that stands for another name (IsReparseTagNameSurrogate): symbolic links, junctions
// and their kin. Placeholders, deduplicated and compressed files carry other tags.
constexpr bool IsLinkTag(std::uint32_t tag) { return (tag & 0x20000000) != 0; }

// Whether an entry that shows `attributes` must be handled as a link: a reparse point whose
// tag, read from the entry itself, is a link tag, or could not be read (`tag` empty, or the
// reserved zero). Any other entry is an ordinary file or folder.
bool HandledAsLink(std::uint32_t attributes, std::optional<std::uint32_t> tag);

// Whether an entry that shows `attributes`, the reparse `tag` read from it and `size` bytes is
// the empty read-only file the folder tasks leave: read-only; no folder, hidden or system file;
// no link by the rule above, so that a placeholder, deduplicated or compressed file counts once
// its tag is known; zero bytes. Other bits (archive, offline, pinned) do not matter.
bool IsEmptyReadOnlyEntry(std::uint32_t attributes, std::optional<std::uint32_t> tag,
                          std::uint64_t size);

// The path in the first `count` characters a final-path call returned. A counted terminating
// zero (as Vista's ANSI call gives) is not part of it; a zero elsewhere makes it no path.
std::wstring_view CleanFinalPath(std::wstring_view counted);

// Where an entry named `name` in the folder whose final path is `folder` is: empty when
// either is empty or the name is not a single entry's.
std::wstring JoinFinalPath(std::wstring_view folder, std::wstring_view name);

// Both are final paths the system gave in one form, with the names as stored, so they are
// compared exactly: in a case-sensitive folder "A" and "a" are two entries.
bool SameFinalPath(std::wstring_view a, std::wstring_view b);
