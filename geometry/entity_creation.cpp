/*
 * Stores new points, lines, circles and curves in a workgroup's packed record arrays and keeps
 * each list's free-slot fields in step. The Create functions fill in default fields and go through
 * the Add functions, which encode the record and hand the bytes to Append; Append takes the lowest
 * free slot, calls Grow when none is left and moves the free-slot fields on with NextFree.
 * CreatePoint may then join the point to its construction references, and CreateCurve stores its
 * spline data in a second step that can undo the first. The solid-list and stock-fitting work goes
 * through hooks that do nothing until they are registered.
 */
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"

#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/geo_helpers.h"
#include "geometry/joins.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace lecodec;

namespace {

bool gReuseIntersectionPoint = false;
SolidListHooks gSolidHooks;
StockFitHooks gStockHooks;

// Byte offset of the status word in each stored record.
int32_t StatusOffset(int32_t type) {
  // These offsets have to match the layout the record encoders write, because Grow, NextFree and
  // Reserve read or write the status straight in the stored bytes without decoding. Other types
  // give -1, which those functions do not check, so they must be called with one of these four
  // types.
  switch (type) {
    case kGeoPoint: return 30;
    case kGeoLine: return 74;
    case kGeoCircle: return 101;
    case kGeoCurve: return 62;
    default: return -1;
  }
}

struct FreeFields {
  int32_t lowest;
  uint8_t has;
};

// Gives the four list types one view of their separate workgroup fields, so that growth and slot
// search are written once. A type that is not point, line or circle falls to the curve fields,
// here and in SetFree.
FreeFields GetFree(const WGRec& r, int32_t type) {
  switch (type) {
    case kGeoPoint: return {r.freePoint, r.hasFreePoint};
    case kGeoLine: return {r.freeLine, r.hasFreeLine};
    case kGeoCircle: return {r.freeCircle, r.hasFreeCircle};
    default: return {r.freeCurve, r.hasFreeCurve};
  }
}

void SetFree(WGRec& r, int32_t type, int32_t lowest, uint8_t has) {
  switch (type) {
    case kGeoPoint: r.freePoint = lowest; r.hasFreePoint = has; break;
    case kGeoLine: r.freeLine = lowest; r.hasFreeLine = has; break;
    case kGeoCircle: r.freeCircle = lowest; r.hasFreeCircle = has; break;
    default: r.freeCurve = lowest; r.hasFreeCurve = has; break;
  }
}

// Adds free slots at the end of a list, keeping the existing slot numbers. On failure the count
// and the free-slot fields stay as they were.
bool Grow(int16_t wg, int32_t type, int32_t n) {
  if (n <= 0) return true;
  WGRec* r = GetWGRec(wg);
  if (!r || !r->inUse) return false;
  int32_t count = 0;
  if (!WGArrayData(wg, type, &count)) return false;
  r = GetWGRec(wg);
  // Rounds up to whole steps: n = 1 or 50 adds 50 slots, n = 51 adds (50 / 50 + 1) * 50 = 100.
  const int64_t added = int64_t((n - 1) / kListGrowStep + 1) * kListGrowStep;
  const int64_t newCount = int64_t(count) + added;
  const int32_t size = GeoRecSize(type);
  // The array holds one record more than the count because slot 0 takes up space too. The product
  // is formed in 64 bits so that a list too large for a 32-bit size is refused before the resize.
  if ((newCount + 1) * size > INT32_MAX) return false;
  Handle h = WGArrayHandle(*r, type);
  SetHandleSize(h, Size((newCount + 1) * size));
  if (MemError() != noErr) return false;  // count untouched: it never exceeds the array
  // Resizing can move the block, so its address is taken from the handle only now; a data pointer
  // obtained before the resize must not be used after it.
  uint8_t* data = reinterpret_cast<uint8_t*>(*h);
  std::memset(data + size_t(count + 1) * size, 0, size_t(added) * size);
  // Zeroed bytes alone do not make a slot free, since free is status 1; each new slot has to be
  // marked before the raised count brings it into the range NextFree and Reserve search.
  for (int64_t s = count + 1; s <= newCount; ++s)
    PutI32(data + size_t(s) * size + StatusOffset(type), kGeoFree);
  r = GetWGRec(wg);
  SetWGArrayCount(*r, type, int32_t(newCount));
  const FreeFields f = GetFree(*r, type);
  // The lowest free slot already is old count + 1 when the list had none free.
  SetFree(*r, type, f.has ? f.lowest : count + 1, 1);
  MarkWGListChanged(wg, type);
  return true;
}

// Searches upwards from `from` and does not look below it, so the caller must know that no lower
// slot is free, or pass 1 to search the whole list. Values below 1 start at slot 1.
void NextFree(int16_t wg, int32_t type, int32_t from) {
  int32_t count = 0;
  const uint8_t* data = WGArrayData(wg, type, &count);
  WGRec* r = GetWGRec(wg);
  if (!data || !r) return;
  const int32_t size = GeoRecSize(type);
  for (int32_t s = std::max(from, 1); s <= count; ++s) {
    if (GetI32(data + size_t(s) * size + StatusOffset(type)) == kGeoFree) {
      SetFree(*r, type, s, 1);
      return;
    }
  }
  SetFree(*r, type, count + 1, 0);
}

// Counts free slots wherever they lie in the list, stopping at n, and grows only by the shortage.
// With n = 60 and 20 slots free it asks for 40 more, which Grow rounds up to 50. A failed growth
// is not reported; it shows later, when an append returns 0.
void Reserve(int16_t wg, int32_t type, int32_t n) {
  if (n <= 0) return;
  int32_t count = 0;
  const uint8_t* data = WGArrayData(wg, type, &count);
  if (!data) return;
  const int32_t size = GeoRecSize(type);
  int32_t found = 0;
  for (int32_t s = 1; s <= count && found < n; ++s)
    if (GetI32(data + size_t(s) * size + StatusOffset(type)) == kGeoFree) ++found;
  if (found < n) Grow(wg, type, n - found);
}

// Puts encoded bytes into the lowest free slot and returns its number. With 50 slots all taken,
// the lowest free slot stands at 51 with the flag 0; Grow raises the count to 100 and sets the
// flag, the record goes into 51 and NextFree moves on to 52.
int32_t Append(int16_t wg, int32_t type, const uint8_t* bytes) {
  WGRec* r = GetWGRec(wg);
  if (!r || !r->inUse) return 0;
  if (!GetFree(*r, type).has && !Grow(wg, type, 1)) return 0;
  // Grow may have changed the free-slot fields, so the workgroup record is fetched again before
  // the slot is read.
  r = GetWGRec(wg);
  const int32_t slot = GetFree(*r, type).lowest;
  int32_t count = 0;
  uint8_t* data = WGArrayData(wg, type, &count);
  if (!data || slot < 1 || slot > count) return 0;
  const int32_t size = GeoRecSize(type);
  std::memcpy(data + size_t(slot) * size, bytes, size_t(size));
  MarkWGListChanged(wg, type);
  // The slot just filled was the lowest free one, so the search can start right after it. This
  // runs before the callbacks, so they find the list's bookkeeping already complete.
  NextFree(wg, type, slot + 1);
  if (wg > 0) CallGeomCallbacks(wg, MakeGeoRef(slot, type), 0);
  return slot;
}

}  // namespace

