// Program iterators through the plug-in exports: the versioned reset record and what each version
// sets, the choice of operations and run kind, stepping to the end, the options between steps,
// axes by name, turret-group aliases and axis links, on the shipped machines.
#include "plugins/api/progitr/api_prog_itr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "display/playback/render_callbacks.h"
#include "machine/progitr/flow_itr.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/regions/part_mach_pref.h"
#include "plugins/api/api_op_support.h"

using namespace replaytest;

namespace {

// ---- The record alone ----

// Every field set to a value other than its default, so that a field the version does not read
// shows its default.
ProgItrResetOptions FullRecord(int32_t version) {
  ProgItrResetOptions r;
  // Filling every byte first means a field added to the record but not assigned below holds 0x5A
  // bytes rather than a plausible zero. The fill has to come before the assignments, which it
  // would otherwise wipe out.
  std::memset(&r, 0x5A, sizeof r);
  r.Version = version;
  r.AllOps = 1;
  r.OpNum = 7;
  r.ExpandDrillOps = 2;
  r.PreferCannedPath = 3;
  r.PreferEdgePath = 4;
  // The callback addresses are invented and each is different, so a mix-up between two pointer
  // fields shows. The tests that use this record only copy and compare them; passing it to a reset
  // would make the iterator hold uncallable functions.
  r.DrillExpandFunc = reinterpret_cast<qv_prog_itr_drill_expand_proc>(0x1000);
  r.TrackTime = 5;
  r.MaxFeedLength = 1.5;
  r.MaxRapidLength = 2.5;
  r.MaxThreadRevs = 3.5;
  r.MinTCIndexFrames = 6;
  r.NumFlows = 2;
  // The record stores only the pointer to the list, so the array is static to outlive this
  // function's return.
  static const int32_t flows[2] = {2, 1};
  r.Flows = flows;
  r.OpPlaceHolders = 8;
  r.MaxFeedPartAngle = 4.5;
  r.MaxRapidPartAngle = 5.5;
  r.MaxFeedMachAngle = 6.5;
  r.MaxRapidMachAngle = 7.5;
  r.FlowCallBack = reinterpret_cast<qv_prog_itr_flow_proc>(0x2000);
  r.NoLinearLimits = 9;
  r.DrillCycleFunc = reinterpret_cast<qv_prog_itr_drill_cycle_proc>(0x3000);
  r.AxisStateFunc = reinterpret_cast<qv_prog_itr_axis_state_proc>(0x4000);
  r.MaxCustomLength = 8.5;
  r.MaxCustomAngle = 9.5;
  r.ReportErrors = 10;
  r.SingularityLinkTol = 0.25;
  // This field and CopyToolpaths default to 1, so here zero is the value that differs from the
  // default.
  r.LazyIJKSolutions = 0;
  r.CopyToolpaths = 0;
  r.KeepIJKSolutions = 11;
  r.WPTransfer = 12;
  r.ReportInterOpEvents = 13;
  r.AxisStateFunc2 = reinterpret_cast<qv_prog_itr_axis_state2_proc>(0x5000);
  r.ResetFunc = reinterpret_cast<qv_prog_itr_reset_proc>(0x6000);
  r.ReportStateElems = 14;
  r.OpInstances = 15;
  r.MaxOnPartRapidLength = 10.5;
  r.MaxOnPartRapidPartAngle = 11.5;
  r.MaxOnPartRapidMachAngle = 12.5;
  return r;
}

// Reads a field's raw bytes as a number so that one loop can compare them all: 8 bytes are taken
// as a double and any other size as an int32. Callback pointers are also 8 bytes and must not come
// through here. The copy by memcpy avoids alignment and aliasing trouble.
double AsNumber(const void* p, size_t size) {
  if (size == 8) {
    double d;
    std::memcpy(&d, p, 8);
    return d;
  }
  int32_t i;
  std::memcpy(&i, p, 4);
  return i;
}

// One row for each field of the record. The test finds the field by its byte offset and expects
// the given value from the first version that reads it onward, and the default before that.
struct FieldCase {
  const char* name;
  size_t offset, size;
  int32_t from;       // first version that reads it
  double given, dflt;  // the value FullRecord gives; the default
  // Size alone cannot tell a pointer from a double, so pointer fields are marked and converted
  // separately.
  bool pointer = false;
};

// Rows follow the layout of the record, not the order of versions: MaxThreadRevs lies among the
// version 5 fields yet is read only from 22. Flows has no row because its value is the address of
// an array; the test checks it apart. A new field needs a value in FullRecord that differs from
// its default, or its row proves nothing.
const FieldCase kFields[] = {
    {"AllOps", offsetof(ProgItrResetOptions, AllOps), 4, 1, 1, 0},
    {"OpNum", offsetof(ProgItrResetOptions, OpNum), 4, 2, 7, 0},
    {"ExpandDrillOps", offsetof(ProgItrResetOptions, ExpandDrillOps), 4, 3, 2, 0},
    {"PreferCannedPath", offsetof(ProgItrResetOptions, PreferCannedPath), 4, 3, 3, 0},
    {"PreferEdgePath", offsetof(ProgItrResetOptions, PreferEdgePath), 4, 3, 4, 0},
    {"DrillExpandFunc", offsetof(ProgItrResetOptions, DrillExpandFunc), 8, 4, 0x1000, 0, true},
    {"TrackTime", offsetof(ProgItrResetOptions, TrackTime), 4, 5, 5, 0},
    {"MaxFeedLength", offsetof(ProgItrResetOptions, MaxFeedLength), 8, 5, 1.5, -1},
    {"MaxRapidLength", offsetof(ProgItrResetOptions, MaxRapidLength), 8, 5, 2.5, -1},
    {"MaxThreadRevs", offsetof(ProgItrResetOptions, MaxThreadRevs), 8, 22, 3.5, -1},
    {"MinTCIndexFrames", offsetof(ProgItrResetOptions, MinTCIndexFrames), 4, 5, 6, 0},
    {"NumFlows", offsetof(ProgItrResetOptions, NumFlows), 4, 5, 2, 0},
    {"OpPlaceHolders", offsetof(ProgItrResetOptions, OpPlaceHolders), 4, 6, 8, 0},
    {"MaxFeedPartAngle", offsetof(ProgItrResetOptions, MaxFeedPartAngle), 8, 7, 4.5, -1},
    {"MaxRapidPartAngle", offsetof(ProgItrResetOptions, MaxRapidPartAngle), 8, 7, 5.5, -1},
    {"MaxFeedMachAngle", offsetof(ProgItrResetOptions, MaxFeedMachAngle), 8, 7, 6.5, -1},
    {"MaxRapidMachAngle", offsetof(ProgItrResetOptions, MaxRapidMachAngle), 8, 7, 7.5, -1},
    {"FlowCallBack", offsetof(ProgItrResetOptions, FlowCallBack), 8, 8, 0x2000, 0, true},
    {"NoLinearLimits", offsetof(ProgItrResetOptions, NoLinearLimits), 4, 8, 9, 0},
    {"DrillCycleFunc", offsetof(ProgItrResetOptions, DrillCycleFunc), 8, 9, 0x3000, 0, true},
    {"AxisStateFunc", offsetof(ProgItrResetOptions, AxisStateFunc), 8, 12, 0x4000, 0, true},
    {"MaxCustomLength", offsetof(ProgItrResetOptions, MaxCustomLength), 8, 13, 8.5, -1},
    {"MaxCustomAngle", offsetof(ProgItrResetOptions, MaxCustomAngle), 8, 13, 9.5, -1},
    {"ReportErrors", offsetof(ProgItrResetOptions, ReportErrors), 4, 14, 10, 0},
    {"SingularityLinkTol", offsetof(ProgItrResetOptions, SingularityLinkTol), 8, 15, 0.25, 0},
    {"LazyIJKSolutions", offsetof(ProgItrResetOptions, LazyIJKSolutions), 4, 16, 0, 1},
    {"CopyToolpaths", offsetof(ProgItrResetOptions, CopyToolpaths), 4, 16, 0, 1},
    {"KeepIJKSolutions", offsetof(ProgItrResetOptions, KeepIJKSolutions), 4, 16, 11, 0},
    {"WPTransfer", offsetof(ProgItrResetOptions, WPTransfer), 4, 17, 12, 0},
    {"ReportInterOpEvents", offsetof(ProgItrResetOptions, ReportInterOpEvents), 4, 18, 13, 0},
    {"AxisStateFunc2", offsetof(ProgItrResetOptions, AxisStateFunc2), 8, 18, 0x5000, 0, true},
    {"ResetFunc", offsetof(ProgItrResetOptions, ResetFunc), 8, 19, 0x6000, 0, true},
    {"ReportStateElems", offsetof(ProgItrResetOptions, ReportStateElems), 4, 20, 14, 0},
    {"OpInstances", offsetof(ProgItrResetOptions, OpInstances), 4, 21, 15, 0},
    {"MaxOnPartRapidLength", offsetof(ProgItrResetOptions, MaxOnPartRapidLength), 8, 22, 10.5, -1},
    {"MaxOnPartRapidPartAngle", offsetof(ProgItrResetOptions, MaxOnPartRapidPartAngle), 8, 22, 11.5, -1},
    {"MaxOnPartRapidMachAngle", offsetof(ProgItrResetOptions, MaxOnPartRapidMachAngle), 8, 22, 12.5, -1},
};

}  // namespace

