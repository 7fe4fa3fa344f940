/*
 * Turns palette panels, entity labels and spreadsheet references into positions and line or circle
 * geometry in the current CS, which the constructions then solve with. The readers return false
 * for an unusable entity, and their output counts only on true. Link mode is tested in the
 * two-input readers, so constructions that use them need no branch of their own for it.
 */
#include "geometry/constructions/constructions.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"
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
  // The type is tested before the slot is used, because a slot number alone does not tell a line
  // from a point or circle.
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
  out = CircleRecordGeo(c);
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

void ReadTwoRefs(GeoRef& first, GeoRef& second) {
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    first = in.ref1;
    second = in.ref2;
  } else {
    first = PaletteGeoRef(5);
    second = PaletteGeoRef(7);
  }
}

int32_t CreateConstructionPoint(const TPt3d& p, int32_t kind, bool draw) {
  trPoint pt{};
  pt.x = p.x;
  pt.y = p.y;
  pt.z = p.z;
  pt.kind = kind;
  pt.ref1 = pt.ref2 = kNoGeoRef;
  return CreatePoint(GetCurWG(), pt, false, draw);
}

PatternAbortPoll::PatternAbortPoll() : last_(TickCount()) {}

bool PatternAbortPoll::Stopped() {
  // The first check also waits 20 ticks from construction. Unsigned subtraction survives a wrap of
  // the counter: last 0xFFFFFFF0 and now 0x10 give 32 ticks.
  constexpr uint32_t kPollTicks = 20;
  const uint32_t now = TickCount();
  if (now - last_ < kPollTicks) return false;
  last_ = now;
  return CheckUserAbort(0);
}

bool ReadTwoPointInputs(GeoRef& r1, TPt3d& p1, GeoRef& r2, TPt3d& p2) {
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    r1 = in.ref1;
    r2 = in.ref2;
    // The second position is not read when the first fails. In link mode coordinate panels are not
    // consulted.
    return EntityStart(r1, p1) && EntityStart(r2, p2);
  }
  return ReadPointInput(4, 5, r1, p1) && ReadPointInput(6, 7, r2, p2);
}
