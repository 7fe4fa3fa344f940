// Kind predicates, synchronisation output, the toolpath attribute cache, the tile menu,
// deleting with dependents and depths from feature attributes.
#include "services/text_files.h"
#include "document/op_kinds.h"

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "ops_fixture.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "platform/menus.h"
#include "services/custom_op_registries.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace opstest;

namespace {

// Kind hooks, custom data descriptors and registered drill cycles are process-wide, so the fixture
// resets them on both sides of a test. A test therefore starts with default hooks and installs the
// ones it needs itself.
class OpKinds : public OpsTest {
 protected:
  // The base set-up runs first. The access hooks go in last, so that the pathops queries answer
  // from the same operations as the document-level predicates they are compared with.
  void SetUp() override {
    OpsTest::SetUp();
    CustomDataDescriptors::ClearAll();
    SetOpKindHooks(OpKindHooks{});
    ClearCustomDrillCycles();
    InstallOpAccessHooks();
  }
  // The access hooks are emptied as well as the registries, so a later fixture does not inherit
  // the routing installed here. The base class is torn down last.
  void TearDown() override {
    CustomDataDescriptors::ClearAll();
    SetOpKindHooks(OpKindHooks{});
    ClearCustomDrillCycles();
    SetOpAccessHooks(OpAccessHooks{});
    OpsTest::TearDown();
  }

  // A record of a custom type whose 4-byte flags are named, with a block to hold them.
  static trOpInfo Flagged(trOpInfo info) {
    // Four 4-byte fields at offsets 0, 4, 8 and 12 make a 16-byte layout. SetFlag allocates
    // exactly that size, so a field added here needs a larger block there.
    const char* names[] = {"NoStartSyncOutput", "NoEndSyncOutput", "MovesTool", "AllowTool"};
    const int32_t types[] = {2, 2, 2, 2}, offsets[] = {0, 4, 8, 12}, lengths[] = {4, 4, 4, 4};
    EXPECT_TRUE(CustomDataDescriptors::Set("Flags", 4, names, types, offsets, lengths));
    info.setCustomName("Flags");
    return info;
  }
  // The zeroed block is created just once per operation, so a second call keeps the flags set
  // before it; the synchronisation test relies on this to hold both output flags together. The
  // operation must already exist with a record made by Flagged, since the field is looked up by
  // name.
  static void SetFlag(int16_t op, const char* name, int32_t v) {
    if (GetOpCustomDataSize(op) == 0) {
      const uint8_t block[16] = {};
      SetOpCustomData(op, 16, block);
    }
    ASSERT_TRUE(SetOpCustomDataField(op, name, &v));
  }
  // The special mark and the rebuild byte are cleared explicitly, which leaves the cycle as the
  // value that decides how the drill is classified.
  static trOpInfo Drill(int32_t cycle) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoMill::kRebuildFromWG, uint8_t(0));
    return info;
  }
  static CFeature Element(int32_t type) {
    CFeature f;
    f.set_type(type);
    return f;
  }
  static CFeature AxisElement(int32_t type, TPt3d start, TPt3d end) {
    CFeature f = Element(type);
    f.set_start_ijk(start);
    f.set_end_ijk(end);
    return f;
  }
  // The code lives in the ctool member of the element's union, so it has meaning only together
  // with the type set just before.
  static CFeature Control(int32_t code) {
    CFeature f = Element(kFeatCTool);
    f.u.ctool.code = code;
    return f;
  }
};

TEST_F(OpKinds, SynchronisationOutputHonoursTheNoOutputFlags) {
  trOpInfo info = Flagged(Info(1, 0));
  // All six numbers are zeroed first, so an answer can come only from a number the test sets.
  for (int c = 0; c < 6; ++c) info.setSyncNumber(c, 0);
  info.setSyncNumber(5, 3);
  info.setSyncNumber(3, 7);
  info.setSyncNumber(4, -2);
  info.setSyncNumber(0, 4);
  MakeOp(1, info, 1);
  EXPECT_EQ(GetOpSync(1, 9), 3) << "S5 set: S5";
  // With number 5 at 0 and number 4 at -2, selector 9 settles on number 3, which holds 7. The
  // negative value is not returned as a synchronisation number.
  info.setSyncNumber(5, 0);
  // The stored record has to be replaced: changing the local info alone does not reach the
  // operation that GetOpSync reads.
  SetOpInfo(1, info);
  EXPECT_EQ(GetOpSync(1, 9), 7) << "S5 0, S4 -2: S3";
  info.setSyncNumber(5, 3);
  SetOpInfo(1, info);

  EXPECT_TRUE(IsOpSyncOutput(1, 5));
  EXPECT_TRUE(IsOpSyncOutput(1, 0));
  EXPECT_FALSE(IsOpSyncOutput(1, 1)) << "no number: no output";
  // The start flag silences number 5 and leaves 0 and 3 alone; the end flag set further down
  // silences number 0. Each flag is checked against a number it must not touch.
  SetFlag(1, "NoStartSyncOutput", 1);
  EXPECT_FALSE(IsOpSyncOutput(1, 5));
  EXPECT_TRUE(IsOpSyncOutput(1, 0));
  EXPECT_TRUE(IsOpSyncOutput(1, 3));
  SetFlag(1, "NoEndSyncOutput", 1);
  EXPECT_FALSE(IsOpSyncOutput(1, 0));
  // Emptying the log first ties the alert to the missing operation 9. Its text names GetOpSync
  // because the output test asks that function for the number.
  OSKClearMessageBoxLog();
  EXPECT_FALSE(IsOpSyncOutput(9, 5));
  EXPECT_TRUE(Alerted("GetOpSync: Bad op status"));
}