TEST(ProgItrResetRecord, EachVersionReadsItsFieldsAndDefaultsTheRest) {
  for (int32_t v = 1; v <= 22; ++v) {
    const ProgItrResetOptions in = FullRecord(v);
    // It has no initializer, so the defaults expected below must have been written by
    // ReadResetRecord itself.
    ProgItrResetOptions out;
    ASSERT_TRUE(qvprogitr::ReadResetRecord(in, out)) << v;
    EXPECT_EQ(out.Version, v);
    for (const FieldCase& c : kFields) {
      const unsigned char* at = reinterpret_cast<const unsigned char*>(&out) + c.offset;
      double got;
      if (c.pointer) {
        uintptr_t p;
        // The pointer is compared as a double too, which is exact for addresses as small as 0x1000
        // to 0x6000.
        std::memcpy(&p, at, 8);
        got = double(p);
      } else {
        got = AsNumber(at, c.size);
      }
      // For version 4, for example, DrillExpandFunc (from 4) must read 0x1000, while TrackTime
      // (from 5) must read 0 although the input holds 5.
      EXPECT_EQ(got, v >= c.from ? c.given : c.dflt) << "version " << v << " " << c.name;
    }
    // The flow list goes with the count.
    EXPECT_EQ(out.Flows != nullptr, v >= 5) << v;
  }
}

TEST(ProgItrResetRecord, VersionsOutsideOneToTwentyTwoAreRefused) {
  // 0 and 23 lie just outside the range on either side; the other two stand for negative and far
  // too large versions.
  for (int32_t v : {0, 23, -1, 1000}) {
    ProgItrResetOptions out{};
    // A marker in the caller's record: a refusal must come before any default or field is written
    // to it.
    out.OpNum = 99;
    EXPECT_FALSE(qvprogitr::ReadResetRecord(FullRecord(v), out)) << v;
    EXPECT_EQ(out.OpNum, 99) << "nothing written";
  }
}

