#pragma once
// Where a picked entity goes once the geometry window's click handling has one: the pick
// handling of the active palette tool state, and the shape spreadsheet's current cell. Their
// owners fill the hooks when they exist; an empty hook takes nothing.
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>

struct PickHandoverHooks {
  // A construction or selection tool takes the entity as its next input. point is null when
  // none goes with the pick; the two values name a profile element (-1 and -1: none).
  void (*toolStatePick)(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point,
                        int32_t value1, int32_t value2) = nullptr;
  // The spreadsheet (window 7) puts the entity's point or values into its current cell; shift
  // fills both coordinates of a point.
  void (*spreadsheetTakeEntity)(const GeoRef& ref, bool shift) = nullptr;
};
void SetPickHandoverHooks(const PickHandoverHooks& hooks);
const PickHandoverHooks& GetPickHandoverHooks();

void ToolStatePick(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point, int32_t value1,
                   int32_t value2);
void SpreadsheetTakeEntity(const GeoRef& ref, bool shift);
