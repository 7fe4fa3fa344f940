/*
 * Exercises a growable array of procedure pointers, the idle and per-kind callback lists built on
 * such pointers, and the modifier-key queries. A list test registers plain functions, runs a
 * dispatch, then compares what those functions logged in file-level variables such as gCalls. The
 * callbacks append to that log, so a test that dispatches twice clears it in between. Lists, key
 * hooks and held keys are process-wide, which is why the fixture resets them around its tests,
 * while the ProcArray tests use a local array and need no fixture.
 */
#include "services/callback_lists.h"
#include "platform/in_win_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> gCalls;

// Resets on both sides, so a test starts from empty lists and leaves nothing registered for the
// next one. gAnswer, gPrefs0 and gPaletteOpen are not reset here; a test that depends on them must
// set them itself.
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
// Leaves the list while the pass is still walking it, so the entries behind it move down one index
// under the walk.
void IdleRemovesItself(int32_t i) {
  gCalls.push_back("R" + std::to_string(i));
  RemoveIdleCallback(IdleRemovesItself);
}
// Adds C on every run. Repeating this is harmless because a procedure already in the list is not
// entered twice.
void IdleAddsC(int32_t i) {
  gCalls.push_back("D" + std::to_string(i));
  AddIdleCallback(IdleC);
}

// The value KindClaim returns: nonzero ends the dispatch, zero lets it go on to the next callback.
int32_t gAnswer = 0;
int32_t gSeenWhere = 0, gSeenModifiers = 0;
std::vector<int32_t> gSeenData;
// Reads two int32 values whenever data is not null, so register it only for kinds whose data holds
// at least two.
int32_t KindPass(int32_t where, int32_t modifiers, void* data, void*) {
  gCalls.push_back("pass");
  gSeenWhere = where;
  gSeenModifiers = modifiers;
  // Cleared before the null check, so a call without data leaves the vector empty instead of
  // showing the values of an earlier call.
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
  // The procs are made-up addresses, 0x1000 and up. They may be stored and compared but must never
  // be called.
  std::vector<CallbackProc> procs(40);
  for (size_t i = 0; i < procs.size(); ++i)
    procs[i] = reinterpret_cast<CallbackProc>(static_cast<uintptr_t>(0x1000 + i));
  ASSERT_TRUE(a.Insert(0, procs.data(), 3));
  EXPECT_EQ(a.capacity, 16);
  ASSERT_TRUE(a.Insert(1, procs.data() + 3, 30));  // 33 needed: 16 -> 32 -> 64
  EXPECT_EQ(a.capacity, 64);
  ASSERT_EQ(a.count, 33);
  EXPECT_EQ(a.elements[0], procs[0]);
  // The 30 new pointers, procs[3] to procs[32], take indexes 1 to 30 and push the old elements 1
  // and 2 up to 31 and 32.
  EXPECT_EQ(a.elements[1], procs[3]);
  EXPECT_EQ(a.elements[30], procs[32]);
  EXPECT_EQ(a.elements[31], procs[1]);
  EXPECT_EQ(a.elements[32], procs[2]);

  // Closes the gap again: the element at index 31 comes back to index 1.
  ASSERT_TRUE(a.Remove(1, 30));
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.elements[1], procs[1]);

  EXPECT_FALSE(a.Insert(5, procs.data(), 1));  // past the end
  // Index 2 exists, but 2 + 2 = 4 is more than the count of 3, so nothing is removed, not even the
  // one element that is there.
  EXPECT_FALSE(a.Remove(2, 2));                // runs past the end
  EXPECT_EQ(a.count, 3);

  // With false the allocation stays at 64 although only two elements remain; with true it is cut
  // to exactly that count, and the elements survive.
  ASSERT_TRUE(a.SetSize(2, false));
  EXPECT_EQ(a.capacity, 64);
  ASSERT_TRUE(a.SetSize(2, true));
  EXPECT_EQ(a.capacity, 2);
  EXPECT_EQ(a.elements[1], procs[1]);
}

TEST_F(CallbackListsTest, IdleProcedureAddedTwiceKeepsOneEntryAndItsIndex) {
  EXPECT_EQ(AddIdleCallback(IdleA), 0);
  EXPECT_EQ(AddIdleCallback(IdleB), 1);
  // A repeated add answers with the index of the existing entry, 0, not with an error or a new
  // index.
  EXPECT_EQ(AddIdleCallback(IdleA), 0);
  EXPECT_EQ(CountIdleCallbacks(), 2);
  // Each procedure receives its own list index as the argument, hence A0 and B1.
  RunIdleCallbacks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A0", "B1"}));
}

