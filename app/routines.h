// The program's routines and event handlers, by the file that defines them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// program_entry.cpp
int ProgramEntry();
void InitGlobals();
int StartupRoutine();
void FreeGlobalsAtExit();
void EndProgram();  // the normal end after ProgramEntry, as WinMain runs it

// window_handlers.cpp: press events get (position, key flags) and ignore them
void OnTitleMouseDown(std::uint32_t position, std::uint32_t keyFlags);
void OnPictureMouseDown(std::uint32_t position, std::uint32_t keyFlags);
void OnCloseClicked();

// locate_qq_folder.cpp
void OnMainWindowCreated();
void OnPathLabelMouseDown(std::uint32_t position, std::uint32_t keyFlags);
std::string FolderPicker(const std::string& title);

// companion_check.cpp
void CheckCompanionFiles();

// message_box.cpp: "Message.dll"'s routine, looked up at its first call; fatal when missing.
int MessageBox_Show(const char* title, const char* message, const char* detail, int a, int b,
                    int c);

// remove_ads_command.cpp
void OnRemoveAdsClicked();

// folder_tasks.cpp
void RemoveAdvertisementFolder();
void RemoveQqShowFolder();

// strip_ad_bundle.cpp
void StripAdBundle();

// file_routines.cpp
bool DeleteFolderTree(std::string_view path);
bool WriteEmptyFile(std::string_view path);
// True when the routines can prove where an entry at `path` stands (its folder opens and the
// system tells its final path), so that a task can find out before it changes anything.
bool CanProveEntryAt(std::string_view path);
// SetFileAttributesA on the entry standing at `path` itself: false, with nothing changed, when
// that is a link or a file with a second name (hard link), so that nothing a link points to
// and no other name of the file gets the attributes.
bool SetEntryAttributes(std::string_view path, std::uint32_t attributes);
// The reparse tag of the entry standing at `path` itself; empty when it shows none there or the
// tag cannot be read.
std::optional<std::uint32_t> ReparseTagAt(std::string_view path);
