#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/cutpart/cell_split.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/placed_cells.h"
#include "display/cutpart/poly_pool.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/tool_stamping.h"
#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/reader_reach.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A ring through the points, built the way the lathe builders do (after false, each time
// before the vertex just added); its head is the first point.
int32_t Ring(const std::vector<std::pair<double, double>>& p) {
  int32_t last = -1, head = -1;
  for (const auto& q : p) {
    last = AddPolyVertex({q.first, q.second, 0}, last, false);
    if (head < 0) head = last;
  }
  return head;
}

// The area the reader's closed chain of lines encloses (shoelace), counter-clockwise positive.
double ChainArea(CLoopReader& r) {
  CFeature f;
  double a = 0;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    a += f.start().x * f.end().y - f.end().x * f.start().y;
  }
  return a / 2;
}

double CellArea(const ProfileCell& c) {
  double a = 0;
  const size_t n = c.points.size();
  for (size_t i = 0; i < n; ++i) {
    const CellVertex& p = c.points[i];
    const CellVertex& q = c.points[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

bool Convex(const ProfileCell& c) {
  const size_t n = c.points.size();
  for (size_t i = 0; i < n; ++i) {
    const CellVertex& a = c.points[i];
    const CellVertex& b = c.points[(i + 1) % n];
    const CellVertex& d = c.points[(i + 2) % n];
    if ((b.x - a.x) * (d.y - b.y) - (b.y - a.y) * (d.x - b.x) < -1e-9) return false;
  }
  return true;
}

CellRef CellOf(const std::vector<std::pair<double, double>>& p, int32_t flags = 0) {
  auto c = std::make_shared<ProfileCell>();
  for (const auto& q : p) {
    CellVertex v;
    v.x = q.first;
    v.y = q.second;
    c->points.push_back(v);
  }
  c->closed = 1;
  c->flags = flags;
  return c;
}

const std::vector<std::pair<double, double>> kEll = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

class PolyPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPolyVertexPool();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  void TearDown() override {
    ClearPolyVertexPool();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
};

TEST_F(PolyPoolTest, AddingLinksRingsAndFreedRecordsAreReusedLowestFirst) {
  const int32_t a = AddPolyVertex({1, 2, 3}, -1, false);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(PolyNext(a), a);
  EXPECT_EQ(PolyPrev(a), a);
  // Three more before a: in order of addition along the prev links, head the first added.
  const int32_t head = Ring({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(head, 1);
  EXPECT_EQ(PolyRingSize(head), 3);
  EXPECT_EQ(PolyPrev(head), 2);
  EXPECT_EQ(PolyNext(head), 3);
  // After true inserts directly after the neighbour in next order.
  const int32_t x = AddPolyVertex({5, 5, 0}, head, true);
  EXPECT_EQ(PolyNext(head), x);
  EXPECT_EQ(PolyPrev(x), head);
  EXPECT_EQ(PolyRingSize(head), 4);
  for (int32_t v = head, k = 0; k < 4; ++k, v = PolyNext(v)) EXPECT_EQ(PolyPrev(PolyNext(v)), v);

  FreePolyRing(head);
  EXPECT_EQ(GetPolyVertexPool().freeHint, 1);
  EXPECT_EQ(PolyVertexAt(1).free, 1);
  EXPECT_EQ(PolyVertexAt(4).free, 1);
  EXPECT_EQ(PolyVertexAt(0).free, 0);  // the other ring stays
  EXPECT_EQ(AddPolyVertex({7, 7, 0}, -1, false), 1);
  EXPECT_EQ(AddPolyVertex({8, 8, 0}, -1, false), 2);
  // Freeing a free index, or one beyond the pool, changes nothing.
  const size_t size = GetPolyVertexPool().records.size();
  const int32_t hint = GetPolyVertexPool().freeHint;
  FreePolyRing(4);
  FreePolyRing(1000);
  FreePolyRing(-1);
  EXPECT_EQ(GetPolyVertexPool().records.size(), size);
  EXPECT_EQ(GetPolyVertexPool().freeHint, hint);
  EXPECT_EQ(PolyVertexAt(0).free, 0);
  EXPECT_EQ(PolyVertexAt(2).free, 0);
}

TEST_F(PolyPoolTest, RingsSurviveGrowthOfThePool) {
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 1000; ++i) pts.push_back({std::cos(i * 2 * kPi / 1000), std::sin(i * 2 * kPi / 1000)});
  const int32_t first = Ring({{0, 0}, {3, 0}, {0, 4}});
  const int32_t big = Ring(pts);
  EXPECT_EQ(PolyRingSize(first), 3);
  EXPECT_EQ(PolyRingSize(big), 1000);
  CPolyReader r(first, false);
  EXPECT_NEAR(ChainArea(r), 6, 1e-12);
  CPolyReader rb(big, false);
  EXPECT_NEAR(ChainArea(rb), 0.5 * 1000 * std::sin(2 * kPi / 1000), 1e-9);
}

TEST_F(PolyPoolTest, TheReaderWalksEveryEdgeOnceInEitherDirection) {
  const int32_t one = AddPolyVertex({1, 1, 0}, -1, false);
  CPolyReader r1(one, true);
  EXPECT_TRUE(r1.at_end());

  const int32_t a = AddPolyVertex({0, 0, 0}, -1, false);
  AddPolyVertex({2, 0, 0}, a, true);
  CPolyReader r2(a, true);
  CFeature f;
  std::vector<std::pair<TPt3d, TPt3d>> edges;
  for (; !r2.at_end(); r2.next()) {
    EXPECT_EQ(r2.index(), int32_t(edges.size()));
    r2.current(f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
    edges.push_back({f.start(), f.end()});
  }
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].second.x, 2);
  EXPECT_EQ(edges[1].first.x, 2);
  EXPECT_EQ(edges[1].second.x, 0);  // back to the start
  EXPECT_EQ(r2.index(), 0);

  // A square read backwards encloses minus the area read forwards; a doubled vertex reads as a
  // zero-length LINE whose corner flag is cleared.
  const int32_t sq = Ring({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
  CPolyReader fw(sq, true), bw(sq, false);
  EXPECT_NEAR(ChainArea(fw), -ChainArea(bw), 1e-12);
  EXPECT_NEAR(std::fabs(ChainArea(fw)), 1, 1e-12);
  int zero = 0;
  for (fw.reset(); !fw.at_end(); fw.next()) {
    fw.current(f);
    const bool degenerate = f.start().x == f.end().x && f.start().y == f.end().y;
    EXPECT_EQ(int32_t(f.u.std_feat.corner), degenerate ? 0 : 1);
    zero += degenerate;
  }
  EXPECT_EQ(zero, 1);
  std::unique_ptr<CLoopReader> clone(fw.clone());
  EXPECT_NEAR(ChainArea(*clone), ChainArea(fw), 1e-12);
}

TEST_F(PolyPoolTest, YRangesRotationAndAdvance) {
  // Rising steadily along next: every y raises high, so low stays at the head's y.
  const int32_t rising = AddPolyVertex({0, 1, 0}, -1, false);
  int32_t last = rising;
  for (double y : {2.0, 3.0, 4.0}) last = AddPolyVertex({0, y, 0}, last, true);
  double lo, hi;
  PolyRingYRange(rising, lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 4);
  // Started at the top, the range is the full one.
  PolyRingYRange(last, lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 4);

  const int32_t other = Ring({{0, -2}, {1, 0.5}, {0, 0}});
  CurrentView().zoom = 4;
  ClearViewMatrixCache();
  PolyRingsYRange({rising, other}, lo, hi);
  EXPECT_DOUBLE_EQ(lo, -2 - 0.25);
  EXPECT_DOUBLE_EQ(hi, 4 + 0.25);

  EXPECT_EQ(AdvancePolyRing(rising, 0), rising);
  EXPECT_EQ(AdvancePolyRing(rising, -3), rising);
  EXPECT_EQ(AdvancePolyRing(rising, 4), rising);
  EXPECT_EQ(AdvancePolyRing(rising, 3), last);

  const int32_t sq = Ring(kSquare);
  RingRotator turn{std::sin(kPi / 2), std::cos(kPi / 2)};
  turn(sq);
  // (1, 0) turns to (0, 1) about the origin; z rides along.
  const TPt3d p = PolyPoint(PolyPrev(sq));
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  RingFreer{}(sq);
  EXPECT_EQ(PolyVertexAt(sq).free, 1);
}

TEST_F(PolyPoolTest, ReaderMaxProjectionReachesTheFarthestPointOfLinesAndArcs) {
  const int32_t tri = Ring({{0, 0}, {3, 0}, {1, 2}});
  CPolyReader r(tri, true);
  struct Case {
    TPt3d origin, dir;
    double want;
  };
  const Case cases[] = {{{0, 0, 0}, {1, 0, 0}, 3},   {{0, 0, 0}, {0, 1, 0}, 2},
                        {{1, 1, 0}, {-1, 0, 0}, 1},  {{0, 0, 0}, {1, 1, 0}, 3},
                        {{0, 0, 0}, {0, -1, 0}, 0}};
  for (const Case& c : cases) EXPECT_NEAR(ReaderMaxProjection(r, c.origin, c.dir), c.want, 1e-12);

  // A half circle of radius 2 about (1, 1) from (3, 1) counter-clockwise to (-1, 1) and its
  // diameter: the reach along a unit direction d is c.d + 2 where d points into the half.
  class Arc : public CLoopReader {
   public:
    void reset() override { i = 0; }
    bool at_end() override { return i >= 2; }
    void next() override { ++i; }
    CFeature& current(CFeature& f) override {
      if (i == 0) return f = MakeArcFeature({3, 1, 0}, {-1, 1, 0}, {1, 1, 0}, 2, 1);
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start({-1, 1, 0});
      f.set_end({3, 1, 0});
      return f;
    }
    int32_t index() override { return i; }
    CLoopReader* clone() override { return new Arc(*this); }
    int i = 0;
  } arc;
  for (double deg : {10.0, 45.0, 90.0, 135.0, 170.0}) {
    const TPt3d d{std::cos(deg * kPi / 180), std::sin(deg * kPi / 180), 0};
    EXPECT_NEAR(ReaderMaxProjection(arc, {0, 0, 0}, d), d.x + d.y + 2, 1e-9) << deg;
  }
  class Empty : public CLoopReader {
   public:
    void reset() override {}
    bool at_end() override { return true; }
    void next() override {}
    CFeature& current(CFeature& f) override { return f; }
    int32_t index() override { return 0; }
    CLoopReader* clone() override { return new Empty; }
  } none;
  EXPECT_EQ(ReaderMaxProjection(none, {0, 0, 0}, {1, 0, 0}), -3.4e38);
}

// ---- Placed cells -------------------------------------------------------------------------------

class PlacedCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    SetClipTools(false);
  }
  void TearDown() override {
    SetClipTools(false);
    SetShowHolders(false);
    SetHoldersDoNotCut(true);
    SetMachSimHolderFlagsHook(nullptr);
    ResetArcStepTable();
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
};

TEST_F(PlacedCellsTest, SplitCellForDepthGivesConvexPiecesThatCoverTheCell) {
  CellList out;
  SplitCellForDepth(CellOf(kSquare), 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->single, 1);

  out.clear();
  CellRef ell = CellOf(kEll, 4 | 16);
  SplitCellForDepth(ell, 0, out);
  ASSERT_GE(out.size(), 2u);
  double area = 0;
  for (const CellRef& c : out) {
    EXPECT_TRUE(Convex(*c));
    EXPECT_EQ(c->single, 1);
    EXPECT_EQ(c->closed, 1);
    EXPECT_EQ(c->flags, 4 | 16);
    EXPECT_GT(CellArea(*c), 0);
    area += CellArea(*c);
  }
  EXPECT_NEAR(area, CellArea(*ell), 1e-12);
}

TEST_F(PlacedCellsTest, PiecesArePaintedFarthestAlongTheViewFirst) {
  // Looking along +y of the display CS (its z axis turned up the screen): the view direction in
  // the cell's plane is (0, +-1), and a piece reaching farther along it comes first.
  const int16_t cs = GetDisplayCS();
  ASSERT_NE(cs, 0);
  for (double sign : {1.0, -1.0}) {
    GetIdentityMatrix(CurrentView().orientation);
    RotationMatrix(CurrentView().orientation, TPt3d{1, 0, 0}, sign, 0);
    ClearViewMatrixCache();
    SetDisplayCS(cs, false);
    TPt3d d{0, 0, -1};
    TransformNorm(d, *CurrentInverseViewMatrix());
    ASSERT_NEAR(std::fabs(d.y), 1, 1e-9);
    CellList out;
    SplitCellForDepth(CellOf(kEll), cs, out);
    ASSERT_GE(out.size(), 2u);
    // Each piece's far reach along the view direction, in painting order.
    std::vector<double> far;
    for (const CellRef& c : out) {
      double m = -1e300;
      for (const CellVertex& v : c->points) m = std::max(m, v.y * d.y);
      far.push_back(m);
    }
    for (size_t i = 1; i < far.size(); ++i) EXPECT_GE(far[i - 1], far[i]) << sign;
  }
}

TEST_F(PlacedCellsTest, TheAdjustmentKeepsSplitsOrDropsCellsByTheirFlagsAndSettings) {
  ScaledTransform pf;
  InitScaledTransformIdentity(pf, 0.25, 1, 1);
  struct Case {
    const char* name;
    bool hasCell;
    const std::vector<std::pair<double, double>>* shape;
    int32_t flags;
    bool clip;
    bool holders;
    size_t want;  // 0 dropped, 1 whole, 2 split (two or more)
  };
  const Case cases[] = {
      {"no cell", false, &kSquare, 0, true, false, 0},
      {"keep whole, concave", true, &kEll, kCellKeepWhole, false, true, 1},
      {"holder, convex", true, &kSquare, kCellHolder, true, false, 1},  // split, but one piece
      {"holder, concave", true, &kEll, kCellHolder, true, false, 2},
      {"clip off, convex", true, &kSquare, 0, false, false, 1},
      {"clip off, concave", true, &kEll, 0, false, false, 2},
      {"clip on, concave", true, &kEll, 0, true, false, 2},
      {"clip on, convex", true, &kSquare, 0, true, false, 1},
  };
  for (const Case& c : cases) {
    SetClipTools(c.clip);
    SetShowHolders(c.holders);
    PlacedCell e{c.hasCell ? CellOf(*c.shape, c.flags) : nullptr, pf};
    PlacedCellList out;
    AdjustPlacedCell(e, 0, 0, out);
    if (c.want < 2) {
      ASSERT_EQ(out.size(), c.want) << c.name;
    } else {
      EXPECT_GE(out.size(), 2u) << c.name;
    }
    for (const PlacedCell& p : out) EXPECT_EQ(p.placement.zShift, 0.25) << c.name;
    // Whole entries share the cell; split ones are new pieces marked single.
    if (out.size() == 1 && c.flags == kCellKeepWhole) EXPECT_EQ(out[0].cell, e.cell) << c.name;
    if (c.flags == kCellHolder) EXPECT_EQ(out[0].cell->single, 1) << c.name;
  }
  // Tool 0 is no tool, so it never cuts: with clip tools on, a convex cell is still split (into
  // itself, marked single), never kept as the shared entry unchanged.
  SetClipTools(true);
  CellRef sq = CellOf(kSquare);
  CellList list{sq, nullptr, CellOf(kEll)};
  AdjustCells(list, 0, 0);
  EXPECT_GE(list.size(), 3u);
  EXPECT_EQ(list[0]->single, 1);
  PlacedCellList placed{PlacedCell{CellOf(kEll), pf}, PlacedCell{nullptr, pf}};
  AdjustPlacedCells(placed, 0, 0);
  EXPECT_GE(placed.size(), 2u);
  for (const PlacedCell& p : placed) EXPECT_TRUE(p.cell != nullptr);
}

TEST_F(PlacedCellsTest, CopiesAreDeepAndMovedSharedPlacementsShareTheCell) {
  PlacedCellList out;
  ScaledTransform pf;
  InitScaledTransformIdentity(pf, -1, 2, 3);
  trMatrix shift;
  GetIdentityMatrix(shift);
  shift.m[0][3] = 5;
  ClassifyMatrix(shift);
  CellRef c = CellOf(kSquare);
  PlaceCellCopies{&out, pf, shift}(c);
  PlaceCellCopies{&out, pf, shift}(nullptr);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].cell, c);
  EXPECT_EQ(out[0].cell->points[1].x, 6);
  EXPECT_EQ(c->points[1].x, 1);  // the source is untouched
  EXPECT_EQ(out[0].placement.scaleY, 3);
  const PlacedCell s = PlaceSharedCell{pf}(c);
  EXPECT_EQ(s.cell, c);
  EXPECT_EQ(c.use_count(), 2);

  ScaledTransform q = pf;
  q.matrix = shift;
  trMatrix turn;
  RotationMatrix(turn, 1, 0);  // a quarter turn about z
  PremultiplyPlacement(q, turn);
  TPt3d p{0, 0, 0};
  TransformPos(p, q.matrix);
  // The shift comes first, then the turn: (0,0) -> (5,0) -> (0,5).
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
}

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }

TEST_F(PlacedCellsTest, StaircasePathStepsDiagonalsAndKeepsAxisParallelFeatures) {
  const double unit = UnitTolerance();
  struct Case {
    double length;
    int pairs;
  };
  // c = trunc(L / 200 tolerances) within 2..32; c - 1 pairs. Lengths sit a hair to either side
  // of 5 x 200 tolerances so that the rounding of the diagonal's length cannot decide.
  for (const Case& k : {Case{200 * unit * 5 * (1 + 1e-12), 4}, Case{200 * unit * 5 * (1 - 1e-12), 3},
                        Case{399 * unit, 1}, Case{200 * unit * 100, 31}}) {
    const double s = k.length / std::sqrt(2.0);
    CPath in, out;
    ASSERT_TRUE(in.open(2, -1));
    ASSERT_TRUE(out.open(2, -1));
    in.append(Line({1, 1, 0}, {1 + s, 1 + s, 0}));
    in.append(Line({1 + s, 1 + s, 0}, {1 + s, 5, 0}));
    StaircasePath(in, out);
    CPathReader r(&out);
    CFeature f;
    std::vector<CFeature> got;
    for (r.reset(); !r.at_end(); r.next()) got.push_back(r.current(f));
    ASSERT_EQ(got.size(), size_t(2 * k.pairs + 1)) << k.length;
    TPt3d at{1, 1, 0};
    for (int i = 0; i < 2 * k.pairs; ++i) {
      const TPt3d a = got[i].start(), b = got[i].end();
      EXPECT_NEAR(a.x, at.x, 1e-12);
      EXPECT_NEAR(a.y, at.y, 1e-12);
      if (i % 2 == 0) EXPECT_NEAR(b.y, a.y, 1e-15);  // x step
      else EXPECT_NEAR(b.x, a.x, 1e-15);             // y step
      at = b;
    }
    EXPECT_NEAR(at.x, 1 + s, 1e-12);
    EXPECT_NEAR(at.y, 1 + s, 1e-12);
    EXPECT_NEAR(got.back().end().y, 5, 1e-12);  // the vertical line as it was
    in.close();
    out.close();
  }
}

TEST_F(PlacedCellsTest, ShankBoxesMirrorAboutTheMiddleAndSpansTestTheAxis) {
  // A shank outline stepping along x at rising y: two features along x, one along y.
  std::vector<CBox3d> boxes;
  ShankBoxCollector collect{0, 1, 5, 0.5, &boxes};
  collect(Line({1, 1, 0}, {3, 1, 0}));  // along x: box x 1..9, y 0.5..1
  collect(Line({3, 1, 0}, {3, 2, 0}));  // along y: skipped
  collect(Line({3, 2, 0}, {4, 2.5, 0}));  // diagonal: skipped
  collect(Line({4, 2.5, 0}, {6, 2.5, 0}));  // along x: box x 4..6, y 1..2.5
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].min.x, 1);
  EXPECT_EQ(boxes[0].max.x, 9);
  EXPECT_EQ(boxes[0].min.y, 0.5);
  EXPECT_EQ(boxes[0].max.y, 1);
  EXPECT_EQ(boxes[1].min.x, 4);
  EXPECT_EQ(boxes[1].max.x, 6);
  EXPECT_EQ(boxes[1].min.y, 1);
  EXPECT_EQ(boxes[1].max.y, 2.5);
  EXPECT_EQ(boxes[1].max.z, 0);
  EXPECT_EQ(collect.last, 2.5);

  const SpansAxisValue spans{0, 2};
  EXPECT_TRUE(spans(Line({2, 1, 0}, {3, 1, 0})));   // starts at the value
  EXPECT_FALSE(spans(Line({1, 1, 0}, {2, 1, 0})));  // ends at it
  EXPECT_FALSE(spans(Line({3, 1, 0}, {1, 1, 0})));  // runs the other way
  EXPECT_FALSE(spans(Line({2, 0, 0}, {2, 3, 0})));  // along the other axis
  EXPECT_FALSE(spans(Line({1, 0, 0}, {3, 3, 0})));  // diagonal
}

