#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/holder_cells.h"
#include "display/cutpart/render_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/profiles/cell_outlines.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }

// A closed path through the points.
void Polyline(CPath& path, const std::vector<std::pair<double, double>>& p) {
  ASSERT_TRUE(path.open(2, -1));
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    path.append(Line({a.first, a.second, 0}, {b.first, b.second, 0}));
  }
}

double Area(const ProfileCell& c) {
  double a = 0;
  for (size_t i = 0; i < c.points.size(); ++i) {
    const CellVertex& u = c.points[i];
    const CellVertex& w = c.points[(i + 1) % c.points.size()];
    a += u.x * w.y - w.x * u.y;
  }
  return a / 2;
}

struct Box {
  double x0, y0, x1, y1;
};
Box BoxOf(const ProfileCell& c) {
  CBox3d b;
  CellBox(c, b);
  return {b.min.x, b.min.y, b.max.x, b.max.y};
}

class HolderCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The insert: a 0.4 square at the bar's end, its farthest reach along x 0.4.
    Polyline(tool_, {{0, -0.2}, {0, 0.2}, {0.4, 0.2}, {0.4, -0.2}});
  }
  void TearDown() override {
    tool_.close();
    ResetArcStepTable();
  }
  CPath tool_;
  const HolderShape bar_{1, 0, 0};
};

TEST_F(HolderCellsTest, ABarWithAPlainShankGivesOneFlattedStepANeckAndATip) {
  CPath holder;
  // Clockwise: the round bar seen from the side, 10 long and 1 across.
  Polyline(holder, {{0, -0.5}, {0, 0.5}, {10, 0.5}, {10, -0.5}});
  CellList cells;
  BuildHolderCellsFrom(holder, tool_, bar_, 0.0005, cells);
  holder.close();
  ASSERT_EQ(cells.size(), 3u);
  // Split at X1 = e + e cos 0 = 0.8: the shank is one step from 0.8 to 10 reaching the top.
  EXPECT_EQ(cells[0]->flags, 15);
  const Box s = BoxOf(*cells[0]);
  EXPECT_NEAR(s.x0, 0.8, 1e-9);
  EXPECT_NEAR(s.x1, 10, 1e-9);
  EXPECT_NEAR(s.y0, -0.5, 1e-9);
  EXPECT_NEAR(s.y1, 0.5, 1e-9);
  // The head's far end edge has horizontal edges on both sides meeting at x 0: the neck runs
  // from the tool's reach plus the tolerance to X1.
  EXPECT_EQ(cells[1]->flags, 23);
  const Box n = BoxOf(*cells[1]);
  EXPECT_NEAR(n.x0, 0.4005, 1e-9);
  EXPECT_NEAR(n.x1, 0.8, 1e-9);
  EXPECT_EQ(cells[2]->flags, 3);
  const Box t = BoxOf(*cells[2]);
  EXPECT_NEAR(t.x0, 0, 1e-9);
  EXPECT_NEAR(t.x1, 0.4005, 1e-9);
  EXPECT_NEAR(std::fabs(Area(*cells[0])) + std::fabs(Area(*cells[1])) + std::fabs(Area(*cells[2])), 10, 1e-9);
}

TEST_F(HolderCellsTest, AChamferedShankBecomesAStaircaseOfSteps) {
  CPath holder;
  Polyline(holder, {{0, -0.5}, {0, 0.5}, {9.8, 0.5}, {10, 0.3}, {10, -0.5}});
  CellList cells;
  BuildHolderCellsFrom(holder, tool_, bar_, 0.0005, cells);
  holder.close();
  std::vector<CellRef> steps;
  for (const CellRef& c : cells)
    if ((c->flags & kRoundShank) && !(c->flags & kNeck)) steps.push_back(c);
  // The chamfer of length 0.2 sqrt 2 gives c = trunc(L / 200 tolerances) steps, c - 1 of them
  // vertical; the end edge adds one more box.
  const double L = 0.2 * std::sqrt(2.0);
  const int c = std::clamp(int(std::trunc(L / (200 * UnitTolerance()))), 2, 32);
  ASSERT_EQ(int(steps.size()), c - 1 + 1);
  EXPECT_EQ(steps[0]->flags, 15);  // the first step reaches the top
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i]->flags, 7) << i;
  // The steps cover the shank, less the chamfer, within one step's overshoot.
  double area = 0;
  for (const CellRef& s : steps) area += std::fabs(Area(*s));
  const double shank = (10 - 0.8) * 1 - 0.2 * 0.2 / 2 * 2;  // the chamfer mirrored below mid
  EXPECT_NEAR(area, shank, 2 * 0.2 * 0.2 / (c - 1) + 1e-9);
}