TEST_F(CallbackListsTest, IdlePassSeesAdditionsAndSkipsTheFollowerOfARemoval) {
  AddIdleCallback(IdleRemovesItself);
  AddIdleCallback(IdleA);
  AddIdleCallback(IdleAddsC);
  // R runs at index 0 and leaves, making the list A, D. The walk goes on to index 1, which is now
  // D, and D appends C at index 2, still ahead of the walk.
  RunIdleCallbacks();
  // A moved into R's place and is skipped; C, added during the pass, runs in it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"R0", "D1", "C2"}));
  gCalls.clear();
  // The list is now A, D, C. D adds C once more without effect, so this pass runs each entry once.
  RunIdleCallbacks();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"A0", "D1", "C2"}));
}

TEST_F(CallbackListsTest, KindCallbacksRunInOrderUntilOneClaims) {
  // Success is reported as 0 here, not as an index, so a duplicate cannot be told from a new entry
  // by the result; the count shows it.
  EXPECT_EQ(qv_SetEventCallBack(3, KindPass), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindClaim), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindLate), 0);
  EXPECT_EQ(qv_SetEventCallBack(3, KindPass), 0);  // already there
  EXPECT_EQ(CountEventKindCallbacks(3), 3);

  gAnswer = 7;
  // The claiming callback's own value, 7, becomes the result of the dispatch, and "late" behind it
  // is not called.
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
  // Kind 10 is a valid list, so 11 is the first value past the end.
  EXPECT_EQ(qv_SetEventCallBack(11, KindPass), -1);
  EXPECT_EQ(qv_SetEventCallBack(-1, KindPass), -1);
  // Checks that a refused kind was not stored under some other list, for example by wrapping or
  // clamping the index.
  for (int32_t k = 0; k < kEventKindLists; ++k) EXPECT_EQ(CountEventKindCallbacks(k), 0);
  EXPECT_EQ(CallEventKindCallbacks(11, 0, nullptr), 0);
}

TEST_F(CallbackListsTest, CallbacksReceiveWindowModifiersAndEventData) {
  AddEventKindCallback(0, KindPass);
  AddEventKindCallback(8, KindPass);
  AddEventKindCallback(10, KindPass);
  // Point takes v before h, so this is v 40 and h 30; the callback gets the pair the other way
  // round, as 30, 40.
  EventRecord click{mouseDown, 0, 0, Point{40, 30}, EventModifiers(cmdKey | shiftKey)};
  CallEventKindCallbacks(0, 9, &click);
  EXPECT_EQ(gSeenWhere, 9);
  EXPECT_EQ(gSeenModifiers, 1 + 8 + 16);
  EXPECT_EQ(gSeenData, (std::vector<int32_t>{30, 40}));  // h, v (no port: global)

  // Only the low byte of the message, the character 0x71, reaches the callback; the 0x0C above it
  // is dropped. The second value is the event's kind.
  EventRecord key{keyDown, 0x0C71, 0, Point{0, 0}, EventModifiers(controlKey | optionKey)};
  CallEventKindCallbacks(8, 2, &key);
  EXPECT_EQ(gSeenModifiers, 1 + 1 + 4);
  EXPECT_EQ(gSeenData, (std::vector<int32_t>{0x71, keyDown}));

  // Without an event the callback still runs, with null data and modifiers 0. The 6 left over from
  // the key event shows that the 0 was really written.
  CallEventKindCallbacks(10, 9, nullptr);
  EXPECT_EQ(gSeenModifiers, 0);
  EXPECT_TRUE(gSeenData.empty());
}

// The palette stands in for held keys only while it is open.
bool gPaletteOpen = false;
// The one palette item that the hook reports as switched on.
int16_t gToggledItem = 0;
uint8_t gPrefs0 = 0;

