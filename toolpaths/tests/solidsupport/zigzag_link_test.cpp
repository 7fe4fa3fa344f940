// The zig-zag pass linker: walks along the loops, and whole fills judged from outside — every
// cutting move inside the region (Boost.Geometry), the cut pieces of every scan line equal to
// Clipper's clipping of that line, and every point of the region near a cutting move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "toolpaths/solidsupport/zigzag_fill.h"
#include "toolpaths/tests/solidsupport/zigzag_loops.h"

using namespace zigzagtest;

namespace {

void QuietSink(bool, const std::string&) {}

class ZigZagLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    KvSetLogSink(QuietSink);
    ASSERT_TRUE(out_.open(2, -1));
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    for (auto& l : loops_) l.close();
    out_.close();
  }
  CPath& NewLoop() {
    loops_.emplace_back();
    loops_.back().open(2, -1);
    return loops_.back();
  }
  void Fill(const ScanFillParams& p) {
    std::vector<CPath*> ptrs;
    for (auto& l : loops_) ptrs.push_back(&l);
    ScanLoopSet set{static_cast<int32_t>(loops_.size()), ptrs.data()};
    ASSERT_EQ(ScanFillRegion(p, set, out_, set.count, loops_.data()), 0);
  }
  std::vector<CFeature> Elements() {
    std::vector<CFeature> v(static_cast<size_t>(out_.count()));
    for (int32_t i = 0; i < out_.count(); ++i) out_.get(i, v[static_cast<size_t>(i)]);
    return v;
  }
  int32_t CountType(int32_t type) {
    int32_t n = 0;
    for (const auto& f : Elements()) n += f.type == type;
    return n;
  }
  std::vector<CPath> loops_;
  CPath out_;
};

ScanFillParams Params(double stepover) {
  ScanFillParams p;
  p.stepover = stepover;
  p.z = -1.5;
  return p;
}

// ---- Walks ----

// Element 0 LINE (0,0)-(4,0); 1 CIRCLE counter-clockwise (4,0)-(4,4) about (4,2) through (6,2);
// 2 LINE (4,4)-(0,4); 3 LINE (0,4)-(0,0). Loop 1: a whole circle of radius 1 about (10,0).
struct WalkCase {
  const char* name;
  int32_t loop;
  double from, to;
  int32_t dir;
  std::vector<ShapePoint> want;  // the points written; sagitta of the segment leaving each
  double seedSagitta;            // the sagitta the walk leaves on the point before it
};

TEST_F(ZigZagLink, WalksAlongTheLoop) {
  CPath& a = NewLoop();
  a.append(Line({0, 0, 0}, {4, 0, 0}));
  a.append(MakeArcFeature({4, 0, 0}, {4, 4, 0}, {4, 2, 0}, 2, 1));
  a.append(Line({4, 4, 0}, {0, 4, 0}));
  a.append(Line({0, 4, 0}, {0, 0, 0}));
  AddCircle(NewLoop(), 10, 0, 1, true);
  ScanFillState state(2, loops_.data());
  const double r2 = std::sqrt(2.0);
  const WalkCase cases[] = {
      {"forward within a line", 0, 0.25, 0.75, 1, {{3, 0, 0}}, 0},
      {"backward within a line", 0, 0.75, 0.25, 0, {{1, 0, 0}}, 0},
      {"position to itself", 0, 2.5, 2.5, 1, {{2, 4, 0}}, 0},
      {"forward over the arc", 0, 0.5, 2.5, 1, {{4, 0, 2}, {4, 4, 0}, {2, 4, 0}}, 0},
      {"backward over the arc", 0, 2.5, 0.5, 0, {{4, 4, -2}, {4, 0, 0}, {2, 0, 0}}, 0},
      {"backward across element 0", 0, 0.5, 3.5, 0, {{0, 0, 0}, {0, 2, 0}}, 0},
      {"forward across element 0", 0, 3.5, 0.5, 1, {{0, 0, 0}, {2, 0, 0}}, 0},
      {"forward within the arc", 0, 1.25, 1.75, 1, {{4 + r2, 2 + r2, 0}}, 2 - r2},
      {"backward within the arc", 0, 1.75, 1.25, 0, {{4 + r2, 2 - r2, 0}}, -(2 - r2)},
      {"arc entered and left", 0, 1.5, 2.5, 1, {{4, 4, 0}, {2, 4, 0}}, 2 - r2},
      // One whole circle walked backward from the top to the bottom passes angle 0.
      {"whole circle backward", 1, 0.25, 0.75, 0, {{10, -1, 0}}, -1},
      {"whole circle forward", 1, 0.25, 0.75, 1, {{10, -1, 0}}, 1},
  };
  for (const WalkCase& c : cases) {
    std::vector<ShapePoint> buf{{-7, -7, 99}};
    const int32_t n = WalkLoop(buf, c.loop, c.from, c.to, c.dir);
    ASSERT_EQ(n, static_cast<int32_t>(c.want.size())) << c.name;
    ASSERT_EQ(buf.size(), c.want.size() + 1) << c.name;
    EXPECT_NEAR(buf[0].sagitta, c.seedSagitta, 1e-9) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_NEAR(buf[i + 1].x, c.want[i].x, 1e-9) << c.name << " point " << i;
      EXPECT_NEAR(buf[i + 1].y, c.want[i].y, 1e-9) << c.name << " point " << i;
      if (i + 1 < c.want.size()) EXPECT_NEAR(buf[i + 1].sagitta, c.want[i].sagitta, 1e-9) << c.name << " " << i;
    }
  }
}

