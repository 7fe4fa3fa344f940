/*
 * Lets plug-ins rebuild, read and edit the shape records behind the utility markers. The edits
 * work on a local copy fetched by Record, which reaches the marker shape list only through
 * PutShapeListRec; RefreshMarkers then redraws from the list, so the store must come first. The
 * calls that set start, end and direction at once meet in SetInfo, which turns the record into a
 * temporary path to find entities by element index. Calls that name entities by id translate them
 * to indices first.
 */
#include "plugins/api/geom/shape_records_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "ui/markers/util_markers.h"

namespace {

ShapeRecordMarkerCalls gCalls;
// Raised only while RefreshMarkers runs its two marker calls; read through
// ShapeMarkersUpdateFromApi.
bool gFromApi = false;

// -1 at the interface is no entity.
int32_t IdOf(const GeoRef& r) { return r == kNoGeoRef ? -1 : PackGeoId(r); }
GeoRef RefOf(int32_t id) { return id == -1 ? kNoGeoRef : UnpackGeoId(id); }

// Fills a copy of the record. Negative numbers are refused here, and the list lookup decides on
// the rest.
bool Record(int32_t shape, trShapeRec& r) {
  return shape >= 0 && GetShapeListRec(UtilMarkerShapes(), shape, r);
}

bool MarkersApply() { return gCalls.markersApply ? gCalls.markersApply() : UtilMarkersApply(); }

// After a change of a record: the markers show it when they apply.
void RefreshMarkers() {
  if (UtilMarkerShapeCount() <= 0 || !MarkersApply()) return;
  // The flag spans both calls so that code run from them can tell a plug-in's change from another
  // cause. Keep an early return out of this stretch, or the flag stays up.
  gFromApi = true;
  if (gCalls.showMarkers)
    gCalls.showMarkers(true);
  else
    ShowUtilMarkers(true);
  if (gCalls.updateMarkers)
    gCalls.updateMarkers(true, false);
  else
    UpdateUtilMarkers(true, false);
  gFromApi = false;
}

void DeriveSide(int32_t shape) {
  if (gCalls.deriveSide)
    gCalls.deriveSide(shape);
  else
    UpdateSideChoice(shape);  // the markers edit shape 0 only
}

void Get3(const double* p, double* out) { std::memcpy(out, p, 3 * sizeof(double)); }

// Closes the temporary path before it is freed, on every way out of the functions that hold a
// TempPath.
struct PathDeleter {
  void operator()(CPath* p) const {
    p->close();
    delete p;
  }
};
using TempPath = std::unique_ptr<CPath, PathDeleter>;

// The record as path elements in cs; null when no path can be made.
TempPath RecordPath(const trShapeRec& rec, int16_t cs) {
  TempPath p(NewOpenTempPath());
  if (!p) return p;
  trShapeRec cursor = rec;  // the traversal moves its record along the shape
  ShapeToPath(*p, cursor, cs);
  return p;
}

GeoRef ElementSource(CPath& p, int32_t i) {
  CFeature f;
  if (!p.get(i, f)) return kNoGeoRef;
  return f.u.std_feat.ref;
}

// Compares axis by axis, so the tolerance is a box and not a distance.
bool Coincide(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

// When the entity cannot be evaluated, out keeps the values it had.
void Eval(const GeoRef& ref, double t, int16_t cs, double* out) {
  TPt3d p;
  if (!EvalGeoPointAt(ref, t, cs, p)) return;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Shared body of the four qv_SetShapeInfo calls. It returns -1 for no record, -3 for an empty
// path, -2 for a mode outside 0 to 2, -4 when the orientation test fails and -5 for a direction
// the start entity does not take.
int32_t SetInfo(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startElem,
                double startParam, int32_t endElem, double endParam, int32_t flag, bool orientationTest) {
  trShapeRec rec;
  if (!Record(shape, rec)) return -1;
  const int16_t cs = int16_t(GetCurOpCS());
  TempPath path = RecordPath(rec, cs);
  const int32_t n = path ? path->count() : 0;
  if (n <= 0) return -3;
  CFeature first, last;
  path->get(0, first);
  path->get(n - 1, last);
  const bool closed = Coincide(first.start(), last.end());
  // The unsigned cast lets one comparison refuse negative modes as well.
  if (uint32_t(mode) > 2) return -2;
  // Only whether an orientation can be found matters here; the value in dir is not used further.
  if (orientationTest) {
    int dir = 0;
    CPathReader reader(path.get());
    if (!reader.is_clockwise(dir)) return -4;
  }
  // Element indices past the path mean its last element.
  int32_t s = std::min(std::max(startElem, 0), n - 1), e;
  // With 5 elements, startElem 4 or more travels from element 4 to 0, and any other start from 0
  // to 4; endElem is ignored.
  if (keepParams == 0 && !closed) {
    // An open shape: the indices choose the direction of travel only.
    if (s == n - 1) {
      e = 0;
    } else {
      s = 0;
      e = n - 1;
    }
  } else {
    e = endElem >= 0 && endElem < n ? endElem : n - 1;
  }
  const GeoRef startRef = ElementSource(*path, s);
  const GeoRef endRef = ElementSource(*path, e);
  double t0 = startParam, t1 = endParam;
  // Without the caller's parameters a closed shape starts and ends at the middle of its entities,
  // while an open one keeps the record's own ends.
  if (keepParams == 0) {
    if (closed) {
      t0 = t1 = 0.5;
    } else {
      t0 = rec.startParam;
      t1 = rec.endParam;
      // When the new start is the old last entity the travel is turned round, so the parameters
      // change places. This has to be compared before lastGeo is overwritten below.
      if (startRef == rec.lastGeo) std::swap(t0, t1);
    }
  }
  rec.forward = direction == 0 ? 1 : 0;
  rec.firstGeo = startRef;
  rec.lastGeo = endRef;
  rec.endsOnFirst = uint8_t(flag & 0xFF);
  rec.sideCode = mode;
  rec.startGeoId = PackGeoId(startRef);
  rec.nextGeo = GetGeoConnect(startRef, direction == 0 ? 2 : 1);
  // Directions of 2 and up are taken for a line only. For other entities the new ends, side and
  // flags are stored, the parameters and points stay as they were, and the markers are not
  // refreshed.
  if (startRef.type != kGeoLine && uint32_t(direction) >= 2) {
    PutShapeListRec(UtilMarkerShapes(), shape, rec);
    return -5;
  }
  const bool reverse = rec.forward != 0;
  // A curve takes the neighbour opposite to the one chosen above: direction 0 first picked
  // connection 2, so atEnd and reverse are both true and connection 1 replaces it.
  if (startRef.type == kGeoCurve) {
    const bool atEnd = GetGeoConnect(startRef, 2) == rec.nextGeo;
    if (atEnd == reverse) rec.nextGeo = GetGeoConnect(startRef, atEnd ? 1 : 2);
  } else if (startRef.type == kGeoCircle) {
    rec.direction = reverse ? 0 : 1;
    // For a circle the neighbour also depends on its own sense in cs: direction 0 takes connection
    // 2 when c.dir is 0 and connection 1 otherwise. If the circle cannot be read, the neighbour
    // chosen above stands.
    trCircle c;
    if (GetCircleInCS(startRef.slot, cs, c))
      rec.nextGeo = GetGeoConnect(startRef, (c.dir == 0) == reverse ? 2 : 1);
  }
  rec.startParam = t0;
  rec.endParam = t1;
  // The marks go back to the middle of their entities, and their points are evaluated at the same
  // 0.5 below, so parameters and points agree.
  rec.markStartParam = rec.markEndParam = 0.5;
  std::fill(std::begin(rec.paramsValid), std::end(rec.paramsValid), uint8_t(1));
  Eval(endRef, t1, cs, rec.endPt);
  Eval(startRef, t0, cs, rec.startPt);
  Eval(endRef, 0.5, cs, rec.markEndPt);
  Eval(startRef, 0.5, cs, rec.markStartPt);
  PutShapeListRec(UtilMarkerShapes(), shape, rec);
  RefreshMarkers();
  return 0;
}

int32_t SetInfoByIds(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startId,
                     double startParam, int32_t endId, double endParam, int32_t flag, bool orientationTest) {
  trShapeRec rec;
  if (!Record(shape, rec)) return -1;
  int32_t s = 0, e = 0;
  // Both ids must lie on the shape. An entity that occurs more than once resolves to its first
  // element.
  if (qv_GetShapeFeatIndex(shape, startId, &s) != 0 || qv_GetShapeFeatIndex(shape, endId, &e) != 0) return -6;
  return SetInfo(shape, direction, mode, keepParams, s, startParam, e, endParam, flag, orientationTest);
}

}  // namespace

void SetShapeRecordMarkerCalls(const ShapeRecordMarkerCalls& calls) { gCalls = calls; }
bool ShapeMarkersUpdateFromApi() { return gFromApi; }

// Builds a fresh list from the selection and either adopts it as the marker list or drops it in
// favour of the present one.
int32_t qv_UpdateSelectedShapesEx(int32_t closed, int32_t open, int32_t circleStart, int32_t* count) {
  Handle built = nullptr;
  const int16_t n = BuildSelectedShapes(&built, closed != 0, open != 0, false, false, true, false, false, false);
  // The builder starts a circle on its own at its top; with circleStart at its first point.
  if (circleStart != 0) {
    const int16_t cs = int16_t(GetCurOpCS());
    for (int32_t i = 0; i < n; ++i) {
      trShapeRec r;
      // Only a shape made of one whole circle is moved: its first and last entity are the same
      // circle.
      if (!GetShapeListRec(built, i, r) || r.firstGeo.type != kGeoCircle || !(r.firstGeo == r.lastGeo)) continue;
      TPt3d p;
      if (!EvalGeoPointAt(r.firstGeo, 0, cs, p)) continue;
      // The shape closes on itself, so start and end share parameter 0 and the same point.
      r.startParam = r.endParam = 0;
      r.startPt[0] = r.endPt[0] = p.x;
      r.startPt[1] = r.endPt[1] = p.y;
      r.startPt[2] = r.endPt[2] = p.z;
      PutShapeListRec(built, i, r);
    }
  }
  Handle old = UtilMarkerShapes();
  // The lists are compared by count alone: with 3 records in each, the old list stays and the new
  // handle is disposed of here. Otherwise the new handle passes to the marker code and must not be
  // freed here.
  if (old && ShapeListCount(old) == n) {
    // The same shapes: the plug-in's edits of the records stay.
    if (built) DisposeHandle(built);
  } else if (old || built) {
    SetUtilMarkerShapes(built);
  }
  if (count) *count = UtilMarkerShapeCount();
  return 0;
}

int32_t qv_UpdateSelectedShapes(int32_t closed, int32_t open, int32_t* count) {
  return qv_UpdateSelectedShapesEx(closed, open, 0, count);
}

// Field numbers are shared with the double calls: 0 to 3 and 12 to 14 are integers, 4 to 11 are
// doubles, and a field of the other kind gives -2.
int32_t qv_GetSelShapeInfoI(int32_t shape, int32_t field, int32_t* value) {
  trShapeRec r;
  if (!Record(shape, r)) return -1;
  int32_t v = 0;
  switch (field) {
    case 0: v = r.sideCode; break;
    case 1: v = IdOf(r.firstGeo); break;
    case 2: v = IdOf(r.lastGeo); break;
    case 3: v = IdOf(r.nextGeo); break;
    case 12: v = r.forward; break;
    case 13: v = r.direction; break;
    case 14: v = r.endsOnFirst; break;
    default: return -2;
  }
  if (value) *value = v;
  return 0;
}

// Fields 6, 7, 10 and 11 write three doubles, the others one, so the caller's buffer must fit the
// field. A null value returns 0 before the field is looked at.
int32_t qv_GetSelShapeInfoD(int32_t shape, int32_t field, double* value) {
  trShapeRec r;
  if (!Record(shape, r)) return -1;
  if (!value) return 0;
  switch (field) {
    case 4: *value = r.startParam; break;
    case 5: *value = r.endParam; break;
    case 8: *value = r.markStartParam; break;
    case 9: *value = r.markEndParam; break;
    case 6: Get3(r.startPt, value); break;
    case 7: Get3(r.endPt, value); break;
    case 10: Get3(r.markStartPt, value); break;
    case 11: Get3(r.markEndPt, value); break;
    default: return -2;
  }
  return 0;
}

int32_t qv_SetSelShapeInfoI(int32_t shape, int32_t field, const int32_t* value) {
  trShapeRec r;
  if (!Record(shape, r)) return -1;
  const bool known = field == 0 || field == 1 || field == 2 || field == 3 || field == 12 || field == 13 ||
                     field == 14;
  if (!known) return -2;
  if (!value) return -2;  // nothing to store
  const int32_t v = *value;
  switch (field) {
    case 0:
      // Only the side code is range-checked; the other fields are stored as given.
      if (v < 0 || v > 2) return -3;
      r.sideCode = v;
      break;
    case 1: r.firstGeo = RefOf(v); break;
    case 2: r.lastGeo = RefOf(v); break;
    case 3: r.nextGeo = RefOf(v); break;
    // Only the low byte is kept, so 256 is stored as 0.
    case 12: r.forward = uint8_t(v & 0xFF); break;
    case 13: r.direction = v; break;
    case 14: r.endsOnFirst = uint8_t(v & 0xFF); break;
  }
  PutShapeListRec(UtilMarkerShapes(), shape, r);
  // DeriveSide receives just the shape number, so the record with the new side code must already
  // be in the list.
  if (field == 0 && MarkersApply()) DeriveSide(shape);
  RefreshMarkers();
  return 0;
}

int32_t qv_SetSelShapeInfoD(int32_t shape, int32_t field, const double* value) {
  trShapeRec r;
  if (!Record(shape, r)) return -1;
  // Points cannot be set directly. They follow from the parameters, which keeps each pair in step.
  if (!value || (field != 4 && field != 5 && field != 8 && field != 9)) return -2;
  // The record's points are in the operation CS, where the builder put them.
  const int16_t cs = int16_t(GetCurOpCS());
  const double t = *value;
  switch (field) {
    case 4:
      r.startParam = t;
      Eval(r.firstGeo, t, cs, r.startPt);
      break;
    case 5:
      r.endParam = t;
      Eval(r.lastGeo, t, cs, r.endPt);
      break;
    case 8:
      r.markStartParam = t;
      Eval(r.firstGeo, t, cs, r.markStartPt);
      break;
    case 9:
      r.markEndParam = t;
      Eval(r.lastGeo, t, cs, r.markEndPt);
      break;
  }
  PutShapeListRec(UtilMarkerShapes(), shape, r);
  RefreshMarkers();
  return 0;
}

int32_t qv_SetShapeInfo(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startElem,
                        double startParam, int32_t endElem, double endParam, int32_t flag) {
  // The last argument asks for the orientation test, so a shape without a determinable orientation
  // is refused with -4; the Mike variants skip that test.
  return SetInfo(shape, direction, mode, keepParams, startElem, startParam, endElem, endParam, flag, true);
}

int32_t qv_SetShapeInfoMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                            int32_t startElem, double startParam, int32_t endElem, double endParam,
                            int32_t flag) {
  return SetInfo(shape, direction, mode, keepParams, startElem, startParam, endElem, endParam, flag, false);
}

int32_t qv_SetShapeInfoEx(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startId,
                          double startParam, int32_t endId, double endParam, int32_t flag) {
  return SetInfoByIds(shape, direction, mode, keepParams, startId, startParam, endId, endParam, flag, true);
}

int32_t qv_SetShapeInfoExMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                              int32_t startId, double startParam, int32_t endId, double endParam,
                              int32_t flag) {
  return SetInfoByIds(shape, direction, mode, keepParams, startId, startParam, endId, endParam, flag, false);
}

// Finds the element that came from entity id. A null element turns the call into a membership
// test: 0 when the entity is on the shape, -2 when not.
int32_t qv_GetShapeFeatIndex(int32_t shape, int32_t id, int32_t* element) {
  trShapeRec r;
  if (!Record(shape, r)) return -1;
  // The path is built anew in each call, so the index matches the record as it stands now.
  TempPath path = RecordPath(r, GetCurCS());
  const GeoRef want = RefOf(id);
  const int32_t n = path ? path->count() : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (ElementSource(*path, i) == want) {
      if (element) *element = i;
      return 0;
    }
  }
  return -2;
}