TEST(ProgItrResetRecord, AShortRecordIsReadNoFurtherThanItsVersionReaches) {
  // A version-5 record ends with its flow list at 72; a version-8 one with its linear-limit flag
  // at 128. Held in blocks of exactly that size, any read beyond shows under the address checks.
  struct Case {
    int32_t version;
    size_t size;
  };
  // Each size is where the last field of that version ends. Version 1 has two 4-byte words, so 8;
  // version 2 adds OpNum, 12; version 3 adds three more flags, 24; version 5 ends with an 8-byte
  // pointer at 72, so 80; version 8 ends with a 4-byte flag at 128, so 132.
  for (const Case& c : {Case{1, 8}, Case{2, 12}, Case{3, 24}, Case{5, 80}, Case{8, 132}}) {
    const ProgItrResetOptions full = FullRecord(c.version);
    // The block comes from the heap at its exact size, since a full record on the stack would hide
    // a read past the version's end.
    auto* block = static_cast<unsigned char*>(std::malloc(c.size));
    std::memcpy(block, &full, c.size);
    ProgItrResetOptions out;
    EXPECT_TRUE(qvprogitr::ReadResetRecord(*reinterpret_cast<const ProgItrResetOptions*>(block), out)) << c.version;
    // In the version 5 and 8 blocks this field lies at 56, inside the block, and holds 3.5; it
    // must still come out as -1 because only version 22 reads it.
    EXPECT_EQ(out.MaxThreadRevs, -1.0);
    std::free(block);
  }
}

namespace {
// Operation 0 is the answer for a flow with nothing to run. The test below only needs a non-null
// callback to put in the record.
void NoFlow(void*, int32_t, int32_t, qv_NextProgItrOpInfo* next) { next->op = 0; }
}  // namespace

TEST(ProgItrResetRecord, TheFlowOrderAndRunKindFollowTheCallbackTheOperationsAndTheInstances) {
  enum Maker { Default, CallBack, OneOp };
  struct Case {
    bool callback, allOps;
    int32_t opNum;
    bool instances;
    Maker maker;
    int32_t startMode;
    bool selectedOnly;
  };
  // The rows spell out an order of precedence. A callback wins over everything and gives start
  // mode 2. Next, AllOps gives the default order with mode 0, even when an operation number is
  // set. Next, a positive number runs that one operation. With number 0 the selected operations
  // run, in mode 0 with instances and mode 2 without. A negative number such as -4 is neither one
  // operation nor the selection.
  const Case cases[] = {
      {false, false, 0, false, Default, 2, true},   {false, false, 3, false, OneOp, 2, false},
      {false, true, 0, false, Default, 0, false},   {false, true, 3, false, Default, 0, false},
      {false, false, 0, true, Default, 0, true},    {false, false, 3, true, OneOp, 2, false},
      {false, true, 0, true, Default, 0, false},    {false, true, 3, true, Default, 0, false},
      {true, false, 0, false, CallBack, 2, false},  {true, false, 3, false, CallBack, 2, false},
      {true, true, 0, false, CallBack, 2, false},   {true, true, 3, true, CallBack, 2, false},
      {true, false, 0, true, CallBack, 2, false},   {false, false, -4, false, Default, 2, false},
  };
  for (const Case& c : cases) {
    ProgItrResetOptions r{};
    r.Version = 22;
    r.AllOps = c.allOps;
    r.OpNum = c.opNum;
    r.OpInstances = c.instances;
    r.FlowCallBack = c.callback ? &NoFlow : nullptr;
    const ProgItrSettings s = qvprogitr::SettingsFromRecord(r, nullptr);
    SCOPED_TRACE(testing::Message() << "callback " << c.callback << " all " << c.allOps << " op " << c.opNum
                                    << " instances " << c.instances);
    switch (c.maker) {
      case Default: EXPECT_FALSE(s.Maker); break;
      case CallBack:
        ASSERT_TRUE(s.Maker);
        // Comparing typeid of the object checks its exact dynamic type, so a class derived from
        // the expected maker would fail here.
        EXPECT_EQ(typeid(*s.Maker), typeid(CCallBackFlowItrMaker));
        break;
      case OneOp:
        ASSERT_TRUE(s.Maker);
        EXPECT_EQ(typeid(*s.Maker), typeid(OneOpItrMaker));
        break;
    }
    EXPECT_EQ(s.StartMode, c.startMode);
    EXPECT_EQ(s.SelectedOnly != 0, c.selectedOnly);
    // The instance flag passes through unchanged whatever maker was chosen.
    EXPECT_EQ(s.UseOpInstances != 0, c.instances);
  }
}

