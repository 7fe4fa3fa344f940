/*
 * Answers whether a solid number may be used and converts between entities, whole ids and packed
 * ids for the solid exports.
 */
#include "plugins/api/solid/solid_checks.h"

#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "solids/table/solid_table.h"

namespace apisolid {

bool InRange(int32_t solid) { return solid >= 1 && solid <= SolidCount(); }

bool Valid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }

// Refuses only when both hold: handling is switched off and the solid is a facet body.
bool FacetRefused(int32_t solid) { return !ApiHandleFacetBodies() && IsFacetSolid(solid); }

CBiEntity EntityOf(int32_t solid, uint64_t id) { return CBiEntity(GetSolidBiId(solid), CBiId(id)); }

uint64_t WholeOf(int32_t packed) { return uint64_t(UnpackBodyId(packed)); }

int32_t PackedOf(const CBiEntity& e) { return PackBodyId(e.id()); }

}  // namespace apisolid
