/*
 * Checks corner rounding in three steps: the switch and radius read from an operation record, then
 * one path, then a whole set of regions. The geometry tests use axis-parallel rectangles, so the
 * expected result can be worked out by hand: each right-angled corner of radius r trades 2r of
 * straight line for an arc of pi r / 2. Refusals are tested by a false return together with an
 * unchanged path or set.
 */
#include "toolpaths/rounding/op_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

trOpInfo Record(int32_t machine, int32_t kind) {
  trOpInfo info;
  // Fields a test does not set read as zero; the drill case below relies on this for its switch.
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(machine);
  info.setKind(kind);
  return info;
}

trOpInfo MillRounding(uint8_t on, double radius, int32_t kind = 1) {
  trOpInfo info = Record(0, kind);
  info.set(OpInfoCut::kRoundCorners, on);
  info.set(OpInfoCut::kCornerRadius, radius);
  return info;
}

TEST(RoundingSettingsTest, SwitchAndRadiusComeFromTheRecordsOwnPair) {
  struct Case {
    const char* name;
    trOpInfo info;
    bool on;
    double radius;
    bool rounding;
  };
  trOpInfo lathe = Record(1, 1);
  lathe.set(OpInfoLathe::kRoundCorners, uint8_t(1));
  lathe.set(OpInfoLathe::kCornerRadius, 0.2);
  trOpInfo latheOff = lathe;
  latheOff.set(OpInfoLathe::kRoundCorners, uint8_t(0));
  // The switch is cleared but the case expects on, which shows that this kind ignores the field.
  trOpInfo latheThread = lathe;
  latheThread.setKind(2);
  latheThread.set(OpInfoLathe::kRoundCorners, uint8_t(0));
  trOpInfo drill = Record(0, 0);
  drill.set(OpInfoCut::kCornerRadius, 0.25);
  // Both mill fields are filled in, so the expected radius of 0 must come from the machine type
  // and not from an empty record.
  trOpInfo none = Record(2, 1);
  none.set(OpInfoCut::kRoundCorners, uint8_t(1));
  none.set(OpInfoCut::kCornerRadius, 0.25);
  // The switch and the rounding are expected separately: a radius equal to xAccuracy leaves the
  // switch on, yet is too small to round.
  const Case cases[] = {
      {"mill contour, on", MillRounding(1, 0.5), true, 0.5, true},
      {"mill pocket, on", MillRounding(1, 0.5, 2), true, 0.5, true},
      {"mill contour, off", MillRounding(0, 0.5), false, 0.5, false},
      {"mill contour, radius within the tolerance", MillRounding(1, xAccuracy), true, xAccuracy, false},
      {"lathe rough, on", lathe, true, 0.2, true},
      {"lathe rough, off", latheOff, false, 0.2, false},
      {"lathe thread: no switch of its own", latheThread, true, 0.2, true},
      {"mill drill: no switch of its own", drill, true, 0.25, true},
      {"no machine: no radius", none, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoundingSwitch(c.info), c.on);
    EXPECT_EQ(GetCornerRadius(c.info), c.radius);
    EXPECT_EQ(RoundingOn(c.info), c.rounding);
  }
}

// A counter-clockwise rectangle of w by h from (x, y).
std::vector<CFeature> Rectangle(double x, double y, double w, double h) {
  const TPt3d c[4] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}};
  std::vector<CFeature> out;
  // The modulo brings the fourth side back to the first corner, so the chain is closed.
  for (int k = 0; k < 4; ++k) out.push_back(Line(c[k], c[(k + 1) % 4]));
  return out;
}

double PathLength(CPath& p, int32_t first = 0, int32_t last = -1) {
  // A negative last means up to the end of the path; an empty path then gives 0.
  if (last < 0) last = p.count() - 1;
  double len = 0;
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    p.get(i, f);
    len += f.length();
  }
  return len;
}

using OpPathRoundingTest = PathFixture;

TEST_F(OpPathRoundingTest, PathIsReplacedByItsRoundedChain) {
  Add(Rectangle(0, 0, 4, 2));
  EXPECT_TRUE(RoundOpPathCorners(MillRounding(1, 0.5), 1, path_));
  // Four shortened sides and four arcs. The perimeter 12 loses 8 x 0.5 and gains four quarter
  // circles, 2 pi x 0.5, which gives 8 + pi.
  EXPECT_EQ(path_.count(), 8);
  EXPECT_NEAR(PathLength(path_), 8 + kPi, 1e-9);
}