TEST_F(OpKinds, ToolpathAttributesByElement) {
  const TPt3d up{0, 0, 1}, tilted{0.6, 0, 0.8}, down{0, 0, -1};
  // The bit column is the single attribute asked for, and present is the expected answer for the
  // whole path.
  struct Case {
    const char* name;
    std::vector<CFeature> path;
    int32_t bit;
    bool present;
  };
  // Bit 1 stands for any tool-axis element, 2 for a spline, 4 for control 55, 16 for control 6 and
  // 32 for a five-axis move. An axis arc sets 32 even with upright axes, while axis lines and
  // rapids need an axis that leaves +Z at either end, such as the unit vector 0.6, 0, 0.8.
  const Case cases[] = {
      {"axis arc with +Z axes", {AxisElement(kFeatArcIJK, up, up)}, 32, true},
      {"axis lines with +Z axes", {AxisElement(kFeatLineIJK, up, up),
                                   AxisElement(kFeatRapidIJK, up, up)}, 32, false},
      {"axis line tilted at its end", {AxisElement(kFeatLineIJK, up, tilted)}, 32, true},
      {"axis line pointing down", {AxisElement(kFeatLineIJK, down, down)}, 32, true},
      {"tool-axis element", {Element(kFeatLine), AxisElement(kFeatLineIJK, up, up)}, 1, true},
      {"no tool-axis element", {Element(kFeatLine), Element(kFeatCircle)}, 1, false},
      {"spline", {Element(kFeatLine), Element(kFeatSpline)}, 2, true},
      {"control 55", {Control(6), Control(55)}, 4, true},
      {"control 6", {Control(6)}, 16, true},
      {"no control 6", {Control(55)}, 16, false},
      {"empty path", {}, 2, false},
  };
  // A fresh operation per row keeps one row's cached answer from serving the next.
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeOp(op, Info(0, 1), 1);
    WriteOpPath(op, c.path);
    EXPECT_EQ(OpPathHasAttr(op, c.bit), c.present);
    OpRecord r;
    ASSERT_TRUE(GetOpRecord(op, r));
    // The mask tells which attributes have been worked out and the bits hold their answers, so a
    // cached "no" differs from "not asked yet". For the path without control 6, the mask is 16
    // while bit 16 of the answers stays 0.
    EXPECT_EQ(r.get(OpHead::kPathAttrMask), c.bit);
    EXPECT_EQ(r.get(OpHead::kPathAttrBits) & c.bit, c.present ? c.bit : 0);
    ++op;
  }
  EXPECT_FALSE(OpPathHasAttr(50, 2));
}

TEST_F(OpKinds, AttributeCacheReadsThePathOnce) {
  MakeOp(1, Info(0, 1), 1);
  WriteOpPath(1, {Element(kFeatLine)});
  EXPECT_FALSE(OpPathHasAttr(1, 2));
  WriteOpPath(1, {Element(kFeatSpline)});
  EXPECT_FALSE(OpPathHasAttr(1, 2)) << "the cached answer, not the new path";
  // Rewriting the path through WriteOpPath leaves the cache standing, so code that changes
  // elements this way must clear it before asking again.
  ClearOpPathAttrCache(1);
  EXPECT_TRUE(OpPathHasAttr(1, 2));
  // Not a single attribute bit: false, nothing cached.
  for (int32_t bit : {0, 3, 8, 64}) {
    // The mask keeps the 2 left by the spline question above. The value 3 joins two attributes,
    // while 8 and 64 are refused although each is a single bit.
    EXPECT_FALSE(OpPathHasAttr(1, bit)) << bit;
    OpRecord r;
    GetOpRecord(1, r);
    EXPECT_EQ(r.get(OpHead::kPathAttrMask), 2) << bit;
  }
  // A missing toolpath answers false, and that is cached too.
  MakeOp(2, Info(0, 1), 1);
  EXPECT_FALSE(OpPathHasAttr(2, 1));
  OpRecord r;
  GetOpRecord(2, r);
  EXPECT_EQ(r.get(OpHead::kPathAttrMask), 1);
}

