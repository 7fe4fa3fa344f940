// Batch generation: the grouping of a batch's operations by the engine's answers, the tasks
// handed to the task manager, command 16 over a task's run and what its failures report. The
// task manager is the document area's recording module; where the stages must run it runs
// them at once when a task is added.
#include "document/part_io.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "toolpaths/adv3d/adv3d_batch.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_stl.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"

#include <cstdlib>
#include <memory>

using namespace adv3dtest;
namespace fs = std::filesystem;

namespace {

// The engine's stream records.
Adv3DToolpathHeader gHeader{};
// Three positions give two stored elements, because the first position is only a start. This
// toolpath ends at (10, 10) and the next one at (4, 4), so a toolpath stored under the wrong
// operation shows up in the end points the tests compare.
Adv3DMove gMoves12[] = {{0, 0, 0, 2, {}}, {10, 0, 0, 2, {}}, {10, 10, 0, 2, {}}};
Adv3DMove gMoves13[] = {{0, 0, -1, 2, {}}, {4, 0, -1, 2, {}}, {4, 4, -1, 2, {}}};

// Drives batch generation with a scripted engine library and a recording task manager. A test
// makes its operations, scripts the engine's answers and stream records, clears the recorded
// events and starts the generation; afterwards it compares the engine's command log, the recorded
// events and the stored toolpaths. The script procedures live in the engine library, so they can
// be called only while engine_ is open.
class Adv3DBatch : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    // The message goes into the language file's resources, and the part file is made current again
    // straight after, so that later resource calls in a test work on the part.
    UseResFile(langRef_);
    addresource(StrList({"No toolpath came back."}), FourCC("STR#"), 157, "");
    UseResFile(partRef_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    EmptyAdv3DRegistry();
    UnloadAdv3DModule();
    // The test's own handle on the engine library. The system loads a library file once per
    // process, so the script set through this handle is the one seen by the module loaded further
    // down from the same folder.
    engine_ = dlopen((std::string(KV_ADV3D_ENGINE_DIR) + kAdv3DModuleName).c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine_, nullptr) << dlerror();
    set_ = reinterpret_cast<Adv3DScriptSetProc>(dlsym(engine_, "Adv3DScript_Set"));
    results_ = reinterpret_cast<Adv3DScriptSetResultsProc>(dlsym(engine_, "Adv3DScript_SetResults"));
    runStart_ = reinterpret_cast<Adv3DScriptSetRunStartProc>(dlsym(engine_, "Adv3DScript_SetRunStart"));
    commandCount_ = reinterpret_cast<Adv3DScriptCountProc>(dlsym(engine_, "Adv3DScript_CommandCount"));
    command_ = reinterpret_cast<Adv3DScriptCommandProc>(dlsym(engine_, "Adv3DScript_Command"));
    opArg_ = reinterpret_cast<Adv3DScriptOpArgProc>(dlsym(engine_, "Adv3DScript_OpArg"));
    listCount_ = reinterpret_cast<Adv3DScriptListCountProc>(dlsym(engine_, "Adv3DScript_ListCount"));
    list_ = reinterpret_cast<Adv3DScriptListProc>(dlsym(engine_, "Adv3DScript_List"));
    answer_ = reinterpret_cast<Adv3DScriptAnswerProc>(dlsym(engine_, "Adv3DScript_Answer"));
    ASSERT_TRUE(set_ && results_ && runStart_ && commandCount_ && command_ && opArg_ && listCount_ &&
                list_ && answer_);
    // Clears the script before the module is loaded, so the command log of each test begins with
    // the start command of its own load.
    reinterpret_cast<Adv3DScriptResetProc>(dlsym(engine_, "Adv3DScript_Reset"))();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    runStages_ = reinterpret_cast<void (*)(int32_t)>(dlsym(recorder_, "Recorder_SetRunStages"));
    ASSERT_NE(runStages_, nullptr);
    a_ = NewCSFromMatrix(trMatrix{}, 1, "A");
  }
  void TearDown() override {
    // The module lets go of the engine before the test's own handle is closed. This also runs
    // after a set-up that stopped half way, so engine_ may still be null.
    UnloadAdv3DModule();
    if (engine_) dlclose(engine_);
    EmptyAdv3DRegistry();
    QVTools::ClearPartTools();
    rPart.open = partOpen_;
    rPart.info.units = partUnits_;
    StreamTest::TearDown();
  }
  // Processes 1 and 2 (items 11 and 12); each operation is made by the process given.
  void MakeBatch(const std::vector<std::pair<int16_t, int16_t>>& opProcess) {
    InitProcessList();
    for (int16_t p : {1, 2}) {
      NewProcessSlot(p);
      SetProcessStatus(p, 2);
      SetProcessItem(p, int16_t(10 + p));
      ASSERT_EQ(GetProcessItem(p), 10 + p);
    }
    std::vector<int16_t> ops;
    for (const auto& [op, p] : opProcess) {
      PendingOp(op, a_);
      // An operation names its process by item number, not by slot: an operation of process 2 gets
      // 12.
      SetOpProcessItem(op, int16_t(10 + p));
      ops.push_back(op);
    }
    // The number maps are built once, from the complete list, after all the operations exist.
    InitOpNumberMaps(ops);
  }
  // Commands received after the start (command 0 of the load), with their operation numbers.
  std::vector<std::pair<int32_t, int32_t>> Commands() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < commandCount_(); ++i)
      if (command_(i) != kAdv3DStart) out.push_back({command_(i), opArg_(i)});
    return out;
  }
  // The engine's list number i. The returned count is held between 0 and the buffer's 16 places: a
  // count of 20 gives the first 16 values, and a negative count gives an empty list.
  std::vector<int16_t> List(int32_t i) {
    int16_t buf[16] = {};
    const int32_t n = list_(i, buf, 16);
    return std::vector<int16_t>(buf, buf + std::max(0, std::min(n, 16)));
  }
  // One task as it was added: its number, how many values its first list holds and the first of
  // them. For a generation task these are the group's operations.
  struct Task {
    int16_t number;
    int32_t count;
    int16_t first;
  };
  // Walks through all recorded events and keeps the added tasks in the order they came. The other
  // outputs of event_ have to be supplied but are not used.
  std::vector<Task> Tasks() {
    std::vector<Task> out;
    for (int32_t i = 0; i < count_(); ++i) {
      int16_t number = 0, firstValue = 0;
      char name[512] = {}, text[512] = {};
      int32_t firstCount = 0, secondCount = 0, code = 0;
      uint8_t flag = 0;
      if (event_(i, &number, name, &firstCount, &firstValue, &secondCount, &flag, &code, text) ==
          kTaskAdd)
        out.push_back({number, firstCount, firstValue});
    }
    return out;
  }
  // File names in the cache folder. A folder that has no name or does not exist counts as empty,
  // since iterating over a missing directory would throw.
  std::vector<std::string> CacheFiles() {
    std::vector<std::string> out;
    const std::string folder = Adv3DCacheFolder();
    if (folder.empty() || !fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    return out;
  }

  // Two operations of one process in one batch: the engine fetches the boundary files and the Z
  // levels, then streams both operations; the task's stages run at once.
  void RunWholeBatch(bool failInSecond) {
    MakeBatch({{12, 1}, {13, 1}});
    // Process 1 cuts with tool 5 of the part's table: a metric end mill of radius 4, corner 1,
    // flutes 15 long, 45 long, shank radius 3, held with a stick-out of 30, turning backwards.
    // The tool table takes its units from the open part's record: a metric part.
    partOpen_ = rPart.open;
    // Kept for TearDown, which puts the part's record back even when an assertion ends the test
    // early.
    partUnits_ = rPart.info.units;
    rPart.open = 1;
    rPart.info.units = 0;
    InstallToolInfoServices();
    QVTools::ClearPartTools();
    auto mill = std::make_shared<QVTools::QV_FinishEndMill>();
    mill->SetUnits(0);
    mill->SetRad(4.0);
    mill->SetCornerRad(1.0);
    mill->SetFluteLen(15.0);
    mill->SetLen(45.0);
    mill->SetShankRad(3.0);
    mill->SetFrontHolderType(0);
    mill->SetHolderType(2);
    mill->SetStickOutLen(30.0);
    mill->SetSpindleDir(1);
    const int32_t slot = QVTools::FindFreeToolSlot();
    SetToolStatus(5, 2);
    AssignToolCellIndex(5);
    QVTools::PutToolAtSlot(slot, mill);
    SetProcessTool(1, 5);
    ASSERT_EQ(GetProcessTool(1), 5);
    // The engine fills this record through a pointer during the run, and the expectations below
    // read it afterwards. The same holds for the hand-over and the levels.
    Adv3DToolRequest tool{};
    tool.process = 1;
    // No steps and a fixed answer of 1: operation 13 joins the group of 12, so one task computes
    // both.
    set_(kAdv3DWithFirstOp, nullptr, 0, 1);
    Adv3DBoundaryHandOver handOver{};
    // Inputs are kept under the first operation of a group, so 12 is the key for both operations.
    handOver.key = 12;
    Adv3DZLevelsRecord levels{};
    // Steps of 3 down from 0 give -3, -6 and -9; the next, -12, lies below zmin. The engine's own
    // level -4.5 is sorted in between. Neither zmax nor zmin becomes a level here.
    levels.op = 12;
    levels.zmin = -10;
    levels.zmax = 0;
    levels.step = 3;
    levels.engineLevels = {{0, -4.5}};
    std::vector<Adv3DScriptStep> steps;
    // A step keeps only the address of its record, so every record must outlive the generation.
    // The position of a step in the list is also its index in answer_: 0 is the boundary files, 1
    // the Z levels and 2 the tool.
    const auto add = [&steps](uint32_t r, void* rec) { steps.push_back({r, rec, 1, nullptr}); };
    add(kAdv3DBoundaryFiles, &handOver);
    add(kAdv3DZLevels, &levels);
    add(kAdv3DToolData, &tool);
    add(kAdv3DToolpathStart, &gHeader);
    for (Adv3DMove& m : gMoves12) add(kAdv3DLine, &m);
    add(kAdv3DToolpathEnd, nullptr);
    add(kAdv3DToolpathStart, &gHeader);
    for (Adv3DMove& m : gMoves13) add(kAdv3DLine, &m);
    // In the failing case the second toolpath never gets its end, and the engine answers -1 after
    // the last move.
    if (!failInSecond) add(kAdv3DToolpathEnd, nullptr);
    set_(kAdv3DGenerate, steps.data(), int32_t(steps.size()), failInSecond ? -1 : 0);
    // The run begins at position 0 of the task's operations, which is 12; the second toolpath
    // start then belongs to 13.
    runStart_(0, 1);
    clear_();
    // Must be switched on before the batch is generated, because the stages run inside the call
    // that adds the task. When GenerateAdv3DBatch returns, everything below can be checked.
    runStages_(1);
    GenerateAdv3DBatch({12, 13});

    EXPECT_EQ(answer_(0), 1);  // the boundary files were found under the first operation
    EXPECT_EQ(answer_(1), 1);
    EXPECT_EQ(levels.levels, (std::vector<double>{-3, -4.5, -6, -9}));
    // The cutter as the tool table holds it; lengths reach no further than the stick-out.
    EXPECT_EQ(answer_(2), 1);
    EXPECT_EQ(tool.tool.tool, 5);
    EXPECT_EQ(tool.tool.inch, 0);
    EXPECT_EQ(tool.tool.spindleDir, 1);
    // The table holds radii and the engine gets diameters: radius 4 becomes 8 and shank radius 3
    // becomes 6. The length of 45 is cut to the stick-out of 30, while the flutes, at 15, are
    // shorter than that and stay as they are.
    EXPECT_DOUBLE_EQ(tool.tool.cuttingDiameter, 8);
    EXPECT_DOUBLE_EQ(tool.tool.tipDiameter, 8);
    EXPECT_DOUBLE_EQ(tool.tool.cornerRad, 1);
    EXPECT_DOUBLE_EQ(tool.tool.shankDiameter, 6);
    EXPECT_DOUBLE_EQ(tool.tool.fluteLen, 15);
    EXPECT_DOUBLE_EQ(tool.tool.stickOut, 30);
    EXPECT_DOUBLE_EQ(tool.tool.length, 30);
    EXPECT_DOUBLE_EQ(tool.tool.draftAngle, 0);
    EXPECT_TRUE(tool.tool.profile.empty());
    // Operation 12 was complete before the engine failed, so it keeps its status and toolpath in
    // both cases.
    EXPECT_EQ(GetOpStatus(12), 2);
    const auto p12 = StoredPath(12);
    ASSERT_EQ(p12.size(), 2u);
    EXPECT_EQ(p12[1].end().y, 10.0);
    if (failInSecond) {
      // Every record written reached the stream; its end is missing, so the operation waits to
      // be computed again and is reported, once by the run and once by the read-back.
      EXPECT_EQ(GetOpStatus(13), 1);
      const auto events = Events();
      // An error report carries the operation's number in code; the text comes in a separate
      // message event. Reports are therefore counted and texts searched for independently.
      int reports13 = 0;
      bool tessellation = false, noToolpath = false;
      for (const auto& e : events) {
        if (e.event == kTaskErrorReport && e.code == 13) ++reports13;
        if (e.event == kTaskErrorMessage && e.text == "General error in tessellation.")
          tessellation = true;
        if (e.event == kTaskErrorMessage && e.text == "No toolpath came back.") noToolpath = true;
      }
      EXPECT_EQ(reports13, 2);
      EXPECT_TRUE(tessellation);
      EXPECT_TRUE(noToolpath);
    } else {
      EXPECT_EQ(GetOpStatus(13), 2);
      const auto p13 = StoredPath(13);
      ASSERT_EQ(p13.size(), 2u);
      EXPECT_EQ(p13[1].end().x, 4.0);
      for (const auto& e : Events()) EXPECT_NE(e.event, kTaskErrorReport);
    }
    // Emptying the registry must leave no file behind in the cache folder.
    EmptyAdv3DRegistry();
    EXPECT_TRUE(CacheFiles().empty());
  }

  int16_t a_ = 0;
  decltype(rPart.open) partOpen_{};
  decltype(rPart.info.units) partUnits_{};
  void* engine_ = nullptr;
  Adv3DScriptSetProc set_ = nullptr;
  Adv3DScriptSetResultsProc results_ = nullptr;
  Adv3DScriptSetRunStartProc runStart_ = nullptr;
  Adv3DScriptCountProc commandCount_ = nullptr;
  Adv3DScriptCommandProc command_ = nullptr;
  Adv3DScriptOpArgProc opArg_ = nullptr;
  Adv3DScriptListCountProc listCount_ = nullptr;
  Adv3DScriptListProc list_ = nullptr;
  Adv3DScriptAnswerProc answer_ = nullptr;
  void (*runStages_)(int32_t) = nullptr;
};

