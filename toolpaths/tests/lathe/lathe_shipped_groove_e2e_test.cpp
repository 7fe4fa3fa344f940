// Plunge roughing with a grooving insert through "Do It" on the shipped 2-axis lathe, in an inch
// part: a grooved shaft roughed from a bar whose face stands 0.2 proud of the part's, in single
// strokes, in pecks and slab by slab. The insert is measured by its whole outline as the tool
// places it (Boost.Geometry): it never enters the part grown by the allowance, it cuts with
// vertical strokes only, it leaves the allowance and no more on the floors it can reach, and the
// operation stores the stock the outline really left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathe/plunge_rough.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/rough_test_support.h"
#include "toolpaths/tests/lathe/shipped_lathe_fixture.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

namespace OP = OpInfoPlunge;

constexpr int16_t kGroove = 12;
constexpr double kWidth = 0.125;   // w, across the tip
constexpr double kCorner = 0.015;  // r, of both tip corners
constexpr double kAllowance = 0.02;
constexpr double kTol = 0.0005;
constexpr int kPerCircle = 36;
constexpr double kPi = 3.14159265358979323846;

// One stroke of the toolpath: a feed move and whether it lies between stroke marks.
struct Feed {
  TPt3d from, to;
  bool inStroke = false;
};

struct Written {
  roughtest::Moves moves;  // every motion element, arcs in chords
  std::vector<Feed> feeds;
};

Written ReadToolpath(int16_t slot) {
  Written w;
  w.moves = roughtest::ToolpathMovesOf(slot);
  CPath p;
  if (!p.open(kOpPathToolpath, slot)) return w;
  bool stroke = false;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    if (f.type == kFeatCTool && f.u.ctool.code == StrokeStartCT) stroke = true;
    if (f.type == kFeatCTool && f.u.ctool.code == StrokeEndCT) stroke = false;
    if (f.type == kFeatLine) w.feeds.push_back({f.start(), f.end(), stroke});
  }
  p.close();
  return w;
}

// The floors of the grooved part: y, and the x range the finished floor spans.
struct Floor {
  double y, x0, x1;
};
const Floor kFloors[] = {{0.5, -1, 0}, {0.7, -1.5, -1}, {0.3, -1.9, -1.5}, {0.7, -3, -1.9}};

struct GrooveCase {
  const char* name;
  std::function<void(trOpInfo&)> set;
  bool slabs = false;
};

void Plunge(trOpInfo& r) {
  r.set(OpInfoLathe::kRoughMethod, int32_t(1));
  r.set(OpInfoField<double>{767}, 0.0);          // the turn depth shares these bytes
  r.set(OpInfoField<double>{774}, 270.0);        // plunge straight down
  r.set(OpInfoField<uint8_t>{522}, uint8_t(1));  // from the remaining stock
  // A step below the flat of the tip (w - 2r) leaves a flat floor between the plunges.
  r.set(OP::kStep, 0.08);
  r.set(OP::kPeckDepth, 0.15);
  r.set(OP::kRetract, 0.02);
}

const GrooveCase kCases[] = {
    {"FullRetractPecks", [](trOpInfo& r) { Plunge(r); }},
    {"ChipBreakPecks",
     [](trOpInfo& r) {
       Plunge(r);
       r.set(OP::kMoveMode, int32_t(1));
     }},
    {"SingleStrokes",
     [](trOpInfo& r) {
       Plunge(r);
       r.set(OP::kMoveMode, int32_t(2));
       r.set(OP::kFeedPercent, 0.5);
     }},
    // The groove is 0.4 deep and the bar stands 0.3 above it: slabs of 0.15.
    {"SlabsWithFullRetract",
     [](trOpInfo& r) {
       Plunge(r);
       r.set(OP::kMultiDepth, uint8_t(1));
     },
     true},
    {"SlabsWithChipBreak",
     [](trOpInfo& r) {
       Plunge(r);
       r.set(OP::kMultiDepth, uint8_t(1));
       r.set(OP::kMoveMode, int32_t(1));
     },
     true},
};

