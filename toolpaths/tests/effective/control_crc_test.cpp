// Compensation done by the control: the operations it applies to, the distance, lead moves moved
// sideways, and the compensated geometry of a section with its fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/tests/effective/effective_test_support.h"

using namespace effectivetest;
using readtest::ExpectPt;

namespace {

class ControlCRC : public EffectiveTest {
 protected:
  // The lead-in preferences on: mode `mode`, part flag 17, user flag 8, allowances 0.01.
  static trOpInfo LeadInfo(uint8_t side, int32_t mode) {
    gPrefs.millCRCMode = mode;
    gPrefs.partFlag17 = true;
    gPrefs.flag8 = true;
    trOpInfo info = ContourInfo(side);
    info.set(OpInfoField<int32_t>{3555}, int32_t(0));
    info.set(OpInfoField<double>{3572}, 0.01);
    info.set(OpInfoField<double>{3580}, 0.01);
    info.set(OpInfoField<double>{3119}, 0.01);
    return info;
  }
  // A rapid with an XY move, a vertical rapid and a vertical feed plunge before the lead-in
  // line; the cut; the lead-out line followed by a vertical rapid and an XY rapid.
  static std::vector<CFeature> LeadPath(int32_t on, TPt3d leadOutStart = {1, -1, 0}) {
    return {Line({-3, -2, 1}, {-2, -2, 1}),   // 0: earlier, stays
            Rapid({-2, -2, 1}, {-1, -1, 1}),  // 1: only its end moves
            Rapid({-1, -1, 1}, {-1, -1, 0.1}),
            Line({-1, -1, 0.1}, {-1, -1, 0}),
            Ctl(on),
            Line({-1, -1, 0}, {0, -1, 0}),  // 5: lead-in
            Line({0, -1, 0}, {1, -1, 0}),
            Ctl(13),
            Line(leadOutStart, {2, -1, 0}),  // 8: lead-out
            Rapid({2, -1, 0}, {2, -1, 1}),
            Rapid({2, -1, 1}, {5, 5, 1})};
  }
};

TEST_F(ControlCRC, OperationsTheControlCompensates) {
  trOpInfo info = ContourInfo(0);
  EXPECT_FALSE(InfoHasControlCompensation(info)) << "mode 0: the control does not compensate";
  gPrefs.millCRCMode = 1;
  EXPECT_TRUE(InfoHasControlCompensation(info));
  EXPECT_FALSE(InfoHasControlCompensation(ContourInfo(2)));
  EXPECT_FALSE(InfoHasControlCompensation(ContourInfo(0, false)));
  MakeContourOp(2, info, {Line({0, 0, 0}, {1, 0, 0})});
  EXPECT_TRUE(OpHasControlCompensation(2));
  SetOpAltCS(2, 3);
  EXPECT_FALSE(OpHasControlCompensation(2)) << "an alternate coordinate system";
  EXPECT_FALSE(OpHasControlCompensation(9));
}

TEST_F(ControlCRC, DistanceAddsTheAllowanceInModeTwo) {
  trOpInfo info = LeadInfo(0, 2);
  EXPECT_DOUBLE_EQ(GetCompensationDistance(3, info), 0.26);
  gPrefs.millCRCMode = 1;
  EXPECT_DOUBLE_EQ(GetCompensationDistance(3, info), 0.25);
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoField<double>{3189}, 0.5);
  EXPECT_EQ(GetOpAllowance(drill), 0.5);
  trOpInfo lathe = Info(1, 0);
  lathe.set(OpInfoField<double>{451}, 0.2);
  EXPECT_EQ(GetOpAllowance(lathe), 0.2);
  EXPECT_EQ(GetOpAllowance(Info(0, 4)), 0.0);
}

TEST_F(ControlCRC, LeadsMoveSidewaysWithTheMovesAroundThem) {
  struct Case {
    const char* name;
    uint8_t side;
    int32_t code;
    double dy;  // the lead-in start's move in Y (its direction is +X)
  };
  const Case cases[] = {{"side 0, code 11", 0, 11, -0.26},
                        {"side 0, code 12", 0, 12, 0.26},
                        {"side 1, code 11", 1, 11, 0.26}};
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeContourOp(op, LeadInfo(c.side, 2), LeadPath(c.code));
    AdjustCRCLeadMoves(op);
    const std::vector<CFeature> f = ReadPath(op);
    ASSERT_EQ(f.size(), 11u);
    const TPt3d d{0, c.dy, 0};
    ExpectPt(f[0].start(), {-3, -2, 1});
    ExpectPt(f[0].end(), {-2, -2, 1});
    ExpectPt(f[1].start(), {-2, -2, 1});
    ExpectPt(f[1].end(), {-1, -1 + d.y, 1});
    ExpectPt(f[2].start(), {-1, -1 + d.y, 1});
    ExpectPt(f[3].end(), {-1, -1 + d.y, 0});
    ExpectPt(f[5].start(), {-1, -1 + d.y, 0});
    ExpectPt(f[5].end(), {0, -1, 0});
    ExpectPt(f[8].start(), {1, -1, 0});
    ExpectPt(f[8].end(), {2, -1 + d.y, 0});
    ExpectPt(f[9].start(), {2, -1 + d.y, 0});
    ExpectPt(f[9].end(), {2, -1 + d.y, 1});
    ExpectPt(f[10].start(), {2, -1 + d.y, 1});
    ExpectPt(f[10].end(), {5, 5, 1});
    ++op;
  }
}

