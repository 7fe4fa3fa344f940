// Menu 5 commands 62 and 63 are the selection's coordinate-system commands; every other command,
// and those numbers under another name, go on down the chain of the subsystems wired before.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/event_pending.h"
#include "app/selection_cs_wiring.h"

namespace {

std::vector<std::pair<std::string, int32_t>> gForwarded;

TEST(SelectionCSMenu, CommandsSixtyTwoAndSixtyThreeAreTakenAndTheRestGoOn) {
  const EventPendingHooks saved = GetEventPendingHooks();
  EventPendingHooks hooks = saved;
  hooks.menuCommand = [](const char* name, int32_t command) { gForwarded.emplace_back(name, command); };
  ClearNamedHandlers();  // only the handlers this test wires
  SetEventPendingHooks(hooks);
  WireSelectionCS();
  gForwarded.clear();
  RunPendingMenuCommand("MenuCommand", 62);
  RunPendingMenuCommand("MenuCommand", 63);
  EXPECT_TRUE(gForwarded.empty());
  RunPendingMenuCommand("MenuCommand", 61);
  RunPendingMenuCommand("MenuCommand", 64);
  RunPendingMenuCommand("MenuItem", 63);
  EXPECT_EQ(gForwarded, (std::vector<std::pair<std::string, int32_t>>{
                            {"MenuCommand", 61}, {"MenuCommand", 64}, {"MenuItem", 63}}));
  SetEventPendingHooks(saved);
  ClearNamedHandlers();
}

}  // namespace
