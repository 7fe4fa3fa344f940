#pragma once
// The surfacing benchmarks' part: a millimetre block with a dome on its top, built in the
// modeller's metres, and its faces as the surface model of a run.
#include <cstdint>

#include "solids/bi/body_interface.h"
#include "toolpaths/solidsupport/surface_model.h"

// A block of half width `half` from z `bottom` to 0 united with a sphere of radius `dome` about
// the origin; 0 when the modeller cannot build it.
inline CBiId MakeDomeBlock(double half, double bottom, double dome) {
  const double m = 0.001;
  const CBiId block = BiPrimitiveBlock(CBiPoint{-half * m, -half * m, bottom * m}, CBiPoint{half * m, half * m, 0});
  const CBiId sphere = BiPrimitiveSphere(CBiPoint{0, 0, 0}, dome * m);
  return BiBoolean(block, sphere, kBiUnion);
}

// Every face of the body in `model`, each boxed in part units and grown by the tool's reach
// `grow`, as the run gathers them: a line that misses the box cannot meet the face.
inline void AddBodyFacesToModel(CBiId part, double grow, SurfaceModel& model) {
  const double m = 0.001;
  CBiBody body(part);
  for (int i = 0; i < body.n_faces(); ++i) {
    FaceEntry e;
    e.face = body.face_n(i).entity();
    e.faceClass = 1;
    e.isSolidBody = 1;
    const CBiBBox b = body.face_n(i).precise_bbox();
    e.minX = b.minpnt.x / m - grow, e.minY = b.minpnt.y / m - grow;
    e.maxX = b.maxpnt.x / m + grow, e.maxY = b.maxpnt.y / m + grow;
    model.partList.Append(e);
  }
}