TEST_F(OpKinds, OverridesAndRotationHint) {
  trOpInfo lathe = Info(1, 0);
  MakeOp(1, lathe, 1);
  uint8_t hint[42];
  // The filler makes sure that the 4 and the 3 read back were written by the call and were not
  // there by chance.
  std::memset(hint, 0x5a, sizeof hint);
  GetOpRotHint(1, hint);
  EXPECT_EQ(ReadLE<int32_t>(hint), 4);
  EXPECT_EQ(ReadLE<int32_t>(hint + 4), 3);

  uint8_t inter[44], intra[44];
  // The first block holds 1 to 44 and the second 100 to 143. The ranges do not meet, so returning
  // one set of overrides in place of the other would fail the comparison.
  for (int i = 0; i < 44; ++i) {
    inter[i] = uint8_t(i + 1);
    intra[i] = uint8_t(100 + i);
  }
  MakeOp(2, Info(0, 1), 1);
  ASSERT_TRUE(SetOpInterOpOverrides(2, inter));
  ASSERT_TRUE(SetOpIntraOpOverrides(2, intra));
  uint8_t out[44];
  EXPECT_TRUE(GetOpRotHeadInterOpOverrides(2, out));
  EXPECT_EQ(std::memcmp(out, inter, 44), 0);
  EXPECT_TRUE(GetOpRotHeadIntraOpOverrides(2, out));
  EXPECT_EQ(std::memcmp(out, intra, 44), 0);
  // For a missing operation the call must fail and also zero the caller's block; the first and
  // last bytes are checked against the 0x77 filler.
  std::memset(out, 0x77, sizeof out);
  EXPECT_FALSE(GetOpRotHeadInterOpOverrides(9, out));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[43], 0);
}

