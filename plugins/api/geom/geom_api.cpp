/*
 * Carries out the plug-in calls on the part's geometry, selection, workgroups and engraving
 * defaults. A packed id is turned into an entity of the current workgroup and checked before
 * anything is read or written, and the workgroup calls by number or list index check for an open
 * part first. Results go out through pointers, while the return value is 0, a yes/no answer or a
 * negative code whose meaning is particular to the call. Changes to entities mark the workgroup's
 * list as changed. The file keeps two pieces of state of its own: the shell's hooks, handed over
 * from outside, and the workgroup procedures plug-ins have registered.
 */
#include "plugins/api/geom/geom_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_rotary.h"
#include "exchange/text/engraving.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_transform.h"
#include "geometry/cs_find.h"
#include "geometry/entity_access.h"
#include "geometry/geo_attributes.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/select_list.h"
#include "geometry/selection_walks.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_queries.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "services/res_access.h"
#include "plugins/api/api_geo_queries.h"
#include "plugins/api/api_selection.h"
#include "plugins/api/api_shell_ui.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/cs/cs_api.h"
#include "toolkit/items/item_values.h"
#include "solids/selection/visible_solids.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "ui/framework/machine_popups.h"

namespace {

// Each hook is tested before it is called, so a hook left unset turns its step into nothing or,
// for interrogation groups, into a refusal.
ApiGeomHooks gHooks;

using WGProc = int32_t (*)(int32_t wg, intptr_t arg);
// Holds each procedure once, in order of registration. Once it is non-empty, CallPlugInWGProcs is
// installed in the store's row 0, so the list must not be filled by any other way than
// qv_SetWGCallBack.
std::vector<WGProc> gWGProcs;

// The kinds that can be walked through joins 1 and 2; holes, dimensions and texts are refused by
// the calls that read or set joins.
bool IsChainType(int32_t type) {
  return type == kGeoPoint || type == kGeoLine || type == kGeoCircle || type == kGeoCurve;
}

// The entity an id names in the current workgroup; false for an id that names none (id 0 and
// every negative id included).
bool Entity(int32_t id, GeoRef& out) {
  if (id <= 0) return false;
  out = UnpackGeoId(id);
  return IsValidGeo(out);
}

bool HasCurWG() { return GetCurWG() >= 1 && IsValidWG(GetCurWG()); }

// Without a usable current workgroup the count is 0 and the call still succeeds; a null out is
// accepted.
int32_t Count(int32_t (*count)(int16_t), int32_t* out) {
  const int32_t n = HasCurWG() ? count(GetCurWG()) : 0;
  if (out) *out = n;
  return 0;
}

// A workgroup number of the part (1 and up, in use).
bool PartWG(int32_t wg) { return wg >= 1 && wg <= INT16_MAX && IsValidWG(int16_t(wg)); }

// Workgroup list indices are 0-based at the interface, from 1 in the store.
int16_t WGAtIndex(int32_t index) {
  // With three workgroups, indices 0 to 2 read entries 1 to 3; index 3 gives -1, which the callers
  // turn into their own -2.
  if (index < 0 || index >= GetWGListCount()) return -1;
  return GetWGListEntry(int16_t(index + 1));
}

// State 1 is the hidden one that qv_SetWGVisible writes; both 0 and the 2 it writes for shown
// count as visible. A missing record is not visible.
bool WGVisible(int16_t wg) {
  const WGRec* r = GetWGRec(wg);
  return r && (r->displayState == 0 || r->displayState == 2);
}

// The walk of qv_GetOldGeoConnectList: appends through p from prev, n counting every entry.
// 1 at an open end, 2 back at the start (a closed chain), -1 when a join leads nowhere.
int32_t WalkChain(GeoRef prev, GeoRef p, const GeoRef& start, int32_t& n, int32_t capacity, int32_t* ids) {
  // Counting goes on past the capacity while storing stops: with room for 3 ids and a chain of 5,
  // three are stored and n ends at 5, so the caller learns the size it needs.
  auto put = [&](const GeoRef& r) {
    ++n;
    if (ids && n <= capacity) ids[n - 1] = PackGeoId(r);
  };
  // A chain has no more steps than entities: a damaged join cycle cannot spin for ever.
  const int32_t limit = 2 * (GetPointCount(false) + GetLineCount(false) + GetCircleCount(false) +
                             GetCurveCount(false)) + 4;
  // Each pass takes two entities, p and its neighbour q, and then moves on to the one beyond q. A
  // p out of range ends the loop as an open end.
  for (int32_t step = 0; step < limit && IsGeoRefInRange(p, false); ++step) {
    put(p);
    const GeoRef q = NextConnectedGeo(prev, p);
    if (!IsGeoRefInRange(q, false)) return -1;
    // This test must come before the one for the start: on the first pass prev is the start
    // itself, so turning back at an open end would otherwise be reported as a closed chain.
    if (q == prev) return 1;
    if (q == start) return 2;
    put(q);
    // The way onward is whichever join of q does not lead back to p, because joins have no fixed
    // direction along the chain.
    const GeoRef s = GetGeoConnect(q, 1);
    const GeoRef next = s == p ? GetGeoConnect(q, 2) : s;
    // A chain-end point names its one entity twice: the chain ends at it.
    if (next == p) return 1;
    prev = q;
    p = next;
  }
  // Reached when the next join is out of range or the step limit is used up; both are answered as
  // an open end.
  return 1;
}

// The first procedure to return non-zero stops the round, and its value goes back to the store;
// procedures registered after it are not called. The loop runs over a copy because a growing
// vector would invalidate the iterators.
int32_t CallPlugInWGProcs(int16_t wg, int32_t arg) {
  const auto procs = gWGProcs;  // a procedure may register another
  for (WGProc proc : procs) {
    if (const int32_t r = proc(wg, intptr_t(arg)); r != 0) return r;
  }
  return 0;
}

constexpr int16_t kActionsWindow = 2;
constexpr int16_t kWGWindowItem = 8;

}  // namespace

