// The layout records of "UIState.dat": tile counts and list column layouts, read back through
// the configuration file and as bytes, and the records that are refused.
#include "toolkit/uistate/ui_state.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/config_file.h"
#include "services/log.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::vector<std::string> gLines;

Bytes LE(std::initializer_list<int32_t> values) {
  Bytes b;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return b;
}

class UiStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-uistate-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    UiTileListCounts() = TileListCounts{};
    gLines.clear();
    KvSetLogSink([](bool, const std::string& line) { gLines.push_back(line); });
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    UiTileListCounts() = TileListCounts{};
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Bytes Record(const char* name) {
    ConfigFileRef f = nullptr;
    EXPECT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
    Bytes b(128);
    int32_t size = int32_t(b.size());
    if (qv_GetConfigFileRecord(f, name, &size, b.data()) != 0) size = 0;
    qv_CloseConfigFile(f, 0);
    b.resize(size_t(size));
    return b;
  }
  void PutRecord(const char* name, const Bytes& b) {
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
    ASSERT_EQ(qv_PutConfigFileRecord(f, name, int32_t(b.size()), b.data()), 0);
    ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
  }
  std::string dir_;
  std::string savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(UiStateTest, TheFileIsUIStateDatInTheUserFolder) {
  EXPECT_EQ(UiStateFilePath(), dir_ + "/korvanex/UIState.dat");
}

TEST_F(UiStateTest, TileCountsAreWrittenSignExtendedAndReadBack) {
  UiTileListCounts() = TileListCounts{12, 7, -3};
  ASSERT_TRUE(SyncTileListCounts(true));
  EXPECT_EQ(Record("TLCINFO"), LE({1, 12, 7, -3}));
  UiTileListCounts() = TileListCounts{};
  ASSERT_TRUE(SyncTileListCounts(false));
  EXPECT_EQ(UiTileListCounts().ops, 12);
  EXPECT_EQ(UiTileListCounts().tools, 7);
  EXPECT_EQ(UiTileListCounts().processes, -3);
}

TEST_F(UiStateTest, OnlyA16ByteRecordOfVersion1GivesTileCounts) {
  struct Case {
    const char* what;
    Bytes record;
  };
  const Case cases[] = {
      {"version 2", LE({2, 9, 9, 9})},
      {"12 bytes", LE({1, 9, 9})},
      {"20 bytes", LE({1, 9, 9, 9, 9})},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutRecord("TLCINFO", c.record);
    UiTileListCounts() = TileListCounts{4, 5, 6};
    EXPECT_FALSE(SyncTileListCounts(false));
    EXPECT_EQ(UiTileListCounts().ops, 4);
    EXPECT_EQ(UiTileListCounts().tools, 5);
    EXPECT_EQ(UiTileListCounts().processes, 6);
  }
  // The low 16 bits of each stored count.
  PutRecord("TLCINFO", LE({1, 0x10005, -1, 70000}));
  ASSERT_TRUE(SyncTileListCounts(false));
  EXPECT_EQ(UiTileListCounts().ops, 5);
  EXPECT_EQ(UiTileListCounts().tools, -1);
  EXPECT_EQ(UiTileListCounts().processes, int16_t(70000 & 0xFFFF));
}

TEST_F(UiStateTest, NoFileAndAFileThatCannotBeOpenedLeaveTheCounts) {
  UiTileListCounts() = TileListCounts{4, 5, 6};
  EXPECT_FALSE(SyncTileListCounts(false));
  EXPECT_FALSE(fs::exists(UiStateFilePath()));
  // The file's name taken by a folder: it cannot be opened, read or written.
  fs::create_directories(UiStateFilePath());
  EXPECT_FALSE(SyncTileListCounts(false));
  EXPECT_FALSE(SyncTileListCounts(true));
  EXPECT_EQ(UiTileListCounts().ops, 4);
  EXPECT_TRUE(fs::is_directory(UiStateFilePath()));
}

TEST_F(UiStateTest, ColumnLayoutsAreKeptPerDialogClass) {
  ListColumnDefs defs;
  defs.count = 3;
  for (int i = 0; i < 3; ++i) {
    defs.widths[i] = 100 + i;
    defs.order[i] = 2 - i;
    defs.sortFlags[i] = uint8_t(i == 1);
  }
  defs.widths[5] = 999;  // past the count: not written
  defs.sortColumn = 1;
  ASSERT_TRUE(WriteListColumnDefs("CCSListDlg", defs));

  Bytes expected = LE({2, 100, 101, 102, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 3, 1});
  for (uint8_t f : {0, 1, 0, 0, 0, 0, 0, 0}) expected.push_back(f);
  EXPECT_EQ(Record("CCSListDlg::coldefs"), expected);

  ListColumnDefs back;
  EXPECT_FALSE(ReadListColumnDefs("CWGListDlg", &back));
  ASSERT_TRUE(ReadListColumnDefs("CCSListDlg", &back));
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.widths[2], 102);
  EXPECT_EQ(back.widths[5], 0);
  EXPECT_EQ(back.order[0], 2);
  EXPECT_EQ(back.sortFlags[1], 1);
  EXPECT_EQ(back.sortColumn, 1);

  ListColumnDefs tooMany;
  tooMany.count = 9;
  EXPECT_FALSE(WriteListColumnDefs("CWGListDlg", tooMany));
  EXPECT_TRUE(Record("CWGListDlg::coldefs").empty());
}

TEST_F(UiStateTest, ColumnRecordsThatDoNotFitAreIgnoredAndTheCountIsLogged) {
  struct Case {
    const char* what;
    int32_t version;
    int32_t count;
    size_t size;
    bool logged;
  };
  const Case cases[] = {
      {"nine columns", 2, 9, 84, true},
      {"a negative count", 2, -1, 84, true},
      {"version 1", 1, 3, 84, false},
      {"80 bytes", 2, 3, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b(84, 0x11);
    const Bytes head = LE({c.version});
    std::copy(head.begin(), head.end(), b.begin());
    const Bytes count = LE({c.count});
    std::copy(count.begin(), count.end(), b.begin() + 68);
    b.resize(c.size);
    PutRecord("CWGListDlg::coldefs", b);
    gLines.clear();
    ListColumnDefs defs;
    defs.widths[0] = 55;
    EXPECT_FALSE(ReadListColumnDefs("CWGListDlg", &defs));
    EXPECT_EQ(defs.widths[0], 55);
    EXPECT_EQ(defs.count, 0);
    ASSERT_EQ(gLines.size(), c.logged ? 1u : 0u);
    if (c.logged) EXPECT_NE(gLines[0].find("CWGListDlg::coldefs"), std::string::npos) << gLines[0];
  }
}

}  // namespace