TEST_F(HolderCellsTest, APlainHolderOrABarWithoutShankStepsGivesOneCell) {
  // A holder that is not a boring bar: the whole outline, flags 1.
  CPath holder;
  Polyline(holder, {{0, -0.5}, {0, 0.5}, {10, 0.5}, {10, -0.5}});
  CellList cells;
  BuildHolderCellsFrom(holder, tool_, HolderShape{2, 0, 0}, 0.0005, cells);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0]->flags, 1);
  holder.close();
  // A bar shorter than X1 has no shank: the whole bar is head (flags 3).
  CPath stub;
  Polyline(stub, {{0, -0.5}, {0, 0.5}, {0.6, 0.5}, {0.6, -0.5}});
  cells.clear();
  BuildHolderCellsFrom(stub, tool_, bar_, 0.0005, cells);
  stub.close();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0]->flags, 3);
  // An outline without a vertical edge rising through its middle has no steps.
  CPath rails;
  ASSERT_TRUE(rails.open(2, -1));
  rails.append(Line({1, 0.5, 0}, {5, 0.5, 0}));
  rails.append(Line({5, -0.5, 0}, {1, -0.5, 0}));
  cells.clear();
  EXPECT_FALSE(AppendShankSteps(rails, cells));
  EXPECT_TRUE(cells.empty());
  rails.close();
}

TEST_F(HolderCellsTest, ShankSectionsAreCirclesCutFlatOrHalved) {
  ResetArcStepTable();
  const double r = 0.5;
  struct Case {
    int32_t flags;
    bool flip;
    double area;  // the closed form
    double flatSide;  // sign of the flat's offset from the centre, 0 for none
  };
  const double a = 25 * kPi / 180;
  const double flatted = kPi * r * r - r * r * (a - std::sin(a) * std::cos(a));
  const Case cases[] = {{7, false, kPi * r * r, 0},         {15, false, flatted, -1}, {15, true, flatted, 1},
                        {23, false, kPi * r * r / 2, -1}, {23, true, kPi * r * r / 2, 1}};
  for (const Case& k : cases) {
    ProfileCell shank;
    shank.flags = k.flags;
    // Fine arcs so the stepped outline comes within 0.5 % of the closed form.
    for (int i = 0; i < kArcStepRows; ++i) ArcStepTable()[i].segments = 400;
    CellRef c = MakeShankSection({1, 2, 0.25}, r, k.flip, 0.0005, shank);
    ResetArcStepTable();
    EXPECT_EQ(c->flags, k.flags);
    EXPECT_NEAR(std::fabs(Area(*c)), k.area, 0.005 * k.area) << k.flags << k.flip;
    for (const CellVertex& v : c->points) {
      EXPECT_EQ(v.z, 0.25);
      EXPECT_LE(std::hypot(v.x - 1, v.y - 2), r + 1e-9);
    }
    if (k.flatSide != 0) {
      // The flat (or the cut at the axis) lies on the side the flip picks.
      const Box b = BoxOf(*c);
      const double reach = k.flatSide > 0 ? b.y1 - 2 : 2 - b.y0;
      EXPECT_LT(reach, r - 1e-3) << k.flags << k.flip;
    }
  }
}

