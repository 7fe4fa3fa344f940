// Roughing kinds through "Do It" on the shipped 2-axis lathe, in an inch part: the turned
// part's profile roughed from a bar whose face stands 0.2 proud of the part's, each kind measured
// with Boost.Geometry, the insert's nose a disc on every move: nothing of the toolpath enters the
// part grown by the allowance, no rapid runs into bar that the feeds before it left, the operation
// stores stock it really took from the bar, and what it stores as removed is what the bar lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/op_paths.h"
#include "toolpaths/pocket/region_offset.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "toolpaths/tests/lathe/rough_oracles.h"
#include "toolpaths/tests/lathe/shipped_lathe_fixture.h"
#include "toolpaths/tests/lathe/stored_moves.h"
#include "toolpaths/tests/lathe/turned_part.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

constexpr double kAllowance = 0.02;  // a
constexpr double kTol = 0.0005;      // t
constexpr int kPerCircle = 180;

struct RoughKindCase {
  const char* name;
  std::function<void(trOpInfo&)> set;
  // The stock is checked as one of the pieces of the bar less what was stored as removed: the
  // passes may part the bar.
  bool piece = false;
  // The insert held as a turning holder holds it, its body clear behind the nose, so that the
  // nose, which the measure models, is what comes nearest the part.
  bool held = false;
  // The last pass runs along the profile offset by the nose and the allowance, so along the
  // diameters, where the insert reaches, it leaves the allowance and no more.
  bool leavesAllowance = false;
};

void Turn(trOpInfo& r) {
  r.set(OpInfoLathe::kRoughMethod, int32_t(0));
  r.set(OpInfoField<double>{767}, 0.1);  // depth of cut
  r.set(OpInfoField<double>{475}, 1.0);  // rough down from the bar's radius
}

// The profile repeated from 0.8 above and 0.2 beyond it, 0.1 nearer each pass, entered from a
// point off the bar's corner. The passes are the profile moved, not clipped to the bar: each ends
// 0.025 short of the one below at the chuck end, so the last pass, on the profile, parts the ring
// of steps left there from the bar.
void PatternShift(trOpInfo& r) {
  // The start position and the shifts are taken as they stand: a start on the spindle axis
  // would rapid through the part, and positive shifts here would lay the passes inside it.
  r.set(OpInfoLathe::kRoughMethod, int32_t(2));
  r.set(OpInfoField<int16_t>{809}, int16_t(9));   // passes
  r.set(OpInfoField<double>{777}, -0.025);        // shift per pass in X
  r.set(OpInfoField<double>{769}, -0.1);          // and in Y
  r.set(OpInfoField<double>{793}, 0.6);           // start position
  r.set(OpInfoField<double>{801}, 1.5);
}

// The roughing kind shares its bytes with the finish region's limit mode: for offset roughing the
// stock box reaches out to the limit line, which must stand at the bar's radius (at 0 the box
// lies under the axis and there is nothing to rough).
void Offset(trOpInfo& r) {
  r.set(OpInfoLathe::kRoughMethod, int32_t(3));
  r.set(OpInfoField<double>{767}, 0.1);  // step between the offsets
  r.set(OpInfoField<double>{475}, 1.0);  // limit line
}

