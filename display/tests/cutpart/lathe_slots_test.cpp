#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/render_slots.h"
#include "display/view/view_matrices.h"
#include "display/cutpart/shape_records.h"
#include "platform/memory.h"
#include "geometry/plane_geom.h"
#include "display/tests/cutpart/lathe_cut_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

using lathefix::Line;

// Adds a closed rectangle as a shape; counter-clockwise for an outer shape, clockwise for a hole.
void AddRect(CPathRgn& r, double x0, double y0, double x1, double y1, bool outer) {
  r.begin_shape(true, outer);
  if (outer) {
    r.add(Line(x0, y0, x1, y0));
    r.add(Line(x1, y0, x1, y1));
    r.add(Line(x1, y1, x0, y1));
    r.add(Line(x0, y1, x0, y0));
  } else {
    r.add(Line(x0, y0, x0, y1));
    r.add(Line(x0, y1, x1, y1));
    r.add(Line(x1, y1, x1, y0));
    r.add(Line(x1, y0, x0, y0));
  }
  r.end_shape();
}

// Signed area of one shape (lines only), by the shoelace formula over its features.
double ShapeArea(CPathRgn& r, int32_t i) {
  CPathShapeReader rd(r, i);
  CFeature f;
  double a = 0;
  for (rd.reset(); !rd.at_end(); rd.next()) {
    rd.current(f);
    a += f.start().x * f.end().y - f.end().x * f.start().y;
  }
  return a / 2;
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

CellRef Square(double x0, double y0, double s) {
  return MakeBoxCell({x0, y0, 0}, CBox3d{{x0 + s, y0 + s, 0}, {x0, y0, 0}}, 0);
}

class LatheSlotsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int s = 0; s < 32; ++s) {
      ReleaseLatheSlotProfiles(s);
      GetLatheSlot(s) = LatheSlot{};
    }
  }
};

TEST_F(LatheSlotsTest, AStockRegionWithHolesIsSplitUntilNoPieceHasAHole) {
  CPathRgn r(1, 0);
  AddRect(r, 0, 0, 10, 10, true);
  AddRect(r, 2, 2, 4, 4, false);
  AddRect(r, 6, 6, 8, 8, false);
  AddRect(r, 20, 0, 22, 2, true);  // a second piece without holes
  ASSERT_TRUE(HasShapeWithHole(r));
  EXPECT_TRUE(IsShapeWithHole(r, 0));
  EXPECT_FALSE(IsShapeWithHole(r, 3));
  EXPECT_FALSE(IsShapeWithHole(r, -1));
  double before = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) before += std::fabs(ShapeArea(r, i)) * (r.shapes()[size_t(i)].outer ? 1 : -1);
  SplitRegionHoles(r);
  EXPECT_FALSE(HasShapeWithHole(r));
  ASSERT_GE(r.shape_count(), 4);
  double after = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    EXPECT_TRUE(r.shapes()[size_t(i)].outer) << i;
    after += std::fabs(ShapeArea(r, i));
  }
  EXPECT_NEAR(before, 100 - 4 - 4 + 4, 1e-9);
  EXPECT_NEAR(after, before, 1e-6);
}

