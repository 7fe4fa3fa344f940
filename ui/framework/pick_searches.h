#pragma once
// The geometry window's pick aperture, hit tests and searches live with the display's picking;
// the framework adds the selection of what a pick found.
#include "display/picking/hit_tests.h"
#include "display/picking/pick_records.h"
#include "display/picking/pick_scans.h"
#include "platform/quickdraw.h"

#include <cstdint>

// Selects the entity of a geometry, dimension or text pick as a click does: the selection is
// replaced, or with extend the entity is added to it.
void PickGeoAtPoint(const GeoRef& ref, int32_t one, bool extend, int32_t zero, Point local);
