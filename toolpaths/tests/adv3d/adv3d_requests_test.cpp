// The requests whose answers reach the task-manager module and the machine: progress, finished
// operations and error texts (read back from the recording module), the coolant list, stock
// heights, and the stages of the task-manager callback.
#include "document/processes/task_manager.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "toolpaths/adv3d/adv3d_host.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

// Requests are put to the host callback, and the outcome is read from its return value, from the
// record it fills or from the events a recording module has stored. The fixture loads that module
// and empties its log before a test body runs, and OneOpRun supplies a run with a single operation
// for those tests. The plain tests further down need no module; where they use the operation
// registry or the current machine, they first put that shared state into a known condition.
struct RecordedEvent {
  int32_t event;
  int32_t code;
  std::string text;
};

class Adv3DTaskReports : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadProcessBookFrom(KV_TASK_MODULE);
    ASSERT_TRUE(IsProcessBookLoaded());
    // The dynamic loader keeps one instance of a library per path, so opening the module again
    // gives access to the same recorder state that the host's calls write to, provided the process
    // book still has it loaded.
    handle_ = dlopen(KV_TASK_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr);
    clear_ = reinterpret_cast<void (*)()>(dlsym(handle_, "Recorder_Clear"));
    setAnswer_ = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(handle_, "Recorder_SetAnswer"));
    count_ = reinterpret_cast<int32_t (*)()>(dlsym(handle_, "Recorder_Count"));
    event_ = reinterpret_cast<int32_t (*)(int32_t, int16_t*, char*, int32_t*, int16_t*, int32_t*,
                                          uint8_t*, int32_t*, char*)>(
        dlsym(handle_, "Recorder_Event"));
    clear_();
  }
  // Google Test runs this even after a failed assertion in SetUp, so the handle may still be null.
  void TearDown() override {
    UnloadProcessBook();
    if (handle_) dlclose(handle_);
  }
  // Copies the log in order of arrival. The recorder fills all the output arguments, but only the
  // event kind, code and text are kept for the checks.
  std::vector<RecordedEvent> Events() {
    std::vector<RecordedEvent> out;
    for (int32_t i = 0; i < count_(); ++i) {
      int16_t number = 0, firstValue = 0;
      char name[512] = {}, text[512] = {};
      int32_t firstCount = 0, secondCount = 0, code = 0;
      uint8_t flag = 0;
      const int32_t e =
          event_(i, &number, name, &firstCount, &firstValue, &secondCount, &flag, &code, text);
      out.push_back({e, code, text});
    }
    return out;
  }
  void* handle_ = nullptr;
  void (*clear_)() = nullptr;
  void (*setAnswer_)(int32_t, int32_t) = nullptr;
  int32_t (*count_)() = nullptr;
  int32_t (*event_)(int32_t, int16_t*, char*, int32_t*, int16_t*, int32_t*, uint8_t*, int32_t*,
                    char*) = nullptr;
};

// The manager is declared before mach because mach's initialiser shares it, so a test sees through
// tp what the host does to operation 4. The run record points at the mach member, so a copy of
// this object would still refer to the original's mach.
struct OneOpRun {
  std::shared_ptr<CAdv3DToolpathMgr> tp = std::make_shared<CAdv3DToolpathMgr>(4);
  CAdv3DMach mach{{4}, {}, {}, {}, {{4, tp}}};
  Adv3DRunRecord run;
  OneOpRun() {
    run.run = &mach;
    run.ops = {4};
    run.currentOp = 4;
  }
};

}  // namespace

TEST_F(Adv3DTaskReports, ProgressIsSentAsRoundedPercentAtMostHundred) {
  struct Case {
    double a, b, c;
    int32_t percent;
  };
  // percent = floor(((b a + c) 0.9 + 0.1) 100 + 0.5), at most 100.
  const Case cases[] = {{0.5, 1, 0, 55}, {1, 1, 0.2, 100}, {0, 0, 0, 10}, {0.25, 2, 0.1, 64}};
  // The answer is given again after each clear below, so a round does not depend on whether
  // clearing the recorder keeps it.
  setAnswer_(kTaskProgress, 1);  // go on
  for (const Case& c : cases) {
    // For 0.25, 2 and 0.1 the sum is 0.6, then 0.6 * 0.9 + 0.1 = 0.64, giving 64. For 1, 1 and 0.2
    // the result is 118, which is cut to 100.
    SCOPED_TRACE(c.percent);
    clear_();
    setAnswer_(kTaskProgress, 1);
    OneOpRun f;
    Adv3DProgressRecord r{};
    r.op = 4;
    r.a = c.a;
    r.b = c.b;
    r.c = c.c;
    r.text = "Roughing";
    EXPECT_EQ(Adv3DHostCallback(kAdv3DProgress, &r, &f.run), 1);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kTaskProgress);
    EXPECT_EQ(events[0].code, c.percent);
    EXPECT_EQ(events[0].text, "Roughing");
    EXPECT_EQ(r.stop, 0);
  }
}

TEST_F(Adv3DTaskReports, StopClosesTheOperationsStreamAndSetsStop) {
  OneOpRun f;
  Adv3DToolpathHeader header{};
  ASSERT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, &header, &f.run), 1);
  // The open fails only without a cache folder; the manager then has nothing to close.
  const bool opened = f.tp->out_.is_open();
  setAnswer_(kTaskProgress, 0);  // stop
  Adv3DProgressRecord r{};
  r.op = 4;
  // A stop is still answered with 1; the engine learns of it from the record's stop field.
  EXPECT_EQ(Adv3DHostCallback(kAdv3DProgress, &r, &f.run), 1);
  EXPECT_EQ(r.stop, 1);
  EXPECT_FALSE(f.tp->out_.is_open());
  // The start request created a real file in the cache folder, so it is removed here.
  if (opened) std::remove(f.tp->file_name_.c_str());
}

