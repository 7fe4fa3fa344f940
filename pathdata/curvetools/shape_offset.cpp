/*
 * Offsets selected shapes to both sides and stores the results as linked entities. Each shape
 * becomes a path of line and arc elements, which OffsetShapeSide offsets and cleans of loops once
 * per side before OffsetPathToEntities walks the result. Line elements keep a reference to their
 * source curve and its parameters; consecutive ones from the same curve are gathered in a Run, and
 * FinishRun offsets that stretch of the real curve instead of keeping the short lines. A Chain
 * carries the links from one new entity to the next. The remaining functions keep the command's
 * settings in the defaults store.
 */
#include "pathdata/curvetools/shape_offset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_offset_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/curve_trim.h"
#include "pathdata/curvetools/curve_entities.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "services/res_access.h"

namespace {

// SetParams narrows parameters to float, whose spacing just below 1 is about 6e-8. The comparisons
// allow twice this value, 2e-7, so rounding alone does not split a run.
constexpr double kParamJoin = 1e-7;
constexpr int32_t kPointsItem = 5;  // display-bar item that shows the points

ResType SettingsType() { return PartUnitsInches() ? FourCC("EngV") : FourCC("MetV"); }

// The curve parameters a line element carries for its ends.
double StartParam(const CFeature& f) { return f.u.std_feat.feat_type.aspan.t0; }
double EndParam(const CFeature& f) { return f.u.std_feat.feat_type.aspan.t1; }
void SetParams(CFeature& f, double a, double b) {
  f.u.std_feat.feat_type.aspan.t0 = float(a);
  f.u.std_feat.feat_type.aspan.t1 = float(b);
}
// Copies the raw bytes of the element's stored reference, so that field must have the same layout
// as GeoRef.
GeoRef SourceOf(const CFeature& f) {
  GeoRef r;
  std::memcpy(&r, &f.u.std_feat.ref, sizeof r);
  return r;
}
bool FromCurve(const CFeature& f) {
  return f.type == kFeatLine && SourceOf(f).type == kGeoCurve;
}

// The chain being built: the first junction point, the entity before the current one.
struct Chain {
  GeoRef firstPoint = kNoGeoRef;
  GeoRef firstEntity = kNoGeoRef;
  GeoRef prevEntity = kNoGeoRef;
  int16_t cs = 0;
};

// A point at pos joining the previous entity's end to the current entity's start; the first one
// names the current entity on both links.
GeoRef NewJunctionPoint(const TPt3d& pos, Chain& chain, const GeoRef& current) {
  // Link 1 of an entity names its start point and link 2 its end point. For entities A then B, the
  // first point P gets links (A, A) and the second point Q gets (A, B). P's first link is
  // provisional: OffsetPathToEntities replaces it with the last entity when the path is closed.
  GeoRef p;
  if (chain.prevEntity.type == kGeoNone) {
    p = NewJoinPoint(pos, chain.cs, current, current);
    SetLink(current, 1, p);
    chain.firstPoint = p;
    chain.firstEntity = current;
  } else {
    p = NewJoinPoint(pos, chain.cs, chain.prevEntity, current);
    SetLink(chain.prevEntity, 2, p);
    SetLink(current, 1, p);
    SetGeoConnected(chain.prevEntity, true);
  }
  SetGeoConnected(current, true);
  return p;
}

// One stretch of consecutive line elements from one curve.
struct Run {
  bool open = false;
  GeoRef source = kNoGeoRef;
  GeoRef curve = kNoGeoRef;  // the reserved curve entity
  double t0 = 0, t1 = 0;     // curve parameters at the run's start and end
  TPt3d startPt, endPt;
  // True when the path runs against the curve, so that the parameters fall from t0 to t1.
  bool reversed = false;
};

bool Continues(const Run& run, const CFeature& f) {
  return run.open && FromCurve(f) && SourceOf(f) == run.source &&
         std::fabs(StartParam(f) - run.t1) <= kParamJoin * 2;
}

// The source curve as a spline in the chain's CS, untrimmed, reversed to run with the path.
bool SourceSpline(const GeoRef& src, bool reversed, int16_t cs, Geom::Spline& s) {
  GetGeoAsSpline(src, cs, true, s);
  if (s.k_count() < 2) return false;
  // Reversing turns parameter t into 1 - t; every caller must convert its own parameters the same
  // way.
  if (reversed) s.reverse();
  return true;
}

void FinishRun(Run& run, double signedDistance, double tolerance, Chain& chain, bool wholeClosed) {
  run.open = false;
  Geom::Spline s;
  if (!SourceSpline(run.source, run.reversed, chain.cs, s)) return;
  // Brings the run's parameters onto the possibly reversed spline. A run from 0.8 down to 0.3 is
  // reversed and becomes a = 0.2 and b = 0.7, so the trim range rises along the path.
  double a = run.reversed ? 1 - run.t0 : run.t0;
  double b = run.reversed ? 1 - run.t1 : run.t1;
  if (wholeClosed) {
    a = 0;
    b = 1;
  } else {
    // A run shortened to almost nothing could have equal parameters, which would leave no range to
    // trim to.
    SeparateParams(a, b);
    SplineTrimEnds(s, a, b, nullptr, nullptr, UnitTolerance());
  }
  Geom::Spline off;
  OffsetSpline(s, {0, 0, 1}, {signedDistance, 0, 0}, tolerance, EvalFrameAlong, off);
  if (off.c_count() < 2) return;
  // The fitted offset may miss the path's ends by up to the tolerance. Both end controls are moved
  // onto the run's end points, where the junction points are placed, so neighbours meet exactly.
  // The weights are kept.
  const Ctrl first{run.startPt.x, run.startPt.y, run.startPt.z, off.ctrl(0).w};
  off.ctrl(0) = first;
  const int32_t n = off.c_count() - 1;
  off.ctrl(n) = Ctrl{run.endPt.x, run.endPt.y, run.endPt.z, off.ctrl(n).w};
  // The curve is both the first and the last entity of the chain, so it closes on itself: its last
  // control must equal the first, weight included.
  if (wholeClosed && run.curve == chain.firstEntity) {
    off.ctrl(n) = first;
    off.set_closed(true);
  } else {
    off.set_closed(false);
  }
  off.calc_bbox();
  StoreCurveSpline(GetCurWG(), run.curve.slot, off);
}

// The element as a curve for the re-join: a curve's line element is the offset source curve.
std::shared_ptr<Geom::GeomBase> JoinGeom(const CFeature& f, const Run& run, int16_t cs,
                                         double dist, double& offset, double& param, bool atEnd) {
  // A curve's line elements only approximate its offset, so the source curve itself is returned
  // together with the distance still to be applied. Any other element already lies on the offset
  // path and gets offset 0, with parameter 1 at its end or 0 at its start.
  offset = 0;
  if (FromCurve(f)) {
    auto s = std::make_shared<Geom::Spline>();
    const bool reversed = run.open && SourceOf(f) == run.source ? run.reversed
                                                                : StartParam(f) > EndParam(f);
    if (!SourceSpline(SourceOf(f), reversed, cs, *s)) return nullptr;
    offset = dist;
    const double p = atEnd ? EndParam(f) : StartParam(f);
    param = reversed ? 1 - p : p;
    return s;
  }
  param = atEnd ? 1 : 0;
  return f.make_geom();
}

// Moves the meeting point of two neighbours onto the true offset of the curves they come from.
void JoinRunEnds(CFeature& prev, CFeature& cur, double dist, const Run& run, int16_t cs) {
  if (!FromCurve(prev) && !FromCurve(cur)) return;
  double oa = 0, ob = 0, ta = 0, tb = 0;
  const auto a = JoinGeom(prev, run, cs, dist, oa, ta, true);
  const auto b = JoinGeom(cur, run, cs, dist, ob, tb, false);
  if (!a || !b) return;
  TPt3d p = prev.end();
  const double z = p.z;
  if (!CurveOffsetIntersect2d(*a, *b, oa, ob, p, ta, tb, a->param_accy(UnitTolerance()),
                              b->param_accy(UnitTolerance())))
    return;
  // Only a nearby meeting point replaces the one the offsetter found.
  if ((p - prev.end()).length() > std::fabs(dist) + UnitTolerance()) return;
  // The intersection is found in 2D, so the height of the old meeting point is put back.
  p.z = z;
  prev.set_end(p);
  cur.set_start(p);
  // ta and tb belong to the splines as they run along the path. For a reversed curve they go back
  // to the curve's own direction before being stored: 0.2 on the reversed spline is stored as 0.8.
  if (FromCurve(prev)) {
    const bool rev = StartParam(prev) > EndParam(prev);
    SetParams(prev, StartParam(prev), rev ? 1 - ta : ta);
  }
  if (FromCurve(cur)) {
    const bool rev = StartParam(cur) > EndParam(cur);
    SetParams(cur, rev ? 1 - tb : tb, EndParam(cur));
  }
}

bool IsMotion(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

}  // namespace

// Moves one value towards the middle of the range, so parameters within 0 to 1 stay there. With a
// = b = 1, b becomes 0.9999999; with a = 0.3 and b = 0.30000005, b becomes 0.3000001. Values more
// than 1e-7 apart are not touched.
void SeparateParams(double& a, double& b) {
  if (std::fabs(a - b) > 1e-7) return;
  if (a > 0.5) {
    if (a < b) a = b - 1e-7;
    else b = a - 1e-7;
  } else {
    if (b > a) b = a + 1e-7;
    else a = b + 1e-7;
  }
}

ShapeOffsetSettings DefaultShapeOffsetSettings() {
  ShapeOffsetSettings s;
  if (PartUnitsInches()) {
    s.distance = 0.5;
    s.tolerance = 0.001;
  } else {
    s.distance = 12.5;
    s.tolerance = 0.02;
  }
  s.option = 0;
  return s;
}

// out must hold kShapeOffsetSettingsSize bytes. The fields are written one by one, at 0, 8 and 16,
// because the struct in memory is normally padded beyond 17 bytes.
void EncodeShapeOffsetSettings(const ShapeOffsetSettings& s, uint8_t* out) {
  lecodec::PutF64(out, s.distance);
  lecodec::PutF64(out + 8, s.tolerance);
  out[16] = s.option;
}

bool DecodeShapeOffsetSettings(const uint8_t* in, size_t len, ShapeOffsetSettings& s) {
  if (in == nullptr || len != kShapeOffsetSettingsSize) return false;
  s.distance = lecodec::GetF64(in);
  s.tolerance = lecodec::GetF64(in + 8);
  s.option = in[16];
  return true;
}

void StoreShapeOffsetSettings(const ShapeOffsetSettings& s) {
  const int16_t file = refnums.defaultRefNum;
  if (file <= 0) return;
  Handle h = NewHandle(kShapeOffsetSettingsSize);
  if (h == nullptr) return;
  EncodeShapeOffsetSettings(s, reinterpret_cast<uint8_t*>(*h));
  // The old record is removed only once the new handle exists, so a failed allocation leaves the
  // stored settings as they were.
  DeleteResFromFile(file, SettingsType(), kShapeOffsetSettingsId, false);
  AddDefaultRes(h, SettingsType(), kShapeOffsetSettingsId, "ShapeOffset.Met");
}

// Loading can also write: when a defaults file is open but holds no usable record for the part's
// units, the defaults are stored at once.
ShapeOffsetSettings LoadShapeOffsetSettings() {
  ShapeOffsetSettings s = DefaultShapeOffsetSettings();
  if (refnums.defaultRefNum <= 0) return s;
  Handle h = GetDefaultRes(SettingsType(), kShapeOffsetSettingsId);
  if (h != nullptr && *h != nullptr &&
      DecodeShapeOffsetSettings(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), s))
    return s;
  StoreShapeOffsetSettings(s);
  return s;
}

