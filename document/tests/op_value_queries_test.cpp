// Operation queries by number: head and information record fields, offsets, spindle and feed
// rules by machine type and kind, the cylindrical interpolation radius and the creation support.
#include "document/op_value_queries.h"

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_kinds.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_state.h"
#include "ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "services/custom_op_registries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace opstest;

namespace {

// The custom data descriptors, the hooks and the creation index are shared by the whole process.
// They are cleared or restored around each test, so that a utility type or a wrap hook set by one
// test does not change the answers in the next.
class OpValueQueries : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    CustomDataDescriptors::ClearAll();
    savedSteps_ = GetStepperServices();
    InstallOpAccessHooks();
  }
  void TearDown() override {
    CustomDataDescriptors::ClearAll();
    SetStepperServices(savedSteps_);
    SetOpAccessHooks(OpAccessHooks{});
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    SetPartMachiningDefaultsQuery(nullptr);
    SetCurrentCreationIndex(-1);
    OpsTest::TearDown();
  }

  // A lathe utility record whose custom type describes the utility values.
  static trOpInfo UtilityInfo() {
    // EntryFeedRate last, so that a shorter block leaves it out.
    const char* names[] = {"FeedRate", "FeedPerRev", "UseCSS", "MaxRPM", "SUPM", "EntryFeedRate"};
    // Fields of type 1 are 8 bytes long and take doubles, those of type 2 are 4 bytes and take
    // 32-bit integers. The layout fills 40 bytes without gaps, with the entry feed in bytes 32 to
    // 39, so a 32-byte block holds everything but that.
    const int32_t types[] = {1, 2, 2, 1, 1, 1}, offsets[] = {0, 8, 12, 16, 24, 32},
                  lengths[] = {8, 4, 4, 8, 8, 8};
    EXPECT_TRUE(CustomDataDescriptors::Set("LUtil", 6, names, types, offsets, lengths));
    trOpInfo info = Info(1, 4);
    // The name links the record to the descriptor set above; the two must be the same text, or the
    // fields cannot be found by name.
    info.setCustomName("LUtil");
    info.set(OpInfoLathe::kUtilityFlow, int32_t(0));
    return info;
  }

  StepperServices savedSteps_;
};