// The shape a walk writes rebuilds the loop: its arc passes through the loop's own arc middle.
TEST_F(ZigZagLink, WalkedArcRebuildsTheLoopArc) {
  CPath& a = NewLoop();
  a.append(Line({0, 0, 0}, {4, 0, 0}));
  a.append(MakeArcFeature({4, 0, 0}, {4, 4, 0}, {4, 2, 0}, 2, 1));
  a.append(Line({4, 4, 0}, {0, 4, 0}));
  a.append(Line({0, 4, 0}, {0, 0, 0}));
  ScanFillState state(1, loops_.data());
  for (int32_t dir = 0; dir < 2; ++dir) {
    std::vector<ShapePoint> buf{{dir ? 4.0 : 4.0, dir ? 0.0 : 4.0, 0}};
    WalkLoop(buf, 0, dir ? 1.0 : 1.999999, dir ? 1.999999 : 1.0, dir);
    out_.clear();
    AppendBulgeShape(out_, static_cast<int32_t>(buf.size()), buf.data(), 0);
    ASSERT_GE(out_.count(), 1);
    CFeature f;
    out_.get(0, f);
    const int32_t type = f.type;
    ASSERT_EQ(type, kFeatCircle) << dir;
    TPt3d m;
    ASSERT_TRUE(f.eval(0.5, &m, nullptr));
    EXPECT_NEAR(m.x, 6, 1e-4) << dir;
    EXPECT_NEAR(m.y, 2, 1e-4) << dir;
  }
}

// ---- Whole fills ----

double SegmentDistance(const Pt& q, const Pt& a, const Pt& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(q.x() - (a.x() + t * dx), q.y() - (a.y() + t * dy));
}

// Checks of a fill over the loops given as point lists (the fill's own loops are these).
void CheckFillAgainstOracles(const std::vector<CFeature>& elems, const std::vector<std::vector<XY>>& loops,
                             double stepover, double z, double tol = 1e-6) {
  const Poly region = MakeRegion(loops[0], {loops.begin() + 1, loops.end()});
  std::vector<std::pair<Pt, Pt>> cuts;  // straight pieces of cutting moves, arcs sampled
  for (const CFeature& f : elems) {
    const int32_t type = f.type;
    if (type != kFeatLine && type != kFeatCircle) continue;
    EXPECT_NEAR(f.start().z, z, 1e-12);
    // Connections between passes (move class 2) are replaced by links and entries later.
    if (f.nibble(0) == 2) continue;
    const int n = type == kFeatLine ? 8 : 32;
    TPt3d prev;
    f.eval(0, &prev, nullptr);
    for (int i = 0; i <= n; ++i) {
      TPt3d p;
      ASSERT_TRUE(f.eval(static_cast<double>(i) / n, &p, nullptr));
      const Pt q(p.x, p.y);
      EXPECT_TRUE(bg::within(q, region) || bg::distance(q, region) <= tol)
          << "cutting move leaves the region at " << p.x << ", " << p.y;
      if (i > 0) cuts.push_back({Pt(prev.x, prev.y), Pt(p.x, p.y)});
      prev = p;
    }
  }
  // The loops stand for the periphery passes that clean the walls.
  for (const auto& l : loops)
    for (size_t i = 0; i < l.size(); ++i) {
      const XY& a = l[i];
      const XY& b = l[(i + 1) % l.size()];
      cuts.push_back({Pt(a.first, a.second), Pt(b.first, b.second)});
    }
  bg::model::box<Pt> box;
  bg::envelope(region, box);
  const double h = stepover / 3;
  for (double x = box.min_corner().x(); x <= box.max_corner().x(); x += h)
    for (double y = box.min_corner().y(); y <= box.max_corner().y(); y += h) {
      const Pt q(x, y);
      if (!bg::within(q, region)) continue;
      double best = 1e30;
      for (const auto& s : cuts) best = std::min(best, SegmentDistance(q, s.first, s.second));
      EXPECT_LE(best, stepover / 2 + 1e-3) << "not reached: " << x << ", " << y;
    }
}

