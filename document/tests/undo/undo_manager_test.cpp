/*
 * Exercises the undo history through its public calls and compares what reaches the states and the
 * listeners. Trace states registered per kind write captures, swaps and discards to gLog as
 * kind#serial, while Listen gathers callback events in gHeard. SetUp resets this shared state
 * together with the history, so serials start at 1 in a test. Later tests bring a plug-in callback
 * with data of its own, and a second fixture opens a temporary resource file to check how an undo
 * swap trades resources.
 */
#include "document/undo/undo_manager.h"

#include "document/part_io.h"
#include "document/undo/undo_group.h"
#include "document/undo/undo_seams.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "undo_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using undotest::gLog;
using undotest::TraceState;

double gLimitMB = 20.0;
// While this is false the loader leaves undoMemoryLimit untouched, so the manager works with its
// default, which the budget test pins at 20,971,520 bytes (20 MB).
bool gUseLimit = false;
int gMenuRefreshes = 0;

// One call as a listener received it. The user pointer is kept because the same function may be
// registered several times with different pointers.
struct Heard {
  int32_t type;
  int32_t undoType;
  int32_t event;
  void* user;
};
std::vector<Heard> gHeard;
int32_t Listen(int32_t type, int32_t undoType, int32_t event, void* user) {
  gHeard.push_back({type, undoType, event, user});
  return 0;
}

class UndoManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvi_SetSilent(0);
    ResetUndoManager();
    gLog.clear();
    undotest::gSerial = 0;
    gHeard.clear();
    undotest::gNextSize = 100;
    undotest::gOnSwap = nullptr;
    gUseLimit = false;
    gMenuRefreshes = 0;
    // The loader captures nothing and reads the globals when it is called, so a test can change
    // gLimitMB between two questions without installing a new loader.
    SetFileIOPrefsLoader([](FileIOPrefs& p) {
      if (gUseLimit) p.undoMemoryLimit = gLimitMB;
    });
    UndoRefreshHooks hooks;
    hooks.updateMenuStates = [] { ++gMenuRefreshes; };
    SetUndoRefreshHooks(hooks);
    for (int32_t k : {3, 4, 5, 6, 23}) Register(k);
  }

  void TearDown() override {
    ResetUndoManager();
    SetFileIOPrefsLoader(nullptr);
    SetUndoRefreshHooks(UndoRefreshHooks{});
    undotest::gOnSwap = nullptr;
    // Removal has to come before the registration that follows; the other way round it would take
    // away a factory the program had just registered for one of these kinds.
    for (int32_t k : {3, 4, 16, 23}) UndoStateFactoryRegistry::Remove(k);
    RegisterUndoStateFactories();
    qvi_SetSilent(0);
  }

  // MakeTrace takes the kind as a template argument, which must be a compile-time constant, so a
  // run-time kind needs one case per value. A kind without a case is ignored.
  static void Register(int32_t kind) {
    switch (kind) {
      case 3: UndoStateFactoryRegistry::Register(3, undotest::MakeTrace<3>); break;
      case 4: UndoStateFactoryRegistry::Register(4, undotest::MakeTrace<4>); break;
      case 5: UndoStateFactoryRegistry::Register(5, undotest::MakeTrace<5>); break;
      case 6: UndoStateFactoryRegistry::Register(6, undotest::MakeTrace<6>); break;
      case 23: UndoStateFactoryRegistry::Register(23, undotest::MakeTrace<23>); break;
    }
  }

  // Swapping with an empty vector hands over the log and clears it in one go, so the next Take
  // sees just what happened since this one.
  static std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(gLog);
    return out;
  }
};

using Strings = std::vector<std::string>;

TEST_F(UndoManagerTest, AFreshManagerHasNothingToReplayAndTellsNoOne) {
  qv_SetUndoCallBack(0, Listen, nullptr);
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(CanRedo());
  UndoLastStep();
  RedoNextStep();
  EXPECT_TRUE(gHeard.empty());
  EXPECT_TRUE(gLog.empty());
}