TEST_F(LatheSlotsTest, TheStocksSurroundingsAreTheBoxLessTheRegion) {
  // A stepped bar in the lathe plane: 0..4 at radius 1, 4..6 at radius 0.5.
  CPathRgn stock(1, 0);
  stock.begin_shape(true, true);
  stock.add(Line(0, 0, 6, 0));
  stock.add(Line(6, 0, 6, 0.5));
  stock.add(Line(6, 0.5, 4, 0.5));
  stock.add(Line(4, 0.5, 4, 1));
  stock.add(Line(4, 1, 0, 1));
  stock.add(Line(0, 1, 0, 0));
  stock.end_shape();
  CPathRgn around;
  PrepareStockRegion(stock, CBox3d{{6, 1, 0}, {0, 0, 0}}, around);
  double a = 0;
  for (int32_t i = 0; i < around.shape_count(); ++i) a += std::fabs(ShapeArea(around, i));
  const double m = kStockFrameMargin;
  EXPECT_NEAR(a, (6 + 2 * m) * (1 + m) - (4 * 1 + 2 * 0.5), 1e-6);
  EXPECT_FALSE(HasShapeWithHole(around));
  // A box with room all round holds the stock as a hole, whose middle (y 0.5) runs along the
  // step: split all the same, into pieces that cover the box less the stock.
  for (double bottom : {0.0, -0.5}) {
  CPathRgn room;
  PrepareStockRegion(stock, CBox3d{{6.5, 1.5, 0}, {-0.5, bottom, 0}}, room);
  EXPECT_FALSE(HasShapeWithHole(room));
  double b = 0;
  for (int32_t i = 0; i < room.shape_count(); ++i) b += std::fabs(ShapeArea(room, i));
  EXPECT_NEAR(b, (7 + 2 * m) * (1.5 + m - bottom) - 5, 1e-6) << bottom;
  }
}

TEST_F(LatheSlotsTest, SlotProfilesAreLiftedClearOfTheAxis) {
  struct Case {
    double y0;
    bool mirrored;
    double offset;
  };
  const double tol = xAccuracy;
  for (const Case& k : {Case{-0.3, false, 0.3 + tol}, Case{0.2, false, 0}, Case{-0.3, true, 0.7 + tol},
                        Case{-2, true, 0}}) {
    GetLatheSlot(4).mirrored = k.mirrored;
    CellRef src = Square(1, k.y0, 1);
    SetSlotProfiles({src}, 4);
    const LatheSlot& s = GetLatheSlot(4);
    ASSERT_TRUE(s.profilesValid);
    ASSERT_EQ(s.profiles.size(), 1u);
    EXPECT_NE(s.profiles[0], src);  // a deep copy
    EXPECT_NEAR(s.axisOffset, k.offset, 1e-12) << k.y0 << k.mirrored;
    CBox3d b;
    CellBox(*s.profiles[0], b);
    // Turned over when mirrored, then lifted: y runs from offset - top (mirrored) or bottom +
    // offset.
    const double lo = k.mirrored ? -(k.y0 + 1) + k.offset : k.y0 + k.offset;
    EXPECT_NEAR(b.min.y, lo, 1e-12);
    EXPECT_NEAR(b.max.y, lo + 1, 1e-12);
    // The outline keeps its turning sense.
    EXPECT_GT(Area(*s.profiles[0]) * Area(*src), 0);
    EXPECT_NEAR(src->points[0].y, k.y0 + 1, 1e-12);  // the source is untouched
  }
}

TEST_F(LatheSlotsTest, PlacementHelpersShareCellsAndConjugateOnlyRealMatrices) {
  ScaledTransform pf;
  InitScaledTransformIdentity(pf, -0.5, 1, 1);
  PlacedCellList out;
  CellRef a = Square(0, 0, 1), b = Square(2, 0, 1);
  MakePlacedCells({a, b}, pf, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].cell, b);
  EXPECT_EQ(out[1].placement.zShift, -0.5);

  trMatrix id;
  GetIdentityMatrix(id);
  trMatrix mount;
  mount.m[0][3] = 3;
  mount.cls = 1;
  GetLatheToolMountMatrix(4, 1, mount, nullptr);  // no machine tree to ask: the identity
  EXPECT_EQ(mount.cls, kMatIdentity);
  EXPECT_EQ(mount.m[0][3], 0);
  ConjugateByCS(id, 7);
  EXPECT_EQ(id.cls, kMatIdentity);
  // With a translation through CS 0 (the part frame itself) the matrix stays what it was.
  trMatrix t;
  GetIdentityMatrix(t);
  t.m[0][3] = 2;
  ClassifyMatrix(t);
  ConjugateByCS(t, 0);
  EXPECT_NEAR(t.m[0][3], 2, 1e-12);

  // Through an identity mount the adjustment splits nothing convex and keeps the cells.
  CellList cells{Square(0, 0, 1)};
  PlaceCellsThroughMount(cells, 0, 1, id);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_NEAR(cells[0]->points[0].x, 1, 1e-12);
  // A mount that turns Z over leaves the cells where they were, in their own turning sense.
  trMatrix over;
  RotationMatrix(over, TPt3d{1, 0, 0}, 0, -1);
  CellList turned{Square(0, 0, 1)};
  const double sense = Area(*turned[0]);
  PlaceCellsThroughMount(turned, 0, 1, over);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(Area(*turned[0]), sense, 1e-12);
  CBox3d box;
  CellBox(*turned[0], box);
  EXPECT_NEAR(box.min.y, 0, 1e-12);
  EXPECT_NEAR(box.max.y, 1, 1e-12);
}

}  // namespace