TEST_F(OpKinds, KindPredicatesByRecord) {
  struct Case {
    const char* name;
    trOpInfo info;
    bool specialDrill, stdMillDrill, threadMill, holeKind, stdDrill, pathWG, wgPathKind;
  };
  // The mark leaves all seven tabled answers as they are for the plain drill. It shows only
  // through IsOpSpecialDrillOrMarked, checked after the loop.
  trOpInfo marked = Drill(2);
  marked.set(OpInfoCommon::kSpecialDrill, uint8_t(1));
  trOpInfo rebuilt = Info(0, 1);
  rebuilt.set(OpInfoMill::kRebuildFromWG, uint8_t(1));
  trOpInfo plainContour = Info(0, 1);
  plainContour.set(OpInfoMill::kRebuildFromWG, uint8_t(0));
  trOpInfo threadMill = Info(0, 3);
  threadMill.set(OpInfoMill::kRebuildFromWG, uint8_t(0));
  // The rebuild byte is set on purpose: on a lathe record it must not count as a path workgroup.
  trOpInfo latheDrill = Info(1, 3);
  latheDrill.set(OpInfoMill::kRebuildFromWG, uint8_t(1));
  // Cycle 13 moves a drill out of both standard drill kinds and into the special one, though it
  // remains a hole operation. The last column is true when the operation is a special drill, a
  // thread mill or has a path workgroup.
  const Case cases[] = {
      {"mill drill, plain cycle", Drill(2), false, true, false, true, true, false, false},
      {"mill drill, marked special", marked, false, true, false, true, true, false, false},
      {"mill drill, milled cycle 13", Drill(13), true, false, false, true, false, false, true},
      {"thread mill", threadMill, false, false, true, true, false, false, true},
      {"contour from a workgroup", rebuilt, false, false, false, false, false, true, true},
      {"plain contour", plainContour, false, false, false, false, false, false, false},
      {"lathe drill", latheDrill, false, false, false, false, true, false, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeOp(op, c.info, 1);
    EXPECT_EQ(IsOpSpecialDrill(op), c.specialDrill);
    EXPECT_EQ(IsOpStdMillDrill(op), c.stdMillDrill);
    EXPECT_EQ(IsOpThreadMill(op), c.threadMill);
    EXPECT_EQ(IsOpMillHoleKind(op), c.holeKind);
    EXPECT_EQ(IsOpStdDrill(op), c.stdDrill);
    EXPECT_EQ(OpHasPathWorkgroup(op), c.pathWG);
    EXPECT_EQ(IsOpWorkgroupPathKind(op), c.wgPathKind);
    // The path layer sees the same answers.
    EXPECT_EQ(pathops::IsOpStdMillDrill(op), c.stdMillDrill);
    EXPECT_EQ(pathops::IsMillThreadOp(op), c.threadMill);
    EXPECT_EQ(pathops::OpIsDrillOrThreadMill(op), c.holeKind);
    EXPECT_EQ(pathops::OpUsesPatternWG(op), c.pathWG);
    ++op;
  }
  // Operation numbers follow the table's row order, so 2 is the marked drill and 1 the plain one.
  // Inserting a row above them would shift these checks.
  EXPECT_TRUE(IsOpSpecialDrillOrMarked(2));
  EXPECT_FALSE(IsOpSpecialDrillOrMarked(1));
  // A missing operation must answer false to all of these predicates.
  for (auto pred : {IsOpSpecialDrill, IsOpStdMillDrill, IsOpThreadMill, IsOpMillHoleKind,
                    OpHasPathWorkgroup, IsOpWorkgroupPathKind, IsAutoClearanceOp, OpFlagC})
    EXPECT_FALSE(pred(99));
}

TEST_F(OpKinds, PathWorkgroupByKind) {
  trOpInfo surface = Info(0, 4), contour = Info(0, 1), lathe = Info(1, 0);
  // Both fields start at zero, so a number found later must come from the field set below.
  for (trOpInfo* info : {&surface, &contour, &lathe}) {
    info->set(OpInfoField<uint16_t>{419}, uint16_t(0));
    info->set(OpInfoField<uint16_t>{420}, uint16_t(0));
  }
  surface.set(OpInfoField<uint16_t>{419}, uint16_t(5));
  contour.set(OpInfoField<uint16_t>{420}, uint16_t(6));
  MakeOp(1, surface, 1);
  MakeOp(2, contour, 1);
  MakeOp(3, lathe, 1);
  // The field read depends on the kind: the surface record answers 5 from field 419, the contour 6
  // from field 420. A lathe record gives -1 rather than 0.
  EXPECT_EQ(GetOpPathWorkgroup(1), 5);
  EXPECT_EQ(GetOpPathWorkgroup(2), 6);
  EXPECT_EQ(GetOpPathWorkgroup(3), -1);
  EXPECT_EQ(pathops::GetOpPatternWG(2), 6);
}

TEST_F(OpKinds, LatheFlagsAndInfoBits) {
  struct Case {
    const char* name;
    int32_t kind;
    uint8_t b522, b402;
    int32_t method, threadMode;
    bool a, b;
  };
  // Byte 522 gives flag A. Flag B needs byte 402 and is ruled out by flag A, by rough method 3 and
  // by thread mode 1: the row with both bytes set and method 2 yields A alone.
  const Case cases[] = {
      {"contour with flag A", 0, 1, 1, 0, 0, true, false},
      {"rough method 2, flag B", 1, 0, 1, 2, 0, false, true},
      {"rough method 3", 1, 0, 1, 3, 0, false, false},
      {"rough with flag A", 1, 1, 1, 2, 0, true, false},
      {"thread mode 1", 2, 0, 1, 0, 1, false, false},
      {"thread mode 0", 2, 0, 1, 0, 0, false, true},
      {"drill, B off", 3, 0, 0, 0, 0, false, false},
      {"drill, B on", 3, 0, 1, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(1, c.kind);
    info.set(OpInfoLathe::kAutoClearance, uint8_t(0));
    info.set(OpInfoField<uint8_t>{522}, c.b522);
    info.set(OpInfoField<uint8_t>{402}, c.b402);
    info.set(OpInfoLathe::kRoughMethod, c.method);
    info.set(OpInfoField<int32_t>{597}, c.threadMode);
    EXPECT_EQ(InfoLFlagA(info), c.a);
    EXPECT_EQ(InfoLFlagB(info), c.b);
  }
  // Info bits: a mill record's modification bits 0 to 2 (toolbox numbering: the top three).
  trOpInfo mill = Info(0, 1);
  // 0x1f fills the low five bits, which do not matter here; 0x20 is the lowest of the top three
  // and is enough to turn the answer to false.
  mill.set(OpInfoField<uint8_t>{424}, uint8_t(0x1f));
  MakeOp(1, mill, 1);
  EXPECT_TRUE(OpInfoBitsClear(1));
  mill.set(OpInfoField<uint8_t>{424}, uint8_t(0x20));
  SetOpInfo(1, mill);
  EXPECT_FALSE(OpInfoBitsClear(1));
  MakeOp(2, Info(1, 0), 1);
  EXPECT_FALSE(OpInfoBitsClear(2)) << "lathe";
}

TEST_F(OpKinds, CutterCompensationByRecord) {
  // A field of -1 means that the row changes nothing beyond the common values set in the loop.
  struct Case {
    const char* name;
    int32_t machine, kind, field, value;
    bool allows;
  };
  const Case cases[] = {
      {"lathe contour", 1, 0, -1, 0, true},
      {"lathe rough", 1, 1, -1, 0, false},
      {"mill drill, cycle 15", 0, 0, 3109, 15, true},
      {"mill drill, cycle 1", 0, 0, 3109, 1, false},
      {"contour, one depth block", 0, 1, 3238, 0, true},
      {"contour, block mode 1", 0, 1, 3238, 1, false},
      {"pocket style 1", 0, 2, 3213, 1, true},
      {"thread mill", 0, 3, -1, 0, true},
      {"surface", 0, 4, -1, 0, false},
      {"no machine", 2, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    // These common values give the rows a known start. The block mode of 1, for instance, keeps a
    // contour from allowing compensation until its row sets 0.
    info.set(OpInfoCut::kDepthBlockMode, int32_t(1));
    info.set(OpInfoCut::kCompAllowed, uint8_t(0));
    info.set(OpInfoCut::kPocketType, int32_t(0));
    info.set(OpInfoDrill::kCycle, int32_t(0));
    // The row's value must be written after the common ones, or one of them could overwrite it.
    if (c.field >= 0) info.set(OpInfoField<int32_t>{c.field}, c.value);
    EXPECT_EQ(info.AllowsCutterComp(), c.allows);
  }
}

TEST_F(OpKinds, CutSiblingsToolsAndCutDirection) {
  // The last argument is the process. Operations 1 and 3 share process 5, while the contour in
  // process 6 does not count as a sibling.
  MakeOp(1, Drill(1), 1, 5);
  MakeOp(2, Info(0, 1), 1, 6);
  EXPECT_FALSE(DrillOpHasCutSibling(1)) << "another process";
  MakeOp(3, Info(0, 4), 1, 5);
  EXPECT_TRUE(DrillOpHasCutSibling(1));
  EXPECT_FALSE(DrillOpHasCutSibling(3)) << "not a drill";

  // A lathe utility operation can use its tool only when it may move it.
  trOpInfo utility = Flagged(Info(1, 4));
  utility.set(OpInfoLathe::kUtilityFlow, int32_t(0));
  MakeOp(4, utility, 1);
  // No flag block exists yet, and that reads the same as a tool that may not be used.
  EXPECT_FALSE(OpToolUsable(4));
  SetFlag(4, "AllowTool", 1);
  EXPECT_TRUE(OpMayMoveTool(4));
  EXPECT_TRUE(OpToolUsable(4));
  // Clearing AllowTool first shows that MovesTool is sufficient by itself.
  SetFlag(4, "AllowTool", 0);
  SetFlag(4, "MovesTool", 1);
  EXPECT_TRUE(OpToolUsable(4));
  EXPECT_EQ(GetOpTool(4), 1) << "the operation layer asks the same rule";
  EXPECT_TRUE(OpToolUsable(2));
  EXPECT_FALSE(OpToolUsable(0));

  OpKindHooks hooks;
  // The hook says yes for whatever tool it is given, so the false answer for operation 9 comes
  // from the missing operation.
  hooks.toolCutsXMinus = [](int32_t) { return true; };
  SetOpKindHooks(hooks);
  EXPECT_TRUE(GetOpCutDirFlag(2));
  EXPECT_FALSE(GetOpCutDirFlag(9));
}

TEST_F(OpKinds, DrillCycleAvailability) {
  // Static storage lets the captureless hook read the name, so a later assignment changes the
  // hook's answer without installing it again.
  static std::string macro = "peck";
  OpKindHooks hooks;
  hooks.customCycleMacroName = [](int16_t, std::string* name) {
    *name = macro;
    return true;
  };
  SetOpKindHooks(hooks);
  MakeOp(1, Drill(2), 1);
  MakeOp(2, Drill(14), 1);
  MakeOp(3, Drill(7), 1);
  // Cycle 2 needs no registration; 14 and 7 are unavailable until they are registered.
  EXPECT_TRUE(IsOpDrillCycleAvailable(1)) << "a tap is standard";
  EXPECT_FALSE(IsOpDrillCycleAvailable(2));
  EXPECT_FALSE(IsOpDrillCycleAvailable(3));
  RegisterCustomDrillCycle(14, "bore");
  RegisterCustomDrillCycle(7, "");
  // Registration is not enough: cycle 14 is registered as "bore" while the operation's macro is
  // still "peck". Once the names agree, the cycle becomes available.
  EXPECT_FALSE(IsOpDrillCycleAvailable(2)) << "another macro";
  EXPECT_TRUE(IsOpDrillCycleAvailable(3));
  macro = "bore";
  EXPECT_TRUE(IsOpDrillCycleAvailable(2));
  EXPECT_EQ(GetOpCustomCycleMacroName(2), "bore");
}

TEST_F(OpKinds, KillWithDependents) {
  // Op 1 has lathe utility siblings 2 and 3 of its process item; 4 is another item's.
  MakeOp(1, Info(1, 0), 1, 5, 2);
  MakeOp(2, Info(1, 4), 1, 5, 2);
  MakeOp(3, Info(1, 4), 1, 5, 2);
  MakeOp(4, Info(1, 4), 1, 5, 3);
  MakeOp(5, Info(0, 1), 1);
  MakeOp(6, Info(0, 1), 1);
  MakeOp(7, Info(0, 1), 1);
  MakeOp(8, Info(0, 1), 1);

  KillOpWithDependents(8);
  // Stored status 0 marks a deleted operation; 2 is the status these operations carry while they
  // live.
  EXPECT_EQ(GetOpStoredStatus(8), 0);
  EXPECT_EQ(GetOpStoredStatus(7), 2) << "no dependents: only the operation";

  // Deleting the lathe operation takes along the utility operations with the same process and
  // item, 5 and 2. Operation 4 survives because its item is 3.
  KillOpWithDependents(1);
  for (int16_t op : {1, 2, 3}) EXPECT_EQ(GetOpStoredStatus(op), 0) << op;
  EXPECT_EQ(GetOpStoredStatus(4), 2);

  OpKindHooks hooks;
  // Parent and child are matched through a shared number, here 50. Zero means no link, so
  // operation 7 is not swept up with 5.
  hooks.isParentOp = [](int16_t op) { return op == 5 ? int16_t(50) : int16_t(0); };
  hooks.isChildOp = [](int16_t op) { return op == 6 ? int16_t(50) : int16_t(0); };
  SetOpKindHooks(hooks);
  KillOpWithDependents(5);
  EXPECT_EQ(GetOpStoredStatus(5), 0);
  EXPECT_EQ(GetOpStoredStatus(6), 0) << "its child";
  EXPECT_EQ(GetOpStoredStatus(7), 2);
}

TEST_F(OpKinds, TileMenuState) {
  MenuHandle menu = newmenu(400, "Op");
  for (int i = 1; i <= 12; ++i) appendmenu(menu, ("item " + std::to_string(i)).c_str());
  // The tool argument of -1 leaves the operation without a tool, which later disables menu item 3.
  MakeOp(2, Info(0, 1), -1);

  UpdateOpTileMenu(menu, 400, 5);  // a row without an operation
  for (int16_t item : {11, 12}) EXPECT_TRUE(IsMenuItemEnabled(menu, item)) << item;
  for (int16_t item : {7, 1, 2, 10, 5, 3}) EXPECT_FALSE(IsMenuItemEnabled(menu, item)) << item;

  // Static so that the captureless hooks below can read them.
  static bool item2 = false;
  static bool modifiers = true;
  OpKindHooks hooks;
  hooks.isOpMenuItem2Allowed = [](int16_t) { return item2; };
  hooks.hasOpModifiers = [] { return modifiers; };
  // The value 77 has no menu meaning here; it proves that UpdateOpTileMenu passes this hook's
  // result back to its caller.
  hooks.appendListManagerItems = [](MenuHandle, int32_t, int32_t) { return int32_t(77); };
  SetOpKindHooks(hooks);
  // The call for the empty row disabled several items. Enabling all of them again means that a
  // disabled item seen next was disabled by the second call.
  for (int16_t item = 1; item <= 12; ++item) EnableItem(menu, item);
  EXPECT_EQ(UpdateOpTileMenu(menu, 400, 2), 77);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3)) << "no tool chosen yet";
  EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
  // Twelve items plus a separator as 13 put the modifiers item at 14, the number remembered for
  // later commands.
  EXPECT_EQ(CountMItems(menu), 14) << "separator and the modifiers item";
  EXPECT_EQ(GetOpModifiersMenuItem(), 14);

  // The header tiles change nothing.
  DisableItem(menu, 11);
  UpdateOpTileMenu(menu, 341, 5);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 11));
  DisposeMenu(menu);

  // Without a sync chart hook, a point off the tiles gives -1.
  EXPECT_EQ(OpAtTilePoint(10, -1), -1);
  hooks.syncChartOp = [] { return int16_t(4); };
  // The changed hooks have to be installed again; editing the local structure does not alter the
  // installed set.
  SetOpKindHooks(hooks);
  EXPECT_EQ(OpAtTilePoint(10, -1), 4) << "a click without a point: the sync chart's";
  SetOpMenuTarget(6);
  EXPECT_EQ(GetOpMenuTarget(), 6);
  // The menu target outlives the test and the fixture does not reset it, so it is put back here.
  SetOpMenuTarget(-1);
}

