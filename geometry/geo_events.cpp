/*
 * Keeps lists of callbacks for geometry and solid events, one row per event number, and runs a row
 * when its event is raised. It also reverses arcs, switches the feed flag of lines and picks a
 * construction code from counts of selected entities. The record changes follow one path: read the
 * record, alter it, put it back, then mark the current workgroup's list as changed.
 */
#include "geometry/geo_events.h"

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<GeomCallback> gGeom[kGeomEventRows];
std::vector<GeomCallback> gSolid[kSolidEventRows];
int gDepth = 0;

bool Add(std::vector<GeomCallback>* rows, int32_t n, int32_t event, GeomCallback fn) {
  if (event < 0 || event >= n || !fn) return false;
  auto& row = rows[event];
  // A function is kept once per event; registering it again still returns true.
  if (std::find(row.begin(), row.end(), fn) == row.end()) row.push_back(fn);
  return true;
}

bool Remove(std::vector<GeomCallback>* rows, int32_t n, int32_t event, GeomCallback fn) {
  if (event < 0 || event >= n || !fn) return false;
  auto& row = rows[event];
  auto it = std::find(row.begin(), row.end(), fn);
  // Clearing a function that was not registered changes nothing and also returns true.
  if (it != row.end()) row.erase(it);
  return true;
}

void Run(const std::vector<GeomCallback>& row, void* arg) {
  if (row.empty()) return;
  // Iterating the row itself would break when a callback changes it. A callback cleared during the
  // run is still called this time.
  const auto copy = row;  // a callback may register or clear
  // A counter rather than a flag, since a callback may raise another event and the outer run must
  // still count as active afterwards.
  ++gDepth;
  for (GeomCallback fn : copy) fn(arg);
  --gDepth;
}

}  // namespace

bool SetGeomCallback(int32_t e, GeomCallback fn) { return Add(gGeom, kGeomEventRows, e, fn); }
bool ClearGeomCallback(int32_t e, GeomCallback fn) { return Remove(gGeom, kGeomEventRows, e, fn); }
bool SetSolidCallback(int32_t e, GeomCallback fn) { return Add(gSolid, kSolidEventRows, e, fn); }
bool ClearSolidCallback(int32_t e, GeomCallback fn) {
  return Remove(gSolid, kSolidEventRows, e, fn);
}

void ClearAllGeomCallbacks() {
  for (auto& r : gGeom) r.clear();
  for (auto& r : gSolid) r.clear();
}

void CallGeomCallbacks(int16_t wg, const GeoRef& ref, int32_t event) {
  if (event < 0 || event >= kGeomEventRows) return;
  // The current workgroup is passed as 0. The array lives on the stack, so a callback must not
  // keep the pointer.
  int32_t arg[2] = {wg == GetCurWG() ? 0 : int32_t(wg), PackGeoId(ref)};
  Run(gGeom[event], arg);
}

void CallSolidCallbacks(int32_t solid, int32_t event) {
  if (event < 0 || event >= kSolidEventRows) return;
  // The solid is in the first element; the other seven are zero.
  int32_t arg[8] = {solid};
  Run(gSolid[event], arg);
}

bool InGeoCallback() { return gDepth > 0; }

bool ToggleArcDirection(const GeoRef& ref) {
  if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return false;
    // Any value other than 1 becomes 1.
    c.dir = c.dir == 1 ? 0 : 1;
    // A spreadsheet arc's kind changes along with its direction, in the pairs 5 and 7, 6 and 8, so
    // toggling twice restores the record.
    switch (c.sheetKind) {
      case 5: c.sheetKind = 7; break;
      case 7: c.sheetKind = 5; break;
      case 6: c.sheetKind = 8; break;
      case 8: c.sheetKind = 6; break;
      default: break;
    }
    PutCircleRecord(ref.slot, false, c);
    MarkWGListChanged(GetCurWG(), kGeoCircle);
    return true;
  }
  if (ref.type == kGeoCurve) return FlipClosedCurvePortion(ref);
  return false;
}

bool ToggleLineFeedStatus(const GeoRef& ref) {
  trLine l;
  if (ref.type != kGeoLine || !GetLineRecord(ref.slot, false, l)) return false;
  // Any non-zero feed becomes 0, and 0 becomes 1.
  l.feed = uint8_t(!l.feed);
  PutLineRecord(ref.slot, false, l);
  MarkWGListChanged(GetCurWG(), kGeoLine);
  return true;
}

// The first matching test wins, so the order of the tests sets the priority; 40 is the answer when
// no combination fits. Target 0 ignores p, target 1 ignores l and b, and target 2 ignores b.
int32_t SelectionConstructionCode(int32_t target, int32_t p, int32_t l, int32_t c, int32_t b) {
  switch (target) {
    case 0:
      if (l >= 2) return 4;
      if (l == 1) return c >= 1 ? 5 : (b >= 1 ? 36 : 40);
      if (c >= 2) return 6;
      if (c == 1) return b >= 1 ? 37 : 40;
      return b >= 2 ? 38 : 40;
    case 1:
      if (p >= 2) return 16;
      if (p == 1) return c >= 1 ? 17 : 40;
      return c >= 2 ? 18 : 40;
    case 2:
      // Three or more entities are caught here, so the tests below see at most two. With l = 1 and
      // c = 1 the result is 28, but adding p = 1 gives 23.
      if (l + c + p >= 3) return 23;
      if (l >= 2) return 27;
      if (l == 1) return c >= 1 ? 28 : (p >= 1 ? 25 : 40);
      if (c >= 2) return 29;
      if (c == 1) return p >= 1 ? 26 : 40;
      return p >= 2 ? 24 : 40;
    default:
      return 40;
  }
}
