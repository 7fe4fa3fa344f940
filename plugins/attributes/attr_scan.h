#pragma once
// The scans over the part's things that carry attributes: the packed ids of a workgroup's
// entities, the records of 2-D entities and of solid entities, and the removal of definitions
// from 2-D entities' lists.
#include <cstdint>
#include <vector>

#include "plugins/attributes/uatr.hpp"
#include "solids/bi/body_interface.h"

// The packed ids (index x 20 + type) of the entities of one type in workgroup wg that are not
// in a deleted state: types 0, 1, 2, 5 by slot from 1, dimensions (14) and texts (15) by index
// from 0; nothing for any other type. The workgroup must be the current one for the slot types.
void ListWGGeoIds(std::vector<int32_t>& out, int16_t wg, int32_t type);
// A record per id that is taken: every id with empty defs, else the ids whose list holds one of
// the definitions (numbers below 0 are never found).
void CollectGeometryGeoss(const std::vector<int32_t>& defs, const std::vector<int32_t>& ids, UATR::GeosTable& out);
// One record for a body (kind GEOS_BODY, entity ignored), a face or an edge of solid s; false
// when the thing is not taken. The visited thing is left with an attribute list.
bool MakeSolidGeos(const std::vector<int32_t>& defs, int32_t kind, const CBiEntity& entity, int32_t solid,
                   UATR::Geos& out);
void RemoveDefsFromGeoIds(const std::vector<int32_t>& defs, const std::vector<int32_t>& ids);

// The resource texts of the scans' progress titles.
constexpr int32_t kScanProgressText = 31;    // "Getting Attributed Geometry"
constexpr int32_t kRemoveProgressText = 21;  // "Removing User Attributes"
