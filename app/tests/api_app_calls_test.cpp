// The application calls as the shell wires them: a command-table entry goes through the
// application's own event dispatch (a handler's wish to end the loop reaches the loop), the
// folder codes the part files keep are answered, and the start-up's post folder begins at the
// current machine's default post file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/api_ops_wiring.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/start_placeholders.h"
#include "app_test_support.h"
#include "machine/def/mach_queries.h"
#include "platform/events.h"
#include "plugins/api/api_app_info.h"
#include "plugins/api/api_tool_lists.h"
#include "services/folders.h"

namespace apptest {
namespace {

std::vector<EventRecord> gKeys;
bool gAnswer = false;
bool KeySeen(EventRecord* e) {
  gKeys.push_back(*e);
  return gAnswer;
}

class ApiAppCalls : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    savedPending_ = GetEventPendingHooks();
    WireApiOpCreation();
  }
  void TearDown() override {
    SetEventPendingHooks(savedPending_);
    SetApiAppHooks(ApiAppHooks{});
    SetFolderCodeLookup(nullptr);
    SetStartPlaceholderHooks(StartPlaceholderHooks{});
    SetQuitFlag(false);
    AppTest::TearDown();
  }
  EventPendingHooks savedPending_;
};

TEST_F(ApiAppCalls, ACommandTableEntryGoesThroughTheApplicationsDispatch) {
  EventPendingHooks hooks = savedPending_;
  hooks.doKeyDown = KeySeen;
  SetEventPendingHooks(hooks);
  CmdTable table(2);
  table[0].value1 = 'w';
  table[1].value1 = 'q';
  gKeys.clear();
  gAnswer = false;
  SetQuitFlag(false);
  ASSERT_EQ(RunCommandTableEntry(&table, 0), 0);
  // Dispatched before the call returned, as the command key of the entry's character.
  ASSERT_EQ(gKeys.size(), 1u);
  EXPECT_EQ(gKeys[0].what, keyDown);
  EXPECT_EQ(gKeys[0].message, 'w');
  EXPECT_EQ(gKeys[0].modifiers, cmdKey);
  EXPECT_FALSE(GetQuitFlag());

  // A command that ends the loop (Quit) ends it: the flag the running loop reads is set.
  gAnswer = true;
  ASSERT_EQ(RunCommandTableEntry(&table, 1), 0);
  ASSERT_EQ(gKeys.size(), 2u);
  EXPECT_EQ(gKeys[1].message, 'q');
  EXPECT_TRUE(GetQuitFlag());
  EXPECT_EQ(RunCommandTableEntry(&table, 2), -1);
  EXPECT_EQ(gKeys.size(), 2u);
}

TEST_F(ApiAppCalls, TheFolderCodesOfThePartFilesAreAnswered) {
  char buf[256];
  std::string program = program_;
  program.pop_back();
  SetProgramFolder(program_.c_str());
  // No location remembered: the program folder, without its '/'.
  EXPECT_EQ(qv_GetFolderPath(11, buf, 0), 0);
  EXPECT_EQ(std::string(buf), program);
  EXPECT_EQ(qv_GetFolderPath(13, buf, 0), 0);
  EXPECT_EQ(std::string(buf), program);
  SetProgramFolder(nullptr);
}

TEST_F(ApiAppCalls, TheStartUpsDefaultPostFileIsTheMachines) {
  char saved[sizeof the_machine_def.post_file];
  std::memcpy(saved, the_machine_def.post_file, sizeof saved);
  std::snprintf(the_machine_def.post_file, sizeof the_machine_def.post_file, "%s", "/posts/mill.pst");
  EXPECT_EQ(qv_GetDefPostFilename(), "/posts/mill.pst");
  the_machine_def.post_file[0] = '\0';
  EXPECT_EQ(qv_GetDefPostFilename(), "");
  std::memcpy(the_machine_def.post_file, saved, sizeof saved);
}

}  // namespace
}  // namespace apptest