void SetApiGeomHooks(const ApiGeomHooks& hooks) { gHooks = hooks; }
const ApiGeomHooks& GetApiGeomHooks() { return gHooks; }

// Two negative answers with different meanings: -2 stands for every kind (selection kind 0), -1
// for a number that names no kind. Callers must test for -1 before using the result as a type.
int32_t GeoTypeOfSelKind(int32_t kind) {
  switch (kind) {
    case 0: return -2;
    case 1: return kGeoPoint;
    case 2: return kGeoLine;
    case 3: return kGeoCircle;
    case 4: return kGeoCurve;
    case 5: return kGeoDimension;
    case 6: return kGeoText;
    case 31: return kGeoHole;
    default: return -1;
  }
}

// ---- Counts and lists --------------------------------------------------------------------------

int32_t qv_GetNumPoints(int32_t* count) { return Count(CountLivePoints, count); }
int32_t qv_GetNumLines(int32_t* count) { return Count(CountLiveLines, count); }
int32_t qv_GetNumCircles(int32_t* count) { return Count(CountLiveCircles, count); }
int32_t qv_GetNumCurves(int32_t* count) { return Count(CountLiveCurves, count); }

// No length is passed, so ids must have room for as many entries as qv_GetNumPoints reports for
// the same workgroup.
int32_t qv_GetPointList(int32_t* ids) {
  if (ids && HasCurWG()) ListLiveGeoIds(kGeoPoint, ids);
  return 0;
}

int32_t qv_GetWALCount(int32_t* count) {
  if (count) *count = the_machine_def.wal_count();
  return 0;
}

// ---- Entities ----------------------------------------------------------------------------------

int32_t qv_GetNumGeoConnect(int32_t id, int32_t* count) {
  // Starts at 0 so that count is given a defined value even when the list call fails.
  int32_t n = 0;
  const int32_t r = qv_GetGeoConnectList(id, &n, nullptr);
  if (count) *count = n;
  return r;
}

// Not the opposite of qv_IsGeoFree. An entity given only a start join by qv_SetGeoConnect is not
// marked connected, yet it is not free either, so both calls answer 0 for it.
int32_t qv_IsGeoConnected(int32_t id) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (!IsChainType(r.type)) return -2;
  return GeoIsConnected(r) ? 1 : 0;
}