TEST_F(OpKinds, FeatureAttributeDepths) {
  // Mill contour record that takes its depths from the selection.
  auto contour = [](int32_t s3, int32_t s4) {
    // Binding 3 governs the bottom depth and binding 4 the top; a source of 0 leaves a depth
    // unbound, 2 takes a named attribute and 3 the selection.
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCut::kDepthBlockMode, int32_t(0));
    for (int b = 1; b <= 5; ++b) OpInfoMill::SetBindingSource(info, b, 0);
    OpInfoMill::SetBindingSource(info, 3, s3);
    OpInfoMill::SetBindingSource(info, 4, s4);
    info.set(OpInfoMill::kBottomZ, -2.0);
    info.set(OpInfoMill::kTopZ, 1.0);
    return info;
  };
  struct Case {
    const char* name;
    trOpInfo info;
    bool result;
    double bottom, top;
  };
  trOpInfo blockMode = contour(3, 3);
  // Both depths stay bound, so the refusal is due to the block mode alone.
  blockMode.set(OpInfoCut::kDepthBlockMode, int32_t(1));
  // A depth taken from the selection keeps 0.1 from its partner. With both bound the bottom stays
  // at -2.0 and the top becomes -1.9; with the bottom alone bound, the top stays at 1.0 and the
  // bottom becomes 0.9.
  const Case cases[] = {
      {"both from the selection", contour(3, 3), true, -2.0, -1.9},
      {"bottom from the selection", contour(3, 0), true, 0.9, 1.0},
      {"nothing bound", contour(0, 0), false, -2.0, 1.0},
      {"block mode 1 uses no solid geometry", blockMode, false, -2.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ApplyFeatureAttrDepths writes the depths into the record it is given, so a copy is passed
    // and the table row stays unchanged.
    trOpInfo info = c.info;
    EXPECT_EQ(ApplyFeatureAttrDepths(info, -1), c.result);
    EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kBottomZ), c.bottom);
    EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kTopZ), c.top);
  }

  // Attributes on features: the named attribute gives the depth.
  OpKindHooks hooks;
  // The list offers features 3 and 4, but the attribute exists on 4 alone, so the search must go
  // past the first feature to find it.
  hooks.featureAttrList = [](std::vector<int32_t>* features) { *features = {3, 4}; };
  hooks.findAttOnFeature = [](const std::u16string& name, int32_t feature, double* v) {
    if (name != u"depth" || feature != 4) return false;
    *v = -6.0;
    return true;
  };
  SetOpKindHooks(hooks);
  trOpInfo info = contour(2, 3);
  OpInfoMill::SetBindingName(info, 3, u"depth");
  // With -1 the features come from the hook's list. The attribute sets the bottom to -6.0, and the
  // bound top follows 0.1 above it at -5.9.
  EXPECT_TRUE(ApplyFeatureAttrDepths(info, -1));
  EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kBottomZ), -6.0);
  EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kTopZ), -5.9);
  // The record is built anew because the previous call changed its depths. A feature number other
  // than -1 limits the search to that feature, so nothing is found and the bottom keeps -2.0.
  info = contour(2, 0);
  OpInfoMill::SetBindingName(info, 3, u"depth");
  EXPECT_FALSE(ApplyFeatureAttrDepths(info, 3)) << "the attribute is on another feature";
  EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kBottomZ), -2.0);
}

