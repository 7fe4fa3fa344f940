// The finishing pass over the bare segments the solid engines write: which segments are cut,
// in which direction, how they are joined, ramped and framed, and what a user stop leaves.
#include <gtest/gtest.h>

#include "document/opcreate/process_geometry.h"
#include "pathdata/leads/lead_settings.h"
#include "platform/events.h"
#include "toolpaths/contour/contour_finish.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;

namespace {

class FinishPass : public SolidContourTest {
 protected:
  // An open segment of two lines at z starting at x.
  static std::vector<CFeature> Segment(double x, double z) {
    return {LineF({x, 0, z}, {x + 5, 0, z}), LineF({x + 5, 0, z}, {x + 5, 5, z})};
  }
  static std::vector<CFeature> Join(std::initializer_list<std::vector<CFeature>> parts) {
    std::vector<CFeature> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  static std::vector<CFeature> M(int32_t code) { return {Marker(code), Marker(EndJump)}; }
  // The compensation codes (CRCOnCT / CRCRevCT) in order: one per segment written.
  static std::vector<int32_t> Compensation(const std::vector<CFeature>& path) {
    std::vector<int32_t> out;
    for (int32_t c : Codes(path))
      if (c == CRCOnCT || c == CRCRevCT) out.push_back(c);
    return out;
  }
  int16_t Finish(const trOpInfo& info, const std::vector<CFeature>& path, int16_t* status = nullptr) {
    const int16_t op = MakeOp(info);
    WriteOpPath(op, path);
    ContourRegionSets sets;
    const int16_t s = FinishContourToolpath(op, false, sets);
    if (status) *status = s;
    return op;
  }
};

TEST_F(FinishPass, SegmentsBelowTheFloorAreDropped) {
  trOpInfo info = SolidInfo();
  info.set(OC::kZBottom, -2.0);
  const int16_t op = Finish(info, Join({M(NextLevJmpStart), Segment(0, -2.5), M(NextShapeJmpStart)}));
  for (const CFeature& f : OpPath(op)) EXPECT_FALSE(IsReaderMotion(f));
  // Within the cut tolerance of the floor a segment stays.
  const int16_t kept = Finish(info, Join({M(NextLevJmpStart), Segment(0, -2.0005), M(NextShapeJmpStart)}));
  EXPECT_EQ(Compensation(OpPath(kept)).size(), 1u);
}

TEST_F(FinishPass, PlainModeInBothDirectionsCutsEveryEvenSegmentReversed) {
  trOpInfo info = SolidInfo();
  info.set(OC::kOneDirection, uint8_t(0));
  const std::vector<CFeature> path =
      Join({M(NextLevJmpStart), Segment(0, 0), M(NextLevJmpStart), Segment(0, -1), M(NextLevJmpStart),
            Segment(0, -2), M(NextLevJmpStart), Segment(0, -3), M(NextShapeJmpStart)});
  const int16_t op = Finish(info, path);
  EXPECT_EQ(Compensation(OpPath(op)), (std::vector<int32_t>{CRCOnCT, CRCRevCT, CRCOnCT, CRCRevCT}));
  // The second segment runs from its old end back to its old start.
  std::vector<CFeature> level1;
  for (const CFeature& f : OpPath(op))
    if (IsReaderMotion(f) && std::fabs(f.start().z + 1) < 1e-9 && std::fabs(f.end().z + 1) < 1e-9)
      level1.push_back(f);
  ASSERT_GE(level1.size(), 2u);
  bool sawReversed = false;
  for (const CFeature& f : level1)
    if (std::fabs(f.start().x - 5) < 1e-9 && std::fabs(f.start().y - 5) < 1e-9) sawReversed = true;
  EXPECT_TRUE(sawReversed);
  // With the one-direction byte every segment keeps its direction.
  info.set(OC::kOneDirection, uint8_t(1));
  const int16_t same = Finish(info, path);
  EXPECT_EQ(Compensation(OpPath(same)), (std::vector<int32_t>{CRCOnCT, CRCOnCT, CRCOnCT, CRCOnCT}));
}

TEST_F(FinishPass, TheJoinMarkerFollowsTheJumpKind) {
  const std::vector<CFeature> path =
      Join({M(NextShapeJmpStart), Segment(0, 0), M(ForceRetractCT), Segment(20, 0),
            M(NextShapeJmpStart), Segment(40, 0), M(NextShapeJmpStart)});
  const int16_t op = Finish(SolidInfo(), path);
  std::vector<int32_t> starts;
  for (int32_t c : JumpCodes(OpPath(op)))
    if (c != EndJump) starts.push_back(c);
  EXPECT_EQ(starts, (std::vector<int32_t>{NextLevJmpStart, NextShapeJmpStart}));
  EXPECT_EQ(Compensation(OpPath(op)).size(), 3u);
}

TEST_F(FinishPass, WithTheRampByteASegmentBeforeAShapeJumpIsCutRampedThenFlat) {
  trOpInfo info = SolidInfo();
  info.set(OC::kRamp, uint8_t(1));
  info.set(OC::kCutDepth, 1.0);
  const int16_t op = Finish(info, Join({M(NextShapeJmpStart), Segment(0, -1), M(NextShapeJmpStart),
                                         Segment(20, -1), M(NextShapeJmpStart)}));
  const std::vector<CFeature> out = OpPath(op);
  EXPECT_EQ(Compensation(out).size(), 4u);
  // The first cut of the first segment descends from one cut above; the second is flat.
  double highest = -1e9;
  int flatAtX0 = 0;
  for (const CFeature& f : out) {
    if (!IsReaderMotion(f) || f.start().x > 10 || f.start().x < -1e-9) continue;
    if (f.type == kFeatLine && std::fabs(f.start().y) < 1e-9 && std::fabs(f.end().y) < 1e-9 &&
        std::fabs(f.end().x - 5) < 1e-9) {
      highest = std::max(highest, f.start().z);
      if (std::fabs(f.start().z + 1) < 1e-9 && std::fabs(f.end().z + 1) < 1e-9) ++flatAtX0;
    }
  }
  EXPECT_NEAR(highest, 0.0, 1e-9);
  EXPECT_EQ(flatAtX0, 1);
}

TEST_F(FinishPass, MotionAfterTheLastEndJumpIsNotWritten) {
  const int16_t op = Finish(SolidInfo(), Join({M(NextShapeJmpStart), Segment(0, 0), M(NextShapeJmpStart),
                                               Segment(50, 0)}));
  EXPECT_EQ(Compensation(OpPath(op)).size(), 1u);
  for (const CFeature& f : OpPath(op))
    if (IsReaderMotion(f)) EXPECT_LT(f.start().x, 49.0);
}

TEST_F(FinishPass, AUserStopLeavesTheOldToolpath) {
  const std::vector<CFeature> path = Join({M(NextShapeJmpStart), Segment(0, 0), M(NextShapeJmpStart)});
  const int16_t op = MakeOp(SolidInfo());
  WriteOpPath(op, path);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, ::Point{0, 0}, cmdKey}), noErr);
  ContourRegionSets sets;
  EXPECT_EQ(FinishContourToolpath(op, false, sets), -5256);
  EXPECT_EQ(Tokens(OpPath(op)), Tokens(path));
}