int32_t qv_IsGeoFree(int32_t id) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (!IsChainType(r.type)) return -2;
  return GetGeoConnect(r, 1) == kNoGeoRef && GetGeoConnect(r, 2) == kNoGeoRef ? 1 : 0;
}

// A terminator is a point at the end of a chain, whose two joins both name the same entity.
int32_t qv_IsGeoTerminator(int32_t id) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (r.type != kGeoPoint) return -2;
  return IsSelfJoinPoint(r) ? 1 : 0;
}

int32_t qv_GetOldGeoConnectList(int32_t id, int32_t* count, int32_t* ids) {
  GeoRef start;
  // Nothing to walk from: the caller's count and list stay as they were.
  if (!count || !Entity(id, start) || !IsChainType(start.type)) return -1;
  // On entry count is the room in ids, on success the length of the whole chain, which may be
  // larger. A negative room is taken as none.
  const int32_t capacity = std::max(*count, 0);
  int32_t n = 1;
  if (ids && capacity >= 1) ids[0] = id;
  // For a line between two end points, with join 1 leading to the first, the list grows to line,
  // first point; it is turned round to first point, line; the second walk then adds the second
  // point and count becomes 3.
  const int32_t forward = WalkChain(start, GetGeoConnect(start, 1), start, n, capacity, ids);
  if (forward < 0) return -1;
  // A closed chain is complete after one direction; walking the other join as well would list its
  // entities twice.
  if (forward == 2) {
    *count = n;
    return 0;
  }
  // A start that is itself the chain's end has only one way to go, and the forward walk has
  // already covered it.
  if (!IsSelfJoinPoint(start)) {
    // The forward part is turned round, so that the list runs from the far end to the start.
    if (ids && n <= capacity) std::reverse(ids, ids + n);
    if (WalkChain(start, GetGeoConnect(start, 2), start, n, capacity, ids) < 0) return -1;
  }
  *count = n;
  return 0;
}

int32_t qv_SetGeoAir(int32_t id, int32_t air) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  const int16_t wg = GetCurWG();
  // Air is stored as the absence of the mark: a non-zero value clears the mark bits and 0 sets the
  // mark.
  if (air != 0)
    ClearGeoMarkBits(wg, r, true);
  else
    SetGeoMarkBit(wg, r, true);
  MarkWGListChanged(wg, r.type);
  return 0;
}

int32_t qv_SetGeoHidden(int32_t id, int32_t hidden) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  SetGeoHidden(GetCurWG(), r, hidden != 0);
  return 0;
}

int32_t qv_SetGeoColor(int32_t id, int32_t colour) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (IsChainType(r.type))
    SetGeoColour(GetCurWG(), r, uint8_t(colour & 0xFF));
  else
    MarkWGListChanged(GetCurWG(), r.type);
  return 0;
}

int32_t qv_SetGeoAttrColor(int32_t id, const double* colour3) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (!colour3) return -2;
  // The copy takes the attribute's full size, so colour3 must point to three readable doubles.
  uint8_t value[kGeoColourAttrSize];
  std::memcpy(value, colour3, sizeof value);  // three doubles as the attribute stores them
  SetGeoColourAttr(r, value);
  return 0;
}

int32_t qv_SetGeoAttrLayer(int32_t id, const char* layer) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (!layer) return -2;
  SetGeoLayerAttr(r, layer);
  return 0;
}

int32_t qv_SetGeoLineFeedStatus(int32_t id, int32_t status) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (r.type != kGeoLine) return -2;
  trLine line;
  if (!GetLineRecord(r.slot, false, line)) return -1;
  // Only 1 switches feed on; any other status, 2 for instance, stores 0. The record is read first
  // and written back whole so that the line's other fields stay as they were.
  line.feed = status == 1 ? 1 : 0;
  PutLineRecord(r.slot, false, line);
  MarkWGListChanged(GetCurWG(), kGeoLine);
  return 0;
}

