#pragma once
// Entity creation: the defaults of new records, the list-append layer with its free-slot
// bookkeeping and growth in steps of 50 slots, and the bulk helpers of the importers.
//
// Invariant of every list: when its has-free flag is 0, its lowest free slot is count + 1. Slot 0
// is never used; a slot whose status is 1 is free. The count is raised only after the array has
// grown, so it never exceeds the records the array holds. Slot 0 returned means failure.
#include "geometry/curve_data.h"
#include "geometry/entity_records.h"
#include "platform/vecmat.h"

#include <cstdint>

constexpr int32_t kListGrowStep = 50;

void InitPointRec(trPoint& rec, int32_t joined, int32_t kind, const GeoRef& ref1,
                  const GeoRef& ref2);
void InitLineRec(trLine& rec, uint8_t joined, int32_t kind, const GeoRef& startJoin,
                 const GeoRef& endJoin, const GeoRef& ref3, const GeoRef& ref4);

// A point record at p for CreatePoint: both construction references `joined` (an entity that is
// to hold the point, or none), no extra references.
inline trPoint PointRecordAt(const TPt3d& p, const GeoRef& joined = kNoGeoRef) {
  trPoint rec{};
  rec.x = p.x;
  rec.y = p.y;
  rec.z = p.z;
  rec.ref1 = rec.ref2 = joined;
  rec.extra[0] = rec.extra[1] = kNoGeoRef;
  return rec;
}

// ---- Create operations -----------------------------------------------------------------------
// The record's geometry, kind and construction references are the caller's; the other fields get
// their creation defaults (the record passed in is updated to what was stored).
int32_t CreatePoint(int16_t wg, trPoint& rec, bool join, bool draw);
int32_t CreateLine(int16_t wg, trLine& rec, bool fitToStock, bool draw);
int32_t CreateCircle(int16_t wg, trCircle& rec, bool draw);
int32_t CreateCurve(int16_t wg, const StoredSpline& spline);

// ---- List-append layer: the record is stored unchanged ---------------------------------------
int32_t AddPointToWG(int16_t wg, const trPoint& rec);
int32_t AddLineToWG(int16_t wg, const trLine& rec);
int32_t AddCircleToWG(int16_t wg, const trCircle& rec);
int32_t AddCurveToWG(int16_t wg, const trCurve& rec);

// Grow a list by n rounded up to a multiple of 50 slots, all free. n <= 0 succeeds at once.
bool GrowPointList(int16_t wg, int32_t n);
bool GrowLineList(int16_t wg, int32_t n);
bool GrowCircleList(int16_t wg, int32_t n);
bool GrowCurveList(int16_t wg, int32_t n);
bool GrowCurrentPointList(int32_t n);
bool GrowCurrentLineList(int32_t n);
bool GrowCurrentCircleList(int32_t n);
bool GrowCurrentCurveList(int32_t n);
// Make sure n slots are free.
void ReservePointSlots(int16_t wg, int32_t n);
void ReserveLineSlots(int16_t wg, int32_t n);
void ReserveCircleSlots(int16_t wg, int32_t n);
void ReserveCurveSlots(int16_t wg, int32_t n);
// The first slot from `from` whose status is exactly 1 becomes the lowest free slot (has-free 1);
// none: count + 1 (has-free 0).
void NextFreePointSlot(int16_t wg, int32_t from);
void NextFreeLineSlot(int16_t wg, int32_t from);
void NextFreeCircleSlot(int16_t wg, int32_t from);
void NextFreeCurveSlot(int16_t wg, int32_t from);

// A chain of joined lines through n positions (x, y, z each) in the current workgroup. The start
// is point slot firstPoint, or a new point when 0; the end joins point slot endPoint when given;
// when the first and last positions coincide within xAccuracy the chain closes on its first point.
// Points are kind 4, lines construction kind 16. Returns false when a slot could not be had.
bool AddPolylineToWG(const double* positions, int32_t n, int32_t firstPoint, int32_t endPoint);

// Moves a point entity to a position given in the current CS.
void MovePointTo(const GeoRef& pointRef, const double* position);

// Entries of the part's solid list (165 bytes, the modeller body id at byte 10). The solid list
// and the solid-name table belong to the solid modeller; until it registers, nothing is added
// and the entry number is 0.
constexpr int32_t kSolidEntrySize = 165;
struct SolidListHooks {
  int32_t (*addSolid)(uint8_t* entry, const char* name) = nullptr;
  int32_t (*addNamedSolid)(int32_t sourceEntry, uint8_t* entry) = nullptr;
};
void SetSolidListHooks(const SolidListHooks& hooks);
int32_t AddSolidToList(uint8_t* entry, const char* name);
int32_t AddNamedSolidToList(int32_t sourceEntry, uint8_t* entry);

void SetReuseIntersectionPoint(bool flag);
bool GetReuseIntersectionPoint();

// Lines fitted to stock: the view option's state (display) and the stock box of the work piece
// of a CS (machine set-up), in that work piece's coordinates. Neutral: option off.
struct StockFitHooks {
  bool (*linesToStockOn)() = nullptr;
  bool (*stockBoxOfCS)(int16_t cs, CBox3d* box) = nullptr;
};
void SetStockFitHooks(const StockFitHooks& hooks);
const StockFitHooks& GetStockFitHooks();
