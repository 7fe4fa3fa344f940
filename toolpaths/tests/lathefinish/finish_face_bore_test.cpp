// A face and a bore finished end to end with an insert held as its holder holds it: a 95-degree
// turning holder facing towards the axis, and the same insert turned over as a boring bar holds it
// inside a bored bar. The finish region is prepared and written with leads and in one direction,
// from the bar through the in-process stock: every stroke, compensation and stock cut that opens
// is closed, no cut comes nearer the profile than the nose and the allowance, the nose follows the
// profile at that distance wherever the insert reaches it, and the stock loses what the insert
// swept along the recorded cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/lathe_clearance_settings.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathefinish/finish_pass_checks.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace finishtest;
using namespace lathetest;

namespace {

// A stretch of the profile the nose must follow at the nose radius and the allowance: along the
// line where coordinate `axis` is `at` (the contour line lies `offset` nose-and-allowance
// distances off it), covering `from`..`to` of the other coordinate.
struct Followed {
  int axis;
  double at;
  double offset;  // +1 or -1: the side of the line the tool stands on
  double from, to;
};

struct FaceBoreCase {
  const char* name;
  int32_t idOd;
  uint8_t toolSide;
  bool boring;  // the insert turned over, as a boring bar holds it
  std::vector<CFeature> profile;
  double bar[4];  // the bar's section: x0, y0, x1, y1
  std::vector<Followed> followed;
};

std::vector<FaceBoreCase> Cases() {
  return {
      // The part's face at x 0, from radius 12 down to the axis, faced from the bar's face 5
      // proud of it with the tool on the left of its travel, towards the axis.
      {"Face", 3, 0, false, {L({0, 12, 0}, {0, 0, 0})}, {-60, 0, 5, 15}, {{0, 0, 1, 0, 11.999}}},
      // The face from the axis up to radius 12 and round the corner onto the diameter, on to
      // x -10, with the tool on the right of its travel. The insert's edge along the axis dips 5
      // degrees under it: run out along that edge, the diameter's end would bring the closing
      // through the face's stock limit back under the part, and the direction check would refuse
      // the region. Run out straight up instead, it would hold the nose r + a short of the
      // diameter's end: the nose follows the diameter to x -10.
      {"FaceAndDiameter",
       3,
       1,
       false,
       {L({0, 0, 0}, {0, 12, 0}), L({0, 12, 0}, {-10, 12, 0})},
       {-60, 0, 5, 15},
       {{0, 0, 1, 0, 11.5}, {1, 12, 1, -9.999, 0}}},
      // A stepped bore: radius 8 from the face at x 0 to x -15, a step down to radius 6 and on to
      // x -30, bored from a hole of radius 4 with the tool below the profile, on the left of its
      // travel towards the chuck.
      {"Bore",
       1,
       0,
       true,
       {L({0, 8, 0}, {-15, 8, 0}), L({-15, 8, 0}, {-15, 6, 0}), L({-15, 6, 0}, {-30, 6, 0})},
       {-60, 4, 5, 15},
       {{1, 8, -1, -13, -1}, {1, 6, -1, -29, -15}, {0, -15, 1, 5, 6.5}}},
      // The same bore under the other inside code, which differs only in the cross flag the
      // one-direction writer reads.
      {"BoreCrossFlagClear",
       2,
       0,
       true,
       {L({0, 8, 0}, {-15, 8, 0}), L({-15, 8, 0}, {-15, 6, 0}), L({-15, 6, 0}, {-30, 6, 0})},
       {-60, 4, 5, 15},
       {{1, 8, -1, -13, -1}, {1, 6, -1, -29, -15}, {0, -15, 1, 5, 6.5}}},
  };
}

class FinishFaceBore : public LatheOpsTest, public testing::WithParamInterface<FaceBoreCase> {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    SmallInsert(kInsert, 1.0 / 25.4);  // the tool's sizes are in inches: a 1 mm nose
    // The boring bar holds the insert as the turning holder does, mirrored across the axis.
    const bool xPlus = IsOpCutXPlusAgreed(Record(0), kInsert);
    HoldAsTurningHolder(kInsert, GetParam().boring ? !xPlus : xPlus);
    SetLatheClearanceSettings({true, 0.3});
  }
  void TearDown() override {
    SetLatheClearanceSettings({false, 0});
    ClearLatheCutRgn();
    ClearLatheStockToolRgn();
    LatheOpsTest::TearDown();
  }
  trOpInfo Record(double allowance) const {
    trOpInfo rec = LatheInfo(0);
    rec.set(OpInfoCommon::kInsideOutside, GetParam().idOd);
    rec.set(OpInfoCommon::kToolSide, GetParam().toolSide);
    rec.set(OpInfoField<double>{451}, allowance);
    return rec;
  }
  void Prepare(const trOpInfo& rec, CPathRgn& finish) {
    CPath contour;
    ASSERT_TRUE(contour.open(2, -1));
    for (const CFeature& f : GetParam().profile) contour.append(f);
    PrepareFinishRegion(contour, 1, kInsert, GetParam().toolSide, rec, finish, nullptr, nullptr);
    contour.close();
  }
};

