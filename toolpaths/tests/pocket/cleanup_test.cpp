// Leftover loops of an offset pocket: the cleanup distance, the lookup table of the leftover
// loops, the corner stamper and the excursions into a leftover loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/cleanup_moves.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

CFeature Line(const TPt3d& a, const TPt3d& b, int32_t id = -1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  f.u.std_feat.ref.slot = id;
  return f;
}

// A corner arc (corner byte set) about c from a to b, counter-clockwise.
CFeature CornerArc(const TPt3d& c, const TPt3d& a, const TPt3d& b, int32_t id, int32_t after_id) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  FeatCircle& k = f.u.std_feat.feat_type.acircle;
  k.radius = std::hypot(a.x - c.x, a.y - c.y);
  k.centre[0] = c.x;
  k.centre[1] = c.y;
  k.centre[2] = c.z;
  k.direction = 1;
  f.u.std_feat.generated = 1;
  f.u.std_feat.ref.slot = id;
  f.u.std_feat.attr = after_id;
  return f;
}

void AddLoop(CPathRgn& r, const std::vector<CFeature>& fs) {
  r.begin_shape(true, true);
  for (const CFeature& f : fs) r.add(f);
  ASSERT_TRUE(r.end_shape());
}

std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

void ExpectPt(const TPt3d& a, const TPt3d& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Cleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTol_ = xAccuracy;
    savedInches_ = PartUnitsInches();
    SetPartUnits(false);
    xAccuracy = 0.001;
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t tool) { return tool == 3 ? 1.0 : 0.0; };
    ops.getMTlRadAtZero = [](int32_t) { return 0.0; };
    SetOpServiceHooks(ops);
    savedRegionHooks_ = RegionEngineHooks::Get();
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
  }
  void TearDown() override {
    RegionEngineHooks::Get() = savedRegionHooks_;
    SetOpServiceHooks(savedOps_);
    SetPartUnits(savedInches_);
    xAccuracy = savedTol_;
  }
  // Region offsets answer the source's box grown by the distance: a band that is sure to hold
  // the true one, enough to tell a loop that fits from one that does not.
  static void BoxOffsets() {
    RegionEngineHooks::Get().offsetRegion = [](CPathRgn& source, CPathRgn& target, double d, int32_t, bool,
                                               CInterrupter*, const CAttStamper*) {
      CBox3d b = source.bbox();
      b.max = {b.max.x + d, b.max.y + d, b.max.z};
      b.min = {b.min.x - d, b.min.y - d, b.min.z};
      target.add_box_shape(b, 0, true);
    };
  }

  trOpInfo info_;
  OpServiceHooks savedOps_;
  RegionEngineHooks savedRegionHooks_;
  double savedTol_ = 0;
  bool savedInches_ = false;
};

}  // namespace

TEST_F(Cleanup, DistanceFromStepoverAndTool) {
  struct Case {
    double r0, radius, stepover, want;
  };
  const Case cases[] = {
      {0, 2, 1.6, 0.801},    // half the stepover and the tolerance
      {1.0, 2, 1.6, 1.0},    // a tip radius beyond that
      {1.6, 2, 1.6, 0},      // stepover - tip radius below the tolerance
      {1.5995, 2, 1.6, 0},
      {0, 0.5, 1.6, 0},      // half the stepover beyond the cutting radius
  };
  for (const Case& c : cases) EXPECT_NEAR(CleanupDistanceFor(c.r0, c.radius, c.stepover), c.want, 1e-12) << c.r0;
}

TEST_F(Cleanup, TheSetStaysEmptyWithoutCleanupOrWithTooManyTrimIslands) {
  trPockShapes shapes;
  ASSERT_TRUE(shapes.open_path());
  auto island = [&]() {
    trShape& s = AppendDefaultRegion(shapes.shapes);
    s.nesting_parity = 1;
    s.wall_class = 2;
    s.region_method = 1;
  };
  for (int k = 0; k < 300; ++k) island();
  shapes.close_level();
  info_.set(OpInfoPocket::kStepOver, 1.2);
  struct Case {
    int32_t with_cleanup;
    int extra_islands;
    double distance;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0.601}, Case{1, 1, 0}}) {
    for (int k = 0; k < c.extra_islands; ++k) island();
    shapes.levels[0].last = shapes.count() - 1;
    info_.set(OpInfoField<int32_t>{3384}, c.with_cleanup);
    std::unique_ptr<CleanupRegionSet> set;
    CleanupRegionSet::Create(set, shapes, 3, info_, 0);
    ASSERT_TRUE(set);
    EXPECT_NEAR(set->Distance(), c.distance, 1e-12) << shapes.count();
    EXPECT_EQ(set->FirstRef(0), nullptr);
    EXPECT_EQ(CountTrimIslandsOfBoundary(shapes), shapes.count());
  }
  shapes.clear();
}

