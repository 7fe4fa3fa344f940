#include "services/plugin_registries.h"

#include "platform/in_win_dialog.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class PluginRegistriesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPluginRegistries(); }
  void TearDown() override { ResetPluginRegistries(); }
};

std::vector<int32_t> gAnswers;
size_t gNext = 0;
std::vector<int32_t> gLoopStates;
int32_t Answer(int32_t, int64_t) {
  gLoopStates.push_back(qv_SetInWinMsgLoop(1));
  return gAnswers[gNext++];
}
int32_t Zero(int32_t, int64_t) { return 0; }
int32_t Seven(int32_t, int64_t) { return 7; }

TEST_F(PluginRegistriesTest, OperationEventsReturnTheLastNonZeroAnswerAndObeyTheirSwitch) {
  for (int32_t e = 0; e < kOpEventLists; ++e) EXPECT_EQ(GetOpEventSwitch(e), 1) << e;
  EXPECT_EQ(GetOpEventSwitch(41), 0);  // no switch

  int32_t out = -5;
  EXPECT_FALSE(CallEventCallbacks(40, 0, 0, &out));  // empty list
  EXPECT_EQ(out, -5);
  ASSERT_EQ(qv_SetOpEventCallBack(40, Answer), 0);
  ASSERT_EQ(qv_SetOpEventCallBack(40, Seven), 0);
  ASSERT_EQ(qv_SetOpEventCallBack(40, Zero), 0);
  gAnswers = {0, 0};
  gNext = 0;
  gLoopStates.clear();
  EXPECT_TRUE(CallEventCallbacks(40, 1, 2, &out));
  EXPECT_EQ(out, 7);
  EXPECT_EQ(gLoopStates, (std::vector<int32_t>{1}));  // called inside the message-loop state
  EXPECT_EQ(qv_SetInWinMsgLoop(0), 0);                // and restored afterwards

  SetOpEventSwitch(40, 0);
  out = -5;
  EXPECT_FALSE(CallEventCallbacks(40, 1, 2, &out));
  EXPECT_EQ(out, -5);
  EXPECT_EQ(gNext, 1u);
}