void OffsetPathToEntities(CPath& path, double signedDistance, double tolerance, bool closed) {
  std::vector<CFeature> els;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && IsMotion(f)) els.push_back(f);
  if (els.empty()) return;
  // A closed path starts where a run starts, so that no run crosses the seam (unless the whole
  // path is one run).
  bool wholeRun = false;
  if (closed && els.size() > 1) {
    // Across the seam of a closed source curve its parameter runs on from 1 to 0 (or back).
    auto joins = [&](const CFeature& p, const CFeature& q) {
      if (!FromCurve(p) || !FromCurve(q) || !(SourceOf(p) == SourceOf(q))) return false;
      const double a = EndParam(p), b = StartParam(q);
      return std::fabs(b - a) <= kParamJoin * 2 || std::fabs(std::fabs(b - a) - 1) <= kParamJoin * 2;
    };
    size_t start = 0;
    // Looks for the first element that does not continue its predecessor, the last element
    // counting as predecessor of the first. With elements C3, L, C1, C2, where the C's follow each
    // other on one curve, start becomes 1 and the rotation gives L, C1, C2, C3, so the curve's
    // stretch is one run. If no break is found, the whole path is one run.
    while (start < els.size() && joins(els[(start + els.size() - 1) % els.size()], els[start]))
      ++start;
    if (start == els.size()) wholeRun = true;
    else if (start > 0) std::rotate(els.begin(), els.begin() + long(start), els.end());
  } else if (closed && FromCurve(els[0])) {
    wholeRun = true;
  }

  Chain chain;
  chain.cs = GetCurCS();
  CSelectList& sel = GetGeoSelectList();
  Run run;
  for (size_t i = 0; i < els.size(); ++i) {
    CFeature& e = els[i];
    if (Continues(run, e)) {
      run.t1 = EndParam(e);
      run.endPt = e.end();
      continue;
    }
    // Must come before the run is finished and the next entity is made: it may move the meeting
    // point and change the parameters on both elements. FinishRun then gets the moved end, and the
    // new entity starts from the moved start.
    if (i > 0) JoinRunEnds(els[i - 1], e, signedDistance, run, chain.cs);
    if (run.open) {
      run.t1 = EndParam(els[i - 1]);
      run.endPt = els[i - 1].end();
      FinishRun(run, signedDistance, tolerance, chain, false);
    }
    GeoRef made = kNoGeoRef;
    if (FromCurve(e)) {
      run = Run();
      run.open = true;
      run.source = SourceOf(e);
      run.t0 = StartParam(e);
      run.t1 = EndParam(e);
      run.reversed = StartParam(e) > EndParam(e);
      run.startPt = e.start();
      run.endPt = e.end();
      // An empty curve is created now because the junction points need an entity to link to while
      // the run's extent is still unknown. FinishRun stores the geometry in this slot later.
      made = MakeGeoRef(CreateCurve(GetCurWG(), Geom::Spline()), kGeoCurve);
      run.curve = made;
    } else if (e.type == kFeatLine) {
      made = NewLineEntity(e.start(), e.end(), chain.cs);
    } else {
      const FeatCircle& c = e.u.std_feat.feat_type.acircle;
      trCircleGeo arc;
      arc.start = e.start();
      arc.end = e.end();
      arc.radius = c.radius;
      arc.centre = {c.centre[0], c.centre[1], c.centre[2]};
      arc.direction = c.direction;
      made = NewArcEntity(arc, chain.cs);
    }
    // An element that got no slot is left out of the chain; the next junction point links to the
    // last entity that was made.
    if (made.type == kGeoNone || made.slot <= 0) continue;
    SetGeoCS(made, chain.cs);
    NewJunctionPoint(e.start(), chain, made);
    const GeoRef src = SourceOf(e);
    if (src.type != kGeoNone && sel.Contains(src)) ClearGeoMarkBits(GetCurWG(), made, false);
    chain.prevEntity = made;
  }
  if (chain.prevEntity.type == kGeoNone) return;
  // The loop finishes a run only when a later element breaks it, so a run reaching the end of the
  // path is finished here.
  if (run.open) {
    run.t1 = EndParam(els.back());
    run.endPt = els.back().end();
    FinishRun(run, signedDistance, tolerance, chain, wholeRun);
  }
  if (closed) {
    // Replaces the first point's provisional link, so that it joins the last entity to the first.
    // No extra point is made at the seam.
    SetLink(chain.firstPoint, 1, chain.prevEntity);
    SetLink(chain.prevEntity, 2, chain.firstPoint);
    SetGeoConnected(chain.prevEntity, true);
  } else {
    // An open chain ends in a free point that names the last entity on both links, as the first
    // point does with the first entity.
    const GeoRef p = NewJoinPoint(els.back().end(), chain.cs, chain.prevEntity, chain.prevEntity);
    SetLink(chain.prevEntity, 2, p);
    SetGeoConnected(chain.prevEntity, true);
  }
}

