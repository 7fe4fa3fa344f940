// The form-tool sweep: outlines of round, diamond and concave tools swept along a closed profile
// and an open toolpath, checked against an independent Boost.Geometry model; the open profile;
// and the path tools the sweep works with.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "platform/events.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/formtool/form_tool_segments.h"
#include "toolpaths/formtool/form_tool_sweep.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/tests/formtool/sweep_oracle.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

namespace {

using formtest::Ring;
using formtool::PlanLength;
constexpr double kPi = 3.14159265358979323846;

// One element of a test outline: a line, or an arc about c from angle a0 to a1 (degrees).
struct Elem {
  bool arc = false;
  TPt3d a, b;  // line ends
  TPt3d c;
  double r = 0, a0 = 0, a1 = 0;
};
Elem Ln(TPt3d a, TPt3d b) { return Elem{false, a, b, {}, 0, 0, 0}; }
Elem Ac(TPt3d c, double r, double a0, double a1) { return Elem{true, {}, {}, c, r, a0, a1}; }

TPt3d ArcPt(const Elem& e, double deg) {
  return {e.c.x + e.r * std::cos(deg * kPi / 180), e.c.y + e.r * std::sin(deg * kPi / 180), 0};
}

CFeature ToFeature(const Elem& e) {
  CFeature f;
  if (!e.arc) {
    f = lathetest::L(e.a, e.b);
    return f;
  }
  f = lathetest::L(ArcPt(e, e.a0), ArcPt(e, e.a1));
  f.set_type(kFeatCircle);
  f.set_start(ArcPt(e, e.a0));
  f.trFeature::set_end(ArcPt(e, e.a1));
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = e.r;
  c.centre[0] = e.c.x;
  c.centre[1] = e.c.y;
  c.centre[2] = 0;
  c.direction = e.a1 > e.a0 ? 1 : 0;
  return f;
}

void Fill(CPath& p, const std::vector<Elem>& elems) {
  p.clear();
  for (const Elem& e : elems) p.append(ToFeature(e));
}

// The points of the outline, arcs sampled finely (the last point of each element left to the
// next one).
Ring Points(const std::vector<Elem>& elems) {
  Ring out;
  for (const Elem& e : elems) {
    if (!e.arc) {
      out.push_back(e.a);
      continue;
    }
    const int n = std::max(8, int(std::fabs(e.a1 - e.a0) / 2));
    for (int k = 0; k < n; ++k) out.push_back(ArcPt(e, e.a0 + (e.a1 - e.a0) * k / n));
  }
  return out;
}

Ring Polyline(const std::vector<Elem>& elems) {
  Ring out = Points(elems);
  const Elem& last = elems.back();
  out.push_back(last.arc ? ArcPt(last, last.a1) : last.b);
  return out;
}

// The open path closed as the sweep closes it: back along a copy offset by d to the given side
// (1 right of the direction of travel, else left).
Ring StripLoop(const Ring& path, double d, int side) {
  Ring back;
  const size_t n = path.size();
  for (size_t k = 0; k < n; ++k) {
    TPt3d t0 = k > 0 ? path[k] - path[k - 1] : path[1] - path[0];
    TPt3d t1 = k + 1 < n ? path[k + 1] - path[k] : t0;
    t0.normalize(1, 1e-15);
    t1.normalize(1, 1e-15);
    TPt3d nrm0 = side == 1 ? TPt3d{t0.y, -t0.x, 0} : TPt3d{-t0.y, t0.x, 0};
    TPt3d nrm1 = side == 1 ? TPt3d{t1.y, -t1.x, 0} : TPt3d{-t1.y, t1.x, 0};
    TPt3d m = nrm0 + nrm1;
    m.normalize(1, 1e-15);
    const double c = Dot(m, nrm0);
    back.push_back(path[k] + (d / c) * m);
  }
  Ring loop = path;
  for (size_t k = n; k-- > 0;) loop.push_back(back[k]);
  return loop;
}

double Perimeter(const std::vector<Ring>& rings) {
  double p = 0;
  for (const Ring& r : rings)
    for (size_t k = 0; k < r.size(); ++k) {
      const TPt3d d = r[(k + 1) % r.size()] - r[k];
      p += std::hypot(d.x, d.y);
    }
  return p;
}

// ---- The tools ----

// A round insert of radius 0.25 whose lowest point is the reference point.
std::vector<Elem> RoundInsert() { return {Ac({0, 0.25, 0}, 0.25, -90, 270)}; }

// An 80 degree diamond standing on its nose (radius 0.03), sides 0.5, the nose's lowest point the
// reference point.
std::vector<Elem> DiamondInsert() {
  const double al = 40 * kPi / 180, rn = 0.03, len = 0.5;
  const TPt3d u1{std::sin(al), std::cos(al), 0}, u2{-std::sin(al), std::cos(al), 0};
  const TPt3d c0{0, rn / std::sin(al), 0};
  const TPt3d down{0, c0.y - rn, 0};
  const TPt3d p1 = Dot(c0, u1) * u1 - down, p2 = Dot(c0, u2) * u2 - down;
  const TPt3d a = len * u1 - down, top = len * u1 + len * u2 - down, b = len * u2 - down;
  return {Ln(p1, a), Ln(a, top), Ln(top, b), Ln(b, p2), Ac(c0 - down, rn, 220, 320)};
}

// A U-shaped form tool, open at the top: three rectangles.
std::vector<Elem> FormTool() {
  const std::vector<TPt3d> p = {{-0.3, 0, 0}, {0.3, 0, 0},  {0.3, 0.5, 0},  {0.1, 0.5, 0},
                                {0.1, 0.2, 0}, {-0.1, 0.2, 0}, {-0.1, 0.5, 0}, {-0.3, 0.5, 0}};
  std::vector<Elem> out;
  for (size_t k = 0; k < p.size(); ++k) out.push_back(Ln(p[k], p[(k + 1) % p.size()]));
  return out;
}
std::vector<Ring> FormToolPieces() {
  return {{{-0.3, 0, 0}, {0.3, 0, 0}, {0.3, 0.2, 0}, {-0.3, 0.2, 0}},
          {{-0.3, 0.2, 0}, {-0.1, 0.2, 0}, {-0.1, 0.5, 0}, {-0.3, 0.5, 0}},
          {{0.1, 0.2, 0}, {0.3, 0.2, 0}, {0.3, 0.5, 0}, {0.1, 0.5, 0}}};
}

// ---- The paths ----

// A counter-clockwise closed profile with a step (an inner corner), a bump and a chamfer; the
// tool sweeps it from outside, its right.
std::vector<Elem> ClosedProfile() {
  return {Ln({0, 0, 0}, {4, 0, 0}),     Ln({4, 0, 0}, {4, 1, 0}),   Ln({4, 1, 0}, {2.5, 1, 0}),
          Ln({2.5, 1, 0}, {2.5, 1.5, 0}), Ac({2, 1.5, 0}, 0.5, 0, 180), Ln({1.5, 1.5, 0}, {0.5, 1.5, 0}),
          Ln({0.5, 1.5, 0}, {0, 1, 0}),  Ln({0, 1, 0}, {0, 0, 0})};
}

// An open toolpath along +X with a chamfer down into a groove; the tool lies above it, its left.
std::vector<Elem> OpenPath() {
  return {Ln({0, 1.2, 0}, {1.5, 1.2, 0}), Ln({1.5, 1.2, 0}, {2, 0.8, 0}), Ac({2.5, 0.8, 0}, 0.5, 180, 360),
          Ln({3, 0.8, 0}, {4, 0.8, 0})};
}

class FormSweep : public lathetest::LatheRgnTest {
 protected:
  void SetUp() override {
    LatheRgnTest::SetUp();
    wasInch_ = PartUnitsInches();
    SetPartUnits(true);
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    SetPartUnits(wasInch_);
    LatheRgnTest::TearDown();
  }
  bool wasInch_ = true;
};

TEST_F(FormSweep, TheSweptRegionMatchesTheModel) {
  struct Case {
    const char* name;
    std::vector<Elem> tool;
    std::vector<Ring> pieces;  // empty: the tool's own outline is convex
    std::vector<Elem> path;
    bool closed;
    bool convex;
  };
  const std::vector<Ring> hull = {{{-0.3, 0, 0}, {0.3, 0, 0}, {0.3, 0.5, 0}, {-0.3, 0.5, 0}}};
  const std::vector<Elem> rectangle = {Ln({0, 0, 0}, {0.4, 0, 0}), Ln({0.4, 0, 0}, {0.4, 0.2, 0}),
                                       Ln({0.4, 0.2, 0}, {0, 0.2, 0}), Ln({0, 0.2, 0}, {0, 0, 0})};
  const Case cases[] = {
      {"round insert, closed profile", RoundInsert(), {}, ClosedProfile(), true, false},
      {"round insert, open toolpath", RoundInsert(), {}, OpenPath(), false, false},
      {"diamond insert, closed profile", DiamondInsert(), {}, ClosedProfile(), true, false},
      {"diamond insert, open toolpath", DiamondInsert(), {}, OpenPath(), false, false},
      {"form tool, closed profile", FormTool(), FormToolPieces(), ClosedProfile(), true, false},
      {"form tool, open toolpath", FormTool(), FormToolPieces(), OpenPath(), false, false},
      {"form tool as its hull, closed profile", FormTool(), hull, ClosedProfile(), true, true},
      {"form tool as its hull, open toolpath", FormTool(), hull, OpenPath(), false, true},
      {"rectangle along a slanted line", rectangle, {}, {Ln({0, 1, 0}, {3, 2.5, 0})}, false, false},
  };
  const double tolerance = 0.002;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchPath shape, tool;
    const std::vector<Elem>& path = c.path;
    Fill(shape.p, path);
    Fill(tool.p, c.tool);
    const uint32_t side = c.closed ? 1 : 0;
    FormToolSweep sweep(shape.p, tool.p, false, side, 0, tolerance, c.convex);
    CPathRgn out(1, 0);
    ASSERT_TRUE(sweep.Build(out));
    ASSERT_EQ(out.shape_count(), 1);
    EXPECT_EQ(lathetest::Orientation(out, 0), 1);  // in the region's direction
    const std::vector<Ring> rings = lathetest::RegionOutlines(out, 720);
    const Ring loop = c.closed ? Points(path) : StripLoop(Polyline(path), 0.001, 1);
    const std::vector<Ring> pieces = c.pieces.empty() ? std::vector<Ring>{Points(c.tool)} : c.pieces;
    const formtest::SweepMismatch m = formtest::CompareSweep(loop, pieces, rings);
    EXPECT_GT(m.oracle, 0.5);
    EXPECT_LE(m.difference, sweep.tolerance() * Perimeter(rings)) << m.oracle << " " << m.measured;
  }
}