TEST(OpPathProbes, FiveAxisMovesAndLoneCarriageReturns) {
  const TPt3d up{0, 0, 1}, tilted{0, 0.1, 0.99}, down{0, 0, -1};
  struct Case {
    int32_t type;
    TPt3d start, end;
    bool fiveAxis;
  };
  const Case cases[] = {
      {kFeatArcIJK, up, up, true},     {kFeatLineIJK, up, up, false},
      {kFeatRapidIJK, up, up, false},  {kFeatSplineIJK, up, up, true},
      {kFeatSpiralIJK, up, up, true},  {kFeatLineIJK, tilted, up, true},
      {kFeatRapidIJK, up, down, true}, {kFeatLine, tilted, tilted, false},
  };
  for (const Case& c : cases) {
    CFeature f;
    f.set_type(c.type);
    // Tool axes are set just for element types from 32 up. The plain line's tilted vectors are
    // thus never stored, and its row checks that the type alone rules it out.
    if (c.type >= 32) {
      f.set_start_ijk(c.start);
      f.set_end_ijk(c.end);
    }
    EXPECT_EQ(IsOpFiveAxisMove(f), c.fiveAxis) << c.type;
  }
  EXPECT_EQ(CountLoneCRs(u"a\r\nb\r\n"), 0);
  EXPECT_EQ(CountLoneCRs(u"a\rb\r"), 2);
  // The first return is followed by another return and counts; the second belongs to the line feed
  // and does not. A return at the very end of the text counts too, as the row before shows.
  EXPECT_EQ(CountLoneCRs(u"\r\r\n"), 1);
  // The cast gives the null argument a definite pointer type; a null text counts as having no
  // returns.
  EXPECT_EQ(CountLoneCRs(static_cast<const char16_t*>(nullptr)), 0);
  EXPECT_TRUE(IsStdDrillCycle(2));
  EXPECT_FALSE(IsStdDrillCycle(14));
  EXPECT_FALSE(IsStdDrillCycle(6));
  EXPECT_TRUE(IsStdDrillCycle(12));
}

