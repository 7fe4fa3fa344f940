#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/logical_tests.h"
#include "post/flow/post_step_states.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/builtins/axis_value_commands.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/post_output.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"
#include "post/run/posting_run.h"
#include "services/usage_stats.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

// What the record loop was executing at each step: call depth, the record, the segment names.
struct Seen {
  int32_t depth;
  int32_t type;
  int32_t command;
  std::string segment;
};
std::vector<Seen>& Trace() {
  static std::vector<Seen> t;
  return t;
}
int32_t TraceRecord(void*) {
  const ProgCommand r = GetCallingCommandRecord();
  Trace().push_back({GetCallDepth(), r.type, r.command, ProgCallstack().back()});
  return 0;
}

ProgCommand Rec(int32_t type, int32_t command, int64_t jump = 0, double value = 0.0) {
  return {command, 100 + command, type, jump, value};
}

class RecordLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    ResetPostingRunState();
    ClearPostCallBacks();
    CalledIds() = CalledIdSets{};
    ResetBuiltinState();
    dir_ = std::filesystem::temp_directory_path() / ("kv_recloop_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    Trace().clear();
    AddPostCallBack(kPostEvBeforeRecord, &TraceRecord);
  }
  void TearDown() override {
    ClearCallStack();
    PostFormPtr().reset();
    ClearPostCallBacks();
    CalledIds() = CalledIdSets{};
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    std::filesystem::remove_all(dir_);
    posttest::ResetPostToFreshState();
  }
  std::filesystem::path dir_;
  // Installs a definition of these segments and enters its root.
  void Load(std::map<int32_t, ProgSub> code, std::vector<std::string> literals = {}) {
    auto def = std::make_shared<PostProcessor>();
    def->code = std::move(code);
    def->literals = std::move(literals);
    PostFormPtr() = def;
    StartRootSegment();
  }
  // Steps to the end (bounded, so a loop that never ends fails instead of hanging).
  int32_t RunToEnd(int32_t limit = 200) {
    int32_t steps = 0;
    while (!bPostDone && steps < limit) {
      ProcessFile();
      ++steps;
    }
    return steps;
  }
};

TEST_F(RecordLoop, ARootWithNoRecordsEndsTheRunAtTheFirstStep) {
  Load({{0, ProgSub{}}});
  EXPECT_EQ(ProgCallstack(), std::vector<std::string>{"Root"});
  ProcessFile();
  EXPECT_TRUE(bPostDone);
  EXPECT_TRUE(Trace().empty());
}

// The index a step starts from stands anywhere: before the first record, on the last, or well
// past the end, where peeks and skips can leave it. Past the end the root ends the run, and a
// called segment returns to its caller; an empty segment behaves the same.
TEST_F(RecordLoop, AStepFromAnyIndexRunsTheNextRecordOrEndsTheSegment) {
  struct Case {
    size_t records;
    int32_t index;
    bool runs;  // the record after the index exists
  };
  const Case cases[] = {{2, -1, true},        {2, 0, true},         {2, 1, false},   {2, 2, false},
                        {2, 7, false},        {2, 100000, false},   {0, -1, false},  {0, 0, false},
                        {0, 3, false},        {2, -2, false},       {2, -3, false},  {0, -2, false},
                        {2, -100000, false},  {2, INT32_MIN, false}};
  for (const Case& c : cases) {
    for (bool called : {false, true}) {
      std::vector<ProgCommand> records(c.records, Rec(kRecLiteral, 0));
      if (called)
        Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecFunction, 1), Rec(kRecLiteral, 0)}}}, {1, ProgSub{1, "S", 0, {}, records}}});
      else
        Load({{0, ProgSub{0, "", 0, {}, records}}});
      bPostDone = false;
      if (called) ProcessFile();  // enters S
      ASSERT_EQ(GetCallDepth(), called ? 2 : 1);
      Trace().clear();
      GetCurFrame()->recordIndex = c.index;
      ProcessFile();
      EXPECT_EQ(Trace().size(), c.runs ? 1u : 0u) << c.records << " " << c.index << " " << called;
      EXPECT_EQ(GetCallDepth(), called && c.runs ? 2 : 1) << c.records << " " << c.index << " " << called;
      EXPECT_EQ(bPostDone, !c.runs && !called) << c.records << " " << c.index << " " << called;
      if (c.runs) EXPECT_EQ(GetCurFrame()->recordIndex, c.index + 1);
      ClearCallStack();
    }
  }
}

TEST_F(RecordLoop, WithoutARootSegmentTheProgramCannotStart) {
  auto def = std::make_shared<PostProcessor>();
  def->code[1] = ProgSub{1, "Main", 0, {}, {Rec(kRecCommand, 5)}};
  PostFormPtr() = def;
  try {
    StartRootSegment();
    ADD_FAILURE() << "started without segment 0";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Prog does not contain root code segment");
  }
  EXPECT_EQ(GetCallDepth(), 0);
}

TEST_F(RecordLoop, JumpsFollowTheirTargetInTheSameStep) {
  ProgSub root;
  root.commands = {
      Rec(kRecJump, 0, 2),   // 0 -> 2: executes record 2 in this step
      Rec(kRecCommand, 11),  // 1: never executed
      Rec(kRecCommand, 12),  // 2
      Rec(kRecJump, 0, 5),   // 3 -> 5, itself a jump: nothing this step
      Rec(kRecCommand, 14),  // 4: never executed
      Rec(kRecJump, 0, 7),   // 5: reached by the jump above, not followed
      Rec(kRecCommand, 16),  // 6: next step continues here, after the second jump
      Rec(kRecJump, 0, 99),  // 7: outside the segment: skipped
      Rec(kRecCommand, 18),  // 8
  };
  Load({{0, root}});
  const int32_t steps = RunToEnd();
  std::vector<int32_t> executed;
  for (const Seen& s : Trace())
    if (s.type == kRecCommand) executed.push_back(s.command);
  EXPECT_EQ(executed, (std::vector<int32_t>{12, 16, 18}));
  EXPECT_EQ(CalledIds().commands, (std::set<int32_t>{12, 16, 18}));
  // jump+12, jump onto jump, 16, skipped jump, 18, end.
  EXPECT_EQ(steps, 6);
}