// With the profile flag on an open path only the profile on the tool side comes back, between
// the path's ends, with its arcs: the mirrored round insert's reference point rides on the path
// where it is straight, and the groove and the corner come back as arcs of the right circles.
TEST_F(FormSweep, AnOpenPathWithTheProfileFlagGivesTheToolSideProfile) {
  ScratchPath shape, tool;
  Fill(shape.p, OpenPath());
  Fill(tool.p, RoundInsert());
  FormToolSweep sweep(shape.p, tool.p, true, 0, 0, 0.002, false);
  CPathRgn out(1, 0);
  ASSERT_TRUE(sweep.Build(out));
  EXPECT_FALSE(sweep.closed());
  ASSERT_EQ(out.shape_count(), 1);
  std::vector<CFeature> prof;
  CFeature f;
  for (int32_t i = out.shapes()[0].first; i <= out.shapes()[0].last; ++i)
    if (out.path()->get(i, f) && IsPathMotionType(f.type)) prof.push_back(f);
  ASSERT_FALSE(prof.empty());
  const double tol = 2 * sweep.tolerance();
  EXPECT_NEAR(prof.front().start().x, 0, tol);
  EXPECT_NEAR(prof.front().start().y, 1.2, tol);
  EXPECT_NEAR(prof.back().end().x, 4, tol);
  EXPECT_NEAR(prof.back().end().y, 0.8, tol);
  bool groove = false, corner = false;
  for (size_t k = 0; k < prof.size(); ++k) {
    const CFeature& g = prof[k];
    EXPECT_NE(g.nibble(0), 1) << k;  // no closing edge
    if (k > 0) {
      EXPECT_NEAR(PlanLength(g.start() - prof[k - 1].end()), 0, 1e-6) << k;
    }
    if (g.type != kFeatCircle) continue;
    const TPt3d c = FeatureCentre(g);
    const double r = g.u.std_feat.feat_type.acircle.radius;
    // The groove: the disc centres run on the groove circle moved down by the radius.
    if (std::fabs(c.x - 2.5) < tol && std::fabs(c.y - 0.55) < tol && std::fabs(r - 0.25) < tol) groove = true;
    // The corner at the top of the chamfer: rounded about the disc's centre there.
    if (std::fabs(c.x - 1.5) < tol && std::fabs(c.y - 0.95) < tol && std::fabs(r - 0.25) < tol) corner = true;
  }
  EXPECT_TRUE(groove);
  EXPECT_TRUE(corner);
  // Where the path is straight the profile is the path itself.
  for (const CFeature& g : prof) {
    if (g.type == kFeatLine && g.start().x < 1.4) {
      EXPECT_NEAR(g.start().y, 1.2, tol);
    }
  }
}

