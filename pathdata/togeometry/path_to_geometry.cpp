/*
 * Walks a path element by element and creates the matching point, line, circle or curve entities
 * in the current workgroup. MakeGeometryFromPath resets the reader, feeds each element to one
 * GeometryMaker and then calls its finish, which may close the chain. The maker carries the last
 * end point from one element to the next, and that is how neighbours come to share a point. The
 * other entry points wrap this walk for a single element, for a pattern repeated at points, or for
 * an operation's stored toolpath. Drawing and tool queries go through gHooks, whose members are
 * tested before use because they may be empty.
 */
#include "pathdata/togeometry/path_to_geometry.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/folders.h"

namespace {

PathGeometryHooks gHooks;

constexpr int32_t kLastOpNumber = 16000;
constexpr int16_t kOpToolpathKind = 0;

void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Compares per axis, not by distance: with tol 0.01 a gap of 0.01 on all three axes still passes,
// though the points lie about 0.017 apart. A tol of 0 accepts only equal coordinates.
bool Within(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

bool IsEdgeRef(const GeoRef& r) {
  return r.type == kGeoLine || r.type == kGeoCircle || r.type == kGeoCurve;
}

void Draw(const GeoRef& ref, const MakeGeoOptions& o) {
  if (o.draw && gHooks.drawGeoEntity) gHooks.drawGeoEntity(ref);
}

void Select(const GeoRef& ref, const MakeGeoOptions& o) {
  if (o.select) GetGeoSelectList().AddWithParam(ref, kNoSelectParam, o.draw != 0);
}

// A point joins its first entity in both references (an open end) and its second in the second;
// a point that already joins two entities keeps them.
void AttachToPoint(const GeoRef& point, const GeoRef& entity) {
  trPoint p;
  if (point.type != kGeoPoint || !GetPointRecord(point.slot, false, p)) return;
  // Equal references mark an open end. Between lines A and B the point goes from none to (A, A)
  // and then to (A, B); a third entity returns before the record is written.
  if (p.ref1.type == kGeoNone) p.ref1 = p.ref2 = entity;
  else if (p.ref1 == p.ref2) p.ref2 = entity;
  else return;
  p.joined = 1;
  p.kind = 0;
  PutPointRecord(point.slot, false, p);
  MarkWGListChanged(GetCurWG(), kGeoPoint);
}

// Joins an edge to its end points (either may be none) and marks it joined when both are there.
void JoinEdge(const GeoRef& edge, const GeoRef& start, const GeoRef& end) {
  // Side 1 is the start and side 2 the end. A missing end point is written as none, and the edge
  // then does not count as joined.
  SetGeoConnect(edge, start, 1);
  SetGeoConnect(edge, end, 2);
  SetGeoConnected(edge, start.type == kGeoPoint && end.type == kGeoPoint);
  if (start.type == kGeoPoint) AttachToPoint(start, edge);
  if (end.type == kGeoPoint) AttachToPoint(end, edge);
}

TPt3d PointPos(const GeoRef& point) {
  trPoint p;
  if (!GetPointRecord(point.slot, false, p)) return {};
  return {p.x, p.y, p.z};
}

// The circle record of a 3-D arc: its ends, centre and radius as they lie, counter-clockwise when
// its axis points up.
bool ArcOfElement(const CFeature& e, trCircleGeo& out) {
  if (IsCircleKind(e.type)) {
    out = FeatureCircleGeo(e);
    return true;
  }
  Geom::Arc3D arc;
  if (!e.get_arc(arc) || !arc.valid()) return false;
  out.start = arc.sp();
  out.end = arc.ep();
  out.centre = arc.cp();
  out.radius = arc.radius();
  // Only the sign of the axis z counts: (0, 0, -1) gives 0, while an axis lying flat, with z
  // exactly 0, gives 1.
  out.direction = arc.axis().z >= 0 ? 1 : 0;
  return true;
}

bool IsLineLike(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatThread || type == kFeatLineIJK ||
         type == kFeatRapidIJK;
}

// Filters what the walk sees. Types outside these ranges return before any chain state changes, so
// such an element between two lines does not break their joint.
bool IsGeometryMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) ||
         (type >= 32 && type <= 38) || type == 44;
}