int32_t qv_SetGeoConnect(int32_t id, int32_t startId, int32_t endId) {
  GeoRef r;
  if (!Entity(id, r)) return -1;
  if (!IsChainType(r.type)) return -2;
  // An id of -1 means no join on that side and leaves the null reference in place; 0 or any other
  // id that names no entity is refused instead.
  GeoRef s = kNoGeoRef, e = kNoGeoRef;
  if (startId != -1 && !Entity(startId, s)) return -3;
  SetGeoConnect(r, s, 1);
  if (endId != -1 && !Entity(endId, e)) return -4;
  SetGeoConnect(r, e, 2);
  // Marked connected only when both sides were given; one join of -1 leaves the entity unmarked.
  SetGeoConnected(r, startId != -1 && endId != -1);
  // Comes after both joins are stored, since the curve is fitted to the points they name.
  if (r.type == kGeoCurve) FitCurveToEndPoints(r);
  MarkWGListChanged(GetCurWG(), r.type);
  return 0;
}

int32_t qv_SetGeoCS(int32_t id, int32_t cs, int32_t keepPosition) {
  GeoRef r;
  int32_t apiType = 0;
  if (!Entity(id, r) || qv_GetGeoType(id, &apiType) != 0) return -1;
  // An entity must name a CS that converts: a positive number the part does not use is refused
  // (machine-side numbers, negative, are the machine's to check).
  if (cs == 0 || cs > INT16_MAX || cs < INT16_MIN || (cs > 0 && !IsValidCS(int16_t(cs)))) return -1;
  if (keepPosition && !IsChainType(r.type)) return -2;
  const int16_t to = int16_t(cs);
  const int16_t from = GetGeoCS(r);
  // Nothing changes, so the list is not marked as changed either.
  if (from == to) return 0;
  // Without keepPosition only the CS number changes: the coordinates keep their values and the
  // entity moves in space with the new CS. With it, the coordinates are converted and the entity
  // stays where it is.
  if (!keepPosition) {
    SetGeoCS(r, to);
  } else if (r.type == kGeoPoint) {
    trPoint p;
    if (GetPointInCS(r.slot, to, p)) PutPointRecord(r.slot, false, p);
  } else if (r.type == kGeoLine) {
    trLine l;
    if (GetLineInCS(r.slot, to, true, l)) PutLineRecord(r.slot, false, l);
  } else if (r.type == kGeoCircle) {
    trCircle c;
    if (GetCircleInCS(r.slot, to, c)) PutCircleRecord(r.slot, false, c);
  } else {
    const trMatrix* m = GetMatrixCSToCS(from, to, true);
    if (m) {
      // Copied because the pointer refers to storage this code does not own, which the calls that
      // follow could reuse.
      const trMatrix move = *m;
      SetGeoCS(r, to);
      TransformCurve(r, move);
    }
  }
  MarkWGListChanged(GetCurWG(), r.type);
  return 0;
}

// ---- Selection ---------------------------------------------------------------------------------

int32_t qv_GetNumGeoSel(int32_t kind, int32_t* count) {
  const int32_t type = GeoTypeOfSelKind(kind);
  if (type == -1) return -1;
  const CSelectList& list = GetGeoSelectList();
  const int32_t n = type == -2 ? list.Count() : list.CountOfKind(type);
  if (count) *count = n;
  return 0;
}

int32_t qv_ResetGeoSel(int32_t kind) {
  const int32_t type = GeoTypeOfSelKind(kind);
  if (type == -1) return -1;
  // Takes a copy of the selected entities as they are now; the selection itself is not altered.
  std::vector<GeoRef> snapshot;
  if (type == -2)
    GetGeoSelectList().CollectAll(snapshot);
  else
    GetGeoSelectList().CollectOfKind(type, snapshot);
  SetGeoSelSnapshot(std::move(snapshot));
  return 0;
}

int32_t qv_RemoveGeoSel(int32_t id, int32_t redraw) {
  const GeoRef r = id > 0 ? UnpackGeoId(id) : kNoGeoRef;
  CSelectList& list = GetGeoSelectList();
  // Membership in the selection decides, not whether the entity is still valid in the workgroup.
  // On success the answer is that of the process update.
  if (id <= 0 || !list.Contains(r)) return -1;
  list.Remove(r, redraw != 0);
  return qv_UpdateProcessesFromSelection();
}

