// The task-manager bridge: absent module, a library without the entry, and a recording module.
#include "document/processes/task_manager.h"
#include "document/tests/partio/partio_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One call as the recording module saw it. The texts are copied into strings, so a Seen stays
// valid after the module clears its list.
struct Seen {
  int32_t event;
  int16_t number;
  std::string name;
  int32_t firstCount;
  int16_t firstValue;
  int32_t secondCount;
  uint8_t flag;
  int32_t payloadCode;
  std::string payloadText;
};

// The recording module's own functions, found in the library the bridge loaded.
class Recorder {
 public:
  Recorder() {
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so a Recorder
    // must be made after LoadProcessBookFrom. The handle refers to the same loaded instance as the
    // bridge's, which is why its functions see the bridge's calls.
    handle_ = dlopen(KV_TASK_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (!handle_) return;
    set_ = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(handle_, "Recorder_SetAnswer"));
    clear_ = reinterpret_cast<void (*)()>(dlsym(handle_, "Recorder_Clear"));
    count_ = reinterpret_cast<int32_t (*)()>(dlsym(handle_, "Recorder_Count"));
    event_ = reinterpret_cast<decltype(event_)>(dlsym(handle_, "Recorder_Event"));
  }
  ~Recorder() {
    // The handle counts as a reference of its own. While a Recorder lives the library stays
    // mapped, even after UnloadProcessBook.
    if (handle_) dlclose(handle_);
  }
  // The other methods call through the pointers without a check, so a test must assert this before
  // using them.
  bool ok() const { return handle_ && set_ && clear_ && count_ && event_; }
  void Answer(int32_t event, int32_t answer) { set_(event, answer); }
  void Clear() { clear_(); }
  int32_t Count() { return count_(); }
  Seen At(int32_t n) {
    Seen s{};
    // Larger than the 261 characters a task name may have plus the terminator, so a cut seen by a
    // test was not made by this buffer.
    char name[300] = {};
    char text[300] = {};
    s.event = event_(n, &s.number, name, &s.firstCount, &s.firstValue, &s.secondCount, &s.flag,
                     &s.payloadCode, text);
    s.name = name;
    s.payloadText = text;
    return s;
  }
  // Fetches every record again on each call and adds one for each match.
  int32_t CountOf(int32_t event) {
    int32_t k = 0;
    for (int32_t i = 0; i < Count(); ++i) k += At(i).event == event;
    return k;
  }

 private:
  void* handle_ = nullptr;
  void (*set_)(int32_t, int32_t) = nullptr;
  void (*clear_)() = nullptr;
  int32_t (*count_)() = nullptr;
  int32_t (*event_)(int32_t, int16_t*, char*, int32_t*, int16_t*, int32_t*, uint8_t*, int32_t*,
                    char*) = nullptr;
};

int gCloseHooksAdded = 0;
int gEngineClears = 0;

class TaskManagerTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // Each test starts with no module loaded and loads the library it needs itself.
    UnloadProcessBook();
    gCloseHooksAdded = 0;
    gEngineClears = 0;
    TaskManagerHooks hooks;
    hooks.addMainWindowCloseHook = [] { ++gCloseHooksAdded; };
    hooks.clearEngineTasks = [] { ++gEngineClears; };
    // Must be set before a test loads a module, because loading is what adds the close hook.
    SetTaskManagerHooks(hooks);
  }
  void TearDown() override {
    // The module goes first, while the counting hooks and the part fixture are still in place.
    UnloadProcessBook();
    SetTaskManagerHooks({});
    PartFlowTest::TearDown();
  }
};