TEST_F(UndoManagerTest, UndoThenRedoSwapsTheSameStateAndTellsTheListeners) {
  qv_SetUndoCallBack(0, Listen, nullptr);
  PushUndoState(5);
  EXPECT_EQ(gMenuRefreshes, 1);
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CanRedo());
  UndoLastStep();
  EXPECT_FALSE(CanUndo());
  EXPECT_TRUE(CanRedo());
  RedoNextStep();
  // The serial stays 1 throughout: redo swaps the same object back instead of capturing a new one,
  // and the after-call follows its swap in both directions.
  EXPECT_EQ(Take(), (Strings{"capture 5#1", "swap 5#1", "after-undo 5#1", "swap 5#1",
                             "after-redo 5#1"}));
  ASSERT_EQ(gHeard.size(), 2u);
  // The plug-in API's type of kind 5 is 26, not the kind.
  EXPECT_EQ(gHeard[0].undoType, 26);
  // Event 0 reports an undone step and event 1 a redone one; members of a group are reported with
  // 2 and 3.
  EXPECT_EQ(gHeard[0].event, 0);
  EXPECT_EQ(gHeard[1].event, 1);
}

TEST_F(UndoManagerTest, APushAfterAnUndoAbandonsTheUndoneStep) {
  PushUndoState(5);
  PushUndoState(6);
  UndoLastStep();
  Take();
  // The new state is captured before the undone 6#2 is dropped. What remains is 5#1 and 5#3, hence
  // a count of 2 and nothing to redo.
  PushUndoState(5);
  EXPECT_EQ(Take(), (Strings{"capture 5#3", "abandoned 6#2"}));
  EXPECT_FALSE(CanRedo());
  EXPECT_EQ(UndoHistoryCount(), 2);
}

TEST_F(UndoManagerTest, KindsOneAndTwoAreToolKindThreeWithTheCreateFlag) {
  // Both kinds are captured by the factory of kind 3; the create flag is what tells them apart,
  // set by 1 and cleared by 2.
  PushUndoState(1);
  EXPECT_EQ(UndoManagerLastKind(), 3);
  EXPECT_TRUE(IsToolCreateUndo());
  PushUndoState(2);
  EXPECT_FALSE(IsToolCreateUndo());
  EXPECT_EQ(Take(), (Strings{"capture 3#1", "capture 3#2"}));
}

TEST_F(UndoManagerTest, APushWhileReplayingRecordsNothingButSetsTheLastKind) {
  PushUndoState(5);
  // This push arrives in the middle of the undo's swap. Recorded as usual, it would abandon the
  // very step being moved to the redo side; instead the count stays 1 and redo remains possible.
  undotest::gOnSwap = [] { PushUndoState(6); };
  UndoLastStep();
  EXPECT_EQ(UndoManagerLastKind(), 6);
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_TRUE(CanRedo());
}

TEST_F(UndoManagerTest, KindsWithoutAStateAndSilentRunsRecordNothing) {
  PushUndoState(29);  // no factory
  EXPECT_EQ(UndoManagerLastKind(), 29);  // the last kind still follows the push
  PushUndoState(0);  // a group's kind is never pushed
  EXPECT_EQ(UndoHistoryCount(), 0);
  // Set to 0 so that the check after the silent push can show that kind 5 did not even reach the
  // last kind.
  SetLastUndoKind(0);
  qvi_SetSilent(1);
  PushUndoState(5);
  EXPECT_EQ(UndoHistoryCount(), 0);
  EXPECT_EQ(UndoManagerLastKind(), 0);  // nothing happens at all
  qvi_SetSilent(0);
  SetSpreadWalkerActiveHook([] { return true; });
  PushUndoState(5);
  // The hook is taken out before the check, so a failing expectation cannot leave it active for
  // later tests.
  SetSpreadWalkerActiveHook(nullptr);
  EXPECT_EQ(UndoHistoryCount(), 0);
}

