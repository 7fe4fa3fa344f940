#include "app/display_periphery_wiring.h"

#include <gtest/gtest.h>

#include "app/event_pending.h"
#include "services/plugin_registries.h"
#include "services/usage_stats.h"

namespace {

void Recorder() {}

TEST(DisplayPeripheryWiring, NamedCallbackQuestionsReachTheRegistry) {
  const UsageStatsHooks savedUsage = GetUsageStatsHooks();
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  ResetPluginRegistries();
  WireDisplayPeriphery();
  EXPECT_FALSE(HasNamedCallback("QVUserStats"));
  ASSERT_EQ(qv_AddNamedCallback("QVUserStats", Recorder), 0);
  EXPECT_TRUE(HasNamedCallback("QVUserStats"));
  EXPECT_FALSE(HasNamedCallback("qvuserstats"));
  void* proc = nullptr;
  ASSERT_NE(GetUsageStatsHooks().getNamedCallback, nullptr);
  EXPECT_EQ(GetUsageStatsHooks().getNamedCallback("QVUserStats", &proc), 0);
  EXPECT_EQ(proc, reinterpret_cast<void*>(&Recorder));
  proc = nullptr;
  EXPECT_NE(GetUsageStatsHooks().getNamedCallback("Other", &proc), 0);
  EXPECT_EQ(proc, nullptr);
  ASSERT_EQ(qv_RemoveNamedCallback("QVUserStats"), 0);
  EXPECT_FALSE(HasNamedCallback("QVUserStats"));
  ResetPluginRegistries();
  SetUsageStatsHooks(savedUsage);
  SetEventPendingHooks(savedEvents);
}

}  // namespace