TEST_F(OpValueQueries, ANumberWithoutAnOperationAnswersNeutrally) {
  struct Case {
    const char* name;
    // Integer, bool and floating results are all turned into double here, so one table and one
    // comparison serve them all.
    std::function<double()> query;
    double neutral;
    const char* alert;  // null: no alert
  };
  const Case cases[] = {
      {"GetOpProcessMatchID", [] { return GetOpProcessMatchID(9); }, -1, nullptr},
      {"GetOpWorkgroup", [] { return GetOpWorkgroup(9); }, 0, nullptr},
      {"GetOpFlags", [] { return GetOpFlags(9); }, 0, nullptr},
      {"OpHasFlags", [] { return OpHasFlags(9, -1); }, 0, nullptr},
      {"GetOpAttrSet", [] { return GetOpAttrSet(9); }, -1, nullptr},
      {"GetMOpType", [] { return GetMOpType(9); }, 5, nullptr},
      {"GetLOpType", [] { return GetLOpType(9); }, 5, nullptr},
      {"GetOpClearance3", [] { return GetOpClearance3(9); }, 0, nullptr},
      {"GetLOpClearanceRef", [] { return GetLOpClearanceRef(9); }, -1, nullptr},
      {"GetLOpChainFlag", [] { return GetLOpChainFlag(9); }, 0, nullptr},
      {"GetOpNumCuts", [] { return GetOpNumCuts(9); }, 1, nullptr},
      {"GetOpRadiusLessStep", [] { return GetOpRadiusLessStep(9); }, -1, nullptr},
      {"GetOpDiameterStep", [] { return GetOpDiameterStep(9); }, -1, nullptr},
      {"GetOpMaxRPM", [] { return GetOpMaxRPM(9); }, 0, nullptr},
      {"GetOpSUPM", [] { return GetOpSUPM(9); }, 0, nullptr},
      {"GetOpUseCSS", [] { return GetOpUseCSS(9); }, 0, nullptr},
      {"IsOpFeedPerRev", [] { return IsOpFeedPerRev(9); }, 0, nullptr},
      {"GetOpCylInterpRadius", [] { return GetOpCylInterpRadius(9); }, 0, nullptr},
      {"GetOpTLOffset", [] { return GetOpTLOffset(9); }, 0, "GetOpTLOffset: Bad op status"},
      {"GetOpCRCOffset", [] { return GetOpCRCOffset(9); }, 0, "GetOpCRCOffset: Bad op status"},
      {"GetOpCRCFlag", [] { return GetOpCRCFlag(9); }, 0, "GetOpCRCOffset: Bad op status"},
      {"OpUsesCompensation", [] { return OpUsesCompensation(9); }, 0,
       "GetOpCRCOffset: Bad op status"},
      {"GetOpUseSpindleRPM", [] { return GetOpUseSpindleRPM(9); }, 0,
       "GetOpUseSpindleRPM: Bad op status"},
      {"GetOpToolSide", [] { return GetOpToolSide(9); }, 2, "GetOpToolSide: Bad op status"},
      {"GetOpIDOD", [] { return GetOpIDOD(9); }, 0, "GetOpIDOD: Bad op status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is cleared for each row so that the alert found below belongs to this query alone.
    OSKClearMessageBoxLog();
    EXPECT_EQ(c.query(), c.neutral);
    if (c.alert) {
      // Exactly one alert is allowed, so a query that calls another one for the same number must
      // not report twice. Several compensation queries share the text of GetOpCRCOffset.
      ASSERT_EQ(Alerts().size(), 1u);
      EXPECT_EQ(Alerts()[0], c.alert);
    } else {
      EXPECT_TRUE(Alerts().empty());
    }
  }
}

TEST_F(OpValueQueries, HeadFieldsAndTheRecordOthersSee) {
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoDrill::kCycle, int32_t(12));
  drill.set(OpInfoDrill::kDwell, 2.5);
  MakeOp(1, drill, 3);
  SetOpProcessMatchID(1, 44);
  SetOpWorkgroup(1, 6);
  SetOpCS(1, 7);
  // 0x810 is made of the bits 0x800 and 0x10. The test for 0x10 below succeeds although the other
  // bit is set as well.
  SetOpFlags(1, 0x810);
  SetOpAttrSet(1, 12);
  EXPECT_EQ(GetOpProcessMatchID(1), 44);
  EXPECT_EQ(GetOpWorkgroup(1), 6);
  EXPECT_EQ(GetOpEffectiveCS(1), 7) << "no alternate CS: the CS";
  SetOpAltCS(1, 9);
  EXPECT_EQ(GetOpEffectiveCS(1), 9);
  EXPECT_TRUE(OpHasFlags(1, 0x10));
  EXPECT_FALSE(OpHasFlags(1, 0x1));
  EXPECT_EQ(GetOpAttrSet(1), 12);

  CFeature spline;
  spline.set_type(kFeatSpline);
  WriteOpPath(1, {spline});
  // The call matters for its side effect too: the mask it fills in must be nonzero in the raw
  // record and zero in the other one.
  EXPECT_TRUE(OpPathHasAttr(1, 2));  // fills the known-attribute mask
  OpRecord raw, seen;
  // Two overloads differ in the order of their arguments. With the number first the record comes
  // as stored; with the pointer first it comes as other code is meant to see it, with some fields
  // neutralised. Swapping the arguments still compiles but changes the result.
  ASSERT_TRUE(GetOpRecord(1, raw));
  ASSERT_TRUE(GetOpRecord(&seen, 1));
  EXPECT_EQ(raw.get(OpHead::kAttrSet), 12);
  EXPECT_NE(raw.get(OpHead::kPathAttrMask), 0);
  // The attribute set and the mask are reset to -1 and 0, while the attribute bits themselves pass
  // through unchanged.
  EXPECT_EQ(seen.get(OpHead::kAttrSet), -1);
  EXPECT_EQ(seen.get(OpHead::kPathAttrMask), 0);
  EXPECT_EQ(seen.get(OpHead::kPathAttrBits), raw.get(OpHead::kPathAttrBits));
  EXPECT_EQ(raw.info.get(OpInfoDrill::kDwell), 2.5);
  // The stored record keeps its dwell of 2.5; the zero appears only in the copy handed out.
  EXPECT_EQ(seen.info.get(OpInfoDrill::kDwell), 0.0) << "a milled cycle has no dwell";
  EXPECT_FALSE(GetOpRecord(&seen, 9));
}

