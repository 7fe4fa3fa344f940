/*
 * Turns the points, curves and bodies that import readers deliver into entities of the current
 * workgroup and entries of the solid list. Adders such as ImportAddLine test the filter's switch,
 * place the coordinates and make end points, then hand a record to the ImportNew functions, which
 * reserve list room, store it, count it and update the progress window. BeginImport notes the
 * current workgroup and coordinate system; FinishImport goes back to them and knits, simplifies or
 * facets the solids noted on the way. Counters and that solid list live in one static state, so
 * only one import can run at a time.
 */
#include "solids/exchange/import_sink.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "platform/toolbox_util.h"
#include "platform/vecmat_scale.h"
#include "solids/bi/body_interface.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/exchange/body_checks.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_progress.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

// addedSolids is filled by ImportAddSolid and used up by FinishImport. A savedWG of -1 and a
// savedCS of 0 mean there is nothing to go back to.
struct SinkState {
  ImportCounters counters;
  std::vector<int32_t> addedSolids;
  bool running = false;
  int16_t savedWG = -1;
  int16_t savedCS = 0;
};

SinkState& S() {
  static SinkState s;
  return s;
}

const ImportFilter& Filter() { return ImportPlacementFilter(); }

// The slot the current workgroup gives the next entity of a kind: its lowest free one.
int32_t PredictedSlot(int32_t type) {
  // End points are stored before the entity they end, so they must name its slot in advance. The
  // forecast holds only if no other entity of that kind is added in between; adding the points
  // themselves takes point slots only.
  const WGRec* r = GetWGRec(GetCurWG());
  if (!r) return -1;
  switch (type) {
    case kGeoPoint: return r->freePoint;
    case kGeoLine: return r->freeLine;
    case kGeoCircle: return r->freeCircle;
    case kGeoCurve: return r->freeCurve;
    default: return -1;
  }
}

// Grows the list when the counter reaches its step; false when the growth failed.
bool Reserve(int32_t& counter, int32_t step, bool (*grow)(int32_t)) {
  // The counter holds reservations, not stored entities. With a step of 100, say, the list grows
  // at counts 0, 100 and 200. A failed growth leaves the counter where it was, so the next call
  // tries to grow again.
  if (counter % step == 0 && !grow(step)) {
    SysBeep(1);
    return false;
  }
  ++counter;
  return true;
}

// Callers may pass the slot of a failed add unchecked, because 0 or less ends here. The layer name
// is set only when layers are not already being turned into workgroups.
void Tail(const GeoRef& ref, const ImportSource* source) {
  if (ref.slot <= 0) return;
  if (source && source->hasColour) SetGeoColourAttr(ref, source->colour);
  if (!Filter().LayersToWorkgroups) SetGeoLayerAttr(ref, GetImportLayerName());
}

// A point of the current CS at p that ends the entity `owner` (kNoGeoRef: a free point).
int32_t NewEndPoint(const TPt3d& p, const GeoRef& owner) {
  trPoint rec{};
  rec.x = p.x;
  rec.y = p.y;
  rec.z = p.z;
  // The owner goes into both references, which marks an open end: one entity meets the point so
  // far. A free point has no owner and is stored as not joined.
  InitPointRec(rec, owner.type == kGeoNone ? 0 : 1, 0, owner, owner);
  return ImportNewPoint(rec);
}

// Each axis is compared on its own, so two points can count as the same while their straight
// distance is somewhat more than xAccuracy.
bool Coincide(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

void Copy3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

}  // namespace

ImportCounters& GetImportCounters() { return S().counters; }

// The reservations must go back to 0 together with the counts: a count of 0 is what makes the next
// run's first entity grow its list.
void ResetImportCounters() {
  S().counters = ImportCounters{};
  GetImportReservations() = ImportReservations{};
}

// Kind 2 is reading and 4 is joining, the same numbers as their dialog items; other kinds are
// ignored. The fraction is stored as given, and the window clamps it when drawing.
void SetImportProgress(int32_t kind, double fraction, bool force) {
  if (kind == 2) S().counters.reading = fraction;
  else if (kind == 4) S().counters.joining = fraction;
  else return;
  DrawImportProgressItem(kind == 2 ? kProgressReadingBar : kProgressJoiningBar, force);
}