TEST_F(HolderCellsTest, BarSectionNeedsAnInsertThinnerThanHalfTheBar) {
  CellList cells{MakeBoxCell({0, -0.5, 0}, CBox3d{{1, 0.5, 0}, {0, -0.5, 0}}, 0)};
  cells[0]->flags = 23;
  const BarSection s = BarSectionFor(0.2, cells);
  ASSERT_TRUE(s.active);
  EXPECT_NEAR(s.centre, 0, 1e-12);
  EXPECT_NEAR(s.scale, std::sqrt((1 - 0.4) * (1 + 0.4)), 1e-12);
  EXPECT_FALSE(BarSectionFor(0.5, cells).active);
  EXPECT_FALSE(BarSectionFor(0.7, cells).active);
  cells[0]->flags = 15;  // a shank step is no neck
  EXPECT_FALSE(BarSectionFor(0.2, cells).active);
}

TEST_F(HolderCellsTest, PlacementExtrudesPrismsAndTurnsShankStepsIntoSections) {
  CellRef prism = MakeBoxCell({0, 0, 0}, CBox3d{{2, 1, 0}, {0, 0, 0}}, 0);
  prism->flags = 3;
  CellRef step = MakeBoxCell({0.8, -0.5, 0}, CBox3d{{10, 0.5, 0}, {0.8, -0.5, 0}}, 0);
  step->flags = 15;
  CellRef other = MakeBoxCell({0, 0, 0}, CBox3d{{1, 1, 0}, {0, 0, 0}}, 0);  // no holder flag
  const CellList cells{prism, step, other};
  PlaceHolderArgs args;
  args.boringBar = true;
  args.thickness = 0.25;
  GetIdentityMatrix(args.frame);
  const double tol = 0.001;
  for (bool flip : {false, true}) {
    PlacedCellList out;
    PlaceHolderCellsWith(args, flip, cells, BarSection{}, tol, out, 0.05);
    ASSERT_EQ(out.size(), 3u);
    ASSERT_TRUE(out[0].cell);
    EXPECT_NE(out[0].cell, prism);  // a copy
    EXPECT_EQ(out[0].placement.zShift, -0.25);
    // The prism's top face stands at +d + tol unflipped, at -tol flipped.
    EXPECT_NEAR(out[0].cell->points[0].z, flip ? -tol : 0.25 + tol, 1e-12) << flip;
    // The step: a section of radius 0.5 about (10, 0), extruded back to x 0.8.
    ASSERT_TRUE(out[1].cell);
    EXPECT_NEAR(out[1].placement.zShift, 0.8 - 10, 1e-12);
    EXPECT_EQ(out[1].cell->flags, 15);
    CBox3d b;
    CellBox(*out[1].cell, b);
    EXPECT_NEAR(b.max.x, 10.5, 0.01);  // stepped arcs come within a chord's sag of the circle
    EXPECT_NEAR(b.min.x, 9.5, 0.01);
    EXPECT_FALSE(out[2].cell);
  }
  // The arc steps follow the shank while its section is made, and come back afterwards:
  // 2 pi 0.5 / (4 x 0.005) = 157 steps against the shipped 18 for that radius.
  PlacedCellList fine, coarse;
  PlaceHolderCellsWith(args, false, cells, BarSection{}, tol, fine, 0.005);
  EXPECT_EQ(ArcStepTable()[2].segments, 18);
  PlaceHolderCellsWith(args, false, cells, BarSection{}, tol, coarse, 0);
  EXPECT_GT(fine[1].cell->points.size(), 4 * coarse[1].cell->points.size() / 2);
  EXPECT_EQ(ArcStepTable()[2].segments, 18);

  // A plain holder: prisms of the holder thickness, no sections.
  args.boringBar = false;
  PlacedCellList plain;
  PlaceHolderCellsWith(args, false, cells, BarSection{}, tol, plain, 0.05);
  EXPECT_TRUE(plain[0].cell);
  EXPECT_FALSE(plain[1].cell);
}