TEST_F(OpPathRoundingTest, NothingChangesWithoutRoundingOnSideTwoOrWithoutMotion) {
  struct Case {
    const char* name;
    trOpInfo info;
    int32_t side;
    bool motion;
  };
  // Each row departs in one respect from the call that succeeds in the test above.
  const Case cases[] = {
      {"side 2", MillRounding(1, 0.5), 2, true},
      {"switched off", MillRounding(0, 0.5), 1, true},
      {"no radius", MillRounding(1, 0), 1, true},
      {"no motion", MillRounding(1, 0.5), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    if (c.motion) Add(Rectangle(0, 0, 4, 2));
    // A feature without motion keeps the last case from being just an empty path.
    path_.append(Control(4));
    const int32_t before = path_.count();
    EXPECT_FALSE(RoundOpPathCorners(c.info, c.side, path_));
    EXPECT_EQ(path_.count(), before);
    EXPECT_NEAR(PathLength(path_), c.motion ? 12 : 0, 1e-12);
  }
}

// The tests hand &set_ to the rounding, which may replace the pointer, so TearDown closes
// whichever set it holds by then.
class OpRegionRoundingTest : public PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before the set is opened.
    if (HasFatalFailure()) return;
    OpenRgnPath(&set_, 2, -1, 1, true);
    // Two levels: a rectangle at z 0, and a rectangle with an island at z -1.
    AddRegion(0, {{0, 0, 4, 2}});
    AddRegion(-1, {{0, 0, 4, 2}, {1, 0.5, 1, 1}});
  }
  void TearDown() override {
    CloseRgnPath(&set_);
    PathDocFixture::TearDown();
  }
  // Each entry of rects is x, y, width, height, and becomes one shape of the same region.
  void AddRegion(double z, const std::vector<std::vector<double>>& rects) {
    CPathRgn r(1, z);
    for (const auto& q : rects) {
      r.begin_shape(true, true);
      for (CFeature f : Rectangle(q[0], q[1], q[2], q[3])) {
        // Rectangle builds at z 0, so each side is moved to the height of its region.
        f.set_coord(2, z);
        r.add(f);
      }
      ASSERT_TRUE(r.end_shape());
    }
    ASSERT_NE(RgnContainerAdd(set_, r), nullptr);
  }
  CRgnContainer* set_ = nullptr;
};

TEST_F(OpRegionRoundingTest, EveryRegionIsRoundedIntoANewSet) {
  // Kept only to compare addresses; it is not dereferenced after the call.
  CRgnContainer* before = set_;
  ASSERT_TRUE(RoundOpRegionCorners(MillRounding(1, 0.25, 2), 1, &set_));
  ASSERT_NE(set_, before);
  ASSERT_EQ(RgnContainerCount(set_), 2);
  const double z[2] = {0, -1};
  // With radius 0.25 a perimeter loses 2 and gains pi / 2: 12 becomes 10 + pi / 2 and the island's
  // 4 becomes 2 + pi / 2.
  const std::vector<double> lengths[2] = {{10 + kPi / 2}, {10 + kPi / 2, 2 + kPi / 2}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    CPathRgn& r = *set_->regions[size_t(k)];
    EXPECT_EQ(r.z(), z[k]);
    ASSERT_EQ(r.shape_count(), int32_t(lengths[k].size()));
    for (int32_t s = 0; s < r.shape_count(); ++s) {
      const CPathShape& shape = r.shapes()[size_t(s)];
      EXPECT_EQ(shape.last - shape.first + 1, 8);
      EXPECT_NEAR(PathLength(*r.path(), shape.first, shape.last), lengths[k][size_t(s)], 1e-9);
    }
  }
}

TEST_F(OpRegionRoundingTest, SideTwoOrNoRoundingLeavesTheSetAlone) {
  CRgnContainer* before = set_;
  // The pointer shows the set was not replaced, the count that nothing was added to or removed
  // from its path.
  const int32_t elements = set_->path.count();
  EXPECT_FALSE(RoundOpRegionCorners(MillRounding(1, 0.25, 2), 2, &set_));
  EXPECT_FALSE(RoundOpRegionCorners(MillRounding(0, 0.25, 2), 1, &set_));
  EXPECT_EQ(set_, before);
  EXPECT_EQ(set_->path.count(), elements);
  // Settings and side would allow rounding here, so the refusal comes from the set having no
  // regions.
  CRgnContainer* empty = nullptr;
  OpenRgnPath(&empty, 2, -1, 1, true);
  CRgnContainer* emptyBefore = empty;
  EXPECT_FALSE(RoundOpRegionCorners(MillRounding(1, 0.25, 2), 1, &empty));
  EXPECT_EQ(empty, emptyBefore);
  CloseRgnPath(&empty);
}

}  // namespace