double GetImportProgress(int32_t kind) {
  return kind == 4 ? S().counters.joining : S().counters.reading;
}

// Must run before a reader changes the workgroup or coordinate system, because the ones current
// now are those FinishImport restores. Solids still noted from an earlier run are dropped.
void BeginImport() {
  CommitUndoStates();
  SinkState& s = S();
  s.running = true;
  s.savedWG = GetCurWG();
  s.savedCS = GetCurCS();
  s.addedSolids.clear();
  ResetImportUndoStep();
}

// ---- Records --------------------------------------------------------------------------------

int32_t ImportNewPoint(trPoint& rec) {
  // A result of 0 means no point was stored, either because the list could not grow or because the
  // workgroup did not take the record. The visible count rises only with a real slot, though the
  // reservation has been used by then.
  if (!Reserve(GetImportReservations().points, kImportPointStep, GrowCurrentPointList)) return 0;
  const int32_t slot = AddPointToWG(GetCurWG(), rec);
  if (slot) ++S().counters.points;
  DrawImportProgressItem(kProgressPoints, false);
  return slot;
}

int32_t ImportNewLine(trLine& rec) {
  if (!Reserve(GetImportReservations().lines, kImportLineStep, GrowCurrentLineList)) return 0;
  const int32_t slot = AddLineToWG(GetCurWG(), rec);
  if (slot) ++S().counters.lines;
  DrawImportProgressItem(kProgressLines, false);
  return slot;
}

int32_t ImportNewArc(trCircle& rec) {
  if (!Reserve(GetImportReservations().arcs, kImportArcStep, GrowCurrentCircleList)) return 0;
  const int32_t slot = AddCircleToWG(GetCurWG(), rec);
  if (slot) ++S().counters.arcs;
  DrawImportProgressItem(kProgressArcs, false);
  return slot;
}

int32_t ImportNewCurve(trCurve& rec, const StoredSpline& spline) {
  if (!Reserve(GetImportReservations().curves, kImportCurveStep, GrowCurrentCurveList)) return 0;
  const int16_t wg = GetCurWG();
  SetCurveHeader(rec, spline);
  rec.knotCount = rec.ctrlCount = 0;  // no data until it is stored
  rec.dataOffset = 0;
  const int32_t slot = AddCurveToWG(wg, rec);
  if (slot == 0) return 0;
  // The curve data needs the slot number, so it can only be stored once the record is in the list.
  // That is why the record first goes in with zero counts and a failure here has to take it out
  // again.
  if (!StoreCurveData(wg, slot, spline)) {
    // The entity must not name bytes it does not have.
    trCurve stored;
    if (ReadCurveRec(wg, slot, stored)) {
      stored.status = kGeoFree;
      WriteCurveRec(wg, slot, stored);
    }
    // The slot just released may now be the lowest free one, so the search for a free curve slot
    // is run again.
    NextFreeCurveSlot(wg, 1);
    return 0;
  }
  ++S().counters.curves;
  DrawImportProgressItem(kProgressCurves, false);
  return slot;
}

// ---- Adders ---------------------------------------------------------------------------------

int32_t ImportAddPoint(const TPt3d& point, const ImportSource* source) {
  // A kind switched off in the filter gives the same 0 as a failed add, so readers cannot take 0
  // as an error by itself.
  if (!Filter().ImportPoints) return 0;
  TPt3d p = point;
  ImportTransformPos(p);
  const int32_t slot = NewEndPoint(p, kNoGeoRef);
  Tail(MakeGeoRef(slot, kGeoPoint), source);
  return slot;
}

namespace {

// Expects end positions that need no further placing. With endPoints set, both points are made
// first and the line is stored only if both exist, so a joined line never refers to a missing
// point.
int32_t AddLineRecord(const TPt3d& a, const TPt3d& b, bool endPoints, const ImportSource* source) {
  trLine rec{};
  Copy3(rec.start, a);
  Copy3(rec.end, b);
  GeoRef j1 = kNoGeoRef, j2 = kNoGeoRef;
  if (endPoints) {
    const GeoRef line = MakeGeoRef(PredictedSlot(kGeoLine), kGeoLine);
    const int32_t p1 = NewEndPoint(a, line);
    const int32_t p2 = p1 ? NewEndPoint(b, line) : 0;
    if (!p1 || !p2) return 0;
    j1 = MakeGeoRef(p1, kGeoPoint);
    j2 = MakeGeoRef(p2, kGeoPoint);
  }
  InitLineRec(rec, endPoints ? 1 : 0, 0, j1, j2, kNoGeoRef, kNoGeoRef);
  const int32_t slot = ImportNewLine(rec);
  Tail(MakeGeoRef(slot, kGeoLine), source);
  return slot;
}

}  // namespace