TEST_F(RecordLoop, FunctionsRunInTheirOwnFrameAndReturnToTheCaller) {
  ProgSub root{0, "Main", 0, {}, {Rec(kRecCommand, 1), Rec(kRecFunction, 7), Rec(kRecCommand, 22)}};
  ProgSub sub{7, "Helper", 1, {}, {Rec(kRecCommand, 70), Rec(kRecFunction, 8)}};
  ProgSub leaf{8, "", 0, {}, {Rec(kRecCommand, 80)}};
  Load({{0, root}, {7, sub}, {8, leaf}});
  RunToEnd();
  ASSERT_EQ(Trace().size(), 6u);
  const struct {
    int32_t depth, type, command;
    const char* segment;
  } want[] = {{1, kRecCommand, 1, "Main"},    {1, kRecFunction, 7, "Main"},
              {2, kRecCommand, 70, "Helper"}, {2, kRecFunction, 8, "Helper"},
              {3, kRecCommand, 80, ""},       {1, kRecCommand, 22, "Main"}};
  for (size_t i = 0; i < Trace().size(); ++i) {
    EXPECT_EQ(Trace()[i].depth, want[i].depth) << i;
    EXPECT_EQ(Trace()[i].type, want[i].type) << i;
    EXPECT_EQ(Trace()[i].command, want[i].command) << i;
    EXPECT_EQ(Trace()[i].segment, want[i].segment) << i;
  }
  // The numeric return of segment 7 carried its segment as the number context.
  EXPECT_TRUE(BuiltinState().numberContextSet);
  EXPECT_EQ(BuiltinState().numberContextSegment, 7);
  EXPECT_EQ(GetCallDepth(), 1);
  EXPECT_EQ(ProgCallstack(), std::vector<std::string>{"Main"});
}

// The frame every record is read from is the call stack's top, read off the stack itself.
int32_t RunningFrameMismatches(void*) {
  static int32_t count = 0;
  const auto& stack = CallStack();
  if (GetCurFrame() != (stack.empty() ? nullptr : stack.back().get())) ++count;
  return count;
}

TEST_F(RecordLoop, TheRunningFrameFollowsTheCallStackThroughCallsReturnsAndAClear) {
  ProgSub root{0, "Main", 0, {}, {Rec(kRecFunction, 7), Rec(kRecCommand, 22), Rec(kRecFunction, 8)}};
  ProgSub sub{7, "Helper", 0, {}, {Rec(kRecCommand, 70), Rec(kRecFunction, 8), Rec(kRecCommand, 71)}};
  ProgSub leaf{8, "Leaf", 0, {}, {Rec(kRecCommand, 80)}};
  const int32_t before = RunningFrameMismatches(nullptr);
  AddPostCallBack(kPostEvBeforeRecord, &RunningFrameMismatches);
  AddPostCallBack(kPostEvAfterRecord, &RunningFrameMismatches);
  EXPECT_EQ(GetCurFrame(), nullptr);
  Load({{0, root}, {7, sub}, {8, leaf}});
  ASSERT_NE(GetCurFrame(), nullptr);
  EXPECT_EQ(GetCurFrame()->segment, &PostFormPtr()->code.at(0));
  RunToEnd();
  // Every record of the three depths, before and after it ran, and every step's end.
  EXPECT_EQ(RunningFrameMismatches(nullptr), before);
  std::vector<int32_t> depths;
  for (const Seen& s : Trace()) depths.push_back(s.depth);
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 2, 3, 2, 1, 1, 2}));
  EXPECT_EQ(GetCurFrame(), CallStack().back().get());
  EXPECT_FALSE(LeaveFrame());  // the bottom frame stays
  EXPECT_EQ(GetCurFrame(), CallStack().back().get());
  ClearCallStack();
  EXPECT_EQ(GetCurFrame(), nullptr);
  // A record step without a frame ends the run instead of reading one.
  bPostDone = false;
  ProcessFile();
  EXPECT_TRUE(bPostDone);
}

TEST_F(RecordLoop, ACalledFrameSharesTheCallersNumericStacksUnlessThePostUsesPrefixLogic) {
  for (bool prefix : {false, true}) {
    Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecFunction, 7)}}}, {7, ProgSub{7, "F", 0, {}, {Rec(kRecCommand, 1)}}}});
    PostFormPtr()->CompiledOptions.prefixLogicalOperators = prefix;
    const PostProgFunctionPtr root = GetCurFrameRef();
    ProcessFile();  // enters segment 7
    ASSERT_EQ(GetCallDepth(), 2);
    const PostProgFunctionPtr called = GetCurFrameRef();
    EXPECT_EQ(called->mathStacks == root->mathStacks, !prefix) << prefix;
    EXPECT_NE(called->logicStacks, root->logicStacks);
    EXPECT_TRUE(root->pendingCalls.empty());
    EXPECT_EQ(called->recordIndex, -1);
    // The bottom frame is never left.
    EXPECT_TRUE(LeaveFrame());
    EXPECT_FALSE(LeaveFrame());
    EXPECT_EQ(GetCallDepth(), 1);
  }
}

TEST_F(RecordLoop, TheCallStackNamesAreReadByIndexForTheDebugger) {
  Load({{0, ProgSub{0, "Main", 0, {}, {Rec(kRecFunction, 7)}}},
        {7, ProgSub{7, "HelperSegment", 0, {}, {Rec(kRecCommand, 1)}}}});
  ProcessFile();
  ASSERT_EQ(PostCallstackDepth(), 2);
  // The reader gives the whole name, and the empty text outside the stack on either side.
  const std::vector<std::pair<int32_t, std::string>> items{{0, "Main"}, {1, "HelperSegment"}, {2, ""}, {-1, ""}};
  for (const auto& [index, name] : items) EXPECT_EQ(PostCallstackItem(index), name) << index;
  EXPECT_EQ(GetPostCallstack(), "\r\nPost Prog Call-stack:\r\nMain\r\nHelperSegment\r\n");
  ClearCallStack();
  EXPECT_EQ(PostCallstackDepth(), 0);
}

