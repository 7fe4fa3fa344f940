// Face-mill operations made from a process: the number of operations, their status and the
// values handed to the face sources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/facemill/face_mill.h"
#include "toolpaths/facemill/face_sources.h"

namespace {

// Holds what the last call of the region source received; only calls adds up, the other fields are
// overwritten each time.
struct SourceCall {
  std::vector<double> levels;
  double stepover = 0;
  double tolerance = 0;
  int32_t tool = 0;
  int32_t calls = 0;
};
// RecordRegions has no fixture to write to, so its record lives in this function-local static,
// which outlives a test. SetUp has to clear it.
SourceCall& Seen() {
  static SourceCall seen;
  return seen;
}
// The answer RecordRegions gives back. Zero lets the creation go on; a test sets another value to
// stop it.
int32_t gAnswer = 0;

// Stands in for the region source. It leaves the container untouched, so even an answer of 0 gives
// the operation nothing to cut.
int32_t RecordRegions(int32_t, int32_t tool, const trOpInfo& info, int32_t,
                      const std::vector<double>& levels, CRgnContainer*) {
  SourceCall& s = Seen();
  ++s.calls;
  s.levels = levels;
  s.stepover = info.get(OpInfoCut::kFaceStepOver);
  s.tolerance = info.get(OpInfoCommon::kTolerance);
  s.tool = tool;
  return gAnswer;
}

class FaceMillOp : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    Seen() = SourceCall{};
    gAnswer = 0;
    SetFaceSourceHooks(FaceSourceHooks{});
  }
  void TearDown() override {
    // The hooks are global, so they are put back to the default here as well; otherwise
    // RecordRegions would stay installed after the last test.
    SetFaceSourceHooks(FaceSourceHooks{});
    CreationTest::TearDown();
  }
  // A selected face-mill process: stepover half the tool diameter, one level 0.25 below the top.
  static trOpInfo MakeFaceProcess(int16_t n, bool fromHolder) {
    trOpInfo info = Info(0, 2, uint8_t(n));
    info.set(OpInfoCut::kPocketType, int32_t(2));
    info.set(OpInfoCut::kFaceFromProcGeo, uint8_t(fromHolder ? 1 : 0));
    info.set(OpInfoCut::kFacePattern, int32_t(1));
    info.set(OpInfoCut::kFaceStepOver, 0.5);
    info.set(OpInfoCut::kFaceOverhang, 0.1);
    info.set(OpInfoCut::kCutDepth, 0.25);
    info.set(OpInfoCut::kDepthCuts, uint16_t(1));
    info.set(OpInfoCut::kSeveralDepths, uint8_t(0));
    // The first test compares the stored record byte by byte, so this value has to come back
    // unchanged too.
    info.set(OpInfoCut::kFaceScratch, uint8_t(7));
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -0.25);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
    // The caller gets a copy. A change to it takes effect only after another SetProcessOpInfo, as
    // the tests with extra fields do.
    return info;
  }
  static std::vector<int16_t> Ops(const std::vector<int16_t>& slots) {
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    return ops;
  }
};

TEST_F(FaceMillOp, WithoutBoundarySourcesAProcessGivesOneOperationWithStatusOneAndNoToolpath) {
  for (bool fromHolder : {false, true}) {
    const int16_t p = fromHolder ? 2 : 1;
    MakeFaceProcess(p, fromHolder);
    trOpInfo before;
    GetProcessOpInfo(&before, p);
    // The list starts with a leftover entry, yet exactly one operation is expected from it
    // afterwards.
    std::vector<int16_t> slots = {99};
    CreateFaceMillOp(p, slots);
    const std::vector<int16_t> ops = Ops(slots);
    ASSERT_EQ(ops.size(), 1u) << fromHolder;
    EXPECT_EQ(GetOpStoredStatus(ops[0]), 1) << fromHolder;
    EXPECT_FALSE(StoredPathExists(0, GetOpDataIndex(ops[0]))) << fromHolder;
    // The working copy stored while the process geometry is built goes back as it was.
    trOpInfo after;
    GetProcessOpInfo(&after, p);
    // The unary plus promotes each byte to int, so a mismatch prints as a number and not as a
    // character.
    for (int i = 0; i < kOpInfoSize; ++i)
      EXPECT_EQ(+before.bytes[i], +after.bytes[i]) << fromHolder << " byte " << i;
  }
}