int32_t ImportAddLine(const TPt3d& start, const TPt3d& end, const ImportSource* source) {
  if (!Filter().ImportLines) return 0;
  TPt3d a = start, b = end;
  ImportTransformPos(a);
  ImportTransformPos(b);
  return AddLineRecord(a, b, Filter().EndPointMode != 0, source);
}

// Unlike ImportAddLine, the positions do not pass through ImportTransformPos, and no end points
// are made whatever the filter's end point mode.
int32_t ImportAddLineDelta(const TPt3d& start, const TPt3d& offset, const ImportSource* source) {
  if (!Filter().ImportLines) return 0;
  UpdateImportPlacement();
  return AddLineRecord(start, start + offset, false, source);
}

GeoRef ImportAddArc(const TPt3d& start, const TPt3d& end, const TPt3d& centre, uint32_t direction,
                    const ImportSource* source) {
  if (!Filter().ImportArcs) return kNoGeoRef;
  UpdateImportPlacement();
  trMatrix m;
  GetImportMatrix(m);
  bool reverses = false;
  // An arc stays an arc only if the placement keeps it in its plane and scales x and y alike;
  // otherwise a circle could become an ellipse, which trCircle cannot hold.
  if (MatrixPlanar(m, &reverses) && !MatrixScaleNonUniform2d(m)) {
    TPt3d s = start, e = end, c = centre;
    ImportTransformPos(s);
    ImportTransformPos(e);
    ImportTransformPos(c);
    trCircle rec{};
    Copy3(rec.start, s);
    Copy3(rec.end, e);
    Copy3(rec.centre, c);
    // Measured between the placed points, the radius follows the scale: a radius of 10 placed at
    // double size comes out as 20.
    rec.radius = Length(s - c);
    // Mirroring and a reversing matrix each turn the sense of rotation, so the two together cancel
    // out. With just one of them, a direction of 1 is stored as 0; any nonzero direction counts as
    // 1.
    const bool flip = ImportMirrorFlag() != reverses;
    rec.dir = flip ? (direction ? 0u : 1u) : (direction ? 1u : 0u);
    rec.status = kGeoLive;
    rec.cs = GetCurCS();
    rec.attr = kAttrCut;
    rec.attrSet = -1;
    rec.join1 = rec.join2 = kNoGeoRef;
    // A full circle has no ends to join.
    if (Filter().EndPointMode != 0 && !Coincide(s, e)) {
      const GeoRef arc = MakeGeoRef(PredictedSlot(kGeoCircle), kGeoCircle);
      const int32_t p1 = NewEndPoint(s, arc);
      const int32_t p2 = p1 ? NewEndPoint(e, arc) : 0;
      if (!p1 || !p2) return kNoGeoRef;
      rec.join1 = MakeGeoRef(p1, kGeoPoint);
      rec.join2 = MakeGeoRef(p2, kGeoPoint);
      rec.joined = 1;
    }
    const GeoRef ref = MakeGeoRef(ImportNewArc(rec), kGeoCircle);
    if (ref.slot == 0) return kNoGeoRef;
    Tail(ref, source);
    return ref;
  }
  // Out of its plane or scaled unevenly an arc is no longer an arc: it goes as a spline.
  trCircleGeo arc;
  // The arc is built from the untransformed input because ImportAddCurve places the control points
  // itself; placed points here would be moved twice. From this point the filter's curve switch
  // applies as well, and the caller gets back a curve reference instead of a circle.
  arc.start = start;
  arc.end = end;
  arc.centre = centre;
  arc.radius = std::hypot(start.x - centre.x, start.y - centre.y);
  arc.direction = int32_t(direction);
  Geom::Spline spline;
  ArcToCubicSpline(arc, spline, false);
  const int32_t slot = ImportAddCurve(ToStoredSpline(spline), source);
  return slot ? MakeGeoRef(slot, kGeoCurve) : kNoGeoRef;
}