TEST_F(RecordLoop, ACallOfAMissingSegmentMakesItEmptyAndReturnsAtOnce) {
  Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecFunction, 42), Rec(kRecCommand, 2)}}}});
  EXPECT_EQ(SegmentName(42), "INVALID");
  RunToEnd();
  EXPECT_EQ(SegmentCount(), 2);
  EXPECT_EQ(SegmentName(42), "");
  EXPECT_EQ(CalledIds().commands, std::set<int32_t>{2});
  EXPECT_FALSE(BuiltinState().numberContextSet);  // return type 0 delivers nothing
}

TEST_F(RecordLoop, LiteralsAreWrittenVerbatimAndOnesOutsideTheListWriteNothing) {
  Load({{0, ProgSub{0, "", 0, {},
                    {Rec(kRecLiteral, 1), Rec(kRecLiteral, 3), Rec(kRecLiteral, 0), Rec(kRecLiteral, 2)}}}},
       {"%", "O1000"});
  RunToEnd();
  EXPECT_EQ(PostFiles().lineBuffer, "%O1000");
}

TEST_F(RecordLoop, IdsOutsideTheDispatchRangesRunNothingButAreRecorded) {
  const struct {
    int32_t type, id;
    bool dispatched;
  } cases[] = {
      {kRecCommand, 1, true},       {kRecCommand, 1000, true},     {kRecCommand, 0, false},
      {kRecCommand, -4, false},     {kRecCommand, 1001, false},    {kRecBoolean, 424, true},
      {kRecBoolean, 65537, false},  {kRecBoolean, 0, false},       {kRecString, 65537, false},
      {kRecString, 12, true},       {kRecNumber, 70000, true},     {kRecLiteral, 1, false},
      {kRecFunction, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DispatchesBuiltin(c.type, c.id), c.dispatched) << c.type << "/" << c.id;

  Load({{0, ProgSub{0, "", 0, {},
                    {Rec(kRecCommand, 0), Rec(kRecCommand, -4), Rec(kRecBoolean, 65537),
                     Rec(kRecString, 3), Rec(kRecNumber, 9)}}}});
  RunToEnd();
  EXPECT_EQ(CalledIds().commands, (std::set<int32_t>{-4, 0}));
  EXPECT_EQ(CalledIds().booleans, std::set<int32_t>{65537});
  EXPECT_EQ(CalledIds().strings, std::set<int32_t>{3});
  EXPECT_EQ(CalledIds().numbers, std::set<int32_t>{9});
}

// A boolean record's number is noted once whether it lies in the dispatch range, at its ends, or
// beyond it inside or outside the marked span; the other kinds' sets stay empty.
TEST_F(RecordLoop, EveryBooleanRecordIsNotedOnceWhereverItsNumberLies) {
  const std::vector<int32_t> ids{-65536 + 10, -1, 0, 1, 2, 10, 566, kLastBooleanBuiltin, kLastBooleanBuiltin + 1,
                                 1023, 1024, 65536 + 10, 65536 * 3 + 567};
  std::vector<std::pair<int32_t, BuiltinBooleanFn>> saved;
  for (int32_t id : ids)
    if (id >= 1 && id <= kLastBooleanBuiltin) {
      saved.emplace_back(id, BooleanBuiltin(id));
      SetBooleanBuiltin(id, [] { return bLogicSense; });
    }
  std::vector<ProgCommand> records;
  for (int32_t id : ids)
    for (int twice = 0; twice < 2; ++twice) records.push_back(Rec(kRecBoolean, id));
  Load({{0, ProgSub{0, "", 0, {}, records}}});
  bLogicSense = true;
  RunToEnd();
  EXPECT_EQ(CalledIds().booleans, std::set<int32_t>(ids.begin(), ids.end()));
  EXPECT_TRUE(CalledIds().commands.empty());
  EXPECT_TRUE(CalledIds().numbers.empty());
  EXPECT_TRUE(CalledIds().strings.empty());
  for (const auto& [id, fn] : saved) SetBooleanBuiltin(id, fn);
}

// An id a record repeats is recorded once, at both ends of the marked range and outside it,
// and a set emptied or written directly between runs is recorded into anew.
TEST_F(RecordLoop, CalledIdsStayTrueWhenASetIsWrittenBetweenRuns) {
  const std::set<int32_t> all{-4, 0, 1023, 1024};
  const auto run = [&] {
    Load({{0, ProgSub{0, "", 0, {},
                      {Rec(kRecCommand, 0), Rec(kRecCommand, 1023), Rec(kRecCommand, 1024), Rec(kRecCommand, -4),
                       Rec(kRecCommand, 0), Rec(kRecCommand, 1024)}}}});
    bPostDone = false;
    RunToEnd();
  };
  run();
  EXPECT_EQ(CalledIds().commands, all);
  CalledIds().commands.clear();
  run();
  EXPECT_EQ(CalledIds().commands, all);
  CalledIds().commands = {7};
  run();
  EXPECT_EQ(CalledIds().commands, (std::set<int32_t>{-4, 0, 7, 1023, 1024}));
  // Written over with as many other ids as it held: the ids run again are recorded again.
  CalledIds().commands = {1, 2, 3, 4, 5};
  run();
  EXPECT_EQ(CalledIds().commands, (std::set<int32_t>{-4, 0, 1, 2, 3, 4, 5, 1023, 1024}));
  CalledIds().commands = {2, 3, 5, 8, 13, 21, 34, 55, 89};
  run();
  EXPECT_EQ(CalledIds().commands, (std::set<int32_t>{-4, 0, 2, 3, 5, 8, 13, 21, 34, 55, 89, 1023, 1024}));
}

TEST_F(RecordLoop, RecordAccessReadsAroundTheCurrentRecord) {
  Load({{0, ProgSub{0, "", 0, {},
                    {Rec(kRecCommand, 391), Rec(kRecLiteral, 1), Rec(kRecFormatIndex, 4)}}}},
       {"TEXT"});
  EXPECT_EQ(GetCurrentCommandRecord(), nullptr);
  EXPECT_EQ(CurrentCallingCommandID(), -1);
  EXPECT_STREQ(CurrentCallingCommandTypeName(), "Unknown");
  EXPECT_TRUE(PeekNextIsCommand391());
  EXPECT_EQ(GetCurFrame()->recordIndex, -1);  // a peek leaves the position
  ProcessFile();
  EXPECT_EQ(CurrentCommandId(), 391);
  EXPECT_TRUE(PeekNextIsLiteral());
  EXPECT_EQ(PeekNextCommandId(), 1);
  EXPECT_EQ(CurrentCommandId(), 391);
  EXPECT_EQ(GetRequiredLiteral(), "TEXT");
  // Now positioned on the literal: the calling record is still command 391.
  EXPECT_EQ(CurrentCallingCommandKey(), (CommandKey{391, false}));
  EXPECT_STREQ(CurrentCommandTypeName(), "Literal");
  EXPECT_STREQ(CurrentCallingCommandTypeName(), "Command");
  try {
    GetRequiredLiteral();
    ADD_FAILURE() << "a format index was taken for a literal";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Required literal not found");
  }
  EXPECT_EQ(NextCommandId(), -1);
  JumpToRecord(-1);  // outside: unchanged
  EXPECT_EQ(GetCurFrame()->recordIndex, 3);
  JumpToRecord(0);
  EXPECT_EQ(CurrentCommandId(), 391);
}

TEST_F(RecordLoop, ALiteralNumberOutsideTheListIsNotFound) {
  for (int32_t number : {0, 2}) {
    ClearCallStack();
    Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecCommand, 391), Rec(kRecLiteral, number)}}}}, {"TEXT"});
    ProcessFile();
    try {
      GetRequiredLiteral();
      ADD_FAILURE() << "literal " << number << " was read";
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, "Required literal not found");
    }
  }
}

