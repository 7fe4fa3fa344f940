// Taking back the shell's registrations: the CAM palette's Do-It callbacks from the plug-in
// registry, and the main window's message hooks through the remover the shell installs.
#include "plugins/api/api_app_clearers.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"

namespace {

void DoItA(int32_t*) {}
void DoItB(int32_t*) {}
void DoItC(int32_t*) {}

PluginProc P(ApiDoItCallback f) { return reinterpret_cast<PluginProc>(f); }

std::vector<PluginProc> Listed(int32_t phase) {
  std::vector<PluginProc> out;
  for (int32_t i = 0; i < CountPluginCallbacks(PluginRegistry::kDoItButton, phase); ++i)
    out.push_back(GetPluginCallback(PluginRegistry::kDoItButton, phase, i));
  return out;
}

class ApiAppClearers : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int32_t phase : {0, 1})
      while (CountPluginCallbacks(PluginRegistry::kDoItButton, phase) > 0)
        RemovePluginCallback(PluginRegistry::kDoItButton, phase,
                             GetPluginCallback(PluginRegistry::kDoItButton, phase, 0));
    SetWinEventHookRemover(nullptr);
  }
};

TEST_F(ApiAppClearers, ADoItCallbackGoesFromItsPhaseOnlyAndTheOrderStays) {
  for (ApiDoItCallback f : {DoItA, DoItB, DoItC}) ASSERT_EQ(AddPluginCallback(PluginRegistry::kDoItButton, 0, P(f)), 0);
  ASSERT_EQ(AddPluginCallback(PluginRegistry::kDoItButton, 1, P(DoItB)), 0);
  EXPECT_EQ(qv_ClearDoItButtonCallBack(0, DoItB), 0);
  EXPECT_EQ(Listed(0), (std::vector<PluginProc>{P(DoItA), P(DoItC)}));
  EXPECT_EQ(Listed(1), (std::vector<PluginProc>{P(DoItB)}));
  // A second clear finds nothing, which is no error; phases outside 0 and 1 change nothing.
  EXPECT_EQ(qv_ClearDoItButtonCallBack(0, DoItB), 0);
  for (int32_t phase : {-1, 2}) EXPECT_EQ(qv_ClearDoItButtonCallBack(phase, DoItA), -1) << phase;
  EXPECT_EQ(Listed(0), (std::vector<PluginProc>{P(DoItA), P(DoItC)}));
}

int32_t Hook(void*, uint32_t, uintptr_t, intptr_t) { return 0; }
std::vector<std::tuple<int32_t, uint32_t, ApiWinEventProc>> gRemoved;
int32_t RecordRemoval(int32_t row, uint32_t message, ApiWinEventProc proc) {
  gRemoved.emplace_back(row, message, proc);
  return message == 0 ? 3 : 1;
}

TEST_F(ApiAppClearers, AMessageHookIsRemovedFromTheRowItsKindNames) {
  // Before the shell is wired there is no hook to remove.
  EXPECT_EQ(qv_ClearWinEventCallBack(1, 5, Hook), 0);
  gRemoved.clear();
  SetWinEventHookRemover(RecordRemoval);
  const struct {
    int32_t kind;
    uint32_t message;
    int32_t row;
    int32_t answer;
  } cases[] = {{1, 5, 1, 1}, {2, 0, 2, 3}, {0, 7, 0, 1}, {7, 7, 0, 1}, {-1, 0, 0, 3}};
  for (const auto& c : cases) {
    gRemoved.clear();
    EXPECT_EQ(qv_ClearWinEventCallBack(c.kind, c.message, Hook), c.answer) << c.kind;
    EXPECT_EQ(gRemoved, (std::vector<std::tuple<int32_t, uint32_t, ApiWinEventProc>>{{c.row, c.message, Hook}}))
        << c.kind;
  }
}

}  // namespace
