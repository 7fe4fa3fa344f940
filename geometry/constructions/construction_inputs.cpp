#include "geometry/constructions/constructions.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "platform/menus.h"

bool EntityStart(const GeoRef& ref, TPt3d& pos) {
  if (!IsValidGeo(ref)) return false;
  double p[3];
  if (!GetGeoStartInCS(ref, GetCurCS(), p)) return false;
  pos = {p[0], p[1], p[2]};
  return true;
}

bool ReadPointInput(int16_t panel, int16_t item, GeoRef& ref, TPt3d& pos) {
  ref = kNoGeoRef;
  if (PalettePanelPoint(panel, pos)) return true;
  ref = PaletteGeoRef(item);
  return EntityStart(ref, pos);
}

bool ReadLineGeo(const GeoRef& ref, bool useJoins, trLineGeo& out) {
  if (ref.type != kGeoLine || !IsValidGeo(ref)) return false;
  trLine l;
  if (!GetLineInCS(ref.slot, GetCurCS(), useJoins, l)) return false;
  out = {{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}};
  return true;
}

bool ReadCircleGeo(const GeoRef& ref, trCircleGeo& out) {
  if (ref.type != kGeoCircle || !IsValidGeo(ref)) return false;
  trCircle c;
  if (!GetCircleInCS(ref.slot, GetCurCS(), c)) return false;
  out.start = {c.start[0], c.start[1], c.start[2]};
  out.end = {c.end[0], c.end[1], c.end[2]};
  out.radius = c.radius;
  out.centre = {c.centre[0], c.centre[1], c.centre[2]};
  out.direction = int32_t(c.dir);
  return true;
}

trCircleGeo ZeroCircle(const TPt3d& centre) {
  trCircleGeo c;
  c.start = c.end = c.centre = centre;
  c.radius = 0;
  c.direction = 0;
  return c;
}

void ShowPointEntities() {
  constexpr int16_t kViewMenu = 4, kPointItem = 14;
  MenuHandle view = GetMenuHandle(kViewMenu);
  if (!view) return;
  int16_t mark = noMark;
  GetItemMark(view, kPointItem, &mark);
  if (mark != checkMark) CheckItem(view, kPointItem, true);
}