TEST_F(PluginRegistriesTest, ProgramOwnEventsAndRepeatsAreRefused) {
  struct Case {
    int32_t event;
    int32_t result;
  };
  const Case cases[] = {{0, 0}, {1, 0},  {2, -1},  {4, -1},  {5, 0},  {15, -1}, {20, -1},
                        {21, 0}, {22, -1}, {23, -1}, {31, -1}, {40, 0}, {41, -1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(qv_SetOpEventCallBack(c.event, Zero), c.result) << c.event;
  EXPECT_EQ(qv_SetOpEventCallBack(0, Zero), -1);  // already there
  EXPECT_EQ(CountEventCallbacks(0), 1);
  // The program's own listeners may use every event.
  EXPECT_TRUE(AddEventCallback(3, Zero));
  EXPECT_FALSE(AddEventCallback(3, Zero));
}

TEST_F(PluginRegistriesTest, RegistriesHaveTheirFixedNumberOfLists) {
  struct Case {
    PluginRegistry registry;
    int32_t lists;
  };
  const Case cases[] = {
      {PluginRegistry::kDoItButton, 2},
      {PluginRegistry::kGeometry, 2},        {PluginRegistry::kSolid, 4},
      {PluginRegistry::kErrorHandling, 1},   {PluginRegistry::kMachineDefinition, 4},
      {PluginRegistry::kDirtyOperation, 6},  {PluginRegistry::kPost, 13},
      {PluginRegistry::kZurData, 8},
  };
  auto proc = reinterpret_cast<PluginProc>(&Zero);
  for (const Case& c : cases) {
    EXPECT_EQ(AddPluginCallback(c.registry, c.lists - 1, proc), 0);
    EXPECT_EQ(AddPluginCallback(c.registry, c.lists - 1, proc), 0);
    EXPECT_EQ(CountPluginCallbacks(c.registry, c.lists - 1), 1);
    EXPECT_EQ(AddPluginCallback(c.registry, c.lists, proc), -1);
    EXPECT_EQ(RemovePluginCallback(c.registry, c.lists - 1, proc), 0);
    EXPECT_EQ(CountPluginCallbacks(c.registry, c.lists - 1), 0);
  }

  EXPECT_EQ(qv_SetSelectionCallBack(4, [](void*, int32_t) {}), -1);
  EXPECT_EQ(qv_SetCSCallBack(7, [](int64_t) {}, 0), -1);
  auto cs = [](int64_t) {};
  EXPECT_EQ(qv_SetCSCallBack(6, cs, 1), 0);
  EXPECT_EQ(qv_SetCSCallBack(6, cs, 2), 0);  // another user value: another pair
  EXPECT_EQ(qv_SetCSCallBack(6, cs, 1), 0);
  EXPECT_EQ(CountCSCallbacks(6), 2);
}

TEST_F(PluginRegistriesTest, SelectionCallbacksReceiveTheirIndex) {
  static std::vector<int32_t> seen;
  seen.clear();
  auto a = [](void*, int32_t i) { seen.push_back(10 + i); };
  auto b = [](void*, int32_t i) { seen.push_back(20 + i); };
  qv_SetSelectionCallBack(0, a);
  qv_SetSelectionCallBack(0, b);
  qv_SetSelectionCallBack(0, a);
  CallSelectionCallbacks(0, nullptr);
  EXPECT_EQ(seen, (std::vector<int32_t>{10, 21}));
}

std::vector<std::pair<int32_t, bool>> gFlagSeen;
void SeeFlagA(void*, int32_t i) { gFlagSeen.emplace_back(100 + i, bInWinDialog); }
void SeeFlagB(void*, int32_t i) {
  gFlagSeen.emplace_back(200 + i, bInWinDialog);
  RemoveSelectionCallback(1, SeeFlagB);  // takes itself off during the walk
}

TEST_F(PluginRegistriesTest, SelectionCallbacksRunInsideTheDialogFlagAndLeaveItClear) {
  gFlagSeen.clear();
  bInWinDialog = true;  // whatever was set before, an empty list leaves it alone
  CallSelectionCallbacks(1, nullptr);
  EXPECT_TRUE(bInWinDialog);
  bInWinDialog = false;
  EXPECT_TRUE(AddSelectionCallback(1, SeeFlagA));
  EXPECT_TRUE(AddSelectionCallback(1, SeeFlagB));
  EXPECT_TRUE(AddSelectionCallback(1, SeeFlagA));  // already there: still one entry
  EXPECT_FALSE(AddSelectionCallback(4, SeeFlagA));
  EXPECT_FALSE(AddSelectionCallback(-1, SeeFlagA));
  CallSelectionCallbacks(1, nullptr);
  const std::vector<std::pair<int32_t, bool>> first = {{100, true}, {201, true}};
  EXPECT_EQ(gFlagSeen, first);
  EXPECT_FALSE(bInWinDialog);
  gFlagSeen.clear();
  CallSelectionCallbacks(1, nullptr);  // B took itself off
  EXPECT_EQ(gFlagSeen, (std::vector<std::pair<int32_t, bool>>{{100, true}}));
  EXPECT_TRUE(RemoveSelectionCallback(1, SeeFlagA));
  EXPECT_TRUE(RemoveSelectionCallback(1, SeeFlagA));  // not there: nothing
  EXPECT_FALSE(RemoveSelectionCallback(9, SeeFlagA));
  gFlagSeen.clear();
  CallSelectionCallbacks(1, nullptr);
  EXPECT_TRUE(gFlagSeen.empty());
  // The exported forms are the same lists.
  EXPECT_EQ(qv_SetSelectionCallBack(2, SeeFlagA), 0);
  EXPECT_EQ(qv_ClearSelectionCallBack(2, SeeFlagA), 0);
  EXPECT_EQ(qv_ClearSelectionCallBack(5, SeeFlagA), -1);
  CallSelectionCallbacks(2, nullptr);
  EXPECT_TRUE(gFlagSeen.empty());
}

TEST_F(PluginRegistriesTest, SixtyFourApiStringLists) {
  EXPECT_EQ(qv_AddAPIStr(63, "last list"), 0);
  EXPECT_EQ(qv_AddAPIStr(64, "none"), -1);
  int32_t count = -1;
  EXPECT_EQ(qv_CountAPIStrs(63, &count), 0);
  EXPECT_EQ(count, 1);
  char text[8];
  EXPECT_EQ(qv_GetAPIStr(63, 0, text, sizeof text), 0);
  EXPECT_STREQ(text, "last li");  // cut to the room given
  EXPECT_EQ(qv_GetAPIStr(63, 1, text, sizeof text), -1);
  EXPECT_EQ(qv_InitAPIStrs(63), 0);
  EXPECT_EQ(qv_CountAPIStrs(63, &count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

void NamedA() {}
void NamedB() {}

TEST_F(PluginRegistriesTest, NamedCallbacksAreExactAndKeepTheFirstRegistration) {
  EXPECT_EQ(qv_AddNamedCallback("DoXSLT", NamedA), 0);
  EXPECT_EQ(qv_AddNamedCallback("DoXSLT", NamedB), -3);
  NamedCallbackProc found = nullptr;
  EXPECT_EQ(qv_GetNamedCallback("DoXSLT", &found), 0);
  EXPECT_EQ(found, NamedA);
  struct Case {
    const char* name;
    int32_t get;
  };
  const Case cases[] = {{"doxslt", -1}, {"DoXSL", -1}, {"DoXSLTx", -1}, {"", -1}, {nullptr, -1}};
  for (const Case& c : cases) EXPECT_EQ(qv_GetNamedCallback(c.name, &found), c.get);
  EXPECT_EQ(qv_GetNamedCallback("DoXSLT", nullptr), -2);
  EXPECT_EQ(qv_AddNamedCallback("x", nullptr), -2);
  EXPECT_EQ(qv_AddNamedCallback("", NamedA), -1);
  EXPECT_EQ(qv_AddNamedCallback(nullptr, NamedA), -1);
  EXPECT_EQ(qv_GetNamedCallback("x", &found), -1) << "a refused callback is not stored";
  // Bytes above 127 are names like any other: the upper-case form of a UTF-8 letter differs.
  EXPECT_EQ(qv_AddNamedCallback("caf\xC3\xA9", NamedB), 0);
  EXPECT_EQ(qv_GetNamedCallback("CAF\xC3\x89", &found), -1);
  EXPECT_EQ(qv_GetNamedCallback("caf\xC3\xA9", &found), 0);
  EXPECT_EQ(found, NamedB);
  EXPECT_EQ(qv_RemoveNamedCallback("caf\xC3\xA9"), 0);
  EXPECT_EQ(qv_RemoveNamedCallback("DOXSLT"), -2);
  EXPECT_EQ(qv_RemoveNamedCallback("DoXSLT"), 0);
  EXPECT_EQ(qv_RemoveNamedCallback("DoXSLT"), -2);
  EXPECT_EQ(qv_RemoveNamedCallback(""), -1);
}

}  // namespace
