/*
 * Reads the rotary linking tolerance afresh from the post definition and the part at each call.
 */
#include "post/output/output_state_queries.h"

#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "post/definition/post_tables.h"

double AbcTolerance() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!def || !def->formInfo.supportsABCToolpath) return 0;
  const double tol = def->formInfo.ABCTolerance;
  if (tol < 0) return GetPartMachiningTol();
  // 0.0254 mm gives 0.0254 * 39.37007874 / 1000 = 0.001 inch.
  return PartUnitsInches() ? tol * 39.37007874 / 1000.0 : tol;
}
