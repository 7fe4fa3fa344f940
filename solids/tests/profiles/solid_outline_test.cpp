// The outline chain writer over small tables of elements: ends that meet within the tolerance
// share the midpoint of the two ends, a chain of one element is written unchanged, a chain of
// several is always closed, and a gap wider than the geometric tolerance (an edge that could not
// be converted) is bridged by a line that leaves both neighbours as they were. Oracle: the
// elements' own ends, worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/profiles/solid_outline.h"
#include "platform/tests/support/test_skip.h"

namespace {

using outlines::OutlineChainWriter;

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.trFeature::set_end(b);
  return f;
}

bool Same(const TPt3d& a, const TPt3d& b, double tol = 1e-12) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

std::vector<CFeature> Written(const std::vector<CFeature>& in, int* bridged = nullptr) {
  CPath path;
  EXPECT_TRUE(path.open(2, -1));
  {
    OutlineChainWriter w(path);
    for (const CFeature& f : in) w.add(f);
    w.flush();
    if (bridged) *bridged = w.bridged();
  }
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f)) out.push_back(f);
  path.close();
  return out;
}

class OutlineChains : public ::testing::Test {
 protected:
  XAccuracyScope tol_{0.001};
};

TEST_F(OutlineChains, JoinsCloseEndsAtTheirMidpointAndClosesTheChain) {
  const double e = 0.4 * 0.01 * 0.001;  // well within 0.01 x the tolerance
  const auto out = Written({Line({0, 0, 0}, {10, 0, 0}), Line({10 + 2 * e, 0, 0}, {10, 10, 0}),
                            Line({10, 10, 0}, {0, 10, 0}), Line({0, 10, 0}, {0, 2 * e, 0})});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(Same(out[0].end(), {10 + e, 0, 0}));
  EXPECT_TRUE(Same(out[1].start(), {10 + e, 0, 0}));
  // Closed: the last element ends where the first starts.
  EXPECT_TRUE(Same(out[3].end(), out[0].start()));
  for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_TRUE(Same(out[i].end(), out[i + 1].start()));
}

TEST_F(OutlineChains, OneElementIsWrittenOnceUnchanged) {
  const auto out = Written({Line({0, 0, 0}, {5, 1, 0})});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(Same(out[0].start(), {0, 0, 0}));
  EXPECT_TRUE(Same(out[0].end(), {5, 1, 0}));
}

