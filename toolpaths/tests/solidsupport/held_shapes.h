#pragma once
// What the solid-machining support tests hand the code under test: the shapes of a process's
// geometry, held by the test and given out by a process-geometry builder; a surfacing parameter
// set with an allowance and a tolerance of its own for every kind of face; a solid of a body.
#include <memory>
#include <vector>

#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/surface_run.h"

namespace heldtest {

// The process geometry of the test: the shapes it was given, one closed chain each.
inline std::vector<std::vector<CFeature>> gShapes;
class ShapesHolder : public CProcGeo {
 public:
  int32_t GetCount() const override { return int32_t(gShapes.size()); }
  CPath& GetPath(int32_t i, CPath& path) override {
    for (const CFeature& f : gShapes[size_t(i)]) path.append(f);
    return path;
  }
};
// The builder: the held shapes as the primary geometry, no secondary.
inline void Holders(int16_t, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary = std::make_shared<ShapesHolder>();
  secondary = std::make_shared<CProcGeo>();
}

inline CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Tool radius 0.25; drive, check, stock and fixture faces each with an allowance and a tolerance
// that tell them apart.
inline SurfaceParams Params(int32_t mode = 3) {
  SurfaceParams p;
  p.toolRadius = 0.25;
  p.driveAllowance = 0.01, p.driveTolerance = 0.001;
  p.checkAllowance = 0.02, p.checkTolerance = 0.002;
  p.stockTolerance = 0.003;
  p.fixtureAllowance = 0.03, p.fixtureTolerance = 0.004;
  p.mode = mode;
  return p;
}

// A solid of the body in CS 1, of the solid type (0 part, 1 stock, 2 fixture, ...).
inline int32_t AddBody(CBiId body, int32_t type) {
  SolidRec r;
  r.bodyId = uint64_t(body);
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "s");
  SetSolidType(s, type);
  return s;
}

}  // namespace heldtest