// Sets the fields other than the coordinates, which the caller fills in. Unlike CreatePoint, it
// takes the joined flag and both references as given and does no joining itself.
void InitPointRec(trPoint& rec, int32_t joined, int32_t kind, const GeoRef& ref1,
                  const GeoRef& ref2) {
  rec.joined = joined;
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.reserved28 = -1;
  rec.reserved35 = -1;
  rec.reserved37 = 0;
  rec.cs = GetCurCS();
  rec.sheet = 0;
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.kind = kind;
  rec.reserved52 = 0;
  rec.extra[0] = kNoGeoRef;
  rec.extra[1] = kNoGeoRef;
  rec.ref1 = ref1;
  rec.ref2 = ref2;
}

void InitLineRec(trLine& rec, uint8_t joined, int32_t kind, const GeoRef& startJoin,
                 const GeoRef& endJoin, const GeoRef& ref3, const GeoRef& ref4) {
  // The angle is worked out from the record's own end points, so start and end must be filled in
  // before the call. Z is left out: it is the direction in plan.
  rec.angle = VecAngleDeg(TPt3d{rec.end[0] - rec.start[0], rec.end[1] - rec.start[1], 0});
  rec.joined = joined;
  rec.feed = 1;
  rec.join1 = startJoin;
  rec.join2 = endJoin;
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.cs = GetCurCS();
  rec.sheet = 0;
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.kind = kind;
  rec.reserved95 = 0;
  rec.cref[0] = kNoGeoRef;
  rec.cref[1] = kNoGeoRef;
  rec.cref[2] = ref3;
  rec.cref[3] = ref4;
}

