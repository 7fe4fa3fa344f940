#include "tools/shapes/tool_shape_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_reader.h"
#include "services/surface_warning.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/profiles/profile_pen.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using readtest::ExpectPt;

constexpr double kPi = std::numbers::pi;

// A tool built from its parameters whose profile is one line as long as the number of times it
// was asked for; a form tool of the same kind of test.
class CountingMill : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(1); }
  void CreateProfile(CPath& path) override {
    ++built;
    path.append(QVTools::MakeProfileLine({0, 0, 0}, {double(built), 0, 0}));
  }
  int built = 0;
};
class ThrowingMillForm : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void CreateProfile(CPath&) override { throw std::runtime_error("no profile"); }
};

template <typename T>
T* PlaceTool(int32_t n, std::shared_ptr<T> tool) {
  T* raw = tool.get();
  const int32_t slot = FindFreeToolSlot();
  SetToolStatus(n, 2);
  AssignToolCellIndex(n);
  PutToolAtSlot(slot, tool);
  return raw;
}

std::vector<TPt3d> Points(CPath& path) {
  std::vector<TPt3d> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    path.get(i, f);
    if (i == 0) out.push_back(f.start());
    out.push_back(f.end());
  }
  return out;
}

void StoreHalfSection(int32_t tool) {
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(QVTools::MakeProfileLine({0, 0, 0}, {1, 0, 0}));
  p.append(QVTools::MakeProfileLine({1, 0, 0}, {1, 2, 0}));
  p.append(QVTools::MakeProfileLine({1, 2, 0}, {0, 2, 0}));
  ASSERT_TRUE(StoreToolProfileCell(tool, p));
  p.close();
}

double StoredEndX(int32_t tool) {
  CPath p;
  if (!GetToolCellPath(p, tool, false, false)) return -1;
  CFeature f;
  p.get(0, f);
  p.close();
  return f.end().x;
}

class ToolShapePaths : public ToolPartTest {
 protected:
  void TearDown() override {
    SetToolPlacementHooks(ToolPlacementHooks{});
    SetTaperedLollipopQuery(nullptr);
    ClearSurfaceWarning();
    ToolPartTest::TearDown();
  }
};

}  // namespace

TEST_F(ToolShapePaths, ProfileCellsNeedACell) {
  CPath line;
  ASSERT_TRUE(line.open(2, -1));
  line.append(QVTools::MakeProfileLine({0, 0, 0}, {3, 0, 0}));
  // Number 7 has no tool: its entry reads "none", so nothing is stored under any key.
  EXPECT_FALSE(StoreToolProfileCell(7, line));
  EXPECT_EQ(StoreToolHolderPath(7, line), -1);
  PlaceTool(4, std::make_shared<CountingMill>());
  EXPECT_TRUE(StoreToolProfileCell(4, line));
  EXPECT_DOUBLE_EQ(StoredEndX(4), 3);
  DeleteToolProfileCell(4);
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(4))));
  EXPECT_EQ(StoreToolHolderPath(4, line), 0);
  DeleteToolHolderPath(4);
  EXPECT_FALSE(StoredPathExists(kLatheToolShapePathKind, int16_t(GetToolCellIndex(4))));
  line.close();
}

TEST_F(ToolShapePaths, RebuildRenewsParametricProfilesAndKeepsFormSections) {
  CountingMill* mill = PlaceTool(2, std::make_shared<CountingMill>());
  PlaceTool(3, std::make_shared<ThrowingMillForm>());
  CPath p;
  EXPECT_FALSE(GetToolCellPath(p, 2, false, false));  // none stored, none to be built
  ASSERT_TRUE(GetToolCellPath(p, 2, true, false));
  EXPECT_EQ(mill->built, 1);
  ASSERT_TRUE(GetToolCellPath(p, 2, false, false));  // stored now: not built again
  EXPECT_EQ(mill->built, 1);
  ASSERT_TRUE(GetToolCellPath(p, 2, false, true));  // rebuild implies building
  EXPECT_EQ(mill->built, 2);
  EXPECT_DOUBLE_EQ(StoredEndX(2), 2);

  StoreHalfSection(3);
  ASSERT_TRUE(GetToolCellPath(p, 3, true, true));  // the drawn section stays
  EXPECT_EQ(p.count(), 3);
  // Flushing drops the parametric cell only.
  FlushToolProfileCells();
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(2))));
  EXPECT_TRUE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(3))));
  // A form tool without a section whose profile throws falls back to the selection: with
  // nothing selected nothing is built or stored.
  DeleteToolProfileCell(3);
  EXPECT_FALSE(BuildToolProfileCell(3));
  EXPECT_FALSE(GetToolCellPath(p, 3, true, false));
  EXPECT_FALSE(StoredPathExists(kToolShapePathKind, int16_t(GetToolCellIndex(3))));
  p.close();
}

