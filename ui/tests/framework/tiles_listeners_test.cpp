// The tile listeners' registry: registration order, one entry per callback, the two kinds of
// listener and what each sees, the stop of a newer-kind listener, removal and the list codes.
#include "ui/framework/tile_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The callbacks below append here in the order they are called, so comparing the whole vector
// checks who was told, in what order, and that nobody else was.
std::vector<std::string> gHeard;

// v is wide enough for both the plain value of the older kind and the number read through the
// newer kind's pointer. A null ctx prints as -1; otherwise it must point to an int that is still
// alive when the listeners are notified.
std::string Line(const char* who, int32_t code, int32_t event, int32_t index, long long v, void* ctx) {
  return std::string(who) + " " + std::to_string(code) + "/" + std::to_string(event) + "/" +
         std::to_string(index) + "/" + std::to_string(v) + " ctx " +
         std::to_string(ctx ? *static_cast<int*>(ctx) : -1);
}

void OldA(int32_t code, int32_t event, int32_t index, int32_t value, void* ctx) {
  gHeard.push_back(Line("oldA", code, event, index, value, ctx));
}
void OldB(int32_t code, int32_t event, int32_t index, int32_t value, void* ctx) {
  gHeard.push_back(Line("oldB", code, event, index, value, ctx));
}
// Newer kind: the extra pointer holds an int32_t; answers what the context's sign says.
bool NewGo(int32_t code, int32_t event, int32_t index, void* extra, void* ctx) {
  // -99 stands for a null extra pointer, a number no test passes, so a missing extra can't be
  // mistaken for a real one.
  gHeard.push_back(Line("newGo", code, event, index, extra ? *static_cast<int32_t*>(extra) : -99, ctx));
  return true;
}
bool NewStop(int32_t code, int32_t event, int32_t index, void* extra, void* ctx) {
  gHeard.push_back(Line("newStop", code, event, index, extra ? *static_cast<int32_t*>(extra) : -99, ctx));
  return false;
}

// The registry outlives a single test and its entries hold pointers to ints local to the test
// bodies. It is therefore emptied on both sides of each test, so no later notification reaches a
// dead context.
class TileListeners : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSelectionListeners();
    gHeard.clear();
  }
  void TearDown() override { ClearSelectionListeners(); }
};

TEST_F(TileListeners, EachKindSeesItsOwnArgumentsInRegistrationOrder) {
  int one = 1, two = 2, three = 3;
  AddSelectionListener(OldA, &one);
  AddSelectionListener(NewGo, &two);
  AddSelectionListener(OldB, &three);
  int32_t extra = 77;
  // One call carries both forms of the payload: the older kind receives 12, the newer kind
  // receives &extra and reads 77 from it.
  NotifySelectionListeners(2, 4, 13, 12, &extra);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"oldA 2/4/13/12 ctx 1", "newGo 2/4/13/77 ctx 2",
                                              "oldB 2/4/13/12 ctx 3"}));
}

TEST_F(TileListeners, ANewerKindListenerAnsweringFalseStopsTheOnesAfterIt) {
  AddSelectionListener(OldA, nullptr);
  AddSelectionListener(NewStop, nullptr);
  AddSelectionListener(OldB, nullptr);
  AddSelectionListener(NewGo, nullptr);
  int32_t extra = 5;
  NotifySelectionListeners(0, 0, 3, 1, &extra);
  // NewStop records itself before it answers false, so it is still in the list; only OldB and
  // NewGo, registered behind it, go untold.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"oldA 0/0/3/1 ctx -1", "newStop 0/0/3/5 ctx -1"}));
}

TEST_F(TileListeners, TheSameCallbackTwiceKeepsOneEntryAtTheEndWithTheNewContext) {
  int first = 1, second = 2;
  AddSelectionListener(OldA, &first);
  AddSelectionListener(OldB, nullptr);
  AddSelectionListener(OldA, &second);
  ASSERT_EQ(SelectionListenerCount(), 2);
  // Registering OldA again moves its entry behind OldB instead of updating it in place, so OldB is
  // now at index 0.
  EXPECT_EQ(SelectionListenerAt(0).callback, reinterpret_cast<TileListenerAnyProc>(OldB));
  EXPECT_EQ(SelectionListenerAt(1).callback, reinterpret_cast<TileListenerAnyProc>(OldA));
  EXPECT_EQ(SelectionListenerAt(1).context, &second);
  EXPECT_EQ(SelectionListenerAt(1).newerKind, 0);
  NotifySelectionListeners(1, 8, 4, 6, nullptr);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"oldB 1/8/4/6 ctx -1", "oldA 1/8/4/6 ctx 2"}));
  // A callback registered again as the other kind is called as that kind.
  AddSelectionListener(reinterpret_cast<TileListenerAnyProc>(NewStop), nullptr, true);
  // The cast hides the callback's signature, so the third argument has to name the kind. NewStop
  // lands at index 2, behind OldB and OldA.
  EXPECT_EQ(SelectionListenerAt(2).newerKind, 1);
}

TEST_F(TileListeners, RemovalAnswersWhetherThereWasAnEntry) {
  AddSelectionListener(OldA, nullptr);
  AddSelectionListener(NewGo, nullptr);
  EXPECT_EQ(RemoveSelectionListener(OldA), 0);
  // 0 means an entry was taken out and -1 that there was none, whether it was already removed or,
  // like OldB, never registered.
  EXPECT_EQ(RemoveSelectionListener(OldA), -1);
  EXPECT_EQ(RemoveSelectionListener(OldB), -1);
  NotifySelectionListeners(2, 9, 1, 0, nullptr);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"newGo 2/9/1/-99 ctx -1"}));
}

// A listener that takes itself out while it is told does not disturb the others.
void SelfRemoving(int32_t, int32_t, int32_t, int32_t, void*) {
  gHeard.push_back("self");
  RemoveSelectionListener(SelfRemoving);
}

TEST_F(TileListeners, AListenerMayRemoveItselfWhileTold) {
  AddSelectionListener(SelfRemoving, nullptr);
  AddSelectionListener(OldB, nullptr);
  // OldB must still hear this first round although the entry before it vanishes during the walk; a
  // plain index loop over a shrinking list would skip it. The second round shows that the removal
  // lasted.
  NotifySelectionListeners(2, 0, 1, 1, nullptr);
  NotifySelectionListeners(2, 0, 2, 0, nullptr);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"self", "oldB 2/0/1/1 ctx -1", "oldB 2/0/2/0 ctx -1"}));
}

TEST(TileListenerCodes, OperationsToolsProcessesAndAnyOtherWindow) {
  // Code 0 is a real answer, for window 4, so it can't be read as "no list"; the catch-all is 3,
  // which window 0 gets as well.
  const struct {
    int32_t window, code;
  } cases[] = {{3, 2}, {4, 0}, {5, 1}, {13, 3}, {0, 3}, {166, 3}};
  for (const auto& c : cases) EXPECT_EQ(ListKindToNotifyCode(c.window), c.code) << c.window;
}

}  // namespace