TEST(ProgItrResetRecord, EachFlagOfTheRecordSetsItsOwnSwitchOfTheIterator) {
  // Pointers to members let a row pair a record field with the iterator switch it drives, so the
  // loop can set one and read the other without code for each flag.
  struct Case {
    const char* name;
    int32_t ProgItrResetOptions::*field;
    uint8_t ProgItrSettings::*sw;
  };
  const Case cases[] = {
      {"TrackTime", &ProgItrResetOptions::TrackTime, &ProgItrSettings::TrackTime},
      {"LazyIJKSolutions", &ProgItrResetOptions::LazyIJKSolutions, &ProgItrSettings::Switch1},
      {"CopyToolpaths", &ProgItrResetOptions::CopyToolpaths, &ProgItrSettings::Switch2},
      {"KeepIJKSolutions", &ProgItrResetOptions::KeepIJKSolutions, &ProgItrSettings::FastForward},
      {"ExpandDrillOps", &ProgItrResetOptions::ExpandDrillOps, &ProgItrSettings::ExpandDrillOps},
      {"PreferCannedPath", &ProgItrResetOptions::PreferCannedPath, &ProgItrSettings::PreferCannedPath},
      {"PreferEdgePath", &ProgItrResetOptions::PreferEdgePath, &ProgItrSettings::PreferEdgePath},
      {"ReportErrors", &ProgItrResetOptions::ReportErrors, &ProgItrSettings::ReportErrors},
      {"ReportInterOpEvents", &ProgItrResetOptions::ReportInterOpEvents, &ProgItrSettings::Switch9},
      {"OpPlaceHolders", &ProgItrResetOptions::OpPlaceHolders, &ProgItrSettings::Switch10},
      {"WPTransfer", &ProgItrResetOptions::WPTransfer, &ProgItrSettings::OpposedSpindleStart},
      {"ReportStateElems", &ProgItrResetOptions::ReportStateElems, &ProgItrSettings::Switch12},
      {"OpInstances", &ProgItrResetOptions::OpInstances, &ProgItrSettings::UseOpInstances},
      {"NoLinearLimits", &ProgItrResetOptions::NoLinearLimits, &ProgItrSettings::Switch15},
  };
  // Every switch is inspected for every flag, so a flag that also sets a second switch is caught.
  // MultiFlow is listed although no row drives it: it must stay 0 throughout.
  uint8_t ProgItrSettings::*all[] = {
      &ProgItrSettings::TrackTime,      &ProgItrSettings::Switch1,          &ProgItrSettings::Switch2,
      &ProgItrSettings::FastForward,    &ProgItrSettings::ExpandDrillOps,   &ProgItrSettings::PreferCannedPath,
      &ProgItrSettings::PreferEdgePath, &ProgItrSettings::MultiFlow,        &ProgItrSettings::ReportErrors,
      &ProgItrSettings::Switch9,        &ProgItrSettings::Switch10,         &ProgItrSettings::OpposedSpindleStart,
      &ProgItrSettings::Switch12,       &ProgItrSettings::UseOpInstances,   &ProgItrSettings::Switch15};
  for (const Case& c : cases) {
    // The record goes straight to SettingsFromRecord without ReadResetRecord, so no defaults are
    // filled in. LazyIJKSolutions and CopyToolpaths are therefore 0 here unless their own row sets
    // them.
    ProgItrResetOptions r{};
    r.Version = 22;
    r.AllOps = 1;  // no selection switch
    // The switch is expected to be exactly 1, so -3 shows that the value is turned into 0 or 1 and
    // not cut down to a byte.
    r.*c.field = -3;  // any non-zero value is true
    const ProgItrSettings s = qvprogitr::SettingsFromRecord(r, nullptr);
    for (auto sw : all) EXPECT_EQ(s.*sw, sw == c.sw ? 1 : 0) << c.name;
  }
}

// ---- Iterators over a part ----

namespace {

// Each call's handle and flow, in order. It is global because the callback is a plain function
// with no fixture to reach; SetUp empties it for each test.
std::vector<std::pair<void*, int32_t>> gFlowCalls;

// Operation 1 twice, as instances 1 and 2, on flow 1; nothing on any other flow.
void TwoInstances(void* handle, int32_t flow, int32_t first, qv_NextProgItrOpInfo* next) {
  // The function keeps no position of its own: when first is zero, next still holds the previous
  // answer and the following one is worked out from it. Flow 1 gets 1/1 on the first call, 1/2
  // after 1/1, and operation 0 after 1/2. That is why an iterator and its copy can both use it
  // without disturbing each other.
  gFlowCalls.emplace_back(handle, flow);
  if (flow != 1) {
    next->op = 0;
  } else if (first) {
    next->op = 1;
    next->instance = 1;
  } else if (next->op == 1 && next->instance == 1) {
    // Only the instance changes; op is still 1 from the previous answer.
    next->instance = 2;
  } else {
    next->op = 0;
  }
}

double gTolerance = 0.0037;
void Tolerance(PartMachiningPref& p) {
  // The defaults replace the whole structure, so the tolerance has to be set after them.
  p = DefaultPartMachiningPref();
  p.tolerance = gTolerance;
}

// Fixture for tests that drive a real iterator through the exports. It keeps every handle that
// Make returns and deletes them all at the end, so a test that creates a handle in another way
// must add it to handles_ itself, and must not delete one that is listed there.
class ProgItrApi : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    InstallApiFlowItrHooks();
    SetPartMachiningPrefLoader(&Tolerance);
    gFlowCalls.clear();
  }
  void TearDown() override {
    // The iterators go before the base class takes down the part and machine they run over.
    for (void* h : handles_) qv_ProgIteratorDelete(h);
    // The loader and the record applier are set through free functions, not on an iterator, so
    // without this they would still be in place for the next test.
    SetPartMachiningPrefLoader(nullptr);
    SetCallBackFlowRecordApplier(nullptr);
    ReplayTest::TearDown();
  }
  // One mill operation of ten unit lines at Z -1 on the 3-axis mill.
  void Mill() {
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    std::vector<CFeature> path;
    // The lines join end to end from X 0 to X 10, so the number of steps on the path follows
    // directly from the length limit.
    for (int i = 0; i < 10; ++i) path.push_back(Move(kFeatLine, {double(i), 0, -1}, {double(i + 1), 0, -1}));
    OpWithPath(1, Contour(1, 0), 1, path);
  }
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. If
  // creation fails, a null handle is listed, which the delete export accepts.
  void* Make() {
    void* h = nullptr;
    EXPECT_EQ(qv_GetProgIterator(&h), 0);
    EXPECT_NE(h, nullptr);
    handles_.push_back(h);
    return h;
  }
  // Zeroing leaves the length and angle limits at 0, not at their default of -1; the tests expect
  // 0 to limit nothing as well, giving one step for each unit line.
  static ProgItrResetOptions Record(int32_t version = 22) {
    ProgItrResetOptions r{};
    r.Version = version;
    r.AllOps = 1;
    r.TrackTime = 1;
    // Both default to 1, but from version 16 on they are read from the record, where the zeroing
    // above would have switched them off.
    r.LazyIJKSolutions = r.CopyToolpaths = 1;
    return r;
  }
  // Steps to the end; the number of steps.
  static int Run(void* h) {
    int n = 0;
    // The count also serves as a guard: an iterator that never reports its end stops the loop at
    // 100000 steps instead of hanging the test.
    while (qv_ProgIteratorNext(h) == 0 && ++n < 100000) {
    }
    return n;
  }
  // The number of steps the flow stands on a line of its operation's own toolpath.
  static int BodySteps(void* h, int32_t flow = 1) {
    int n = 0, guard = 0;
    // The handle is opaque to a plug-in; the tests look behind it to see state that the exports do
    // not show.
    ProgItr* itr = qvprogitr::ItrOf(h);
    while (qv_ProgIteratorNext(h) == 0 && ++guard < 100000) {
      const FlowInfo* f = itr->flow_info(flow);
      // Steps with another FeatState, such as the links around the operation, are passed over, so
      // the count depends on the path alone and not on how the machine approaches it.
      if (f && f->Active && f->FeatState == 0 && f->StepFeat.type == kFeatLine) ++n;
    }
    return n;
  }
  std::vector<void*> handles_;
};

}  // namespace

