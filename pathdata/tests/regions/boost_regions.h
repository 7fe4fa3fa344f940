#pragma once
// Regions judged by Boost.Geometry: a region's loops as Boost polygons (arcs flattened within a
// chord error), and each region boolean run beside Boost's counterpart on the same operands.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/tests/offsets/clipper_support.h"
#include "pathdata/tests/readers_test_support.h"

namespace boostrgn {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;
using BMulti = bg::model::multi_polygon<BPoly>;

inline std::vector<CFeature> ShapeChain(CPathRgn& r, int32_t i) {
  const CPathShape& s = r.shapes()[size_t(i)];
  return readtest::PathElements(*r.path(), s.first, s.last);
}

inline BPoly ToBoost(const std::vector<CFeature>& chain, double chord) {
  BPoly p;
  for (const cliptest::Pt& q : cliptest::Flatten(chain, chord)) p.outer().push_back(BPt(q.x, q.y));
  bg::correct(p);
  return p;
}

// A region as Boost polygons: each outer loop followed by its islands.
inline BMulti ToBoost(CPathRgn& r, double chord) {
  BMulti out;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const BPoly p = ToBoost(ShapeChain(r, i), chord);
    if (r.shapes()[size_t(i)].outer || out.empty()) {
      out.push_back(p);
    } else {
      out.back().inners().push_back(p.outer());
      bg::correct(out.back());
    }
  }
  return out;
}

// Every loop closed: each element starts where the one before it ends.
inline bool LoopsClosed(CPathRgn& r) {
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const std::vector<CFeature> chain = ShapeChain(r, i);
    for (size_t k = 0; k < chain.size(); ++k)
      if (!SamePoint2d(chain[k].end(), chain[(k + 1) % chain.size()].start())) return false;
  }
  return true;
}

enum Op { kUnion, kIntersect, kSubtract, kSubtractOther };

// The four booleans by name, for tables over every operation.
struct NamedOp {
  const char* name;
  Op op;
};
inline constexpr NamedOp kOps[] = {
    {"union", kUnion}, {"intersection", kIntersect}, {"a less b", kSubtract}, {"b less a", kSubtractOther}};

// A counter-clockwise region of outer loops of lines through the points of each loop.
struct LoopPt {
  double x, y;
};
using LineLoop = std::vector<LoopPt>;
inline CPathRgn LineLoopRegion(const std::vector<LineLoop>& loops) {
  CPathRgn r(1, 0);
  r.ensure_path();
  for (const LineLoop& l : loops) {
    r.begin_shape(true, true);
    for (size_t i = 0; i < l.size(); ++i) {
      const LoopPt& p = l[i];
      const LoopPt& q = l[(i + 1) % l.size()];
      r.add(readtest::Line(TPt3d{p.x, p.y, 0}, TPt3d{q.x, q.y, 0}));
    }
    r.end_shape();
  }
  return r;
}

// One boolean of a and b, ours into out and Boost's of their polygons ba and bb into want.
// Boost's overlays are instantiated once, in boost_regions.cpp, for every test file.
void RunBoolean(Op op, CPathRgn& a, CPathRgn& b, const BMulti& ba, const BMulti& bb, CPathRgn& out, BMulti& want,
                RgnBoolStatus& status);
// Boost's symmetric difference of a and b into out.
void SymDifference(const BMulti& a, const BMulti& b, BMulti& out);

}  // namespace boostrgn
