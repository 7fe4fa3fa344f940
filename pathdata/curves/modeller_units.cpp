#include "pathdata/curves/modeller_units.h"

#include "geometry/plane_geom.h"

static_assert(sizeof(TPt3d) == 3 * sizeof(double));

namespace {
bool gFixedScale = false;
}

void SetModellerFixedScale(bool fixed) { gFixedScale = fixed; }

double PartUnitsPerModellerUnit() {
  if (gFixedScale) return 1.0;
  return PartUnitsInches() ? 1.0 / 0.0254 : 1000.0;
}

void VectorFromModeller(double* v) {
  const double f = PartUnitsPerModellerUnit();
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}

void Pt3dToModeller(double* v) {
  const double f = 1.0 / PartUnitsPerModellerUnit();
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}