TEST_F(OpValueQueries, OffsetNumbersAbsoluteOrOnTopOfTheTools) {
  OpServiceHooks hooks;
  // The tool answers, 7 for length and 3 for compensation, differ from each other and from the
  // record's 5, so each sum shows which offset was added.
  hooks.getToolLenOffset = [](int32_t) { return int32_t(7); };
  hooks.getToolCRCOffset = [](int32_t) { return int32_t(3); };
  SetOpServiceHooks(hooks);
  struct Case {
    int32_t flags;
    int16_t tool;
    int32_t tl, crc;
  };
  const Case cases[] = {
      {0x10, 1, 5, 8},     // length absolute, compensation relative
      {0x800, 1, 12, 5},   // the other way round
      {0x810, 1, 5, 5},
      {0, 1, 12, 8},
      {0x810, 0, 0, 0},  // no tool: no offset at all
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(op);
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCommon::kToolLengthOffset, int32_t(5));
    info.set(OpInfoCommon::kCutterCompOffset, int32_t(5));
    // Each row gets an operation of its own, so flags from an earlier row cannot carry over.
    MakeOp(op, info, c.tool);
    SetOpFlags(op, c.flags);
    EXPECT_EQ(GetOpTLOffset(op), c.tl);
    EXPECT_EQ(GetOpCRCOffset(op), c.crc);
    ++op;
  }
}

TEST_F(OpValueQueries, InformationFieldsByMachineType) {
  // The offsets do not rise with the index: 2 lies behind 3, and 4 behind 5. Each clearance is
  // given a different value below, so reading them in plain address order would fail.
  const int32_t clearanceAt[6] = {49, 57, 89, 81, 105, 97};
  trOpInfo mill = Info(0, 2), lathe = Info(1, 1);
  for (int t = 0; t < 6; ++t) {
    mill.set(OpInfoField<double>{clearanceAt[t]}, 10.0 + t);
    lathe.set(OpInfoField<double>{clearanceAt[t]}, 20.0 + t);
  }
  lathe.set(OpInfoLathe::kClearanceSeq, int16_t(4));
  lathe.set(OpInfoLathe::kChained, uint8_t(1));
  lathe.set(OpInfoCommon::kCutterComp, uint8_t(1));
  mill.set(OpInfoCommon::kCutterComp, uint8_t(0));
  MakeOp(1, mill, 1);
  MakeOp(2, lathe, 1);
  for (int t = 0; t < 6; ++t) {
    EXPECT_EQ(GetOpClearance(1, t), 10.0 + t) << t;
    EXPECT_EQ(GetOpClearance(2, t), 20.0 + t) << t;
  }
  EXPECT_EQ(GetOpClearance0(1), 10.0);
  EXPECT_EQ(GetOpClearance5(2), 25.0);
  // An index past the last clearance gives 0 instead of reading a neighbouring field.
  EXPECT_EQ(GetOpClearance(1, 6), 0.0);
  EXPECT_EQ(GetMOpType(1), 2);
  EXPECT_EQ(GetLOpType(2), 1);
  // The clearance reference and the chain flag belong to lathe records. A mill record gets the
  // neutral answers, -1 and 0.
  EXPECT_EQ(GetLOpClearanceRef(1), -1) << "mill";
  EXPECT_EQ(GetLOpClearanceRef(2), 4);
  EXPECT_EQ(GetLOpChainFlag(1), 0);
  EXPECT_EQ(GetLOpChainFlag(2), 1);
  EXPECT_FALSE(GetOpCRCFlag(1));
  EXPECT_TRUE(GetOpCRCFlag(2));
}