TEST_F(UndoManagerTest, GroupsCollapseRepeatedMovesAndReplayAsOneStep) {
  qv_SetUndoCallBack(0, Listen, nullptr);
  BeginMultipleUndo();
  BeginMultipleUndo();  // ignored: one End closes it
  EXPECT_TRUE(qv_GetMultiUndo());
  // A push is dropped when it repeats the kind just before it in the group: 6, 6, 4, 4, 6 leaves
  // 6#1, 4#3 and 6#5. The last 6 stays because a 4 lies between. Dropped repeats still use up a
  // serial.
  for (int32_t k : {6, 6, 4, 4, 6}) PushUndoState(k);
  EndMultipleUndo();
  EXPECT_FALSE(IsMultipleUndoOpen());
  ASSERT_EQ(UndoHistoryCount(), 1);
  Take();
  UndoLastStep();
  // Members last to first; the dropped repeats (6#2, 4#4) were never kept.
  EXPECT_EQ(Take(), (Strings{"swap 6#5", "swap 4#3", "swap 6#1"}));
  RedoNextStep();
  EXPECT_EQ(Take(), (Strings{"swap 6#1", "swap 4#3", "swap 6#5"}));
  std::vector<std::pair<int32_t, int32_t>> heard;
  for (const Heard& h : gHeard) heard.push_back({h.event, h.undoType});
  // Members are reported one by one before the group itself, which has type 0. The type is 6 for
  // all three members because kinds 4 and 6 share that plug-in type.
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{
                       {2, 6}, {2, 6}, {2, 6}, {0, 0}, {3, 6}, {3, 6}, {3, 6}, {1, 0}}));
}

TEST_F(UndoManagerTest, AnEmptyGroupRecordsNothing) {
  BeginMultipleUndo();
  EndMultipleUndo();
  EXPECT_EQ(UndoHistoryCount(), 0);
  EXPECT_FALSE(CanUndo());
  // With no group open this call must not add an empty step or disturb the count.
  EndMultipleUndo();  // nothing open: nothing happens
  EXPECT_EQ(UndoHistoryCount(), 0);
}

TEST_F(UndoManagerTest, CommitWithFlagZeroOnlyClosesAGroupAndWithOneClearsAll) {
  PushUndoState(5);
  BeginMultipleUndo();
  PushUndoState(6);
  // Closing the group turns it into a step of its own, so the history holds 5#1 and the group
  // around 6#2. The undo below takes back that whole group.
  CommitUndoStates(0);
  EXPECT_FALSE(IsMultipleUndoOpen());
  EXPECT_EQ(UndoHistoryCount(), 2);
  UndoLastStep();
  Take();
  CommitUndoStates(1);
  // The redo side goes first (abandoned), then the rest oldest first (expired).
  EXPECT_EQ(Take(), (Strings{"abandoned 6#2", "expired 5#1"}));
  EXPECT_FALSE(CanUndo());
  EXPECT_FALSE(CanRedo());
}

TEST_F(UndoManagerTest, ClosingThePartClearsTheHistory) {
  PushUndoState(5);
  PushUndoState(6);
  UndoLastStep();
  Take();
  // An empty part record is enough here, since the test looks only at what closing does to the
  // undo history.
  trPart part{};
  ClosePartFile(part);
  EXPECT_EQ(Take(), (Strings{"abandoned 6#2", "expired 5#1"}));
  EXPECT_EQ(UndoHistoryCount(), 0);
}

TEST_F(UndoManagerTest, GroupDiscardsReachMembersInTheirOrders) {
  BeginMultipleUndo();
  for (int32_t k : {5, 6, 5}) PushUndoState(k);
  EndMultipleUndo();
  BeginMultipleUndo();
  for (int32_t k : {5, 6}) PushUndoState(k);
  EndMultipleUndo();
  // Undoing the second group puts one group on each side of the cursor, so a single commit shows
  // both discard orders.
  UndoLastStep();
  Take();
  CommitUndoStates();
  // The undone group abandons its members first to last (5#4, 6#5), while the group still applied
  // expires them last to first (5#3, 6#2, 5#1).
  EXPECT_EQ(Take(), (Strings{"abandoned 5#4", "abandoned 6#5", "expired 5#3", "expired 6#2",
                             "expired 5#1"}));
}

TEST_F(UndoManagerTest, ABudgetOverflowTrimsTheOldestButNeverTheNewest) {
  EXPECT_EQ(UndoMemoryLimitBytes(), 20971520);
  // Three steps of 8 MB make 24 MB against a limit of 20, so the third push expires 5#1 and leaves
  // 16 MB.
  undotest::gNextSize = 8 * 1048576;
  for (int i = 0; i < 3; ++i) PushUndoState(5);
  EXPECT_EQ(UndoHistoryCount(), 2);
  EXPECT_EQ(Take(), (Strings{"capture 5#1", "capture 5#2", "capture 5#3", "expired 5#1"}));
  // At 30 MB this step is over the limit by itself. Everything older goes, but the step just
  // pushed stays, so the user can still undo the latest action.
  undotest::gNextSize = 30 * 1048576;
  PushUndoState(6);
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_TRUE(CanUndo());
  EXPECT_FALSE(CanRedo());
}

