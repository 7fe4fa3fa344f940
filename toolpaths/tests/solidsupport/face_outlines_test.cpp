// The outlines of selected faces on the test kit: a block of 1 x 2 x 3 inches from the origin and
// a cylinder of radius 0.5 about the Z axis. Oracles: the block's corners and the cylinder's
// axis and radius, and the closed forms of a rectangle grown by a tool's radius (straight sides
// and quarter circles about the corners).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/face_outlines.h"

namespace {

constexpr double in = 0.0254;
constexpr double kPi = 3.14159265358979323846;
constexpr double kR = 0.25;  // radius of tool 1, a flat end mill

// Tool 1 a flat end mill of radius kR, tool 2 a bull nose of radius kR and corner 0.1, tool 5 a
// lathe tool that still answers a radius.
int32_t ToolClass(int32_t tool) { return tool == 5 ? 1 : tool >= 1 && tool <= 2 ? 0 : 99; }
double ToolRadius(int32_t tool) { return tool == 1 || tool == 2 || tool == 5 ? kR : 0; }
double CornerRadius(int32_t tool) { return tool == 2 ? 0.1 : 0; }

std::vector<CFeature> Elements(CPathRgn& r, int32_t shape) {
  std::vector<CFeature> out;
  const CPathShape& s = r.shapes()[size_t(shape)];
  for (int32_t i = s.first; i <= s.last; ++i) {
    CFeature f;
    r.path()->get(i, f);
    out.push_back(f);
  }
  return out;
}

double XYLength(const CFeature& f) {
  if (f.type == kFeatLine) return std::hypot(f.end().x - f.start().x, f.end().y - f.start().y);
  return f.length();
}

// Distance in X-Y from p to the boundary of the box [x0, x1] x [y0, y1].
double ToRectangle(const TPt3d& p, double x0, double y0, double x1, double y1) {
  const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

class FaceOutlinesTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    GetSolidSelectList().Clear(false);
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedRegions_ = RegionEngineHooks::Get();
    OpServiceHooks ops;
    ops.getMTlRad = ToolRadius;
    ops.getMTlCornerRad = CornerRadius;
    SetOpServiceHooks(ops);
    StepperServices steps;
    steps.GetToolType = ToolClass;
    SetStepperServices(steps);
    InstallRegionEngineHooks();
    block_ = AddBlock("block");
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    RegionEngineHooks::Get() = savedRegions_;
    SolidTableTest::TearDown();
  }
  // The face of the solid flat on axis (0 x, 1 y, 2 z) at value (inches).
  static CBiFace FlatFace(int32_t solid, int axis, double value) {
    const CBiBody b(GetSolidBiId(solid));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox fb = f.precise_bbox();
      const double lo[3] = {fb.minpnt.x, fb.minpnt.y, fb.minpnt.z}, hi[3] = {fb.maxpnt.x, fb.maxpnt.y, fb.maxpnt.z};
      if (std::fabs(lo[axis] - value * in) < 1e-9 && std::fabs(hi[axis] - value * in) < 1e-9) return f;
    }
    return CBiFace();
  }
  void Select(int32_t solid, const CBiFace& f) {
    ASSERT_TRUE(f.is());
    GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  }
  // The run's chains for the current selection, oriented.
  std::vector<OutlineChain> Chains(int32_t tool = 0) {
    FaceOutlines run(OutlineOffsetsOfTool(tool));
    run.CollectOutlineEdges(GetSolidSelectList());
    run.ChainOutlineEdges();
    run.OrientOutlineChains();
    return run.chains();
  }
  // A cylinder of radius 0.5 and height 1 about the Z axis, from z 0.
  static int32_t AddCylinder() {
    if (BiShapeListBegin() || BiShapeBegin() ||
        BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.5 * in, 0, 0), 1, 0, 2 * kPi) ||
        BiShapeEnd() || BiShapeListEnd())
      return 0;
    SolidRec r;
    r.bodyId = uint64_t(BiShapeExtrude(1, CBiVector(0, 0, in), 0, 1));
    if (r.bodyId == 0) return 0;
    r.cs = 1;
    return AddSolidToList(r, "cylinder");
  }
  // Every element of the shape follows on from the one before, the last ending at the first.
  static void ExpectClosedAtZeroZ(const std::vector<CFeature>& fs) {
    ASSERT_FALSE(fs.empty());
    for (size_t i = 0; i < fs.size(); ++i) {
      const CFeature& f = fs[i];
      const TPt3d prev = fs[(i + fs.size() - 1) % fs.size()].end();
      EXPECT_NEAR(f.start().x, prev.x, 1e-6) << i;
      EXPECT_NEAR(f.start().y, prev.y, 1e-6) << i;
      EXPECT_EQ(f.start().z, 0) << i;
      EXPECT_EQ(f.end().z, 0) << i;
    }
  }

  int32_t block_ = 0;
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  RegionEngineHooks savedRegions_;
};