TEST_F(Cleanup, CornerArcsAnswerToBothSidesAndUsedShapesAreHidden) {
  CleanupRegionSet set;
  set.region.reset(1, 0);
  // Loop 0: sides from pocket features 5 and 6 with a corner arc between them; loop 1: from 5.
  AddLoop(set.region, {Line({0, 0, 0}, {4, 0, 0}, 5), CornerArc({4, 1, 0}, {4, 0, 0}, {5, 1, 0}, 5, 6),
                       Line({5, 1, 0}, {5, 4, 0}), Line({5, 4, 0}, {0, 0, 0}, 6)});
  AddLoop(set.region, {Line({10, 0, 0}, {12, 0, 0}, 5), Line({12, 0, 0}, {10, 2, 0}, 7),
                       Line({10, 2, 0}, {10, 0, 0}, 7)});
  set.BuildRefTable();

  const CleanupRef* arc6 = set.FirstRef(6);
  ASSERT_NE(arc6, nullptr);
  std::vector<std::pair<int32_t, int32_t>> under5;  // (shape, feature) of every entry of id 5
  for (const CleanupRef* r = set.FirstRef(5); r; r = set.NextRef(r)) under5.push_back({r->shape, r->feature});
  EXPECT_EQ(under5, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {1, 4}}));
  // The arc under 6 is the same shape and feature as its entry under 5.
  EXPECT_EQ(arc6->shape, 0);
  EXPECT_EQ(arc6->feature, 1);

  set.MarkShapeUsed(arc6);
  EXPECT_EQ(set.FirstRef(6), nullptr);  // every entry of shape 0 is hidden
  const CleanupRef* r = set.FirstRef(5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->shape, 1);
  EXPECT_EQ(set.NextRef(r), nullptr);
  EXPECT_EQ(set.FirstRef(99), nullptr);

  // The loop read from an entry's feature runs once round from there.
  std::shared_ptr<CRandomReader> loop = set.ShapeReaderFrom(r);
  ASSERT_TRUE(loop);
  std::vector<int32_t> order;
  for (loop->reset(); !loop->at_end(); loop->next()) order.push_back(loop->index());
  EXPECT_EQ(order, (std::vector<int32_t>{4, 5, 6}));
}

TEST_F(Cleanup, TheCornerStamperGivesAnArcTheIdAfterTheCorner) {
  CPath src;
  ASSERT_TRUE(src.open(2, -1));
  src.append(Line({0, 0, 0}, {4, 0, 0}, 21));
  src.append(Line({5, 1, 0}, {5, 4, 0}, 22));
  CPathReader reader(&src);
  CBiDirCornerStamper stamper;
  stamper.init(reader);
  std::unique_ptr<CAttStamper> copy(stamper.clone());

  CFeature arc = CornerArc({4, 1, 0}, {4, 0, 0}, {5, 1, 0}, 21, -1);
  (*copy)(arc, 0, 1);
  EXPECT_EQ(int32_t(arc.u.std_feat.ref.slot), 21);
  EXPECT_EQ(int32_t(arc.u.std_feat.attr), 22);

  CFeature line_corner = Line({4, 0, 0}, {5, 1, 0}, 21);
  line_corner.u.std_feat.generated = 1;
  CFeature plain_arc = CornerArc({4, 1, 0}, {4, 0, 0}, {5, 1, 0}, 21, -1);
  plain_arc.u.std_feat.generated = 0;
  for (CFeature* f : {&line_corner, &plain_arc}) {
    const int32_t attr = f->u.std_feat.attr;
    (*copy)(*f, 0, 1);
    EXPECT_EQ(int32_t(f->u.std_feat.attr), attr);
  }
  src.close();
}

TEST_F(Cleanup, MarginInInchAndMetricParts) {
  struct Case {
    bool inches;
    double distance, margin;
  };
  const Case cases[] = {{true, 0.1, 0.01}, {true, 0.5, 0.025}, {false, 2.54, 0.254}, {false, 12.7, 0.635}};
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    EXPECT_NEAR(CleanupMargin(c.distance), c.margin, 1e-12) << c.distance;
  }
}

