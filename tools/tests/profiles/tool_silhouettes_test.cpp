// Tool silhouettes of every mill kind, from tools built with their own kinds: the outline's
// invariants for each, and the cases where the outline's numbers are fixed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/mill_options.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/profiles/profile_cells.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

class ToolSilhouettes : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    RegisterToolKinds();
  }
};

// End mills carry non-cutting options: the centre's radius, on when the options are.
void GiveNonCuttingCentre(QV_MillTool* t, double rad) {
  auto* opts = dynamic_cast<QV_NonCuttionOptions*>(t->GetOptionsPtr());
  ASSERT_TRUE(opts);
  opts->SetNonCuttingRad(rad);
  t->SetOptions(true);
  ASSERT_TRUE(t->GetOptions());
}

// Every vertex has x >= 0, runs from the top down (height never rises), carries unit normals,
// and both indices are -1 or inside the outline.
void ExpectSoundSilhouette(const ProfileCell& c) {
  ASSERT_FALSE(c.points.empty());
  EXPECT_EQ(c.closed, 0);
  EXPECT_EQ(c.single, 1);
  const int32_t n = int32_t(c.points.size());
  for (int32_t i = 0; i < n; ++i) {
    const CellVertex& v = c.points[size_t(i)];
    EXPECT_GE(v.x, 0) << i;
    EXPECT_EQ(v.y, 0) << i;
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z)) << i;
    if (i > 0) {
      EXPECT_LE(v.z, c.points[size_t(i - 1)].z + 1e-9) << i;
    }
    ASSERT_GE(v.normalCount, 1) << i;
    ASSERT_LE(v.normalCount, 2) << i;
    for (int k = 0; k < v.normalCount; ++k) {
      EXPECT_NEAR(std::hypot(v.normal[k].x, v.normal[k].y, v.normal[k].z), 1, 1e-9) << i << "/" << k;
      EXPECT_EQ(v.normal[k].y, 0) << i << "/" << k;
    }
  }
  EXPECT_TRUE(c.shankEnd == -1 || (c.shankEnd >= 0 && c.shankEnd < n)) << c.shankEnd;
  EXPECT_TRUE(c.tipStart == -1 || (c.tipStart >= 0 && c.tipStart < n)) << c.tipStart;
}

TEST_F(ToolSilhouettes, EveryMillKindGivesASoundOutlineFromTopToTip) {
  struct Case {
    std::string name;
    std::function<QV_MillTool*(int32_t)> make;
    int32_t kind;
  };
  const std::vector<Case> cases = {
      {"rough end mill", [](int32_t n) { return Place<QV_RoughEndMill>(n); }, 0},
      {"finish end mill, corner radius",
       [](int32_t n) {
         auto* t = Place<QV_FinishEndMill>(n);
         t->SetCornerRad(0.1);
         return t;
       },
       1},
      {"end mill with a draft",
       [](int32_t n) {
         auto* t = Place<QV_FinishEndMill>(n);
         t->SetOptions(true);
         t->SetDraftAngle(10);
         t->SetCornerRad(0.05);
         return t;
       },
       1},
      {"end mill with a non-cutting centre",
       [](int32_t n) {
         auto* t = Place<QV_FinishEndMill>(n);
         GiveNonCuttingCentre(t, 0.1);
         return t;
       },
       1},
      {"ball end mill", [](int32_t n) { return Place<QV_BallEndMill>(n); }, 2},
      {"shell mill", [](int32_t n) { return Place<QV_ShellMill>(n); }, 3},
      {"face mill", [](int32_t n) { return Place<QV_FaceMill>(n); }, 4},
      {"key cutter", [](int32_t n) { return Place<QV_KeyCutter>(n); }, 5},
      {"drill", [](int32_t n) { return Place<QV_Drill>(n); }, 6},
      {"center drill", [](int32_t n) { return Place<QV_CenterDrill>(n); }, 7},
      {"spot drill", [](int32_t n) { return Place<QV_SpotDrill>(n); }, 8},
      {"bore", [](int32_t n) { return Place<QV_Bore>(n); }, 9},
      {"tap", [](int32_t n) { return Place<QV_Tap>(n); }, 10},
      {"countersink", [](int32_t n) { return Place<QV_CounterSink>(n); }, 11},
      {"reamer", [](int32_t n) { return Place<QV_Reamer>(n); }, 12},
      {"spot-face tool", [](int32_t n) { return Place<QV_SpotFaceTool>(n); }, 13},
      {"fly cutter", [](int32_t n) { return Place<QV_FlyCutter>(n); }, 14},
      {"half-form thread mill", [](int32_t n) { return Place<QV_ThrdMillHalf>(n); }, 15},
      {"back bore", [](int32_t n) { return Place<QV_BackBore>(n); }, 16},
      {"rigid tap", [](int32_t n) { return Place<QV_RigidTap>(n); }, 17},
      {"round-over", [](int32_t n) { return Place<QV_RoundOver>(n); }, 18},
      {"lollipop", [](int32_t n) { return Place<QV_Lollipop>(n); }, 22},
      {"convex-tip mill", [](int32_t n) { return Place<QV_ConvexTipMill>(n); }, 23},
      {"barrel mill", [](int32_t n) { return Place<QV_BarrelMill>(n); }, 24},
      {"dove-tail mill", [](int32_t n) { return Place<QV_DoveTailMill>(n); }, 25},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QV_MillTool* t = c.make(n);
    ASSERT_EQ(int32_t(t->GetType()), c.kind);
    CellRef cell;
    MakeToolProfileCell(cell, n, 0.003, 0);
    ASSERT_TRUE(cell);
    ExpectSoundSilhouette(*cell);
    // The outline reaches the tool's radius (a back bore's head is drawn by its own outline).
    double maxX = 0;
    for (const CellVertex& v : cell->points) maxX = std::max(maxX, v.x);
    EXPECT_GT(maxX, 0);
    ++n;
  }
}