int32_t ImportAddCurve(StoredSpline spline, const ImportSource* source) {
  if (!Filter().ImportCurves || spline.ctrl.empty()) return 0;
  // The spline came in by value, so the control points can be moved in place without touching the
  // caller's copy.
  for (Ctrl& c : spline.ctrl) {
    TPt3d p{c.x, c.y, c.z};
    ImportTransformPos(p);
    c.x = p.x;
    c.y = p.y;
    c.z = p.z;
  }
  trCurve rec{};
  rec.status = kGeoLive;
  rec.cs = GetCurCS();
  rec.attr = kAttrCut;
  rec.attrSet = -1;
  rec.t0 = 0.0;
  rec.t1 = 1.0;
  rec.join1 = rec.join2 = kNoGeoRef;
  if (Filter().EndPointMode != 0 && (spline.flags & kCurveClosed) == 0) {
    // Curves are kept in Bezier form: the first and last control points are the ends.
    const Ctrl& f = spline.ctrl.front();
    const Ctrl& l = spline.ctrl.back();
    const GeoRef curve = MakeGeoRef(PredictedSlot(kGeoCurve), kGeoCurve);
    const int32_t p1 = NewEndPoint({f.x, f.y, f.z}, curve);
    const int32_t p2 = p1 ? NewEndPoint({l.x, l.y, l.z}, curve) : 0;
    if (!p1 || !p2) return 0;
    rec.join1 = MakeGeoRef(p1, kGeoPoint);
    rec.join2 = MakeGeoRef(p2, kGeoPoint);
    rec.joined = 1;
  }
  const int32_t slot = ImportNewCurve(rec, spline);
  Tail(MakeGeoRef(slot, kGeoCurve), source);
  return slot;
}

// Makes joined lines that share their corner points, where separate calls of ImportAddLine would
// give each line its own two. Vertices are used as they come, without ImportTransformPos, and the
// point and line switches of the filter are not consulted.
bool ImportAddPolyline(const std::vector<TPt3d>& v, const ImportSource* source) {
  if (!ImportWorkgroupChosen()) SelectImportWorkgroup();
  const size_t n = v.size();
  if (n < 2) return false;
  // Five vertices whose last equals the first are a closed shape with 4 points and 4 lines; four
  // distinct vertices give 4 points and 3 lines. Two vertices never count as closed, even when
  // they coincide.
  const bool closed = n > 2 && Coincide(v.front(), v.back());
  const size_t points = closed ? n - 1 : n;
  std::vector<int32_t> slots(points, 0);
  for (size_t i = 0; i < points; ++i) {
    slots[i] = NewEndPoint(v[i], kNoGeoRef);
    if (!slots[i]) return false;
    Tail(MakeGeoRef(slots[i], kGeoPoint), source);
  }
  // A point takes its first line in both references (an open end), its second in the second.
  auto attach = [](int32_t pointSlot, const GeoRef& line) {
    trPoint p{};
    if (!GetPointRecord(pointSlot, false, p)) return;
    GeoRef r1, r2;
    std::memcpy(&r1, &p.ref1, sizeof r1);
    std::memcpy(&r2, &p.ref2, sizeof r2);
    // A corner starts without references, becomes L0/L0 with its first line and L0/L1 with its
    // second. Once the two references differ, a further line leaves them as they are.
    if (r1.type == kGeoNone) p.ref1 = p.ref2 = line;
    else if (r1 == r2) p.ref2 = line;
    p.joined = 1;
    PutPointRecord(pointSlot, false, p);
    MarkWGListChanged(GetCurWG(), kGeoPoint);
  };
  const size_t lines = closed ? points : points - 1;
  for (size_t i = 0; i < lines; ++i) {
    const int32_t a = slots[i], b = slots[(i + 1) % points];
    trLine rec{};
    Copy3(rec.start, v[i]);
    Copy3(rec.end, v[(i + 1) % points]);
    InitLineRec(rec, 1, 0, MakeGeoRef(a, kGeoPoint), MakeGeoRef(b, kGeoPoint), kNoGeoRef,
                kNoGeoRef);
    const int32_t slot = ImportNewLine(rec);
    // Points and lines made before a failure stay in the workgroup, so false does not mean that
    // nothing was added.
    if (!slot) return false;
    Tail(MakeGeoRef(slot, kGeoLine), source);
    attach(a, MakeGeoRef(slot, kGeoLine));
    attach(b, MakeGeoRef(slot, kGeoLine));
  }
  return true;
}

