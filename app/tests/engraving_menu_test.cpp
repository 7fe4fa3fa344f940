// Menu 16 command 84 chooses the engraving fonts folder; every other menu command goes on down
// the chain of the subsystems wired before it.
#include <gtest/gtest.h>

#include <vector>

#include "app/engraving_wiring.h"
#include "app/event_pending.h"

namespace {

std::vector<int32_t> gForwarded;

TEST(EngravingMenu, ChooseFontsFolderIsTakenAndTheRestGoOn) {
  const EventPendingHooks saved = GetEventPendingHooks();
  EventPendingHooks hooks = saved;
  hooks.menuCommand = [](const char*, int32_t command) { gForwarded.push_back(command); };
  ClearNamedHandlers();  // only the handlers this test wires
  SetEventPendingHooks(hooks);
  WireEngraving();
  gForwarded.clear();
  RunPendingMenuCommand("MenuCommand", 84);
  EXPECT_TRUE(gForwarded.empty());
  RunPendingMenuCommand("MenuCommand", 53);
  RunPendingMenuCommand("MenuItem", 84);
  EXPECT_EQ(gForwarded, (std::vector<int32_t>{53, 84}));
  SetEventPendingHooks(saved);
}

}  // namespace