TEST_F(ControlCRC, LeadsStayWithoutThePreferencesOrWhenTheLeadOutDoesNotMeetTheCut) {
  MakeContourOp(1, LeadInfo(0, 2), LeadPath(11, {1.5, -1, 0}));
  AdjustCRCLeadMoves(1);
  std::vector<CFeature> f = ReadPath(1);
  ExpectPt(f[5].start(), {-1, -1.26, 0});
  {
    SCOPED_TRACE("the lead-out does not start where the cut ends");
    ExpectPt(f[8].end(), {2, -1, 0});
  }
  trOpInfo info = LeadInfo(0, 2);
  gPrefs.flag8 = false;
  MakeContourOp(2, info, LeadPath(11));
  AdjustCRCLeadMoves(2);
  f = ReadPath(2);
  ExpectPt(f[5].start(), {-1, -1, 0});
}

TEST_F(ControlCRC, TheEffectivePathCarriesTheControlsGeometry) {
  gPrefs.millCRCMode = 1;
  MakeContourOp(2, ContourInfo(0),
                {Rapid({0, -1, 1}, {0, -1, 0}), Line({0, -1, 0}, {0, 0, 0}),
                 Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {4, -1, 0})});
  AddOpUTool(2, kUCRC, 0, 1, 0.0, 0, 1, nullptr);
  AddOpUTool(2, kUCRC, 0, 3, 0.0, 0, 0, nullptr);
  bool compensated = false;
  CPath p = GetOpPathWithUTools(2, true, true, &compensated);
  EXPECT_TRUE(compensated);
  std::vector<CFeature> f = Elements(p);
  EXPECT_EQ(Kinds(f), "R C11 L L C13 L");
  ASSERT_EQ(f.size(), 6u);
  // The cut runs 0.25 to one side; the lead-in ends and the lead-out starts on it.
  EXPECT_NEAR(std::fabs(f[3].start().y), 0.25, 1e-9);
  EXPECT_NEAR(f[3].start().y, f[3].end().y, 1e-9);
  ExpectPt(f[2].end(), f[3].start());
  ExpectPt(f[5].start(), f[3].end());
  EXPECT_TRUE(UToolPathCached(2));
  // A utility feature at the section's start stays in front of its lead-in.
  AddOpUTool(2, kUText, 0, 1, 0.0, 0, 0, "start");
  ForgetOpUToolPath(2);
  CPath withText = GetOpPathWithUTools(2, true, true, &compensated);
  EXPECT_TRUE(compensated);
  EXPECT_EQ(Kinds(Elements(withText)), "R C11 M L L C13 L");
  DeleteOpUTools(2);
  AddOpUTool(2, kUCRC, 0, 1, 0.0, 0, 1, nullptr);
  AddOpUTool(2, kUCRC, 0, 3, 0.0, 0, 0, nullptr);
  ForgetOpUToolPath(2);
  // Without all kinds the commands are left out, only the geometry stays.
  CPath g = GetOpPathWithUTools(2, false, true, &compensated);
  EXPECT_TRUE(compensated);
  EXPECT_EQ(Kinds(Elements(g)), "R L L L");
}

int gCleanUps = 0;

TPt3d MarkerPayload(const CFeature& f) {
  const uint8_t* data = nullptr;
  double v[3] = {};
  if (f.marker_data(&data) == 24) std::memcpy(v, data, 24);
  return {v[0], v[1], v[2]};
}

