// The guard of DeleteFolderTree: leading spaces passed over, empty paths and drive roots refused.
#include "app/folder_to_delete.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* path;
  const char* folder;  // "" = refused
};

const Case kCases[] = {
    {"", ""},
    {"   ", ""},
    {"C:", ""},
    {"C:\\", ""},
    {"  C:\\", ""},
    {"z:", ""},
    {"C:\\QQ", "C:\\QQ"},
    {"   C:\\QQ\\Misc", "C:\\QQ\\Misc"},
    {"C:x", "C:x"},
    {"\\All Users\\QQ", "\\All Users\\QQ"},
    {"Tencent\\QQ", "Tencent\\QQ"},
    {" a", "a"},
    {"\t", "\t"},                                      // only the space character is passed over
    {"\xCC\xDA\xD1\xB6\\QQ", "\xCC\xDA\xD1\xB6\\QQ"},  // 腾讯\QQ in GBK
};

TEST(FolderToDelete, PassesOverLeadingSpacesAndRefusesEmptyAndDriveRoots) {
  for (const Case& c : kCases) {
    EXPECT_EQ(FolderToDelete(c.path), c.folder) << "path \"" << c.path << "\"";
  }
}

}  // namespace