TEST_F(CallbackListsTest, PaletteTogglesCountAsHeldKeysOnlyWhileOpen) {
  ModifierKeyHooks hooks;
  // Both hooks read globals, so the test can change their answers later without installing them
  // again.
  hooks.paletteOpen = [] { return gPaletteOpen; };
  hooks.paletteToggleOn = [](int16_t item) { return item == gToggledItem; };
  SetModifierKeyHooks(hooks);
  const EventRecord plain{mouseDown, 0, 0, Point{0, 0}, 0};
  const EventRecord shifted{mouseDown, 0, 0, Point{0, 0}, shiftKey};

  // The shift item is on but the palette is closed, so only an event that carries shiftKey itself
  // counts.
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
  // A mask of 0 marks the control row as having no ModifierKeyDown check.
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
      // No key is held, as SetUp cleared the modifiers, so a true answer can only come from the
      // palette.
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
  // Option is held, but command is held with it, and that is enough to refuse.
  EXPECT_FALSE(OptionOnlyDown());
  SetKeyModifiers(optionKey);
  EXPECT_TRUE(OptionOnlyDown());
}

TEST_F(CallbackListsTest, SelectionModifiersFollowPreferenceByteZero) {
  ModifierKeyHooks hooks;
  // Any other offset answers 0, so only a read of byte 0 can swap the two roles.
  hooks.dlogPrefsByte = [](int32_t offset) -> uint8_t { return offset == 0 ? gPrefs0 : 0; };
  SetModifierKeyHooks(hooks);
  const EventRecord shiftClick{mouseDown, 0, 0, Point{0, 0}, shiftKey};
  const EventRecord cmdClick{mouseDown, 0, 0, Point{0, 0}, cmdKey};
  const EventRecord optCmd{mouseDown, 0, 0, Point{0, 0}, EventModifiers(cmdKey | optionKey)};

  // With 0, shift is the primary modifier and command the secondary one; with 1 they change
  // places.
  gPrefs0 = 0;
  EXPECT_TRUE(EventHasPrimaryModifier(&shiftClick));
  EXPECT_FALSE(EventHasSecondaryModifier(&shiftClick));
  EXPECT_TRUE(EventHasSecondaryModifier(&cmdClick));

  gPrefs0 = 1;
  EXPECT_TRUE(EventHasSecondaryModifier(&shiftClick));
  EXPECT_FALSE(EventHasPrimaryModifier(&shiftClick));
  EXPECT_TRUE(EventHasPrimaryModifier(&cmdClick));
  // The forms without an event read the held keys, and they must follow the same swap as the event
  // forms.
  SetKeyModifiers(cmdKey);
  EXPECT_TRUE(PrimaryModifierDown());
  EXPECT_FALSE(SecondaryModifierDown());

  EXPECT_FALSE(EventHasOptionOnly(&optCmd));
  EXPECT_FALSE(EventHasOptionOnly(&cmdClick));
}

// A step is doubled until it holds n: 5 becomes 10, then 20 for n = 11. A step of zero or less can
// never reach n and gives 0, as does 1 << 30, whose doubling no longer fits an int32_t.
TEST(ProcArray, GrowStepIsTheFirstDoublingOfTheStepThatHoldsN) {
  struct Case {
    int32_t step, n, want;
  } cases[] = {{16, 0, 16},  {16, 1, 16},  {16, 16, 16}, {16, 17, 32}, {16, 33, 64},
               {16, 64, 64}, {16, 65, 128}, {5, 11, 20},  {1, 3, 4},    {0, 1, 0},
               {-4, 1, 0},   {1 << 30, (1 << 30) + 1, 0}};
  for (const Case& c : cases) {
    ProcArray a;
    a.growStep = c.step;
    EXPECT_EQ(a.GrowStep(c.n), c.want) << c.step << " " << c.n;
  }
}