int32_t qv_SetGeoSelectionMode(int32_t mode) {
  SetGeoSelectionMode(mode);
  return 0;
}

int32_t qv_SetGeomCallBack(int32_t row, void (*proc)(void* arg)) {
  if (row != 0 && row != 1) return -1;
  SetGeomCallback(row, proc);
  return 0;
}

// ---- Workgroups --------------------------------------------------------------------------------

int32_t qv_GetWGCount(int32_t* count) {
  if (!ApiPartOpen()) return -1;
  if (count) *count = GetWGListCount();
  return 0;
}

// Turns a position in the list, from 0, into a workgroup number, which is what the calls taking wg
// expect. The two are not interchangeable.
int32_t qv_GetWGNumber(int32_t index, int32_t* wg) {
  if (!ApiPartOpen()) return -1;
  const int16_t n = WGAtIndex(index);
  if (n < 0) return -2;
  if (wg) *wg = n;
  return 0;
}

int32_t qv_GetWGName(int32_t wg, char* name256) {
  // Emptied before any check, so every failure leaves a terminated empty string.
  if (name256) name256[0] = '\0';
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  if (name256) GetWGName(int16_t(wg), name256, true, false);
  return 0;
}

int32_t qv_SetWGName(int32_t wg, const char* name) {
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg) || !name) return -2;
  // The block holds the 10-character number prefix, at most 245 characters and the NUL.
  char text[246];
  // A name of 300 characters is cut to 245; strnlen reads no further than that, so a longer text
  // does no harm.
  const size_t n = strnlen(name, sizeof text - 1);
  std::memcpy(text, name, n);
  text[n] = '\0';
  SetWGName(int16_t(wg), text, false);
  return 0;
}

// Takes a list index, unlike qv_GetWGVisible, which takes the workgroup number.
int32_t qv_GetWGVis(int32_t index, int32_t* visible) {
  if (visible) *visible = 0;
  if (!ApiPartOpen()) return -1;
  const int16_t wg = WGAtIndex(index);
  if (wg < 0 || !PartWG(wg)) return -2;
  if (visible) *visible = WGVisible(wg) ? 1 : 0;
  return 0;
}

int32_t qv_GetWGVisible(int32_t wg, uint8_t* visible) {
  if (visible) *visible = 0;
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  if (visible) *visible = WGVisible(int16_t(wg)) ? 1 : 0;
  return 0;
}

int32_t qv_SetWGVisible(int32_t wg, uint8_t visible) {
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  // The current workgroup is always shown.
  if (wg == GetCurWG()) return visible ? 0 : -1;
  GetWGRec(int16_t(wg))->displayState = visible ? 2 : 1;
  return 0;
}

int32_t qv_NewWG(int32_t* wg) {
  if (!ApiPartOpen()) return -1;
  const int16_t n = NewWorkgroup(nullptr);
  if (n < 1) return -1;
  if (wg) *wg = n;
  return 0;
}

int32_t qv_SetCurWG(int32_t wg) {
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  if (!SetCurWG(int16_t(wg))) return -3;
  return 0;
}

int32_t qv_GetWGStockNum(int32_t* wg) {
  if (wg) *wg = -1;
  if (!ApiPartOpen()) return -1;
  if (!wg) return -2;
  // The first stock workgroup in list order wins when there are several; with none, wg stays at -1
  // and the answer is -3.
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t n = GetWGListEntry(i);
    const WGRec* r = GetWGRec(n);
    if (r && r->inUse && r->role == 1) {
      *wg = n;
      return 0;
    }
  }
  return -3;
}

int32_t qv_WGStockNum(int32_t* wg) { return qv_GetWGStockNum(wg); }