using Cmd = std::pair<int32_t, int32_t>;

TEST_F(Adv3DBatch, TheEngineGroupsTheOperationsAndEachGroupBecomesATask) {
  MakeBatch({{1, 1}, {2, 1}, {3, 2}});
  // Answers in the order of the questions: operation 2 goes with operation 1, operation 3 does
  // not.
  const int32_t together[] = {1, 0};
  results_(kAdv3DWithFirstOp, together, 2);
  clear_();
  GenerateAdv3DBatch({1, 2, 3});
  // All processes are asked for first, then each later operation is offered to the first one.
  // Operation 3 is left over and forms a group without another question. The list of operations is
  // sent only for the group of two, and the last question is put once per group, under its first
  // operation.
  const std::vector<Cmd> want{{kAdv3DOpProcess, 1}, {kAdv3DOpProcess, 2}, {kAdv3DOpProcess, 3},
                              {kAdv3DWithFirstOp, 2}, {kAdv3DWithFirstOp, 3},
                              {kAdv3DBatchOps, -1}, {kAdv3DWantsCompatible, 1},
                              {kAdv3DWantsCompatible, 3}};
  EXPECT_EQ(Commands(), want);
  ASSERT_EQ(listCount_(), 1);
  EXPECT_EQ(List(0), (std::vector<int16_t>{1, 2}));
  const auto tasks = Tasks();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].number, 1);
  EXPECT_EQ(tasks[0].count, 2);
  EXPECT_EQ(tasks[0].first, 1);
  EXPECT_EQ(tasks[1].number, 3);
  EXPECT_EQ(tasks[1].count, 1);
  EXPECT_EQ(tasks[1].first, 3);
  // One pair of input managers for the batch, under each group's first operation.
  const auto g1 = GetInputGeomMgr(1), g3 = GetInputGeomMgr(3);
  ASSERT_NE(g1, nullptr);
  EXPECT_EQ(g1, g3);
  // Operation 2 is not the first of its group, so nothing is kept under its number.
  EXPECT_EQ(GetInputGeomMgr(2), nullptr);
  const auto b1 = TakeInputBoundaryMgr(1), b3 = TakeInputBoundaryMgr(3);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1, b3);
}