TEST_F(ProgItrApi, AResetRunsToTheEndAndFurtherStepsAnswerMinusTwo) {
  Mill();
  void* h = Make();
  // 9 is neither answer, so a call that returned 0 without writing the flag would be noticed.
  uint8_t done = 9;
  const ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ASSERT_EQ(qv_ProgIteratorDone(h, &done), 0);
  EXPECT_EQ(done, 0);
  // Ten unit lines, each one step with no limits.
  EXPECT_EQ(BodySteps(h), 10);
  ASSERT_EQ(qv_ProgIteratorDone(h, &done), 0);
  EXPECT_EQ(done, 1);
  // The end is a lasting state: asking again neither restarts the run nor changes the answer.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(qv_ProgIteratorNext(h), -2);
  double minutes = 0;
  ASSERT_EQ(qv_ProgIteratorTime(h, &minutes), 0);
  // The ten unit lines at the contour feed of 20 take half a minute at least.
  EXPECT_GE(minutes, 10.0 / 20.0 - 1e-9);
  double seconds = 0;
  // This call takes no iterator. It overwrites minutes with the program's end time, so the
  // comparison below is between its own two results and not with the run above.
  EXPECT_EQ(qv_GetProgEndTime(&minutes, &seconds), 0);
  EXPECT_DOUBLE_EQ(seconds, minutes * 60);
  EXPECT_EQ(qv_GetProgEndTime(nullptr, &seconds), -1);
}

TEST_F(ProgItrApi, ALengthLimitCutsEveryFeedLineIntoSteps) {
  Mill();
  void* h = Make();
  struct Case {
    double limit;
    int steps;  // ten unit lines: ceil(1 / limit) steps each
  };
  // With 0.3 a unit line needs ceil(3.33) = 4 steps, so 40 in all; with 2.0 the limit is longer
  // than the line, which stays whole, so 10. The same handle is reset for every case, so each
  // reset must also start the program over.
  for (const Case& c : {Case{-1.0, 10}, Case{0.5, 20}, Case{0.3, 40}, Case{2.0, 10}}) {
    ProgItrResetOptions r = Record();
    r.MaxFeedLength = c.limit;
    ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
    EXPECT_EQ(BodySteps(h), c.steps) << c.limit;
  }
  // Set between steps, the limit counts from the next step on.
  ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  // The record left the limit at 0, so the 40 steps counted below, four for each line, can only
  // come from this setter.
  ASSERT_EQ(qv_SetProgItrMaxFeedLength(h, 0.25), 0);
  double back = 0;
  ASSERT_EQ(qv_GetProgItrMaxFeedLength(h, &back), 0);
  EXPECT_EQ(back, 0.25);
  EXPECT_EQ(BodySteps(h), 40);
}