int32_t AddPointToWG(int16_t wg, const trPoint& rec) {
  uint8_t b[kPointRecSize];
  EncodePoint(rec, b);
  return Append(wg, kGeoPoint, b);
}
int32_t AddLineToWG(int16_t wg, const trLine& rec) {
  uint8_t b[kLineRecSize];
  EncodeLine(rec, b);
  return Append(wg, kGeoLine, b);
}
int32_t AddCircleToWG(int16_t wg, const trCircle& rec) {
  uint8_t b[kCircleRecSize];
  EncodeCircle(rec, b);
  return Append(wg, kGeoCircle, b);
}
int32_t AddCurveToWG(int16_t wg, const trCurve& rec) {
  uint8_t b[kCurveRecSize];
  EncodeCurve(rec, b);
  return Append(wg, kGeoCurve, b);
}

bool GrowPointList(int16_t wg, int32_t n) { return Grow(wg, kGeoPoint, n); }
bool GrowLineList(int16_t wg, int32_t n) { return Grow(wg, kGeoLine, n); }
bool GrowCircleList(int16_t wg, int32_t n) { return Grow(wg, kGeoCircle, n); }
bool GrowCurveList(int16_t wg, int32_t n) { return Grow(wg, kGeoCurve, n); }
bool GrowCurrentPointList(int32_t n) { return Grow(GetCurWG(), kGeoPoint, n); }
bool GrowCurrentLineList(int32_t n) { return Grow(GetCurWG(), kGeoLine, n); }
bool GrowCurrentCircleList(int32_t n) { return Grow(GetCurWG(), kGeoCircle, n); }
bool GrowCurrentCurveList(int32_t n) { return Grow(GetCurWG(), kGeoCurve, n); }
void ReservePointSlots(int16_t wg, int32_t n) { Reserve(wg, kGeoPoint, n); }
void ReserveLineSlots(int16_t wg, int32_t n) { Reserve(wg, kGeoLine, n); }
void ReserveCircleSlots(int16_t wg, int32_t n) { Reserve(wg, kGeoCircle, n); }
void ReserveCurveSlots(int16_t wg, int32_t n) { Reserve(wg, kGeoCurve, n); }
void NextFreePointSlot(int16_t wg, int32_t from) { NextFree(wg, kGeoPoint, from); }
void NextFreeLineSlot(int16_t wg, int32_t from) { NextFree(wg, kGeoLine, from); }
void NextFreeCircleSlot(int16_t wg, int32_t from) { NextFree(wg, kGeoCircle, from); }
void NextFreeCurveSlot(int16_t wg, int32_t from) { NextFree(wg, kGeoCurve, from); }

namespace {
// A new entity of the shown workgroup reaches the screen through the window's invalidation.
void ShowNewGeo(int16_t wg, const GeoRef& ref) {
  if (wg == GetCurWG() && GetGeoServiceHooks().invalGeoEntity) GetGeoServiceHooks().invalGeoEntity(ref);
}
}  // namespace

int32_t CreatePoint(int16_t wg, trPoint& rec, bool join, bool draw) {
  const GeoRef a = rec.ref1, b = rec.ref2;
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.joined = 0;
  rec.cs = GetCurCS();
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  // In sheet link mode a created entity gets a mark that depends on its type: 1 here, 2 in
  // CreateLine and 6 in CreateCircle; otherwise it is 0.
  rec.sheet = GetSheetLinkMode() ? 1 : 0;
  rec.reserved28 = -1;
  rec.reserved35 = -1;
  rec.reserved37 = 0;
  rec.reserved52 = -1;
  const int32_t slot = AddPointToWG(wg, rec);
  if (slot == 0) return 0;
  if (draw) ShowNewGeo(wg, MakeGeoRef(slot, kGeoPoint));
  if (join) {
    // The entity access functions work on the current workgroup, so wg is made current for the
    // join and for reading the record back, and the former workgroup is restored afterwards.
    TempWGRec temp{GetCurWG(), 0};
    SwitchTempWG(temp, wg);
    const GeoRef p = MakeGeoRef(slot, kGeoPoint);
    const bool joined = JoinEntitiesAtPoint(a, b, p, draw);
    // When the join fails, the stored point must not go on naming entities that do not hold it, so
    // both of its references are cleared. The point itself stays and its slot is still returned.
    if (!joined) {
      SetGeoConnect(p, kNoGeoRef, 1);
      SetGeoConnect(p, kNoGeoRef, 2);
    }
    // The join or the clearing changed the stored record, so the caller's copy is refreshed from
    // it while wg is still current.
    GetPointRecord(slot, false, rec);
    RestoreTempWG(temp);
  }
  return slot;
}