TEST_F(Adv3DBatch, ABatchOfOneNeverAsksForGroups) {
  MakeBatch({{4, 2}});
  // The engine would agree to any grouping, yet with a single operation neither the question nor a
  // list may appear in its log.
  set_(kAdv3DWithFirstOp, nullptr, 0, 1);
  clear_();
  GenerateAdv3DBatch({4});
  const std::vector<Cmd> want{{kAdv3DOpProcess, 4}, {kAdv3DWantsCompatible, 4}};
  EXPECT_EQ(Commands(), want);
  EXPECT_EQ(listCount_(), 0);
  const auto tasks = Tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].count, 1);
  EXPECT_NE(GetInputGeomMgr(4), nullptr);
}

TEST_F(Adv3DBatch, AFailedRunIsReportedAgainstTheOperationAtItsPosition) {
  MakeBatch({{12, 1}, {13, 1}});
  // The engine's answer, the position in the run where it stops, and the operation and text that
  // must be reported. Position 1 of {12, 13} is operation 13. Only the "not supported" answer has
  // a text of its own; -1 and 5 share the general one.
  struct Case {
    int32_t answer;
    int32_t position;
    int16_t op;
    const char* text;
  } cases[] = {
      {kAdv3DNotSupported, 1, 13, "Not Supported."},
      {-1, 0, 12, "General error in tessellation."},
      {5, 1, 13, "General error in tessellation."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    set_(kAdv3DGenerate, nullptr, 0, k.answer);
    runStart_(k.position, 0);
    clear_();
    CAdv3DMach mach({12, 13}, {}, {{12, 1}, {13, 1}}, {}, {});
    // The result is 0 although the engine failed: the failure is told through the task manager's
    // events alone.
    EXPECT_EQ(RunAdv3DGeneration(mach), 0);
    const auto events = Events();
    // Exactly two events, in this order: the report with the operation's number, then the message
    // with its text.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, kTaskErrorReport);
    EXPECT_EQ(events[0].code, k.op);
    EXPECT_EQ(events[1].event, kTaskErrorMessage);
    EXPECT_EQ(events[1].text, k.text);
  }
  // The counterpart: an engine answer of 0 leaves no event at all.
  set_(kAdv3DGenerate, nullptr, 0, 0);
  clear_();
  CAdv3DMach mach({12, 13}, {}, {}, {}, {});
  RunAdv3DGeneration(mach);
  EXPECT_TRUE(Events().empty());
}

TEST_F(Adv3DBatch, TessellationProgressInPercentWithTheTaskManagersAnswer) {
  const auto setAnswer =
      reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(recorder_, "Recorder_SetAnswer"));
  ASSERT_NE(setAnswer, nullptr);
  for (const int32_t answer : {1, 0}) {
    clear_();
    setAnswer(kTaskProgress, answer);
    // The progress comes in tenths of a percent and is cut to whole percent: 455 is reported as
    // 45. The function hands back the task manager's answer as a bool, so both answers are tried.
    EXPECT_EQ(TessellationProgress(7, 455), answer != 0);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, kTaskProgress);
    EXPECT_EQ(events[0].code, 45);
    EXPECT_EQ(events[0].text, "Tessellation");
  }
}