TEST_F(FinishPass, LeadExtensionsBecomeDirectionReferencesAndAreLeftOutOfTheBody) {
  trOpInfo info = SolidInfo();
  CFeature lead = LineF({-3, 0, 0}, {0, 0, 0});
  lead.set_nibble(1, 1, true);
  CFeature tail = LineF({5, 5, 0}, {5, 9, 0});
  tail.set_nibble(1, 1, true);
  Temp p, stripped;
  for (const CFeature& f : {lead, LineF({0, 0, 0}, {5, 0, 0}), LineF({5, 0, 0}, {5, 5, 0}), tail}) p.p.append(f);
  ExtendSegmentEnds(p.p, info);
  CFeature first, last;
  p.p.get(0, first);
  p.p.get(3, last);
  // The leading reference starts at the old end and runs one unit on along its direction.
  EXPECT_NEAR(first.start().x, 0, 1e-9);
  EXPECT_NEAR(first.end().x, 1, 1e-9);
  // The trailing one ends at the old start, one unit back along its direction.
  EXPECT_NEAR(last.end().y, 5, 1e-9);
  EXPECT_NEAR(last.start().y, 4, 1e-9);
  StripSegmentEnds(p.p, stripped.p);
  EXPECT_EQ(stripped.p.count(), 2);
  EXPECT_NEAR(SignedAngleBetween({1, 0, 0}, {0, 2, 0}), 3.14159265358979 / 2, 1e-9);
  EXPECT_NEAR(SignedAngleBetween({1, 0, 0}, {0, -2, 0}), -3.14159265358979 / 2, 1e-9);
  EXPECT_EQ(SignedAngleBetween({0, 0, 1}, {1, 0, 0}), 0);
}

