// One feature on: the feature states 12, 16, 17 and 18 hand their records on. Every reader must
// see what copying 16 into 12, 17 into 16 and 18 into 17 gave it: checked against a copy model of
// all 35 states, and over the walks of a replayed part (a contour, the holes of a drilling and a
// stored canned path), state by state before and after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "document/operations.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/flow/step_records.h"
#include "post/tests/fresh_post_state.h"
#include "post/tests/post_error_of.h"
#include "post/tests/output/output_fixture.h"

namespace {

using steprecords::ExpectSameRecord;
using steprecords::MarkedRecord;

using Model = std::array<AxisStateRecord, kStepStateCount>;

// What the feature step did before the records changed hands: three copies.
void ShiftByCopies(Model& m) {
  m[12] = m[16];
  m[16] = m[17];
  m[17] = m[18];
}

// Every state against the model, read as the post reads them: filled or not, the record through
// GetStepState where reading cannot fill it, and the saved copies of 15 to 34 (empty ones too,
// with what a reset carried over).
void ExpectStatesAsModel(const Model& m) {
  for (int32_t n = 0; n < kStepStateCount; ++n) {
    SCOPED_TRACE("state " + std::to_string(n));
    ASSERT_EQ(IsStepStateFilled(n), HasAxisValues(m[size_t(n)]));
    if (HasAxisValues(m[size_t(n)])) ExpectSameRecord(GetStepState(n), m[size_t(n)]);
  }
  std::vector<AxisStateRecord> saved;
  SaveStepStates(saved);
  ASSERT_EQ(saved.size(), 20u);
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE("saved state " + std::to_string(15 + i));
    ExpectSameRecord(saved[i], m[15 + i]);
  }
}

class FeatureStepShift : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    ClearStepStates();
    ResetPostFlowState();
    ResetBuiltinState();
  }
  void TearDown() override {
    ClearStepStates();
    ResetPostFlowState();
    ResetBuiltinState();
    posttest::ResetPostToFreshState();
  }
  // Every state filled with a record of its own, in the slots and in the model alike.
  static void FillAll(Model& m, int seed) {
    for (int32_t n = 0; n < kStepStateCount; ++n) {
      m[size_t(n)] = MarkedRecord(seed + n);
      SetStepState(n, m[size_t(n)]);
    }
  }
  static void Reset(Model& m, int32_t n) {
    m[size_t(n)].Reset();
    ResetStepState(n);
  }
  // A plain record the axis model can enter.
  static AxisStateRecord Plain(double step) {
    AxisStateRecord r;
    r.axisValues.push_back({"X", step});
    r.stepNumber = step;
    r.op = OpInstID{1, 1};
    return r;
  }
};

}  // namespace