TEST_F(ProgItrApi, BadVersionsAndNullRecordsLeaveTheIteratorAsItWas) {
  Mill();
  void* h = Make();
  ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  // The iterator is moved off its start so that a refused reset which restarted it anyway would
  // show in the step count.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(qv_ProgIteratorNext(h), 0);
  ProgItr* itr = qvprogitr::ItrOf(h);
  const int32_t steps = itr->GetStepCount();
  for (int32_t v : {0, 23}) {
    ProgItrResetOptions bad = Record(v);
    EXPECT_EQ(qv_ProgIteratorReset(h, &bad), -2) << v;
  }
  EXPECT_EQ(qv_ProgIteratorReset(h, nullptr), -2);
  EXPECT_EQ(itr->GetStepCount(), steps);
  EXPECT_EQ(qv_ProgIteratorReset(nullptr, &r), -1);
  // A handle is the address of a slot that holds the iterator. A slot holding null is answered
  // like a null handle, with -1, while a bad record or out pointer on a good handle gives -2.
  ProgItr* none = nullptr;
  EXPECT_EQ(qv_ProgIteratorReset(&none, &r), -1);
  EXPECT_EQ(qv_ProgIteratorNext(nullptr), -1);
  uint8_t b = 0;
  EXPECT_EQ(qv_ProgIteratorDone(nullptr, &b), -1);
  EXPECT_EQ(qv_ProgIteratorDone(h, nullptr), -2);
  EXPECT_EQ(qv_ProgIteratorStateChange(h, nullptr), -2);
  EXPECT_EQ(qv_ProgIteratorTime(h, nullptr), -2);
  EXPECT_EQ(qv_GetProgIterator(nullptr), -2);
  EXPECT_EQ(qv_ProgIteratorDelete(nullptr), 0);
  // It starts non-null so the test can see that copying a null handle, which counts as success,
  // really writes null.
  void* copy = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_ProgIteratorCopy(nullptr, &copy), 0);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(ProgItrApi, TheOptionsOfTheRecordReadBackAfterTheReset) {
  Mill();
  void* h = Make();
  // A version-5 record that fills the word at 56 leaves the thread limit unset; version 22 sets it.
  ProgItrResetOptions r = Record(5);
  r.MaxThreadRevs = 2.0;
  r.SingularityLinkTol = 0.5;  // not read before version 15
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  double v = 0;
  ASSERT_EQ(qv_GetProgItrMaxThreadRevs(h, &v), 0);
  EXPECT_EQ(v, -1.0);
  ASSERT_EQ(qv_GetProgItrSingularityLinkTol(h, &v), 0);
  EXPECT_EQ(v, gTolerance) << "0.0 becomes the part's machining tolerance";
  r.Version = 22;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  // Nothing but the version number has changed since the first reset, yet now the thread limit and
  // the tolerance already in the record are read.
  ASSERT_EQ(qv_GetProgItrMaxThreadRevs(h, &v), 0);
  EXPECT_EQ(v, 2.0);
  ASSERT_EQ(qv_GetProgItrSingularityLinkTol(h, &v), 0);
  EXPECT_EQ(v, 0.5);
  // An explicit zero at version 22 is treated like the default, so a reset cannot ask for a link
  // tolerance of exactly zero.
  r.SingularityLinkTol = 0.0;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ASSERT_EQ(qv_GetProgItrSingularityLinkTol(h, &v), 0);
  EXPECT_EQ(v, gTolerance);

  // Flags read back 0 or 1; each setter changes its own flag only.
  struct Flag {
    const char* name;
    int32_t (*get)(void*, int32_t*);
    int32_t (*set)(void*, int32_t);
  };
  const Flag flags[] = {{"ExpandDrillOps", qv_GetProgItrExpandDrillOps, qv_SetProgItrExpandDrillOps},
                        {"PreferCannedPath", qv_GetProgItrPreferCannedPath, qv_SetProgItrPreferCannedPath},
                        {"PreferEdgePath", qv_GetProgItrPreferEdgePath, qv_SetProgItrPreferEdgePath},
                        {"ReportErrors", qv_GetProgItrReportErrors, qv_SetProgItrReportErrors}};
  for (const Flag& f : flags) {
    // 42 must read back as 1. All four flags are read after each set, so two exports that shared
    // one switch would show.
    ASSERT_EQ(f.set(h, 42), 0) << f.name;
    for (const Flag& g : flags) {
      int32_t x = 9;
      ASSERT_EQ(g.get(h, &x), 0);
      EXPECT_EQ(x, &g == &f ? 1 : 0) << f.name << " read as " << g.name;
    }
    // Back to 0 before the next row, which expects every flag but its own to be clear.
    ASSERT_EQ(f.set(h, 0), 0);
    // With both arguments null the answer is -1, so the handle is checked before the out pointer.
    EXPECT_EQ(f.get(nullptr, nullptr), -1);
    EXPECT_EQ(f.get(h, nullptr), -2);
  }
  // The limits each keep their own value.
  struct Limit {
    int32_t (*get)(void*, double*);
    int32_t (*set)(void*, double);
  };
  const Limit limits[] = {
      {qv_GetProgItrMaxFeedLength, qv_SetProgItrMaxFeedLength},
      {qv_GetProgItrMaxRapidLength, qv_SetProgItrMaxRapidLength},
      {qv_GetProgItrMaxOnPartRapidLength, qv_SetProgItrMaxOnPartRapidLength},
      {qv_GetProgItrMaxFeedPartAngle, qv_SetProgItrMaxFeedPartAngle},
      {qv_GetProgItrMaxRapidPartAngle, qv_SetProgItrMaxRapidPartAngle},
      {qv_GetProgItrMaxOnPartRapidPartAngle, qv_SetProgItrMaxOnPartRapidPartAngle},
      {qv_GetProgItrMaxFeedMachAngle, qv_SetProgItrMaxFeedMachAngle},
      {qv_GetProgItrMaxRapidMachAngle, qv_SetProgItrMaxRapidMachAngle},
      {qv_GetProgItrMaxOnPartRapidMachAngle, qv_SetProgItrMaxOnPartRapidMachAngle},
      {qv_GetProgItrMaxCustomLength, qv_SetProgItrMaxCustomLength},
      {qv_GetProgItrMaxCustomAngle, qv_SetProgItrMaxCustomAngle},
      {qv_GetProgItrMaxThreadRevs, qv_SetProgItrMaxThreadRevs},
      {qv_GetProgItrSingularityLinkTol, qv_SetProgItrSingularityLinkTol},
  };
  // All limits are written before the first is read, with distinct values from 100 to 112. Setting
  // and reading them one at a time would miss two limits that share storage.
  for (size_t i = 0; i < std::size(limits); ++i) ASSERT_EQ(limits[i].set(h, 100.0 + double(i)), 0);
  for (size_t i = 0; i < std::size(limits); ++i) {
    double x = 0;
    ASSERT_EQ(limits[i].get(h, &x), 0);
    EXPECT_EQ(x, 100.0 + double(i)) << i;
    EXPECT_EQ(limits[i].set(nullptr, 1.0), -1);
  }
  int32_t frames = 0;
  ASSERT_EQ(qv_SetProgItrMinTCIndexFrames(h, 4), 0);
  ASSERT_EQ(qv_GetProgItrMinTCIndexFrames(h, &frames), 0);
  EXPECT_EQ(frames, 4);
}

TEST_F(ProgItrApi, ARunThatKeepsNoTimeAnswersMinusTwoAndMinusOne) {
  Mill();
  void* h = Make();
  ProgItrResetOptions r = Record();
  r.TrackTime = 0;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  Run(h);
  double minutes = 5;
  // Both signs of missing time are checked: the call returns -2 and also replaces the 5 with -1.
  EXPECT_EQ(qv_ProgIteratorTime(h, &minutes), -2);
  EXPECT_EQ(minutes, -1.0);
}