// A process geometry of one shape on a chosen side, standing in for the selection.
int32_t gShapeSide = 0;
int32_t gShapeCount = 1;
class OneShapeGeo : public CProcGeo {
 public:
  int32_t GetCount() const override { return gShapeCount; }
  int32_t GetSide(int32_t) override { return gShapeSide; }
};
void OneShapeBuilder(int16_t, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary = std::make_shared<OneShapeGeo>();
  secondary = std::make_shared<CProcGeo>();
}

// The y of the centre of the first arc written: the entry lead, on the side the segment is cut.
double FirstArcCentreY(const std::vector<CFeature>& path) {
  for (const CFeature& f : path)
    if (f.type == kFeatCircle) return f.u.std_feat.feat_type.acircle.centre[1];
  ADD_FAILURE() << "no lead arc";
  return 0;
}

// The segments of a contour made from chains are cut on the side of the process's first shape,
// not on the record's side; without a shape, or without the chain flag, the record decides.
TEST_F(FinishPass, ChainContoursAreCutOnTheSideOfTheirFirstShape) {
  PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
    out = LeadSettings{};
    out.entry.radius = 2;
    return true;
  };
  const ProcessGeometryBuilder before = SetProcessGeometryBuilder(OneShapeBuilder);
  const std::vector<CFeature> path = Join({M(NextShapeJmpStart), Segment(0, 0), M(NextShapeJmpStart)});
  auto centreY = [&](bool chainFlag) {
    const int16_t op = MakeOp(SolidInfo());
    WriteOpPath(op, path);
    ContourRegionSets sets;
    EXPECT_EQ(FinishContourToolpath(op, chainFlag, sets, 1), 0);
    return FirstArcCentreY(OpPath(op));
  };
  gShapeCount = 1;
  gShapeSide = 0;
  const double recordSide = centreY(false);
  ASSERT_GT(std::fabs(recordSide), 1);
  struct C {
    const char* name;
    int32_t count, side;
    bool chain, sameAsRecord;
  };
  // The record's cut-direction setting is 0: the record's side is shape side 0.
  const std::vector<C> cases = {
      {"without the chain flag the shape is not asked", 1, 1, false, true},
      {"a shape on side 0", 1, 0, true, true},
      {"a shape on side 1", 1, 1, true, false},
      {"no shape", 0, 1, true, true},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    gShapeCount = c.count;
    gShapeSide = c.side;
    const double y = centreY(c.chain);
    EXPECT_EQ(y * recordSide > 0, c.sameAsRecord) << y << " " << recordSide;
  }
  SetProcessGeometryBuilder(before);
  PocketEngineHooks::Get().leadSettings = nullptr;
}

TEST(FinishPassStock, AnyStockValueBeyondTheToleranceTurnsTheRegionLookupOn) {
  struct C {
    const char* name;
    double a, altA, b, altB;
    bool want;
  };
  const std::vector<C> cases = {
      {"all zero", 0, 0, 0, 0, false},
      {"within the tolerance", xAccuracy / 2, -xAccuracy / 2, 0, 0, false},
      {"side allowance", 0.2, 0, 0, 0, true},
      {"a negative second allowance", 0, 0, -0.1, 0, true},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    info.SetStockA(c.a);
    info.SetAltStockA(c.altA);
    info.SetStockB(c.b);
    info.SetAltStockB(c.altB);
    EXPECT_EQ(HasStockValues(info), c.want);
  }
}

}  // namespace