TEST_F(FaceMillOp, TheFaceRegionsAreAskedForWithTheWorkingRecordAtTheSingleLevel) {
  OpServiceHooks tools;
  tools.getMTlRadAtZero = [](int32_t) { return 0.5; };
  SetOpServiceHooks(tools);
  FaceSourceHooks hooks;
  hooks.isSingleFaceLevel = [](int16_t, int32_t) { return true; };
  hooks.buildFaceRegions = RecordRegions;
  SetFaceSourceHooks(hooks);
  MakeFaceProcess(1, false);
  std::vector<int16_t> slots;
  CreateFaceMillOp(1, slots);
  ASSERT_EQ(Seen().calls, 1);
  EXPECT_EQ(Seen().levels, std::vector<double>{-0.25});  // the bottom Z
  EXPECT_DOUBLE_EQ(Seen().stepover, 0.5);               // half of a diameter of 1
  // MakeFaceProcess sets no tolerance itself; the source is expected to see the part's machining
  // tolerance in the record it gets.
  EXPECT_DOUBLE_EQ(Seen().tolerance, GetPartMachiningTol());
  EXPECT_EQ(Seen().tool, 3);
  // No region was built: the one operation stays without a toolpath.
  const std::vector<int16_t> ops = Ops(slots);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(GetOpStoredStatus(ops[0]), 1);
}

// A nonzero answer differs from finding no regions: that case keeps one operation with status 1,
// this one leaves no operation at all.
TEST_F(FaceMillOp, AStoppedRegionBuildMakesNoOperation) {
  FaceSourceHooks hooks;
  hooks.buildFaceRegions = RecordRegions;
  SetFaceSourceHooks(hooks);
  gAnswer = 60280;
  trOpInfo info = MakeFaceProcess(1, false);
  info.set(OpInfoCut::kDepthStep, 0.1);
  SetProcessOpInfo(1, info);
  std::vector<int16_t> slots = {5};
  CreateFaceMillOp(1, slots);
  EXPECT_EQ(Seen().calls, 1);
  // Several levels: the even steps from the top 0 to the bottom -0.25, three of at most 0.1.
  ASSERT_EQ(Seen().levels.size(), 3u);
  EXPECT_NEAR(Seen().levels[0], -0.25 / 3, 1e-12);
  EXPECT_NEAR(Seen().levels[1], -0.5 / 3, 1e-12);
  // Compared exactly, unlike the steps above: the last level must be the bottom Z itself, not a
  // sum of thirds with rounding in it.
  EXPECT_EQ(Seen().levels[2], -0.25);
  EXPECT_TRUE(slots.empty());
  // The range includes 5, the leftover number the list began with.
  for (int16_t op = 1; op <= 5; ++op) EXPECT_EQ(GetOpStoredStatus(op), 0) << op;
}

TEST_F(FaceMillOp, AProcessThatGetsNoOperationNumberIsAlertedOnce) {
  qvi_SetSilent(0);
  MakeFaceProcess(1, false);
  MakeOp(1, Info(0, 1), 1);
  // Copies operation 1 into every other number up to kMaxOps, so none is free for the new
  // operation.
  for (int16_t op = 2; op <= kMaxOps; ++op) SetOpEntry(op, GetOpEntry(1));
  SetOpInsertionPoint(1);
  // Counted after the table is filled, so only alerts from CreateFaceMillOp make the difference.
  const size_t before = Alerts().size();
  std::vector<int16_t> slots;
  CreateFaceMillOp(1, slots);
  EXPECT_TRUE(slots.empty());
  EXPECT_EQ(Alerts().size(), before + 1);
}