const RoughKindCase kCases[] = {
    {"Turn", &Turn},
    {"PatternShift", &PatternShift, true, true, true},
    {"PatternShiftFixedStart",
     [](trOpInfo& r) {
       PatternShift(r);
       r.set(OpInfoField<uint8_t>{768}, uint8_t(1));
     },
     true, true, true},
    {"PatternShiftFromRemainingStock",
     [](trOpInfo& r) {
       PatternShift(r);
       r.set(OpInfoField<double>{777}, 0.0);
       r.set(OpInfoField<uint8_t>{522}, uint8_t(1));
     },
     false, true, true},
    {"Offset", &Offset, false, true, true},
    {"OffsetAlternating",
     [](trOpInfo& r) {
       Offset(r);
       r.set(OpInfoField<int32_t>{439}, 2);
     },
     false, true, true},
    {"Deflection",
     [](trOpInfo& r) {
       Turn(r);
       r.set(OpInfoField<uint8_t>{793}, uint8_t(1));
       // The insert counts as a grooving tool; the fixture puts the services back.
       OpServiceHooks hooks = GetOpServiceHooks();
       hooks.getLTlType = [](int32_t) { return int32_t(10); };
       SetOpServiceHooks(hooks);
     }},
    // Facing: levels across the axis, stepping in from the bar's face 0.2 proud of the part's.
    {"Face",
     [](trOpInfo& r) {
       Turn(r);
       r.set(OpInfoCommon::kInsideOutside, int32_t(3));
       r.set(OpInfoField<double>{475}, 0.2);  // rough in from the bar's face
     },
     false, true},
    {"Plunge",
     [](trOpInfo& r) {
       r.set(OpInfoLathe::kRoughMethod, int32_t(1));
       r.set(OpInfoField<double>{767}, 0.0);     // the turn depth shares these bytes
       r.set(OpInfoField<double>{774}, 270.0);   // plunge straight down
       r.set(OpInfoField<uint8_t>{522}, uint8_t(1));  // from the remaining stock
       r.set(OpInfoField<double>{782}, 0.1);     // plunge step
     }},
};

class ShippedLatheRoughKinds : public ShippedLatheTest,
                               public testing::WithParamInterface<RoughKindCase> {
 protected:
  // The region offsetter, as the part wiring installs it: offset roughing offsets its region.
  void SetUp() override {
    ShippedLatheTest::SetUp();
    savedEngine_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    RegionEngineHooks::Get() = savedEngine_;
    ShippedLatheTest::TearDown();
  }
  RegionEngineHooks savedEngine_;
};

TEST_P(ShippedLatheRoughKinds, KeepsOutOfThePartAndItsAllowanceAndStoresWhatItTook) {
  ASSERT_TRUE(SetBar(0.2));
  if (GetParam().held) HoldInsertForTurning();
  Profile() = TurnedProfile();
  ProfileSide() = 1;
  trOpInfo rough = LatheInfo(1);
  rough.set(OpInfoCommon::kTolerance, 0.0002);
  rough.set(OpInfoField<double>{451}, kAllowance);  // tool allowance
  GetParam().set(rough);
  MakeProcess(1, rough, kInsert);
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result, (std::vector<int16_t>{1}));
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  const roughtest::Moves moves = roughtest::ToolpathMovesOf(GetOpDataIndex(1));
  ASSERT_GT(moves.size(), 4u);
  EXPECT_LT(roughtest::SweptInside(moves, kNose, TurnedPart(), kAllowance - kTol, kPerCircle), 1e-9);

  CPathRgn bar(1, 0), stock(1, 0), removed(1, 0);
  const int16_t slot = GetOpDataIndex(1);
  ASSERT_TRUE(LoadRegion(bar, 5, WPStockOutlineIndex(1), 1, nullptr));
  ASSERT_TRUE(LoadRegion(stock, 5, OpSlotPathIndex(5, slot), 1, nullptr));
  ASSERT_TRUE(LoadRegion(removed, 4, OpSlotPathIndex(4, slot), 1, nullptr));
  EXPECT_NEAR(RegionArea(bar), 3.2, 1e-9);
  EXPECT_LT(RegionArea(stock), RegionArea(bar) - 0.1);
  const std::vector<roughtest::Ring> bars = RegionOutlines(bar, 90);
  ASSERT_EQ(bars.size(), 1u);
  // Taken in their order, no rapid meets bar that the feeds before it have not cut away: a rapid
  // into material is a crash on the machine. The feeds cut with the insert's edges as well as
  // with its nose; the rapids are measured by the nose.
  const OutlineRing insert = PlacedInsertOutline(kInsert, 32);
  ASSERT_FALSE(insert.empty());
  const std::vector<roughtest::RapidCut> crashes =
      roughtest::RapidsIntoMaterial(roughtest::ToolpathOrderedMovesOf(slot), kNose, bars[0], kTol,
                                    2 * kTol * kTol, kPerCircle, &insert);
  for (const roughtest::RapidCut& c : crashes) {
    ADD_FAILURE() << "rapid " << c.index << " from (" << c.from.x << ", " << c.from.y << ") to ("
                  << c.to.x << ", " << c.to.y << ") meets " << c.area << " of uncut bar";
  }
  // Everything the nose swept of the bar is in the region stored as removed.
  EXPECT_LT(roughtest::SweptOutsideRegion(moves, kNose, bars[0], RegionOutlines(removed, 90), kTol,
                                          kPerCircle),
            2 * kTol * kTol);
  // Along the two diameters the stock left is the part grown by the allowance. The insert's edge
  // behind the nose rises at 40 degrees: it cannot climb the chamfer's 45 degrees or the step
  // before the arc, and leaves a wedge there that only a tool reaching steeper would take.
  if (GetParam().leavesAllowance) {
    const roughtest::Ring barRing = {{-3, 0, 0}, {0.2, 0, 0}, {0.2, 1, 0}, {-3, 1, 0}};
    // Each box as its max corner, then its min corner.
    for (const CBox3d& along : {CBox3d{{-0.12, 1, 0}, {-1.28, 0.3, 0}},
                                CBox3d{{-1.62, 1, 0}, {-2.9, 0.6, 0}}}) {
      SCOPED_TRACE(along.min.x);
      EXPECT_LT(roughtest::StockLeftErrorInBox(barRing, moves, kNose, TurnedPart(), kAllowance,
                                               along, kPerCircle),
                (along.max.x - along.min.x) * kTol);
    }
  }
  if (GetParam().piece) {
    EXPECT_LT(BoostStockPieceMismatch(bar, removed, stock), 2 * kTol);
  } else {
    EXPECT_LT(BoostStockMismatch(bar, removed, stock), 2 * kTol);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, ShippedLatheRoughKinds, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RoughKindCase>& i) {
                           return std::string(i.param.name);
                         });