TEST_F(Adv3DTaskReports, FinishedOperationsAndErrorTextsReachTheTaskManager) {
  OneOpRun f;
  // Operation 9 is not in the run, whose current operation is 4, so the code 9 checked below must
  // come from the status record itself.
  for (const int32_t status : {100, 101, 106, 107}) {
    Adv3DOpStatusRecord r{9, status};
    EXPECT_EQ(Adv3DHostCallback(kAdv3DOpStatus, &r, &f.run), 0);
  }
  Adv3DOpErrorRecord err{9, "No surfaces."};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DOpError, &err, &f.run), 0);
  // A null error record is accepted with the same answer and leaves no event.
  EXPECT_EQ(Adv3DHostCallback(kAdv3DOpError, nullptr, &f.run), 0);
  const auto events = Events();
  // Four statuses and one text give three events: two of the statuses are reported and the other
  // two are silent.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].event, kTaskErrorReport);
  EXPECT_EQ(events[0].code, 9);
  EXPECT_EQ(events[1].event, kTaskErrorReport);
  EXPECT_EQ(events[2].event, kTaskErrorMessage);
  EXPECT_EQ(events[2].text, "No surfaces.");
}

TEST(Adv3DRequests, StockHeightsRoundUpToATenThousandth) {
  struct Case {
    double in, out;
  };
  // Rounding goes towards plus infinity, so -2.34567 rises to -2.3456, and a value already on the
  // grid, such as 3.5, stays put.
  const Case cases[] = {{1.00001, 1.0001}, {-2.34567, -2.3456}, {3.5, 3.5}, {-0.00001, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Adv3DRoundStockZ(c.in), c.out) << c.in;
  Adv3DStockZRecord r{};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStockZ, &r, nullptr), 1);
  EXPECT_EQ(Adv3DHostCallback(kAdv3DStockZ, nullptr, nullptr), 0);
}

TEST(Adv3DRequests, CoolantListStartsWithEntryZeroThenTheMachinesCoolants) {
  CMachDef def;
  CCoolant flood{7, {}};
  std::strcpy(flood.name, "Flood");
  CCoolant unnamed{9, {}};
  def.coolants() = {flood, unnamed};
  SetCurrentMachineDef(def);
  Adv3DCoolantList list;
  // Stale entries are planted to show that the request replaces the lists instead of appending to
  // them.
  list.numbers = {42};
  list.texts = {"stale"};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DCoolants, &list, nullptr), 0);
  EXPECT_EQ(list.numbers, (std::vector<int16_t>{0, 7, 9}));
  ASSERT_EQ(list.texts.size(), 3u);
  EXPECT_EQ(list.texts[1], "Flood" + std::string(251, '\0'));  // a 256-character field
  // The current machine is shared by all tests in the program, so an empty one is put back.
  SetCurrentMachineDef(CMachDef{});
}

TEST(Adv3DRequests, ListTextsAre256CharacterFieldsWithTheTextTerminated) {
  struct Case {
    size_t length;  // of the text handed in
    size_t kept;
  };
  // The last character of the field is reserved for the terminator, so 255 characters fit whole
  // while 256 and 300 are both cut to 255.
  const Case cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {300, 255}};
  for (const Case& c : cases) {
    std::string text(c.length, '\0');
    for (size_t i = 0; i < c.length; ++i) text[i] = char('a' + i % 26);
    const std::string field = Adv3DListText(text.c_str());
    ASSERT_EQ(field.size(), 256u) << c.length;
    EXPECT_EQ(field.substr(0, c.kept), text.substr(0, c.kept)) << c.length;
    // Everything after the kept text must be zero, so no leftover bytes reach the reader of the
    // field.
    EXPECT_EQ(field.find_first_not_of('\0', c.kept), std::string::npos) << c.length;
    EXPECT_EQ(std::strlen(field.c_str()), c.kept) << c.length;
  }
  EXPECT_EQ(Adv3DListText(nullptr), std::string(256, '\0'));
}

TEST(Adv3DRequests, TaskStagesRegisterAndTakeTheManagers) {
  ClearAdv3DRegistry();
  TaskManagerEvent record;
  record.number = 21;
  record.first = {3, 4};
  InitOpNumberMaps({3, 4});
  EXPECT_EQ(Adv3DProcessBookCallback(1, &record, 0, 0), 1);
  auto tp3 = TakeToolpathMgr(3);
  ASSERT_NE(tp3, nullptr);
  EXPECT_EQ(tp3->op_, 3);
  // Operation 3's manager goes back so that stage 2 finds the registry as stage 1 left it; the
  // null results afterwards are then the work of stage 2.
  SetToolpathMgr(3, tp3);
  EXPECT_EQ(Adv3DProcessBookCallback(2, &record, 0, 0), 1);
  EXPECT_EQ(TakeToolpathMgr(3), nullptr);
  EXPECT_EQ(TakeToolpathMgr(4), nullptr);
  EXPECT_EQ(TakeOutputBoundaryMgr(4), nullptr);
  EXPECT_EQ(Adv3DProcessBookCallback(3, &record, 0, 0), 1);
  EXPECT_NE(TakeCompatibleOpsMgr(21), nullptr);
  // With no operations listed, stage 3 leaves no manager under number 21, unlike the call before
  // it.
  record.first.clear();
  EXPECT_EQ(Adv3DProcessBookCallback(3, &record, 0, 0), 1);
  EXPECT_EQ(TakeCompatibleOpsMgr(21), nullptr);
  // Stage 0 is answered with 1 even without an event record.
  EXPECT_EQ(Adv3DProcessBookCallback(0, nullptr, 0, 0), 1);
}