// The horizontal cutting moves on each scan line cover exactly Clipper's pieces of that line.
void CheckScanPiecesAgainstClipper(const std::vector<CFeature>& elems, const std::vector<std::vector<XY>>& loops,
                                   double y0, double stepover, int lines) {
  for (int i = 0; i < lines; ++i) {
    const double v = y0 + i * stepover;
    const auto want = ClipHorizontal(loops, v, -100, 100);
    std::vector<std::pair<double, double>> got;
    for (const CFeature& f : elems) {
      const int32_t type = f.type;
      if (type != kFeatLine) continue;
      if (std::fabs(f.start().y - v) > 1e-9 || std::fabs(f.end().y - v) > 1e-9) continue;
      got.push_back({std::min(f.start().x, f.end().x), std::max(f.start().x, f.end().x)});
    }
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), want.size()) << "line " << v;
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_NEAR(got[k].first, want[k].first, 1e-5) << v;
      EXPECT_NEAR(got[k].second, want[k].second, 1e-5) << v;
    }
  }
}

TEST_F(ZigZagLink, ConvexRegionIsOnePassOfAlternatingSegments) {
  const std::vector<XY> outer{{0, 0.5}, {8, 0}, {10, 3}, {7, 5.8}, {1, 5}};
  AddPolygon(NewLoop(), outer);
  Fill(Params(0.4));
  const auto elems = Elements();
  ASSERT_GT(elems.size(), 20u);
  EXPECT_EQ(CountType(kFeatRapid), 0);
  // One continuous pass, and its scan segments alternate in direction.
  int lastSign = 0, segments = 0;
  for (size_t i = 0; i < elems.size(); ++i) {
    if (i > 0) {
      EXPECT_NEAR(elems[i].start().x, elems[i - 1].end().x, 1e-9);
      EXPECT_NEAR(elems[i].start().y, elems[i - 1].end().y, 1e-9);
    }
    const double dy = elems[i].end().y - elems[i].start().y;
    const double dx = elems[i].end().x - elems[i].start().x;
    if (std::fabs(dy) > 1e-12 || std::fabs(dx) < 1e-9) continue;
    const int sign = dx > 0 ? 1 : -1;
    if (segments++ > 0) EXPECT_EQ(sign, -lastSign) << i;
    lastSign = sign;
  }
  EXPECT_EQ(segments, 14);  // lines 0.4 to 5.6; the line at 0 touches the lowest vertex only
  CheckFillAgainstOracles(elems, {outer}, 0.4, -1.5);
  CheckScanPiecesAgainstClipper(elems, {outer}, 0.4, 0.4, 14);  // the lines strictly inside
}

TEST_F(ZigZagLink, IslandInTheMiddleGivesASecondPass) {
  const std::vector<XY> outer = RectLoop(0, 0, 10, 8, true);
  const std::vector<XY> island = RectLoop(4, 3.1, 6, 5.2, false);
  for (int mode = 0; mode < 2; ++mode) {
    for (auto& l : loops_) l.close();
    loops_.clear();
    out_.clear();
    AddPolygon(NewLoop(), outer);
    AddPolygon(NewLoop(), island);
    ScanFillParams p = Params(0.5);
    p.stayDown = mode;
    p.followBoundary = mode;
    Fill(p);
    const auto elems = Elements();
    ASSERT_FALSE(elems.empty());
    const int32_t first = elems[0].type;
    EXPECT_NE(first, kFeatRapid);  // the first pass gets no rapid before it
    int32_t rapids = 0;
    for (const auto& f : elems) {
      const int32_t type = f.type;
      if (type != kFeatRapid) continue;
      ++rapids;
      EXPECT_EQ(f.nibble(0), 2);
    }
    EXPECT_EQ(rapids, mode ? 0 : 1) << mode;
    CheckFillAgainstOracles(elems, {outer, island}, 0.5, -1.5);
    CheckScanPiecesAgainstClipper(elems, {outer, island}, 0.5, 0.5, 15);
  }
}