// The walk over the elements: the joint point of the previous entity, the first point made, the
// last entity and its end point.
class GeometryMaker {
 public:
  // The axis switch and length are read once here and hold for the whole walk.
  GeometryMaker(bool noMarks, const MakeGeoOptions& o)
      : noMarks_(noMarks), o_(o), axisLines_(ToolAxisGeomOn()), axisLength_(ToolAxisLineLength()) {}

  void operator()(CFeature& e) {
    if (!IsGeometryMotion(e.type)) return;
    // With a tolerance of 0.01, an end at x 10 and a next start at 10.005 share the point; a start
    // at 10.02 drops it and gets a new one. A shared point stays at the earlier end, while the new
    // entity's record keeps its own start coordinates.
    if (prev_.type != kGeoNone && !Within(PointPos(prev_), e.start(), o_.jointTol)) prev_ = kNoGeoRef;
    // Must be taken before the entity is made, since Finish and the closed shapes overwrite prev_.
    const bool joined = prev_.type != kGeoNone;
    const int32_t marks = noMarks_ ? -1 : e.nibble(0);
    if (e.type == kFeatPoint) {
      // A point element leaves prev_ alone, so one lying on the joint does not part its
      // neighbours; one farther away has already cleared prev_ above. As the last element it keeps
      // finish from closing the chain, because last_ is then no edge.
      last_ = MakePointEntity(e.start(), marks, noMarks_, o_);
    } else if (IsLineLike(e.type)) {
      MakeLine(e, marks);
    } else if (IsCircleKind(e.type) || e.type == kFeatArc3D || e.type == kFeatArcIJK) {
      trCircleGeo arc;
      if (ArcOfElement(e, arc)) MakeArc(e, arc, marks);
    } else {
      MakeCurve(e, marks);
    }
    if (axisLines_ && IsToolAxisKind(e.type)) {
      // When the previous element had an axis and joins this one, its end line already stands
      // here. Three joined five-axis elements thus get four axis lines: two from the first and one
      // from each of the others.
      if (!(prevHadAxis_ && joined)) MakeAxisLine(e.start(), e.start() + e.start_ijk() * axisLength_, o_);
      MakeAxisLine(e.end(), e.end() + e.end_ijk() * axisLength_, o_);
    }
    prevHadAxis_ = IsToolAxisKind(e.type);
  }

  // Closes the chain onto its first point when asked and the last entity ends there.
  GeoRef finish() {
    // Full circles and closed curves clear lastEnd_, so they are left as they are. A square of
    // four lines has five points at this stage; closing joins the fourth line to the first point
    // and deletes the fifth.
    if (!o_.closeChain || !IsEdgeRef(last_) || first_.type != kGeoPoint ||
        lastEnd_.type != kGeoPoint || lastEnd_ == first_ ||
        !Within(PointPos(lastEnd_), PointPos(first_), o_.jointTol)) {
      return last_;
    }
    // The edge is moved to the first point before the old end point is deleted, so it is not left
    // referring to a deleted entity.
    SetGeoConnect(last_, first_, 2);
    SetGeoConnected(last_, true);
    AttachToPoint(first_, last_);
    // The end point is dropped: it no longer joins anything, so deleting it touches no join.
    SetGeoConnect(lastEnd_, kNoGeoRef, 1);
    SetGeoConnect(lastEnd_, kNoGeoRef, 2);
    SetGeoConnected(lastEnd_, false);
    if (o_.select) GetGeoSelectList().Remove(lastEnd_, o_.draw != 0);
    DeleteGeo(lastEnd_, o_.draw != 0, o_.draw != 0, true);
    lastEnd_ = kNoGeoRef;
    return last_;
  }