TEST_F(ProgItrApi, AFlowListLeavesTheOtherFlowsInactiveFromTheStart) {
  UseMachine("millturn_2flow.mtk");
  MillTool(1, 1, 1);
  MillTool(2, 2, 1);
  OpWithPath(1, Blank(1, 0), 1, {Move(kFeatLine, {1, 0, 0.5}, {1, 0, -1})});
  OpWithPath(2, Blank(1, 0), 2, {Move(kFeatLine, {0.8, 0, 0.2}, {0.8, 0, -2})});
  void* h = Make();
  ProgItr* itr = qvprogitr::ItrOf(h);
  ASSERT_EQ(itr->flow_count(), 2);
  const int32_t onlyTwo[] = {2, 3};  // 3 is no flow of this machine
  ProgItrResetOptions r = Record();
  r.NumFlows = 2;
  r.Flows = onlyTwo;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  // Checked before any step: the reset itself applies the list, so flow 1 never gets a first
  // operation.
  EXPECT_FALSE(itr->flow_info(1)->Active);
  EXPECT_TRUE(itr->flow_info(2)->Active);
  bool flow1Moved = false;
  while (qv_ProgIteratorNext(h) == 0)
    if (itr->flow_info(1)->Active || itr->flow_info(1)->CurOp.id.op != 0) flow1Moved = true;
  EXPECT_FALSE(flow1Moved);
  // A count without a list runs every flow.
  r.Flows = nullptr;
  // NumFlows is still 2 here; only the pointer was cleared, and the count must then be ignored
  // rather than used to read a list.
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  EXPECT_TRUE(itr->flow_info(1)->Active);
  EXPECT_TRUE(itr->flow_info(2)->Active);
}

TEST_F(ProgItrApi, AFlowCallbackSuppliesTwoInstancesAndACopyCallsWithItsOwnHandle) {
  Mill();
  void* h = Make();
  ProgItrResetOptions r = Record();
  r.AllOps = 0;
  r.FlowCallBack = &TwoInstances;
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  // No step has been taken yet, so the reset itself already asks the callback for operations, and
  // with the right handle.
  ASSERT_FALSE(gFlowCalls.empty());
  for (const auto& [handle, flow] : gFlowCalls) EXPECT_EQ(handle, h) << "the plug-in's own handle";
  ProgItr* itr = qvprogitr::ItrOf(h);
  std::vector<int32_t> instances;
  int n = 0;
  void* copy = nullptr;
  while (qv_ProgIteratorNext(h) == 0 && ++n < 100000) {
    const FlowInfo* f = itr->flow_info(1);
    // An instance lasts for many steps, so its number is noted only when it differs from the last
    // one noted.
    if (f->Active && f->CurOp.id.op == 1 && (instances.empty() || instances.back() != f->CurOp.id.inst)) {
      instances.push_back(f->CurOp.id.inst);
      // The copy is made at the first step of instance 1, while instance 2 is still to come; the
      // copy must therefore go through both.
      if (instances.size() == 1) {
        ASSERT_EQ(qv_ProgIteratorCopy(h, &copy), 0);
        ASSERT_NE(copy, nullptr);
        handles_.push_back(copy);
      }
    }
  }
  EXPECT_EQ(instances, (std::vector<int32_t>{1, 2}));
  // The copy goes on by itself from where it was made, asking with its own handle.
  gFlowCalls.clear();
  // The original has finished and the call list was just emptied, so every call recorded from here
  // on belongs to the copy. An entry with the old handle would mean that the copy had kept its
  // source's.
  ProgItr* c = qvprogitr::ItrOf(copy);
  std::vector<int32_t> rest;
  while (qv_ProgIteratorNext(copy) == 0) {
    const FlowInfo* f = c->flow_info(1);
    if (f->Active && f->CurOp.id.op == 1 && (rest.empty() || rest.back() != f->CurOp.id.inst))
      rest.push_back(f->CurOp.id.inst);
  }
  EXPECT_EQ(rest, (std::vector<int32_t>{1, 2}));
  ASSERT_FALSE(gFlowCalls.empty());
  for (const auto& [handle, flow] : gFlowCalls) EXPECT_EQ(handle, copy);
  EXPECT_NE(qvprogitr::ItrSerial(c), qvprogitr::ItrSerial(itr));
}

TEST_F(ProgItrApi, AxesByNameTheirLimitsAndTheirLinks) {
  UseMachine("millturn_2flow.mtk");
  void* h = Make();
  ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ProgItr* itr = qvprogitr::ItrOf(h);
  // The axis names come from the loaded machine, so the test does not rely on what the machine
  // file calls them.
  auto& axes = itr->get_impl().AxisNodes;
  ASSERT_GE(axes.size(), 2u);
  const std::string first = axes.begin()->first, second = std::next(axes.begin())->first;

  ASSERT_EQ(qv_SetProgItrAxisVal(h, first.c_str(), 1.25), 0);
  double v = 0;
  ASSERT_EQ(qv_GetProgItrAxisVal(h, first.c_str(), &v), 0);
  EXPECT_EQ(v, 1.25);
  // Looking at the node itself shows that the setter moved the axis, and not merely a value that
  // the getter reads back.
  EXPECT_EQ(axes.begin()->second->state(), 1.25);
  ASSERT_EQ(qv_SetProgItrAxisMaxFeed(h, first.c_str(), 300), 0);
  ASSERT_EQ(qv_SetProgItrAxisMaxStep(h, first.c_str(), 0.125), 0);
  // The feed was set through the general axis function and is read here through the custom axis
  // one: both reach the same axis.
  ASSERT_EQ(qv_GetProgItrCustomAxisMaxFeed(h, first.c_str(), &v), 0);
  EXPECT_EQ(v, 300);
  ASSERT_EQ(qv_GetProgItrAxisMaxStep(h, first.c_str(), &v), 0);
  EXPECT_EQ(v, 0.125);
  EXPECT_EQ(qv_GetProgItrAxisVal(h, first.c_str(), nullptr), 0) << "the out value may be null";
  EXPECT_EQ(qv_GetProgItrAxisVal(h, "NO SUCH AXIS", &v), -2);
  EXPECT_EQ(qv_SetProgItrAxisVal(h, "NO SUCH AXIS", 1), -2);
  // A missing name is answered like a missing handle, with -1; a name that matches no axis gives
  // -2.
  EXPECT_EQ(qv_GetProgItrAxisVal(h, nullptr, &v), -1);
  EXPECT_EQ(qv_GetProgItrAxisVal(nullptr, first.c_str(), &v), -1);
  // A custom axis is reached by either name.
  ASSERT_EQ(qv_AddProgItrCustomAxis(h, "KVU", 0, 0), 0);
  ASSERT_EQ(qv_SetProgItrCustomAxisVal(h, "KVU", 4.5), 0);
  ASSERT_EQ(qv_GetProgItrAxisVal(h, "KVU", &v), 0);
  EXPECT_EQ(v, 4.5);

  // Links: a chain of the listed axes; any mode above 2 links as 3.
  const char* pair[] = {first.c_str(), second.c_str()};
  EXPECT_EQ(qv_SynchProgItrAxes(h, 1, pair, 0), -2);
  const char* unknown[] = {first.c_str(), "NO SUCH AXIS"};
  // The first name is valid and the second is not. The list is refused as a whole, so no link may
  // be left from the valid part.
  EXPECT_EQ(qv_SynchProgItrAxes(h, 2, unknown, 1), -3);
  EXPECT_TRUE(itr->get_impl().Couplings.empty());
  struct ModeCase {
    int32_t mode;
    double ratio;  // modes other than 0 and 1 couple the axes opposite ways
  };
  for (const ModeCase& c : {ModeCase{1, 1.0}, ModeCase{2, -1.0}, ModeCase{3, -1.0}, ModeCase{7, -1.0},
                            ModeCase{-5, -1.0}}) {
    ASSERT_EQ(qv_SynchProgItrAxes(h, 2, pair, c.mode), 0) << c.mode;
    const CouplingMap& links = itr->get_impl().Couplings;
    // A pair of axes makes two records, keyed by follower, and both must carry the same ratio.
    ASSERT_EQ(links.size(), 2u) << c.mode;
    for (const auto& [follower, rec] : links) EXPECT_EQ(rec.ratio, c.ratio) << c.mode;
    // The links are removed after each mode, so the two counted next time come from that mode
    // alone.
    ASSERT_EQ(qv_UnSynchProgItrAxes(h, 2, pair), 0);
    EXPECT_TRUE(itr->get_impl().Couplings.empty());
  }
  EXPECT_EQ(qv_UnSynchProgItrAxes(h, 1, pair), -2);
  EXPECT_EQ(qv_UnSynchProgItrAxes(h, 2, unknown), -3);
}