// The type of the reference returned can differ from that of the element, since an arc may come
// back as a curve. Element types other than line, circle and spline give kNoGeoRef.
GeoRef ImportAddFeature(const CFeature& f, const ImportSource* source) {
  switch (f.type) {
    case kFeatLine: {
      const int32_t slot = ImportAddLine(f.start(), f.end(), source);
      return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
    }
    case kFeatCircle: {
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      return ImportAddArc(f.start(), f.end(), {c.centre[0], c.centre[1], c.centre[2]},
                          c.direction != 0 ? 1u : 0u, source);
    }
    case kFeatSpline: {
      Geom::Spline spline;
      if (!f.get_spline(spline) || spline.c_count() == 0) return kNoGeoRef;
      const int32_t slot = ImportAddCurve(ToStoredSpline(spline), source);
      return slot ? MakeGeoRef(slot, kGeoCurve) : kNoGeoRef;
    }
    default:
      return kNoGeoRef;
  }
}

// Counts the entities made, not the elements read: elements that cannot be read, are of another
// type or are switched off in the filter are passed over, so the result may be less than the
// path's count.
int32_t ImportAddPath(CPath& path, const ImportSource* source) {
  if (!path.is_open()) return 0;
  int32_t made = 0;
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get(i, f)) continue;
    if (ImportAddFeature(f, source).slot > 0) ++made;
  }
  return made;
}

// Copies a path through the import placement while keeping it connected. Elements are appended to
// whatever the destination already holds, and an empty source counts as success.
bool ImportTransformPath(CPath& source, CPath& destination) {
  if (!source.is_open() || !destination.is_open()) return false;
  const int32_t n = source.count();
  if (n <= 0) return true;
  trMatrix m;
  GetImportMatrix(m);
  bool reverses = false;
  const bool keepsArcs = MatrixPlanar(m, &reverses) && !MatrixScaleNonUniform2d(m);
  const bool flip = ImportMirrorFlag() != reverses;

  CFeature first, last;
  if (!source.get(0, first) || !source.get(n - 1, last)) return false;
  // Closure is judged on the untouched source, before placing can shift either end.
  const bool closed = Coincide(last.end(), first.start());

  TPt3d previousEnd{}, firstStart{};
  CFeature f;
  for (int32_t i = 0; i < n; ++i) {
    if (!source.get(i, f)) return false;
    TPt3d start = f.start();
    ImportTransformPos(start);
    // Transforming each start anew would let rounding open the chain; the copy starts where the
    // previous element of the copy ended.
    if (i > 0) start = previousEnd;
    else firstStart = start;
    if (f.type == kFeatCircle && !keepsArcs) {
      Geom::Spline spline;
      if (!f.to_spline(spline, false)) return false;
      spline.transform(m);
      // After the transform the start is set to the joint with the previous element, as the
      // transformed value may differ from it in the last digits.
      spline.set_sp(start);
      f.set_geom(spline);
    } else if (f.type == kFeatSpline || f.type == kFeatCubic) {
      Geom::Spline spline;
      if (!f.to_spline(spline, false)) return false;
      spline.transform(m);
      spline.set_sp(start);
      f.set_geom(spline);
    } else if (f.type == kFeatCircle) {
      FeatCircle& c = f.u.std_feat.feat_type.acircle;
      TPt3d centre{c.centre[0], c.centre[1], c.centre[2]};
      TPt3d end = f.end();
      ImportTransformPos(centre);
      ImportTransformPos(end);
      f.set_start(start);
      f.trFeature::set_end(end);
      Copy3(c.centre, centre);
      // The radius is taken from the start actually used, which may be the previous element's end,
      // so start, centre and radius agree.
      c.radius = Length(start - centre);
      if (flip) c.direction = c.direction != 0 ? 0 : 1;
    } else if (IsPathMotionType(f.type) && f.type != kFeatCurveSpan) {
      TPt3d end = f.end();
      ImportTransformPos(end);
      f.set_start(start);
      f.trFeature::set_end(end);
    } else {
      // Controls and markers carry no place of their own.
      destination.append(f);
      continue;
    }
    // A path closed in the source is closed exactly in the copy: its last end takes the very
    // coordinates of the first start instead of its own rounded result.
    if (i == n - 1 && closed) {
      if (f.type == kFeatSpline) {
        Geom::Spline spline;
        if (f.get_spline(spline)) {
          spline.set_ep(firstStart);
          f.set_geom(spline);
        }
      } else {
        f.trFeature::set_end(firstStart);
      }
    }
    previousEnd = f.end();
    destination.append(f);
  }
  // The single appends are not checked in the loop; the destination's error state answers for all
  // of them.
  return destination.error() == noErr;
}