TEST_F(FormSweep, NothingToSweepEmptiesTheRegion) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    ScratchPath shape, tool;
    if (which == 0) Fill(tool.p, RoundInsert());
    if (which == 1) Fill(shape.p, OpenPath());
    CPathRgn out(1, 0);
    lathetest::AddRect(out, 0, 0, 1, 1);
    FormToolSweep sweep(shape.p, tool.p, false, 0, 0, 0.002, false);
    EXPECT_FALSE(sweep.Build(out));
    EXPECT_EQ(out.shape_count(), 0);
  }
}

// Sweeping a region shape by shape: every shape is swept with the tool as it was handed in, though
// each sweep mirrors its own copy for a profile.
TEST_F(FormSweep, EveryShapeOfARegionIsSweptWithTheToolAsHandedIn) {
  const std::vector<Elem> tool = {Ln({0, 0, 0}, {0.6, 0, 0}), Ln({0.6, 0, 0}, {0, 0.4, 0}), Ln({0, 0.4, 0}, {0, 0, 0})};
  auto triangle = [](double dx) {
    return std::vector<Elem>{Ln({dx, 0, 0}, {dx + 2, 0, 0}), Ln({dx + 2, 0, 0}, {dx, 1.5, 0}),
                             Ln({dx, 1.5, 0}, {dx, 0, 0})};
  };
  // One shape alone, with or without the mirror.
  auto alone = [&](double dx, bool mirror) {
    ScratchPath shape, t;
    Fill(shape.p, triangle(dx));
    Fill(t.p, tool);
    FormToolSweep sweep(shape.p, t.p, mirror, 1, 0, 0.002, false);
    CPathRgn out(1, 0);
    EXPECT_TRUE(sweep.Build(out));
    return lathetest::RegionArea(out);
  };
  const double mirrored = alone(0, true) + alone(10, true);
  ASSERT_GT(std::fabs(alone(0, true) - alone(0, false)), 0.1);  // the mirror shows in the area

  CPathRgn src(1, 0);
  for (double dx : {0.0, 10.0}) {
    src.begin_shape(true, true);
    for (const Elem& e : triangle(dx)) src.add(ToFeature(e));
    ASSERT_TRUE(src.end_shape());
  }
  ScratchPath t;
  Fill(t.p, tool);
  FormSweepParams params;
  params.same_side = 1;
  params.side = 1;
  params.tolerance = 0.002;
  CPathRgn out(1, 0);
  SweepRgnShapes(src, t.p, params, out);
  ASSERT_EQ(out.shape_count(), 2);
  EXPECT_NEAR(lathetest::RegionArea(out), mirrored, 1e-6);
  // The caller's outline is left as it was.
  ScratchPath before;
  Fill(before.p, tool);
  EXPECT_EQ(t.p.count(), before.p.count());
}

