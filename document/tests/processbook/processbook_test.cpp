// Our task manager, opened with dlopen as the bridge opens it, answered event by event; the
// tasks' stages are heard by a recording task callback.
#include "document/processbook/processbook.h"
#include "document/processes/task_manager.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Heard {
  int32_t stage;
  TaskManagerEvent* record;
  int32_t progressAnswer;  // event 7 sent from inside the stage, as the engine's run does
};
std::vector<Heard> gHeard;
ProcessBookRunProc gRun = nullptr;

uint8_t Recording(int32_t stage, TaskManagerEvent* record, int64_t, int64_t) {
  int32_t answer = -1;
  if (stage == 1 && !record->first.empty()) {
    TaskManagerEvent progress;
    progress.first.push_back(record->first.front());
    TaskProgress payload{record->first.front(), 50, "half"};
    answer = gRun(kTaskProgress, &progress, nullptr, &payload);
  }
  gHeard.push_back({stage, record, answer});
  return 1;
}

class ProcessBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-pbook-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    module_ = dlopen(KV_PROCESS_BOOK, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    gRun = reinterpret_cast<ProcessBookRunProc>(dlsym(module_, kTaskManagerEntryName));
    stop_ = reinterpret_cast<ProcessBookStopProc>(dlsym(module_, kProcessBookStopEntry));
    failure_ = reinterpret_cast<ProcessBookFailureProc>(dlsym(module_, kProcessBookFailureEntry));
    ASSERT_TRUE(gRun && stop_ && failure_);
    TaskManagerEvent reset;
    gRun(kTaskReset, &reset, nullptr, nullptr);
    gHeard.clear();
  }
  void TearDown() override {
    if (module_) dlclose(module_);
    std::filesystem::remove_all(dir_);
    unsetenv("XDG_STATE_HOME");
  }
  int32_t Progress(int16_t op) {
    TaskManagerEvent r;
    r.first.push_back(op);
    TaskProgress payload{op, 10, "p"};
    return gRun(kTaskProgress, &r, nullptr, &payload);
  }
  std::string Log() {
    std::ifstream in(dir_ + "/korvanex/ProcessBook.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  void* module_ = nullptr;
  ProcessBookStopProc stop_ = nullptr;
  ProcessBookFailureProc failure_ = nullptr;
};

TEST_F(ProcessBookTest, EveryTaskRunsItsFourStagesInOrderOnTheCallingThread) {
  TaskManagerEvent first, second;
  first.first = {12, 13};
  second.first = {14};
  EXPECT_EQ(gRun(kTaskAdd, &first, Recording, nullptr), 1);
  EXPECT_EQ(gRun(kTaskAdd, &second, Recording, nullptr), 1);
  ASSERT_EQ(gHeard.size(), 8u);
  for (size_t i = 0; i < gHeard.size(); ++i) {
    EXPECT_EQ(gHeard[i].stage, int32_t(i % 4)) << i;
    EXPECT_EQ(gHeard[i].record, i < 4 ? &first : &second) << i;
  }
  // The progress sent from inside stage 1 is answered (the runner holds no lock against it).
  EXPECT_EQ(gHeard[1].progressAnswer, 1);
  EXPECT_EQ(gHeard[5].progressAnswer, 1);
}

TEST_F(ProcessBookTest, ProgressGoesOnUntilAStopIsAskedForThatOperation) {
  EXPECT_EQ(Progress(12), 1);
  stop_(12);
  EXPECT_EQ(Progress(12), 0);
  EXPECT_EQ(Progress(13), 1);
  // A task given again computes the operation afresh: its stop is forgotten.
  TaskManagerEvent task;
  task.first = {12};
  EXPECT_EQ(gRun(kTaskAdd, &task, Recording, nullptr), 1);
  ASSERT_EQ(gHeard.size(), 4u);
  EXPECT_EQ(gHeard[1].progressAnswer, 1);
  stop_(13);
  TaskManagerEvent reset;
  gRun(kTaskReset, &reset, nullptr, nullptr);
  EXPECT_EQ(Progress(13), 1);
}

TEST_F(ProcessBookTest, ReportsAndMessagesAreKeptPerOperationAndLogged) {
  TaskManagerEvent report;
  report.first = {12};
  int32_t code = 12;
  EXPECT_EQ(gRun(kTaskErrorReport, &report, nullptr, &code), 0);
  TaskManagerEvent message;
  message.first = {13};
  TaskErrorMessage text{13, "General error in tessellation."};
  EXPECT_EQ(gRun(kTaskErrorMessage, &message, nullptr, &text), 0);

  int32_t reported = -1;
  char buf[64] = {};
  ASSERT_EQ(failure_(12, &reported, buf, sizeof buf), 1);
  EXPECT_EQ(reported, 1);
  EXPECT_STREQ(buf, "");
  ASSERT_EQ(failure_(13, &reported, buf, sizeof buf), 1);
  EXPECT_EQ(reported, 0);
  EXPECT_STREQ(buf, "General error in tessellation.");
  char small[8] = {};
  ASSERT_EQ(failure_(13, &reported, small, sizeof small), 1);
  EXPECT_STREQ(small, "General");
  EXPECT_EQ(failure_(14, &reported, buf, sizeof buf), 0);
  EXPECT_EQ(Log(), "Operation 12 reported (code 12).\nOperation 13: General error in tessellation.\n");

  TaskManagerEvent reset;
  gRun(kTaskReset, &reset, nullptr, nullptr);
  EXPECT_EQ(failure_(12, &reported, buf, sizeof buf), 0);
}

TEST_F(ProcessBookTest, TheOtherEventsAnswerAsTheBridgeDoesWithoutAModule) {
  const struct {
    int32_t event;
    int32_t answer;
  } cases[] = {{kTaskShow, 0},          {kTaskHide, 0},           {kTaskAskClose, 0},
               {kTaskAskOpDelete, 0},   {kTaskAskToolDelete, 0},  {kTaskAllOpsFinished, 1},
               {kTaskGroupOpsFinished, 1}, {12, 0},               {-1, 0},
               {1000, 0}};
  for (const auto& c : cases) {
    TaskManagerEvent r;
    r.first = {5};
    EXPECT_EQ(gRun(c.event, &r, Recording, nullptr), c.answer) << c.event;
  }
  EXPECT_TRUE(gHeard.empty());
}

TEST_F(ProcessBookTest, ARequestTheProtocolDoesNotAllowAnswersZeroAndDoesNothing) {
  // A null record for every event; a task without a callback; reports without payloads.
  for (int32_t e = -1; e <= 12; ++e) EXPECT_EQ(gRun(e, nullptr, Recording, nullptr), 0) << e;
  TaskManagerEvent task;
  task.first = {12};
  EXPECT_EQ(gRun(kTaskAdd, &task, nullptr, nullptr), 0);
  TaskManagerEvent empty;
  EXPECT_EQ(gRun(kTaskErrorReport, &empty, nullptr, nullptr), 0);
  EXPECT_EQ(gRun(kTaskErrorMessage, &task, nullptr, nullptr), 0);
  EXPECT_TRUE(gHeard.empty());
  int32_t reported = 0;
  EXPECT_EQ(failure_(12, &reported, nullptr, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/korvanex/ProcessBook.log"));
}

}  // namespace