// A missing side of a square: the two sides around the gap keep their ends, a line crosses it.
TEST_F(OutlineChains, AWideGapIsBridgedByALineAndTheNeighboursKeepTheirEnds) {
  struct Case {
    const char* name;
    std::vector<CFeature> in;
    size_t bridgeAt;  // index of the bridge in the output
    TPt3d from, to;
  };
  const Case cases[] = {
      {"inside the chain",
       {Line({0, 0, 0}, {10, 0, 0}), Line({10, 10, 0}, {0, 10, 0}), Line({0, 10, 0}, {0, 0, 0})},
       1, {10, 0, 0}, {10, 10, 0}},
      {"at the close",
       {Line({0, 0, 0}, {10, 0, 0}), Line({10, 0, 0}, {10, 10, 0}), Line({10, 10, 0}, {0, 10, 0})},
       3, {0, 10, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int bridged = 0;
    const auto out = Written(c.in, &bridged);
    EXPECT_EQ(bridged, 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(int32_t(out[c.bridgeAt].type), int32_t(kFeatLine));
    EXPECT_TRUE(Same(out[c.bridgeAt].start(), c.from));
    EXPECT_TRUE(Same(out[c.bridgeAt].end(), c.to));
    // Every input element kept its own ends; the chain still closes.
    size_t k = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (i == c.bridgeAt) continue;
      EXPECT_TRUE(Same(out[i].start(), c.in[k].start()));
      EXPECT_TRUE(Same(out[i].end(), c.in[k].end()));
      ++k;
    }
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_TRUE(Same(out[i].end(), out[i + 1].start()));
    EXPECT_TRUE(Same(out.back().end(), out.front().start()));
  }
}

// A gap just within the geometric tolerance is still joined as the ends say.
TEST_F(OutlineChains, AGapWithinTheToleranceIsJoinedNotBridged) {
  int bridged = 0;
  const auto out = Written({Line({0, 0, 0}, {10, 0, 0}), Line({10.0008, 0, 0}, {10, 10, 0}),
                            Line({10, 10, 0}, {0, 0, 0})},
                           &bridged);
  EXPECT_EQ(bridged, 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(Same(out[0].end(), out[1].start()));
  EXPECT_NEAR(out[0].end().x, 10.0004, 1e-12);
}

}  // namespace

// ---- The chosen solid's outline in the test kit --------------------------------------------------

#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/os.h"
#include "solids/bi/bi_errors.h"
#include "solids/bi/testkit/kit_cut_faults.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/tests/table/occt_table_fixture.h"

namespace solidtest {
namespace {

// A block of 25.4 x 50.8 x 76.2 mm: between any limits that keep some of it (the kit cuts a
// block across an axis into its two closed pieces) and when a limit lies above it (a plane that
// misses gives the block itself), its outline is its rectangle at the height. With no solid in
// the face selection nothing is added.
class KitOutlineOfSolid : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    SetPartUnits(false);
    SetModellerScale(false);
    GetSolidSelectList().Clear(false);
    was_ = GetOutlineDepthLimits();
  }
  void TearDown() override {
    bi::SetTestKitSliceError(0);
    GetOutlineDepthLimits() = was_;
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  OutlineDepthLimits was_;
};

TEST_F(KitOutlineOfSolid, TheBlocksRectangleBetweenTheLimits) {
  CPathRgn none(1, 0);
  OutlineOfSolid(none, 1, 0, 0);
  EXPECT_EQ(none.shape_count(), 0);
  const int32_t s = AddBlock("b");
  GetSolidSelectList().AddWithValue(s, CBiBody(GetSolidBiId(s)).face_n(0).entity(), kSolidListFace, 1, false);
  const OutlineDepthLimits cases[] = {{0, 1, 0, -1}, {1, 40, 0, -1}, {0, 1, 1, 40}, {1, 60, 1, 20}, {0, 1, 1, 100}};
  for (const OutlineDepthLimits& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.useMaximum) << " " << c.maximum << " " << int(c.useMinimum) << " " << c.minimum);
    GetOutlineDepthLimits() = c;
    CPathRgn region(1, 0);
    OutlineOfSolid(region, 1, 0, -3);
    ASSERT_EQ(region.shape_count(), 1);
    CPath* path = region.path();
    ASSERT_EQ(path->count(), 4);
    for (int32_t k = 0; k < 4; ++k) {
      CFeature f;
      ASSERT_TRUE(path->get(k, f));
      for (const TPt3d& p : {f.start(), f.end()}) {
        EXPECT_NEAR(p.z, -3, 1e-9);
        const bool onX = std::fabs(p.x) < 1e-6 || std::fabs(p.x - 25.4) < 1e-6;
        const bool onY = std::fabs(p.y) < 1e-6 || std::fabs(p.y - 50.8) < 1e-6;
        EXPECT_TRUE(onX || onY) << p.x << ", " << p.y;
      }
    }
  }
}

// The modeller's error 236 in a depth cut is shown to the user once and leaves no outline at
// all; any other cut error leaves the body uncut (its whole rectangle), shown to no one. No cut,
// no error.
TEST_F(KitOutlineOfSolid, TheShownCutErrorIsReportedAndLeavesNoOutline) {
  const int32_t s = AddBlock("b");
  GetSolidSelectList().AddWithValue(s, CBiBody(GetSolidBiId(s)).face_n(0).entity(), kSolidListFace, 1, false);
  struct Case {
    const char* what;
    OutlineDepthLimits limits;
    int error;
    int shapes, alerts;
  };
  const Case cases[] = {
      {"the maximum depth cut fails with 236", {1, 40, 0, -1}, 236, 0, 1},
      {"the minimum depth cut fails with 236", {0, 1, 1, 20}, 236, 0, 1},
      {"both limits, 236", {1, 60, 1, 20}, 236, 0, 1},
      {"another error of the maximum cut", {1, 40, 0, -1}, kBiErrNotDone, 1, 0},
      {"another error of the minimum cut", {0, 1, 1, 20}, kBiErrModellerFailure, 1, 0},
      {"no limit, no cut", {0, 1, 0, -1}, 236, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetOutlineDepthLimits() = c.limits;
    bi::SetTestKitSliceError(c.error);
    OSKClearMessageBoxLog();
    CPathRgn region(1, 0);
    OutlineOfSolid(region, 1, 0, -3);
    EXPECT_EQ(region.shape_count(), c.shapes);
    EXPECT_EQ(int(OSKMessageBoxLog().size()), c.alerts);
    if (c.shapes == 1) EXPECT_EQ(region.path()->count(), 4);
  }
}

// The profiler's silhouette mode takes the same way: 236 in its cut at the depth, one alert and
// no outline; another error, the whole body's outline at the depth.
TEST_F(KitOutlineOfSolid, TheSilhouetteAtADepthReportsTheShownCutErrorToo) {
  const int32_t s = AddBlock("b");
  struct Case {
    int error;
    int shapes, alerts;
  };
  for (const Case& c : {Case{236, 0, 1}, Case{kBiErrNotDone, 1, 0}}) {
    SCOPED_TRACE(c.error);
    bi::SetTestKitSliceError(c.error);
    OSKClearMessageBoxLog();
    CPathRgn region(1, 0);
    OutlineAtDepth(s, 1, 0, 30, region);
    EXPECT_EQ(region.shape_count(), c.shapes);
    EXPECT_EQ(int(OSKMessageBoxLog().size()), c.alerts);
  }
}

// A ball of radius 10 mm about the origin, cut by the depth limits and at the profiler's depth:
// the piece kept casts the ball's own circle when it reaches z 0 and otherwise the circle of
// radius sqrt(10^2 - z^2) where it was cut (here 8 mm at |z| 6). A limit beside the ball cuts
// nothing. The silhouette's elements name the ball's face, whichever piece they came from.
TEST_F(KitOutlineOfSolid, ABallsOutlineIsTheWidestCircleOfThePieceKept) {
  SolidRec r;
  const uint64_t ball = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  ASSERT_NE(ball, 0u);
  r.bodyId = ball;
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "ball");
  const UBiEntity face = CBiBody(CBiId(ball)).face_n(0).entity();
  GetSolidSelectList().AddWithValue(s, face, kSolidListFace, 1, false);
  // The one loop of the region: a circle of the radius about the origin at the height.
  auto onCircle = [](CPathRgn& region, double radius, double z, bool tagged, UBiEntity face) {
    ASSERT_EQ(region.shape_count(), 1);
    CPath* path = region.path();
    ASSERT_GE(path->count(), 1);
    for (int32_t k = 0; k < path->count(); ++k) {
      CFeature f;
      ASSERT_TRUE(path->get(k, f));
      EXPECT_EQ(int32_t(f.type), kFeatCircle);
      for (const TPt3d& p : {f.start(), f.end()}) {
        EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-6);
        EXPECT_NEAR(p.z, z, 1e-9);
      }
      if (tagged) {
        EXPECT_EQ(UBiEntity(f.ref()->slot), face);
        EXPECT_EQ(f.ref()->type, 13);
      }
    }
  };
  struct Case {
    OutlineDepthLimits limits;
    double radius;
  } cases[] = {
      {{0, 1, 0, -1}, 10}, {{1, 5, 0, -1}, 10}, {{1, -6, 0, -1}, 8}, {{0, 1, 1, 6}, 8},
      {{0, 1, 1, -6}, 10}, {{1, 30, 0, -1}, 10}, {{0, 1, 1, -30}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.limits.useMaximum) << " " << c.limits.maximum << " "
                                    << int(c.limits.useMinimum) << " " << c.limits.minimum);
    GetOutlineDepthLimits() = c.limits;
    CPathRgn region(1, 0);
    OutlineOfSolid(region, 1, 0, -3);
    onCircle(region, c.radius, -3, false, face);
  }
  // The profiler's silhouette: what lies below the depth.
  for (const auto& [depth, radius] : {std::pair{20.0, 10.0}, {5.0, 10.0}, {-6.0, 8.0}, {-20.0, 10.0}}) {
    SCOPED_TRACE(depth);
    CPathRgn region(1, 0);
    OutlineAtDepth(s, 1, 0, depth, region);
    onCircle(region, radius, depth, true, face);
  }
}

