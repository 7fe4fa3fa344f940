#include "services/callback_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

class CallbackListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearCallbackLists();
    SetModifierKeyHooks({});
    SetKeyModifiers(0);
    gCalls.clear();
  }
  void TearDown() override {
    ClearCallbackLists();
    SetModifierKeyHooks({});
    SetKeyModifiers(0);
  }
};

void IdleA(int32_t i) { gCalls.push_back("A" + std::to_string(i)); }
void IdleB(int32_t i) { gCalls.push_back("B" + std::to_string(i)); }
void IdleC(int32_t i) { gCalls.push_back("C" + std::to_string(i)); }
void IdleRemovesItself(int32_t i) {
  gCalls.push_back("R" + std::to_string(i));
  RemoveIdleCallback(IdleRemovesItself);
}
void IdleAddsC(int32_t i) {
  gCalls.push_back("D" + std::to_string(i));
  AddIdleCallback(IdleC);
}

int32_t gAnswer = 0;
int32_t gSeenWhere = 0, gSeenModifiers = 0;
std::vector<int32_t> gSeenData;
int32_t KindPass(int32_t where, int32_t modifiers, void* data, void*) {
  gCalls.push_back("pass");
  gSeenWhere = where;
  gSeenModifiers = modifiers;
  gSeenData.clear();
  if (data) {
    const auto* v = static_cast<const int32_t*>(data);
    gSeenData = {v[0], v[1]};
  }
  return 0;
}
int32_t KindClaim(int32_t, int32_t, void*, void*) {
  gCalls.push_back("claim");
  return gAnswer;
}
int32_t KindLate(int32_t, int32_t, void*, void*) {
  gCalls.push_back("late");
  return 0;
}

TEST(ProcArray, GrowsByDoublingTheStepAndKeepsOrder) {
  ProcArray a;
  std::vector<CallbackProc> procs(40);
  for (size_t i = 0; i < procs.size(); ++i)
    procs[i] = reinterpret_cast<CallbackProc>(static_cast<uintptr_t>(0x1000 + i));
  ASSERT_TRUE(a.Insert(0, procs.data(), 3));
  EXPECT_EQ(a.capacity, 16);
  ASSERT_TRUE(a.Insert(1, procs.data() + 3, 30));  // 33 needed: 16 -> 32 -> 64
  EXPECT_EQ(a.capacity, 64);
  ASSERT_EQ(a.count, 33);
  EXPECT_EQ(a.elements[0], procs[0]);
  EXPECT_EQ(a.elements[1], procs[3]);
  EXPECT_EQ(a.elements[30], procs[32]);
  EXPECT_EQ(a.elements[31], procs[1]);
  EXPECT_EQ(a.elements[32], procs[2]);

  ASSERT_TRUE(a.Remove(1, 30));
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.elements[1], procs[1]);

  EXPECT_FALSE(a.Insert(5, procs.data(), 1));  // past the end
  EXPECT_FALSE(a.Remove(2, 2));                // runs past the end
  EXPECT_EQ(a.count, 3);

  ASSERT_TRUE(a.SetSize(2, false));
  EXPECT_EQ(a.capacity, 64);
  ASSERT_TRUE(a.SetSize(2, true));
  EXPECT_EQ(a.capacity, 2);
  EXPECT_EQ(a.elements[1], procs[1]);
}

TEST_F(CallbackListsTest, IdleProcedureAddedTwiceKeepsOneEntryAndItsIndex) {
  EXPECT_EQ(AddIdleCallback(IdleA), 0);
  EXPECT_EQ(AddIdleCallback(IdleB), 1);
  EXPECT_EQ(AddIdleCallback(IdleA), 0);
  EXPECT_EQ(CountIdleCallbacks(), 2);
  RunIdleCallbacks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A0", "B1"}));
}

TEST_F(CallbackListsTest, IdlePassSeesAdditionsAndSkipsTheFollowerOfARemoval) {
  AddIdleCallback(IdleRemovesItself);
  AddIdleCallback(IdleA);
  AddIdleCallback(IdleAddsC);
  RunIdleCallbacks();
  // A moved into R's place and is skipped; C, added during the pass, runs in it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"R0", "D1", "C2"}));
  gCalls.clear();
  RunIdleCallbacks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A0", "D1", "C2"}));
}

TEST_F(CallbackListsTest, KindCallbacksRunInOrderUntilOneClaims) {
  EXPECT_EQ(qv_SetEventCallBack(3, KindPass), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindClaim), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindLate), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindPass), 0);  // already there
  EXPECT_EQ(CountEventKindCallbacks(3), 3);

  gAnswer = 7;
  EXPECT_EQ(CallEventKindCallbacks(3, 9, nullptr), 7);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pass", "claim"}));
  gCalls.clear();
  gAnswer = 0;
  EXPECT_EQ(CallEventKindCallbacks(3, 9, nullptr), 0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"pass", "claim", "late"}));

  EXPECT_EQ(qv_ClearEventCallBack(3, KindClaim), 0);
  EXPECT_EQ(CountEventKindCallbacks(3), 2);
}

TEST_F(CallbackListsTest, KindOutsideTheTableIsRefused) {
  EXPECT_EQ(qv_SetEventCallBack(11, KindPass), -1);
  EXPECT_EQ(qv_SetEventCallBack(-1, KindPass), -1);
  for (int32_t k = 0; k < kEventKindLists; ++k) EXPECT_EQ(CountEventKindCallbacks(k), 0);
  EXPECT_EQ(CallEventKindCallbacks(11, 0, nullptr), 0);
}

