/*
 * Turns the toolpaths of the selected complete operations into part geometry: matching entities,
 * points at the ends of moves, or splines fitted through runs of moves. FeatureToGeo converts a
 * single path element and is also installed as the path code's feature sink. Entities with end
 * points refer to them and are referred to by them, so the entity's slot is predicted, the points
 * are made with that reference, the entity is created, and HoldPoints ties the two together. New
 * entities go into the current workgroup, and each command pushes an undo state before it changes
 * anything or, for splines, leaves that to its caller.
 */
#include "exchange/listings/toolpath_geometry.h"

#include <cmath>

#include "document/op_link_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"

namespace {

constexpr int16_t kLastOp = 16000;
constexpr int16_t kToolpathKind = 0;
constexpr int16_t kOutputPathKind = 3;
constexpr int16_t kAlternatePathKind = 6;
constexpr int32_t kToGeometryUndo = 17;
constexpr int32_t kPointsUndo = 10;
// Applied to x, y and z separately: an arc whose ends agree this closely is taken as a full
// circle.
constexpr double kFullCircleTol = 0.00001;
// The construction kinds our lines and arcs carry, as the engraving's do.
constexpr int32_t kLineKind = 16;
constexpr int32_t kArcKind = 20;

void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

void Draw(const GeoRef& ref) {
  // Without a draw hook the entity is still made, just not drawn.
  if (const auto draw = GetPathGeometryHooks().drawGeoEntity) draw(ref);
}

bool PointsShown() {
  const auto shown = GetPathGeometryHooks().arePointsShown;
  return shown && shown();
}

// A point entity joined at both slots to the entity that will hold it (its reference taken in
// advance), or to nothing.
GeoRef NewPoint(const TPt3d& p, const GeoRef& owner) {
  trPoint rec = PointRecordAt(p, owner);
  const int32_t slot = CreatePoint(GetCurWG(), rec, false, false);
  // A failed point comes back as no reference, which HoldPoints accepts and leaves unjoined.
  if (slot == 0) return kNoGeoRef;
  const GeoRef point = MakeGeoRef(slot, kGeoPoint);
  // Creation gives a point its default join flag; ours is held by the entity from the start.
  if (owner.type != kGeoNone) SetGeoConnected(point, true);
  return point;
}

// The predicted reference may miss when the list's free slot moved; the points then follow.
void HoldPoints(const GeoRef& entity, const GeoRef& predicted, const GeoRef& a, const GeoRef& b) {
  for (const GeoRef& p : {a, b}) {
    // Points made with the right prediction already refer to the entity, so they are relinked only
    // when it landed in another slot.
    if (p.type != kGeoPoint || entity == predicted) continue;
    SetGeoConnect(p, entity, 1);
    SetGeoConnect(p, entity, 2);
  }
  SetGeoConnect(entity, a, 1);
  SetGeoConnect(entity, b, 2);
  // With one point missing, the entity is not marked as joined.
  SetGeoConnected(entity, a.type == kGeoPoint && b.type == kGeoPoint);
}

// The element types that can become a line, arc or curve; FeatureToGeo ignores the rest, apart
// from points.
bool IsMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) ||
         (type >= 32 && type <= 38) || type == 44;
}

GeoRef MakeLine(const CFeature& f) {
  // Read before anything is created, since the points need the line's reference while the line
  // does not exist yet.
  const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoLine), kGeoLine);
  const GeoRef a = NewPoint(f.start(), predicted), b = NewPoint(f.end(), predicted);
  trLine rec{};
  Put3(rec.start, f.start());
  Put3(rec.end, f.end());
  const TPt3d d = f.end() - f.start();
  // The angle is taken in the XY plane: a line along (3, 3, 7) gets the angle of (3, 3, 0).
  rec.angle = VecAngleDeg(TPt3d{d.x, d.y, 0});
  // Rapids are marked 0 and feed moves 1, so the two can still be told apart once they are plain
  // lines.
  rec.feed = (f.type == kFeatRapid || f.type == kFeatRapidIJK) ? 0 : 1;
  rec.kind = kLineKind;
  rec.cref[0] = rec.cref[1] = rec.cref[2] = rec.cref[3] = kNoGeoRef;
  const int32_t slot = CreateLine(GetCurWG(), rec, false, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef line = MakeGeoRef(slot, kGeoLine);
  HoldPoints(line, predicted, a, b);
  return line;
}

