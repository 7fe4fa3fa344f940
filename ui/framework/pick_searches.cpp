#include "ui/framework/pick_searches.h"

#include "geometry/entity_access.h"
#include "geometry/select_list.h"

void PickGeoAtPoint(const GeoRef& ref, int32_t, bool extend, int32_t, Point) {
  CSelectList& sel = GetGeoSelectList();
  if (!extend) sel.Clear(true);
  if (IsValidGeo(ref) || ref.type == kGeoDimension || ref.type == kGeoText) sel.Add(ref, true);
}