int32_t qv_GetWGInfoI(int32_t wg, int32_t field, int32_t* value) {
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  if (field < 0 || field > 4) return -3;
  const WGRec* r = GetWGRec(int16_t(wg));
  // A field that does not apply still hands out a fallback, -1 or 0, along with its code: field 1
  // of a geometry workgroup gives -1 and code -4. The early returns, field 4 outside a lathe part
  // among them, leave value untouched.
  int32_t v = 0;
  int32_t code = 0;
  switch (field) {
    case 0: v = r->role; break;
    case 1:
      if (r->role != 0 && !LathePart()) v = r->info1;
      else v = -1, code = -4;
      break;
    case 2:
      if (r->role == 0 && UseMachineAxisOption()) v = r->info2;
      else v = 0, code = -6;
      break;
    case 3:
      if (r->role != 0) v = r->info3;
      else v = -1, code = -7;
      break;
    case 4:
      if (!LathePart()) return -5;
      v = GetWGWorkpiece(int16_t(wg));
      break;
  }
  if (value) *value = v;
  return code;
}

int32_t qv_SetWGInfoI(int32_t wg, int32_t field, int32_t value) {
  if (!ApiPartOpen()) return -1;
  if (!PartWG(wg)) return -2;
  if (field < 0 || field > 4) return -3;
  WGRec* r = GetWGRec(int16_t(wg));
  switch (field) {
    case 0:
      // Only geometry (0) and stock (1) workgroups are read anywhere.
      if (value != 0 && value != 1) return -3;
      // The role is stored before the paths are reset, as it decides which workgroups count as
      // stock.
      r->role = value;
      ResetWorkpiecePaths();
      return 0;
    case 1:
      if (r->role == 0 || LathePart()) return -4;
      if (value < 0 || value > 2) return -3;
      r->info1 = value;
      ResetWorkpiecePaths();
      return 0;
    case 2:
      if (r->role != 0 || !UseMachineAxisOption()) return -6;
      r->info2 = value != 0 ? 1 : 0;
      return 0;
    case 3:
      if (r->role == 0) return -7;
      r->info3 = value != 0 ? 1 : 0;
      // Only a stock workgroup's setting calls for the work piece paths to be reset.
      if (r->role == 1) ResetWorkpiecePaths();
      return 0;
    default: {
      if (!LathePart()) return -5;
      if (!WPExists(value)) return -8;
      const int32_t oldWP = GetWGWorkpiece(int16_t(wg));
      // The record holds a CS number rather than a work piece number, so the CS that matches the
      // piece's standard XY one is looked up and stored.
      CSMatchRec match;
      FindCSLikeCS(match, WPStdCS(value, kStdXY), 1);
      if (match.cs > 0) {
        // The record is fetched anew after the lookups instead of relying on the earlier pointer.
        if (WGRec* again = GetWGRec(int16_t(wg))) again->workpiece = match.cs;
      }
      const int32_t newWP = GetWGWorkpiece(int16_t(wg));
      // The stock has left one work piece and joined another, so both need their paths reset; an
      // old number of 0 or less names no piece and is skipped.
      if (newWP != oldWP) {
        if (oldWP > 0) ResetWPStockPaths(oldWP);
        ResetWPStockPaths(newWP);
      }
      return 0;
    }
  }
}

int32_t qv_UpdateWGWindow(void) {
  const ApiShellUiHooks& shell = GetApiShellUiHooks();
  // Toggling twice leaves the item as it was but brings the window up afresh; an item that is off
  // is left alone.
  if (TKGetItemValue(kActionsWindow, kWGWindowItem) != 0 && shell.toggleActionsItem) {
    shell.toggleActionsItem(kWGWindowItem);
    shell.toggleActionsItem(kWGWindowItem);
  }
  if (const auto draw = GetApiCSHooks().drawCSWGLabel) draw(true, false, false);
  // This also runs the procedures plug-ins registered through qv_SetWGCallBack.
  CallWGCallbacks(0, GetCurWG(), 0);
  return 0;
}

int32_t qv_SetWGCallBack(int32_t row, int32_t (*proc)(int32_t wg, intptr_t arg)) {
  if (row != 0) return -1;
  if (!proc) return 0;
  // The store's rows call back with a 16-bit workgroup and a 32-bit argument: one procedure of
  // ours stands for every plug-in's, in the order they came.
  if (gWGProcs.empty()) SetWGCallback(0, CallPlugInWGProcs);
  // Registering the same procedure again succeeds but keeps its first place, so it is called once
  // per event.
  if (std::find(gWGProcs.begin(), gWGProcs.end(), proc) == gWGProcs.end()) gWGProcs.push_back(proc);
  return 0;
}