 private:
  // The start point: the joint of the previous entity, or a new one (the first of all when none
  // was made yet).
  GeoRef StartPoint(const CFeature& e, int32_t marks) {
    if (prev_.type != kGeoNone) return prev_;
    const GeoRef p = MakePointEntity(e.start(), marks, noMarks_, o_);
    // Set once and kept across later gaps, so closing aims at the first start point of the whole
    // walk, not of the latest connected run.
    if (first_.type == kGeoNone) first_ = p;
    return p;
  }

  // Common end of the open shapes: marks and joins are written before drawing, then the end point
  // becomes the joint offered to the next element.
  void Finish(const GeoRef& entity, const GeoRef& start, const GeoRef& end, int32_t marks) {
    if (!noMarks_) MarkGeoByMoveClass(marks, entity);
    JoinEdge(entity, start, end);
    Draw(entity, o_);
    Select(entity, o_);
    last_ = entity;
    lastEnd_ = end;
    prev_ = end;
  }

  void MakeLine(const CFeature& e, int32_t marks) {
    const GeoRef start = StartPoint(e, marks);
    const GeoRef end = MakePointEntity(e.end(), marks, noMarks_, o_);
    trLine rec{};
    Put3(rec.start, e.start());
    Put3(rec.end, e.end());
    rec.angle = VecAngleDeg(e.end() - e.start());
    // Only the two feed line types get 1; rapids and threads get 0.
    rec.feed = (e.type == kFeatLine || e.type == kFeatLineIJK) ? 1 : 0;
    rec.cref[0] = rec.cref[1] = rec.cref[2] = rec.cref[3] = kNoGeoRef;
    const int32_t slot = CreateLine(GetCurWG(), rec, false, o_.draw != 0);
    if (slot == 0) return;
    Finish(MakeGeoRef(slot, kGeoLine), start, end, marks);
  }

  void MakeArc(const CFeature& e, const trCircleGeo& arc, int32_t marks) {
    trCircle rec{};
    Put3(rec.start, arc.start);
    Put3(rec.end, arc.end);
    rec.radius = arc.radius;
    Put3(rec.centre, arc.centre);
    rec.dir = ArcCounterClockwise(arc) ? 1 : 0;
    for (GeoRef& r : rec.cref) r = kNoGeoRef;
    // Coinciding ends mean a full turn here, which clears the joint as well, so the next element
    // makes its own start point.
    if (SamePoint3d(e.start(), e.end())) {
      // A full circle stands alone: no points, no joins.
      const int32_t slot = CreateCircle(GetCurWG(), rec, o_.draw != 0);
      if (slot == 0) return;
      const GeoRef c = MakeGeoRef(slot, kGeoCircle);
      if (!noMarks_) MarkGeoByMoveClass(marks, c);
      SetGeoConnected(c, false);
      Draw(c, o_);
      Select(c, o_);
      last_ = c;
      lastEnd_ = prev_ = kNoGeoRef;
      return;
    }
    const GeoRef start = StartPoint(e, marks);
    const GeoRef end = MakePointEntity(e.end(), marks, noMarks_, o_);
    const int32_t slot = CreateCircle(GetCurWG(), rec, o_.draw != 0);
    if (slot == 0) return;
    Finish(MakeGeoRef(slot, kGeoCircle), start, end, marks);
  }