// An insert turned so far that both its edges run down from the nose: the contour's ends run out
// along them far below the spindle axis. Roughing still cuts the bar's levels only, every one at
// or above the axis, and nothing of the part or its allowance.
class ShippedLatheRoughLimits : public ShippedLatheTest {};

TEST_F(ShippedLatheRoughLimits, AnInsertWithItsEdgesBelowItsNoseRoughsTheBarsLevelsOnly) {
  static_cast<QVTools::QV_LatheTool*>(QVTools::GetTool(kInsert))->SetInsertAngle(95);
  ASSERT_TRUE(SetBar(0.2));
  Profile() = TurnedProfile();
  ProfileSide() = 1;
  trOpInfo rough = LatheInfo(1);
  rough.set(OpInfoCommon::kTolerance, 0.0002);
  rough.set(OpInfoField<double>{451}, kAllowance);
  Turn(rough);
  MakeProcess(1, rough, kInsert);
  ASSERT_EQ(Run(), (std::vector<int16_t>{1}));
  EXPECT_EQ(GetOpStatus(1), 2);

  const roughtest::Moves moves = roughtest::ToolpathMovesOf(GetOpDataIndex(1));
  ASSERT_GT(moves.size(), 4u);
  std::set<long> levels;
  double lowest = 1e9;
  for (const auto& m : moves) {
    lowest = std::min({lowest, m.first.y, m.second.y});
    if (std::fabs(m.first.y - m.second.y) < 1e-9 && std::fabs(m.first.x - m.second.x) > 1e-6)
      levels.insert(std::lround(m.first.y * 1e4));
  }
  // The bar's radius 1 at a depth of cut of 0.1: ten levels down to the part, give or take the
  // feed lines the passes add along the profile.
  EXPECT_GE(levels.size(), 5u);
  EXPECT_LE(levels.size(), 14u);
  EXPECT_GT(lowest, -kTol);
  EXPECT_LT(roughtest::SweptInside(moves, kNose, TurnedPart(), kAllowance - kTol, kPerCircle), 1e-9);
}

}  // namespace