GeoRef MakeArc(const CFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  const TPt3d s = f.start(), e = f.end();
  const bool full = std::fabs(s.x - e.x) <= kFullCircleTol && std::fabs(s.y - e.y) <= kFullCircleTol &&
                    std::fabs(s.z - e.z) <= kFullCircleTol;
  const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCircle), kGeoCircle);
  GeoRef a = kNoGeoRef, b = kNoGeoRef;
  // A full circle has no separate ends, so it gets no points and is explicitly marked unjoined
  // below.
  if (!full) {
    a = NewPoint(s, predicted);
    b = NewPoint(e, predicted);
  }
  trCircle rec{};
  Put3(rec.start, s);
  Put3(rec.end, e);
  rec.radius = c.radius;
  rec.centre[0] = c.centre[0];
  rec.centre[1] = c.centre[1];
  rec.centre[2] = c.centre[2];
  rec.dir = c.direction ? 1 : 0;
  rec.kind = kArcKind;
  for (GeoRef& r : rec.cref) r = kNoGeoRef;
  const int32_t slot = CreateCircle(GetCurWG(), rec, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef arc = MakeGeoRef(slot, kGeoCircle);
  if (full) SetGeoConnected(arc, false);
  else HoldPoints(arc, predicted, a, b);
  return arc;
}

// Stores one Bezier segment as a cubic spline: four control points, knots 0 and 1 with
// multiplicity three, and weights of 1 so that the curve is not rational. Unlike MakeCurve it
// makes no end points.
GeoRef MakeCubic(const CFeature& f) {
  Ctrl q[4];
  f.to_bezier(q);
  StoredSpline s;
  s.degree = 3;
  s.knots = {{0, 3}, {1, 3}};
  s.ctrl.assign(q, q + 4);
  for (Ctrl& c : s.ctrl) c.w = 1;
  const int32_t slot = CreateCurve(GetCurWG(), s);
  return slot == 0 ? kNoGeoRef : MakeGeoRef(slot, kGeoCurve);
}

GeoRef MakeCurve(const CFeature& f) {
  Geom::Spline sp;
  // Converted before the points are made, so an element that has no spline form leaves no stray
  // points.
  if (!f.to_spline(sp, false)) return kNoGeoRef;
  const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCurve), kGeoCurve);
  const GeoRef a = NewPoint(f.start(), predicted), b = NewPoint(f.end(), predicted);
  const int32_t slot = CreateCurve(GetCurWG(), sp);
  if (slot == 0) return kNoGeoRef;
  const GeoRef curve = MakeGeoRef(slot, kGeoCurve);
  HoldPoints(curve, predicted, a, b);
  return curve;
}

// ---- operations ----
template <typename Fn>
void ForEachSelectedCompleteOp(Fn fn) {
  for (int16_t op = 1; op <= kLastOp; ++op)
    if (GetOpStatus(op) == 2 && IsOpTileSelected(op)) fn(op);
}

bool OpenStored(CPath& path, int16_t kind, int16_t slot) {
  // A negative slot means there is no stored data, and it must be ruled out before the lookups
  // that take the slot.
  return slot >= 0 && StoredPathExists(kind, slot) && path.open(kind, slot);
}

// The operation's first CS, a temporary machine CS replaced by the part's like it.
int16_t GeometryCSOf(int16_t op) {
  const std::vector<int16_t> list = GetOpCSList(op);
  // An operation without a CS list gets CS 0.
  int16_t cs = list.empty() ? 0 : list.front();
  // Machine-side CSs have negative numbers.
  if (IsTempMachineCS(cs)) {
    CSMatchRec match;
    FindCSLikeCS(match, cs, 0);
    // A match counts if it is a positive number and not itself temporary; otherwise a new CS is
    // made from the matrix.
    if (match.cs > 0 && !IsTempMachineCS(match.cs)) {
      cs = match.cs;
    } else {
      // Copied by value, so the new CS is built from data that does not depend on the CS table
      // staying unchanged.
      const trMatrix m = *GetCSMatrix(cs);
      const int16_t made = NewCSFromMatrix(m, GetCSWorkpiece(cs), "");
      // If no CS can be made, the temporary one is used after all.
      if (made > 0) cs = made;
    }
  }
  return cs;
}

