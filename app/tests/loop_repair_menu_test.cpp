// Item 2 of menu 128: its check mark reads the loop repair switch of pocket levels and choosing it
// flips the switch; the other items of the menu still go to the later subsystems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_pending.h"
#include "toolpaths/pocket/level_shape_lists.h"

namespace {

std::vector<int32_t> gForwarded;

TEST(LoopRepairMenu, CheckMarkAndToggleFollowTheSwitch) {
  const EventPendingHooks saved = GetEventPendingHooks();
  const bool was = IsLoopRepairOn();
  EventPendingHooks hooks = saved;
  hooks.menuTerm = [](const char*) { return false; };
  hooks.menuCommand = [](const char*, int32_t command) { gForwarded.push_back(command); };
  ClearNamedHandlers();  // only the handlers this test wires
  SetEventPendingHooks(hooks);
  gForwarded.clear();

  SetLoopRepair(true);
  EXPECT_TRUE(MenuTerm("SolidRebuildFlag2"));
  RunPendingMenuCommand("MenuItem", (128 << 16) | 2);
  EXPECT_FALSE(IsLoopRepairOn());
  EXPECT_FALSE(MenuTerm("SolidRebuildFlag2"));
  RunPendingMenuCommand("MenuItem", (128 << 16) | 2);
  EXPECT_TRUE(IsLoopRepairOn());
  EXPECT_TRUE(gForwarded.empty());

  RunPendingMenuCommand("MenuItem", (128 << 16) | 3);
  RunPendingMenuCommand("MenuCommand", (128 << 16) | 2);
  EXPECT_EQ(gForwarded, (std::vector<int32_t>{(128 << 16) | 3, (128 << 16) | 2}));
  EXPECT_TRUE(IsLoopRepairOn());

  SetLoopRepair(was);
  SetEventPendingHooks(saved);
}

}  // namespace