// ---- Engraving ---------------------------------------------------------------------------------

int32_t qv_SetEngraveData(const qv_EngraveData* data) {
  // Runs before the checks, so even a call with null or refused data primes the window.
  if (gHooks.primeEngravingWindow) gHooks.primeEngravingWindow();
  if (!data) return -1;
  if (data->justification < 1 || data->justification > 3) return -2;
  if (data->anchor < 1 || data->anchor > 9) return -3;
  // The interface numbers the arc modes differently from the store: 1 stays 1, 2 becomes 0 and 3
  // becomes 2.
  int32_t arc = 0;
  switch (data->arcMode) {
    case 1: arc = 1; break;
    case 2: arc = 0; break;
    case 3: arc = 2; break;
    default: return -4;
  }
  if (data->direction < 1 || data->direction > 4) return -5;
  if (data->lineOrder < 1 || data->lineOrder > 2) return -6;
  if (refnums.defaultRefNum <= 0) return -11;
  EngravingParams p;
  // Starts from the stored defaults so that parameters the plug-in's block does not carry survive
  // the save. Nothing is written before every check has passed.
  GetEngravingDefaults(&p);
  const size_t n = strnlen(data->fontName, sizeof data->fontName - 1);
  // Cleared first so that no tail of a longer former name remains behind a shorter one.
  std::memset(p.fontName, 0, sizeof p.fontName);
  std::memcpy(p.fontName, data->fontName, n);
  p.height = data->height;
  for (int i = 0; i < 3; ++i) p.base[i] = data->base[i];
  // The interface counts these choices from 1 and the store from 0: anchor 9 is saved as 8.
  p.justification = data->justification - 1;
  p.anchor = data->anchor - 1;
  p.angle = data->angle;
  p.arcRadius = data->arcRadius;
  p.charSpacing = data->charSpacing;
  p.wordSpacing = data->wordSpacing;
  p.lineSpacing = data->lineSpacing;
  p.arcMode = arc;
  p.direction = data->direction - 1;
  p.lineOrder = data->lineOrder - 1;
  SaveEngravingDefaults(p);
  return 0;
}

int32_t qv_SetInterrogGroup(int32_t window, int32_t group, intptr_t handle) {
  // Only the outside modules' windows have groups; a number past them is no window.
  if (window < 234 || window > 333 || !gHooks.addInterrogGroupWindow) return -3;
  // The hook's own answer is passed back unchanged.
  return gHooks.addInterrogGroupWindow(window, group, handle);
}

int32_t qv_SelectAllGeometry(void) {
  // With no geometry window, or during a modal interaction, nothing is selected and the call still
  // answers 0.
  if (!GetWindowOfNumber(kGeoWindowNumber)) return 0;
  if (gHooks.modalInteraction && gHooks.modalInteraction()) return 0;
  const int16_t wg = GetCurWG();
  // Deleted and hidden entities are left out, judged in the workgroup that was current when the
  // call began.
  const GeoRefPredicate shown = [wg](const GeoRef& r) { return IsGeoNotDeleted(wg, r) && !IsGeoHidden(wg, r); };
  bool draw = false;
  // What the display toolbar shows: geometry (item 5), annotations (14), solids (6).
  if (GetDisplayBarItem(5) != 0)
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve, kGeoHole}) SelectGeoOfTypeIf(type, draw, shown);
  if (GetDisplayBarItem(14) != 0)
    for (int32_t type : {kGeoDimension, kGeoText}) SelectGeoOfTypeIf(type, draw, shown);
  if (GetDisplayBarItem(6) != 0) SelectAllVisibleSolids();
  // One repaint after all kinds are in; the hook is told last, when the selection is complete.
  RefreshGeoWindow(false, nullptr);
  if (gHooks.selectionChanged) gHooks.selectionChanged();
  return 0;
}