TEST_F(OpKinds, PathProbesWalkFromAPosition) {
  MakeOp(1, Info(0, 1), 1);
  // Positions count from 0: line, control, axis line, axis arc, control. The controls therefore
  // sit at 1 and 4.
  WriteOpPath(1, {Element(kFeatLine), Control(6), AxisElement(kFeatLineIJK, {0, 0, 1}, {0, 0, 1}),
                  AxisElement(kFeatArcIJK, {0, 0, 1}, {0, 0, 1}), Control(6)});
  CPath path = OpenOpToolpath(1, false);
  ASSERT_TRUE(path.is_open());
  EXPECT_EQ(FindFirstFeatureOfType(path, 0, kFeatCTool), 1);
  EXPECT_EQ(FindFirstFeatureOfType(path, 2, kFeatCTool), 4);
  EXPECT_EQ(FindFirstFeatureOfType(path, 0, kFeatSpline), -1);
  // The upright axis line at 2 is passed over, and the arc at 3 is the first five-axis move.
  EXPECT_EQ(FindFirstFiveAxisMove(path, 0), 3);
  EXPECT_TRUE(AnyDoneOpHasPath());
  // One existing operation in the list is enough; the entries 0 and 7 match none.
  EXPECT_TRUE(AnyListedOpExists({0, 7, 1}));
  EXPECT_FALSE(AnyListedOpExists({0, 7}));
}