// Over OpenCASCADE: a cylinder of radius 8 mm and length 20 mm whose axis rises at 45 degrees
// in XZ, seen from above. Its shadow (worked by hand) is bounded by half-ellipses about the
// images of its end centres, (0, 0) and (c, 0) with c = 20 / sqrt 2, of half-axes 8 / sqrt 2
// along X and 8 along Y, and by the lines y = +-8 between them. The ellipses come as splines:
// with the tolerance 1e-4 they stay splines (only flattened), with 1.1e-4 they are simplified
// and replaced by lines, arcs and straight segments; either way every end lies on the shadow's
// boundary at the height, and the loop is closed.
class OcctOutlineOfSolid : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("outline.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    GetSolidSelectList().Clear(false);
    was_ = GetOutlineDepthLimits();
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetOutlineDepthLimits() = was_;
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }
  OutlineDepthLimits was_;
  bool started_ = false;
};

TEST_F(OcctOutlineOfSolid, ATiltedCylindersEllipsesStaySplinesUpToTheToleranceOneTenThousandth) {
  const double kPi = std::acos(-1.0), r = 0.008, length = 0.02, s2 = std::sqrt(0.5);
  const CBiUnitVector axis(s2, 0, s2);
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, axis, CBiVector(-s2 * r, 0, s2 * r), 1, 0, 2 * kPi), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(s2 * length, 0, s2 * length), 0, 1);
  ASSERT_NE(uint64_t(cylinder), 0u) << BiError();
  SolidRec rec;
  rec.bodyId = uint64_t(cylinder);
  rec.cs = 1;
  const int32_t solid = AddSolidToList(rec, "tilted");
  GetSolidSelectList().AddWithValue(solid, CBiBody(cylinder).face_n(0).entity(), kSolidListFace, 1, false);
  GetOutlineDepthLimits() = OutlineDepthLimits{0, 1, 0, -1};
  const double a = 8 * s2, b = 8, c = 20 * s2;
  auto offBoundary = [&](const TPt3d& p) {
    if (p.x < 0) return std::fabs(std::hypot(p.x / a, p.y / b) - 1) * b;
    if (p.x > c) return std::fabs(std::hypot((p.x - c) / a, p.y / b) - 1) * b;
    return std::fabs(std::fabs(p.y) - b);
  };
  for (const double tol : {1e-4, 1.1e-4}) {
    SCOPED_TRACE(tol);
    CPathRgn region(1, 0);
    OutlineOfSolid(region, 1, tol, -3);
    ASSERT_EQ(region.shape_count(), 1);
    CPath* path = region.path();
    ASSERT_GE(path->count(), 4);
    int splines = 0;
    CFeature f, first;
    ASSERT_TRUE(path->get(0, first));
    for (int32_t k = 0; k < path->count(); ++k) {
      ASSERT_TRUE(path->get(k, f));
      splines += int32_t(f.type) == kFeatSpline;
      for (const TPt3d& p : {f.start(), f.end()}) {
        EXPECT_NEAR(p.z, -3, 1e-9);
        EXPECT_LT(offBoundary(p), 1e-3) << p.x << ", " << p.y;
      }
    }
    EXPECT_NEAR(f.end().x, first.start().x, 1e-9);
    EXPECT_NEAR(f.end().y, first.start().y, 1e-9);
    if (tol < 1.05e-4) EXPECT_GE(splines, 2);
    else EXPECT_EQ(splines, 0);
  }
}

}  // namespace
}  // namespace solidtest
