// The whole program in this process, on a copy of the built installation: start-up, menu
// choices and keys posted as events, quit; then the journal and the settings it leaves.
#include "app/idle.h"
#include "app/journal.h"
#include "app/menu_tables.h"
#include "app_test_support.h"
#include "platform/file_dialogs.h"
#include "platform/menus.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

int gIdlePasses = 0;
// A safety net, not a timer: a run whose Quit was lost ends after many idle passes and fails.
void EndRunawayLoop(int32_t) {
  if (++gIdlePasses > 200) SetQuitFlag(true);
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The menu answers the user gives, in order; the toolbox forgets answers set before it is
// initialised, so they are set by a start-up plug-in's step, once the menus exist.
std::vector<std::pair<int16_t, int16_t>> gChoices;
bool QueueChoices() {
  for (const auto& [menu, item] : gChoices) PostMenuChoice(menu, item);
  return true;
}

EventRecord MenuBarClick() {
  EventRecord e{};
  e.what = kMenuSelectEvt;
  e.where = Point{5, 40};
  return e;
}

class ProgramRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const fs::path share = fs::path(KV_PROGRAM_BINARY).parent_path().parent_path();
    fs::copy(share / "korvanex", program_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(share / "Res", res_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(program_ + "Scripts");
    std::ofstream(program_ + "AutoTrace.opt") << "1\n";
    ClearCallbackLists();
    gIdlePasses = 0;
    gChoices.clear();
    RegisterAppStep("RunStartupPlugins", QueueChoices);
  }
};

TEST_F(ProgramRunTest, MenuCommandsPostedAsEventsRunAndQuitEndsTheRun) {
  std::ofstream(root_ + "bracket.ekvx") << "not yet a part";
  QueueFileDialogAnswer((root_ + "bracket.ekvx").c_str());

  // Help item 9 (prompts), a key, File item 2 (open), then File item 27 (quit).
  gChoices = {{12, 9}, {2, 2}, {2, 27}};
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  EventRecord key{};
  key.what = keyDown;
  key.message = 'a';
  ASSERT_EQ(PostEventRecord(key), noErr);
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  AddIdleCallback(EndRunawayLoop);

  EXPECT_EQ(RunProcess({"-j", "Scripts/run.txt"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kReady);
  EXPECT_LE(gIdlePasses, 200) << "the Quit command did not end the run";
  EXPECT_TRUE(GetPromptsOn());

  // The menu choices, the key, and the open under its own record; the Open choice itself
  // is not a line of its own.
  EXPECT_EQ(Lines(program_ + "Scripts/run.txt"),
            (std::vector<std::string>{
                "MENU_SELECT\t786441\t0",  // (12 << 16) | 9
                "KEY_DOWN\t97\t0",
                "OPEN_FILE \"../../bracket.ekvx\"",
                "MENU_SELECT\t131099\t0",  // (2 << 16) | 27
            }));
  // The open reached the part reader, which refuses a file that is not a part.
  EXPECT_TRUE(AnyAlertContains("is not a part file"));

  // The settings went home.
  for (const char* name : {"sysdef.rsc", "user_prefs.rsc"})
    EXPECT_TRUE(fs::is_regular_file(user_ + name)) << name;
}

TEST_F(ProgramRunTest, MenusComeUpWithTheirCommandTables) {
  // The tables as the loop sees them, at its first idle pass.
  static int32_t quitCommand, openItem, stopJournal;
  quitCommand = openItem = stopJournal = -9;
  AddIdleCallback([](int32_t) {
    quitCommand = MenuItemToCommand(2, 27);
    openItem = CommandToMenuItem(2, 4);
    stopJournal = MenuItemToCommand(500, 3);
    SetQuitFlag(true);
  });
  EXPECT_EQ(RunProcess({}), kExitOk);
  EXPECT_EQ(quitCommand, 15);
  EXPECT_EQ(openItem, 2);
  EXPECT_EQ(stopJournal, 121);
}

}  // namespace
}  // namespace apptest