using Segment = std::set<std::pair<double, double>>;
Segment Seg(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }
Segment Seg(const CFeature& f) {
  auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
  return {{r(f.start().x), r(f.start().y)}, {r(f.end().x), r(f.end().y)}};
}

TEST_F(FaceOutlinesTest, OnlyAMillToolGivesOffsetsItsCornerRadiusAndTheRestOfItsRadius) {
  struct Case {
    int32_t tool;
    double rc, s;
  } cases[] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, kR}, {2, 0.1, kR - 0.1}, {5, 0, 0}, {7, 0, 0}};
  for (const Case& c : cases) {
    const OutlineToolOffsets o = OutlineOffsetsOfTool(c.tool);
    EXPECT_DOUBLE_EQ(o.rc, c.rc) << c.tool;
    EXPECT_DOUBLE_EQ(o.s, c.s) << c.tool;
  }
}

TEST_F(FaceOutlinesTest, ThePlainTopFaceIsOneClosedChainOfItsFourEdgesWrittenAsFourLinesAtZeroZ) {
  const CBiFace top = FlatFace(block_, 2, 3);
  Select(block_, top);
  const std::vector<OutlineChain> chains = Chains();
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].size(), 4u);
  std::set<UBiEntity> faceEdges, chainEdges;
  for (int i = 0; i < top.n_edges(); ++i) faceEdges.insert(top.edge_n(i).entity());
  for (const OutlineEdge& e : chains[0]) {
    chainEdges.insert(e.edge.entity());
    EXPECT_EQ(e.face.entity(), top.entity());
    EXPECT_EQ(int32_t(e.feature.type), kFeatLine);
  }
  EXPECT_EQ(chainEdges, faceEdges);
  // Oriented: each element runs on from the one before and the last closes the chain (at z 3).
  for (size_t i = 0; i < 4; ++i) {
    const TPt3d a = chains[0][(i + 3) % 4].feature.end(), b = chains[0][i].feature.start();
    EXPECT_NEAR(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)), 0, 1e-9)
        << i;
    EXPECT_NEAR(b.z, 3, 1e-12);
  }

  CPathRgn region;
  BuildFaceOutlines(0, region, false);
  ASSERT_EQ(region.shape_count(), 1);
  const std::vector<CFeature> fs = Elements(region, 0);
  ASSERT_EQ(fs.size(), 4u);
  ExpectClosedAtZeroZ(fs);
  std::set<Segment> got, want{Seg(0, 0, 1, 0), Seg(1, 0, 1, 2), Seg(1, 2, 0, 2), Seg(0, 2, 0, 0)};
  for (const CFeature& f : fs) {
    EXPECT_EQ(int32_t(f.type), kFeatLine);
    got.insert(Seg(f));
  }
  EXPECT_EQ(got, want);
}

TEST_F(FaceOutlinesTest, TwoAdjacentFacesGiveOneChainAroundBothWithoutTheirSharedEdge) {
  const CBiFace top = FlatFace(block_, 2, 3), side = FlatFace(block_, 0, 1);
  Select(block_, top);
  Select(block_, side);
  UBiEntity shared = 0;
  for (int i = 0; i < top.n_edges(); ++i)
    for (int j = 0; j < side.n_edges(); ++j)
      if (top.edge_n(i).entity() == side.edge_n(j).entity()) shared = top.edge_n(i).entity();
  ASSERT_NE(shared, 0u);
  const std::vector<OutlineChain> chains = Chains();
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].size(), 6u);
  std::set<UBiEntity> seen;
  for (const OutlineEdge& e : chains[0]) {
    EXPECT_NE(e.edge.entity(), shared);
    EXPECT_TRUE(seen.insert(e.edge.entity()).second) << "an edge is collected once";
  }
  // Closed in space: the last element ends where the first starts.
  const TPt3d a = chains[0].back().feature.end(), b = chains[0].front().feature.start();
  EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y) + std::fabs(a.z - b.z), 0, 1e-9);
}