// ---- Switches -----------------------------------------------------------------------------------

std::vector<std::pair<bool, bool>>& SimCalls() {
  static std::vector<std::pair<bool, bool>> calls;
  return calls;
}

TEST_F(PlacedCellsTest, HolderSettingsStartOffAndReachTheSimulationOnEverySet) {
  EXPECT_FALSE(GetShowHolders());
  EXPECT_FALSE(GetHoldersShown());
  EXPECT_TRUE(GetHoldersDoNotCut());
  SimCalls().clear();
  SetMachSimHolderFlagsHook([](bool s, bool c) { SimCalls().push_back({s, c}); });
  SetShowHolders(true);   // told before storing: (on, holders cut = !do-not-cut)
  SetShowHolders(true);   // told again, unchanged
  SetHoldersDoNotCut(false);  // told after storing
  SetShowHolders(false);
  const std::vector<std::pair<bool, bool>> want = {{true, false}, {true, false}, {true, true}, {false, true}};
  EXPECT_EQ(SimCalls(), want);
  EXPECT_FALSE(GetHoldersDoNotCut());
}

TEST_F(PlacedCellsTest, SlotSwitchesModesRingsAndArcStepCounts) {
  SlotOffsets(3) = SlotDepthOffsets{1.5, -2.5};
  UseFlatDepthOffset(3, true);
  EXPECT_EQ(ToolSlot(3).depthOffset, 1.5);
  UseFlatDepthOffset(3, false);
  EXPECT_EQ(ToolSlot(3).depthOffset, -2.5);
  SlotOffsets(3) = SlotDepthOffsets{};
  ToolSlot(3).depthOffset = 0;

  struct Mode {
    bool stock, rapid, flagged;
    int32_t want;
  };
  for (const Mode& m : {Mode{true, true, true, 1}, Mode{true, true, false, 1}, Mode{false, true, true, 2},
                        Mode{false, false, true, 3}, Mode{false, false, false, 0}}) {
    ToolSlot(5).flags[0] = m.stock;
    GetRenderSlot(5).rapidMark = m.rapid;
    ToolSlot(5).flags[2] = m.flagged;
    EXPECT_EQ(ToolSlotModeFull(5), m.want);
  }
  ToolSlot(5).flags[0] = ToolSlot(5).flags[2] = 0;
  GetRenderSlot(5).rapidMark = false;
  // The colour override of earlier cuts replayed in the slot stands for its stock flag.
  GetRenderSlot(5).rapidMark = true;
  ToolSlot(5).flags[1] = ToolSlot(5).flags[2] = 1;
  GetRenderSlot(5).colourOverride = true;
  EXPECT_EQ(ToolSlotModeFull(5), 1);
  EXPECT_EQ(ToolSlotMode(5), 1);
  EXPECT_EQ(ToolSlotModeAlt(5), 1);
  GetRenderSlot(5).colourOverride = false;
  EXPECT_EQ(ToolSlotModeFull(5), 2);
  EXPECT_EQ(ToolSlotMode(5), 3);
  ToolSlot(5).flags[1] = ToolSlot(5).flags[2] = 0;
  GetRenderSlot(5).rapidMark = false;

  ClearPolyVertexPool();
  EXPECT_EQ(GetStockRing(2), -1);
  ReleaseStockRing(2);  // no ring: nothing
  const int32_t ring = Ring(kSquare);
  SetStockRing(2, ring);
  ReleaseStockRing(2);
  EXPECT_EQ(GetStockRing(2), -1);
  EXPECT_EQ(PolyVertexAt(ring).free, 1);
  EXPECT_EQ(GetPolyVertexPool().freeHint, 0);
  ClearPolyVertexPool();

  SetThreadPassStart(7, false);
  EXPECT_FALSE(GetThreadPassStart(7));
  ResetThreadPasses();
  for (int f = 0; f < 32; ++f) EXPECT_TRUE(GetThreadPassStart(f));

  // A round shank of radius 1 with step 0.05: trunc(2 pi / 0.2) = 31 steps in every row.
  ArcStepSave saved;
  OverrideArcStepCounts(1, 0.05, saved);
  for (int k = 0; k < kArcStepRows; ++k) EXPECT_EQ(ArcStepTable()[k].segments, 31);
  EXPECT_EQ(saved.counts[0], 10);
  EXPECT_EQ(saved.counts[10], 90);
  RestoreArcStepCounts(saved);
  EXPECT_EQ(ArcStepTable()[4].segments, 24);
  // Clamped to 10..500.
  OverrideArcStepCounts(100, 0.01, saved);
  EXPECT_EQ(ArcStepTable()[0].segments, 500);
  RestoreArcStepCounts(saved);
  OverrideArcStepCounts(0.001, 1, saved);
  EXPECT_EQ(ArcStepTable()[10].segments, 10);
  RestoreArcStepCounts(saved);
  // A step length of 0 overrides nothing, and its saved copy writes nothing back.
  OverrideArcStepCounts(1, 0, saved);
  EXPECT_EQ(ArcStepTable()[1].segments, 15);
  ArcStepTable()[1].segments = 77;
  RestoreArcStepCounts(saved);
  EXPECT_EQ(ArcStepTable()[1].segments, 77);
}

}  // namespace