// The literal read in place is the definition's own text, taken from the same record as the
// copy, and refused in the same cases: another record, a number outside the list, no record.
TEST_F(RecordLoop, ALiteralReadInPlaceIsTheDefinitionsOwnText) {
  for (int32_t number : {1, 2, 0, 3}) {
    ClearCallStack();
    Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecCommand, 391), Rec(kRecLiteral, number), Rec(kRecCommand, 2)}}}},
         {"TEXT", "MORE"});
    ProcessFile();
    const bool listed = number == 1 || number == 2;
    try {
      const std::string& text = RequiredLiteralText();
      EXPECT_TRUE(listed) << number;
      EXPECT_EQ(&text, &PostFormPtr()->literals[size_t(number) - 1]) << number;
      EXPECT_EQ(GetCurFrame()->recordIndex, 1) << number;
    } catch (const CPostException& e) {
      EXPECT_FALSE(listed) << number;
      EXPECT_EQ(e.message, "Required literal not found");
    }
    // The record after it is a command: no literal there, and none past the end.
    for (int i = 0; i < 2; ++i) {
      try {
        RequiredLiteralText();
        ADD_FAILURE() << "read a literal from record " << GetCurFrame()->recordIndex;
      } catch (const CPostException& e) {
        EXPECT_EQ(e.message, "Required literal not found");
      }
    }
  }
}

TEST_F(RecordLoop, AfterEachRecordTheEffectiveOperationFollowsUnlessTheRecordKeepsIt) {
  // What command 218 itself does (the flow's first operation with a tool becomes the working one)
  // is left out: only what the record loop does after it is looked at.
  struct QuietRow {
    BuiltinCommandFn saved = CommandBuiltin(218);
    QuietRow() { SetCommandBuiltin(218, [] {}); }
    ~QuietRow() { SetCommandBuiltin(218, saved); }
  } quiet;
  Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecCommand, 120), Rec(kRecCommand, 218), Rec(kRecCommand, 195)}}}});
  PostBuiltinState& s = BuiltinState();
  s.iGlobalOp.first = {3, 1};
  s.perRecordFlags[2] = 1;
  ProcessFile();  // command 120
  EXPECT_EQ(s.iWhichOp.first.op, 3);
  EXPECT_EQ(s.perRecordFlags[2], 0);
  s.iGlobalOp.first = {4, 1};
  s.perRecordFlags[2] = 1;
  s.axisSetChangePending = true;
  ProcessFile();  // command 218 keeps the effective operation and the flags
  EXPECT_EQ(s.iWhichOp.first.op, 3);
  EXPECT_EQ(s.perRecordFlags[2], 1);
  EXPECT_TRUE(s.axisSetChangePending);
  // The re-selection request waits through command 195 itself.
  s.reselectAxisSet = true;
  ProcessFile();  // command 195
  EXPECT_TRUE(s.reselectAxisSet);
  EXPECT_EQ(s.axisSetChangesApplied, 1);
  EXPECT_EQ(s.iWhichOp.first.op, 4);
}

// The bookkeeping after a record takes a short way when no request and no step offset stand.
// Every combination of the two requests, a step offset and a record that keeps the effective
// operation or not (or is command 195 itself) must end as the rules say: a re-selection is made
// after any record but 195; the resets, a pending axis set change and the step offset are taken
// only after a record that does not keep the operation.
TEST_F(RecordLoop, TheBookkeepingAfterARecordFollowsEveryRequestAndStepOffset) {
  Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecLiteral, 0)}}}});
  PostBuiltinState& s = BuiltinState();
  for (int32_t id : {120, 218, 195, -1})
    for (bool reselect : {false, true})
      for (bool pending : {false, true})
        for (int32_t offset : {0, 1}) {
          const std::string where = std::to_string(id) + (reselect ? " reselect" : "") + (pending ? " pending" : "") +
                                    (offset ? " offset" : "");
          ResetBuiltinState();
          s.reselectAxisSet = reselect;
          s.axisSetChangePending = pending;
          StepOffset = offset;
          for (uint8_t& f : s.perRecordFlags) f = 1;
          StepHereOnce = StepBackOnce = StepAheadOnce = true;
          s.positionLabelSwitch = true;
          s.iGlobalOp.first = {7, 2};
          s.iWhichOp.first = {1, 1};
          const bool keeps = id == 218;
          if (offset != 0 && !keeps) {
            // Taking the offset enters the step the record leaves, which a program without steps
            // refuses: the refusal tells that the offset was taken, after the re-selection.
            EXPECT_THROW(AfterRecord(int16_t(id)), CPostException) << where;
            EXPECT_EQ(StepOffset, 0) << where;
            EXPECT_EQ(s.axisSetReselections, reselect && id != 195 ? 1 : 0) << where;
            continue;
          }
          AfterRecord(int16_t(id));
          EXPECT_EQ(s.axisSetReselections, reselect && id != 195 ? 1 : 0) << where;
          EXPECT_EQ(s.reselectAxisSet, reselect && id == 195) << where;
          EXPECT_EQ(s.axisSetChangesApplied, pending && !keeps ? 1 : 0) << where;
          EXPECT_EQ(s.axisSetChangePending, pending && keeps) << where;
          EXPECT_EQ(StepOffset, keeps ? offset : 0) << where;
          for (uint8_t f : s.perRecordFlags) EXPECT_EQ(f, keeps ? 1 : 0) << where;
          EXPECT_EQ(StepHereOnce, keeps) << where;
          EXPECT_EQ(StepBackOnce, keeps) << where;
          EXPECT_EQ(StepAheadOnce, keeps) << where;
          EXPECT_EQ(s.positionLabelSwitch, keeps) << where;
          EXPECT_EQ(s.iWhichOp.first.op, keeps ? 1 : 7) << where;
        }
  StepOffset = 0;
  StepHereOnce = StepBackOnce = StepAheadOnce = false;
  ResetBuiltinState();
}