void OffsetShapeSide(CLoopReader& reader, double distance, double tolerance, bool closed,
                     int32_t orientation, int32_t side, int32_t option) {
  OffsetSettings o;
  o.distance = distance;
  o.side = side;
  o.sharpCorners = option;
  o.closed = closed ? 1 : 0;
  o.defaultCornerClass = 1;
  o.filletRadius = 0;
  o.cornerThreshold = 0;
  o.smallFactor = 0.0002;
  o.useSourceTangents = 1;
  o.dropNonMotion = 1;
  CPath offset, cleaned;
  if (!offset.open(2, -1) || !cleaned.open(2, -1)) return;
  reader.reset();
  StampPathCopy(reader, offset, o, false);
  if (closed) {
    // The loop cleaner: the kind is the direction flag (0 an outer boundary, 1 an island) and the
    // loop's orientation its direction source; no extra merging pass.
    const int32_t kind = !((side == 0) != (orientation == 0)) ? 1 : 0;
    PocketLoopBuilder b;
    // kind is 1 when the side lies inside the loop: left (0) of a counter-clockwise loop (1) or
    // right (1) of a clockwise one (0). The two outward cases give 0; for example, side 1 with
    // orientation 1 compares false with true, which differ, so kind is 0.
    PockLoopBuildSingle(b, offset, kind, orientation, false, 1e-4, cleaned);
  } else {
    RemovePathLoops(offset, cleaned, false, true, false);
  }
  // From here on the side is carried by the sign alone: a distance of 12.5 to the right is passed
  // on as -12.5.
  OffsetPathToEntities(cleaned, side == 0 ? distance : -distance, tolerance, closed);
}

