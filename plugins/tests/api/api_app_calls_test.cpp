// The folder table's codes kept by the part files and the material database (remembered file
// locations in a private user preferences file, the material file's folder), and a command-table
// entry run as its command key through the shell's dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/partio/file_locations.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/events.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_tool_lists.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "tools/material/material_db.h"

namespace {

namespace fs = std::filesystem;

class ApiFolderCodes : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    prog_ = dir_ + "prog/";
    fs::create_directories(prog_);
    SetProgramFolder(prog_.c_str());
    SetFolderCodeLookup(ApiFolderCodeLookup);
    ASSERT_GT(refnums.userDefaultsRefNum, 0);
  }
  void TearDown() override {
    SetFolderCodeLookup(nullptr);
    CloseMaterialDB();
    PartFlowTest::TearDown();
    SetProgramFolder(nullptr);
  }
  // The answer of a code: its result and the path ("" on failure).
  static std::pair<int32_t, std::string> Code(int32_t code) {
    char buf[256];
    std::strcpy(buf, "stale");
    const int32_t r = qv_GetFolderPath(code, buf, 0);
    return {r, buf};
  }
  std::string Folder(const std::string& name) {
    const std::string f = dir_ + name + "/";
    fs::create_directories(f);
    return f;
  }
  std::string prog_;
};

using Answer = std::pair<int32_t, std::string>;

TEST_F(ApiFolderCodes, RememberedLocationsOrTheProgramFolderWithoutItsSlash) {
  const std::string program = prog_.substr(0, prog_.size() - 1);
  EXPECT_EQ(Code(11), (Answer{0, program}));
  EXPECT_EQ(Code(13), (Answer{0, program}));

  // Slot 15 answers code 11, slot 16 code 13, each without its trailing '/'.
  const std::string drawings = Folder("drawings"), fonts = Folder("fonts");
  SaveFileLoc(refnums.userDefaultsRefNum, 15, drawings.c_str(), "");
  EXPECT_EQ(Code(11), (Answer{0, drawings.substr(0, drawings.size() - 1)}));
  EXPECT_EQ(Code(13), (Answer{0, program}));
  SaveFileLoc(refnums.userDefaultsRefNum, 16, fonts.c_str(), "");
  EXPECT_EQ(Code(13), (Answer{0, fonts.substr(0, fonts.size() - 1)}));

  // A remembered folder that is gone counts as none.
  fs::remove_all(drawings);
  EXPECT_EQ(Code(11), (Answer{0, program}));
}

TEST_F(ApiFolderCodes, FileLocationOneOfTheUsersPreferences) {
  // None stored: the resource is not found.
  EXPECT_EQ(Code(39), (Answer{kFileLocAbsent, ""}));
  const std::string parts = Folder("parts");
  SaveFileLoc(refnums.userDefaultsRefNum, kPartFileSlot, parts.c_str(), "demo.ekvx");
  EXPECT_EQ(Code(39), (Answer{0, parts}));
  // A location of another file than the user's preferences is not this code's.
  SaveFileLoc(refnums.defaultRefNum, kPartFileSlot, Folder("other").c_str(), "x.ekvx");
  EXPECT_EQ(Code(39), (Answer{0, parts}));
  // The stored folder is gone: -192, and the empty string.
  fs::remove_all(parts);
  EXPECT_EQ(Code(39), (Answer{-192, ""}));
}

TEST_F(ApiFolderCodes, TheMaterialFilesFolder) {
  CloseMaterialDB();
  // No database open and none remembered: the folder the database is made in, the user's.
  char user[256];
  ASSERT_EQ(qv_GetFolderPath(7, user, 0), 0);
  EXPECT_EQ(Code(12), (Answer{0, user}));
  // A remembered material file: its folder.
  const std::string cutting = Folder("cutting");
  SaveFileLoc(refnums.userDefaultsRefNum, kMaterialFileSlot, cutting.c_str(), "shop.txt");
  EXPECT_EQ(Code(12), (Answer{0, cutting}));
  // The database in use wins: the remembered file is no database, so the user folder's opens.
  ASSERT_TRUE(OpenMaterialDB());
  EXPECT_EQ(Code(12), (Answer{0, user}));
}

// The events the shell was given, and what it answers.
std::vector<EventRecord> gDispatched;
bool gEndLoop = false;
bool Dispatch(EventRecord* e) {
  gDispatched.push_back(*e);
  return gEndLoop;
}

TEST(ApiCommandTable, AnEntryRunsAsItsCommandKeyThroughTheShell) {
  const ApiAppHooks saved = GetApiAppHooks();
  CmdTable table(3);
  table[0].value1 = 's';
  table[1].value1 = -2;  // a 32-bit value that is not a character: carried sign and all
  table[2].value1 = '5';
  table[2].value2 = 7;

  // Without the shell's dispatch nothing can run.
  ApiAppHooks hooks = saved;
  hooks.dispatchEvent = nullptr;
  SetApiAppHooks(hooks);
  EXPECT_EQ(RunCommandTableEntry(&table, 0), -1);

  hooks.dispatchEvent = Dispatch;
  SetApiAppHooks(hooks);
  gDispatched.clear();
  Point mouse;
  GetMouse(&mouse);
  for (int32_t index : {0, 1, 2}) EXPECT_EQ(RunCommandTableEntry(&table, index), 0) << index;
  ASSERT_EQ(gDispatched.size(), 3u);
  const intptr_t messages[] = {'s', -2, '5'};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gDispatched[i].what, keyDown);
    EXPECT_EQ(gDispatched[i].message, messages[i]);
    EXPECT_EQ(gDispatched[i].modifiers, cmdKey);
    EXPECT_EQ(gDispatched[i].where.h, mouse.h);
    EXPECT_EQ(gDispatched[i].where.v, mouse.v);
    // The key handling finds the double-click interval in the time field.
    EXPECT_EQ(gDispatched[i].when, GetDblTime());
  }

  // Outside the table, or no table: nothing dispatched.
  gDispatched.clear();
  for (int32_t index : {3, -1, 1 << 30}) EXPECT_EQ(RunCommandTableEntry(&table, index), -1) << index;
  EXPECT_EQ(RunCommandTableEntry(nullptr, 0), -1);
  const CmdTable empty;
  EXPECT_EQ(RunCommandTableEntry(&empty, 0), -1);
  EXPECT_TRUE(gDispatched.empty());
  SetApiAppHooks(saved);
}

}  // namespace