// The records that keep the effective operation are told by their number cut to 16 bits,
// whatever their type: literal records here, which do nothing themselves.
TEST_F(RecordLoop, TheEffectiveOperationIsKeptAfterTheListedNumbersOnly) {
  const std::set<int32_t> kept{218, 389, 393, 428, 475, 483, 714, 715, 723, 724, 729, 730, 734,
                               739, 740, 741, 742, 743, 744, 762, 767, 825, 850, 851, 942};
  std::vector<int32_t> ids{0, -1, 1, 63, 64, 127, 128, 1023, 1024, 1025, 32767, -32768,
                           65536 + 218, 218 - 65536, 65536 + 219, 65536 + 1024 + 218};
  for (int32_t id : kept)
    for (int32_t d : {-1, 0, 1}) ids.push_back(id + d);
  std::vector<ProgCommand> records;
  for (int32_t id : ids) records.push_back(Rec(kRecLiteral, id));
  Load({{0, ProgSub{0, "", 0, {}, records}}});
  PostBuiltinState& s = BuiltinState();
  for (size_t i = 0; i < ids.size(); ++i) {
    s.iGlobalOp.first = {int16_t(2 + i % 5), 1};
    s.iWhichOp.first = {1, 1};
    s.perRecordFlags[4] = 1;
    ProcessFile();
    const bool keeps = kept.count(int16_t(ids[i])) != 0;
    EXPECT_EQ(s.iWhichOp.first.op, keeps ? 1 : 2 + int32_t(i % 5)) << ids[i];
    EXPECT_EQ(s.perRecordFlags[4], keeps ? 1 : 0) << ids[i];
    EXPECT_EQ(KeepsEffectiveOp(int16_t(ids[i])), keeps) << ids[i];
  }
}

// Every 16-bit id is kept exactly when it is listed, read where the record loop reads it.
TEST_F(RecordLoop, EverySixteenBitIdIsKeptExactlyWhenListed) {
  const std::set<int32_t> kept{218, 389, 393, 428, 475, 483, 714, 715, 723, 724, 729, 730, 734,
                               739, 740, 741, 742, 743, 744, 762, 767, 825, 850, 851, 942};
  for (int32_t id = INT16_MIN; id <= INT16_MAX; ++id)
    ASSERT_EQ(KeepsEffectiveOp(static_cast<int16_t>(id)), kept.count(id) != 0) << id;
}

// With both requests standing, the record that follows is told by its number cut to 16 bits as
// well: the re-selection waits only through 195, and the pending change is applied after every
// record that does not keep the effective operation. Literal records, which do nothing themselves.
TEST_F(RecordLoop, WithRequestsStandingARecordIsToldByItsNumberCutTo16Bits) {
  const std::set<int16_t> kept{218, 389, 393, 428, 475, 483, 714, 715, 723, 724, 729, 730, 734,
                               739, 740, 741, 742, 743, 744, 762, 767, 825, 850, 851, 942};
  const std::vector<int32_t> ids{195,         65536 + 195, 195 - 65536, 195 + 256, 195 + 32768, 218,
                                 65536 + 218, 218 - 65536, 218 + 256,   -1,        65535,       -32768,
                                 32767,       120,         0,           942 + 65536 * 3};
  std::vector<ProgCommand> records;
  for (int32_t id : ids) records.push_back(Rec(kRecLiteral, id));
  Load({{0, ProgSub{0, "", 0, {}, records}}});
  PostBuiltinState& s = BuiltinState();
  for (const int32_t id : ids) {
    const int32_t reselections = s.axisSetReselections, applied = s.axisSetChangesApplied;
    s.reselectAxisSet = s.axisSetChangePending = true;
    s.iGlobalOp.first = {5, 1};
    s.iWhichOp.first = {1, 1};
    ProcessFile();
    const auto cut = static_cast<int16_t>(id);
    const bool keeps = kept.count(cut) != 0;
    EXPECT_EQ(s.axisSetReselections - reselections, cut != 195 ? 1 : 0) << id;
    EXPECT_EQ(s.reselectAxisSet, cut == 195) << id;
    EXPECT_EQ(s.axisSetChangesApplied - applied, keeps ? 0 : 1) << id;
    EXPECT_EQ(s.axisSetChangePending, keeps) << id;
    EXPECT_EQ(s.iWhichOp.first.op, keeps ? 1 : 5) << id;
  }
  ResetBuiltinState();
}