// Neutral means that nothing is held up: the yes-or-no senders answer true, the others 0, and no
// close hook or file callback is registered.
TEST_F(TaskManagerTest, WithoutTheModuleEverySenderAnswersNeutrally) {
  LoadProcessBookFrom("/nonexistent/ProcessBook.so");
  EXPECT_FALSE(IsProcessBookLoaded());
  EXPECT_EQ(gCloseHooksAdded, 0);
  EXPECT_TRUE(qv_AllOpsFinished());
  EXPECT_TRUE(qv_AllProcGroupOpsFinished(3));
  EXPECT_TRUE(SendTaskProgress(1, 50, "Tessellation"));
  EXPECT_EQ(SendTaskErrorReport(-12), 0);
  EXPECT_EQ(qv_ErrorReport(-12), 0);
  EXPECT_EQ(AskTaskManagerClose(), 0);
  EXPECT_EQ(ProcessBookCloseRequest(), 0);  // the close is never vetoed
  EXPECT_EQ(AskTaskOpDelete(4), 0);
  EXPECT_EQ(AskTaskToolDelete(4), 0);
  EXPECT_EQ(CountFileIOCallbacks(8), 0);
}

// The library file exists but has no entry function, so the bridge must behave as if there were no
// module; the all-finished sender still answers 1.
TEST_F(TaskManagerTest, ALibraryWithoutTheEntryIsNotLoaded) {
  LoadProcessBookFrom(KV_TASK_MODULE_NO_ENTRY);
  EXPECT_FALSE(IsProcessBookLoaded());
  EXPECT_EQ(gCloseHooksAdded, 0);
  EXPECT_EQ(SendAllOpsFinished(), 1);
}

