// Refreshes an undo swap asks for by name: a name with a handler of its own goes to it and not
// to the hook's chain; every other name (and a removed handler's) goes on to the hook.
#include "document/undo/undo_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gSeen;

TEST(UndoRefreshNames, AHandlerByNameComesBeforeTheHookAndCanBeRemoved) {
  gSeen.clear();
  const UndoRefreshHooks saved = GetUndoRefreshHooks();
  UndoRefreshHooks hooks = saved;
  hooks.refresh = [](const char* name, int32_t a, int32_t) { gSeen.push_back(std::string("hook ") + name + " " + std::to_string(a)); };
  SetUndoRefreshHooks(hooks);
  SetUndoRefreshHandler("UpdateDeleteButton", [](int32_t a, int32_t b) { gSeen.push_back("own " + std::to_string(a + b)); });
  SetUndoRefreshHandler(nullptr, [](int32_t, int32_t) { gSeen.push_back("never"); });  // refused
  UndoRefresh("UpdateDeleteButton", 2, 3);
  UndoRefresh("UpdateRedoButton", 4);
  UndoRefresh("updatedeletebutton", 1);  // names are exact
  SetUndoRefreshHandler("UpdateDeleteButton", [](int32_t, int32_t) { gSeen.push_back("replaced"); });
  UndoRefresh("UpdateDeleteButton");
  SetUndoRefreshHandler("UpdateDeleteButton", nullptr);
  UndoRefresh("UpdateDeleteButton", 7);
  const std::vector<std::string> want = {"own 5", "hook UpdateRedoButton 4", "hook updatedeletebutton 1", "replaced",
                                         "hook UpdateDeleteButton 7"};
  EXPECT_EQ(gSeen, want);
  SetUndoRefreshHooks(saved);
}

}  // namespace