TEST_F(OpValueQueries, SpindleAndFeedRulesByKind) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    uint8_t css;
    double maxRPM, supm;
    bool useCSS, perRev;
  };
  // The four speed fields hold 100, 200, 300 and 400, so the maximum shows which one was read. A
  // contour or rough record uses 100 under CSS and otherwise its speed, 200. A thread record uses
  // 300 and a drill 400, and both ignore the CSS byte.
  const Case cases[] = {
      {"lathe contour, CSS", 1, 0, 1, 100, 200, true, true},
      {"lathe rough, no CSS", 1, 1, 0, 200, 200, false, true},
      {"lathe thread", 1, 2, 1, 300, 0, false, true},
      {"lathe drill", 1, 3, 1, 400, 0, false, true},
      {"mill contour reads by kind too", 0, 1, 0, 200, 0, false, false},
      {"mill surface", 0, 4, 0, 0, 0, false, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoLathe::kCSS, c.css);
    info.set(OpInfoLathe::kMaxSpindleSpeed, 100.0);
    info.set(OpInfoLathe::kSpeed, 200.0);
    info.set(OpInfoLathe::kThreadSpindleSpeed, 300.0);
    info.set(OpInfoCommon::kSpindleSpeed, 400.0);
    info.set(OpInfoLathe::kDrillCycle, int32_t(0));
    MakeOp(op, info, 1);
    EXPECT_EQ(GetOpMaxRPM(op), c.maxRPM);
    EXPECT_EQ(GetOpSUPM(op), c.supm);
    EXPECT_EQ(GetOpUseCSS(op), c.useCSS);
    // Every lathe row feeds per revolution and no mill row does. The kind makes no difference in
    // this table.
    EXPECT_EQ(IsOpFeedPerRev(op), c.perRev);
    ++op;
  }
}

TEST_F(OpValueQueries, LatheUtilityValuesComeFromItsCustomData) {
  MakeOp(1, UtilityInfo(), 1);
  // The record names its type but has no data block yet, so each value falls back to zero or
  // false.
  EXPECT_EQ(GetOpFeedRate(1), 0.0) << "no custom data: no feed";
  EXPECT_EQ(GetOpEntryFeedRate(1), 0.0);
  EXPECT_FALSE(GetOpUseCSS(1));
  EXPECT_FALSE(IsOpFeedPerRev(1));
  EXPECT_EQ(GetOpMaxRPM(1), 0.0);

  const uint8_t block[40] = {};
  // Bytes 0 to 31 cover the first five fields. The entry feed would start at byte 32, so the query
  // finds none and uses the feed of 12.5.
  SetOpCustomData(1, 32, block);  // no room for an entry feed
  const double feed = 12.5, maxRPM = 900, supm = 150;
  const int32_t on = 1;
  ASSERT_TRUE(SetOpCustomDataField(1, "FeedRate", &feed));
  EXPECT_EQ(GetOpFeedRate(1), 12.5);
  EXPECT_EQ(GetOpEntryFeedRate(1), 12.5) << "no entry feed of its own: the feed";
  SetOpCustomData(1, 40, block);
  const double entry = 3.0;
  // Setting the longer block replaced the old contents with zeros, so the feed has to be written
  // again.
  ASSERT_TRUE(SetOpCustomDataField(1, "FeedRate", &feed));
  ASSERT_TRUE(SetOpCustomDataField(1, "EntryFeedRate", &entry));
  EXPECT_EQ(GetOpEntryFeedRate(1), 3.0);
  EXPECT_EQ(GetOpFeedRate(1), 12.5);
  ASSERT_TRUE(SetOpCustomDataField(1, "MaxRPM", &maxRPM));
  ASSERT_TRUE(SetOpCustomDataField(1, "SUPM", &supm));
  // The block started as zeros, so UseCSS is still off here. The maximum of 900 and the speed of
  // 150 are already stored, but stay hidden until the flag is set.
  EXPECT_EQ(GetOpMaxRPM(1), 0.0) << "only under constant surface speed";
  EXPECT_EQ(GetOpSUPM(1), 0.0);
  // The value is passed as an address, so its type must fit the field: UseCSS and FeedPerRev are 4
  // bytes wide, hence the int32_t.
  ASSERT_TRUE(SetOpCustomDataField(1, "UseCSS", &on));
  ASSERT_TRUE(SetOpCustomDataField(1, "FeedPerRev", &on));
  EXPECT_TRUE(GetOpUseCSS(1));
  EXPECT_TRUE(IsOpFeedPerRev(1));
  EXPECT_EQ(GetOpMaxRPM(1), 900.0);
  EXPECT_EQ(GetOpSUPM(1), 150.0);
}