// The grooving insert as a neutral blade holds it on the shipped lathe's turret: its cutting
// corner pointing down at the part, the tip reaching w back towards the chuck, the blade standing
// up from it and stepping out behind a tip long enough for the groove.
class ShippedLatheGrooveTool : public ShippedLatheTest {
 protected:
  void SetUp() override {
    ShippedLatheTest::SetUp();
    if (HasFatalFailure()) return;
    // The tool queries answer from the tool records (the fixture puts the services back).
    InstallToolInfoServices();
    auto* g = tooltest::Place<QVTools::QV_GrooveLT>(kGroove);
    g->SetHolderType(2);  // before the angle: the holder type sets the insert angle
    g->SetTipRad(kCorner);
    g->SetTipWidth(kWidth);
    g->SetLen(1.5);
    g->SetTipLen(0.6);
    ASSERT_TRUE(g->SetInsertAngle(90));
    stocktest::Script() = {timingtest::TwoOps(1, 2, kGroove, kGroove).els};
  }
};

class ShippedLatheGroovePlunge : public ShippedLatheGrooveTool,
                                 public testing::WithParamInterface<GrooveCase> {};

// The stock model's region of one plunge is the tip's width swept down the plunge line and up the
// blade, whether the line starts above the bar or deep in the groove: nothing bulges out beside
// the blade, which from a deep slab would reach into the part beside the groove.
TEST_F(ShippedLatheGrooveTool, APlungeLinesCutRegionIsTheTipsWidthDownTheLineAndUpTheBlade) {
  trOpInfo rough = LatheInfo(1);
  Plunge(rough);
  LatheOpCutInfo info;
  SetLatheOpCutInfo(kGroove, rough, info);
  const struct {
    double x, top, bottom;
  } lines[] = {{-0.5, 1.2, 0.535}, {-1.37, 0.72, 0.335}, {-1.6, 0.57, 0.335}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.x);
    SCOPED_TRACE(l.top);
    const TPt3d a{l.x, l.top, 0}, b{l.x, l.bottom, 0};
    CPath cut;
    ASSERT_TRUE(cut.open(2, -1));
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(a);
    f.set_end(b);
    cut.append(f);
    CPathRgn swept;
    BuildCutRgnFromPath(cut, info, swept);
    cut.close();
    ASSERT_GT(swept.shape_count(), 0);
    // The tip's width across, from the tip's bottom up the blade, its four corners rounded by
    // the corner radius and nothing bulging out of its sides.
    const CBox3d box = swept.bbox();
    EXPECT_NEAR(box.min.x, l.x + kCorner - kWidth, 1e-6);
    EXPECT_NEAR(box.max.x, l.x + kCorner, 1e-6);
    EXPECT_NEAR(box.min.y, l.bottom - kCorner, 1e-6);
    EXPECT_GT(box.max.y, l.top + 0.5);
    const double rect = (box.max.x - box.min.x) * (box.max.y - box.min.y);
    EXPECT_NEAR(std::fabs(RegionArea(swept)), rect - (4 - kPi) * kCorner * kCorner, 1e-6);
  }
}