// A command record runs the row its number's dispatcher by hundreds would run, and nothing
// where that dispatcher runs nothing: 0, 400 and the numbers past the last row.
TEST_F(RecordLoop, ACommandRecordRunsWhatItsBlockDispatcherRuns) {
  static int32_t ran = 0;
  const std::vector<int32_t> ids{1,   2,   99,  100, 101, 200, 201, 300, 301, 399, 400, 401,
                                 500, 501, 600, 601, 700, 701, 800, 801, 900, 901, 952, 953,
                                 954, 999, 1000, 1023, 1024, 1025, 0,   -1,  -953, INT32_MIN, 65537};
  void (*const blocks[])(uint16_t) = {DispatchPostCommands1, DispatchPostCommands2, DispatchPostCommands3,
                                      DispatchPostCommands4, DispatchPostCommands5, DispatchPostCommands6,
                                      DispatchPostCommands7, DispatchPostCommands8, DispatchPostCommands9,
                                      DispatchPostCommands10};
  std::vector<ProgCommand> records;
  for (int32_t id : ids) records.push_back(Rec(kRecCommand, id));
  Load({{0, ProgSub{0, "", 0, {}, records}}});
  for (int32_t id : ids) {
    const bool settable = id >= 1 && id <= kLastCommandBuiltin && id != 400;
    const BuiltinCommandFn saved = settable ? CommandBuiltin(id) : nullptr;
    if (settable) SetCommandBuiltin(id, [] { ++ran; });
    ran = 0;
    if (id >= 1) blocks[std::min((id - 1) / 100, 9)](uint16_t(id));
    const int32_t byBlock = ran;
    ran = 0;
    ProcessFile();
    EXPECT_EQ(ran, byBlock) << id;
    EXPECT_EQ(ran, settable ? 1 : 0) << id;
    if (settable) SetCommandBuiltin(id, saved);
  }
}

// A row set while a batch of steps runs is the row the next record of the batch runs, for a
// command and for a boolean (the loop reads the tables where they stand).
namespace rows {
int32_t oldRan = 0, newRan = 0;
void OldCommand() { ++oldRan; }
void NewCommand() { ++newRan; }
bool OldBoolean() {
  ++oldRan;
  return true;
}
bool NewBoolean() {
  ++newRan;
  return true;
}
int32_t records = 0;
int32_t SetNewRows(void*) {
  if (++records == 1) {
    SetCommandBuiltin(7, &NewCommand);
    SetBooleanBuiltin(7, &NewBoolean);
  }
  return 0;
}
}  // namespace rows

TEST_F(RecordLoop, ARowSetDuringABatchRunsFromTheNextRecordOn) {
  const BuiltinCommandFn savedCommand = CommandBuiltin(7);
  const BuiltinBooleanFn savedBoolean = BooleanBuiltin(7);
  for (const int32_t type : {kRecCommand, kRecBoolean}) {
    Load({{0, ProgSub{0, "", 0, {}, {Rec(type, 7), Rec(type, 7), Rec(type, 7)}}}});
    SetCommandBuiltin(7, &rows::OldCommand);
    SetBooleanBuiltin(7, &rows::OldBoolean);
    rows::oldRan = rows::newRan = rows::records = 0;
    bPostDone = false;
    bLogicSense = true;
    AddPostCallBack(kPostEvAfterRecord, &rows::SetNewRows);
    EXPECT_EQ(ProcessRecords(10), 4) << type;
    RemovePostCallBack(kPostEvAfterRecord, &rows::SetNewRows);
    EXPECT_EQ(rows::oldRan, 1) << type;
    EXPECT_EQ(rows::newRan, 2) << type;
    ClearCallStack();
  }
  SetCommandBuiltin(7, savedCommand);
  SetBooleanBuiltin(7, savedBoolean);
}

// A boolean record does what the boolean dispatch does with its number (DispatchesBuiltin, then
// RunPostBoolean): the special booleans their own work whatever row they have, the others their
// row's answer or a failing one, numbers outside the range nothing. Seen through a legacy test:
// a failed boolean skips to the else after it, a comparison opens its numeric test.
namespace booleans {
int32_t calls = 0;
bool answer = false;
bool Row() {
  ++calls;
  return answer;
}
}  // namespace booleans

TEST_F(RecordLoop, ABooleanRecordDoesWhatTheBooleanDispatchDoes) {
  const int32_t ids[] = {-4, 0, 1, 93, 94, 95, 96, 175, 176, 178, 181, 182, 195, 196, 197,
                         424, 566, 567, 568, 1000, 65536 + 424, 65537, INT32_MIN};
  struct Effect {
    int32_t calls, index;
    size_t openStacks;
    bool operator==(const Effect&) const = default;
  };
  for (const int32_t id : ids) {
    for (const bool answer : {false, true}) {
      for (const bool flags : {false, true}) {
        Effect effects[2];
        for (int pass = 0; pass < 2; ++pass) {
          // if <boolean> else: the boolean is the first record.
          Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecBoolean, id), Rec(kRecCommand, 392), Rec(kRecLiteral, 0)}}}});
          const bool settable = id >= 1 && id <= kLastBooleanBuiltin;
          const BuiltinBooleanFn saved = settable ? BooleanBuiltin(id) : nullptr;
          if (settable) SetBooleanBuiltin(id, &booleans::Row);
          booleans::calls = 0;
          booleans::answer = answer;
          PostFlags().command453Ran = PostFlags().pathIsPlanar = PostFlags().reservedFlag = flags;
          bLogicSense = true;
          if (pass == 0) {
            ProcessFile();
          } else {
            PostProgFunction* f = GetCurFrame();
            f->recordIndex = 0;
            f->currentRecord = &f->segment->commands[0];
            if (DispatchesBuiltin(kRecBoolean, id)) RunPostBoolean(id);
          }
          effects[pass] = {booleans::calls, GetCurFrame()->recordIndex, post_frames_detail::openStacks};
          if (settable) SetBooleanBuiltin(id, saved);
          ClearCallStack();
        }
        const std::string where = std::to_string(id) + " answer " + std::to_string(answer) + " flags " +
                                  std::to_string(flags);
        EXPECT_EQ(effects[0], effects[1]) << where;
        EXPECT_EQ(effects[0].calls, DispatchesBuiltin(kRecBoolean, id) && !IsSpecialBoolean(id) ? 1 : 0) << where;
      }
    }
  }
  ClearPostingFlags();
}

