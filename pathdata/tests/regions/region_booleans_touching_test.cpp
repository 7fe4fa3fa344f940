// Region booleans of loops that share stretches: two cut regions of a lathe roughing run, one
// lying against the other along an arc and a line that agree to a few billionths, and a third
// arc that is part of the other's. The results are measured against Boost.Geometry with the
// arcs flattened.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/tests/offsets/clipper_support.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using namespace boostrgn;

// One element of a fixture loop: a line, or an arc with its centre, radius and direction
// (1 counter-clockwise).
struct Elem {
  bool arc;
  double x0, y0, x1, y1;
  double cx = 0, cy = 0, r = 0;
  int dir = 0;
};

std::vector<CFeature> Chain(const std::vector<Elem>& elems) {
  std::vector<CFeature> out;
  for (const Elem& e : elems) {
    const TPt3d s{e.x0, e.y0, 0}, t{e.x1, e.y1, 0};
    out.push_back(e.arc ? MakeArcFeature(s, t, TPt3d{e.cx, e.cy, 0}, e.r, e.dir)
                        : readtest::Line(s, t));
  }
  return out;
}

CPathRgn ClockwiseRegion(const std::vector<Elem>& elems) {
  CPathRgn r(0, 0);
  r.begin_shape(true, true);
  for (const CFeature& f : Chain(elems)) r.add(f);
  r.end_shape();
  return r;
}

// Arcs are flattened within this chord error; the areas compared then differ by about it times
// the loops' length.
constexpr double kChord = 1e-5;
constexpr double kAreaTol = 1e-4;

BMulti ToBoost(CPathRgn& r) { return boostrgn::ToBoost(r, kChord); }


// The region cut so far: the nose's sweep round a short climb.
const std::vector<Elem> kCutSoFar = {
    {false, 0.58780545272299101, 0.96000000000202046, 0.58780545272299101, 0.96800000000202047},
    {true, 0.58780545272299101, 0.96800000000202047, 0.60923819614179864, 1.0139626692233372,
     0.64780545272299095, 0.96800000263619845, 0.059999999999999998, 0},
    {false, 0.60923819614179864, 1.0139626692233372, 0.71036024488772542, 1.0988141430299354},
    {true, 0.71036024488772542, 1.0988141430299354, 0.78749475805011004, 1.0988141430299354,
     0.74892750146891773, 1.0528514764427965, 0.059999999999999998, 0},
    {false, 0.78749475805011004, 1.0988141430299354, 0.88861680679603683, 1.0139626692233372},
    {true, 0.88861680679603683, 1.0139626692233372, 0.91004955021484446, 0.96800000000202047,
     0.85004955021484452, 0.96800000263619845, 0.059999999999999998, 0},
    {false, 0.91004955021484446, 0.96800000000202047, 0.91004955021484446, 0.96000000000202046},
    {true, 0.91004955021484446, 0.96000000000202046, 0.88861680679603683, 0.91403733078070393,
     0.85004955021484463, 0.95999999736784269, 0.059999999999999998, 0},
    {false, 0.88861680679603683, 0.91403733078070393, 0.78749475805011004, 0.82918585697410585},
    {true, 0.78749475805011004, 0.82918585697410585, 0.71036024488772542, 0.82918585697410574,
     0.74892750146891762, 0.87514852356124451, 0.059999999999999998, 0},
    {false, 0.71036024488772542, 0.82918585697410574, 0.60923819614179864, 0.91403733078070382},
    {true, 0.60923819614179864, 0.91403733078070382, 0.58780545272299101, 0.96000000000202046,
     0.64780545272299106, 0.95999999736784258, 0.059999999999999998, 0},
};

// The next pass's sweep: its top right corner runs along the climb's arc and line.
const std::vector<Elem> kNextPass = {
    {false, 0.74892750146900622, 0.82314852619542245, -0.9668779512539849, 0.82314852619289269},
    {true, -0.9668779512539849, 0.82314852619289269, -1.0054452104694436, 0.83718585960575398,
     -0.96687795388825126, 0.88314852619289275, 0.059999999999999998, 0},
    {false, -1.0054452104694436, 0.83718585960575398, -1.1065672592153704, 0.92203733341235206},
    {true, -1.1065672592153704, 0.92203733341235206, -1.1065672592153701, 1.0139626665866295,
     -1.0680000026341778, 0.96799999999949071, 0.059999999999999998, 0},
    {false, -1.1065672592153701, 1.0139626665866295, -1.0054452104694434, 1.0988141403932277},
    {true, -1.0054452104694434, 1.0988141403932277, -0.96687795125416165, 1.1128514738060888,
     -0.96687795388825104, 1.052851473806089, 0.059999999999999998, 0},
    {false, -0.96687795125416165, 1.1128514738060888, 0.74892750146882925, 1.1128514738086186},
    {true, 0.74892750146882925, 1.1128514738086186, 0.78749476068428803, 1.0988141403957574,
     0.74892750410309572, 1.0528514738086188, 0.059999999999999998, 0},
    {false, 0.78749476068428803, 1.0988141403957574, 0.88861680943021482, 1.0139626665891592},
    {true, 0.88861680943021482, 1.0139626665891592, 0.88861680943021493, 0.92203733341488181,
     0.85004955284902262, 0.96800000000202047, 0.059999999999999998, 0},
    {false, 0.88861680943021493, 0.92203733341488181, 0.78749476068428814, 0.83718585960828373},
    {true, 0.78749476068428814, 0.83718585960828373, 0.74892750146900622, 0.82314852619542245,
     0.74892750410309572, 0.88314852619542228, 0.059999999999999998, 0},
};

