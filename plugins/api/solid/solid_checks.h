#pragma once
// The two checks every solid export makes of a solid number, and the compact and whole forms of
// a face, edge or vertex id. Solid numbers index the solid table of the current workgroup's
// solid group.
#include <cstdint>

#include "solids/bi/body_interface.h"

namespace apisolid {

// 1 to the slot count, whatever the status (deleted slots included).
bool InRange(int32_t solid);
// In range and live (status 0).
bool Valid(int32_t solid);
// The solid's body is a facet body and the API does not handle facet bodies.
bool FacetRefused(int32_t solid);
// The entity of the solid's body with that whole id (a view that names nothing when it has none).
CBiEntity EntityOf(int32_t solid, uint64_t id);
uint64_t WholeOf(int32_t packed);
inline uint64_t WholeOf(const CBiEntity& e) { return uint64_t(e.id()); }
int32_t PackedOf(const CBiEntity& e);

}  // namespace apisolid