void ReadAsGeometry(CPath& path) {
  MakeGeoOptions o;
  o.closeChain = 0;
  o.draw = 1;
  o.select = 0;
  // Joints are judged by the tolerance for the current units.
  o.jointTol = UnitTolerance();
  CPathReader r(&path);
  r.make_geometry(o);
}

void OpToGeometry(int16_t op) {
  const int16_t slot = GetOpDataIndex(op);
  CPath toolpath;
  // The toolpath must open even when the output path is the one that will be converted.
  if (!OpenStored(toolpath, kToolpathKind, slot)) return;
  // The current CS is switched for the conversion and put back at the end. Nothing returns in
  // between, and an early return added there would leave the user in the operation's CS.
  const int16_t previous = GetCurCS();
  const int16_t cs = GeometryCSOf(op);
  SetCurCS(cs, false);
  if (IsLatheOp(op)) {
    if (!IsOpToolCutDirMatch(op)) {
      ReadAsGeometry(toolpath);
    } else {
      CPath temp;
      if (temp.open_ex(2, -1, true, 1, toolpath.type()) && toolpath.copy_to(temp)) ReadAsGeometry(temp);
    }
  } else {
    // Type 3 operations are read from the toolpath, other mill operations from their output path,
    // with the toolpath as fallback when no output path is stored.
    const int16_t outputKind = pathops::GetMOpType(op) == 3 ? kToolpathKind : kOutputPathKind;
    CPath output;
    if (OpenStored(output, outputKind, slot)) {
      const int16_t opCS = GetOpCS(op);
      if (opCS == cs) {
        ReadAsGeometry(output);
      } else {
        CPath temp;
        // The output path is held in the operation's CS, so when the geometry goes into another
        // one it is first copied across. If the copy fails, the operation gives no geometry.
        if (temp.open_ex(2, -1, true, 1, output.type()) && output.copy_to_cs(temp, opCS, cs)) ReadAsGeometry(temp);
      }
    } else {
      ReadAsGeometry(toolpath);
    }
  }
  SetCurCS(previous, false);
}

void AddToolpathPoint(const TPt3d& p, int16_t cs) {
  trPoint rec = PointRecordAt(p);
  const int32_t slot = CreatePoint(GetCurWG(), rec, false, false);
  if (slot == 0) return;
  trPoint made;
  // The record is read back after creation, because creation fills in values of its own; the
  // path's CS, the attribute and the cleared join flag are then written over them.
  if (GetPointRecord(slot, false, made)) {
    made.cs = cs;
    made.attr = 0x80;
    made.joined = 0;
    PutPointRecord(slot, false, made);
  }
  if (PointsShown()) Draw(MakeGeoRef(slot, kGeoPoint));
}

bool IsCuttingMove(int32_t type) {
  return type == 1 || type == 2 || type == 16 || type == 32 || (type >= 34 && type <= 38);
}

GeoRef AddCurveEndPoint(const TPt3d& p, const GeoRef& curve) {
  const GeoRef point = NewPoint(p, curve);
  if (point.type == kGeoPoint && PointsShown()) Draw(point);
  return point;
}

void EndRun(std::vector<TPt3d>& run, double e, int32_t mode, double step) {
  // A run of one or two points gives no curve and is dropped. The run is emptied on each way out,
  // which the callers rely on to start the next one.
  if (run.size() > 2) {
    const std::vector<TPt3d> resampled = ResamplePolyline(run, 2 * e);
    Geom::Spline sp;
    if (resampled.size() >= 2 &&
        MakeInterpSpline(int32_t(resampled.size()), resampled.data(), 0, nullptr, mode, false, step, sp)) {
      const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCurve), kGeoCurve);
      // Resampling keeps the first and last points, so these end points match the ends of the
      // fitted data.
      const GeoRef a = AddCurveEndPoint(run.front(), predicted);
      const GeoRef b = AddCurveEndPoint(run.back(), predicted);
      const int32_t slot = CreateCurve(GetCurWG(), sp);
      if (slot != 0) {
        const GeoRef curve = MakeGeoRef(slot, kGeoCurve);
        HoldPoints(curve, predicted, a, b);
        Draw(curve);
      }
    }
  }
  run.clear();
}

