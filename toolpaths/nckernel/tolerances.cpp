#include "toolpaths/nckernel/tolerances.h"

#include "geometry/plane_geom.h"

// Inch values until the first NC_SetTolerances of a run.
double NC_UnitScale = 1;
double NC_PointTol = 0.0001;
double NC_ZeroTol = 1e-9;
double NC_SmallTol = 1e-13;
double NC_TinyTol = 1e-19;
double NC_PointTolAbs = 0.0001;
double NC_ZeroTolAbs = 1e-9;
double NC_SqueezeTolAbs = 1e-13;
double NC_CosTol = 0.999;
double NC_CosTolFine = 0.999999999;

void NC_SetTolerances() {
  NC_UnitScale = PartUnitsInches() ? 1.0 : 25.4;
  NC_PointTol = 0.0001 * NC_UnitScale;
  NC_ZeroTol = 1e-9 * NC_UnitScale;
  NC_SmallTol = 1e-13 * NC_UnitScale;
  NC_TinyTol = 1e-19 * NC_UnitScale;
  NC_PointTolAbs = 0.0001;
  NC_ZeroTolAbs = 1e-9;
  NC_SqueezeTolAbs = 1e-13;
  NC_CosTol = 0.999;
  NC_CosTolFine = 0.999999999;
}