TEST_F(OpValueQueries, TapPitchInchAndMetric) {
  StepperServices steps = GetStepperServices();
  steps.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(steps);
  OpServiceHooks hooks;
  // Tool 3 reports kind 17 here and gives a tap pitch; the record itself is left as Info made it.
  hooks.getToolKind = [](int32_t tool) { return tool == 3 ? int32_t(17) : int32_t(1); };
  hooks.getMTlThreadPitch = [](int32_t) { return 20.0; };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(0, 0), 3);
  // The variable is static so that the lambda can read it without a capture. The test changes it
  // between two calls, which also shows that the unit is asked for each time and not remembered.
  static bool inch = true;
  SetPartMachiningDefaultsQuery([] {
    PartMachiningDefaults d;
    d.inch = inch;
    return d;
  });
  inch = true;
  // In inches 20 threads per inch give 1/20 = 0.05. In metric the 20.0 is already the pitch and is
  // returned unchanged.
  EXPECT_DOUBLE_EQ(GetOpTapPitch(1), 0.05);
  inch = false;
  EXPECT_DOUBLE_EQ(GetOpTapPitch(1), 20.0);
}

TEST_F(OpValueQueries, SpindleRPMFlagCountsOnlyWithSeveralFlows) {
  static int32_t flows = 1;
  OpServiceHooks hooks;
  hooks.flowCount = [] { return flows; };
  SetOpServiceHooks(hooks);
  trOpInfo info = Info(1, 0);
  // The stored flag is off throughout the first two checks. With one flow the answer is true
  // regardless; with two flows the flag decides, and the setter then turns it on.
  info.set(OpInfoCommon::kUseRPM, uint8_t(0));
  MakeOp(1, info, 1);
  flows = 1;
  EXPECT_TRUE(GetOpUseSpindleRPM(1));
  flows = 2;
  EXPECT_FALSE(GetOpUseSpindleRPM(1));
  SetOpUseSpindleRPM(1, true);
  EXPECT_TRUE(GetOpUseSpindleRPM(1));
}

TEST_F(OpValueQueries, CylindricalRadiusIsComputedOnceAndKept) {
  OpWrapQueryHooks wrap;
  // Both hooks have to agree before the radius is computed: wrapping is enabled, and the axis of
  // the work piece lies in the plane of the CS.
  wrap.getOpWrapInfo = [](int16_t, OpWrapInfo& out) {
    out.enabled = true;
    return true;
  };
  wrap.isWPAxisInCSPlane = [](int16_t) { return true; };
  trOpInfo info = Info(0, 1);
  info.set(OpInfoMill::kCylInterpValue, 0.0);
  MakeOp(1, info, 1);
  MakeOp(2, info, 1);
  // This zero must not be kept as a result, since the same operation has to compute its radius
  // further down once the hooks are in place.
  EXPECT_EQ(GetOpCylInterpRadius(1), 0.0) << "no cylindrical interpolation";
  SetOpWrapQueryHooks(wrap);
  ASSERT_TRUE(OpUsesCylInterp(1));

  // A first point on the axis gives no radius: 1 stands in.
  CFeature line;
  line.set_type(kFeatLine);
  line.set_end(TPt3d{0, 0, 1});
  WriteOpPath(1, {line});
  EXPECT_EQ(GetOpCylInterpRadius(1), 1.0);
  OpRecord r;
  // Reading the radius has written to the operation: the value is now in its record. Code that
  // calls this query should expect the record to change the first time.
  ASSERT_TRUE(GetOpRecord(1, r));
  EXPECT_EQ(r.info.get(OpInfoMill::kCylInterpValue), 1.0);

  // A stored value is returned as it is, without reading the path.
  info.set(OpInfoMill::kCylInterpValue, 4.5);
  SetOpInfo(2, info);
  // Operation 2 was never given a path, so 4.5 can come only from the record. Zero is the value
  // that asks for a computation.
  EXPECT_EQ(GetOpCylInterpRadius(2), 4.5);
}