// Needs at least three points and compares the directions of the last two legs. The cosine falls
// as the turn grows, so a value below the limit is a sharper turn: with a limit of 30 degrees
// (0.866), a right angle gives 0 and is sharp.
bool IsSharpTurn(const std::vector<TPt3d>& run, double cosLimit) {
  const size_t n = run.size();
  TPt3d u = run[n - 2] - run[n - 3], v = run[n - 1] - run[n - 2];
  const double lu = u.length(), lv = v.length();
  // A repeated point gives a leg without direction, which does not count as a turn.
  if (lu <= 0 || lv <= 0) return false;
  return (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv) < cosLimit;
}

}  // namespace

void FeatureToGeo(const CFeature& f) {
  const int32_t type = f.type;
  // A point is created without a move class and without being drawn here.
  if (type == kFeatPoint) {
    trPoint rec = PointRecordAt(f.start());
    CreatePoint(GetCurWG(), rec, false, false);
    return;
  }
  if (!IsMotion(type)) return;
  GeoRef made;
  if (type == kFeatLine || type == kFeatRapid || type == kFeatLineIJK || type == kFeatRapidIJK) made = MakeLine(f);
  else if (type == kFeatCircle) made = MakeArc(f);
  else if (type == kFeatCubic) made = MakeCubic(f);
  else made = MakeCurve(f);
  if (made.type == kGeoNone) return;
  // The low-level move class travels in nibble 0 of the element, which is where SegmentToGeo puts
  // it.
  MarkGeoByMoveClass(f.nibble(0), made);
  Draw(made);
}

void SegmentToGeo(const TPt3d& start, const TPt3d& end, int32_t moveClass) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(start);
  f.set_end(end);
  f.set_nibble(0, moveClass, false);
  FeatureToGeo(f);
}

void SegmentToGeoXYZ(double sx, double sy, double sz, double ex, double ey, double ez, int32_t moveClass) {
  SegmentToGeo({sx, sy, sz}, {ex, ey, ez}, moveClass);
}

void ToolpathToGeometry() {
  std::vector<int16_t> ops;
  ForEachSelectedCompleteOp([&](int16_t op) { ops.push_back(op); });
  // Nothing to convert leaves no empty step on the undo list.
  if (ops.empty()) return;
  // Pushed once, ahead of the loop, so one undo takes back the whole conversion.
  PushUndoState(kToGeometryUndo);
  for (int16_t op : ops) OpToGeometry(op);
}

void AddPathMovePoints(CPath& path, int16_t cs) {
  // Set at the start of each chain of cuts. A chain A to B to C then gives A, B and C, with B
  // once, since inside a chain a start is the previous end.
  bool atStart = true;
  CFeature f;
  for (int32_t i = 0, n = path.count(); i < n; ++i) {
    if (!path.get_raw(i, f)) continue;
    const int32_t type = f.type;
    if (type == kFeatPoint) {
      AddToolpathPoint(f.start(), cs);
    } else if (IsCuttingMove(type)) {
      if (atStart) AddToolpathPoint(f.start(), cs);
      AddToolpathPoint(f.end(), cs);
      atStart = false;
    } else if (type == kFeatRapid || type == kFeatRapidIJK ||
               (type == kFeatCTool && f.u.ctool.code == EndJump)) {
      // After a rapid or an EndJump the next cut begins elsewhere, so its start gets a point
      // again.
      atStart = true;
    }
  }
}

void ToolpathToPoints() {
  PushUndoState(kPointsUndo);
  ForEachSelectedCompleteOp([](int16_t op) {
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !StoredPathExists(kToolpathKind, slot)) return;
    CPath path;
    // The kind 6 path is preferred and the toolpath is the fallback, though the check above
    // requires the toolpath to exist in either case.
    if (!OpenStored(path, kAlternatePathKind, slot) && !OpenStored(path, kToolpathKind, slot)) return;
    AddPathMovePoints(path, GetOpCS(op));
  });
}

