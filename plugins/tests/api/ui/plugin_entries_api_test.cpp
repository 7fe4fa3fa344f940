// The plug-in entries as a plug-in reads them over a host table of three, and the menu style it
// sets for itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_entry.h"
#include "plugins/host/plugin_table.h"

namespace {

// Fills the host's plug-in table with three known rows before each test and reads them back
// through the plug-in calls. The rows live in shared host state, so the table is reset before and
// after each test. One test overwrites a row's text fields in place to check how much is copied
// out. The menu style is global as well, and its test writes 1 back through the reference it
// reads.
class PlugInEntriesApi : public testing::Test {
 protected:
  void SetUp() override {
    ResetPlugInTable();
    ClearPlugInTableOnFirstUse();
    // The dispatch numbers 1, 7, 3 match neither the index nor the row order, so a call that
    // handed out the index instead would fail.
    struct Row {
      const char* path;
      const char* title;
      int32_t dispatch;
      int16_t menu, item;
    } rows[] = {{"/opt/p/alpha.so", "Alpha", 1, 2001, 1}, {"/opt/p/beta.so", "Beta", 7, 2001, 2},
                {"/opt/p/gamma.so", "Gamma", 3, 2002, 1}};
    for (const Row& r : rows) {
      auto* e = new CUnmanagedPluginInfo;
      e->SetLibraryPath(r.path);
      e->SetTitle(r.title);
      e->dispatchId = r.dispatch;
      e->menuId = r.menu;
      e->menuItem = r.item;
      AppendPlugIn(e);
    }
  }
  void TearDown() override { ResetPlugInTable(); }
};

TEST_F(PlugInEntriesApi, EachEntryGivesItsPathTitleDispatchAndMenuItem) {
  // Starting at -1, a call that reports success without writing would be noticed.
  int32_t count = -1;
  ASSERT_EQ(qv_GetNumPlugInEntry(&count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(qv_GetNumPlugInEntry(nullptr), -1);
  struct Want {
    const char* path;
    const char* title;
    int32_t dispatch, menu, item;
  } want[] = {{"/opt/p/alpha.so", "Alpha", 1, 2001, 1}, {"/opt/p/beta.so", "Beta", 7, 2001, 2},
              {"/opt/p/gamma.so", "Gamma", 3, 2002, 1}};
  for (int32_t i = 0; i < 3; ++i) {
    char path[260], title[80];
    int32_t dispatch = 0, menu = 0, item = 0;
    ASSERT_EQ(qv_GetPlugInEntry(i, path, title, &dispatch, &menu, &item), 0) << i;
    EXPECT_STREQ(path, want[i].path);
    EXPECT_STREQ(title, want[i].title);
    EXPECT_EQ(dispatch, want[i].dispatch);
    EXPECT_EQ(menu, want[i].menu);
    EXPECT_EQ(item, want[i].item);
  }
  // Outside the table: -1 and nothing written.
  for (int32_t bad : {-1, 3, 1000}) {
    // Index 3 is the first past the three rows; the preset values show that a refused call leaves
    // its outputs alone.
    char path[260] = "keep";
    int32_t dispatch = 42;
    EXPECT_EQ(qv_GetPlugInEntry(bad, path, nullptr, &dispatch, nullptr, nullptr), -1) << bad;
    EXPECT_STREQ(path, "keep");
    EXPECT_EQ(dispatch, 42);
  }
}

TEST_F(PlugInEntriesApi, FieldsWithoutATerminatorStayInsideTheCallersBuffers) {
  // An entry whose fields are filled to their last byte (a damaged or hand-made entry).
  CPluginInfo* e = PlugInAt(1);
  // With no zero byte in the field, the copy has to end by size: 259 characters and a terminator
  // for the path, 79 and one for the title.
  std::memset(e->libraryPath, 'p', sizeof e->libraryPath);
  std::memset(e->title, 't', sizeof e->title);
  struct {
    char path[260];
    char guard1[8];
    char title[80];
    char guard2[8];
  } out;
  // Char arrays have no padding between them, so a byte written past path or title lands in a
  // guard and replaces its '#'.
  std::memset(&out, '#', sizeof out);
  ASSERT_EQ(qv_GetPlugInEntry(1, out.path, out.title, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(out.path), std::string(259, 'p'));
  EXPECT_EQ(std::string(out.title), std::string(79, 't'));
  EXPECT_EQ(std::string(out.guard1, 8), std::string(8, '#'));
  EXPECT_EQ(std::string(out.guard2, 8), std::string(8, '#'));
}

TEST_F(PlugInEntriesApi, TheMenuStyleIsStoredForTheHost) {
  for (int32_t style : {0, 1, 2, 3}) {
    ASSERT_EQ(qv_SetPlugInMenuStyle(style), 0);
    EXPECT_EQ(PlugInSubMenuMode(), style);
  }
  PlugInSubMenuMode() = 1;
}

}  // namespace