// A part document for the paths, at the accuracy the cut regions were made with.
class TouchingRegionBooleans : public readtest::PathDocFixture {};
constexpr double kAccuracy = 0.00005;


// Every boolean of a and b: no fallback, closed loops, the area Boost.Geometry finds.
void ExpectBooleansAgreeWithBoost(CPathRgn& a, CPathRgn& b) {
  const BMulti ba = ToBoost(a), bb = ToBoost(b);
  for (const auto& c : kOps) {
    SCOPED_TRACE(c.name);
    RgnBoolStatus status;
    CPathRgn out;
    BMulti want;
    RunBoolean(c.op, a, b, ba, bb, out, want, status);
    EXPECT_EQ(status.error, 0);
    EXPECT_TRUE(LoopsClosed(out));
    BMulti mismatch;
    SymDifference(ToBoost(out), want, mismatch);
    EXPECT_LT(bg::area(mismatch), kAreaTol)
        << "ours " << bg::area(ToBoost(out)) << " Boost " << bg::area(want);
  }
}

TEST_F(TouchingRegionBooleans, CutRegionsSharingAnArcAndALineAgreeWithBoost) {
  XAccuracyScope accuracy(kAccuracy);
  CPathRgn a = ClockwiseRegion(kCutSoFar), b = ClockwiseRegion(kNextPass);
  ExpectBooleansAgreeWithBoost(a, b);
}

// A bar with a rounded corner, clockwise.
std::vector<Elem> RoundedBar(double cornerX, double cornerY, double r) {
  return {
      {false, -1, cornerY + r, cornerX, cornerY + r},
      {true, cornerX, cornerY + r, cornerX + r, cornerY, cornerX, cornerY, r, 0},
      {false, cornerX + r, cornerY, cornerX + r, -0.5},
      {false, cornerX + r, -0.5, -1, -0.5},
      {false, -1, -0.5, -1, cornerY + r},
  };
}

// A disc of radius r about (cx, cy) in two clockwise halves, the first starting at angle a0
// (degrees).
std::vector<Elem> Disc(double cx, double cy, double r, double a0) {
  const double k = cliptest::kPi / 180.0;
  const double x0 = cx + r * std::cos(a0 * k), y0 = cy + r * std::sin(a0 * k);
  const double x1 = cx - r * std::cos(a0 * k), y1 = cy - r * std::sin(a0 * k);
  return {{true, x0, y0, x1, y1, cx, cy, r, 0}, {true, x1, y1, x0, y0, cx, cy, r, 0}};
}

// The disc lies in the bar's corner, along its rounded corner and touching its two straight sides
// where it parts from them: the centres a few billionths apart, a few hundred-millionths apart
// (the disc then meets a side twice, further apart along it than the tolerance), or not at all,
// and the disc's own joints at a touching point, inside the shared arc or elsewhere.
TEST_F(TouchingRegionBooleans, ADiscInARoundedCornerAgreesWithBoost) {
  XAccuracyScope accuracy(kAccuracy);
  const struct {
    const char* name;
    double dx, dy;  // the disc's centre off the corner's
    double a0;      // where the disc's halves meet
  } cases[] = {
      {"same centre, joints at the touching points", 0, 0, 0},
      {"same centre, joints inside the shared arc", 0, 0, 45},
      {"centre a hair outwards", 2.6e-9, 2.6e-9, 30},
      {"centre a hair inwards", -2.6e-9, -2.6e-9, 30},
      {"centre a hair along, joints at the touching points", 2.6e-9, -2.6e-9, 90},
      {"centre a hair along, joints elsewhere", -2.6e-9, 2.6e-9, 200},
      {"centre a few hundred-millionths inwards", -2e-8, -2e-8, 30},
      {"centre a few hundred-millionths outwards", 2e-8, 2e-8, 30},
      {"centre a few hundred-millionths inwards, joints at the touching points", -2e-8, -2e-8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn a = ClockwiseRegion(Disc(0.7 + c.dx, 0.7 + c.dy, 0.3, c.a0));
    CPathRgn b = ClockwiseRegion(RoundedBar(0.7, 0.7, 0.3));
    ExpectBooleansAgreeWithBoost(a, b);
  }
}

}  // namespace