// With prefix set, the name "Bracket" is listed as "Import_Bracket", and a null name as "Import_".
// Only solids added with postProcess are noted for the knitting, simplifying or faceting in
// FinishImport.
int32_t ImportAddSolid(uint64_t bodyId, const char* comment, const char* name, bool prefix,
                       bool postProcess) {
  if (!Filter().ImportSolids) return 0;
  std::string full = name ? name : "";
  if (prefix) full = "Import_" + full;
  SolidRec r;
  r.status = 0;
  r.bodyId = bodyId;
  r.cs = GetCurCS();
  const int32_t solid = AddSolidToList(r, full.c_str());
  if (solid <= 0) return 0;
  MarkSolidImported(solid);
  if (comment && *comment) AppendSolidComment(solid, comment);
  ++S().counters.solids;
  DrawImportProgressItem(kProgressSolids, false);
  if (postProcess) S().addedSolids.push_back(solid);
  return solid;
}

// Filled only between BeginImport and FinishImport, which both empty it; a caller needing the list
// later must copy it before finishing.
const std::vector<int32_t>& ImportAddedSolids() { return S().addedSolids; }

void FinishImport() {
  SinkState& s = S();
  if (s.savedWG >= 0 && IsValidWG(s.savedWG) && s.savedWG != GetCurWG()) SetCurWG(s.savedWG);
  // The saved system may be gone or already current, and then nothing is switched. The undo step
  // is pushed only when a change really follows, and before it.
  if (s.savedCS > 0 && IsValidCS(s.savedCS) && s.savedCS != GetCurCS()) {
    PushImportUndoStep();
    SetCurCS(s.savedCS, true);
  }
  s.savedWG = -1;
  s.savedCS = 0;
  // The workgroups of this import are read here, before ClearImportPlacementLists drops the
  // placement lists.
  for (int16_t wg : ImportWorkgroupList()) {
    if (WGRec* r = GetWGRec(wg)) r->displayState = 2;
  }
  ClearImportPlacementLists();
  UpdateWGWindowItems();

  if (!s.addedSolids.empty()) {
    const SolidImportOptions& o = CurrentSolidImportOptions();
    if (o.Solidify) {
      // What is knitted is what the import added: the knit takes the listed solids, so the
      // added ones are listed first (nothing else listed would be knitted with them).
      CSolidList& listed = GetSolidSelectList();
      listed.ClearQuiet();
      for (int32_t solid : s.addedSolids) listed.AddBody(solid, false);
      // The gap is 0.01 inch in the part's unit.
      StitchSheets(true, 1, 0, PartUnitsInches() ? 0.01 : 0.254, true);
      // Simplifying and the clean-up come after the knit, so they meet the joined bodies and not
      // the loose sheets.
      if (o.Simplify) SimplifySolids();
      if (o.RemoveUnTopology) RemoveUnTopologySolids();
    } else if (o.Simplify || o.RemoveUnTopology) {
      if (o.Simplify) SimplifySolids();
      if (o.RemoveUnTopology) RemoveUnTopologySolids();
    } else {
      // Nothing else touches the new bodies, so they are faceted here for display.
      for (int32_t solid : s.addedSolids) {
        SolidRec rec;
        // A solid whose record cannot be read or that has no body is passed over.
        if (GetSolidRec(rec, solid) && rec.bodyId) CBiEntity(CBiId(rec.bodyId)).facet();
      }
    }
    s.addedSolids.clear();
  }
  s.running = false;
}