TEST_F(OpValueQueries, MachiningToleranceOfSplinesInSurfaceOperations) {
  trOpInfo surface = Info(0, 4);
  surface.set(OpInfoSurface::kSplineTolerance, 0.0004);
  MakeOp(1, surface, 1);
  MakeOp(2, Info(0, 1), 1);
  // The surface record's own tolerance applies only when both sides fit, a surface operation and
  // type 16. Another type, another kind of operation, or number 0 falls back to the tolerance of
  // the part.
  EXPECT_EQ(GetOpMachiningTol(1, 16), 0.0004);
  EXPECT_EQ(GetOpMachiningTol(1, 1), GetPartMachiningTol());
  EXPECT_EQ(GetOpMachiningTol(2, 16), GetPartMachiningTol());
  EXPECT_EQ(GetOpMachiningTol(0, 16), GetPartMachiningTol());
}

TEST_F(OpValueQueries, CreationSupport) {
  EXPECT_EQ(GetDefaultOpFlags(), 0);
  EXPECT_EQ(FirstFreeOpNumber(), 1);
  MakeOp(1, Info(0, 1), 1);
  MakeOp(2, Info(0, 1), 1);
  // Number 3 is left out on purpose: the search must return the lowest gap, not the number after
  // the highest one in use.
  MakeOp(4, Info(0, 1), 1);
  EXPECT_EQ(FirstFreeOpNumber(), 3);
  // -1 means that no item is being created. TearDown sets the index back to it.
  EXPECT_EQ(GetOpCreationItemIndex(), -1);
  SetCurrentCreationIndex(6);
  EXPECT_EQ(GetOpCreationItemIndex(), 6);
  const int32_t first = NewOpSyncID();
  EXPECT_EQ(NewOpSyncID(), first + 1);
  // The counter holds the last number handed out, not the next one, so it equals the second
  // result.
  EXPECT_EQ(GetOpListState().syncCounter, first + 1);
}

}  // namespace

TEST_F(OpValueQueries, ThreadLeadIsThePitchTimesTheStartsOfAThreadRecordOnly) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    double pitch;
    int16_t starts;
    double lead;
  } cases[] = {
      {"single start", 1, 2, 0.0625, 1, 0.0625},
      {"three starts advance three pitches a turn", 1, 2, 0.05, 3, 0.15},
      {"no starts counts as one", 1, 2, 0.05, 0, 0.05},
      {"a negative pitch gives its size", 1, 2, -0.1, 2, 0.2},
      {"a lathe contour record has no thread", 1, 0, 0.1, 1, 0},
      {"a lathe drill record", 1, 3, 0.1, 1, 0},
      {"a mill record", 0, 2, 0.1, 1, 0},
  };
  // The function works on a bare record, so no operation is made. The mill row has the same kind
  // number as a thread, 2, and shows that the machine type is checked as well.
  for (const Case& c : cases) {
    trOpInfo info = Info(c.machine, c.kind);
    info.set(OpInfoLathe::kThreadPitch, c.pitch);
    info.set(OpInfoLathe::kThreadStarts, c.starts);
    EXPECT_DOUBLE_EQ(InfoThreadLead(info), c.lead) << c.name;
  }
}