// A face-mill operation's written toolpath: a cut at z -0.3 after the entry-feed marker.
class FaceMillFinish : public FaceMillOp {
 protected:
  // Returns the operation with path still open on its data, ready for FinishFaceMillOp. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  int16_t MakeWrittenOp(CPath& path, bool withCut, bool rapidIn = false) {
    trOpInfo info = MakeFaceProcess(1, false);
    info.set(OpInfoCut::kDepthCuts, uint16_t(3));
    info.set(OpInfoCut::kZStock, 0.05);
    info.set(OpInfoCommon::kClearance0, 2.0);
    info.set(OpInfoCommon::kClearance1, 0.5);
    info.set(OpInfoCut::kRapidIn, uint8_t(rapidIn ? 1 : 0));
    info.set(OpInfoField<double>{3547}, 0.2);  // the rapid-in distance
    // The record must be stored before the next line, since the operation is made from the stored
    // process and not from info.
    SetProcessOpInfo(1, info);
    const int16_t op = NewOpFromProcess(1, CProcGeoID{});
    EXPECT_GT(op, 0);
    EXPECT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    CFeature f;
    path.append(MakeCToolFeature(EndEntryCT, TPt3d{}, f));
    if (withCut) path.append(readtest::Line({0, 0, -0.3}, {4, 0, -0.3}));
    return op;
  }
  // Reads the stored toolpath back and gives the Z of each long cut; an operation without a
  // toolpath gives an empty list.
  static std::vector<double> CutLevels(int16_t op) {
    std::vector<double> z;
    CPath path;
    if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return z;
    CFeature f;
    // Keeps level lines that run more than 3 towards +X. The written cut is 4 long and passes; a
    // vertical entry line does not.
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f) && f.type == kFeatLine && f.start().z == f.end().z && f.end().x - f.start().x > 3)
        z.push_back(f.start().z);
    path.close();
    return z;
  }
};

TEST_F(FaceMillFinish, TheFirstLevelEntryComesDownFromTheRapidInDistanceBeforeTheFirstCut) {
  for (bool rapidIn : {true, false}) {
    CPath path;
    const int16_t op = MakeWrittenOp(path, true, rapidIn);
    FinishFaceMillOp(op, path, true, false);
    EXPECT_EQ(GetOpStoredStatus(op), 2);
    CPath stored;
    // Read through a second CPath, so the checks see what was stored and not the object that was
    // handed in.
    ASSERT_TRUE(stored.open_ex(0, GetOpDataIndex(op), false, 0, 0));
    std::string kinds;
    CFeature f, entry;
    for (int32_t i = 0; i < stored.count(); ++i) {
      stored.get(i, f);
      // Spells the path as a string, "C" with its code for a marker and "L" for a line, so one
      // comparison covers the order. Other feature types add nothing to it.
      if (f.type == kFeatCTool) kinds += "C" + std::to_string(f.u.ctool.code) + " ";
      else if (f.type == kFeatLine) kinds += "L ";
      // Keeps the first line only: once entry holds a line, the type test stops later ones from
      // replacing it.
      if (f.type == kFeatLine && kinds.size() > 4 && entry.type != kFeatLine) entry = f;
    }
    stored.close();
    const std::string e = "C" + std::to_string(EndEntryCT) + " ";
    if (rapidIn) {
      // The entry goes between the marker already written and the cut, and closes with an end
      // marker of its own.
      EXPECT_EQ(kinds, e + "C" + std::to_string(StartEntryCT) + " L " + e + "L ");
      EXPECT_NEAR(entry.start().z, -0.1, 1e-12);  // 0.2 above the cut
      EXPECT_NEAR(entry.end().z, -0.3, 1e-12);
      EXPECT_NEAR(entry.end().x, 0.0, 1e-12);
    } else {
      EXPECT_EQ(kinds, e + "L ");
    }
  }
}

TEST_F(FaceMillFinish, TheStockShiftIsLeftToSeveralLevels) {
  for (bool shift : {false, true}) {
    CPath path;
    const int16_t op = MakeWrittenOp(path, true);
    FinishFaceMillOp(op, path, false, shift);
    const std::vector<double> z = CutLevels(op);
    ASSERT_EQ(z.size(), 1u) << shift;
    // With the shift the cut rises by the stock of 0.05, from -0.3 to -0.25.
    EXPECT_NEAR(z[0], shift ? -0.25 : -0.3, 1e-12) << shift;
  }
}

// The path holds only the entry-feed marker, which does not count as motion. Both flags are on, so
// neither the entry nor the shift may turn it into a toolpath.
TEST_F(FaceMillFinish, APathWithoutMotionLeavesStatusOneAndNoToolpath) {
  CPath path;
  const int16_t op = MakeWrittenOp(path, false);
  FinishFaceMillOp(op, path, true, true);
  EXPECT_EQ(GetOpStoredStatus(op), 1);
  EXPECT_FALSE(StoredPathExists(0, GetOpDataIndex(op)));
}

}  // namespace