TEST_F(ControlCRC, AFailedCleanUpFallsBackToThePlainMergeAndIsRemembered) {
  // A section round a small arc: its offset passes through the arc's centre and leaves a bridge.
  gPrefs.millCRCMode = 1;
  gCleanUps = 0;
  SetCRCCleanUp([](CPath&, bool, bool, CPath&) -> bool {
    ++gCleanUps;
    throw TrimException("invalid hits");
  });
  std::vector<CFeature> path = {Line({0, -1, 0}, {0, 0, 0}), Line({0, 0, 0}, {1, 0, 0}),
                                ArcCCW({1, 0.1, 0}, 0.1, -M_PI / 2, M_PI / 2),
                                Line({1, 0.2, 0}, {0, 0.2, 0}), Line({0, 0.2, 0}, {0, 1, 0})};
  int16_t op = 1;
  for (uint8_t side : {0, 1}) {
    MakeContourOp(op, ContourInfo(side), path);
    AddOpUTool(op, kUCRC, 0, 0, 0.0, 0, 1, nullptr);
    AddOpUTool(op, kUCRC, 0, 4, 0.0, 0, 0, nullptr);
    const int before = gCleanUps;
    bool compensated = true;
    CPath p = GetOpPathWithUTools(op, true, true, &compensated);
    if (gCleanUps == before) {  // the offset to this side leaves no bridge
      ++op;
      continue;
    }
    EXPECT_FALSE(compensated);
    EXPECT_EQ(Kinds(Elements(p)), "C11 L L ? L C13 L");
    EXPECT_TRUE(UToolPathCached(op));
    CPath again = GetOpPathWithUTools(op, true, true, &compensated);
    EXPECT_FALSE(compensated);
    EXPECT_EQ(gCleanUps, before + 1) << "the failure is remembered";
    EXPECT_EQ(Kinds(Elements(again)), "C11 L L ? L C13 L");
    ++op;
  }
  EXPECT_EQ(gCleanUps, 1) << "one of the two sides offsets into the arc";
}

TEST_F(ControlCRC, ToolAxesSurviveTheOffset) {
  // A section of tool-axis lines: the axes come back, an axis change between two features
  // becomes a zero-length tool-axis line.
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  CFeature a = Line({0, 0, 0}, {2, 0, 0}), b = Line({2, 0, 0}, {2, 2, 0}), out;
  const TPt3d z{0, 0, 1}, tilted{0, std::sqrt(0.5), std::sqrt(0.5)};
  src.append(CFeature::add_ijk(a, z, z, out));
  src.append(CFeature::add_ijk(b, tilted, tilted, out));
  CPathReader r(&src);
  r.reset();
  EXPECT_TRUE(PathStartsWithIJK(r));
  CPath marked = AddToolAxisMarkers(r);
  std::vector<CFeature> m = Elements(marked);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_TRUE(IsToolAxisMarker(m[0]));
  EXPECT_EQ(int32_t(m[1].type), kFeatLine);
  EXPECT_TRUE(IsToolAxisMarker(m[2]));
  EXPECT_EQ(int32_t(m[3].type), kFeatLine);
  ExpectPt(MarkerPayload(m[4]), tilted, 1e-12);

  // Back from a section whose axis changes between two features.
  CPath section;
  ASSERT_TRUE(section.open(2, -1));
  AddToolAxisMarker(z, section);
  section.append(a);
  AddToolAxisMarker(z, section);
  AddToolAxisMarker(tilted, section);
  section.append(b);
  AddToolAxisMarker(tilted, section);
  CPathReader sr(&section);
  sr.reset();
  CPath back = RestoreToolAxis(sr);
  std::vector<CFeature> f = Elements(back);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(int32_t(f[0].type), kFeatLineIJK);
  ExpectPt(f[0].start_ijk(), z);
  ExpectPt(f[0].end_ijk(), z);
  EXPECT_EQ(int32_t(f[1].type), kFeatLineIJK);
  ExpectPt(f[1].start(), {2, 0, 0});
  ExpectPt(f[1].end(), {2, 0, 0});
  ExpectPt(f[1].start_ijk(), z);
  ExpectPt(f[1].end_ijk(), tilted, 1e-6);
  ExpectPt(f[2].start_ijk(), tilted, 1e-6);
  ExpectPt(f[2].end_ijk(), tilted, 1e-6);
}

TEST_F(ControlCRC, AMotionFeatureThatNoMarkerFollowsKeepsTheCurrentAxis) {
  CPath mixed;
  ASSERT_TRUE(mixed.open(2, -1));
  const TPt3d tilted{0, std::sqrt(0.5), std::sqrt(0.5)};
  AddToolAxisMarker(tilted, mixed);
  mixed.append(Line({0, 0, 0}, {1, 0, 0}));
  AddToolAxisMarker(tilted, mixed);
  mixed.append(Line({1, 0, 0}, {2, 0, 0}));  // a plain feature: no end marker
  mixed.append(Ctl(37, 10));
  mixed.append(Line({2, 0, 0}, {3, 0, 0}));
  CPathReader r(&mixed);
  r.reset();
  CPath back = RestoreToolAxis(r);
  std::vector<CFeature> f = Elements(back);
  ASSERT_EQ(Kinds(f), "? ? C37 ?");
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32_t(f[size_t(i)].type), kFeatLineIJK);
    ExpectPt(f[size_t(i)].start_ijk(), tilted, 1e-6);
    ExpectPt(f[size_t(i)].end_ijk(), tilted, 1e-6);
  }
}

}  // namespace