TEST_F(Cleanup, TheWalkGoesRoundTheLoopWithChordsForCornerArcs) {
  CPathRgn leftover(1, 0);
  // A small corner loop: two sides meeting at a rounded corner, closed by a diagonal.
  AddLoop(leftover, {Line({0, 0, 0}, {1, 0, 0}, 5), CornerArc({1, 0.2, 0}, {1, 0, 0}, {1.2, 0.2, 0}, 5, 6),
                     Line({1.2, 0.2, 0}, {1.2, 1.2, 0}, 6), Line({1.2, 1.2, 0}, {0, 0, 0}, 6)});
  const TPt3d P{-0.5, 0, 0};
  struct Case {
    std::string name;
    TPt3d T;
  };
  for (const Case& c : {Case{"back to the start", P}, Case{"on to another point", {2, 2, 0}}}) {
    SCOPED_TRACE(c.name);
    CPathShapeReader loop(leftover, 0);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    BuildCleanupMove(out, loop, 0.3, P, c.T);  // no region offsets: no band, so no plunge
    const std::vector<CFeature> fs = Elements(out);
    ASSERT_EQ(fs.size(), 6u);
    ExpectPt(fs.front().start(), P);
    ExpectPt(fs.back().end(), c.T);
    for (size_t k = 1; k < fs.size(); ++k) ExpectPt(fs[k].start(), fs[k - 1].end());
    for (const CFeature& f : fs) EXPECT_EQ(int32_t(f.type), kFeatLine);  // the corner arc as a chord
    out.close();
  }
}

TEST_F(Cleanup, AWalkFromACornerArcLeavesTheArcOut) {
  CPathRgn leftover(1, 0);
  AddLoop(leftover, {CornerArc({1, 0.2, 0}, {1, 0, 0}, {1.2, 0.2, 0}, 5, 6), Line({1.2, 0.2, 0}, {1.2, 1.2, 0}, 6),
                     Line({1.2, 1.2, 0}, {1, 0, 0}, 6)});
  CPathShapeReader loop(leftover, 0);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  const TPt3d P{1.1, -0.5, 0};
  BuildLoopWalkMove(out, loop, P, P);
  const std::vector<CFeature> fs = Elements(out);
  ASSERT_EQ(fs.size(), 4u);  // in, two sides, out
  ExpectPt(fs[1].start(), {1.2, 0.2, 0});
  ExpectPt(fs[2].end(), {1, 0, 0});  // leaves the loop at the arc's start
  out.close();

  // The plunge aims from the arc's centre along the corner's bisector.
  const CleanupRay ray = AimRay(loop, P);
  ExpectPt(ray.origin, {1, 0.2, 0});
  EXPECT_NEAR(ray.direction.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(ray.direction.y, -std::sqrt(0.5), 1e-12);
}

TEST_F(Cleanup, APlungeClearsALoopItsWidthCovers) {
  BoxOffsets();
  CPathRgn leftover(1, 0);
  AddLoop(leftover, {Line({0, 0.1, 0}, {0, 0, 0}, 5), Line({0, 0, 0}, {0.2, 0.1, 0}, 5),
                     Line({0.2, 0.1, 0}, {0, 0.2, 0}, 6), Line({0, 0.2, 0}, {0, 0.1, 0}, 5)});
  CPathShapeReader loop(leftover, 0);
  const TPt3d P{-1, 0.1, 0};
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  BuildCleanupMove(out, loop, 0.5, P, P);
  const std::vector<CFeature> fs = Elements(out);
  ASSERT_EQ(fs.size(), 2u);  // P -> E -> P
  ExpectPt(fs.front().start(), P);
  ExpectPt(fs.back().end(), P);
  // The ray from P through the loop's first point leaves the loop at (0.2, 0.1); the plunge
  // stops distance - margin (0.5 - 0.05) short of it.
  ExpectPt(fs[0].end(), {-0.25, 0.1, 0});
  out.close();
}

TEST_F(Cleanup, ARayThatMeetsNoFeatureEndsThePlungeAndTheWalkIsUsed) {
  BoxOffsets();
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  CPathReader loop(&empty);
  CPath plunge;
  ASSERT_TRUE(plunge.open(2, -1));
  BuildPlungeMove(plunge, loop, 0.5, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(plunge.count(), 0);
  BuildCleanupMove(plunge, loop, 0.5, {0, 0, 0}, {1, 0, 0});
  const std::vector<CFeature> fs = Elements(plunge);
  ASSERT_EQ(fs.size(), 2u);  // the walk of an empty loop: in and out
  ExpectPt(fs.back().end(), {1, 0, 0});
  plunge.close();
  empty.close();
}

TEST_F(Cleanup, RayEntryPointComesWithinTheRadius) {
  const CleanupRay ray{{0, 0, 0}, {1, 0, 0}};
  TPt3d E;
  ASSERT_TRUE(RayEntryPoint(ray, {5, 3, 0}, 5, E));
  ExpectPt(E, {1, 0, 0});  // 4 short of the foot at (5, 0)
  EXPECT_FALSE(RayEntryPoint(ray, {5, 3, 0}, 2, E));
}