  void MakeCurve(const CFeature& e, int32_t marks) {
    Geom::Spline s;
    if (!e.to_spline(s, false)) return;
    // The curve is created before its points, so an element without a spline, or a failed
    // creation, leaves no stray points behind.
    const int32_t slot = CreateCurve(GetCurWG(), s);
    if (slot == 0) return;
    const GeoRef k = MakeGeoRef(slot, kGeoCurve);
    trCurve rec;
    const bool closed = SamePoint3d(e.start(), e.end());
    // The closed flag is set or cleared from the element's own ends, whatever the new record held;
    // its other flags are kept.
    if (GetCurveRecord(slot, rec)) {
      rec.flags = closed ? (rec.flags | kCurveClosed) : (rec.flags & ~kCurveClosed);
      PutCurveRecord(slot, rec);
    }
    if (closed) {
      if (!noMarks_) MarkGeoByMoveClass(marks, k);
      SetGeoConnected(k, false);
      Draw(k, o_);
      Select(k, o_);
      last_ = k;
      lastEnd_ = prev_ = kNoGeoRef;
      return;
    }
    const GeoRef start = StartPoint(e, marks);
    const GeoRef end = MakePointEntity(e.end(), marks, noMarks_, o_);
    Finish(k, start, end, marks);
  }

  bool noMarks_;
  MakeGeoOptions o_;
  bool axisLines_;
  double axisLength_;
  bool prevHadAxis_ = false;
  GeoRef prev_ = kNoGeoRef;
  GeoRef first_ = kNoGeoRef;
  GeoRef last_ = kNoGeoRef;
  GeoRef lastEnd_ = kNoGeoRef;
};

}  // namespace

void SetPathGeometryHooks(const PathGeometryHooks& hooks) { gHooks = hooks; }
const PathGeometryHooks& GetPathGeometryHooks() { return gHooks; }

// Bit 0 wins over bit 2, so class 5 is handled like class 1. The tests for >= 0 matter because -1
// has all its bits set and would otherwise take the first branch.
void MarkGeoByMoveClass(int32_t moveClass, const GeoRef& ref) {
  const int16_t wg = GetCurWG();
  if (moveClass >= 0 && (moveClass & 1)) ClearGeoMarkBits(wg, ref, true);
  else if (moveClass >= 0 && (moveClass & 4)) SetGeoBit5(wg, ref);
  else SetGeoMarkBit(wg, ref, true);
}