// Command 195 takes the state axis values from the output mode from then on, and builds the
// outputs of the record after it in the start frame: the output mode is rebuilt when the start
// frame is raised and again when the record after it has dropped it.
TEST_F(RecordLoop, Command195HoldsTheStartFrameForTheNextRecordOnly) {
  Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecCommand, 195), Rec(kRecCommand, 120), Rec(kRecCommand, 120)}}}});
  PostBuiltinState& s = BuiltinState();
  StateAxisValues() = false;
  PostOutputMode().dirty = false;
  ProcessFile();  // command 195
  EXPECT_TRUE(PostOutput().startFrame);
  EXPECT_TRUE(s.reselectAxisSet);
  EXPECT_TRUE(StateAxisValues());
  EXPECT_TRUE(PostOutputMode().dirty);
  PostOutputMode().dirty = false;
  const int32_t reselections = s.axisSetReselections;
  ProcessFile();  // the record after it still sees the start frame, and drops it when done
  EXPECT_FALSE(PostOutput().startFrame);
  EXPECT_FALSE(s.reselectAxisSet);
  EXPECT_EQ(s.axisSetReselections, reselections + 1);
  EXPECT_TRUE(PostOutputMode().dirty);
  PostOutputMode().dirty = false;
  ProcessFile();
  EXPECT_FALSE(PostOutputMode().dirty);
  EXPECT_TRUE(StateAxisValues());
  StateAxisValues() = false;
}

TEST_F(RecordLoop, AfterEveryRecordTheSingleStepIsCleared) {
  Load({{0, ProgSub{0, "", 0, {}, {Rec(kRecNumericConstant, 0, 0, 2.5), Rec(kRecBooleanConstant, 0, 0, NAN)}}}});
  SetPostDebugStepOne();
  ProcessFile();
  EXPECT_FALSE(stepOne);
}

// The batch of steps stops where the run's own loop stops: before a step while a debug break
// holds (a single step lets one more through), after the step that ends the run, or at its
// limit. Each case runs the batch and the one-step loop from the same start, with the break and
// the single step raised after chosen records, and both must take the same steps.
namespace batch {
int32_t breakAfter = -1, stepOneAfter = -1, seen = 0;
int32_t RaiseAfter(void*) {
  ++seen;
  if (seen == breakAfter) SetPostDebugBreak();
  if (seen == stepOneAfter) SetPostDebugStepOne();
  return 0;
}
}  // namespace batch

TEST_F(RecordLoop, ABatchOfStepsStopsWhereTheOneStepLoopStops) {
  struct Case {
    size_t records;
    int32_t limit;
    int32_t breakAfter, stepOneAfter;  // after that many records (-1 never)
    bool brokenAtStart;
    int32_t steps;  // hand-counted
    bool done;
  };
  const Case cases[] = {
      {5, 100, -1, -1, false, 6, true},  // the sixth step finds no record and ends the run
      {5, 6, -1, -1, false, 6, true},    {5, 3, -1, -1, false, 3, false}, {5, 0, -1, -1, false, 0, false},
      {5, 100, 2, -1, false, 2, false},  // held after the second record
      {5, 100, 2, 2, false, 3, false},   // a single step lets the third through
      {5, 100, 5, -1, false, 5, false},  {5, 100, 6, -1, false, 6, true}, {5, 100, -1, -1, true, 0, false},
      {0, 100, -1, -1, false, 1, true},  {3, 1, 1, -1, false, 1, false},
      // limits at the ends of the range: none below 1 takes a step
      {5, -3, -1, -1, false, 0, false},  {5, INT32_MIN, -1, -1, false, 0, false},
      {5, INT32_MAX, -1, -1, false, 6, true},
  };
  for (const Case& c : cases) {
    int32_t steps[2] = {0, 0};
    int32_t index[2] = {0, 0};
    bool done[2] = {false, false};
    std::vector<std::vector<int32_t>> traces(2);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<ProgCommand> records;
      for (size_t i = 0; i < c.records; ++i) records.push_back(Rec(kRecNumericConstant, int32_t(i), 0, 1.0));
      bPostDone = false;
      ClearPostDebugBreak();
      stepOne = false;
      Load({{0, ProgSub{0, "", 0, {}, records}}});
      if (c.brokenAtStart) SetPostDebugBreak();
      batch::breakAfter = c.breakAfter;
      batch::stepOneAfter = c.stepOneAfter;
      batch::seen = 0;
      AddPostCallBack(kPostEvAfterRecord, &batch::RaiseAfter);
      Trace().clear();
      if (pass == 0) {
        steps[0] = ProcessRecords(c.limit);
      } else {
        // The loop the run used before batches: one step at a time.
        while (steps[1] < c.limit && !(isBroken && !stepOne)) {
          ProcessFile();
          ++steps[1];
          if (bPostDone) break;
        }
      }
      RemovePostCallBack(kPostEvAfterRecord, &batch::RaiseAfter);
      index[pass] = GetCurFrame()->recordIndex;
      done[pass] = bPostDone;
      for (const Seen& s : Trace()) traces[size_t(pass)].push_back(s.command);
    }
    const std::string where = std::to_string(c.records) + "/" + std::to_string(c.limit) + "/" +
                              std::to_string(c.breakAfter) + "/" + std::to_string(c.stepOneAfter);
    EXPECT_EQ(steps[0], c.steps) << where;
    EXPECT_EQ(steps[0], steps[1]) << where;
    EXPECT_EQ(done[0], c.done) << where;
    EXPECT_EQ(done[0], done[1]) << where;
    EXPECT_EQ(index[0], index[1]) << where;
    EXPECT_EQ(traces[0], traces[1]) << where;
    EXPECT_EQ(traces[0].size(), size_t(std::min<int32_t>(c.steps, int32_t(c.records)))) << where;
  }
  ClearPostDebugBreak();
  stepOne = false;
}

// The stacks open in every frame of the call stack, each stack collection counted once (a
// called frame may share its caller's numeric stacks).
size_t StacksOpenOnTheCallStack() {
  std::set<const void*> seen;
  size_t open = 0;
  for (const PostProgFunctionPtr& f : CallStack()) {
    if (f->mathStacks && seen.insert(f->mathStacks.get()).second) open += f->mathStacks->size();
    if (f->logicStacks && seen.insert(f->logicStacks.get()).second) open += f->logicStacks->size();
  }
  return open;
}