TEST_F(OpValueQueries, ThreadSenseIsTheToolsSpindleDirectionInItsWorkPiece) {
  // The complete set of hooks is saved and put back at the end, because only the spindle direction
  // is replaced here.
  const OpServiceHooks saved = GetOpServiceHooks();
  OpServiceHooks hooks = saved;
  // Tool 4 turns in reverse in work piece 2 only; tool 6 answers "off".
  hooks.getToolSpindleDir = [](int32_t tool, int32_t wp, bool) {
    return tool == 6 ? int32_t(2) : int32_t(tool == 4 && wp == 2 ? 1 : 0);
  };
  SetOpServiceHooks(hooks);
  trOpInfo thread = Info(1, 2);
  // The arguments after the record are the tool and the work piece. Tool 4 gives 0 in work piece 1
  // and 1 in work piece 2, so a lookup that ignored the work piece would fail one of the two
  // checks.
  EXPECT_EQ(InfoThreadSense(thread, 4, 1), 0);
  EXPECT_EQ(InfoThreadSense(thread, 4, 2), 1);
  // The tool's answer of 2 is not passed on: a sense is either 0 or 1, and "off" counts as 0.
  EXPECT_EQ(InfoThreadSense(thread, 6, 2), 0);
  // A contour record's own spindle direction overrides its tool's.
  trOpInfo contour = Info(1, 0);
  contour.set(OpInfoLathe::kSpindleOverride, uint8_t(1));
  contour.set(OpInfoLathe::kSpindleDirection, int32_t(1));
  // The hook would answer 0 for tool 3, so the 1 comes from the record.
  EXPECT_EQ(InfoThreadSense(contour, 3, 1), 1);
  SetOpServiceHooks(saved);
}

// The stored record is found from one read of the operation's entry; it must agree with the
// status and slot queries for every status, for slots in and past the table, and for numbers
// outside the list, and it must show the record's own information bytes.
TEST_F(OpValueQueries, TheStoredRecordIsTheOneItsEntryNames) {
  std::vector<int16_t> ops;
  int16_t op = 1;
  for (int32_t status : {1, 2, 3}) {
    // The third argument of Info differs for each operation, 10, 20 and 30, so a pointer into the
    // wrong slot would show different bytes.
    MakeOp(op, Info(0, 1, uint8_t(10 * op)), 3, -1, 0, status);
    ops.push_back(op++);
  }
  // A complete record whose status is then cleared: not stored, although its slot holds bytes.
  MakeOp(op, Info(0, 4, 77), 3);
  SetOpStatus(op, 0);
  ops.push_back(op++);
  // Entries naming slots at the table's end and past it, with a stored status.
  for (uint16_t slot : {uint16_t(GetOpListState().slotCount - 1), uint16_t(GetOpListState().slotCount),
                        uint16_t(kOpSlotMask - 1), kOpSlotMask}) {
    ASSERT_TRUE(NewOp(op));
    // The entry is written directly, with status 3 above the slot bits, because ordinary creation
    // would not pair a stored status with a slot outside the table.
    SetOpEntry(op, uint16_t((3u << kOpStatusShift) | slot));
    ops.push_back(op++);
  }
  // After the loops op is the first number never created. Together with -1, 0 and the two values
  // around the limit it covers numbers without a stored record.
  for (int16_t outside : {int16_t(-1), int16_t(0), op, kMaxOps, int16_t(kMaxOps + 1)})
    ops.push_back(outside);

  for (int16_t o : ops) {
    SCOPED_TRACE(o);
    // The expected place is worked out in separate steps, first the status, then the slot, then
    // its bytes. A cleared status means no record, even though the slot of operation 4 still holds
    // data.
    const uint8_t* slot = GetOpStoredStatus(o) == 0 ? nullptr : OpSlotBytes(GetOpDataIndex(o));
    const trOpInfo* stored = StoredOpInfo(o);
    // Addresses are compared, not contents: the information must start right behind the head of
    // that very slot, so a copy would not pass.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(stored), slot ? slot + kOpHeadSize : nullptr);
    OpRecord rec;
    // Contents are compared only for operations 1 to 3, whose information bytes are known. The
    // later entries name slots that this test did not fill.
    if (stored && o < 4 && GetOpRecord(o, rec)) {
      EXPECT_EQ(std::memcmp(stored, &rec.info, sizeof rec.info), 0);
      EXPECT_EQ(stored->bytes[kOpInfoSize - 1], Info(0, 1, uint8_t(10 * o)).bytes[kOpInfoSize - 1]);
    }
    trOpInfo raw;
    // The copying reader must succeed exactly when there is a stored record to point to.
    EXPECT_EQ(ReadRawOpInfo(o, raw), stored != nullptr);
  }
  // These two checks keep the loop from passing emptily: if both ways of looking answered null for
  // everything, they would still agree with each other.
  EXPECT_NE(StoredOpInfo(1), nullptr);
  EXPECT_EQ(StoredOpInfo(4), nullptr);
}