TEST_F(ProgItrApi, TurretGroupAliasesTakeOneNewNumberPerList) {
  UseMachine("millturn_2flow.mtk");
  void* h = Make();
  ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ProgItr* itr = qvprogitr::ItrOf(h);
  ASSERT_GE(itr->get_impl().TGStates.size(), 2u);
  const int32_t one[] = {1};
  EXPECT_EQ(qv_SetProgItrAliasTGs(h, 1, one), -2);
  // The valid group stands first on purpose: if groups were numbered while the list was still
  // being checked, group 1 would already have changed when 99 was refused.
  const int32_t bad[] = {1, 99};
  EXPECT_EQ(qv_SetProgItrAliasTGs(h, 2, bad), -3);
  EXPECT_EQ(itr->tg_state(1)->AliasGroup, 0) << "a refused list changes nothing";
  const int32_t both[] = {1, 2};
  ASSERT_EQ(qv_SetProgItrAliasTGs(h, 2, both), 0);
  const int32_t a = itr->tg_state(1)->AliasGroup;
  EXPECT_GT(a, 0);
  EXPECT_EQ(itr->tg_state(2)->AliasGroup, a);
  // The counter is shared: another iterator's list gets the next number.
  void* other = Make();
  ASSERT_EQ(qv_ProgIteratorReset(other, &r), 0);
  ASSERT_EQ(qv_SetProgItrAliasTGs(other, 2, both), 0);
  // The next number is exactly a + 1, which holds only because no other list is accepted between
  // the two calls.
  EXPECT_EQ(qvprogitr::ItrOf(other)->tg_state(1)->AliasGroup, a + 1);
  EXPECT_EQ(qv_SetProgItrAliasTGs(nullptr, 2, both), -1);
}

TEST_F(ProgItrApi, RemovingIncidentalCuttingRules) {
  Mill();
  void* h = Make();
  ProgItrResetOptions r = Record();
  ASSERT_EQ(qv_ProgIteratorReset(h, &r), 0);
  ASSERT_EQ(qv_AddProgItrIncidentalCuttingRule(h, 1, 1), 0);
  EXPECT_EQ(qv_RemoveProgItrIncidentalCuttingRule(h, 1, 1), 0);
  EXPECT_EQ(qv_RemoveProgItrIncidentalCuttingRule(h, 1, 1), -2) << "no longer present";
  EXPECT_EQ(qv_RemoveProgItrIncidentalCuttingRule(h, 77, 1), -2) << "a tool not in use";
  // The variant with one more argument gives the same -2 when no rule matches.
  EXPECT_EQ(qv_RemoveProgItrIncidentalCuttingRule2(h, 1, 1, 1), -2);
  EXPECT_EQ(qv_RemoveProgItrIncidentalCuttingRule(nullptr, 1, 1), -1);
  EXPECT_TRUE(qvprogitr::ItrOf(h)->get_impl().IncidentalRules.empty());
}

TEST_F(ProgItrApi, TheRenderIteratorsHandleIsNeverFreedByAPlugIn) {
  void* h = nullptr;
  ASSERT_EQ(qv_GetRenderProgIterator(&h), 0);
  ASSERT_NE(h, nullptr);
  // The handle leads to the display's own iterator rather than to a copy, which is why it is not
  // added to handles_.
  EXPECT_EQ(qvprogitr::ItrOf(h), GetRenderProgIterator());
  EXPECT_EQ(qv_ProgIteratorDelete(h), 0);
  void* again = nullptr;
  ASSERT_EQ(qv_GetRenderProgIterator(&again), 0);
  // The delete above answered 0 but left the iterator in place; getting the same handle again
  // shows that it was neither freed nor replaced.
  EXPECT_EQ(again, h);
  EXPECT_EQ(qv_GetRenderProgIterator(nullptr), -2);
}
