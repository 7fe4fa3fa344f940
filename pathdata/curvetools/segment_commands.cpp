/*
 * Replaces each accepted entity by a chain of new lines and arcs joined by point entities.
 * RunSegmentation copies the selection; SegmentOne turns each entity into a spline, splits it
 * through LinesArcsSegments or PolylineSegments, builds and links the chain and then deletes the
 * original. The selection is shared state: it is the input, is emptied, and is refilled with the
 * new entities and those left unchanged. References to the deleted entities are cleared only after
 * the last entity has been processed.
 */
#include "pathdata/curvetools/segment_commands.h"

#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_simplify.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curvetools/curve_entities.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"

namespace {

// A segment of the chain: a line, or an arc when isArc.
struct ChainSegment {
  bool isArc = false;
  trCircleGeo arc;  // start and end are used for lines too
};

// Compares axis by axis, so two points up to about 1.7 unit tolerances apart in space can still
// count as the same.
bool SameByAxis(const TPt3d& a, const TPt3d& b) {
  const double t = UnitTolerance();
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

bool Accepted(const GeoRef& ref, bool linesOnly) {
  return ref.type == kGeoCurve || (linesOnly && ref.type == kGeoCircle);
}

// Lines and arcs of a planar curve; false (curve left as it is) for a curve that is not in a
// plane parallel to XY.
bool LinesArcsSegments(const Geom::Spline& s, double tol, std::vector<ChainSegment>& out) {
  TPt3d n;
  if (!s.is_planar(UnitTolerance(), &n)) return false;
  if (std::hypot(n.x, n.y) > 5e-5) return false;
  CFeature f;
  f.set_geom(s);
  // Returning true with nothing in out also leaves the entity unchanged, because SegmentOne
  // rejects an empty list.
  if (f.type != kFeatSpline) return true;
  CFeature arc;
  CPath temp;
  if (!temp.open(2, -1)) return true;
  // One arc for the whole curve is tried first; only when that fails is the curve split into
  // several elements.
  if (FitSingleArc(f, arc, tol)) {
    temp.append(arc);
  } else {
    SegmentSplineFeature(f, tol, temp);
  }
  CFeature e;
  for (int32_t i = 0; i < temp.count(); ++i) {
    if (!temp.get(i, e)) continue;
    ChainSegment p;
    p.arc.start = e.start();
    p.arc.end = e.end();
    if (e.type == kFeatCircle) {
      const FeatCircle& c = e.u.std_feat.feat_type.acircle;
      p.isArc = true;
      p.arc.radius = c.radius;
      p.arc.centre = {c.centre[0], c.centre[1], c.centre[2]};
      p.arc.direction = c.direction;
    } else if (e.type != kFeatLine) {
      continue;
    }
    out.push_back(p);
  }
  temp.close();
  return true;
}

void PolylineSegments(const Geom::Spline& s, double tol, std::vector<ChainSegment>& out) {
  std::vector<TPt3d> pts;
  std::vector<ParamPoint> flat;
  // segment supplies the points when flatten fails or gives none. N points make N - 1 lines, so
  // fewer than two points give no segment.
  if (s.flatten(tol, flat) && !flat.empty()) {
    for (const ParamPoint& p : flat) pts.push_back(p.pt);
  } else {
    s.segment(tol, 0, 0, pts);
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    ChainSegment p;
    p.arc.start = pts[i];
    p.arc.end = pts[i + 1];
    out.push_back(p);
  }
}

// Relinks an existing end point of the segmented entity onto the new segment. atStart: the point
// starts the chain (the link kept for the neighbour goes first).
void RelinkEndPoint(const GeoRef& point, const GeoRef& old, const GeoRef& segment, bool atStart) {
  // Equal links mean a free end that names only the old entity, so both must change or one would
  // keep naming a deleted entity. Otherwise the neighbour's link is kept: links (old, N) become
  // (N, segment) at the start of the chain and (segment, N) at its end.
  const GeoRef a = GetGeoConnect(point, 1), b = GetGeoConnect(point, 2);
  const bool onlyOld = IsValidGeo(point) && GetPointJoinFlag(point.slot) != 0 && a == b;
  if (onlyOld) {
    SetLink(point, 1, segment);
    SetLink(point, 2, segment);
    return;
  }
  const GeoRef other = (a == old) ? b : a;
  if (atStart) {
    SetLink(point, 1, other);
    SetLink(point, 2, segment);
  } else {
    SetLink(point, 1, segment);
    SetLink(point, 2, other);
  }
}

// Turns one accepted entity into its chain; false when it stays as it was.
bool SegmentOne(const GeoRef& ref, double tol, bool linesOnly, CSelectList& sel,
                std::vector<GeoRef>& removed) {
  const int16_t cs = GetGeoCS(ref);
  Geom::Spline s;
  GetGeoAsSpline(ref, cs, false, s);
  if (s.k_count() < 2) return false;
  const TPt3d first = s.first_cp(), last = s.last_cp();
  // A closed chain shares one junction point. A connected entity is not treated as closed even
  // when its ends coincide, and a curve must also carry the closed flag.
  const bool closed = !GeoIsConnected(ref) && SameByAxis(first, last) &&
                      (ref.type != kGeoCurve || s.closed());
  GeoRef startPt = kNoGeoRef, endPt = kNoGeoRef;
  // Position, not link number, decides which end a linked point belongs to. When both ends
  // coincide, the first match becomes the start and the second the end.
  for (int32_t k = 1; k <= 2; ++k) {
    const GeoRef lr = GetGeoConnect(ref, k);
    if (lr.type != kGeoPoint || !IsGeoRefInRange(lr, false)) continue;
    double pos[3];
    if (!GetGeoStartInCS(lr, cs, pos)) continue;
    const TPt3d p{pos[0], pos[1], pos[2]};
    if (startPt.type == kGeoNone && SameByAxis(p, first)) startPt = lr;
    else if (endPt.type == kGeoNone && SameByAxis(p, last)) endPt = lr;
  }

  std::vector<ChainSegment> segments;
  if (linesOnly) {
    PolylineSegments(s, tol, segments);
  } else if (!LinesArcsSegments(s, tol, segments)) {
    return false;
  }
  if (segments.empty()) return false;

  GeoRef prev = kNoGeoRef;
  GeoRef chainStart = kNoGeoRef;
  for (size_t i = 0; i < segments.size(); ++i) {
    const ChainSegment& pc = segments[i];
    const GeoRef made = pc.isArc ? NewArcEntity(pc.arc, cs)
                                 : NewLineEntity(pc.arc.start, pc.arc.end, cs);
    if (made.type == kGeoNone) break;
    SetGeoConnected(made, true);
    sel.Add(made, false);
    if (i == 0) {
      if (startPt.type != kGeoNone) {
        RelinkEndPoint(startPt, ref, made, true);
        chainStart = startPt;
      } else {
        chainStart = NewJoinPoint(first, cs, made, made);
        sel.Add(chainStart, false);
      }
      SetLink(made, 1, chainStart);
    } else {
      // Link 1 of a segment names its start point and link 2 its end point. For segment A followed
      // by B, the junction j names (A, B), link 2 of A names j and link 1 of B names j.
      const GeoRef j = NewJoinPoint(segments[i - 1].arc.end, cs, prev, made);
      sel.Add(j, false);
      SetLink(prev, 2, j);
      SetLink(made, 1, j);
    }
    prev = made;
  }
  // The very first segment could not be made, so no link of the old entity or its points has
  // changed yet and it can stay.
  if (prev.type == kGeoNone) return false;
  if (endPt.type != kGeoNone) {
    SetLink(prev, 2, endPt);
    RelinkEndPoint(endPt, ref, prev, false);
  } else if (closed) {
    // The last segment ends on the chain's first point, and that point's second link moves to it,
    // which closes the ring.
    SetLink(prev, 2, chainStart);
    SetLink(chainStart, 2, prev);
  } else {
    const GeoRef e = NewJoinPoint(segments.back().arc.end, cs, prev, prev);
    sel.Add(e, false);
    SetLink(prev, 2, e);
  }
  SetLink(ref, 1, kNoGeoRef);
  SetLink(ref, 2, kNoGeoRef);
  SetGeoConnected(ref, false);
  MarkGeoDeleted(ref);
  removed.push_back(ref);
  return true;
}

void RunSegmentation(double tol, bool linesOnly) {
  CSelectList& sel = GetGeoSelectList();
  const int32_t accepted =
      sel.CountOfKind(kGeoCurve) + (linesOnly ? sel.CountOfKind(kGeoCircle) : 0);
  if (accepted <= 0) return;
  std::vector<GeoRef> copy;
  // The loop walks a copy because the selection is emptied and refilled meanwhile; new segments
  // added to it are therefore not segmented again.
  sel.CollectAll(copy);
  PushGeoUndo(kGeoEditUndo);
  sel.Clear(false);
  std::vector<GeoRef> removed;
  for (const GeoRef& ref : copy) {
    if (!Accepted(ref, linesOnly) || !IsValidGeo(ref) ||
        !SegmentOne(ref, tol, linesOnly, sel, removed)) {
      sel.Add(ref, false);
    }
  }
  for (const GeoRef& r : removed) ClearRefsTo(r);
  RedrawGeoWindow();
}

}  // namespace

void SegmentCurvesToLinesArcs(double tolerance) { RunSegmentation(tolerance, false); }
void SegmentCurvesToPolylines(double tolerance) { RunSegmentation(tolerance, true); }

void ForEachWorkgroupAllSelected(void (*fn)(double), double value) {
  const int16_t saved = GetCurWG();
  CSelectList& sel = GetGeoSelectList();
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    // A workgroup that cannot be made current is skipped, so fn does not run on the previous one a
    // second time.
    if (wg < 1 || !SetCurWG(wg)) continue;
    sel.Clear(false);
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
      const int32_t count = GetGeoSlotCount(type);
      for (int32_t slot = 1; slot <= count; ++slot) {
        const GeoRef r = MakeGeoRef(slot, type);
        if (IsValidGeo(r)) sel.Add(r, false);
      }
    }
    fn(value);
    sel.Clear(false);
  }
  if (saved >= 1) SetCurWG(saved);
}

