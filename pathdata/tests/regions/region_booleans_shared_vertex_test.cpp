// Region booleans where several loops pass through one vertex: a triangle and two triangles of
// the other region that touch each other only at the triangle's corner, each crossing it there.
// The walk arrives at that corner along one loop of the pair and must turn onto the next one
// there. The results are measured against Boost.Geometry.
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
#include "pathdata/tests/regions/boost_regions.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using namespace boostrgn;

using Loop = LineLoop;

class SharedVertexRegionBooleans : public readtest::PathDocFixture {};

// Every boolean of a and b: no fallback, closed loops, the area Boost.Geometry finds. The walk
// may keep to either loop where they lie within the accuracy of each other, so the areas agree
// to the accuracy times the loops' length: the smallest whole piece of the thin wedges is twenty
// times that.
void ExpectBooleansAgreeWithBoost(CPathRgn& a, CPathRgn& b) {
  const BMulti ba = ToBoost(a, 1e-6), bb = ToBoost(b, 1e-6);
  const double tol = xAccuracy * (bg::perimeter(ba) + bg::perimeter(bb));
  for (const auto& c : kOps) {
    SCOPED_TRACE(c.name);
    RgnBoolStatus status;
    CPathRgn out;
    BMulti want;
    RunBoolean(c.op, a, b, ba, bb, out, want, status);
    EXPECT_EQ(status.error, 0);
    EXPECT_TRUE(LoopsClosed(out));
    BMulti mismatch;
    SymDifference(ToBoost(out, 1e-6), want, mismatch);
    EXPECT_LT(bg::area(mismatch), tol)
        << "ours " << bg::area(ToBoost(out, 1e-6)) << " Boost " << bg::area(want);
  }
}

TEST_F(SharedVertexRegionBooleans, TwoLoopsCrossingALoopAtItsCornerAgreeWithBoost) {
  const struct {
    const char* name;
    double accuracy;
    Loop a;
    std::vector<Loop> b;
  } cases[] = {
      // Wide wedges from the corner (0, 0): b's first crosses a's lower side, its second a's
      // upper side, and each crosses a's loop at the corner itself.
      {"wide wedges",
       1e-6,
       {{0, 0}, {4, 1}, {1, 4}},
       {{{0, 0}, {3, -1}, {2.5, 2}}, {{0, 0}, {2, 4}, {-1, 3}}}},
      // Images of three facets of a milled block spun about its axis: thin wedges from one
      // corner, b's first along a's lower side within a few ten-thousandths of a radian, b's two
      // a ten-thousandth of a radian apart.
      {"thin facet images",
       5e-8,
       {{0.0016342146554961801, -0.024746861606786678},
        {0, -0.025000000000000001},
        {0.0082359864609315991, -0.023870417059846692}},
       {{{0, -0.025000000000000001},
         {0.0083053950220346451, -0.023861360995269292},
         {0.001661079004406929, -0.024763720377950691}},
        {{0, -0.025000000000000001},
         {0.014599639805965126, -0.022920509754793948},
         {0.0016221822006627917, -0.02473772923818672}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XAccuracyScope accuracy(c.accuracy);
    CPathRgn a = LineLoopRegion({c.a}), b = LineLoopRegion(c.b);
    {
      SCOPED_TRACE("one loop first");
      ExpectBooleansAgreeWithBoost(a, b);
    }
    {
      SCOPED_TRACE("two loops first");
      ExpectBooleansAgreeWithBoost(b, a);
    }
  }
}

// Two loops meeting at a corner of each, within a few nanometres, one's side along the other's
// up to that corner and the sides after it leaving a fiftieth of a radian apart, so that they
// cross again a little more than the accuracy past it (two facet images of a milled block spun
// about its axis). The side the loops part to is the one up to that crossing, however the corner
// is reached: along the sides they share or at the corner itself.
TEST_F(SharedVertexRegionBooleans, LoopsPartingAtASharedCornerAndCrossingJustPastItAgreeWithBoost) {
  XAccuracyScope accuracy(5e-8);
  const Loop a{{0.032544263353421234, -0.022057367276179882},
               {0.032679383117198944, -0.022023788301868678},
               {0.032679005855989068, -0.0092214246344426761}};
  const Loop b{{0.03267497665490425, -0.022024878948081306},
               {0.032679384584471512, -0.022023787288775392},
               {0.03240852017378807, -0.00938139080581025}};
  CPathRgn ra = LineLoopRegion({a}), rb = LineLoopRegion({b});
  {
    SCOPED_TRACE("a first");
    ExpectBooleansAgreeWithBoost(ra, rb);
  }
  {
    SCOPED_TRACE("b first");
    ExpectBooleansAgreeWithBoost(rb, ra);
  }
}

// Two loops with a corner each a little more than the accuracy apart but within it by x and by y
// (two facet images of a turned part spun about its axis, the corners of one facet's edge met
// from its two sides). Every loop of every boolean is closed exactly: each element starts where
// the one before it ends, as the next boolean reads the loop, and the areas are Boost's.
TEST_F(SharedVertexRegionBooleans, CornersApartByLessThanTheAccuracyEachWayGiveClosedLoops) {
  XAccuracyScope accuracy(2.5e-8);
  const Loop a{{0.072059520180675199, 0.017174839004849753},
               {0.072060448651525125, 0.017177160198913344},
               {0.070881650769579502, 0.01764867591080278}};
  const Loop b{{0.071468970491000802, 0.017411085409495566},
               {0.072060458409208092, 0.017177184739436302},
               {0.071469898961203579, 0.017413406603818012}};
  CPathRgn ra = LineLoopRegion({a}), rb = LineLoopRegion({b});
  ExpectBooleansAgreeWithBoost(ra, rb);
  const BMulti ba = ToBoost(ra, 1e-6), bb = ToBoost(rb, 1e-6);
  for (const auto& c : kOps) {
    SCOPED_TRACE(c.name);
    RgnBoolStatus status;
    CPathRgn out;
    BMulti want;
    RunBoolean(c.op, ra, rb, ba, bb, out, want, status);
    for (int32_t i = 0; i < out.shape_count(); ++i) {
      const std::vector<CFeature> chain = ShapeChain(out, i);
      for (size_t k = 0; k < chain.size(); ++k) {
        const TPt3d e = chain[k].end(), s = chain[(k + 1) % chain.size()].start();
        EXPECT_EQ(std::hypot(e.x - s.x, e.y - s.y), 0.0) << "loop " << i << " after element " << k;
      }
    }
  }
}

}  // namespace