// A round insert whose reference point is its centre, around a square from outside: the outline
// is the square offset by the radius (within the chords' depth), every corner point on the
// insert's circle about the square's corner (chords of the insert's arc).
TEST_F(FormSweep, ARoundInsertOffsetsAClosedContourByItsRadius) {
  const double r = 0.25;
  ScratchPath shape, tool;
  Fill(shape.p, {Ln({0, 0, 0}, {2, 0, 0}), Ln({2, 0, 0}, {2, 2, 0}), Ln({2, 2, 0}, {0, 2, 0}), Ln({0, 2, 0}, {0, 0, 0})});
  Fill(tool.p, {Ac({0, 0, 0}, r, 0, 360)});
  FormToolSweep sweep(shape.p, tool.p, false, 1, 0, 0.002, false);
  CPathRgn out(1, 0);
  ASSERT_TRUE(sweep.Build(out));
  ASSERT_EQ(out.shape_count(), 1);
  CFeature f;
  int corners = 0;
  for (int32_t i = out.shapes()[0].first; i <= out.shapes()[0].last; ++i) {
    ASSERT_TRUE(out.path()->get(i, f));
    const TPt3d v = f.start();
    // Distance from the square [0, 2] x [0, 2], seen from outside.
    const double dx = std::max({0.0, -v.x, v.x - 2}), dy = std::max({0.0, -v.y, v.y - 2});
    // Within the chords' depth inside the circle; the corner points on it.
    const double d = std::hypot(dx, dy);
    EXPECT_LE(d, r + 1e-9) << v.x << " " << v.y;
    EXPECT_GE(d, r - sweep.tolerance()) << v.x << " " << v.y;
    if (dx > 1e-9 && dy > 1e-9) {
      EXPECT_NEAR(d, r, 1e-9) << v.x << " " << v.y;
      ++corners;
    }
  }
  EXPECT_GE(corners, 4);  // the corners are chords, not arcs or sharp points
  const double exact = 4 + 4 * 2 * r + kPi * r * r;
  EXPECT_LT(lathetest::RegionArea(out), exact);
  EXPECT_GT(lathetest::RegionArea(out), exact - sweep.tolerance() * (8 + 2 * kPi * r));
}

TEST_F(FormSweep, AUserStopEmptiesTheRegionAndPutsThePollingBack) {
  ScratchPath shape, tool;
  Fill(shape.p, ClosedProfile());
  Fill(tool.p, RoundInsert());
  CPathRgn out(1, 0);
  lathetest::AddRect(out, 0, 0, 1, 1);
  ASSERT_EQ(gPollAbort, 0);
  const LoopSourceHooks hooks = GetLoopSourceHooks();
  gNextAbortPollTick = 0;
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, ::Point{0, 0}, cmdKey}), noErr);
  FormToolSweep sweep(shape.p, tool.p, false, 1, 0, 0.002, false);
  EXPECT_FALSE(sweep.Build(out));
  EXPECT_EQ(out.shape_count(), 0);
  EXPECT_EQ(gPollAbort, 0);
  EXPECT_EQ(GetLoopSourceHooks().locate, hooks.locate);
}

}  // namespace
