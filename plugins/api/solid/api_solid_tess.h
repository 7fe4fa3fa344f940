#pragma once
// The tessellation services behind the exported face and lump tessellations: a record handed to
// the plug-in, filled by the modeller's tessellation of a face or a lump, or, for a facet body,
// by the body's own triangles. Codes as the exports give them (qv_plugin.h).
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// The record is handed out (in *out) before the tessellation runs, so a failed one still leaves
// the caller a record to free with qv_FreeTess. -1 for an invalid or deleted solid or a record
// that cannot be made.
int32_t TessellateSolidPart(int32_t solid, int32_t lump, int64_t face, int32_t kind, int32_t cs,
                            double tolerance, qv_tess_record** out, bool interpretCS);
// -2 no such face; -3 a lump index outside the body's lumps; -4 no facets where a transform was
// due; 0 otherwise. The facets are in part units in the chosen CS (left in the modeller's metres
// when the map from the modeller's coordinates into it is the identity).
int32_t TessellateModellerFace(int32_t solid, int32_t lump, int64_t face, int32_t kind, int32_t cs,
                               double tolerance, void** data, bool interpretCS);
// The facet body's triangles of the face (or of the whole body for face 0) in part units in the
// chosen CS, one index per corner; nothing attached when there are none. The reader's result.
int32_t TessellateFacetBody(int32_t solid, int64_t face, int32_t cs, qv_facet_body_tess** data, bool interpretCS);