TEST_F(ToolShapePaths, FormShapeIsClosedAndSymmetricAboutX) {
  PlaceTool(3, std::make_shared<ThrowingMillForm>());
  StoreHalfSection(3);
  CPath p;
  ASSERT_TRUE(GetToolShapePath(p, 3, 0, false));
  const std::vector<TPt3d> pts = Points(p);
  const std::vector<TPt3d> want = {{0, 0, 0}, {0, -1, 0}, {2, -1, 0}, {2, 0, 0},
                                   {2, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  ASSERT_EQ(pts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ExpectPt(pts[i], want[i]);
  CPathReader r(&p);
  EXPECT_TRUE(r.is_closed());
  ASSERT_TRUE(GetToolShapePath(p, 3, 1, false));
  const std::vector<TPt3d> back = Points(p);
  for (size_t i = 0; i < want.size(); ++i) ExpectPt(back[i], want[want.size() - 1 - i]);
  ASSERT_TRUE(GetToolShapePath(p, 3, 2, false));
  ExpectPt(Points(p)[1], want[1]);
  p.close();
}

TEST_F(ToolShapePaths, LollipopOutline) {
  struct Case {
    const char* name;
    double neck;
    bool tapered;
    std::vector<TPt3d> corners;  // the ends of the lines down to the head arc
  };
  const std::vector<Case> cases = {
      {"straight neck", 4, false, {{0, 50, 0}, {5, 50, 0}, {5, 30, 0}, {2, 30, 0}, {2, 8, 0}, {4, 8, 0}}},
      {"tapered neck", 4, true, {{0, 50, 0}, {5, 50, 0}, {5, 30, 0}, {2, 8, 0}, {4, 8, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    LollipopOutline(p, 10, 20, c.neck, 10, 8, 50, c.tapered);
    std::vector<TPt3d> pts = Points(p);
    ASSERT_EQ(pts.size(), c.corners.size() + 1);
    for (size_t i = 0; i < c.corners.size(); ++i) ExpectPt(pts[i], c.corners[i]);
    ExpectPt(pts.back(), {0, 0, 0});
    CFeature head;
    p.get(p.count() - 1, head);
    EXPECT_EQ(int32_t(head.type), kFeatCircle);
    EXPECT_EQ(int32_t(head.u.std_feat.feat_type.acircle.direction), 0);
    EXPECT_DOUBLE_EQ(double(head.u.std_feat.feat_type.acircle.radius), 5);
    ExpectPt(FeatureCentre(head), {0, 5, 0});
    p.close();
  }
}

TEST_F(ToolShapePaths, InsertEdgeAngles) {
  auto* d = PlaceTool(2, std::make_shared<Diamond80>(45.0));
  d->tipHalf = 40;
  QVTools::SetLTlInsertEdgeAngle(d, 5);
  EXPECT_DOUBLE_EQ(d->GetInsertAngle(), 45);
  EXPECT_DOUBLE_EQ(LTlInsertEdgeAngle(d), 5);
  EXPECT_DOUBLE_EQ(LTlInsertEdgeComplement(d), 5);
  SetLTlInsertEdgeComplement(d, 20);
  EXPECT_DOUBLE_EQ(d->GetInsertAngle(), 30);
  auto* g = PlaceTool(3, std::make_shared<tooltest::Groove>(10.0));
  g->tipHalf = 5;
  EXPECT_FALSE(LTlHasEdgeAngles(g, false));  // held by holder data other than source 4
  auto* form = PlaceTool(4, std::make_shared<tooltest::LatheForm>(30.0));
  EXPECT_DOUBLE_EQ(LTlInsertEdgeAngle(form), 0);
  EXPECT_DOUBLE_EQ(LTlInsertEdgeComplement(form), 0);
}

TEST_F(ToolShapePaths, PlungeLimit) {
  struct Case {
    double angle;
    double value;
    int16_t pendingBefore;
    int16_t pendingAfter;
  };
  const std::vector<Case> cases = {
      {12, 12, 0, 0}, {-0.0005, 0, 0, 0}, {-0.002, 0, 0, kPlungeAngleWarning}, {-0.002, 0, -5100, -5100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ClearSurfaceWarning();
    if (c.pendingBefore) NoteSurfaceWarning(c.pendingBefore);
    // The holder lies to the left of a, as does the first edge's start.
    TipEdge r1{{1, -1, 0}}, r2{{1, 1, 0}};
    ApplyMaxPlungeAngle({1, 0, 0}, {0, 1, 0}, c.angle, r1, r2);
    EXPECT_EQ(r1.limited, 1);
    EXPECT_DOUBLE_EQ(r1.value, c.value);
    EXPECT_EQ(r2.limited, 0);
    EXPECT_EQ(PendingSurfaceWarning(), c.pendingAfter);
  }
  // The holder on the other side limits the other edge.
  TipEdge r1{{1, -1, 0}}, r2{{1, 1, 0}};
  ApplyMaxPlungeAngle({1, 0, 0}, {0, -1, 0}, 7, r1, r2);
  EXPECT_EQ(r1.limited, 0);
  EXPECT_EQ(r2.limited, 1);
}

namespace {
// A mill tool whose profile is a rectangle about the X axis, optionally with a move of no length.
class BarMill : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(1); }
  void CreateProfile(CPath& path) override {
    const TPt3d p[4] = {{0, -1, 0}, {4, -1, 0}, {4, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
      path.append(QVTools::MakeProfileLine(p[i], p[(i + 1) % 4]));
      if (i == 1 && withDot) path.append(QVTools::MakeProfileLine(p[2], p[2]));
    }
  }
  bool withDot = false;
};
}  // namespace

TEST_F(ToolShapePaths, HalfSectionKeepsTheEdgesAboveTheAxis) {
  BarMill* bar = PlaceTool(5, std::make_shared<BarMill>());
  CPath p;
  ASSERT_TRUE(BuildToolHalfSection(p, 5, 1, 0));
  EXPECT_EQ(p.count(), 4);  // half 0: the whole shape
  ASSERT_TRUE(BuildToolHalfSection(p, 5, 1, 1));
  const std::vector<TPt3d> pts = Points(p);
  ASSERT_EQ(pts.size(), 4u);
  for (const TPt3d& q : pts) EXPECT_GE(q.y, -1e-9);
  // The run goes from the cut round the upper half back to the cut: its ends lie on the axis.
  EXPECT_NEAR(pts.front().y, 0, 1e-9);
  EXPECT_NEAR(pts.back().y, 0, 1e-9);
  EXPECT_NEAR(std::fabs(pts.front().x - pts.back().x), 4, 1e-9);
  // A move of no length leaves the shape whole.
  bar->withDot = true;
  ASSERT_TRUE(BuildToolHalfSection(p, 5, 1, 1));
  EXPECT_EQ(p.count(), 5);
  p.close();
}

TEST_F(ToolShapePaths, MillDimensionsByCode) {
  PlaceTool(2, std::make_shared<FlatEndMill>());
  EXPECT_EQ(SetMTlDimension(2, 3, 0.5), 0);
  EXPECT_EQ(SetMTlDimension(2, 4, 1.25), 0);
  EXPECT_EQ(SetMTlDimension(2, 5, 3), 0);
  double v = 0;
  ASSERT_EQ(GetMTlDimension(2, 3, v), 0);
  EXPECT_DOUBLE_EQ(v, 0.5);
  ASSERT_EQ(GetMTlDimension(2, 4, v), 0);
  EXPECT_DOUBLE_EQ(v, 1.25);
  ASSERT_EQ(GetMTlDimension(2, 5, v), 0);
  EXPECT_DOUBLE_EQ(v, 3);
  EXPECT_EQ(GetMTlDimension(2, 6, v), -1);
  EXPECT_EQ(SetMTlDimension(2, -1, 1), -1);
  EXPECT_EQ(GetMTlDimension(9, 0, v), -1);  // no tool
  CPath shank;
  ASSERT_TRUE(shank.open(2, -1));
  EXPECT_EQ(GetMTlShankProfile(shank, 9), 0);  // not a mill tool: nothing, no error
  EXPECT_EQ(shank.count(), 0);
  shank.close();
}

TEST_F(ToolShapePaths, TaperedLollipopQueryCanBeSwitched) {
  EXPECT_FALSE(IsTaperedLollipopTool(3, nullptr, nullptr));
  SetTaperedLollipopQuery([](int32_t tool, double*, char*) { return tool == 3; });
  EXPECT_TRUE(IsTaperedLollipopTool(3, nullptr, nullptr));
  EXPECT_FALSE(IsTaperedLollipopTool(4, nullptr, nullptr));
}

TEST_F(ToolShapePaths, ReferenceDirectionFromItsEdgeOrTheChordBetweenTheTipEdges) {
  auto* groove = PlaceTool(3, std::make_shared<tooltest::Groove>(0.0));
  auto* diamond = PlaceTool(4, std::make_shared<Diamond80>(45.0));
  CPath p;
  ASSERT_TRUE(p.open(2, -1));
  p.append(QVTools::MakeProfileLine({5, 5, 0}, {1, 0, 0}, QVTools::kTrailingEdge));
  p.append(QVTools::MakeProfileLine({1, 2, 0}, {6, 6, 0}, QVTools::kLeadingEdge));
  TPt3d v;
  // No reference edge: grooving tools take the chord from the trailing edge's end to the
  // leading edge's start, when allowed; other tools have none.
  EXPECT_FALSE(GetLTlReferenceDirection(p, groove, false, v));
  ASSERT_TRUE(GetLTlReferenceDirection(p, groove, true, v));
  ExpectPt(v, {0, 1, 0});
  EXPECT_FALSE(GetLTlReferenceDirection(p, diamond, true, v));
  // The reference edge wins, normalised in plan.
  p.append(QVTools::MakeProfileLine({0, 0, 0}, {3, 4, 0}, QVTools::kTipFlatEdge));
  ASSERT_TRUE(GetLTlReferenceDirection(p, diamond, false, v));
  ExpectPt(v, {0.6, 0.8, 0});
  p.close();
}

TEST_F(ToolShapePaths, MarkedRunsOfAReader) {
  CPath p, out;
  ASSERT_TRUE(p.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  auto line = [](double x, bool marked) {
    CFeature f = QVTools::MakeProfileLine({x, 0, 0}, {x + 1, 0, 0});
    f.set_nibble(0, marked ? 1 : 0, true);
    return f;
  };
  CFeature marker;
  MakeMarkerFeature("m", marker);
  for (const CFeature& f : {line(0, false), marker, line(1, true), line(2, true), line(3, false)}) {
    p.append(f);
  }
  CPathReader r(&p);
  r.reset();
  EXPECT_EQ(FindFirstMarked(r), 1);  // the marker is not an unmarked move
  CopyUntilUnmarked(r, out);
  EXPECT_EQ(out.count(), 3);  // the marker and the two marked lines
  EXPECT_EQ(r.index(), 4);
  r.next();
  EXPECT_EQ(FindFirstMarked(r), -1);
  p.close();
  out.close();
}

TEST_F(ToolShapePaths, PlacementMatrixTurnsByTheInsertAngleThenPlacesAndFlips) {
  PlaceTool(2, std::make_shared<Diamond80>(45.0));
  PlaceTool(3, std::make_shared<tooltest::LatheForm>(30.0));
  ToolPlacementHooks h;
  // The position: a quarter turn about Z, standing 5 along X. The shape turns with it about the
  // tool's tip and stays there: the toolpaths carry the tip, not the position.
  h.positionInCS = [](int32_t, int32_t, trMatrix& out) {
    RotationMatrix(out, 1.0, 0.0);
    out.m[0][3] = 5;
    ClassifyMatrix(out);
  };
  SetToolPlacementHooks(h);
  const double r = std::sqrt(0.5);
  struct Case {
    const char* name;
    int32_t tool, cs;
    bool flip;
    TPt3d image;  // of (1, 0, 0)
  };
  const std::vector<Case> cases = {
      {"parametric, own frame", 2, 0, false, {r, r, 0}},
      {"parametric, turned over", 2, 0, true, {r, -r, 0}},
      {"parametric, placed in a CS", 2, 1, false, {-r, r, 0}},
      {"placed and turned over", 2, 1, true, {-r, -r, 0}},
      {"form tool", 3, 0, false, {std::cos(kPi / 6), std::sin(kPi / 6), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trMatrix m;
    TPt3d p{1, 0, 0};
    TransformPos(p, ToolShapePlacementMatrix(c.tool, c.cs, c.flip, m));
    ExpectPt(p, c.image, 1e-12);
  }
}