TEST_F(FeatureStepShift, EveryStateReadsAsAfterTheCopies) {
  // Which feature states stand empty before the steps, and how many steps follow each other.
  struct Case {
    const char* name;
    std::vector<int32_t> empty;
    int steps;
  };
  const Case cases[] = {
      {"all filled, one step", {}, 1},
      {"all filled, four steps", {}, 4},
      {"12 empty", {12}, 2},
      {"16 empty", {16}, 1},
      {"17 empty", {17}, 3},
      {"16 and 17 empty", {16, 17}, 2},
      {"18 empty", {18}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStepStates();
    PostOpActive = true;  // state 0 is read as itself
    Model m;
    FillAll(m, 1);
    for (int32_t n : c.empty) Reset(m, n);
    for (int step = 0; step < c.steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      ShiftFeatureStepStates();
      ShiftByCopies(m);
      ExpectStatesAsModel(m);
      // The next step brings a new 18, as the walk does.
      m[18] = MarkedRecord(100 + step);
      SetStepState(18, m[18]);
    }
    // Each state still has a record of its own: writing one changes no other.
    for (int32_t n : {12, 16, 17, 18}) {
      m[size_t(n)] = MarkedRecord(200 + n);
      SetStepState(n, m[size_t(n)]);
      ExpectStatesAsModel(m);
    }
    ASSERT_TRUE(MarkStepStateFlagB(16));
    m[16].flagB = 1;
    ExpectStatesAsModel(m);
  }
}

TEST_F(FeatureStepShift, EveryWayToTheNewFeatureStatesFindsWhatTheCopiesLeft) {
  // Right after a step, each way of reading or writing 17 and 18 (and one more step), then every
  // state against the copy model: 18 reads as the old 18, whichever way comes first.
  struct Access {
    const char* name;
    void (*real)();
    void (*model)(Model& m);
  };
  static const AxisStateRecord other = MarkedRecord(77);
  const Access accesses[] = {
      {"read 18", [] { (void)GetStepState(18); }, [](Model&) {}},
      {"ask whether 18 is filled", [] { (void)IsStepStateFilled(18); }, [](Model&) {}},
      {"the flow's read of 18", [] { (void)FlowStepState(18); }, [](Model&) {}},
      {"the services' read of 18", [] { (void)GetStepperPostServices().stepState(18); }, [](Model&) {}},
      {"save", [] {
         std::vector<AxisStateRecord> saved;
         SaveStepStates(saved);
       },
       [](Model&) {}},
      {"copy 18 to 30", [] { CopyStepState(18, 30); }, [](Model& m) { m[30] = m[18]; }},
      {"compare 18 with 17", [] { EXPECT_TRUE(SameStepState(18, 17)); }, [](Model&) {}},
      {"reset 18", [] { ResetStepState(18); }, [](Model& m) { m[18].Reset(); }},
      {"mark 18", [] { MarkStepStateFlagB(18); }, [](Model& m) { m[18].flagB = 1; }},
      {"mark 17", [] { MarkStepStateFlagA(17); }, [](Model& m) { m[17].flagA = 1; }},
      {"write 17", [] { SetStepState(17, other); }, [](Model& m) { m[17] = other; }},
      {"reset 17", [] { ResetStepState(17); }, [](Model& m) { m[17].Reset(); }},
      {"write through the flow's 17", [] { FlowStepState(17).stepNumber = 9; }, [](Model& m) { m[17].stepNumber = 9; }},
      {"write 18 whole", [] { SetStepState(18, other); }, [](Model& m) { m[18] = other; }},
      {"copy 17 to 18", [] { CopyStepState(17, 18); }, [](Model& m) { m[18] = m[17]; }},
      {"restore", [] {
         std::vector<AxisStateRecord> saved;
         SaveStepStates(saved);
         saved[17 - 15].stepNumber = 5;
         RestoreStepStates(saved);
       },
       [](Model& m) { m[17].stepNumber = 5; }},
      {"another step", [] { ShiftFeatureStepStates(); }, [](Model& m) { ShiftByCopies(m); }},
      {"clear", [] { ClearStepStates(); }, [](Model& m) { m.fill(AxisStateRecord{}); }},
  };
  InstallStepStateHooks();
  for (const Access& a : accesses) {
    SCOPED_TRACE(a.name);
    ClearStepStates();
    PostOpActive = true;  // state 0 is read as itself
    Model m;
    FillAll(m, 5);
    ShiftFeatureStepStates();
    ShiftByCopies(m);
    a.real();
    a.model(m);
    ExpectStatesAsModel(m);
    // Written afterwards, 17 and 18 are still records of their own.
    m[17].stepNumber = 123;
    SetStepState(17, m[17]);
    ExpectStatesAsModel(m);
  }
  SetStepperPostServices({});
}

TEST_F(FeatureStepShift, AResetAfterAnyOtherWayToTheStateResetsIt) {
  // A state reset, reached some way, and reset again: as two plain resets around the same access.
  // A reset that is known to change nothing may be left out, and only then.
  struct Access {
    const char* name;
    int32_t state;
    void (*real)(int32_t n);
    void (*model)(Model& m, int32_t n);
  };
  static const AxisStateRecord other = MarkedRecord(55);
  const Access accesses[] = {
      {"nothing", 21, [](int32_t) {}, [](Model&, int32_t) {}},
      {"reset again", 21, [](int32_t n) { ResetStepState(n); }, [](Model& m, int32_t n) { m[size_t(n)].Reset(); }},
      {"written", 21, [](int32_t n) { SetStepState(n, other); }, [](Model& m, int32_t n) { m[size_t(n)] = other; }},
      {"copied into", 30, [](int32_t n) { CopyStepState(17, n); },
       [](Model& m, int32_t n) { m[size_t(n)] = m[17]; }},
      {"written through the flow's reference", 20, [](int32_t n) { FlowStepState(n).stepNumber = 4; },
       [](Model& m, int32_t n) { m[size_t(n)].stepNumber = 4; }},
      {"filled by its rule from 17", 21, [](int32_t n) { (void)GetStepState(n); },
       [](Model& m, int32_t n) { m[size_t(n)] = m[17]; }},
      {"restored", 22, [](int32_t n) {
         std::vector<AxisStateRecord> saved;
         SaveStepStates(saved);
         saved[size_t(n - 15)] = other;
         RestoreStepStates(saved);
       },
       [](Model& m, int32_t n) { m[size_t(n)] = other; }},
      {"read only", 21, [](int32_t n) {
         (void)IsStepStateFilled(n);
         std::vector<AxisStateRecord> saved;
         SaveStepStates(saved);
       },
       [](Model&, int32_t) {}},
      {"handed 16's record by a step", 12, [](int32_t) {
         SetStepState(18, other);
         ShiftFeatureStepStates();
       },
       [](Model& m, int32_t) {
         m[18] = other;
         ShiftByCopies(m);
       }},
      {"handed 17's record by a step", 16, [](int32_t) {
         SetStepState(18, other);
         ShiftFeatureStepStates();
       },
       [](Model& m, int32_t) {
         m[18] = other;
         ShiftByCopies(m);
       }},
      {"handed 18's record by a step", 17, [](int32_t) { ShiftFeatureStepStates(); },
       [](Model& m, int32_t) { ShiftByCopies(m); }},
      {"cleared", 21, [](int32_t) { ClearStepStates(); }, [](Model& m, int32_t) { m.fill(AxisStateRecord{}); }},
  };
  for (const Access& a : accesses) {
    SCOPED_TRACE(a.name);
    ClearStepStates();
    PostOpActive = true;
    Model m;
    FillAll(m, 9);
    // The other feature states filled, the reset one holding marks a second reset would undo.
    Reset(m, a.state);
    a.real(a.state);
    a.model(m, a.state);
    Reset(m, a.state);
    ExpectStatesAsModel(m);
    EXPECT_EQ(EnteredStepState(), kNoStepState);
  }
}

TEST_F(FeatureStepShift, AStateChangedInPlaceEndsAsACopyChangedAndWrittenBack) {
  // Each case twice from the same table: read, change a copy and write it back, then the change
  // made in place; every state, and the entered one, must come out the same.
  struct Case {
    const char* name;
    int32_t state;
    bool opActive;  // false: state 0 reads as the program start (15)
    bool stepFirst;  // a feature step first, so that 18 waits for 17's content
    std::vector<int32_t> empty;
  };
  const Case cases[] = {
      {"a filled feature state", 17, true, false, {}},
      {"18 right after a step", 18, true, true, {}},
      {"17 right after a step", 17, true, true, {}},
      {"an empty state its rule fills from 17", 21, true, false, {21}},
      {"an empty state no rule fills", 12, true, false, {12}},
      {"a point-loop state", 20, true, false, {}},
      {"state 0 outside an operation", 0, false, false, {}},
  };
  const auto change = [](AxisStateRecord& r) {
    r.stepNumber = 42;
    r.flagA = 3;
    r.feat.feature.set_type(kFeatPoint);
    r.axisValues.push_back({"W", 1.5});
  };
  // One set of marks for both runs: the records share their stepping geometry and angle maps.
  Model marks;
  for (int32_t n = 0; n < kStepStateCount; ++n) marks[size_t(n)] = MarkedRecord(20 + n);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model want;
    int32_t wantEntered = 0;
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(inPlace ? "in place" : "by a copy");
      ClearStepStates();
      PostOpActive = true;
      Model m = marks;
      for (int32_t n = 0; n < kStepStateCount; ++n) SetStepState(n, m[size_t(n)]);
      for (int32_t n : c.empty) Reset(m, n);
      // The changed state is the entered one (entering 18 before the step leaves it waiting).
      const bool empty = std::find(c.empty.begin(), c.empty.end(), c.state) != c.empty.end();
      if (c.stepFirst && c.state == 18) EnterStepStateNow(18);
      if (c.stepFirst) ShiftFeatureStepStates();
      if (!(c.stepFirst && c.state == 18)) EnterStepStateNow(empty ? 17 : c.state);
      ASSERT_EQ(EnteredStepState(), empty ? 17 : c.state);
      PostOpActive = c.opActive;
      if (inPlace) {
        change(ChangeStepState(c.state));
      } else {
        AxisStateRecord rec = GetStepState(c.state);
        change(rec);
        SetStepState(c.state, rec);
      }
      PostOpActive = true;
      if (!inPlace) {
        for (int32_t n = 0; n < kStepStateCount; ++n)
          if (IsStepStateFilled(n)) want[size_t(n)] = GetStepState(n);
        std::vector<AxisStateRecord> saved;
        SaveStepStates(saved);
        for (size_t i = 0; i < saved.size(); ++i) want[15 + i] = saved[i];
        wantEntered = EnteredStepState();
        EXPECT_DOUBLE_EQ(GetStepState(c.state).stepNumber, 42);
      } else {
        ExpectStatesAsModel(want);
        EXPECT_EQ(EnteredStepState(), wantEntered);
      }
    }
  }
  // A state a stepper post may not ask for, and no state at all, fail as the copy's read fails.
  forceUseStepLoops = true;
  EXPECT_EQ(PostErrorOf([] { ChangeStepState(14); }), "Stepper post called invalid state");
  forceUseStepLoops = false;
  EXPECT_EQ(PostErrorOf([] { ChangeStepState(35); }), "Stepper post called invalid state");
}