int32_t CreateLine(int16_t wg, trLine& rec, bool fitToStock, bool draw) {
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.joined = 0;
  rec.join1 = rec.join2 = kNoGeoRef;
  rec.cs = GetCurCS();
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.sheet = GetSheetLinkMode() ? 2 : 0;
  CBox3d stock;
  // Fitting needs both hooks registered, the option on and a stock box for the line's CS; if one
  // of these is lacking, the line is stored with the ends it was given.
  if (fitToStock && gStockHooks.linesToStockOn && gStockHooks.linesToStockOn() &&
      gStockHooks.stockBoxOfCS && gStockHooks.stockBoxOfCS(rec.cs, &stock)) {
    trLineGeo seg{{rec.start[0], rec.start[1], rec.start[2]}, {rec.end[0], rec.end[1], rec.end[2]}};
    const double a0 = LineAngleXY(seg);
    ClipLineToBox(seg, rec.cs, stock);
    // In sheet link mode the line has to keep its direction. If the angle differs after clipping,
    // the ends are taken to have been exchanged and are swapped back, so a line given from left to
    // right is still stored that way.
    if (GetSheetLinkMode() && std::fabs(a0 - LineAngleXY(seg)) > 0.00005) std::swap(seg.start, seg.end);
    const double s[3] = {seg.start.x, seg.start.y, seg.start.z}, e[3] = {seg.end.x, seg.end.y, seg.end.z};
    std::memcpy(rec.start, s, sizeof s);
    std::memcpy(rec.end, e, sizeof e);
  }
  const int32_t slot = AddLineToWG(wg, rec);
  if (slot != 0 && draw) ShowNewGeo(wg, MakeGeoRef(slot, kGeoLine));
  return slot;
}

int32_t CreateCircle(int16_t wg, trCircle& rec, bool draw) {
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.joined = 0;  // created whole; an arc's maker joins it afterwards
  rec.join1 = rec.join2 = kNoGeoRef;
  rec.cs = GetCurCS();
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.sheetKind = GetSheetLinkMode() ? 6 : 0;
  const int32_t slot = AddCircleToWG(wg, rec);
  if (slot != 0 && draw) ShowNewGeo(wg, MakeGeoRef(slot, kGeoCircle));
  return slot;
}

int32_t CreateCurve(int16_t wg, const StoredSpline& spline) {
  trCurve rec{};
  rec.status = kGeoLive;
  rec.join1 = rec.join2 = kNoGeoRef;
  rec.cs = GetCurCS();
  rec.attr = kAttrCut;
  rec.attrSet = -1;
  rec.dataOffset = 0;
  rec.t0 = 0.0;
  rec.t1 = 1.0;
  SetCurveHeader(rec, spline);
  // This has to follow SetCurveHeader, so that counts it may have set are not stored ahead of the
  // data.
  rec.knotCount = rec.ctrlCount = 0;  // no data until it is stored
  const int32_t slot = AddCurveToWG(wg, rec);
  if (slot == 0) return 0;
  if (!StoreCurveData(wg, slot, spline)) {
    // No room for the data: the entity must not name bytes it does not have.
    trCurve stored;
    if (ReadCurveRec(wg, slot, stored)) {
      stored.status = kGeoFree;
      WriteCurveRec(wg, slot, stored);
    }
    // The slot given back may lie below the lowest free slot that Append noted, so the whole list
    // is searched again from slot 1.
    NextFree(wg, kGeoCurve, 1);
    return 0;
  }
  return slot;
}