TEST_F(Adv3DBatch, AStreamLeftOpenByAFailingEngineIsClosedWithEveryRecord) {
  MakeBatch({{12, 1}, {13, 1}});
  std::vector<Adv3DScriptStep> steps;
  const auto add = [&steps](uint32_t r, void* rec) { steps.push_back({r, rec, 1, nullptr}); };
  add(kAdv3DToolpathStart, &gHeader);
  for (Adv3DMove& m : gMoves13) add(kAdv3DLine, &m);
  set_(kAdv3DGenerate, steps.data(), int32_t(steps.size()), -1);
  // The run starts at position 1, so the records go to operation 13.
  runStart_(1, 1);
  auto tp = std::make_shared<CAdv3DToolpathMgr>(13);
  SetToolpathMgr(13, tp);
  {
    // The run's object is gone at the end of this block while the test still holds tp, so a closed
    // stream below is not due to the toolpath manager being destroyed.
    CAdv3DMach mach({12, 13}, {}, {}, {}, {{13, tp}});
    RunAdv3DGeneration(mach);
  }
  EXPECT_FALSE(tp->out_.is_open());
  // The header record and three moves, each behind its 32-bit code.
  const auto size = fs::file_size(tp->FileName());
  // The exact size shows that nothing stayed in a buffer and that no end code was added: one more
  // code would make the file 4 bytes longer.
  EXPECT_EQ(size, 4 + sizeof(Adv3DToolpathHeader) + 3 * (4 + sizeof(Adv3DMove)));
}

TEST_F(Adv3DBatch, OneBatchFetchesItsInputsAndBothOperationsHoldTheirToolpaths) {
  RunWholeBatch(false);
}

TEST_F(Adv3DBatch, AnEngineFailingInTheSecondOperationLeavesItToBeComputedAgain) {
  RunWholeBatch(true);
}

}  // namespace

