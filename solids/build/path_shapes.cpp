#include "solids/build/path_shapes.h"

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/store/path_reader.h"
#include "solids/bi/body_interface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A point of the current CS in cs, in metres.
CBiPoint ToModeller(TPt3d p, int16_t from, int16_t cs) {
  if (from != cs) TransformPosCS(p, from, cs, true);
  Pt3dToModeller(&p.x);
  return {p.x, p.y, p.z};
}
TPt3d VecTo(TPt3d v, int16_t from, int16_t cs) {
  if (from != cs) TransformVecCS(v, from, cs);
  return v;
}

}  // namespace

int32_t PathToModellerShapes(CLoopReader& reader, int32_t option, int16_t cs) {
  (void)(option & 0xFFFF);
  const int16_t from = GetCurCS();
  int32_t edges = 0;
  bool refused = BiShapeBegin() != 0;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsMoveElemKind(f.type) || f.type == kFeatDwell || f.type == kFeatPoint) continue;
    if (IsStraightKind(f)) {
      if (SamePoint3d(f.start(), f.end())) continue;
      refused |= BiShapeEdgeLine(ToModeller(f.start(), from, cs), ToModeller(f.end(), from, cs)) != 0;
      ++edges;
      continue;
    }
    Geom::Arc3D arc;
    if (IsCircleKind(f.type) && f.get_arc(arc) && arc.data().dstep == 0) {
      const Geom::Arc3D_POD& d = arc.data();
      TPt3d major = VecTo(d.rvec, from, cs);
      const TPt3d normal = VecTo(d.axis, from, cs);
      major = major * ModellerToFactor();
      refused |= BiShapeEdgeEllipse(ToModeller(d.cp, from, cs), CBiUnitVector(normal.x, normal.y, normal.z),
                                    CBiVector(major.x, major.y, major.z), 1.0, 0.0, d.angle * kPi / 180) != 0;
      ++edges;
      continue;
    }
    std::vector<TPt3d> pts;
    if (!f.step_points(xAccuracy, pts)) continue;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      if (SamePoint3d(pts[i], pts[i + 1])) continue;
      refused |= BiShapeEdgeLine(ToModeller(pts[i], from, cs), ToModeller(pts[i + 1], from, cs)) != 0;
      ++edges;
    }
  }
  refused |= BiShapeEnd() != 0;
  return refused ? -1 : edges;
}