TEST_P(ShippedLatheGroovePlunge, CutsVerticalStrokesOutOfTheAllowanceAndLeavesItOnTheFloors) {
  ASSERT_EQ(GetLTlType(kGroove), 10);
  ASSERT_NEAR(GetLTlTipWidth(kGroove), kWidth, 1e-12);
  const OutlineRing outline = PlacedInsertOutline(kGroove, 8);
  ASSERT_GT(outline.size(), 8u);
  // The outline as placed: the cutting corner's centre is the reference point, the tip runs w
  // towards -x, the blade stands above it.
  double xmin = 1e9, xmax = -1e9, ymin = 1e9;
  for (const TPt3d& q : outline) {
    xmin = std::min(xmin, q.x);
    xmax = std::max(xmax, q.x);
    ymin = std::min(ymin, q.y);
  }
  ASSERT_NEAR(xmax, kCorner, 1e-3);
  ASSERT_NEAR(ymin, -kCorner, 1e-3);
  ASSERT_LT(xmin, kCorner - kWidth + 1e-3);

  ASSERT_TRUE(SetBar(0.2));
  Profile() = GroovedProfile();
  ProfileSide() = 1;
  trOpInfo rough = LatheInfo(1);
  rough.set(OpInfoCommon::kTolerance, 0.0002);
  rough.set(OpInfoField<double>{451}, kAllowance);  // tool allowance
  GetParam().set(rough);
  MakeProcess(1, rough, kGroove);
  ASSERT_EQ(Run(), (std::vector<int16_t>{1}));
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  const int16_t slot = GetOpDataIndex(1);
  const Written w = ReadToolpath(slot);
  ASSERT_GT(w.moves.size(), 40u);
  const roughtest::Ring part = GroovedPart();
  EXPECT_LT(roughtest::OutlineSweptInside(outline, w.moves, part, kAllowance - kTol, kPerCircle),
            1e-9);

  // Strokes are plunges: every feed runs straight down (inside the stroke marks, or between
  // slabs down through what the slab above took), except the fed end of an approach beside a
  // wall, no longer than the clearance.
  size_t plunges = 0;
  for (const Feed& f : w.feeds) {
    const double dx = std::fabs(f.to.x - f.from.x), dy = f.to.y - f.from.y;
    if (dx < 1e-9) {
      EXPECT_LE(dy, 0.0) << f.from.x << "," << f.from.y;
      if (f.inStroke) ++plunges;
    } else {
      EXPECT_FALSE(f.inStroke) << f.from.x << "," << f.from.y;
      EXPECT_LE(std::hypot(dx, dy), FinishClearance() + 1e-9) << f.from.x << "," << f.from.y;
    }
  }
  EXPECT_GT(plunges, 30u);

  // On each floor, away from the fillets its walls leave (r + a), the outline leaves the
  // allowance and no more: nothing of the bar stands above it between the plunges.
  const OutlineRing bar = {{-3, 0, 0}, {0.2, 0, 0}, {0.2, 1, 0}, {-3, 1, 0}};
  const double m = kCorner + kAllowance + 0.01;
  for (const Floor& fl : kFloors) {
    SCOPED_TRACE(fl.y);
    CBox3d band;
    band.min = TPt3d{fl.x0 + m, fl.y, 0};
    band.max = TPt3d{fl.x1 - m, fl.y + kAllowance + 0.1, 0};
    const double len = band.max.x - band.min.x;
    EXPECT_NEAR(roughtest::OutlineLeftInBox(bar, outline, w.moves, band), len * kAllowance,
                len * kTol);
  }

  // The operation stores what the outline left of the bar, and as removed what the bar lost.
  CPathRgn barRgn(1, 0), stock(1, 0), removed(1, 0);
  ASSERT_TRUE(LoadRegion(barRgn, 5, WPStockOutlineIndex(1), 1, nullptr));
  ASSERT_TRUE(LoadRegion(stock, 5, OpSlotPathIndex(5, slot), 1, nullptr));
  ASSERT_TRUE(LoadRegion(removed, 4, OpSlotPathIndex(4, slot), 1, nullptr));
  EXPECT_NEAR(RegionArea(barRgn), 3.2, 1e-9);
  EXPECT_LT(BoostStockMismatch(barRgn, removed, stock), 2 * kTol);
  EXPECT_LT(roughtest::OutlineLeftMismatch(bar, outline, w.moves, RegionOutlines(stock, 90)),
            2e-3);
  // Slab by slab, each stroke is no deeper than a slab and its retract, and the groove below the
  // diameters beside it is plunged in more than two slabs.
  if (GetParam().slabs) {
    std::set<long> grooveEnds;
    for (const Feed& f : w.feeds) {
      if (!f.inStroke) continue;
      EXPECT_LE(f.from.y - f.to.y, 0.15 + 0.02 + 1e-6) << f.from.x << "," << f.from.y;
      if (f.to.x < -1.5 && f.to.x > -1.9 && f.to.y < 0.7 + kAllowance + kCorner - kTol)
        grooveEnds.insert(std::lround(f.to.y * 1e4));
    }
    EXPECT_GT(grooveEnds.size(), 2u);
    EXPECT_EQ(*grooveEnds.begin(), std::lround((0.3 + kAllowance + kCorner) * 1e4));
  }
}

INSTANTIATE_TEST_SUITE_P(EachMoveMode, ShippedLatheGroovePlunge, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GrooveCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace

