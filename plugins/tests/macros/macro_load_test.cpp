// Loading a macro file through the file choice: the statuses of each way out and what the macro
// line table holds afterwards.
#include "plugins/macros/macro_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/file_dialogs.h"
#include "plugins/macros/macro_file.h"

namespace {

// Drives LoadMacroFile with queued dialog answers in place of a user, then looks at the shared
// macro line table. Each test queues its answer before the call, and the fixture clears the table
// and the dialog log on both sides, so counts come from that test alone.
class MacroLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-macroload-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    ClearFileDialogLog();
    ClearMacroTable();
  }
  void TearDown() override {
    ClearMacroTable();
    ClearFileDialogLog();
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    return dir_ + name;
  }
  std::string dir_;
};

TEST_F(MacroLoadTest, TheFirstSectionOfTheChosenFileIsRead) {
  QueueFileDialogAnswer(Write("slot.txt", "NAME SLOT\nLINE (EPTH=1)\nLINE (EPTV=2)\nNAME OTHER\nLINE (LEN=3)\n").c_str());
  EXPECT_EQ(LoadMacroFile(), 0);
  // The NAME line and its two LINE records; the LINE under OTHER stays out.
  ASSERT_EQ(MacroLineCount(), 3);
  EXPECT_EQ(MacroExecutableCount(), 2);
  EXPECT_EQ(static_cast<const MacroLine*>(static_cast<void*>(*MacroLineTable()))[0].type, kMacroName);
}

TEST_F(MacroLoadTest, ACancelledChoiceAnswersMinusOneAndChangesNothing) {
  QueueFileDialogAnswer(Write("slot.txt", "NAME SLOT\nLINE (EPTH=1)\n").c_str());
  ASSERT_EQ(LoadMacroFile(), 0);
  ASSERT_EQ(MacroLineCount(), 2);
  // A null answer stands for a cancel. The two records loaded before must survive it.
  QueueFileDialogAnswer(nullptr);
  EXPECT_EQ(LoadMacroFile(), -1);
  EXPECT_EQ(MacroLineCount(), 2);
  EXPECT_EQ(MacroExecutableCount(), 1);
}

TEST_F(MacroLoadTest, AFileWithoutANameLineAnswersZeroAndEmptiesTheTable) {
  QueueFileDialogAnswer(Write("slot.txt", "NAME SLOT\nLINE (EPTH=1)\n").c_str());
  ASSERT_EQ(LoadMacroFile(), 0);
  // NAME opens a section only as a line's first word, so this file has none. The status is still
  // 0, and only the empty table tells it from a successful load.
  QueueFileDialogAnswer(Write("plain.txt", "LINE (EPTH=1)\n  the NAME comes later on this line\n").c_str());
  EXPECT_EQ(LoadMacroFile(), 0);
  EXPECT_EQ(MacroLineCount(), 0);
  EXPECT_EQ(MacroExecutableCount(), 0);
}

}  // namespace