TEST(ProcArray, AppendGivesTheFormerCountAndRefusalsChangeNothing) {
  ProcArray a;
  const auto p = [](uintptr_t v) { return reinterpret_cast<CallbackProc>(v); };
  EXPECT_EQ(a.Append(p(0x10)), 0);
  EXPECT_EQ(a.Append(p(0x20)), 1);
  // Repeats 0x20 on purpose: the array itself accepts duplicates, unlike the callback lists, and
  // Find must then give index 1, not 4.
  const CallbackProc three[] = {p(0x30), p(0x40), p(0x20)};
  EXPECT_EQ(a.AppendN(3, three), 2);
  ASSERT_EQ(a.count, 5);
  EXPECT_EQ(a.elements[4], p(0x20));
  EXPECT_EQ(a.Find(p(0x20)), 1);  // the first equal pointer
  EXPECT_TRUE(a.Contains(p(0x40)));
  EXPECT_FALSE(a.Contains(p(0x50)));
  EXPECT_EQ(a.AppendN(0, three), 5);  // nothing to add is no error

  EXPECT_EQ(a.AppendN(-1, three), -1);
  a.growStep = 0;  // no room can be made
  const std::vector<CallbackProc> many(16, p(0x60));
  // 5 + 16 = 21 exceeds the capacity of 16, and a step of 0 cannot grow it, so the whole append is
  // refused and no part of it is stored.
  EXPECT_EQ(a.AppendN(16, many.data()), -1);
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.capacity, 16);
  // Erasing keeps the capacity.
  ASSERT_TRUE(a.Remove(0, 5));
  EXPECT_EQ(a.capacity, 16);
  EXPECT_FALSE(a.Contains(p(0x10)));
}

TEST(ProcArray, IteratorReadsTheCountAfreshAsTheArrayChanges) {
  ProcArray a;
  const auto p = [](uintptr_t v) { return reinterpret_cast<CallbackProc>(v); };
  // The iterator follows the array itself, not a snapshot, so it sees appends and removals made
  // after its construction.
  PtrArrayIter it(a);
  EXPECT_TRUE(it.AtStart());
  EXPECT_TRUE(it.AtEnd());  // empty
  EXPECT_EQ(it.Current(), nullptr);
  a.Append(p(1));
  a.Append(p(2));
  EXPECT_FALSE(it.AtEnd());
  EXPECT_EQ(it.Current(), p(1));
  it.Next();
  EXPECT_FALSE(it.AtStart());
  EXPECT_EQ(it.Index(), 1);
  EXPECT_EQ(it.Current(), p(2));
  // The count drops to 1 while the iterator stays at index 1, which is now the end. Pointer 2 sits
  // at index 0 and is not met again until Reset; the next append lands right under the iterator.
  a.Remove(0, 1);  // the element under the iterator moved down
  EXPECT_TRUE(it.AtEnd());
  a.Append(p(3));
  EXPECT_EQ(it.Current(), p(3));
  it.Reset();
  EXPECT_TRUE(it.AtStart());
  EXPECT_EQ(it.Current(), p(2));
}

std::vector<int> gNumbered;
// Gives a distinct function for each N. They must be real functions, since the dispatch calls
// them.
template <int N>
int32_t Numbered(int32_t, int32_t, void*, void*) {
  gNumbered.push_back(N);
  return 0;
}
template <int... N>
std::vector<EventKindProc> NumberedProcs(std::integer_sequence<int, N...>) {
  return {&Numbered<N>...};
}

TEST_F(CallbackListsTest, SeventeenthRegistrationDoublesTheListAndTwinsAreKeptOnce) {
  const std::vector<EventKindProc> procs = NumberedProcs(std::make_integer_sequence<int, 17>{});
  for (size_t i = 0; i < 16; ++i) ASSERT_EQ(qv_SetEventCallBack(4, procs[i]), 0);
  // The pointer stays in use across the growth below: the list object keeps its place while its
  // capacity changes.
  const ProcArray* list = GetEventKindList(4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 16);
  EXPECT_EQ(list->capacity, 16);
  // The first 16 fill one whole step, so this one needs 17 places and takes the capacity to 32.
  EXPECT_EQ(qv_SetEventCallBack(4, procs[16]), 0);
  EXPECT_EQ(list->count, 17);
  EXPECT_EQ(list->capacity, 32);
  // The same callback again, by either way in, stays one entry.
  EXPECT_EQ(qv_SetEventCallBack(4, procs[3]), 0);
  AddEventKindCallback(4, procs[16]);
  EXPECT_EQ(CountEventKindCallbacks(4), 17);

  gNumbered.clear();
  EXPECT_EQ(CallEventKindCallbacks(4, 9, nullptr), 0);
  std::vector<int> order(17);
  for (int i = 0; i < 17; ++i) order[size_t(i)] = i;
  EXPECT_EQ(gNumbered, order);
  // Removal leaves the capacity and the other lists alone.
  EXPECT_EQ(qv_ClearEventCallBack(4, procs[0]), 0);
  EXPECT_EQ(list->count, 16);
  EXPECT_EQ(list->capacity, 32);
  EXPECT_EQ(CountEventKindCallbacks(3), 0);
  EXPECT_EQ(GetEventKindList(11), nullptr);
  EXPECT_EQ(GetEventKindList(-1), nullptr);
}