TEST_F(ZigZagLink, TwoIslandsAndAnArcBoundary) {
  // Boundary: a rectangle whose right side is a half circle; islands a square and a triangle.
  CPath& b = NewLoop();
  b.append(Line({0, 0, 0}, {8, 0, 0}));
  b.append(MakeArcFeature({8, 0, 0}, {8, 6, 0}, {8, 3, 0}, 3, 1));
  b.append(Line({8, 6, 0}, {0, 6, 0}));
  b.append(Line({0, 6, 0}, {0, 0, 0}));
  const std::vector<XY> isl1 = RectLoop(2, 1.5, 3.5, 4.5, false);
  const std::vector<XY> isl2{{6, 1.2}, {5, 4.8}, {8.5, 3}};
  AddPolygon(NewLoop(), isl1);
  AddPolygon(NewLoop(), isl2);
  std::vector<XY> outer{{0, 0}};
  for (int i = 0; i <= 180; ++i) {
    const double a = -M_PI / 2 + M_PI * i / 180;
    outer.push_back({8 + 3 * std::cos(a), 3 + 3 * std::sin(a)});
  }
  outer.push_back({0, 6});
  for (int mode = 0; mode < 2; ++mode) {
    out_.clear();
    ScanFillParams p = Params(0.3);
    p.stayDown = mode;
    p.followBoundary = mode;
    Fill(p);
    const auto elems = Elements();
    EXPECT_GT(CountType(kFeatCircle), 0);  // the walks along the arc keep it an arc
    if (mode) EXPECT_EQ(CountType(kFeatRapid), 0);
    else EXPECT_GE(CountType(kFeatRapid), 1);
    // The half circle stands as a polygon of 1-degree chords, up to 1.2e-4 inside the arc.
    CheckFillAgainstOracles(elems, {outer, isl1, isl2}, 0.3, -1.5, 1.5e-4);
  }
}

// With excursions the passes also clean the loop beside the segment ends; every move still lies
// inside, and the options that let a pass continue on the same line change nothing of that.
TEST_F(ZigZagLink, ExcursionsAndSameLineLinksStayInside) {
  const std::vector<XY> outer{{0, 0}, {9, 0}, {9, 7}, {0, 7}};
  const std::vector<XY> island{{3, 2.1}, {3, 4.6}, {6, 4.6}, {6, 2.1}};
  AddPolygon(NewLoop(), outer);
  AddPolygon(NewLoop(), island);
  struct Case {
    int32_t excursions, sameLine, stayDown, descending;
  } cases[] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  for (const Case& c : cases) {
    out_.clear();
    ScanFillParams p = Params(0.5);
    p.boundaryExcursions = c.excursions;
    p.sameLineLinks = c.sameLine;
    p.stayDown = c.stayDown;
    p.followBoundary = c.stayDown;
    p.descendingLines = c.descending;
    Fill(p);
    SCOPED_TRACE(testing::Message() << c.excursions << c.sameLine << c.stayDown << c.descending);
    EXPECT_GT(out_.count(), 14);
    CheckFillAgainstOracles(Elements(), {outer, island}, 0.5, -1.5);
  }
}

// A pass stops taking segments at 10,000 points; the next pass starts at the next free segment,
// reached by a rapid, and no segment is lost.
TEST_F(ZigZagLink, LongPassIsSplitAtTheBufferLimit) {
  AddPolygon(NewLoop(), RectLoop(0, 0, 2, 3000, true));
  Fill(Params(0.5));  // 6000 lines, two points each
  int32_t rapids = 0, segments = 0;
  for (const CFeature& f : Elements()) {
    const int32_t type = f.type;
    if (type == kFeatRapid) ++rapids;
    // The two ends come from different sides, each a few units in the last place off the line.
    else if (std::fabs(f.start().y - f.end().y) < 1e-9 && std::fabs(f.start().x - f.end().x) > 1) ++segments;
  }
  EXPECT_EQ(rapids, 1);
  EXPECT_EQ(segments, 6000);
}

TEST_F(ZigZagLink, PassStartingOnAMarkedElementIsClassOne) {
  CPath& loop = NewLoop();
  AddPolygon(loop, RectLoop(0, 0, 6, 3, true));
  CFeature f;
  loop.get(3, f);  // the left side, on which the first crossing lies
  f.set_nibble(0, 1, false);
  loop.put(3, f);
  Fill(Params(1));
  ASSERT_GT(out_.count(), 1);
  CFeature first, second;
  out_.get(0, first);
  out_.get(1, second);
  EXPECT_EQ(first.nibble(0), 1);
  EXPECT_EQ(second.nibble(0), -1);
  EXPECT_NEAR(first.start().x, 0, 1e-12);
}

TEST_F(ZigZagLink, OpenLoopGetsNoPassThroughItsOddLines) {
  CPath& loop = NewLoop();
  loop.append(Line({0, 0, 0}, {4, 0, 0}));
  loop.append(Line({4, 0, 0}, {4, 3, 0}));
  loop.append(Line({4, 3, 0}, {0, 3, 0}));
  Fill(Params(1));
  EXPECT_EQ(out_.count(), 0);
}

}  // namespace
