#include "pathdata/convex/convex_pieces.h"

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/path_reader.h"

namespace {

// Two unit normals agree when their dot product is above the largest float below 1.
constexpr double kSameNormal = 0.99999994;

void SetKind(PolyVertex& v) { v.kind = (v.a.x * v.b.x + v.a.y * v.b.y + v.a.z * v.b.z) > kSameNormal ? 1 : 2; }

}  // namespace

void PathToPolygon(CLoopReader& reader, int32_t normalSide, double tolerance, Polygon& out) {
  out.clear();
  CFeature f;
  std::vector<ParamPoint> pts;
  TPt3d arriving{0, 0, 0};
  bool haveArriving = false;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsMoveElemKind(f.type) || f.type == kFeatDwell || f.type == kFeatPoint) continue;
    pts.clear();
    if (!StepFeatureToPoints(f, tolerance, pts) || pts.size() < 2) {
      pts.clear();
      pts.push_back({0, f.start()});
      pts.push_back({1, f.end()});
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      PolyVertex v;
      v.x = pts[i].pt.x;
      v.y = pts[i].pt.y;
      v.z = pts[i].pt.z;
      TPt3d t = pts[i + 1].pt - pts[i].pt;
      if (t.normalize(1.0, 1e-15)) v.a = normalSide == 1 ? TPt3d{t.y, -t.x, 0} : TPt3d{-t.y, t.x, 0};
      // a: the normal of the edge leaving the vertex; b: that of the edge arriving at it. The
      // inner points of an element's subdivision are kind 1; its start compares the two.
      v.b = haveArriving ? arriving : v.a;
      if (i == 0) SetKind(v);
      else v.kind = 1;
      arriving = v.a;
      haveArriving = true;
      out.push_back(v);
    }
  }
  // The first vertex arrives from the last edge.
  if (!out.empty()) {
    out.front().b = arriving;
    SetKind(out.front());
  }
}

int32_t SplitConvex(const Polygon& poly, std::vector<Polygon>& out) { return SplitPolygonConvex(poly, out); }

void PolygonToPath(const Polygon& poly, CPath& path) { WritePolygonPath(poly, path); }