TEST_F(UndoManagerTest, TheLimitIsClampedBeforeItIsScaled) {
  gUseLimit = true;
  // The limit is cut to whole megabytes from 0 to 1,048,576 and only then multiplied by 1,048,576.
  // So 100.9 counts as 100, -3 and NaN as 0, and 1e300 stops at the top. The order matters:
  // converting an out-of-range double to an integer is undefined in C++.
  const struct {
    double mb;
    int64_t bytes;
  } cases[] = {
      {20.0, 20971520},
      {2048.0, int64_t(2048) * 1048576},  // would be negative in 32 bits
      {100.9, int64_t(100) * 1048576},
      {-3.0, 0},
      {std::nan(""), 0},
      {1e300, int64_t(1048576) * 1048576},
  };
  for (const auto& c : cases) {
    gLimitMB = c.mb;
    EXPECT_EQ(UndoMemoryLimitBytes(), c.bytes) << c.mb;
  }
  // Five steps of 100 MB stay within 2,048 MB (a 32-bit limit would keep only the newest).
  gLimitMB = 2048.0;
  undotest::gNextSize = 100 * 1048576;
  for (int i = 0; i < 5; ++i) PushUndoState(5);
  EXPECT_EQ(UndoHistoryCount(), 5);
}

TEST_F(UndoManagerTest, APartOfTwelveThousandResourcesKeepsOnlyTheNewestStep) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-undo-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/part.kvx";
  createresfile(path.c_str());
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  // Makes the temporary file the current document, whose resources the push counts.
  refnums.docRefNum = ref;
  for (int16_t id = 1; id <= 11999; ++id) addresource(NewHandle(1), FourCC("tst "), id, "");
  PushUndoState(5);
  PushUndoState(5);
  EXPECT_EQ(UndoHistoryCount(), 2);  // 11,999: below the line
  // The 12,000th resource has a type of its own, which shows that the count runs across types.
  // From this number on a push leaves just itself in the history.
  addresource(NewHandle(1), FourCC("tsu "), 1, "");
  PushUndoState(5);
  EXPECT_EQ(UndoHistoryCount(), 1);
  CloseResFile(ref);
  refnums.docRefNum = -1;
  std::filesystem::remove_all(tmpl);
}

TEST_F(UndoManagerTest, SelectionUndoFollowsTheSwitchFileOfTheFirstAsk) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-undo-prog-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  // Compared again further down, because looking for the switch file must not leave the program in
  // another working directory.
  const std::string cwd = std::filesystem::current_path().string();
  SetProgramFolder(tmpl.c_str());
  { std::ofstream(tmpl + "/DisallowSelUndo") << ""; }
  // The file exists at this first question, so selection steps are refused, and the refusal
  // outlasts the file's removal below.
  PushUndoState(23);
  EXPECT_EQ(UndoHistoryCount(), 0);
  std::filesystem::remove(tmpl + "/DisallowSelUndo");
  PushUndoState(23);  // the answer is kept until the program ends
  EXPECT_EQ(UndoHistoryCount(), 0);
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
  ResetUndoManager();  // a new run asks again
  PushUndoState(23);
  EXPECT_EQ(UndoHistoryCount(), 1);
  SetProgramFolder(nullptr);
  std::filesystem::remove_all(tmpl);
}