GeoRef MakePointEntity(const TPt3d& p, int32_t moveClass, bool noMarks,
                       const MakeGeoOptions& options) {
  trPoint rec = PointRecordAt(p);
  const int32_t slot = CreatePoint(GetCurWG(), rec, false, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
  if (!noMarks) MarkGeoByMoveClass(moveClass, ref);
  // Without the arePointsShown hook points stay undrawn, even when drawing is asked for; selection
  // does not depend on it.
  if (options.draw && gHooks.arePointsShown && gHooks.arePointsShown()) Draw(ref, options);
  Select(ref, options);
  return ref;
}

GeoRef MakeAxisLine(const TPt3d& from, const TPt3d& to, const MakeGeoOptions& options) {
  const GeoRef a = MakePointEntity(from, -1, true, options);
  const GeoRef b = MakePointEntity(to, -1, true, options);
  if (a.type == kGeoNone || b.type == kGeoNone) return kNoGeoRef;
  trLine rec{};
  Put3(rec.start, from);
  Put3(rec.end, to);
  rec.angle = VecAngleDeg(to - from);
  rec.cref[0] = rec.cref[1] = rec.cref[2] = rec.cref[3] = kNoGeoRef;
  const int32_t slot = CreateLine(GetCurWG(), rec, false, false);
  if (slot == 0) return kNoGeoRef;
  const GeoRef line = MakeGeoRef(slot, kGeoLine);
  JoinEdge(line, a, b);
  return line;
}

bool ToolAxisGeomOn() {
  static std::string folder;
  static bool known = false;
  static bool on = false;
  char path[kZmkPathMax];
  GetCatFolderPath(path, sizeof path);
  // The known flag forces the lookup on the first call, even if the path equals the initial empty
  // string. Afterwards the answer is kept until the folder changes, so adding or removing the file
  // in between has no effect.
  if (!known || folder != path) {
    folder = path;
    known = true;
    // The name is appended directly, so the folder path has to end with its separator.
    FILE* f = std::fopen((folder + "ToolAxisGeom").c_str(), "rb");
    on = f != nullptr;
    if (f) std::fclose(f);
  }
  return on;
}

double ToolAxisLineLength() {
  const int32_t tool = gHooks.curTool ? gHooks.curTool() : 0;
  // The order of the tests matters: the tool number is checked first, so status, type and length
  // are asked only for a tool of 1 or more.
  if (tool >= 1 && gHooks.getToolStatus && gHooks.getToolStatus(tool) == 2 &&
      StepSvc::GetToolType(tool) == 0 && gHooks.getMTlLen) {
    return gHooks.getMTlLen(tool);
  }
  return 1.0;
}

GeoRef MakeGeometryFromPath(CLoopReader& reader, bool noMarks, const MakeGeoOptions& options) {
  reader.reset();
  GeometryMaker maker(noMarks, options);
  // Captured by reference so that the state built up over the elements is still there for finish.
  ForEachFeature(reader, [&maker](CFeature& f) { maker(f); });
  return maker.finish();
}

namespace {

// A reader of one element, held by value.
class OneElementReader final : public CLoopReader {
 public:
  explicit OneElementReader(const CFeature& f) : f_(f) {}
  void reset() override { done_ = false; }
  bool at_end() override { return done_; }
  void next() override { done_ = true; }
  CFeature& current(CFeature& f) override { return f = f_; }
  int32_t index() override { return 0; }
  // The copy includes done_, so a clone stands at the same position as its source.
  CLoopReader* clone() override { return new OneElementReader(*this); }

 private:
  CFeature f_;
  bool done_ = false;
};

}  // namespace

GeoRef AddFeatureGeometry(const CFeature& feature) {
  OneElementReader reader(feature);
  // Default options give a joint tolerance of 0 and no closing; each call has its own maker, so
  // entities from separate calls are not joined.
  return MakeGeometryFromPath(reader, false, MakeGeoOptions{});
}

GeoRef CPathReader::make_geometry(const MakeGeoOptions& options) {
  CPath* p = path();
  return MakeGeometryFromPath(*this, !p || p->type() != 0, options);
}

FeatureAction MakeGeometryAtElements(CPath& pattern, int32_t type, const MakeGeoOptions& options) {
  // The action refers to the pattern, which must outlive it, but holds its own copies of the type
  // and options. Each match runs a separate conversion on a translated temporary path, so
  // neighbouring copies of the pattern share no points.
  return [&pattern, type, options](CFeature& f) {
    if (f.type != type) return;
    CPath moved;
    if (!moved.open(2, -1) || !pattern.copy_translated_to(moved, f.start())) return;
    CPathReader r(&moved);
    r.make_geometry(options);
  };
}

void MakeGeometryAtPoints(CPath& pattern, CPath& points, const MakeGeoOptions& options) {
  CPathReader r(&points);
  r.reset();
  ForEachFeature(r, MakeGeometryAtElements(pattern, kFeatPoint, options));
}

void MakeOpToolpathGeometry(int16_t op) {
  if (op < 1 || op > kLastOpNumber) return;
  // A negative index means there is no data slot for the operation, so it is tested before the
  // slot is used to look up a path.
  const int16_t slot = pathops::GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpToolpathKind, slot)) return;
  CPath path;
  if (!path.open(kOpToolpathKind, slot)) return;
  CPathReader r(&path);
  MakeGeoOptions o;
  o.closeChain = 0;
  o.draw = 1;
  o.select = 0;
  o.jointTol = 0.0002 * UnitTolerance();
  r.make_geometry(o);
  path.close();
}

namespace {
FeatureGeometrySink gFeatureSink = nullptr;
}

void SetFeatureGeometrySink(FeatureGeometrySink sink) { gFeatureSink = sink; }

void ShowFeatureAsGeometry(const CFeature& feature) {
  if (gFeatureSink) gFeatureSink(feature);
}