TEST_F(HolderCellsTest, TheExportedProfileCarriesMatricesDepthsAndFlatPoints) {
  ScaledTransform pf;
  InitScaledTransformIdentity(pf, -0.25, 1, 0.5);
  CellRef c = MakeBoxCell({0, 0, 0}, CBox3d{{2, 1, 0}, {0, 0, 0}}, 0.75);
  CellRef flat = MakeBoxCell({0, 0, 0}, CBox3d{{1, 1, 0}, {0, 0, 0}}, 0);
  BoringBarProfile* p = ExportBoringBarProfile({PlacedCell{c, pf}, PlacedCell{flat, pf}});
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 2);
  int64_t stored = 0;
  std::memcpy(&stored, reinterpret_cast<uint8_t*>(p->entries) - 8, 8);
  EXPECT_EQ(stored, 2);
  const BoringBarProfileEntry& e = p->entries[0];
  EXPECT_EQ(e.made, 1);
  EXPECT_EQ(e.depth, -0.25);
  EXPECT_EQ(e.scaleY, 0.5);
  ASSERT_EQ(e.pointCount, 4);
  EXPECT_EQ(e.points[0], 2);  // (x, y) of the first vertex, the box's far corner
  EXPECT_EQ(e.points[1], 1);
  EXPECT_EQ(e.points[2], 0);
  EXPECT_EQ(e.points[3], 1);
  // The cell's z level travels in the matrix.
  EXPECT_NEAR(e.matrix[2][3], 0.75, 1e-12);
  EXPECT_EQ(e.matrix[0][0], 1);
  EXPECT_EQ(p->entries[1].matrix[2][3], 0);
  DisposeBoringBarProfile(p);
  EXPECT_EQ(GetBoringBarProfile(999, 0), nullptr);
  EXPECT_EQ(GetBoringBarProfile(0, 0), nullptr);
}

}  // namespace

// ---- A boring bar in a part ------------------------------------------------------------------

#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

class BoringBarProfileTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    tooltest::RegisterToolKinds();
  }
  QVTools::QV_LatheTool* MakeLathe(int32_t n, int32_t kind) {
    EXPECT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(kind), "", nullptr), 0);
    return QVTools::GetLatheTool(n);
  }
};

TEST_F(BoringBarProfileTest, ABoringBarExportsItsCellsAndOtherToolsNone) {
  QVTools::QV_LatheTool* bar = MakeLathe(5, 204);  // a square insert
  ASSERT_NE(bar, nullptr);
  bar->SetHolderType(1);
  // The bar in tool space: 10 long, 1 across, from the insert's side.
  CPath holder;
  Polyline(holder, {{0, -0.5}, {0, 0.5}, {10, 0.5}, {10, -0.5}});
  ASSERT_EQ(StoreToolHolderPath(5, holder), 0);
  holder.close();
  BoringBarProfile* p = GetBoringBarProfile(5, 0.05);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(p->count, 1);
  int32_t withPoints = 0;
  for (int32_t i = 0; i < p->count; ++i) {
    const BoringBarProfileEntry& e = p->entries[i];
    EXPECT_EQ(e.made, 1);
    // The rotation part is the identity: the tool's frames do not turn a default tool.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(e.matrix[r][c], r == c ? 1 : 0, 1e-12) << i;
    if (e.pointCount > 0) {
      ++withPoints;
      ASSERT_NE(e.points, nullptr);
      for (int32_t k = 0; k < e.pointCount; ++k) {
        EXPECT_TRUE(std::isfinite(e.points[2 * k]));
        EXPECT_TRUE(std::isfinite(e.points[2 * k + 1]));
      }
    }
  }
  EXPECT_EQ(withPoints, p->count);
  // The shank as one flatted round step from X1 to the bar's end (extruded back along x), the
  // neck as a half section, and the tip as a prism of the bar's outline there.
  ASSERT_EQ(p->count, 3);
  EXPECT_LT(p->entries[0].depth, -8);
  EXPECT_GT(p->entries[0].pointCount, 8);
  EXPECT_LT(p->entries[1].depth, 0);
  EXPECT_GT(p->entries[1].depth, p->entries[0].depth);
  EXPECT_EQ(p->entries[2].pointCount, 4);
  DisposeBoringBarProfile(p);

  // A holder that is no boring bar, a mill tool and a number without a tool give none.
  bar->SetHolderType(2);
  EXPECT_EQ(GetBoringBarProfile(5, 0.05), nullptr);
  EXPECT_EQ(QVTools::CreateMarskTool(6, QVTools::ToolType(1), "", nullptr), 0);
  EXPECT_EQ(GetBoringBarProfile(6, 0.05), nullptr);
  EXPECT_EQ(GetBoringBarProfile(77, 0.05), nullptr);
}

}  // namespace
