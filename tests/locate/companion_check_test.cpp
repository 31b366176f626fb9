// The companion-file check, run by a copy of the probe program in a folder of its own, so
// that the files "beside the program" are the ones each case puts there.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/property_store.h"
#include "tests/locate/test_support.h"

namespace {

using test_support::OwnFolder;
using test_support::RunChild;
using test_support::ScratchFolder;
using test_support::WriteFileText;

enum class Entry { kNone, kFile, kFolder };

void Place(const std::string& path, Entry entry) {
  if (entry == Entry::kFile) WriteFileText(path, "x");
  if (entry == Entry::kFolder) CreateDirectoryA(path.c_str(), nullptr);
}

// The probe prints one "name=value" line per result.
std::map<std::string, std::string> ParseLines(const std::string& output) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

TEST(CompanionCheck, BothFilesBesideTheProgramOrTheThirdOptionIsDisabled) {
  struct Case {
    const char* what;
    Entry netTool;
    Entry rdbConfig;
    bool warned;
  } cases[] = {
      {"both present", Entry::kFile, Entry::kFile, false},
      {".NET.xml missing", Entry::kNone, Entry::kFile, true},
      {"RDB.exe.config missing", Entry::kFile, Entry::kNone, true},
      {"both missing", Entry::kNone, Entry::kNone, true},
      {"folders of those names", Entry::kFolder, Entry::kFolder, false},
      {"a folder and a file", Entry::kFolder, Entry::kFile, false},
  };
  const ScratchFolder scratchFolder("companion");
  const std::string& scratch = scratchFolder.Path();
  // The probe's current folder holds both files; they must not count.
  const std::string elsewhere = scratch + "\\current";
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  Place(elsewhere + "\\.NET.xml", Entry::kFile);
  Place(elsewhere + "\\RDB.exe.config", Entry::kFile);

  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string app = scratch + "\\app" + std::to_string(row++);
    CreateDirectoryA(app.c_str(), nullptr);
    const std::string probe = app + "\\locate_probe.exe";
    ASSERT_TRUE(CopyFileA((OwnFolder() + "\\locate_probe.exe").c_str(), probe.c_str(), FALSE));
    Place(app + "\\.NET.xml", c.netTool);
    Place(app + "\\RDB.exe.config", c.rdbConfig);

    const test_support::ChildResult run = RunChild(probe, "locate_probe companion", elsewhere);
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    auto fields = ParseLines(run.output);
    EXPECT_EQ(fields["net"], app + "\\.NET.xml");
    EXPECT_EQ(fields["rdb"], app + "\\RDB.exe.config");
    if (c.warned) {
      EXPECT_EQ(fields["writes"], "10:17 10:8 10:13");
      EXPECT_EQ(fields["disabled"], "1");
      EXPECT_EQ(fields["colour"], "8050FF");
      EXPECT_EQ(fields["caption"],
                std::string(property_store::kOption3Caption) + " ---【缺失应用组件】");
      EXPECT_EQ(std::string(" ---【缺失应用组件】").size(), 20u);
    } else {
      EXPECT_EQ(fields["writes"], "");
      EXPECT_EQ(fields["disabled"], "0");
      EXPECT_EQ(fields["caption"], property_store::kOption3Caption);
    }
  }
}

}  // namespace