TEST_F(ToolSilhouettes, NonCuttingCentreSkipsTheBallAndMarksTheTipOfOthers) {
  auto* ball = Place<QV_BallEndMill>(1);
  GiveNonCuttingCentre(ball, 0.2);
  ball->SetRad(0.5);
  ball->SetCornerRad(0.5);
  ASSERT_DOUBLE_EQ(ball->GetCornerRad(true), 0.5);
  auto* flat = Place<QV_FinishEndMill>(2);
  flat->SetRad(0.5);
  flat->SetLen(2);
  flat->SetFluteLen(2);
  GiveNonCuttingCentre(flat, 0.2);
  CellRef b, f;
  MakeToolProfileCell(b, 1, 0.003, 0);
  MakeToolProfileCell(f, 2, 0.003, 0);
  EXPECT_EQ(b->tipStart, -1);
  EXPECT_NEAR(b->points.back().x, 0, 1e-12);
  // (R, T), (R, 0), then the centre's edge at half the non-cutting radius on the bottom.
  ASSERT_EQ(f->points.size(), 3u);
  EXPECT_EQ(f->tipStart, 2);
  EXPECT_DOUBLE_EQ(f->points[2].x, 0.1);
  EXPECT_DOUBLE_EQ(f->points[2].z, 0);
  EXPECT_EQ(f->points[2].normal[0].z, -1);
}

TEST_F(ToolSilhouettes, ABackBoreIsShiftedDownByItsNonCuttingLength) {
  for (double nc : {0.0, 1.0}) {
    SCOPED_TRACE(nc);
    auto* bb = Place<QV_BackBore>(3);
    bb->SetNonCuttingLen(nc);
    CellRef base;
    {
      auto* ref = Place<QV_BackBore>(4);
      ref->SetNonCuttingLen(0);
      MakeToolProfileCell(base, 4, 0.003, 0);
    }
    CellRef cell;
    MakeToolProfileCell(cell, 3, 0.003, 0);
    ASSERT_EQ(cell->points.size(), base->points.size());
    for (size_t i = 0; i < cell->points.size(); ++i) {
      EXPECT_NEAR(cell->points[i].z, base->points[i].z - nc, 1e-12) << i;
      EXPECT_NEAR(cell->points[i].x, base->points[i].x, 1e-12) << i;
    }
  }
}

TEST_F(ToolSilhouettes, ABackBoreWithoutRadiusHasAnEmptyOutline) {
  for (double r : {0.0, 4e-5, -0.5}) {
    SCOPED_TRACE(r);
    auto* bb = Place<QV_BackBore>(5);
    bb->SetRad(r);
    CellRef cell = MakeBackBoreProfileCell(5, 0.003);
    ASSERT_TRUE(cell);  // a back bore: an outline, without vertices
    EXPECT_TRUE(cell->points.empty());
  }
}