void OffsetShapeToGeometry(trShapeRec& shape, double distance, double tolerance, int32_t option) {
  CPath path;
  if (!path.open(2, -1)) return;
  trShapeRec rec = shape;
  ShapeToLinePath(path, rec, GetCurCS(), tolerance);
  const bool closed = IsShapeClosed(shape, true);
  int orientation = 2;
  if (closed) {
    CPathReader r(&path);
    int dir = 1;
    // When the direction cannot be determined, the closed path is taken as counter-clockwise. An
    // open path keeps 2.
    if (r.is_clockwise(dir)) orientation = dir;
    else orientation = 1;
  }
  // Both sides are offset from the same source path, each with its own reader, so the first side's
  // result does not feed into the second.
  for (int32_t side = 0; side <= 1; ++side) {
    CPathReader reader(&path);
    OffsetShapeSide(reader, distance, tolerance, closed, orientation, side, option);
  }
}

void OffsetSelectedShapes(double distance, double tolerance, int32_t option) {
  Handle list = nullptr;
  // The whole list is built before the first offset is made, so entities added by the loop do not
  // become input shapes of the same run.
  BuildSelectedShapes(&list, true, true, true, false, true, false, false, false);
  if (list == nullptr) return;
  const int32_t n = ShapeListCount(list);
  for (int32_t i = 0; i < n; ++i) {
    trShapeRec rec;
    if (GetShapeListRec(list, i, rec)) OffsetShapeToGeometry(rec, distance, tolerance, option);
  }
  DisposeHandle(list);
}

void ShapeOffsetDialogOK(const ShapeOffsetSettings& settings) {
  StoreShapeOffsetSettings(settings);
  // The undo state has to be pushed before the first new entity is created, or undoing would not
  // return to the geometry before the command.
  PushGeoUndo(kGeoEditUndo);
  EnsureDisplayBarItemOn(kPointsItem);
  OffsetSelectedShapes(settings.distance, settings.tolerance, settings.option);
  RedrawGeoWindow();
}