TEST_F(UndoManagerTest, ListenersAreKeptOncePerPairAndRemovedByPair) {
  int a = 0;
  int b = 0;
  // A listener is identified by function and user pointer together. Registering the same pair
  // again succeeds but adds nothing, so the notification below arrives twice, not three times.
  EXPECT_EQ(qv_SetUndoCallBack(0, Listen, &a), 0);
  EXPECT_EQ(qv_SetUndoCallBack(0, Listen, &a), 0);
  EXPECT_EQ(qv_SetUndoCallBack(0, Listen, &b), 0);
  // A first argument other than 0 is refused with -1, both here and when clearing; clearing a pair
  // that is not registered gives -2.
  EXPECT_EQ(qv_SetUndoCallBack(1, Listen, &a), -1);
  NotifyUndoCallbacks(0, 30, 1);
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[0].user, &a);
  EXPECT_EQ(gHeard[1].user, &b);
  EXPECT_EQ(gHeard[0].undoType, 40);
  EXPECT_EQ(qv_ClearUndoCallBack(1, Listen, &a), -1);
  EXPECT_EQ(qv_ClearUndoCallBack(0, Listen, &a), 0);
  EXPECT_EQ(qv_ClearUndoCallBack(0, Listen, &a), -2);
}

TEST_F(UndoManagerTest, ApiUndoTypesFollowThePluginTable) {
  // Kinds without a plug-in type, such as 21, 28 and 31, map to 0, and so does the out-of-range
  // -1.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {3, 3},   {4, 6},   {5, 26}, {6, 6},
                                               {7, 27},  {16, 19}, {21, 0},  {27, 38}, {28, 0},
                                               {29, 39}, {30, 40}, {31, 0},  {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(ApiUndoTypeFromKind(c.first), c.second) << c.first;
}

TEST_F(UndoManagerTest, AttributeEditsJoinTheStepBeforeTheCursor) {
  std::vector<std::pair<int32_t, bool>> applied;
  // The hook's lambda captures nothing, so it reaches the local vector through a static pointer,
  // which is set anew on each run of the test.
  static std::vector<std::pair<int32_t, bool>>* sink = nullptr;
  sink = &applied;
  UndoRefreshHooks hooks = GetUndoRefreshHooks();
  hooks.applyAttributeEdit = [](const UndoAttributeEdit& e, bool create) {
    sink->push_back({e.value, create});
  };
  SetUndoRefreshHooks(hooks);
  AttachAttributeEdit({0, 0, 1, 7, 1});  // empty history: dropped
  PushUndoState(5);
  PushUndoState(6);
  UndoLastStep();
  AttachAttributeEdit({0, 0, 2, 7, 1});  // created: goes to 5, not to the undone 6
  AttachAttributeEdit({1, 0, 3, 7, 1});  // deleted
  UndoLastStep();
  // Undone last to first: the deletion is created again, the creation deleted.
  EXPECT_EQ(applied, (std::vector<std::pair<int32_t, bool>>{{3, true}, {2, false}}));
  applied.clear();
  // Redo applies the edits first to last in their original sense: 2 is created, then 3 is deleted.
  RedoNextStep();
  EXPECT_EQ(applied, (std::vector<std::pair<int32_t, bool>>{{2, true}, {3, false}}));
}

TEST_F(UndoManagerTest, RevertLastUndoUndoesAndForgetsTheStepSilently) {
  qv_SetUndoCallBack(0, Listen, nullptr);
  PushUndoState(5);
  PushUndoState(6);
  Take();
  // Unlike a normal undo this leaves nothing to redo and calls no listener, although the state
  // itself still gets its swap and after-undo call.
  RevertLastUndo();
  EXPECT_EQ(Take(), (Strings{"swap 6#2", "after-undo 6#2"}));
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_FALSE(CanRedo());
  EXPECT_TRUE(gHeard.empty());
  std::vector<int16_t> slots;
  // Once forgotten, the reverted step must stop holding its operation slot; the one entry left
  // belongs to 5#1.
  CollectUndoOpSlots(slots);
  EXPECT_EQ(slots, std::vector<int16_t>{1});
}

// ---- Custom data --------------------------------------------------------------------------------

struct PluginData {
  int64_t need = 0;  // bytes the next save asks for
  std::vector<std::string> events;
  std::vector<uint8_t> restored;
};

// Event 1 saves in two calls: null data asks for the size, then a block of that size is passed to
// be filled. Event 2 hands saved bytes back. For events 0 and 2 the log adds the size after a
// slash.
void PluginCallback(int32_t event, int64_t* size, void* data, void* user) {
  auto* p = static_cast<PluginData*>(user);
  std::string e = std::to_string(event);
  if (event == 0 || event == 2) e += "/" + std::to_string(size ? *size : -1);
  p->events.push_back(e);
  if (event == 1) {
    if (!data) {
      *size = p->need;
    } else {
      // Counting up from 1 gives each byte a different value in a ten-byte save, so a shifted or
      // shortened restore would show.
      for (int64_t i = 0; i < *size; ++i) static_cast<uint8_t*>(data)[i] = uint8_t(i + 1);
    }
  }
  if (event == 2) {
    const auto* b = static_cast<const uint8_t*>(data);
    p->restored.assign(b, b + *size);
  }
}

TEST_F(UndoManagerTest, CustomUndoSavesAndRestoresThroughThePlugin) {
  PluginData plugin;
  PushCustomUndoState(PluginCallback, &plugin);
  EXPECT_EQ(UndoManagerLastKind(), 30);
  EXPECT_EQ(plugin.events, Strings{"1"});  // 0 bytes: asked once, nothing held
  plugin.events.clear();
  plugin.need = 10;
  UndoLastStep();
  // The undo first reports the 0 bytes held, then saves the current 10. Event 2 is missing because
  // the push had held nothing to restore; event 3 closes the undo.
  EXPECT_EQ(plugin.events, (Strings{"0/0", "1", "1", "3"}));
  EXPECT_EQ(UndoHistoryBytes(), 10);
  plugin.events.clear();
  RedoNextStep();
  // Redo saves the current data before it restores, so the copy made by the undo has to survive
  // the new save. Event 4 closes the redo.
  EXPECT_EQ(plugin.events, (Strings{"0/10", "1", "1", "2/10", "4"}));
  EXPECT_EQ(plugin.restored, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The bytes of the held copy of the latest step; empty when it holds none.
std::vector<uint8_t> HeldBytes() {
  // A latest step of another type, or no step at all, makes the cast give null and also yields an
  // empty result.
  const auto* state = dynamic_cast<const CustomDataUndo*>(LatestUndoStep());
  if (!state || !state->Held()) return {};
  const auto* b = reinterpret_cast<const uint8_t*>(*state->Held());
  return std::vector<uint8_t>(b, b + GetHandleSize(state->Held()));
}

TEST_F(UndoManagerTest, APluginsBytesAreHeldByAStepOfTheirOwn) {
  uint8_t bytes[5] = {9, 8, 7, 6, 5};
  const int before = gMenuRefreshes;
  EXPECT_EQ(qv_CreateCustomUndo(bytes, 5), 0);
  EXPECT_EQ(UndoManagerLastKind(), 30);
  EXPECT_EQ(UndoHistoryCount(), 1);
  EXPECT_EQ(gMenuRefreshes, before + 1);
  // A copy: the plug-in may change or free its block afterwards.
  bytes[0] = 0;
  EXPECT_EQ(HeldBytes(), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
  EXPECT_EQ(UndoHistoryBytes(), 5);
  // Undone and redone, the step keeps what it holds.
  UndoLastStep();
  RedoNextStep();
  EXPECT_EQ(HeldBytes(), (std::vector<uint8_t>{9, 8, 7, 6, 5}));

  // No data, or a size below 1: a step that holds nothing.
  const struct {
    const void* data;
    int32_t size;
  } empty[] = {{nullptr, 4}, {bytes, 0}, {bytes, -3}};
  for (const auto& c : empty) {
    // Taken anew in each round, because even a step without data is recorded and raises the count
    // by one.
    const int32_t count = UndoHistoryCount();
    EXPECT_EQ(qv_CreateCustomUndo(c.data, c.size), 0);
    EXPECT_EQ(UndoHistoryCount(), count + 1) << c.size;
    EXPECT_TRUE(HeldBytes().empty()) << c.size;
  }

  // Inside a group the step is one of its members (a group counts nothing against the budget).
  const int32_t count = UndoHistoryCount();
  OpenUndoGroup();
  EXPECT_EQ(qv_CreateCustomUndo(bytes, 2), 0);
  // The count does not move while the group is open; the member shows up in it only as part of the
  // closed group.
  EXPECT_EQ(UndoHistoryCount(), count);
  CloseUndoGroup();
  EXPECT_EQ(UndoHistoryCount(), count + 1);
  const auto* group = dynamic_cast<const MultipleUndoState*>(LatestUndoStep());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->MemberCount(), 1u);
  const auto* member = dynamic_cast<const CustomDataUndo*>(&group->Member(0));
  ASSERT_NE(member, nullptr);
  ASSERT_NE(member->Held(), nullptr);
  const auto* held = reinterpret_cast<const uint8_t*>(*member->Held());
  // The first byte is 0 because bytes[0] was overwritten above, and a size of 2 copies only the
  // first two bytes.
  EXPECT_EQ(std::vector<uint8_t>(held, held + GetHandleSize(member->Held())), (std::vector<uint8_t>{0, 8}));
}

TEST_F(UndoManagerTest, APluginsBytesAreNotHeldWhileKindThirtyCannotBeRecorded) {
  const uint8_t bytes[3] = {1, 2, 3};
  qvi_SetSilent(1);
  // The call still returns 0 during a silent run, so the result does not tell a plug-in whether a
  // step was recorded.
  EXPECT_EQ(qv_CreateCustomUndo(bytes, 3), 0);
  qvi_SetSilent(0);
  EXPECT_EQ(UndoHistoryCount(), 0);
  EXPECT_NE(UndoManagerLastKind(), 30);
}

// ---- Resources ----------------------------------------------------------------------------------

class UndoResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-undores-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/part.kvx";
    createresfile(path.c_str());
    ref_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref_, 0);
    refnums.docRefNum = ref_;
    // Cleared so that a test can tell whether its own swap raised a message box.
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    CloseResFile(ref_);
    refnums.docRefNum = -1;
    std::filesystem::remove_all(dir_);
  }
  // Returns a plain handle that belongs to no resource file. The bytes carry no terminating zero,
  // so readers have to supply the length.
  static Handle Bytes(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    std::memcpy(*h, s.data(), s.size());
    return h;
  }
  static std::string Info(Handle h) {
    int16_t id = 0;
    ResType type = 0;
    char name[256] = {};
    getresinfo(h, &id, &type, name);
    return std::to_string(id) + " " + name;
  }
  std::string dir_;
  int16_t ref_ = -1;
};