TEST_F(ToolSilhouettes, ClipAboveTheTopRaisesItAndBelowCutsTheSegment) {
  struct Case {
    const char* name;
    double clip;
    std::vector<std::pair<double, double>> want;  // (x, z) from the top
    int32_t shankEnd, tipStart;
  };
  // A drill with flutes above its cone: (R, FL), (R, Q), (0, 0), shank end 0.
  const double R = 0.25, FL = 1.0, Q = R;  // 90 degree tip: the cone is R high
  const std::vector<Case> cases = {
      {"above the top", 3.0, {{R, 3.0}, {R, Q}, {0, 0}}, 0, -1},
      {"between flute top and cone", 0.5, {{R, 0.5}, {R, Q}, {0, 0}}, 0, -1},
      {"at the cone's top", Q, {{R, Q}, {0, 0}}, 0, -1},
      {"inside the cone", 0.125, {{0.125, 0.125}, {0, 0}}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* d = Place<QV_Drill>(6);
    d->SetTipAngle(90);
    d->SetRad(R);
    d->SetLen(FL);
    d->SetFluteLen(FL);
    CellRef cell;
    MakeToolProfileCell(cell, 6, 0.003, c.clip);
    ASSERT_EQ(cell->points.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(cell->points[i].x, c.want[i].first, 1e-12) << i;
      EXPECT_NEAR(cell->points[i].z, c.want[i].second, 1e-12) << i;
    }
    EXPECT_EQ(cell->shankEnd, c.shankEnd);
    EXPECT_EQ(cell->tipStart, c.tipStart);
    ASSERT_EQ(cell->points[0].normalCount, 2);
    EXPECT_EQ(cell->points[0].normal[0].z, 1);  // the cut top is capped
    ExpectSoundSilhouette(*cell);
  }
  // A tool with a top-corner profile is never clipped.
  auto* s = Place<QV_ShellMill>(7);
  CellRef whole, clipped;
  MakeToolProfileCell(whole, 7, 0.003, 0);
  MakeToolProfileCell(clipped, 7, 0.003, s->GetFluteLen(true) / 2);
  ASSERT_EQ(whole->points.size(), clipped->points.size());
  EXPECT_EQ(whole->points[0].z, clipped->points[0].z);
}

// A stored profile cell: the cells of kinds 4 and above 17 lie with the tool axis along the
// path's X and are stood up by the platform's quarter turn; the form tools' (19, 20) are drawn
// upright and read as they are.
TEST_F(ToolSilhouettes, StoredCellsAreReadThroughTheQuarterTurnButFormCellsAsTheyAre) {
  trMatrix turn{};
  RotationMatrix(turn, 1.0, 0.0);
  struct Case {
    const char* name;
    std::function<QV_MillTool*(int32_t)> make;
    bool turned;
  };
  const std::vector<Case> cases = {
      {"2-D form", [](int32_t n) { return Place<QV_Mill2DForm>(n); }, false},
      {"3-D form", [](int32_t n) { return Place<QV_Mill3DForm>(n); }, false},
      {"lollipop", [](int32_t n) { return Place<QV_Lollipop>(n); }, true},
  };
  int32_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(n);
    // Two lines in the stored frame: the upright form reads (0.5, 2) -> (0.5, 0.2) -> (0, 0);
    // the turned kind holds the same outline lying down, (x, y) = (height, -radius).
    std::vector<TPt3d> pts = {{0.5, 2, 0}, {0.5, 0.2, 0}, {0, 0, 0}};
    if (c.turned)
      for (TPt3d& p : pts) p = {p.y, -p.x, 0};
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    for (size_t i = 0; i + 1 < pts.size(); ++i) path.append(MakeLineFeature(pts[i], pts[i + 1]));
    ASSERT_TRUE(StoreToolProfileCell(n, path));
    path.close();
    CellRef cell;
    MakeToolProfileCell(cell, n, 0.003, 0);
    ASSERT_EQ(cell->points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      TPt3d want = pts[i];
      if (c.turned) TransformPos(want, turn);
      EXPECT_NEAR(cell->points[i].x, std::max(want.x, 0.0), 1e-12) << i;
      EXPECT_NEAR(cell->points[i].z, want.y, 1e-12) << i;
    }
    EXPECT_NEAR(cell->points[0].x, 0.5, 1e-12);
    EXPECT_NEAR(cell->points[0].z, 2, 1e-12);
    // The side faces out; the cone's normal is the turned direction of its line.
    EXPECT_NEAR(cell->points[1].normal[0].x, 1, 1e-12);
    const double len = std::hypot(0.5, 0.2);
    EXPECT_NEAR(cell->points[2].normal[0].x, 0.2 / len, 1e-12);
    EXPECT_NEAR(cell->points[2].normal[0].z, -0.5 / len, 1e-12);
    ExpectSoundSilhouette(*cell);
    ++n;
  }
}

// Facets of a curve (lines whose source is a curve entity) meet with one shared normal, the mean
// of their directions; a line of a line entity keeps its crease.
TEST_F(ToolSilhouettes, FacetsOfACurveShareTheirJointNormal) {
  Place<QV_Mill2DForm>(20);
  const std::vector<TPt3d> pts = {{0.5, 2, 0}, {0.5, 1, 0}, {0.4, 0.5, 0}, {0, 0, 0}};
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    CFeature f = MakeLineFeature(pts[i], pts[i + 1]);
    if (i > 0) f.u.std_feat.ref = GeoRef{3, 5};  // facets of one curve
    path.append(f);
  }
  ASSERT_TRUE(StoreToolProfileCell(20, path));
  path.close();
  CellRef cell;
  MakeToolProfileCell(cell, 20, 0.003, 0);
  ASSERT_EQ(cell->points.size(), 4u);
  // Vertex 1 joins the line to the first facet: a crease.
  EXPECT_EQ(cell->points[1].normalCount, 2);
  // Vertex 2 joins two facets: one normal, the turned mean of their directions.
  const CellVertex& j = cell->points[2];
  ASSERT_EQ(j.normalCount, 1);
  TPt3d d1{-0.1, -0.5, 0}, d2{-0.4, -0.5, 0};
  d1.normalize(1.0, 1e-15);
  d2.normalize(1.0, 1e-15);
  TPt3d m{d1.x + d2.x, d1.y + d2.y, 0};
  m.normalize(1.0, 1e-15);
  EXPECT_NEAR(j.normal[0].x, -m.y, 1e-12);
  EXPECT_NEAR(j.normal[0].z, m.x, 1e-12);
  ExpectSoundSilhouette(*cell);
}

}  // namespace
}  // namespace tooltest