TEST_F(FaceOutlinesTest, EdgesThatCannotBeClosedEndOpenAndAnEdgeAwayFromThemStartsAChainOfItsOwn) {
  const CBiFace top = FlatFace(block_, 2, 3), bottom = FlatFace(block_, 2, 0);
  ASSERT_TRUE(top.is());
  FaceOutlines run(OutlineToolOffsets{});
  // Three of the top's four edges, one bottom edge between them.
  run.collected().push_back({1, top.edge_n(0), top, CFeature()});
  run.collected().push_back({1, bottom.edge_n(0), bottom, CFeature()});
  run.collected().push_back({1, top.edge_n(2), top, CFeature()});
  run.collected().push_back({1, top.edge_n(1), top, CFeature()});
  run.ChainOutlineEdges();
  EXPECT_TRUE(run.collected().empty());
  ASSERT_EQ(run.chains().size(), 2u);
  EXPECT_EQ(run.chains()[0].size(), 3u);
  ASSERT_EQ(run.chains()[1].size(), 1u);
  EXPECT_EQ(run.chains()[1][0].edge.entity(), bottom.edge_n(0).entity());
  // Written as it is, the open chain stays open: three lines end to end around three sides.
  run.OrientOutlineChains();
  CPathRgn region;
  run.OutlinesToRegion(region);
  ASSERT_EQ(region.shape_count(), 2);
  const std::vector<CFeature> open = Elements(region, 0);
  ASSERT_EQ(open.size(), 3u);
  double len = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) EXPECT_NEAR(std::hypot(open[i].start().x - open[i - 1].end().x, open[i].start().y - open[i - 1].end().y), 0, 1e-9);
    len += XYLength(open[i]);
  }
  EXPECT_GT(std::hypot(open[0].start().x - open[2].end().x, open[0].start().y - open[2].end().y), 0.5);
  EXPECT_NEAR(len, 6 - std::hypot(open[0].start().x - open[2].end().x, open[0].start().y - open[2].end().y), 1e-9);
  // An edge that no longer exists is never an outline edge.
  GetSolidSelectList().AddWithValue(block_, top.entity(), kSolidListFace, 0, false);
  const CSolidListBody* entry = GetSolidSelectList().LocateBody(block_);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(IsOutlineEdge(CBiEdge(), *entry, top));
  EXPECT_TRUE(IsOutlineEdge(top.edge_n(0), *entry, top));
}

TEST_F(FaceOutlinesTest, WithoutAFaceInTheSelectionNothingIsWritten) {
  const CBiFace top = FlatFace(block_, 2, 3);
  GetSolidSelectList().AddWithValue(block_, top.edge_n(0).entity(), kSolidListEdge, 0, false);
  for (bool offset : {false, true}) {
    CPathRgn region;
    BuildFaceOutlines(1, region, offset);
    EXPECT_EQ(region.shape_count(), 0) << offset;
    EXPECT_EQ(region.path()->count(), 0) << offset;
  }
}