std::vector<bool> gFlagSeen;
int32_t SeeFlag(int32_t, int32_t, void*, void*) {
  gFlagSeen.push_back(bInWinDialog);
  return 0;
}
int32_t SeeFlagAndClaim(int32_t, int32_t, void*, void*) {
  gFlagSeen.push_back(bInWinDialog);
  return 5;
}
// Records the flag after the inner dispatch has ended, which would log false if the inner one
// simply cleared it. The inner result is dropped, so its claim does not end the outer dispatch.
int32_t NestedDispatch(int32_t, int32_t, void*, void*) {
  CallEventKindCallbacks(9, 2, nullptr);
  gFlagSeen.push_back(bInWinDialog);
  return 0;
}

TEST_F(CallbackListsTest, InDialogFlagIsSetWhileCallbacksRunAndRestoredAfter) {
  // The fixture does not reset bInWinDialog, and the test ends with it set, so the destructor
  // clears it on every way out.
  struct Restore {
    ~Restore() { bInWinDialog = false; }
  } restore;
  AddEventKindCallback(8, NestedDispatch);
  AddEventKindCallback(8, SeeFlag);
  AddEventKindCallback(9, SeeFlagAndClaim);
  AddEventKindCallback(9, SeeFlag);  // never reached: the claim ends the dispatch

  bInWinDialog = false;
  EXPECT_EQ(CallEventKindCallbacks(9, 2, nullptr), 5);
  EXPECT_EQ(gFlagSeen, (std::vector<bool>{true}));
  EXPECT_FALSE(bInWinDialog);

  // A dispatch inside another keeps the flag for the rest of the outer one.
  gFlagSeen.clear();
  // The three entries come from the inner callback, from NestedDispatch after it, and from SeeFlag
  // in the outer list.
  EXPECT_EQ(CallEventKindCallbacks(8, 2, nullptr), 0);
  EXPECT_EQ(gFlagSeen, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(bInWinDialog);

  // Already set by a plug-in's dialog: still set afterwards.
  bInWinDialog = true;
  CallEventKindCallbacks(9, 2, nullptr);
  EXPECT_TRUE(bInWinDialog);
}

// Starts at -1 so that the expected 0 proves the callback wrote it.
int32_t gKind10Where = 0, gKind10Modifiers = -1;
const void* gKind10Data = nullptr;
int32_t SeeKind10(int32_t where, int32_t modifiers, void* data, void*) {
  gKind10Where = where;
  gKind10Modifiers = modifiers;
  gKind10Data = data;
  return 0;
}
int32_t RemovesItself(int32_t, int32_t, void*, void*) {
  gCalls.push_back("removes");
  RemoveEventKindCallback(5, RemovesItself);
  return 0;
}

TEST_F(CallbackListsTest, KindTenPassesTheRecordWithNoModifiers) {
  AddEventKindCallback(10, SeeKind10);
  const int32_t record[6] = {1, 2, 3, 4, 5, 6};
  const EventRecord shifted{mouseDown, 0, 0, Point{0, 0}, shiftKey};
  // The event has shift held, yet the callback must see 0, and data must be the address of the
  // record itself, not of a copy.
  CallEventKindCallbacks(10, 9, &shifted, record);
  EXPECT_EQ(gKind10Where, 9);
  EXPECT_EQ(gKind10Modifiers, 0);
  EXPECT_EQ(gKind10Data, record);
}

TEST_F(CallbackListsTest, ACallbackThatLeavesItsListMakesItsFollowerWait) {
  AddEventKindCallback(5, RemovesItself);
  AddEventKindCallback(5, KindLate);
  AddEventKindCallback(5, KindPass);
  // Removal at index 0 leaves "late", "pass"; the walk continues at index 1 and so reaches "pass"
  // directly.
  CallEventKindCallbacks(5, 9, nullptr);
  // The list is read afresh: "late" moved into the freed place and is passed over once.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"removes", "pass"}));
  gCalls.clear();
  CallEventKindCallbacks(5, 9, nullptr);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"late", "pass"}));
}

}  // namespace