// Spreads points evenly along the polyline's length, with the spacing stretched so that both ends
// are kept. Length 10 with step 3 gives three intervals of 3.33, so four points.
std::vector<TPt3d> ResamplePolyline(const std::vector<TPt3d>& points, double step) {
  if (points.empty()) return {};
  std::vector<double> at(points.size(), 0.0);
  for (size_t i = 1; i < points.size(); ++i) at[i] = at[i - 1] + (points[i] - points[i - 1]).length();
  const double total = at.back();
  const long c = step > 0 ? long(std::trunc(total / step)) : 0;
  // A step that is not positive or is longer than the polyline leaves just the last point, too few
  // for EndRun to fit a curve.
  if (c <= 0) return {points.back()};
  std::vector<TPt3d> out;
  out.reserve(size_t(c) + 1);
  out.push_back(points.front());
  // The length is above zero here, so a second point exists. The segment index never moves back,
  // because the wanted distance grows with k.
  size_t seg = 1;
  for (long k = 1; k < c; ++k) {
    const double want = double(k) * total / double(c);
    while (seg + 1 < points.size() && at[seg] < want) ++seg;
    const double len = at[seg] - at[seg - 1];
    // A zero-length segment from repeated points would divide by zero, so its start is used.
    const double t = len > 0 ? (want - at[seg - 1]) / len : 0;
    out.push_back(points[seg - 1] + (points[seg] - points[seg - 1]) * t);
  }
  out.push_back(points.back());
  return out;
}

void FitPathSplines(CPath& path, double r, int32_t mode, double cosLimit, double step) {
  const double s = step * 0.2;
  // Half the chord whose arc height is s on a circle of radius r. With r 5 and step 0.1, s is 0.02
  // and e about 0.447, so EndRun samples every 0.893. When s exceeds 2r the root is held at 0, and
  // no curve results.
  const double e = std::sqrt(std::max(0.0, 2 * r * s - s * s));
  std::vector<TPt3d> run;
  CFeature f;
  const int32_t n = path.count();
  for (int32_t i = 0; i < n; ++i) {
    if (!path.get_raw(i, f)) continue;
    const int32_t type = f.type;
    auto add = [&](const TPt3d& p) {
      run.push_back(p);
      // At a sharp turn the new point is taken off again, so the run ends at the corner. Returning
      // false makes the caller step back and read the same element again on an empty run, where
      // too few points exist for another turn, so the loop moves on.
      if (run.size() >= 3 && IsSharpTurn(run, cosLimit)) {
        run.pop_back();
        EndRun(run, e, mode, step);
        return false;
      }
      return true;
    };
    if (type == kFeatPoint) {
      if (!add(f.start())) --i;  // the corner starts the next run
    } else if (type == kFeatLine || type == kFeatLineIJK) {
      const bool wasEmpty = run.empty();
      // Just the first line of a run adds its start; later ones are taken to begin where the
      // previous one ended.
      if (wasEmpty) run.push_back(f.start());
      if (!add(f.end())) --i;
    } else if (type == kFeatCircle || type == kFeatRapid || type == kFeatRapidIJK || type == kFeatCTool) {
      // Arcs, rapids and tool commands break the run and are not fitted themselves.
      EndRun(run, e, mode, step);
    }
  }
  // The path may end in the middle of a run, which still has to be fitted.
  EndRun(run, e, mode, step);
}

void ToolpathToSplines(int32_t mode, double turnLimit, double step) {
  // The limit is in degrees and is turned into a cosine once, so the turn test needs no inverse
  // cosine per point: 60 degrees becomes 0.5.
  const double cosLimit = std::cos(turnLimit * M_PI / 180.0);
  ForEachSelectedCompleteOp([&](int16_t op) {
    CPath path;
    if (!OpenStored(path, kToolpathKind, GetOpDataIndex(op)) || path.count() <= 2) return;
    FitPathSplines(path, GetMTlRad(GetOpTool(op)), mode, cosLimit, step);
  });
}

void InstallToolpathGeometry() { SetFeatureGeometrySink(FeatureToGeo); }
