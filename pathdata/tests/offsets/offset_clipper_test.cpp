// The offsetter against Clipper's offset of the flattened polygon, on random star-shaped
// polygons with arcs in inch and millimetre parts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/plane_geom.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/tests/offsets/clipper_support.h"

using namespace cliptest;
using namespace readtest;

namespace {

struct Unit {
  const char* name;
  double eps;   // the part's coincidence tolerance
  double size;  // inner radius of the stars
};

class OffsetVsClipper : public PathFixture {
 protected:
  std::vector<CFeature> Offset(const TestShape& s, double d, bool outwards, bool sharp) {
    path_.clear();
    for (const CFeature& f : s.chain) path_.append(f);
    CPath out;
    EXPECT_TRUE(out.open(2, -2));
    OffsetSettings set;
    set.distance = d;
    set.side = outwards ? 1 : 0;
    set.closed = 1;
    set.sharpCorners = sharp ? 1 : 0;
    CPathReader r(&path_);
    StampPathCopyWith(r, out, set, CNullStamper());
    std::vector<CFeature> got;
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i) {
      out.get(i, f);
      got.push_back(f);
    }
    out.close();
    return got;
  }
};


double ChainLength(const std::vector<CFeature>& chain) {
  double l = 0;
  for (const CFeature& f : chain) l += f.length();
  return l;
}

TEST_F(OffsetVsClipper, RandomStarsWithArcs) {
  const double t = 1e-4;
  // Stars of a few millimetres: the comparison samples every side at the bound, so its cost grows
  // with the perimeter over the tolerance, and these sizes still span hundreds of tolerances.
  const Unit units[] = {{"inch", 0.00005, 0.25}, {"mm", 0.00127, 5.0}};
  std::mt19937 rng(20261217);
  for (const Unit& u : units) {
    XAccuracyScope tol(u.eps);
    const double bound = 3 * t + 2 * u.eps;
    int done = 0;
    for (int attempt = 0; done < 6 && attempt < 2000; ++attempt) {
      const bool sharp = done >= 4;  // the last runs: lines only, sharp corners
      const bool convex = done == 3 || done == 5;
      TestShape s;
      if (!MakeShape(rng, u.size, !sharp, convex, s)) continue;
      ++done;
      for (bool outwards : {true, false}) {
        SCOPED_TRACE(testing::Message() << u.name << " shape " << done << (outwards ? " out" : " in") << (sharp ? " sharp" : " round"));
        double d = 0.5 * s.minHalfEdge / s.minCot;
        d = std::min(d, 0.5 * (outwards ? s.minInArc : s.minOutArc));
        d = std::min(d, 0.05 * u.size);
        const auto got = Offset(s, d, outwards, sharp);
        ASSERT_FALSE(got.empty());
        const Poly mine = Flatten(got, t);
        ClipperLib::ClipperOffset co(1e6, t * kScale);
        co.AddPath(ToClipper(Flatten(s.chain, t)), sharp ? ClipperLib::jtMiter : ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths sol;
        co.Execute(sol, (outwards ? d : -d) * kScale);
        ASSERT_EQ(sol.size(), 1u);
        const Poly theirs = FromClipper(sol[0]);
        const double h = Hausdorff(mine, theirs, bound, 10 * bound);
        EXPECT_LE(h, bound);
        EXPECT_LE(std::fabs(PolyArea(mine) - PolyArea(theirs)), bound * PolyPerimeter(mine));
        if (s.convex && outwards && !sharp) {
          const double A = ChainArea(s.chain), P = ChainLength(s.chain);
          const double want = A + P * d + kPi * d * d;
          EXPECT_NEAR(ChainArea(got), want, 1e-9 * want);
        }
      }
    }
    EXPECT_EQ(done, 6);
  }
}

}  // namespace
