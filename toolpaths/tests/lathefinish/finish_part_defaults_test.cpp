// What the finish writers take from the part and from the record beyond the contour itself: the
// part's default in-process allowance where the record gives none, and the outside corners of the
// contour rounded when the record asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "document/lathe_clearance_settings.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathefinish/groove_finish.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"

using namespace lathetest;

namespace {

constexpr OpInfoField<uint8_t> kOwnFlag{522};
constexpr OpInfoField<double> kOwn{524};

class FinishPartDefaults : public LatheOpsTest {
 protected:
  void SetUp() override {
    LatheOpsTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = GetLatheClearanceSettings();
    SetPartMachiningDefaultsQuery(nullptr);
    ResetLatheFinishState();
  }
  void TearDown() override {
    ResetLatheFinishState();
    SetLatheClearanceSettings(saved_);
    LatheOpsTest::TearDown();
  }
  LatheClearanceSettings saved_;
};

TEST_F(FinishPartDefaults, TheRecordsOwnAllowanceElseThePartsDefaultWhenItUsesTheStock) {
  struct Case {
    const char* name;
    int32_t kind;
    bool partSwitch, recordSwitch, ownFlag;
    double link, stock;  // what the links and the writers' stock take
  };
  // The part's default is 0.3, the record's own allowance 0.1.
  const Case cases[] = {
      {"in-process stock, no own allowance", 0, true, true, false, 0.3, 0.3},
      {"in-process stock, own allowance", 0, true, true, true, 0.1, 0.1},
      {"part switch off", 0, false, true, false, 0, 0},
      {"record switch off", 1, true, false, false, 0, 0},
      {"record switch off, own allowance", 1, true, false, true, 0.1, 0},
      {"a kind that never uses the stock", 4, true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLatheClearanceSettings({c.partSwitch, 0.3});
    trOpInfo rec = LatheInfo(c.kind);
    rec.set(OpInfoLathe::kAutoClearance, uint8_t(c.recordSwitch ? 1 : 0));
    rec.set(kOwnFlag, uint8_t(c.ownFlag ? 1 : 0));
    rec.set(kOwn, 0.1);
    EXPECT_DOUBLE_EQ(FinishLinkAllowance(rec), c.link);
    EXPECT_DOUBLE_EQ(FinishStockAllowance(rec), c.stock);
  }
}

TEST_F(FinishPartDefaults, ARoughingLimitOnTheStockLiesThePartsDefaultBeyondTheRecordsLimit) {
  struct Case {
    int32_t q;
    bool partSwitch;
    double edge;  // the box's approach-side edge
  };
  // The record's limit is 25 and the part's default 0.3; without the in-process stock the limit
  // is the first clearance coordinate (20).
  const Case cases[] = {{0, true, 25.3}, {1, true, 24.7}, {3, true, 25.3}, {0, false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    SetLatheClearanceSettings({c.partSwitch, 0.3});
    trOpInfo rec = LatheInfo(1);
    rec.set(OpInfoCommon::kInsideOutside, c.q);
    rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    rec.set(OpInfoField<int32_t>{483}, int32_t(1));
    rec.set(OpInfoField<double>{475}, 25.0);
    CPathRgn r(0, 0);
    StockBoxRegion(r, 1, rec);
    ASSERT_EQ(r.shape_count(), 1);
    const CBox3d b = r.bbox();
    const double edge = c.q == 0 ? b.max.y : c.q == 1 ? b.min.y : b.max.x;
    EXPECT_NEAR(edge, c.edge, 1e-9);
  }
}

TEST_F(FinishPartDefaults, AGroovePlungeOnTheStockStartsThePartsDefaultAboveItsPoint) {
  SetLatheClearanceSettings({true, 0.3});
  trOpInfo rec = LatheInfo(0);
  rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
  struct Case {
    int32_t q;
    TPt3d expect;
  };
  for (const Case& c : {Case{0, {12, 10.3, 0}}, Case{1, {12, 9.7, 0}}, Case{3, {12.3, 10, 0}}}) {
    LatheFinish().idod = c.q;
    for (int32_t which : {0, 1}) {
      const TPt3d p = PlungeRetractPoint(which, rec, {12, 10, 0});
      EXPECT_NEAR(p.x, c.expect.x, 1e-12) << c.q << "/" << which;
      EXPECT_NEAR(p.y, c.expect.y, 1e-12) << c.q << "/" << which;
    }
  }
}

// The shaft of the operation tests, radius 8 then a shoulder up to 12, the tool above it: the
// shoulder's top is an outside corner, its foot an inside one.
// A retract link without stock to go round rises to the first clearance coordinate, offset by the
// nose towards the approach side. With the in-process stock on and the approach from below (a
// bore), a level above the target would lie in the wall: it comes down to the target less the
// part's allowance. Approached from above, a level already above the target is kept.
TEST_F(FinishPartDefaults, ARetractLinkInABoreStaysTheAllowanceInsideTheTarget) {
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  struct Case {
    int32_t q;
    bool inProcess;
    double level;  // the link's level along y
  };
  const double r = GetLTlTipRad(0);
  const Case cases[] = {
      {1, true, 1.5 - 0.3}, {1, false, 2.0 - r}, {2, true, 1.5 - 0.3}, {0, true, 2.0 + r}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "q " << c.q << (c.inProcess ? " in-process" : ""));
    SetLatheClearanceSettings({c.inProcess, 0.3});
    trOpInfo rec = LatheInfo(0);
    rec.set(OpInfoLathe::kAutoClearance, uint8_t(1));
    rec.set(OpInfoCommon::kInsideOutside, c.q);
    rec.set(OpInfoCommon::kClearance0, 2.0);
    ASSERT_EQ(InfoUsesAutoClearance(rec), c.inProcess);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    path.append(L({12, 1, 0}, {10, 1, 0}));
    JoinPathTo(path, {5, 1.5, 0}, 0, rec, true, false);
    std::vector<TPt3d> ends;
    CFeature f;
    for (int32_t i = 1; i < path.count(); ++i)
      if (path.get(i, f) && IsPathMotionType(f.type)) ends.push_back(f.end());
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_NEAR(ends[0].x, 10, 1e-9);
    EXPECT_NEAR(ends[0].y, c.level, 1e-9);
    EXPECT_NEAR(ends[1].x, 5, 1e-9);
    EXPECT_NEAR(ends[1].y, c.level, 1e-9);
    EXPECT_NEAR(ends[2].y, 1.5, 1e-9);
    path.close();
  }
}

TEST_F(FinishPartDefaults, TheContoursOutsideCornersAreRoundedWhenTheRecordAsks) {
  const double r = GetLTlTipRad(kInsert);
  ASSERT_GT(r, 0);
  struct Case {
    const char* name;
    uint8_t on;
    double radius;
    bool rounded;
  };
  const Case cases[] = {
      {"rounding on", 1, 2.0, true}, {"switch off", 0, 2.0, false}, {"no radius", 1, 0.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo rec = LatheInfo(0);
    rec.set(OpInfoCommon::kToolSide, uint8_t(1));
    // Held as a turning holder holds it, so that its body keeps clear behind the nose and only
    // the nose meets the shoulder; the ends run out along the axes (byte 720), which the held
    // body casts no shadow over.
    HoldAsTurningHolder(kInsert, IsOpCutXPlusAgreed(rec, kInsert));
    rec.set(OpInfoField<uint8_t>{720}, uint8_t(1));
    rec.set(OpInfoLathe::kRoundCorners, c.on);
    rec.set(OpInfoLathe::kCornerRadius, c.radius);
    CPath contour;
    ASSERT_TRUE(contour.open(2, -1));
    for (const CFeature& f : SteppedProfile()) contour.append(f);
    CPathRgn finish(1, 0);
    PrepareFinishRegion(contour, 1, kInsert, 1, rec, finish, nullptr, nullptr);
    contour.close();
    ASSERT_EQ(finish.shape_count(), 1);
    // Rounded, the nose rolls round the fillet's centre, 2 in and 2 down from the shoulder's
    // top, and comes 2 sqrt 2 - 2 nearer the corner; sharp, it keeps r from it.
    bool aboutFillet = false;
    double nearest = 1e300;
    CFeature f;
    const CPathShape& s = finish.shapes().front();
    for (int32_t i = s.first; i <= s.last; ++i) {
      if (!finish.path()->get(i, f) || !IsPathMotionType(f.type) || IsFinishBoundaryFeature(f))
        continue;
      if (f.type == kFeatCircle) {
        const TPt3d o = FeatureCentre(f);
        aboutFillet |= std::hypot(o.x + 22, o.y - 10) < 1e-6 &&
                       std::fabs(f.u.std_feat.feat_type.acircle.radius - (2 + r)) < 1e-6;
      }
      if (f.type == kFeatLine) {
        // A line's nearest point to the corner, exactly: a long line sampled could miss it.
        const TPt3d a = f.start(), b = f.end();
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((-20 - a.x) * dx + (12 - a.y) * dy) / l2, 0.0, 1.0) : 0;
        nearest = std::min(nearest, std::hypot(a.x + t * dx + 20, a.y + t * dy - 12));
        continue;
      }
      for (int k = 0; k <= 64; ++k) {
        const TPt3d p = f.point_at(k / 64.0);
        nearest = std::min(nearest, std::hypot(p.x + 20, p.y - 12));
      }
    }
    EXPECT_EQ(aboutFillet, c.rounded);
    if (c.rounded)
      EXPECT_NEAR(nearest, r - (2 * std::sqrt(2.0) - 2), 0.02);
    else
      EXPECT_NEAR(nearest, r, 1e-3);
  }
}

}  // namespace