TEST_F(TaskManagerTest, SendersFillTheRecordAndPassTheModulesAnswers) {
  LoadProcessBookFrom(KV_TASK_MODULE);
  ASSERT_TRUE(IsProcessBookLoaded());
  EXPECT_EQ(gCloseHooksAdded, 1);
  Recorder rec;
  ASSERT_TRUE(rec.ok());
  // Drops whatever was recorded up to here, so that the count of 7 below covers just the calls of
  // this test.
  rec.Clear();
  rec.Answer(kTaskAllOpsFinished, 0);
  rec.Answer(kTaskProgress, 1);
  rec.Answer(kTaskAskOpDelete, 1);
  rec.Answer(kTaskAskClose, -1);

  // The answer 0 set above turns into false; without a module the same call gives true.
  EXPECT_FALSE(qv_AllOpsFinished());
  EXPECT_TRUE(SendTaskProgress(7, 30, "Tessellation"));
  EXPECT_EQ(AskTaskOpDelete(12), 1);
  EXPECT_EQ(SendTaskErrorReport(-5), 1);
  SendTaskErrorMessage(9, "no stock");
  EXPECT_EQ(NotifyProcGroupOpsFinished(4), 0);
  // The module's -1 reaches the caller unchanged. Without a module this request answers 0.
  EXPECT_EQ(ProcessBookCloseRequest(), -1);
  EXPECT_EQ(gEngineClears, 1);

  // Fatal on a mismatch, because the loop below reads seven records by index.
  ASSERT_EQ(rec.Count(), 7);
  struct Row {
    int32_t event;
    int16_t number;
    int32_t firstCount;
    int16_t firstValue;
    int32_t payloadCode;
    const char* payloadText;
  };
  // One row per call, in call order. An operation, tool or error number travels as the first value
  // with a count of 1, while a group goes in the number field with no values, which reads back as
  // count 0 and value -1. Progress 30 of operation 7 has 7 as the first value and 30 in the
  // payload.
  const Row rows[] = {
      {kTaskAllOpsFinished, 0, 0, -1, 0, ""},   {kTaskProgress, 0, 1, 7, 30, "Tessellation"},
      {kTaskAskOpDelete, 0, 1, 12, 0, ""},      {kTaskErrorReport, 0, 1, -5, -5, ""},
      {kTaskErrorMessage, 0, 1, 9, 0, "no stock"}, {kTaskGroupOpsFinished, 4, 0, -1, 0, ""},
      {kTaskAskClose, 0, 0, -1, 0, ""},
  };
  for (int32_t i = 0; i < 7; ++i) {
    const Seen s = rec.At(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(s.event, rows[i].event);
    EXPECT_EQ(s.number, rows[i].number);
    EXPECT_EQ(s.firstCount, rows[i].firstCount);
    EXPECT_EQ(s.firstValue, rows[i].firstValue);
    EXPECT_EQ(s.payloadCode, rows[i].payloadCode);
    EXPECT_EQ(s.payloadText, rows[i].payloadText);
    EXPECT_EQ(s.flag, 1);
    EXPECT_EQ(s.name, "");
  }
}

TEST_F(TaskManagerTest, TaskNamesAreCutTo261Characters) {
  LoadProcessBookFrom(KV_TASK_MODULE);
  Recorder rec;
  ASSERT_TRUE(rec.ok());
  rec.Clear();
  const std::string exact(261, 'a');
  // 265 characters, four past the limit, so the cut must drop exactly the trailing "cdef".
  const std::string longer = std::string(261, 'b') + "cdef";
  const int16_t items[] = {3, 4, 5};
  qv_AddTaskManagerEx(17, 3, items, exact.c_str(), 0, nullptr, nullptr);
  qv_AddTaskManager(18, longer.c_str(), 1, nullptr, nullptr);
  ASSERT_EQ(rec.Count(), 2);
  const Seen a = rec.At(0);
  EXPECT_EQ(a.event, kTaskAdd);
  EXPECT_EQ(a.name, exact);
  EXPECT_EQ(a.firstValue, 17);
  // The task number is the first value and its three items make up the second list.
  EXPECT_EQ(a.secondCount, 3);
  EXPECT_EQ(a.flag, 0);
  EXPECT_EQ(rec.At(1).name, std::string(261, 'b'));
}

TEST_F(TaskManagerTest, ATaskWithoutItemsOrWithALargeNumber) {
  LoadProcessBookFrom(KV_TASK_MODULE);
  Recorder rec;
  ASSERT_TRUE(rec.ok());
  rec.Clear();
  // A count without an array takes no items: the task goes without them.
  qv_AddTaskManagerEx(21, 4, nullptr, "no items", 1, nullptr, nullptr);
  const int16_t items[] = {7, 8};
  // Here the array is real but the count is negative, which must also come out as no items.
  qv_AddTaskManagerEx(22, -3, items, "negative count", 1, nullptr, nullptr);
  // A number past the 16-bit range is refused, not wrapped to another task.
  qv_AddTaskManager(32768, "too large", 1, nullptr, nullptr);
  // One below the 16-bit range and refused, while -32768 in the next call is the lowest number
  // that passes. Of the five calls in this test three are recorded.
  qv_AddTaskManager(-32769, "too small", 1, nullptr, nullptr);
  qv_AddTaskManager(-32768, "smallest", 1, nullptr, nullptr);
  ASSERT_EQ(rec.Count(), 3);
  EXPECT_EQ(rec.At(0).name, "no items");
  EXPECT_EQ(rec.At(0).firstValue, 21);
  EXPECT_EQ(rec.At(0).secondCount, 0);
  EXPECT_EQ(rec.At(1).secondCount, 0);
  EXPECT_EQ(rec.At(2).name, "smallest");
  EXPECT_EQ(rec.At(2).firstValue, -32768);
}

TEST_F(TaskManagerTest, ClosingAPartSendsTheResetOnce) {
  LoadProcessBookFrom(KV_TASK_MODULE);
  Recorder rec;
  ASSERT_TRUE(rec.ok());
  ASSERT_TRUE(NewPart("tasks.ekvx"));
  // Opening a part may send events as well, so the record is emptied between the opening and the
  // close.
  rec.Clear();
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(rec.CountOf(kTaskReset), 1);
  EXPECT_EQ(gEngineClears, 1);
  // After the module is gone nothing is sent and the hook is off the list.
  UnloadProcessBook();
  EXPECT_EQ(CountFileIOCallbacks(8), 0);
}

}  // namespace