TEST_F(FeatureStepShift, TheStateGroupsStillReachTheirOwnRecordsAfterSteps) {
  PostOpActive = true;  // state 0 is read as itself
  Model m;
  FillAll(m, 3);
  for (int step = 0; step < 3; ++step) {
    ShiftFeatureStepStates();
    ShiftByCopies(m);
  }
  // Saved and restored, the feature-level states come back as they were.
  std::vector<AxisStateRecord> saved;
  SaveStepStates(saved);
  ResetAllStepStates();
  for (AxisStateRecord& r : m) r.Reset();
  for (int32_t n = 0; n < kStepStateCount; ++n) ASSERT_FALSE(IsStepStateFilled(n)) << n;
  RestoreStepStates(saved);
  for (size_t i = 0; i < saved.size(); ++i) m[15 + i] = saved[i];
  ExpectStatesAsModel(m);
  // The feature reset empties 16, 17, 18 and the sub-step states, whichever records they hold.
  ShiftFeatureStepStates();
  ShiftByCopies(m);
  ResetFeatureStepStates();
  for (int32_t n : {16, 17, 18, 20, 19, 21, 1, 34}) m[size_t(n)].Reset();
  ExpectStatesAsModel(m);
  // A cleared table is a table of fresh records.
  ClearStepStates();
  for (AxisStateRecord& r : m) r = AxisStateRecord{};
  ExpectStatesAsModel(m);
}

