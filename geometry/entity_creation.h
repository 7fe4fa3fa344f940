#pragma once
// Entity creation: the defaults of new records.
#include "geometry/entity_records.h"

void InitPointRec(trPoint& rec, int32_t joined, int32_t kind, const GeoRef& ref1,
                  const GeoRef& ref2);
void InitLineRec(trLine& rec, uint8_t joined, int32_t kind, const GeoRef& startJoin,
                 const GeoRef& endJoin, const GeoRef& ref3, const GeoRef& ref4);