namespace {

TEST(LatheMesh, TheBufferHoldsHalfThePointsPlusFourRingsOfQuadsAndTwoCaps) {
  struct Case {
    int32_t points, rings;
  };
  for (const Case& k : {Case{1, 4}, Case{0, 4}, Case{10, 9}, Case{7, 7}}) {
    ShapeRecord* m = AllocLatheMesh(k.points, 3);
    ASSERT_NE(m, nullptr);
    const int32_t c = k.rings;
    EXPECT_EQ(m->pointCount, c * 33);
    EXPECT_EQ(GetHandleSize(m->points), Size(c * 33 * 24));
    ASSERT_EQ(m->facetCount, c * 32 + 2);
    EXPECT_EQ(m->colourSlot, 3);
    for (int32_t f = 0; f < m->facetCount; ++f) {
      ShapeFacet cell;
      std::memcpy(&cell, *m->facets + size_t(f) * sizeof(ShapeFacet), sizeof cell);
      const bool cap = f >= c * 32;
      const int32_t count = cell.vertexCount;
      const Handle indices = cell.indices, colours = cell.colours;
      EXPECT_EQ(int(cell.convex), 1);
      EXPECT_EQ(int(cell.outlined), cap ? 1 : 0);
      EXPECT_EQ(int(cell.visible), cap ? 1 : 0);
      EXPECT_EQ(count, cap ? c : 4);
      EXPECT_EQ(GetHandleSize(indices), Size(count * 4));
      EXPECT_EQ(GetHandleSize(colours), Size(count * 2));
    }
    ReleaseShapeList(&m);
    EXPECT_EQ(m, nullptr);
  }
}

}  // namespace

