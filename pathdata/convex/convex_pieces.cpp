#include "pathdata/convex/convex_pieces.h"

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/path_reader.h"

void PathToPolygon(CLoopReader& reader, int32_t normalSide, double tolerance, Polygon& out) {
  out.clear();
  CFeature f;
  std::vector<ParamPoint> pts;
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
      v.kind = 1;
      out.push_back(v);
    }
  }
}

int32_t SplitConvex(const Polygon& poly, std::vector<Polygon>& out) { return SplitPolygonConvex(poly, out); }

void PolygonToPath(const Polygon& poly, CPath& path) { WritePolygonPath(poly, path); }