TEST_F(OpKinds, TheModifiersItemHandsItsOperationToTheManager) {
  static std::vector<std::vector<int32_t>> calls;
  // Static data survives a repeated run of the test, so entries left by an earlier run are dropped
  // before the hook records new ones.
  calls.clear();
  OpKindHooks hooks;
  hooks.opUnderMouse = [] { return int16_t(9); };
  hooks.opModifierManagerInfo = [](int32_t selector, int32_t value, int32_t op) {
    calls.push_back({selector, value, op});
    return int32_t(0);
  };
  SetOpKindHooks(hooks);
  MenuHandle menu = newmenu(400, "Op");
  appendmenu(menu, "item 1");
  // No modifiers item in the menu: every item, the one it would have had included, is not ours.
  AddOpModifiersMenuItem(menu);
  EXPECT_FALSE(HandleOpModifiersCommand(3, 0, 4));
  EXPECT_FALSE(HandleOpModifiersCommand(0, 0, 4));
  hooks.hasOpModifiers = [] { return true; };
  SetOpKindHooks(hooks);
  const int16_t item = AddOpModifiersMenuItem(menu);
  ASSERT_EQ(item, 3);  // after the separator
  char text[256] = {};
  getmenuitemtext(menu, item, text);
  EXPECT_STREQ(text, "Operation Modifiers...") << "no string table: the item's own text";
  {
    // With the program's string table its string 33 is the item's text.
    const std::string table = dir_ + "uitext.rsc";
    createresfile(table.c_str());
    // The current resource file is remembered because opening the table makes the table current.
    // The new resource must go into the table, and the previous file is selected again before the
    // menu is built.
    const int16_t saved = CurResFile();
    gTextFileRefs.uiText = openresfile(table.c_str(), fsRdWrPerm);
    ASSERT_GT(gTextFileRefs.uiText, 0);
    addresource(Bytes("Operation Modifiers..."), FourCC("TEXT"), 33, "");
    UseResFile(saved);
    MenuHandle other = newmenu(401, "Op");
    const int16_t at = AddOpModifiersMenuItem(other);
    getmenuitemtext(other, at, text);
    EXPECT_STREQ(text, "Operation Modifiers...");
    DisposeMenu(other);
    CloseResFile(gTextFileRefs.uiText);
    // The reference is reset once its file is closed, so later text lookups do not use a stale
    // file number.
    gTextFileRefs.uiText = -1;
    UseResFile(saved);
  }
  hooks.hasOpModifiers = [] { return true; };
  SetOpKindHooks(hooks);
  // The menu already has three items, so the new separator is 4 and the modifiers item 5. Adding
  // it here also makes this menu's item the remembered one again, after the other menu had taken
  // that place.
  ASSERT_EQ(AddOpModifiersMenuItem(menu), 5);
  EXPECT_FALSE(HandleOpModifiersCommand(1, 0, 4));
  EXPECT_FALSE(HandleOpModifiersCommand(item, 0, 4)) << "the last menu built holds the item";
  EXPECT_TRUE(HandleOpModifiersCommand(5, 0, 4));
  EXPECT_TRUE(HandleOpModifiersCommand(5, 0, -1));  // the tile under the mouse
  // Two entries show that the refused commands never reached the manager. The second holds 9
  // because an operation of -1 was replaced by the one under the mouse.
  EXPECT_EQ(calls, (std::vector<std::vector<int32_t>>{{4097, 1, 4}, {4097, 1, 9}}));
  DisposeMenu(menu);
}

}  // namespace