int32_t qv_SegmentSplines(double tolerance, int32_t linesOnly, int32_t allWorkgroups) {
  if (tolerance < UnitTolerance()) return -1;
  void (*cmd)(double) = linesOnly ? SegmentCurvesToPolylines : SegmentCurvesToLinesArcs;
  if (allWorkgroups) {
    ForEachWorkgroupAllSelected(cmd, tolerance);
    return 0;
  }
  if (GetGeoSelectList().Count() <= 0) return -2;
  cmd(tolerance);
  return 0;
}

// Accepts the same kinds as RunSegmentation, so for the current workgroup OK is enabled only when
// the run would find something to work on.
bool SegmentSplineDialogCanOK(bool linesOnly, bool allWorkgroups) {
  if (allWorkgroups) return true;
  const CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kGeoCurve) > 0) return true;
  return linesOnly && sel.CountOfKind(kGeoCircle) > 0;
}

bool SegmentSplineDialogOK(double tolerance, bool linesOnly, bool allWorkgroups) {
  void (*cmd)(double) = linesOnly ? SegmentCurvesToPolylines : SegmentCurvesToLinesArcs;
  if (!allWorkgroups) {
    cmd(tolerance);
    return true;
  }
  char text[256] = {};
  getlocalresstr(text, 911, 40);
  if (!Continue_Cancel_Alert(text)) return false;
  ForEachWorkgroupAllSelected(cmd, tolerance);
  // Each workgroup with accepted entities has pushed its own undo state, so the group is closed
  // once, after the last of them.
  CloseCurveToolUndoGroup();
  return true;
}
