// The process list window's context menu: its items by whether the row holds a process, and
// which tool or dialog each command opens.
#include "document/processes/process_list_menu.h"

#include "document/tests/ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
// Read by the managerTakes hook at the time of the call, so a test can switch the answer without
// setting the hooks again.
bool gManagerTakes = false;

void Record(const std::string& s) { gCalls.push_back(s); }

class ProcessListMenu : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    // The only process is number 2 and it sits in row 0, so row and process number cannot be
    // confused unnoticed.
    NewProcessSlot(2);
    SetProcessStatus(2, 2);
    SetProcessOpInfo(2, Info(0, 1));
    gCalls.clear();
    gManagerTakes = false;
    ProcessListMenuHooks h;
    // Returning 0 means that the row holds no process.
    h.processAtRow = [](int32_t row) { return int16_t(row == 0 ? 2 : 0); };
    h.managerTakes = [](int32_t, int32_t) { return gManagerTakes; };
    h.appendManagerItems = [](MenuHandle menu, int32_t) { appendmenu(menu, "Process Manager..."); };
    // The window number goes into the log, which shows which of the two windows is closed before a
    // tool opens.
    h.closeWindow = [](int16_t w) { Record("close " + std::to_string(w)); };
    h.openMoveTo = [](int32_t row) { Record("move to " + std::to_string(row)); };
    h.openFind = [](int32_t row) { Record("find " + std::to_string(row)); };
    h.openProcessFile = [] { Record("open file"); };
    h.saveProcessFile = [] { Record("save file"); };
    SetProcessListMenuHooks(h);
  }
  // The hooks go first, so none of them is left for the next test.
  void TearDown() override {
    SetProcessListMenuHooks({});
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  // Menu items count from 1, the vector from 0.
  static std::vector<std::string> Items(MenuHandle m) {
    std::vector<std::string> out;
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      char t[256] = {};
      getmenuitemtext(m, i, t);
      out.push_back(t);
    }
    return out;
  }
};

TEST_F(ProcessListMenu, TheMenuOffersSaveForAProcessAndOpenOtherwise) {
  // Row -1, no row at all, behaves like an empty row.
  struct Case {
    int32_t row;
    std::vector<std::string> items;
  } cases[] = {
      {0, {"-", "Save Processes...", "Process Manager..."}},
      {1, {"-", "Open Processes...", "Process Manager..."}},
      {-1, {"-", "Open Processes...", "Process Manager..."}},
  };
  for (const Case& c : cases) {
    MenuHandle m = newmenu(300, "P");
    BuildProcessListMenu(m, c.row);
    std::vector<std::string> items = Items(m);
    // The separator may read back as "- ", so both spellings count as the same item.
    if (!items.empty() && items[0] == "- ") items[0] = "-";
    EXPECT_EQ(items, c.items) << "row " << c.row;
    DisposeMenu(m);
  }
}

TEST_F(ProcessListMenu, CommandsOpenTheirToolsOrDialogs) {
  // The row decides what a command number means: 1 is "move to" on a process but "find" on an
  // empty row. Opening "move to" first closes window 167, opening "find" closes 166. Commands that
  // do not fit the row do nothing.
  struct Case {
    int32_t command, row;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 0, {"close 167", "move to 0"}},
      {2, 0, {"close 166", "find 0"}},
      {4, 0, {"save file"}},
      {3, 0, {}},
      {1, 1, {"close 166", "find 1"}},
      {3, 1, {"open file"}},
      {2, 1, {}},
      {4, 1, {}},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    ProcessListMenuCommand(c.command, c.row);
    EXPECT_EQ(gCalls, c.calls) << "command " << c.command << " row " << c.row;
  }
  gManagerTakes = true;
  gCalls.clear();
  // The same command and row saved a file in the table above. Once the manager takes it, the
  // menu's own action must not run as well.
  ProcessListMenuCommand(4, 0);
  EXPECT_TRUE(gCalls.empty()) << "the list manager took it";
}

}  // namespace