// On a horizontal face the tool's offset has no X-Y part, and without a mill tool there is none:
// the outline runs through the edges' own points.
TEST_F(FaceOutlinesTest, OffsetOnAHorizontalFaceOrWithoutAMillToolRunsThroughTheEdges) {
  Select(block_, FlatFace(block_, 2, 3));
  struct Case {
    int32_t tool;
    const char* what;
  } cases[] = {{0, "no tool"}, {5, "a lathe tool"}, {1, "a flat end mill on the top"}, {2, "a bull nose on the top"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPathRgn region;
    OperationRegionCommand(c.tool, true, region);
    ASSERT_EQ(region.shape_count(), 1);
    const std::vector<CFeature> fs = Elements(region, 0);
    ExpectClosedAtZeroZ(fs);
    double len = 0;
    for (const CFeature& f : fs) {
      EXPECT_EQ(int32_t(f.type), kFeatLine);
      EXPECT_LT(ToRectangle(f.start(), 0, 0, 1, 2), 1e-6);
      EXPECT_LT(ToRectangle(f.end(), 0, 0, 1, 2), 1e-6);
      len += XYLength(f);
    }
    EXPECT_NEAR(len, 6, 1e-6);
  }
}

// A block in a CS whose origin lies at (10, 0, 0) of the part: both forms come out in the current
// CS, the offset one without a tool on the same rectangle as the plain one.
TEST_F(FaceOutlinesTest, ASolidInAnotherCSIsOutlinedInTheCurrentCSInBothForms) {
  trMatrix m;
  m.m[0][3] = 10;
  const int16_t cs = NewCSFromMatrix(m, 1, "Moved");
  ASSERT_GT(cs, 0);
  ASSERT_NE(cs, GetCurCS());
  const int32_t moved = AddBlock("moved", cs);
  Select(moved, FlatFace(moved, 2, 3));
  ASSERT_TRUE(FlatFace(moved, 2, 3).is());
  for (bool offset : {false, true}) {
    SCOPED_TRACE(offset);
    CPathRgn region;
    BuildFaceOutlines(0, region, offset);
    ASSERT_EQ(region.shape_count(), 1);
    double len = 0;
    for (const CFeature& f : Elements(region, 0)) {
      EXPECT_LT(ToRectangle(f.start(), 10, 0, 11, 2), 1e-6) << f.start().x << " " << f.start().y;
      EXPECT_LT(ToRectangle(f.end(), 10, 0, 11, 2), 1e-6);
      len += XYLength(f);
    }
    EXPECT_NEAR(len, 6, 1e-6);
  }
}

// The four walls: every outline point lies kR from the walls' edges along their normals, the
// corners joined by quarter circles of radius kR about them, once along the top and once along
// the bottom.
TEST_F(FaceOutlinesTest, AFlatEndMillAroundTheWallsGivesTheRectangleGrownByItsRadius) {
  Select(block_, FlatFace(block_, 0, 0));
  Select(block_, FlatFace(block_, 0, 1));
  Select(block_, FlatFace(block_, 1, 0));
  Select(block_, FlatFace(block_, 1, 2));
  CPathRgn region;
  BuildFaceOutlines(1, region, true);
  ASSERT_EQ(region.shape_count(), 2);
  const double t = UnitTolerance();
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const std::vector<CFeature> fs = Elements(region, s);
    ExpectClosedAtZeroZ(fs);
    int arcs = 0;
    double len = 0;
    for (const CFeature& f : fs) {
      len += XYLength(f);
      EXPECT_LT(ToRectangle(f.start(), -kR, -kR, 1 + kR, 2 + kR), 1e-6);
      if (f.type == kFeatCircle) {
        ++arcs;
        const FeatCircle& c = f.u.std_feat.feat_type.acircle;
        EXPECT_NEAR(c.radius, kR, t);
        // About a corner of the block.
        const double cx = std::round(c.centre[0]), cy = std::round(c.centre[1]);
        EXPECT_NEAR(c.centre[0], cx, 1e-9);
        EXPECT_NEAR(c.centre[1], cy, 1e-9);
        EXPECT_TRUE((cx == 0 || cx == 1) && (cy == 0 || cy == 2)) << cx << " " << cy;
        EXPECT_NEAR(std::hypot(f.start().x - cx, f.start().y - cy), kR, 1e-9);
        EXPECT_NEAR(std::hypot(f.end().x - cx, f.end().y - cy), kR, 1e-9);
      } else {
        ASSERT_EQ(int32_t(f.type), kFeatLine);
        // A straight side kR outside a side of the block.
        const bool alongX = std::fabs(f.start().y - f.end().y) < 1e-9;
        if (alongX) EXPECT_TRUE(std::fabs(f.start().y + kR) < 1e-9 || std::fabs(f.start().y - 2 - kR) < 1e-9);
        else EXPECT_TRUE(std::fabs(f.start().x + kR) < 1e-9 || std::fabs(f.start().x - 1 - kR) < 1e-9);
      }
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_NEAR(len, 2 * (1 + 2) + 2 * kPi * kR, 1e-6);
  }
}

// One wall alone: seen from above its outline is the wall's foot, and every point of the offset
// lies kR from it along the wall's normal (+X).
TEST_F(FaceOutlinesTest, AFlatEndMillAlongOneWallKeepsEveryPointItsRadiusOffTheWall) {
  Select(block_, FlatFace(block_, 0, 1));
  CPathRgn region;
  BuildFaceOutlines(1, region, true);
  ASSERT_EQ(region.shape_count(), 1);
  const std::vector<CFeature> fs = Elements(region, 0);
  ASSERT_FALSE(fs.empty());
  double ymin = 1e9, ymax = -1e9;
  for (const CFeature& f : fs) {
    for (const TPt3d& p : {f.start(), f.end()}) {
      EXPECT_NEAR(p.x, 1 + kR, 1e-9);
      EXPECT_EQ(p.z, 0);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
  }
  EXPECT_NEAR(ymin, 0, 1e-9);
  EXPECT_NEAR(ymax, 2, 1e-9);
}

// Where the top (no offset across it) meets a wall (offset by kR) the two ends are not the same
// distance from their corner: a blend joins them, leaving the first along the top edge's direction
// and arriving along the wall edge's, each a third of the blend's chord long.
TEST_F(FaceOutlinesTest, EndsAtDifferentDistancesFromTheirCornerAreJoinedByACubicBlend) {
  Select(block_, FlatFace(block_, 2, 3));
  Select(block_, FlatFace(block_, 0, 1));
  CPathRgn region;
  BuildFaceOutlines(1, region, true);
  ASSERT_EQ(region.shape_count(), 1);
  const std::vector<CFeature> fs = Elements(region, 0);
  ExpectClosedAtZeroZ(fs);
  std::set<Segment> cubics;
  double len = 0;
  for (const CFeature& f : fs) {
    if (f.type != kFeatCubic) {
      ASSERT_EQ(int32_t(f.type), kFeatLine);
      len += XYLength(f);
      EXPECT_LT(ToRectangle(f.start(), 0, 0, 1 + kR, 2), 1e-6);
      continue;
    }
    cubics.insert(Seg(f));
    const FeatCubic& c = f.u.std_feat.feat_type.acubic;
    const double a = std::hypot(c.d1[0], c.d1[1]), b = std::hypot(c.d2[0], c.d2[1]);
    // One handle runs along X (the top edge's direction), the other (the wall's vertical edge)
    // has no X-Y part; Z is flattened.
    EXPECT_NEAR(a + b, kR / 3, 1e-6);
    EXPECT_NEAR(std::min(a, b), 0, 1e-6);
    EXPECT_NEAR(std::fabs(c.d1[1]) + std::fabs(c.d2[1]), 0, 1e-6);
    // The handle at the corner's end carries on along the top edge, toward the wall: its control
    // point lies between the blend's ends.
    const bool cornerFirst = std::fabs(f.start().x - 1) < 1e-9;
    const double controlX = cornerFirst ? f.start().x + c.d1[0] : f.end().x + c.d2[0];
    EXPECT_NEAR(controlX, 1 + kR / 3, 1e-6);
    EXPECT_EQ(float(c.d1[2]), 0.0f);
    EXPECT_EQ(float(c.d2[2]), 0.0f);
  }
  EXPECT_EQ(cubics, (std::set<Segment>{Seg(1, 0, 1 + kR, 0), Seg(1, 2, 1 + kR, 2)}));
  EXPECT_NEAR(len, 1 + 2 + 1 + 2, 1e-6) << "the top's three edges and the wall's bottom";
}

// The cylinder's circles have no vertices: each is a chain of its own, and around the side face
// each offset circle fits one arc of radius 0.5 + kR about the axis (the test kit gives the
// circles no element, so the offset samples the edges themselves).
TEST_F(FaceOutlinesTest, TheCircularEdgesOfACylinderAreChainsOfTheirOwnAndFitOneArcEach) {
  const int32_t cyl = AddCylinder();
  ASSERT_NE(cyl, 0) << BiError();
  CBiFace sideFace;
  const CBiBody b(GetSolidBiId(cyl));
  for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next())
    if (f.n_edges() == 2) sideFace = f;
  Select(cyl, sideFace);
  const std::vector<OutlineChain> chains = Chains();
  ASSERT_EQ(chains.size(), 2u);
  EXPECT_EQ(chains[0].size(), 1u);
  EXPECT_EQ(chains[1].size(), 1u);

  CPathRgn region;
  BuildFaceOutlines(1, region, true);
  ASSERT_EQ(region.shape_count(), 2);
  for (int32_t s = 0; s < 2; ++s) {
    const std::vector<CFeature> fs = Elements(region, s);
    ASSERT_EQ(fs.size(), 1u) << s;
    ASSERT_EQ(int32_t(fs[0].type), kFeatCircle) << s;
    const FeatCircle& c = fs[0].u.std_feat.feat_type.acircle;
    EXPECT_NEAR(c.radius, 0.5 + kR, UnitTolerance());
    EXPECT_NEAR(std::hypot(c.centre[0], c.centre[1]), 0, UnitTolerance());
    EXPECT_NEAR(fs[0].length(), 2 * kPi * (0.5 + kR), 1e-3);
    EXPECT_EQ(fs[0].start().z, 0);
  }
}

}  // namespace
