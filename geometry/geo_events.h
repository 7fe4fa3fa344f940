#pragma once
// Geometry and solid events: the callback tables through which plug-ins and the program's own
// modules hear about entities and solids being added, deleted or rebuilt; and the small entity
// commands built on the records.
#include "geometry/georef.h"

#include <cstdint>

// Geometry events: 0 entity added to a workgroup, 1 entity about to be deleted. The argument
// points at two int32: the workgroup (0 when it is the current one) and the packed id.
// Solid events: 0 added, 1 removed, 2 body about to be replaced, 3 body replaced; the argument
// points at a block whose first int32 is the solid number (-1 all solids), the rest zero.
constexpr int32_t kGeomEventRows = 2;
constexpr int32_t kSolidEventRows = 4;
using GeomCallback = void (*)(void* arg);

// Register keeps one entry per function and row; clear closes the gap. Out-of-range rows and
// null functions are ignored (false).
bool SetGeomCallback(int32_t event, GeomCallback fn);
bool ClearGeomCallback(int32_t event, GeomCallback fn);
bool SetSolidCallback(int32_t event, GeomCallback fn);
bool ClearSolidCallback(int32_t event, GeomCallback fn);
void ClearAllGeomCallbacks();  // test and shutdown
void CallGeomCallbacks(int16_t wg, const GeoRef& ref, int32_t event);
void CallSolidCallbacks(int32_t solid, int32_t event);
// True while callbacks run.
bool InGeoCallback();

// Circle: direction 1 becomes 0, anything else 1, and the spreadsheet arc kinds 5/7 and 6/8 swap.
// A joined closed curve uses the other portion of its spline. False when nothing changed.
bool ToggleArcDirection(const GeoRef& ref);
// Line feed status negated.
bool ToggleLineFeedStatus(const GeoRef& ref);

// The construction command a selection of p points, l lines, c circles and b curves asks for,
// for target 0 (point), 1 (line) or 2 (circle); 40 none.
int32_t SelectionConstructionCode(int32_t target, int32_t p, int32_t l, int32_t c, int32_t b);
