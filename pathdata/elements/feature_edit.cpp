// Element edits of the kinds whose geometry lives in the custom block (splines, 3-D arcs,
// spirals) and of cubics, and the edits that combine the simpler ones (trim_to, set_end, seams,
// tool axes, coordinate-system changes). The record kinds are edited in feature_ops.cpp.
#include "pathdata/elements/feature_edit.h"

#include <cmath>

#include "geometry/bezier.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_geom.h"

namespace {

// Returns a reference, so callers can assign through it; an axis other than 0 or 1 selects z.
double& Coord(TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double& Coord(Ctrl& c, int axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; }

// The mirror image of a point and of a direction in the plane coordinate [axis] = x.
TPt3d MirrorPos(TPt3d p, int axis, double x) {
  // With the plane at x = 10, a coordinate of 4 becomes 2 * 10 - 4 = 16, and one lying on the
  // plane stays put.
  Coord(p, axis) = 2 * x - Coord(p, axis);
  return p;
}
TPt3d MirrorDir(TPt3d v, int axis) {
  Coord(v, axis) = -Coord(v, axis);
  return v;
}

// Both curves of a spline element through one edit, stored back; false without a spline.
template <class Edit>
bool EditSplines(CFeature& f, Edit edit) {
  // The edit works on a decoded copy, so a block that cannot be read returns false with the
  // element untouched. Other kinds fall through to get_spline_ijk, which refuses them.
  if (f.type == kFeatSpline) {
    Geom::Spline s;
    if (!f.get_spline(s)) return false;
    edit(s);
    // bbox_3d answers from the box in the stored header without looking at the curve, so the box
    // has to be current before set_geom writes the block.
    s.calc_bbox();
    f.set_geom(s);
    return true;
  }
  Geom::SplineIJK s;
  if (!f.get_spline_ijk(s)) return false;
  // The same edit runs on the position curve and then on the tip curve, so it must not carry state
  // from one call to the next. Editing one alone would change the tool axes that the pair
  // describes.
  edit(static_cast<Geom::Spline&>(s));
  edit(s.tip());
  s.calc_bbox();
  s.tip().calc_bbox();
  f.set_geom(s);
  return true;
}

// Control points change but knots do not, so a parameter value still names the mirrored image of
// the same point.
void MirrorSpline(Geom::Spline& s, int axis, double x) {
  for (int i = 0; i < s.c_count(); ++i) Coord(s.ctrl(i), axis) = 2 * x - Coord(s.ctrl(i), axis);
}

// Arc and spiral blocks through their plain data; tool axes kept as they are unless edited.
template <class Edit>
bool EditArc(CFeature& f, Edit edit) {
  // get_arc_ijk also accepts a plain 3-D arc and supplies vertical tool axes, which lets one edit
  // signature serve both kinds.
  Geom::ArcIJK a;
  if (!f.get_arc_ijk(a)) return false;
  Geom::ArcIJK_POD pod = a.pod();
  edit(pod.arc, &pod.start_ijk, &pod.end_ijk);
  // The kind is stored back as it came: for a plain arc the axis values are dropped here, whatever
  // the edit wrote to them. set_geom derives the record's start and end from the edited data, so
  // an edit need not move them itself.
  if (f.type == kFeatArc3D) f.set_geom(Geom::Arc3D(pod.arc));
  else f.set_geom(Geom::ArcIJK(pod));
  return true;
}
template <class Edit>
bool EditSpiral(CFeature& f, Edit edit) {
  // Works like EditArc: the plain spiral arrives with vertical axes that are discarded again when
  // it is stored.
  Geom::SpiralIJK s;
  if (!f.get_spiral_ijk(s)) return false;
  Geom::SpiralIJK_POD pod = s.pod();
  edit(pod.spiral, &pod.start_ijk, &pod.end_ijk);
  if (f.type == kFeatSpiral) f.set_geom(Geom::Spiral(pod.spiral));
  else f.set_geom(Geom::SpiralIJK(pod));
  return true;
}

bool IsArcBlock(int32_t t) { return t == kFeatArc3D || t == kFeatArcIJK; }
bool IsSpiralBlock(int32_t t) { return t == kFeatSpiral || t == kFeatSpiralIJK; }
bool IsSplineBlock(int32_t t) { return t == kFeatSpline || t == kFeatSplineIJK; }

}  // namespace

bool IsBlockEditKind(int32_t t) { return IsSplineBlock(t) || IsArcBlock(t) || IsSpiralBlock(t); }

// Keeps [0, t] when at_end is set and [t, 1] otherwise. A non-null p replaces the computed cut
// point, so that neighbouring elements can share exactly the same end.
bool TrimBlockKind(CFeature& f, double t, const TPt3d* p, bool at_end) {
  if (f.type == kFeatCubic) {
    Ctrl b[4];
    f.to_bezier(b);
    if (at_end) {
      // [0, t] is the right part [1 - t, 1] of the reversed curve.
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
      // For t = 0.25 the reversed curve is split at 0.75. Its right part runs from the old 0.25
      // point back to the old start, and the swaps below restore the direction. A failed split
      // returns before set_cubic, leaving the element as it was.
      if (!BezierSplitRight(b, 4, 1 - t, 3, false)) return false;
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
      // The neighbouring control point stays where the split put it; set_cubic stores it relative
      // to the end, so the offset absorbs the difference between p and the computed point.
      if (p) b[3] = Ctrl{p->x, p->y, p->z, 1};
    } else {
      if (!BezierSplitRight(b, 4, t, 3, false)) return false;
      if (p) b[0] = Ctrl{p->x, p->y, p->z, 1};
    }
    f.set_cubic(b);
    return true;
  }
  if (IsSplineBlock(f.type)) {
    // An unreadable block gives a null pointer, and dynamic_cast of null is null again, so one
    // test below covers both that and a wrong form.
    std::shared_ptr<Geom::GeomBase> g = f.make_geom();
    auto* s = dynamic_cast<Geom::Spline*>(g.get());
    if (s == nullptr || !s->knots_ok()) return false;
    // The tip curve is trimmed along with the position curve, so its knots are checked before
    // either is changed.
    if (f.type == kFeatSplineIJK && !static_cast<Geom::SplineIJK*>(s)->tip().knots_ok()) return false;
    if (!s->trim(t, p, at_end)) return false;
    f.set_geom(*s);
    return true;
  }
  std::shared_ptr<Geom::GeomBase> g = f.make_geom();
  // Kinds without an element form are left as they are; a block kind whose block cannot be
  // read is not trimmed, and says so.
  if (!g) return !HasGeomKind(f.type);
  // The trim works on a separate object; if it fails, set_geom is not reached and the element
  // keeps its old block.
  if (!g->trim(t, p, at_end)) return false;
  f.set_geom(*g);
  return true;
}

// CFeature::reverse does not swap the record's ends for these kinds, because set_geom takes them
// from the reversed form. An unreadable block leaves the element unreversed.
void ReverseBlockKind(CFeature& f) {
  std::shared_ptr<Geom::GeomBase> g = f.make_geom();
  if (!g) return;
  g->reverse();
  f.set_geom(*g);
}

void TranslateBlockKind(CFeature& f, const TPt3d& v) {
  if (IsSplineBlock(f.type)) {
    EditSplines(f, [&](Geom::Spline& s) { s.translate(v); });
  } else if (IsArcBlock(f.type)) {
    // Moving the centre is enough: the radial vector and axis are relative to it, and the ends are
    // computed again when the arc is stored.
    EditArc(f, [&](Geom::Arc3D_POD& a, TPt3d*, TPt3d*) { a.cp = a.cp + v; });
  } else if (IsSpiralBlock(f.type)) {
    EditSpiral(f, [&](Geom::Spiral_POD& s, TPt3d*, TPt3d*) { s.centre = s.centre + v; });
  }
}

// A translation along one coordinate. Tool axes are directions and stay as they are; for splines
// the tip curve shifts by the same d.
void OffsetCoordBlockKind(CFeature& f, int axis, double d) {
  if (IsSplineBlock(f.type)) {
    EditSplines(f, [&](Geom::Spline& s) { s.shift_coord(axis, d); });
  } else if (IsArcBlock(f.type)) {
    EditArc(f, [&](Geom::Arc3D_POD& a, TPt3d*, TPt3d*) { Coord(a.cp, axis) += d; });
  } else if (IsSpiralBlock(f.type)) {
    EditSpiral(f, [&](Geom::Spiral_POD& s, TPt3d*, TPt3d*) { Coord(s.centre, axis) += d; });
  }
}

// Flattens the curve into a coordinate plane. The tip curve gets the same value, so the two curves
// agree in that coordinate afterwards.
bool SetCoordSpline(CFeature& f, int axis, double v) {
  return EditSplines(f, [&](Geom::Spline& s) {
    for (int i = 0; i < s.c_count(); ++i) Coord(s.ctrl(i), axis) = v;
  });
}

// A mirror turns the sense of rotation: with the radial vector mirrored, the image is traced
// about the negated mirrored axis, and what rose along the old axis falls along the new one.
void MirrorBlockKind(CFeature& f, int axis, double x) {
  if (IsSplineBlock(f.type)) {
    EditSplines(f, [&](Geom::Spline& s) { MirrorSpline(s, axis, x); });
  } else if (IsArcBlock(f.type)) {
    EditArc(f, [&](Geom::Arc3D_POD& a, TPt3d* s, TPt3d* e) {
      // The centre is a position and needs the plane's x; the vectors below are directions and
      // just change sign in that coordinate.
      a.cp = MirrorPos(a.cp, axis, x);
      a.rvec = MirrorDir(a.rvec, axis);
      // Mirroring (0, 0, 1) in x leaves it unchanged, so the negation gives (0, 0, -1) and a
      // counterclockwise arc turns clockwise. Mirroring in z gives (0, 0, -1), negated back to (0,
      // 0, 1): the turn in plan stays.
      a.axis = -1.0 * MirrorDir(a.axis, axis);
      // In the z case a step of 5 along (0, 0, 1) becomes -5 along the same axis, so the arc
      // descends. In the x case -5 along (0, 0, -1) still climbs by 5.
      a.dstep = -a.dstep;
      *s = MirrorDir(*s, axis);
      *e = MirrorDir(*e, axis);
    });
  } else if (IsSpiralBlock(f.type)) {
    EditSpiral(f, [&](Geom::Spiral_POD& sp, TPt3d* s, TPt3d* e) {
      sp.centre = MirrorPos(sp.centre, axis, x);
      sp.start_dir = MirrorDir(sp.start_dir, axis);
      sp.axis = -1.0 * MirrorDir(sp.axis, axis);
      // Follows the negated axis in the same way as the arc's step.
      sp.rise_per_turn = -sp.rise_per_turn;
      *s = MirrorDir(*s, axis);
      *e = MirrorDir(*e, axis);
    });
  }
}

// ---- CFeature members ----

bool CFeature::trim_to(double a, double b, const TPt3d* pa, const TPt3d* pb) {
  // The end is cut first, so the start parameter must be rescaled to what remains. Keeping 0.25 to
  // 0.75 trims the end at 0.75 and then the start at 0.25 / 0.75 = 1/3.
  if (a > b) return false;
  if (b < 1 && !trim_at(b, pb, true)) return false;
  if (a > 0 && !trim_at(b > 0 ? a / b : 0, pa, false)) return false;
  return true;
}

bool CFeature::TrimStartByTolerance() {
  // With xAccuracy 0.001, a length of 1 is cut at t = 0.06. A length of 0.1 would give 0.6 and is
  // held at 0.5.
  const double len = length();
  // A zero length leaves the half, like any element shorter than 120 tolerances.
  double t = len > 0 ? 60 * xAccuracy / len : 0.5;
  if (t > 0.5) t = 0.5;
  return trim_at(t, nullptr, false);
}

bool CFeature::set_end(const TPt3d& p, bool at_end) {
  if (type == kFeatLine || type == kFeatRapid || type == kFeatThread) {
    if (at_end) trFeature::set_end(p);
    else set_start(p);
    return true;
  }
  // Coinciding ends mean a whole circle elsewhere in the code. An open arc whose ends are brought
  // together has shrunk to nothing, so it becomes a straight kind instead of jumping to a full
  // turn; a circle that was already closed is exempt.
  if (IsCircleKind(type)) {
    const bool closedBefore = SamePoint2d(start(), end());
    if (at_end) trFeature::set_end(p);
    else set_start(p);
    if (!closedBefore && SamePoint2d(start(), end())) {
      type = type == kFeatArcThread ? kFeatThread : kFeatLine;
      return true;
    }
    // The moved end may lie off the old circle, so the centre is recomputed from the new ends
    // before it is written back.
    trCircleGeo arc = FeatureCircleGeo(*this);
    ArcRecalcCenter(arc);
    SetFeatureCentre(*this, arc.centre);
    return true;
  }
  // The remaining kinds are trimmed at the parameter belonging to p, with p itself stored as the
  // exact end.
  return trim_at(param(p), &p, at_end);
}

// Unlike set_end, this does not turn an arc with meeting ends into a line, so an end placed on the
// start gives a full circle.
bool CFeature::set_arc_end(const TPt3d& p) {
  if (!IsCircleKind(type)) return set_end(p, true);
  trFeature::set_end(p);
  trCircleGeo arc = FeatureCircleGeo(*this);
  ArcRecalcCenter(arc);
  SetFeatureCentre(*this, arc.centre);
  return true;
}

bool CFeature::reseat_closed(double t) {
  if (!is_closed()) return false;
  if (IsCircleKind(type)) {
    // The point is taken before either end changes, since evaluation reads both. Centre, radius
    // and direction stay, so just the seam moves.
    const TPt3d q = point_at(t);
    set_start(q);
    trFeature::set_end(q);
    return true;
  }
  if (type == kFeatSpline) {
    Geom::Spline s;
    if (!get_spline(s) || !s.set_seam(t, param_accy(xAccuracy))) return false;
    set_geom(s);
    return true;
  }
  if (type == kFeatArc3D) {
    Geom::Arc3D a;
    if (!get_arc(a)) return false;
    a.make_circle_at(t);
    set_geom(a);
    return true;
  }
  // Read with its tool axes; get_arc would also accept this kind but would lose them on storing.
  if (type == kFeatArcIJK) {
    Geom::ArcIJK a;
    if (!get_arc_ijk(a)) return false;
    a.make_circle_at(t);
    set_geom(a);
    return true;
  }
  return false;
}

// Straight kinds hold the axis packed in the record, while arcs and spirals have their block
// rewritten. Other kinds are left alone, splines included, since their axes come from the tip
// curve.
void CFeature::set_start_ijk(const TPt3d& axis) {
  if (type == kFeatLineIJK || type == kFeatRapidIJK) {
    PackUnitVec(u.std_feat.feat_type.anormline.start_axis, axis);
  } else if (type == kFeatArcIJK) {
    EditArc(*this, [&](Geom::Arc3D_POD&, TPt3d* s, TPt3d*) { *s = axis; });
  } else if (type == kFeatSpiralIJK) {
    EditSpiral(*this, [&](Geom::Spiral_POD&, TPt3d* s, TPt3d*) { *s = axis; });
  }
}

void CFeature::set_end_ijk(const TPt3d& axis) {
  if (type == kFeatLineIJK || type == kFeatRapidIJK) {
    PackUnitVec(u.std_feat.feat_type.anormline.end_axis, axis);
  } else if (type == kFeatArcIJK) {
    EditArc(*this, [&](Geom::Arc3D_POD&, TPt3d*, TPt3d* e) { *e = axis; });
  } else if (type == kFeatSpiralIJK) {
    EditSpiral(*this, [&](Geom::Spiral_POD&, TPt3d*, TPt3d* e) { *e = axis; });
  }
}

CFeature& CFeature::add_ijk(const CFeature& from, const TPt3d& s, const TPt3d& e, CFeature& out) {
  if (&out != &from) out.assign(from);
  if (out.type == kFeatLine || out.type == kFeatRapid) {
    // The ends are read before the kind changes and written again afterwards, so the result does
    // not depend on what set_type keeps.
    const TPt3d a = out.start(), b = out.end();
    out.set_type(out.type == kFeatLine ? kFeatLineIJK : kFeatRapidIJK);
    out.set_start(a);
    out.trFeature::set_end(b);
    out.set_start_ijk(s);
    out.set_end_ijk(e);
  } else if (IsCircleKind(out.type)) {
    // The arc moves from the circle record into a custom block with both axes. Kinds not handled
    // here are returned as plain copies.
    Geom::Arc3D arc;
    if (out.get_arc(arc)) out.set_geom(Geom::ArcIJK(arc, s, e));
  }
  return out;
}

CFeature& CFeature::strip_ijk(const CFeature& from, CFeature& out) {
  if (&out != &from) out.assign(from);
  if (out.type == kFeatLineIJK || out.type == kFeatRapidIJK) {
    // The packed axes stay in bytes the plain kinds do not read.
    out.type = out.type == kFeatLineIJK ? kFeatLine : kFeatRapid;
  } else if (out.type == kFeatArcIJK) {
    Geom::ArcIJK a;
    if (out.get_arc_ijk(a)) {
      // The circle record holds a plan direction in place of an axis, so the arc is reduced
      // through ArcToCircleGeo. set_geom then drops the block.
      trCircleGeo g;
      ArcToCircleGeo(a, g);
      out.set_geom(Geom::Arc2D(g));
    }
  }
  return out;
}

bool CFeature::make_spline(bool fine) { return to_spline_in_place(fine); }

bool CFeature::remap_spline_knots(double a, double b) {
  Geom::Spline s;
  // get_spline would also accept a spline with tool axes, but storing its result would discard the
  // tip curve, so that kind is refused.
  if (type != kFeatSpline || !get_spline(s) || !s.remap_knots(a, b)) return false;
  set_geom(s);
  return true;
}

bool CFeature::transform_cs(int16_t from, int16_t to) {
  if (from == to) return true;
  // No matrix, or an identity, counts as nothing to do and reports success.
  const trMatrix* m = GetMatrixCSToCS(from, to, true);
  if (m == nullptr || m->cls == kMatIdentity) return true;
  bool mirrored = false;
  // A circle record can describe only arcs in plan. A matrix that would tilt one is refused before
  // the transform, leaving the element unchanged.
  if (IsCircleKind(type) && !MatrixPlanar(*m, &mirrored)) return false;
  transform(*m);
  if (IsCircleKind(type) && mirrored) {
    // A mirroring matrix reverses the turning sense. A stored 1 becomes 0 and other values become
    // 1.
    int32_t& d = u.std_feat.feat_type.acircle.direction;
    d = d != 1 ? 1 : 0;
  }
  return true;
}