// After each record the loop settles the stacks only when some stack is open anywhere: the
// count it asks must follow every open, close, call, return and dropped frame, and a stack the
// running frame leaves complete must still be delivered after the next record, also while a
// caller's stack stays open beneath a callee with none.
TEST_F(RecordLoop, TheCountOfOpenStacksFollowsEveryFrameAndTheLoopSettlesWhatIsOpen) {
  std::vector<ProgCommand> literals(6, Rec(kRecLiteral, 0));
  Load({{0, ProgSub{0, "", 0, {}, literals}}, {5, ProgSub{5, "Callee", 0, {}, literals}}});
  int32_t delivered = 0;
  const auto count = [](const char* where, size_t expected) {
    EXPECT_EQ(post_frames_detail::openStacks, expected) << where;
    EXPECT_EQ(StacksOpenOnTheCallStack(), expected) << where;
  };
  const auto enterCallee = [] {
    auto frame = std::make_shared<PostProgFunction>();
    frame->segment = &PostFormPtr()->code.at(5);
    EnterFrame(frame);
  };
  const auto openComplete = [&delivered] {
    OpenMathStack([&delivered](PostMathStack& s) {
      s.PopResult();
      ++delivered;
    });
    PushPassthroughItem();
    PushMathOperand(MathVal{2.5, nullptr});
  };
  count("loaded", 0);
  OpenLogicStack([](PostLogicStack&) {});
  OpenMathStack([](PostMathStack&) {});
  count("root opened two", 2);
  enterCallee();  // shares the root's numeric stacks, fresh logic stacks
  count("called", 2);
  OpenLogicStack([](PostLogicStack&) {});
  count("callee opened one", 3);
  ASSERT_TRUE(LeaveFrame());  // the callee's frame goes, its open stack with it
  count("returned", 2);
  GetCurFrame()->mathStacks->pop_back();
  count("popped", 1);
  GetCurFrame()->logicStacks->clear();
  count("cleared", 0);

  openComplete();
  count("complete, not yet settled", 1);
  ProcessFile();
  EXPECT_EQ(delivered, 1);
  count("settled after the record", 0);

  PostFormPtr()->CompiledOptions.prefixLogicalOperators = true;
  openComplete();
  enterCallee();  // fresh numeric stacks: the root's complete one waits beneath
  count("caller's stack beneath the callee", 1);
  ProcessFile();
  EXPECT_EQ(delivered, 1) << "the callee has no stack of its own";
  count("still beneath", 1);
  ASSERT_TRUE(LeaveFrame());
  ProcessFile();
  EXPECT_EQ(delivered, 2);
  count("settled in the caller", 0);

  OpenLogicStack([](PostLogicStack&) {});
  openComplete();
  enterCallee();
  OpenMathStack([](PostMathStack&) {});
  count("three open in two frames", 3);
  ClearCallStack();
  EXPECT_EQ(post_frames_detail::openStacks, 0u) << "cleared call stack";
}

std::vector<std::string>& UsageRows() {
  static std::vector<std::string> rows;
  return rows;
}
void UsageRecorder(int16_t category, const char* name, const char* value) {
  UsageRows().push_back(std::to_string(category) + "|" + name + "|" + value);
}
void UsageConsent(int32_t*) {}

TEST_F(RecordLoop, TheBuiltinsARunCalledGoToTheUsageStatisticsAndAreForgotten) {
  Load({{0, ProgSub{0, "", 0, {},
                    {Rec(kRecCommand, 1), Rec(kRecCommand, 9), Rec(kRecCommand, 10), Rec(kRecCommand, 9),
                     Rec(kRecNumber, 3)}}}});
  RunToEnd();
  // Without recording the sets are emptied all the same.
  SendAnonCommandData();
  EXPECT_TRUE(CalledIds().commands.empty());

  ::setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
  UsageStatsHooks hooks;
  hooks.getNamedCallback = [](const char* name, void** proc) {
    const std::string n = name;
    if (n == "QVUserStats") *proc = reinterpret_cast<void*>(&UsageRecorder);
    else if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(&UsageConsent);
    else return -1;
    return 0;
  };
  SetUsageStatsHooks(hooks);
  InitUsageStatistics();
  UsageRows().clear();
  CalledIds().commands = {1, 9, 10};
  CalledIds().numbers = {3};
  SendAnonCommandData();
  EXPECT_EQ(UsageRows(), (std::vector<std::string>{"12|Commands Called|0206", "12|Booleans Called|None",
                                                   "12|Numbers Called|08", "12|Strings Called|None"}));
  EXPECT_TRUE(CalledIds().numbers.empty());
  SetUsageStatsHooks({});
  ResetUsageStatistics();
  ::unsetenv("QV_RECORD_DONT_SEND_AUS");
}

TEST(IdSets, EncodeAsAHexBitMapAndDecodeBack) {
  const struct {
    std::set<int32_t> ids;
    const char* text;
  } cases[] = {
      {{1, 9, 10}, "0206"}, {{}, "None"},     {{0}, "01"},        {{7}, "80"},
      {{8}, "0001"},        {{-3}, "None"},   {{-3, 2}, "04"},    {{15, 16}, "008001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeIdSet(c.ids), c.text);
    std::set<int32_t> kept;
    for (int32_t id : c.ids)
      if (id >= 0) kept.insert(id);
    EXPECT_EQ(DecodeIdSet(c.text), kept) << c.text;
    EXPECT_TRUE(IdSetMatchesText(kept, c.text)) << c.text;
  }
  EXPECT_EQ(DecodeIdSet("1"), std::set<int32_t>{0});  // a last single character alone
  EXPECT_FALSE(IdSetMatchesText({1, 9}, "0206"));
}

TEST(RecordTypes, NamesByType) {
  const struct {
    int32_t type;
    const char* name;
  } cases[] = {{0, "Command"},           {1, "Boolean"},          {4, "Literal"},
               {6, "Jump"},              {7, "Numeric Constant"}, {8, "Boolean Constant"},
               {9, "Formated Number"},   {10, "Formated Function"}, {11, "Format Index"},
               {12, "Other"},            {13, "Unknown"},         {-1, "Unknown"}};
  for (const auto& c : cases) EXPECT_STREQ(RecordTypeName(c.type), c.name) << c.type;
}

}  // namespace