// Works along the positions, adding one line per step and tying it to the points at both ends. For
// three open positions the points end up with references (L1, L1), (L1, L2) and (L2, L2). When a
// slot cannot be had partway, the points and lines already added stay in the lists.
bool AddPolylineToWG(const double* pos, int32_t n, int32_t firstPoint, int32_t endPoint) {
  const int16_t wg = GetCurWG();
  if (!pos || n < 2) return false;
  auto newPoint = [&](int32_t i) {
    trPoint p{};
    p.x = pos[3 * i];
    p.y = pos[3 * i + 1];
    p.z = pos[3 * i + 2];
    InitPointRec(p, 1, 4, kNoGeoRef, kNoGeoRef);
    return AddPointToWG(wg, p);
  };
  // A point gets its first line in both references (an open end), its second in the second.
  auto attach = [&](int32_t pointSlot, const GeoRef& line) {
    trPoint p;
    if (!GetPointRecord(pointSlot, false, p)) return;
    if (p.ref1.type == kGeoNone) p.ref1 = p.ref2 = line;
    else if (p.ref1 == p.ref2) p.ref2 = line;
    else return;  // an existing point already joining two entities keeps them
    p.joined = 1;
    PutPointRecord(pointSlot, false, p);
    // PutPointRecord does not mark the list as changed, so it is done here.
    MarkWGListChanged(wg, kGeoPoint);
  };
  const double* f = pos;
  const double* l = pos + 3 * (n - 1);
  // Compared axis by axis, not as a distance. When closed, the last position gets no point of its
  // own and endPoint is not used: four positions with the last on the first give three points and
  // three lines.
  const bool closed = std::fabs(f[0] - l[0]) <= xAccuracy && std::fabs(f[1] - l[1]) <= xAccuracy &&
                      std::fabs(f[2] - l[2]) <= xAccuracy;
  const int32_t first = firstPoint ? firstPoint : newPoint(0);
  if (first == 0) return false;
  int32_t prev = first;
  for (int32_t i = 1; i < n; ++i) {
    const bool last = i == n - 1;
    int32_t next;
    if (last && closed) next = first;
    else if (last && endPoint) next = endPoint;
    else next = newPoint(i);
    if (next == 0) return false;
    trLine line{};
    trPoint a, b;
    // The line takes its ends from the stored points, not from the positions, so it meets an
    // existing first or end point exactly even where the given position differs a little.
    if (!GetPointRecord(prev, false, a) || !GetPointRecord(next, false, b)) return false;
    const double s[3] = {a.x, a.y, a.z}, e[3] = {b.x, b.y, b.z};
    std::memcpy(line.start, s, sizeof s);
    std::memcpy(line.end, e, sizeof e);
    InitLineRec(line, 1, 16, MakeGeoRef(prev, kGeoPoint), MakeGeoRef(next, kGeoPoint), kNoGeoRef,
                kNoGeoRef);
    const int32_t ls = AddLineToWG(wg, line);
    if (ls == 0) return false;
    attach(prev, MakeGeoRef(ls, kGeoLine));
    attach(next, MakeGeoRef(ls, kGeoLine));
    prev = next;
  }
  return true;
}

void MovePointTo(const GeoRef& pointRef, const double* position) {
  if (pointRef.type != kGeoPoint || !IsValidGeo(pointRef)) return;
  // If the conversion from the current CS fails, the stored point keeps its position and the list
  // is not marked as changed.
  if (SetGeoPosFromCS(pointRef, GetCurCS(), position)) MarkWGListChanged(GetCurWG(), kGeoPoint);
}

void SetReuseIntersectionPoint(bool flag) { gReuseIntersectionPoint = flag; }
bool GetReuseIntersectionPoint() { return gReuseIntersectionPoint; }
void SetStockFitHooks(const StockFitHooks& hooks) { gStockHooks = hooks; }
const StockFitHooks& GetStockFitHooks() { return gStockHooks; }

void SetSolidListHooks(const SolidListHooks& hooks) { gSolidHooks = hooks; }
int32_t AddSolidToList(uint8_t* entry, const char* name) {
  // Without a registered hook, or with a null entry, the result is 0, the same value that stands
  // for failure in the entity lists.
  return gSolidHooks.addSolid && entry ? gSolidHooks.addSolid(entry, name) : 0;
}
int32_t AddNamedSolidToList(int32_t sourceEntry, uint8_t* entry) {
  return gSolidHooks.addNamedSolid && entry ? gSolidHooks.addNamedSolid(sourceEntry, entry) : 0;
}
