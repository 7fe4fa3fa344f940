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
  // The normal of the element's own tangent at t, else of the chord from p to q.
  auto normalAt = [normalSide](const CFeature& e, double t, const TPt3d& p, const TPt3d& q) {
    TPt3d tan;
    if (!e.tangent_at(t, tan)) tan = q - p;
    tan.z = 0;
    if (!tan.normalize(1.0, 1e-15)) return TPt3d{0, 0, 0};
    return normalSide == 1 ? TPt3d{tan.y, -tan.x, 0} : TPt3d{-tan.y, tan.x, 0};
  };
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
      // a: the normal of the path leaving the vertex; b: of the path arriving at it. The
      // element's start compares the two; its inner points are kind 1.
      v.a = normalAt(f, pts[i].t, pts[i].pt, pts[i + 1].pt);
      if (i == 0) {
        v.b = haveArriving ? arriving : v.a;
        SetKind(v);
      } else {
        v.b = v.a;
        v.kind = 1;
      }
      out.push_back(v);
    }
    const size_t n = pts.size();
    arriving = normalAt(f, pts[n - 1].t, pts[n - 2].pt, pts[n - 1].pt);
    haveArriving = true;
  }
  // The first vertex arrives from the end of the last element.
  if (!out.empty()) {
    out.front().b = arriving;
    SetKind(out.front());
  }
}

int32_t SplitConvex(const Polygon& poly, std::vector<Polygon>& out) { return SplitPolygonConvex(poly, out); }

void PolygonToPath(const Polygon& poly, CPath& path) { WritePolygonPath(poly, path); }