TEST_P(FinishFaceBore, PreparedWrittenBothWaysStayingClearFollowingTheProfileAndTakingWhatItCut) {
  const FaceBoreCase& c = GetParam();
  const double r = GetLTlTipRad(kInsert), a = 0.25;
  ASSERT_NEAR(r, 1.0, 1e-9);
  const OutlineRing outline = OperationOutline(kInsert, Record(a), 64);
  ASSERT_GT(outline.size(), 8u);
  // The boring bar's insert stands under its nose, the turning holder's over it.
  double low = 0, high = 0;
  for (const TPt3d& p : outline) {
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  if (c.boring)
    EXPECT_LT(high, r + 1e-3);
  else
    EXPECT_GT(low, -r - 1e-3);
  for (bool oneWay : {false, true}) {
    SCOPED_TRACE(oneWay ? "one direction" : "with leads");
    trOpInfo rec = Record(a);
    rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    CPathRgn bar(1, 0);
    AddRect(bar, c.bar[0], c.bar[1], c.bar[2], c.bar[3]);
    ASSERT_TRUE(BeginLatheStockOp(kInsert, rec, bar));
    OSKClearMessageBoxLog();
    CPathRgn finish(1, 0);
    Prepare(rec, finish);
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << "the direction alert";
    ASSERT_EQ(finish.shape_count(), 1);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    ASSERT_TRUE(WriteFinish(finish, kInsert, rec, oneWay, false, out));
    ExpectBalanced(out, {StrokeStartCT}, {StrokeEndCT});
    ExpectBalanced(out, {CRCOnCT, CRCRevCT}, {CRCOffCT});
    EXPECT_FALSE(LatheStock().cut_path.is_open()) << "a stock cut left open";
    // Every feed is recorded as cut: the feed-in through the stock, the stroke and its leads,
    // but not the feed-out, which leaves the stock between its two feed codes.
    std::vector<CFeature> cuts;
    OutlineMoves recorded;
    bool feedOut = false;
    for (const CFeature& f : All(out)) {
      if (f.type == kFeatCTool && f.u.ctool.code == FeedPctCT) feedOut = !feedOut;
      if (!IsCut(f)) continue;
      cuts.push_back(f);
      if (feedOut) continue;
      const int steps = f.type == kFeatCircle ? 32 : 1;
      for (int k = 0; k < steps; ++k)
        recorded.emplace_back(f.point_at(double(k) / steps), f.point_at(double(k + 1) / steps));
    }
    ASSERT_FALSE(cuts.empty());
    EXPECT_GT(ClosestApproach(cuts, c.profile), r + a - xAccuracy);
    // The nose follows the profile at the nose radius and the allowance where the insert reaches.
    for (const Followed& s : c.followed) {
      const double level = s.at + s.offset * (r + a);
      const int along = 1 - s.axis;
      double lo = 1e300, hi = -1e300;
      for (const CFeature& f : cuts) {
        if (f.type != kFeatLine) continue;
        const TPt3d p = f.start(), q = f.end();
        const double pa = s.axis == 0 ? p.x : p.y, qa = s.axis == 0 ? q.x : q.y;
        if (std::fabs(pa - level) > 1e-3 || std::fabs(qa - level) > 1e-3) continue;
        const double pb = along == 0 ? p.x : p.y, qb = along == 0 ? q.x : q.y;
        lo = std::min({lo, pb, qb});
        hi = std::max({hi, pb, qb});
      }
      EXPECT_LE(lo, s.from) << "line " << s.axis << " = " << s.at;
      EXPECT_GE(hi, s.to) << "line " << s.axis << " = " << s.at;
    }
    CPathRgn& cut = GetLatheCutRgn();
    ASSERT_GT(cut.shape_count(), 0);
    if (!oneWay) {
      // The stock lost all the outline swept along the stroke's feeds on its side of the
      // spindle axis, and nothing else. The face is cut to the axis and the boring bar's body
      // hangs under its nose: both reach below the axis, where the section has no stock.
      const OutlineSweep m = CompareOutlineSweep(outline, recorded, RegionOutlines(cut, 360));
      EXPECT_GT(m.oracle, 10.0);
      const OutlineRing underAxis = {{-1e3, -1e3, 0}, {1e3, -1e3, 0}, {1e3, 0, 0}, {-1e3, 0, 0}};
      const double under = OutlineSweptInside(outline, recorded, underAxis, 0, 360);
      const double common = (m.oracle + m.measured - m.difference) / 2;
      EXPECT_NEAR(m.oracle - common, under, 1e-3 * m.oracle) << "swept above the axis, not lost";
      EXPECT_LT(m.measured - common, 1e-3 * m.oracle) << "lost, never swept";
    }
    out.close();
    ClearLatheCutRgn();
    ClearLatheStockToolRgn();
  }
}

INSTANTIATE_TEST_SUITE_P(FaceAndBore, FinishFaceBore, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FaceBoreCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