TEST_F(UndoResourceTest, APlainHeldHandleReplacesTheLiveResource) {
  UseResFile(ref_);
  Handle live = Bytes("old");
  addresource(live, FourCC("ocel"), 0, "Operation cell list");
  Handle held = Bytes("new");
  // Only live is a resource at this point. The swap takes it out of the file and adds held under
  // the same type and id.
  SwapUndoResource(live, held, FourCC("ocel"), 0, "Operation cell list");
  EXPECT_FALSE(IsResourceHandle(live));
  ASSERT_TRUE(IsResourceHandle(held));
  EXPECT_EQ(Info(held), "0 ");  // part resources are added without a name
  UseResFile(ref_);
  EXPECT_EQ(Get1Resource(FourCC("ocel"), 0), held);
  // After the swap live is a plain handle again, so the test has to free it; held now belongs to
  // the file.
  DisposeHandle(live);
}

TEST_F(UndoResourceTest, TwoResourcesTradePlacesAndTheOldIsNamedUndo) {
  UseResFile(ref_);
  Handle live = Bytes("old");
  addresource(live, FourCC("ocel"), 0, "Operation cell list");
  Handle held = Bytes("new");
  addresource(held, FourCC("ocel"), 5, "");
  // Here both handles are resources, so they are renumbered instead of added or removed: held goes
  // from id 5 to 0 and takes the name, and live moves to -1 with "Undo " in front.
  SwapUndoResource(live, held, FourCC("ocel"), 0, "Operation cell list");
  EXPECT_EQ(Info(held), "0 Operation cell list");
  EXPECT_EQ(Info(live), "-1 Undo Operation cell list");
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(UndoResourceTest, DetachingLeavesAPlainHandleWithTheData) {
  UseResFile(ref_);
  Handle h = Bytes("data");
  addresource(h, FourCC("prcl"), 0, "");
  DetachUndoResource(h);
  EXPECT_FALSE(IsResourceHandle(h));
  EXPECT_EQ(std::string(*h, 4), "data");
  // Get1Resource searches the current file only, so the file is selected again before checking
  // that the resource is gone.
  UseResFile(ref_);
  EXPECT_EQ(Get1Resource(FourCC("prcl"), 0), nullptr);
  DisposeHandle(h);
}

}  // namespace
