#pragma once
// The face-and-edge selection moved into the modeller around a modelling call: as the
// modeller's own selection of each body, or as a handle of body-interface ids.
#include <cstdint>

#include "platform/types.h"
#include "solids/selection/solid_list.h"

// Every body entry in turn (CSolidListBody::CollectBiIds); false.
bool CollectSolidListBiIds(CSolidList& list, int32_t kind, int32_t* count, Handle* ids);
// Every body entry in turn (CSolidListBody::SelectInModeller); false.
bool SelectSolidListInModeller(CSolidList& list, int32_t kind);