TEST_F(CallbackListsTest, CallbacksReceiveWindowModifiersAndEventData) {
  AddEventKindCallback(0, KindPass);
  AddEventKindCallback(8, KindPass);
  AddEventKindCallback(10, KindPass);
  EventRecord click{mouseDown, 0, 0, Point{40, 30}, EventModifiers(cmdKey | shiftKey)};
  CallEventKindCallbacks(0, 9, &click);
  EXPECT_EQ(gSeenWhere, 9);
  EXPECT_EQ(gSeenModifiers, 1 + 8 + 16);
  EXPECT_EQ(gSeenData, (std::vector<int32_t>{30, 40}));  // h, v (no port: global)

  EventRecord key{keyDown, 0x0C71, 0, Point{0, 0}, EventModifiers(controlKey | optionKey)};
  CallEventKindCallbacks(8, 2, &key);
  EXPECT_EQ(gSeenModifiers, 1 + 1 + 4);
  EXPECT_EQ(gSeenData, (std::vector<int32_t>{0x71, keyDown}));

  CallEventKindCallbacks(10, 9, nullptr);
  EXPECT_EQ(gSeenModifiers, 0);
  EXPECT_TRUE(gSeenData.empty());
}

// The palette stands in for held keys only while it is open.
bool gPaletteOpen = false;
int16_t gToggledItem = 0;
uint8_t gPrefs0 = 0;

TEST_F(CallbackListsTest, PaletteTogglesCountAsHeldKeysOnlyWhileOpen) {
  ModifierKeyHooks hooks;
  hooks.paletteOpen = [] { return gPaletteOpen; };
  hooks.paletteToggleOn = [](int16_t item) { return item == gToggledItem; };
  SetModifierKeyHooks(hooks);
  const EventRecord plain{mouseDown, 0, 0, Point{0, 0}, 0};
  const EventRecord shifted{mouseDown, 0, 0, Point{0, 0}, shiftKey};

  gPaletteOpen = false;
  gToggledItem = kModPaletteShift;
  EXPECT_FALSE(EventHasShiftKey(&plain));
  EXPECT_TRUE(EventHasShiftKey(&shifted));

  gPaletteOpen = true;
  EXPECT_TRUE(EventHasShiftKey(&plain));
  EXPECT_FALSE(EventHasCmdKey(&plain));

  struct Case {
    int16_t item;
    bool (*test)(const EventRecord*);
    uint32_t mask;
  };
  const Case cases[] = {
      {kModPaletteShift, EventHasShiftKey, kKeyMapShift},
      {kModPaletteCommand, EventHasCmdKey, kKeyMapCommand},
      {kModPaletteOption, EventHasOptionKey, kKeyMapOption},
      {kModPaletteControl, EventHasControlKey, 0},
  };
  for (const Case& c : cases) {
    gToggledItem = c.item;
    EXPECT_TRUE(c.test(&plain)) << c.item;
    KeyMap keys;
    if (c.mask) {
      EXPECT_TRUE(ModifierKeyDown(keys, c.mask)) << c.item;
    }
  }
  gPaletteOpen = false;
}

TEST_F(CallbackListsTest, ModifierKeyDownReadsTheKeyboardWithoutPalette) {
  KeyMap keys;
  EXPECT_FALSE(ModifierKeyDown(keys, kKeyMapCommand));
  SetKeyModifiers(cmdKey | optionKey);
  EXPECT_TRUE(ModifierKeyDown(keys, kKeyMapCommand));
  EXPECT_TRUE(ModifierKeyDown(keys, kKeyMapOption));
  EXPECT_FALSE(ModifierKeyDown(keys, kKeyMapShift));
  EXPECT_FALSE(OptionOnlyDown());
  SetKeyModifiers(optionKey);
  EXPECT_TRUE(OptionOnlyDown());
}

TEST_F(CallbackListsTest, SelectionModifiersFollowPreferenceByteZero) {
  ModifierKeyHooks hooks;
  hooks.dlogPrefsByte = [](int32_t offset) -> uint8_t { return offset == 0 ? gPrefs0 : 0; };
  SetModifierKeyHooks(hooks);
  const EventRecord shiftClick{mouseDown, 0, 0, Point{0, 0}, shiftKey};
  const EventRecord cmdClick{mouseDown, 0, 0, Point{0, 0}, cmdKey};
  const EventRecord optCmd{mouseDown, 0, 0, Point{0, 0}, EventModifiers(cmdKey | optionKey)};

  gPrefs0 = 0;
  EXPECT_TRUE(EventHasPrimaryModifier(&shiftClick));
  EXPECT_FALSE(EventHasSecondaryModifier(&shiftClick));
  EXPECT_TRUE(EventHasSecondaryModifier(&cmdClick));

  gPrefs0 = 1;
  EXPECT_TRUE(EventHasSecondaryModifier(&shiftClick));
  EXPECT_FALSE(EventHasPrimaryModifier(&shiftClick));
  EXPECT_TRUE(EventHasPrimaryModifier(&cmdClick));
  SetKeyModifiers(cmdKey);
  EXPECT_TRUE(PrimaryModifierDown());
  EXPECT_FALSE(SecondaryModifierDown());

  EXPECT_FALSE(EventHasOptionOnly(&optCmd));
  EXPECT_FALSE(EventHasOptionOnly(&cmdClick));
}

}  // namespace