TEST_F(FeatureStepShift, TheStatesThatTookARecordCountAsRefilled) {
  // The entered state before a step, and the one entered after it: 12, 16 and 17 were written,
  // so entering them again applies them; 18 and the others kept their content.
  struct Case {
    int32_t entered, after;
  };
  for (const Case& c : {Case{12, kNoStepState}, Case{16, kNoStepState}, Case{17, kNoStepState}, Case{18, 18},
                        Case{19, 19}, Case{15, 15}, Case{0, 0}}) {
    SCOPED_TRACE(c.entered);
    ClearStepStates();
    PostOpActive = true;
    for (int32_t n : {0, 12, 15, 16, 17, 18, 19}) SetStepState(n, Plain(n));
    EnterStepStateNow(c.entered);
    ASSERT_EQ(EnteredStepState(), c.entered);
    ShiftFeatureStepStates();
    EXPECT_EQ(EnteredStepState(), c.after);
    PostOpActive = false;
  }
}

namespace {

// The fixture's part with longer paths: a contour of five elements (a POINT among its lines)
// and a drilling of four holes.
class FeatureStepWalks : public PostFlowReplayTest {
 protected:
  void MakeOperations() override {
    OpWithPath(1, Contour(1, 0), 1,
               {Move(kFeatLine, {0, 0, -0.1}, {2, 0, -0.1}), Move(kFeatLine, {2, 0, -0.1}, {2, 2, -0.1}),
                Point({2, 2, -0.1}), Move(kFeatLine, {2, 2, -0.1}, {0, 2, -0.1}),
                Move(kFeatLine, {0, 2, -0.1}, {0, 0, -0.1})});
    OpWithPath(2, Drill(0, 0.1, 1.0), 1,
               {Point({1, 1, -0.5}), Point({4, 1, -0.5}), Point({4, 3, -0.5}), Point({1, 3, -0.5})});
  }
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    if (HasFatalFailure()) return;
    // A post that writes X, Y and Z of the flow's axis set.
    auto def = output_test::XYZPost();
    output_test::PE::PostFormPtr() = def;
    StartPostWalk();
  }
  void TearDown() override {
    EndPostWalk();
    output_test::PE::PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  static void OnOp(int16_t cur, int16_t prev) {
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{cur, 1};
    PrevGlobalOp() = PostOpInstance{prev, prev > 0 ? 1 : 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({prev, 1}, {cur, 1});
  }
  static AxisStateRecord Copy(int32_t n) {
    AxisStateRecord r;
    r = GetStepState(n);  // assigned, so that the element's head is taken along
    return r;
  }
};

enum class Walk { Contour, Holes, CannedPath };

}  // namespace

TEST_F(FeatureStepWalks, EachStepReadsAsTheCopiesGaveIt) {
  for (Walk walk : {Walk::Contour, Walk::Holes, Walk::CannedPath}) {
    SCOPED_TRACE(int(walk));
    StartPostWalk();
    switch (walk) {
      case Walk::Contour:
        OnOp(1, 0);
        GoToOpStart({0, 1}, {1, 1});
        break;
      case Walk::Holes:
        OnOp(2, 1);
        GoToOpStart({1, 1}, {2, 1});
        break;
      case Walk::CannedPath:
        OnOp(1, 0);
        StoreCannedPath({Move(kFeatLine, {1, 0, 0}, {1, 0, -1}), Move(kFeatLine, {1, 0, -1}, {5, 0, -1}),
                         Move(kFeatLine, {5, 0, -1}, {5, 0, 0}), Move(kFeatRapid, {5, 0, 0}, {1, 0, 0})});
        ASSERT_TRUE(SetCannedPathMode());
        break;
    }
    ResetToolpathIterator();
    ASSERT_TRUE(HasToolpathIterator());
    EXPECT_EQ(InCannedPathWalk(), walk == Walk::CannedPath);
    // A point loop's states stand beside the walk and stay as they are.
    SetSubStepStart(16);
    SetSubStepCurrent(17);
    const AxisStateRecord sub19 = Copy(19), sub20 = Copy(20);
    int steps = 0, ended = 0, fromMain = 0, points = 0;
    for (; IsStepStateFilled(18) && steps < 20; ++steps) {
      SCOPED_TRACE("step " + std::to_string(steps));
      const AxisStateRecord was16 = Copy(16), was17 = Copy(17), was18 = Copy(18);
      const FlowPos mainAt = PostMainItr()->CurPos();
      ASSERT_TRUE(ToolpathIteratorNext());
      // 12 and 16 as the copies left them; a hole stands alone, its POINT before it as well.
      ExpectSameRecord(GetStepState(12), was16);
      AxisStateRecord want17 = was18;
      if (walk == Walk::Holes) want17.feat.feature.set_type(kFeatPoint);
      ExpectSameRecord(GetStepState(17), want17);
      ExpectSameRecord(GetStepState(16), want17.feat.feature.type == kFeatPoint ? want17 : was17);
      // 18: the main iterator's next event, the next element of the canned path built on what 18
      // held, or at the end what a reset of it carried over.
      if (!IsStepStateFilled(18)) {
        AxisStateRecord reset = was18;
        reset.Reset();
        std::vector<AxisStateRecord> saved;
        SaveStepStates(saved);
        ExpectSameRecord(saved[18 - 15], reset);
        ++ended;
      } else if (walk == Walk::CannedPath) {
        const AxisStateRecord& now = GetStepState(18);
        AxisStateRecord want = was18;
        want.axisValues = now.axisValues;
        want.feat = now.feat;
        want.stepNumber = was18.stepNumber + 0.2;
        want.position.StepEnd = was18.position.StepEnd + 0.2;
        want.partDirChanged = want.toolDirChanged = want.partSpeedChanged = want.toolSpeedChanged = 0;
        ExpectSameRecord(now, want);
        EXPECT_TRUE(SameFlowPos(mainAt, PostMainItr()->CurPos())) << "the main iterator stays";
      } else {
        ExpectSameRecord(GetStepState(18), PostMainItr()->CurState());
        ++fromMain;
      }
      if (walk == Walk::Contour && was18.feat.feature.type == kFeatPoint) ++points;
      EXPECT_FALSE(IsStepStateFilled(21));
      ExpectSameRecord(GetStepState(19), sub19);
      ExpectSameRecord(GetStepState(20), sub20);
    }
    EXPECT_EQ(ended, 1) << "every walk reaches its end";
    EXPECT_GE(steps, 3);
    EXPECT_EQ(fromMain, walk == Walk::CannedPath ? 0 : steps - 1);
    if (walk == Walk::Contour) EXPECT_EQ(points, 1);
    EXPECT_FALSE(ToolpathIteratorNext());
    ClearToolpathIteratorState();
  }
}

TEST_F(FeatureStepWalks, AWalkStartedAgainAfterStepsReadsAsAfterTheCopies) {
  // Start, step, restart from the section's start and step again: the restart writes 12, 16, 17
  // and 18 through whatever records the steps left them.
  OnOp(1, 0);
  GoToOpStart({0, 1}, {1, 1});
  ResetToolpathIterator();
  const AxisStateRecord first12 = Copy(12), first16 = Copy(16), first17 = Copy(17), first18 = Copy(18);
  ASSERT_TRUE(ToolpathIteratorNext());
  const AxisStateRecord second16 = Copy(16), second17 = Copy(17), second18 = Copy(18);
  ResetToolpathIterator();
  ExpectSameRecord(GetStepState(12), first12);
  ExpectSameRecord(GetStepState(16), first16);
  ExpectSameRecord(GetStepState(17), first17);
  ExpectSameRecord(GetStepState(18), first18);
  ASSERT_TRUE(ToolpathIteratorNext());
  ExpectSameRecord(GetStepState(12), first16);
  ExpectSameRecord(GetStepState(16), second16);
  ExpectSameRecord(GetStepState(17), second17);
  ExpectSameRecord(GetStepState(18), second18);
  // The restart state is the current feature, copied.
  PostLoopKind = 6;
  SaveRestartState();
  const AxisStateRecord restart = Copy(9);
  EXPECT_EQ(restart.stepNumber, second17.stepNumber);
  ASSERT_TRUE(ToolpathIteratorNext() || !IsStepStateFilled(18));
  EXPECT_EQ(GetStepState(9).stepNumber, restart.stepNumber);
  PostLoopKind = 0;
}
