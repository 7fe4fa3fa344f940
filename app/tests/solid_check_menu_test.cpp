// Items 3, 8 and 9 of the solid check menu run the machining checks of the selected faces; its
// other items, and the same items of other menus, still go on to the later subsystems.
#include <gtest/gtest.h>

#include <vector>

#include "app/event_pending.h"
#include "solids/selection/solid_list.h"

namespace {

std::vector<int32_t> gForwarded;

TEST(SolidCheckMenu, TheMachiningCheckItemsAreTakenAndTheRestGoOn) {
  const EventPendingHooks saved = GetEventPendingHooks();
  EventPendingHooks hooks = saved;
  hooks.menuCommand = [](const char*, int32_t command) { gForwarded.push_back(command); };
  ClearNamedHandlers();  // only the handlers this test wires
  SetEventPendingHooks(hooks);
  gForwarded.clear();
  // No face is selected: each check runs and shows nothing.
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  for (const int16_t item : {3, 8, 9}) RunPendingMenuCommand("MenuItem", (138 << 16) | item);
  EXPECT_TRUE(gForwarded.empty());
  const std::vector<int32_t> others{(138 << 16) | 1, (138 << 16) | 2, (138 << 16) | 17, (20 << 16) | 3};
  for (const int32_t c : others) RunPendingMenuCommand("MenuItem", c);
  RunPendingMenuCommand("MenuCommand", (138 << 16) | 3);
  std::vector<int32_t> expected = others;
  expected.push_back((138 << 16) | 3);
  EXPECT_EQ(gForwarded, expected);
  SetEventPendingHooks(saved);
}

}  // namespace