namespace {

// The step matrices against the render's own mapping of part points (ToRenderSpace) and a turn
// about the spindle axis worked out by hand.
TEST(LatheStepMatrices, TheDepthTransformAndItsSectorStepFollowTheRenderMapping) {
  GetDefaultViewRecord(&CurrentView());
  trMatrix tilt;
  RotationMatrix(tilt, TPt3d{1, 0.3, 0.2}, std::sin(0.7), std::cos(0.7));
  CurrentView().orientation = tilt;
  CurrentView().zoom = 50;
  ClearViewMatrixCache();
  StockSlot(0).depthScale = 1234.5;
  RenderWP(0).stockOrigin = TPt3d{10, 20, 3};
  const int16_t cs = DefaultDisplayCS(1);
  SetDisplayCS(cs, false);
  for (double offset : {0.0, 0.75}) {
    GetLatheSlot(2).axisOffset = offset;
    SetSlotStepMatrices(2, 1);
    const LatheSlot& s = GetLatheSlot(2);
    const double r = 1.5, x = -2;
    TPt3d q{x, r + offset, 0};
    TransformPos(q, s.steps[kStepDepth]);
    TPt3d want{x, r, 0};
    ToRenderSpace(want, 0);
    EXPECT_NEAR(q.x, want.x, 1e-6) << offset;
    EXPECT_NEAR(q.y, want.y, 1e-6);
    EXPECT_NEAR(q.z, want.z, 1e-6);
    // One forward step turns the point 11.25 degrees about x; 32 bring it back.
    const double a = 11.25 * 3.14159265358979323846 / 180;
    TPt3d turned{x, r * std::cos(a), r * std::sin(a)};
    ToRenderSpace(turned, 0);
    TPt3d stepped = q;
    TransformPos(stepped, s.steps[kStepDepthForward]);
    EXPECT_NEAR(stepped.x, turned.x, 1e-6);
    EXPECT_NEAR(stepped.y, turned.y, 1e-6);
    EXPECT_NEAR(stepped.z, turned.z, 1e-6);
    for (int k = 1; k < 32; ++k) TransformPos(stepped, s.steps[kStepDepthForward]);
    EXPECT_NEAR(stepped.x, q.x, 1e-6);
    EXPECT_NEAR(stepped.y, q.y, 1e-6);
    EXPECT_NEAR(stepped.z, q.z, 1e-5);
    // Normals step the same way in view space.
    TPt3d nrm{0, 1, 0}, nturned{0, std::cos(a), std::sin(a)};
    TransformNorm(nrm, s.steps[kStepViewRotation]);
    TransformNorm(nrm, s.steps[kStepViewForward]);
    TransformNorm(nturned, s.steps[kStepViewRotation]);
    EXPECT_NEAR(nrm.x, nturned.x, 1e-9);
    EXPECT_NEAR(nrm.y, nturned.y, 1e-9);
    EXPECT_NEAR(nrm.z, nturned.z, 1e-9);
    // Turned back one sector, then stepped forward: the depth transform again.
    TPt3d back{x, r + offset, 0};
    TransformPos(back, s.steps[kStepDepthBack]);
    TransformPos(back, s.steps[kStepDepthForward]);
    EXPECT_NEAR(back.x, q.x, 1e-6);
    EXPECT_NEAR(back.y, q.y, 1e-6);
    EXPECT_NEAR(back.z, q.z, 1e-6);
  }
  GetLatheSlot(2) = LatheSlot{};
  StockSlot(0).depthScale = 1;
  RenderWP(0).stockOrigin = TPt3d{};
  GetDefaultViewRecord(&CurrentView());
  ClearViewMatrixCache();
}

}  // namespace

namespace {

TEST(LatheSilhouettes, EveryProfileGetsAnAscendingBreakListEndingAt32) {
  GetDefaultViewRecord(&CurrentView());
  struct Case {
    TPt3d axis;
    double angle;
    bool side;
  };
  // A tilted view, and a view whose z axis lies in the display CS's x-y plane (a side view).
  for (const Case& k : {Case{{1, 0.3, 0.2}, 0.7, false}, Case{{1, 0, 0}, 3.14159265358979323846 / 2, true}}) {
    trMatrix m;
    RotationMatrix(m, k.axis, std::sin(k.angle), std::cos(k.angle));
    CurrentView().orientation = m;
    ClearViewMatrixCache();
    LatheSlot& s = GetLatheSlot(3);
    s = LatheSlot{};
    s.profiles = {MakeBoxCell({0, 0, 0}, CBox3d{{2, 1, 0}, {0, 0, 0}}, 0),
                  MakeBoxCell({0, 0, 0}, CBox3d{{1, 3, 0}, {-1, 1, 0}}, 0), nullptr};
    SetSlotSilhouettes(3, 1);
    EXPECT_EQ(s.sideView, k.side);
    ASSERT_EQ(s.silhouettes.size(), 3u);
    for (size_t i = 0; i < s.silhouettes.size(); ++i) {
      const std::vector<int32_t>& l = s.silhouettes[i];
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l.back(), 32);
      for (size_t j = 1; j < l.size(); ++j) EXPECT_LT(l[j - 1], l[j]) << i;
      // A side view keeps at most one pair beside the 32.
      if (k.side) EXPECT_LE(l.size(), 3u) << i;
    }
    EXPECT_EQ(s.silhouettes[2], std::vector<int32_t>{32});  // an empty entry has no edges
    if (!k.side) EXPECT_GT(s.silhouettes[0].size(), 1u);
    s = LatheSlot{};
  }
  GetDefaultViewRecord(&CurrentView());
  ClearViewMatrixCache();
}

}  // namespace
