// Conversions between element records and the analytic element forms.
#include "pathdata/elements/feature_geom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "pathdata/elements/feature.h"
#include "services/log.h"

namespace {

trCircleGeo CircleRecord(const CFeature& f) { return FeatureCircleGeo(f); }

// The inverse of FeatureCircleGeo. It writes the circle part of the union, so the element must
// already have a circle kind; set_geom sets that first.
void SetCircleRecord(CFeature& f, const trCircleGeo& g) {
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  f.set_start(g.start);
  f.set_end(g.end);
  c.radius = g.radius;
  c.centre[0] = g.centre.x;
  c.centre[1] = g.centre.y;
  c.centre[2] = g.centre.z;
  c.direction = g.direction;
}

// The arc and spiral blocks go through their little-endian codecs; a short block or one with a
// value that is not finite is refused.
bool ReadArc(const CFeature& f, Geom::Arc3D_POD& out) {
  // has_custom is tested first, so the decoder is not called for an element without a block.
  // get_arc uses this for arcs with tool axes too, which requires their block to begin with the
  // plain arc's layout.
  return f.has_custom() && Geom::DecodeArc3DBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadArcIJK(const CFeature& f, Geom::ArcIJK_POD& out) {
  return f.has_custom() && Geom::DecodeArcIJKBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadSpiral(const CFeature& f, Geom::Spiral_POD& out) {
  // get_spiral applies this to both spiral kinds, so the block with tool axes must likewise start
  // with the plain spiral.
  return f.has_custom() && Geom::DecodeSpiralBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadSpiralIJK(const CFeature& f, Geom::SpiralIJK_POD& out) {
  return f.has_custom() && Geom::DecodeSpiralIJKBlock(f.custom(), size_t(f.custom_length()), out);
}

// A stored spline block whose counts do not fit its bytes is reported where it is read, and the
// element then answers with the empty spline.
bool DecodeElementSpline(const CFeature& f, Geom::Spline& s) {
  // get_spline also passes blocks with tool axes, where a tip curve follows, so the decoder has to
  // accept bytes after the first curve.
  size_t used = 0;
  std::string error;
  if (Geom::DecodeSplineBlock(f.custom(), size_t(f.custom_length()), s, &used, &error)) return true;
  KvLogInfo("spline element: %s", error.c_str());
  // Emptied again so that a partly decoded curve cannot reach the caller.
  s.reset();
  return false;
}
bool DecodeElementSplineIJK(const CFeature& f, Geom::SplineIJK& s) {
  std::string error;
  if (Geom::DecodeSplineIJKBlock(f.custom(), size_t(f.custom_length()), s, &error)) return true;
  KvLogInfo("spline element with tool axes: %s", error.c_str());
  // A fresh object clears the position curve and the tip curve together.
  s = Geom::SplineIJK();
  return false;
}

// Prepares uniform knots 0, 1, 2 and so on for joined Bezier pieces, which share a control point
// where they meet. Two cubic pieces get 3 knots and 3 * 2 + 1 = 7 control points; the caller fills
// the points in.
void BezierKnots(Geom::Spline& s, int pieces, int degree) {
  s.set_degree(degree);
  s.resize_knots(pieces + 1);
  for (int i = 0; i <= pieces; ++i) s.knot(i) = Knot{double(i), double(degree)};
  s.resize_ctrl(degree * pieces + 1);
}


}  // namespace

trCircleGeo& ArcToCircleGeo(const Geom::Arc& a, trCircleGeo& out) {
  out.start = a.sp();
  out.end = a.ep();
  out.centre = a.cp();
  out.radius = a.radius();
  // Both tests agreeing means counterclockwise seen from above. An axis of (0, 0, -1) with a
  // negative angle gives false == false, hence 1; an upward axis with a negative angle gives 0. A
  // horizontal axis counts as not pointing up.
  out.direction = (a.axis().z > 0) == (a.angle() >= 0) ? 1 : 0;
  return out;
}

// ---- CFeature members ----

void CFeature::set_geom(const Geom::GeomBase& g) {
  // Starting from NOTHING with the old block dropped means a case that breaks off early leaves a
  // valid empty element. The form g must therefore own its data and not point into this element's
  // block.
  set_type(kFeatNothing);
  clear_custom_ptr();
  // Dispatch is by the form's own type code. The reference casts below throw std::bad_cast if that
  // code and the object's class disagree.
  switch (g.type()) {
    case Geom::GeomBase::kLine:
    case Geom::GeomBase::kRapid:
      set_type(g.type() == Geom::GeomBase::kLine ? kFeatLine : kFeatRapid);
      set_start(g.sp());
      set_end(g.ep());
      break;
    case Geom::GeomBase::kArc2D: {
      const auto& a = dynamic_cast<const Geom::Arc2D&>(g);
      set_type(kFeatCircle);
      SetCircleRecord(*this, a.record());
      break;
    }
    case Geom::GeomBase::kArc3D: {
      const auto& a = dynamic_cast<const Geom::Arc3D&>(g);
      set_type(kFeatArc3D);
      // The fixed-size kinds encode straight into custom(), so set_type must already have provided
      // the block. Splines vary in size and call new_custom themselves.
      Geom::EncodeArc3DBlock(a.data(), custom());
      // The ends are derived from the form, which keeps the record and the block in agreement
      // after an edit.
      set_start(a.sp());
      set_end(a.ep());
      break;
    }
    case Geom::GeomBase::kSpiral: {
      const auto& sp = dynamic_cast<const Geom::Spiral&>(g);
      set_type(kFeatSpiral);
      Geom::EncodeSpiralBlock(sp.data(), custom());
      set_start(sp.sp());
      set_end(sp.ep());
      break;
    }
    case Geom::GeomBase::kSpline: {
      const auto& s = dynamic_cast<const Geom::Spline&>(g);
      // An empty spline has no ends to evaluate, so the element stays NOTHING.
      if (s.k_count() <= 0 || s.knots() == nullptr) break;
      set_type(kFeatSpline);
      set_start(s.sp());
      set_end(s.ep());
      const size_t n = Geom::SplineBlockSize(s);
      new_custom(int32_t(n));
      // If encoding fails, the kind is withdrawn so that later readers do not decode a
      // half-written block.
      if (!Geom::EncodeSplineBlock(s, custom(), n)) set_type(kFeatNothing);
      break;
    }
    case Geom::GeomBase::kLineIJK:
    case Geom::GeomBase::kRapidIJK: {
      const auto& l = dynamic_cast<const Geom::LineIJK&>(g);
      set_type(g.type() == Geom::GeomBase::kLineIJK ? kFeatLineIJK : kFeatRapidIJK);
      set_start(l.sp());
      set_end(l.ep());
      // The record holds just the axes at the two ends; those between are interpolated by
      // tool_axis_at.
      PackUnitVec(u.std_feat.feat_type.anormline.start_axis, l.tl_norm(0));
      PackUnitVec(u.std_feat.feat_type.anormline.end_axis, l.tl_norm(1));
      break;
    }
    case Geom::GeomBase::kArcIJK: {
      const auto& a = dynamic_cast<const Geom::ArcIJK&>(g);
      set_type(kFeatArcIJK);
      Geom::EncodeArcIJKBlock(a.pod(), custom());
      set_start(a.sp());
      set_end(a.ep());
      break;
    }
    case Geom::GeomBase::kSpiralIJK: {
      const auto& sp = dynamic_cast<const Geom::SpiralIJK&>(g);
      set_type(kFeatSpiralIJK);
      Geom::EncodeSpiralIJKBlock(sp.pod(), custom());
      set_start(sp.sp());
      set_end(sp.ep());
      break;
    }
    case Geom::GeomBase::kSplineIJK: {
      const auto& s = dynamic_cast<const Geom::SplineIJK&>(g);
      if (s.k_count() <= 0 || s.knots() == nullptr) break;
      set_type(kFeatSplineIJK);
      set_start(s.sp());
      set_end(s.ep());
      const size_t n = Geom::SplineIJKBlockSize(s);
      // The size covers both curves, and the encoder is given the same figure as its limit.
      new_custom(int32_t(n));
      if (!Geom::EncodeSplineIJKBlock(s, custom(), n)) set_type(kFeatNothing);
      break;
    }
    default:
      break;
  }
}

bool CFeature::get_arc(Geom::Arc3D& a) const {
  if (IsCircleKind(type)) {
    // A circle record is lifted to a 3-D arc by way of the plane form, so callers can treat
    // circles and arc blocks alike.
    a = Geom::Arc3D(Geom::Arc2D(CircleRecord(*this)));
    return true;
  }
  if (type == kFeatArc3D || type == kFeatArcIJK) {
    Geom::Arc3D_POD pod;
    // For an arc with tool axes just the arc itself is read; get_arc_ijk returns the axes as well.
    if (!ReadArc(*this, pod)) return false;
    a.set_data(pod);
    return true;
  }
  return false;
}

bool CFeature::get_spiral(Geom::Spiral& s) const {
  if (type != kFeatSpiral && type != kFeatSpiralIJK) return false;
  Geom::Spiral_POD pod;
  if (!ReadSpiral(*this, pod)) return false;
  s.set(pod);
  return true;
}

bool CFeature::get_spline(Geom::Spline& s) const {
  // Cleared before the checks, so after a false result the caller holds an empty spline and not
  // its earlier contents.
  s.reset();
  if ((type != kFeatSpline && type != kFeatSplineIJK) || !has_custom()) return false;
  return DecodeElementSpline(*this, s);
}

// For callers that need a curve object and no status: get_spline leaves out empty on failure, so
// its result can be ignored.
Geom::Spline& CFeature::spline_view(Geom::Spline& out) const {
  get_spline(out);
  return out;
}

bool CFeature::get_spline_ijk(Geom::SplineIJK& out) const {
  out = Geom::SplineIJK();
  if (type != kFeatSplineIJK || !has_custom()) return false;
  return DecodeElementSplineIJK(*this, out);
}

Geom::SplineIJK& CFeature::spline_ijk_view(Geom::SplineIJK& out) const {
  get_spline_ijk(out);
  return out;
}

bool CFeature::to_spline_ijk(Geom::SplineIJK& out, bool fine) const {
  out = Geom::SplineIJK();
  switch (type) {
    case kFeatSplineIJK:
      // A block may decode correctly and still hold no knots; that counts as no spline.
      return get_spline_ijk(out) && out.k_count() > 0;
    case kFeatLineIJK:
    case kFeatRapidIJK:
    case kFeatArcIJK:
    case kFeatSpiralIJK:
      // to_spline would accept these kinds but returns the position curve alone, so converting
      // them here would silently lose their tool axes.
      return false;
    default: {
      Geom::Spline s;
      if (!to_spline(s, fine)) return false;
      out = Geom::SplineIJK(s);
      return out.k_count() > 0;
    }
  }
}

// Decodes the header alone, which lets bbox_3d answer without reading knots and control points.
bool CFeature::spline_header(Geom::SplineHeader& out) const {
  if ((type != kFeatSpline && type != kFeatSplineIJK) || !has_custom()) return false;
  return Geom::DecodeSplineHeader(custom(), size_t(custom_length()), out);
}

// Rewrites the header over the existing one. The element must already hold a readable spline
// block, because the new counts are compared with the stored ones.
bool CFeature::store_spline_info(const Geom::SplineHeader& h) {
  Geom::SplineHeader old;
  if (!spline_header(old)) return false;
  // Only the box and flags may change in place: other counts would misdescribe the block.
  if (old.knot_count != h.knot_count || old.ctrl_count != h.ctrl_count) return false;
  Geom::EncodeSplineHeader(h, custom());
  return true;
}

// Fills four control points for cubics and straight moves; for other kinds out is returned as it
// came in.
Ctrl* CFeature::to_bezier(Ctrl* out) const {
  const TPt3d s = start(), e = end();
  auto put = [](Ctrl& c, const TPt3d& p) { c = Ctrl{p.x, p.y, p.z, 1.0}; };
  if (type == kFeatCubic) {
    const FeatCubic& c = u.std_feat.feat_type.acubic;
    put(out[0], s);
    // The first handle is stored relative to the start and the second relative to the end, which
    // is why moving a cubic means moving its ends alone.
    put(out[1], s + TPt3d{c.d1[0], c.d1[1], c.d1[2]});
    put(out[2], e + TPt3d{c.d2[0], c.d2[1], c.d2[2]});
    put(out[3], e);
  } else if (type == kFeatLine || type == kFeatRapid || type == kFeatThread || type == kFeatLineIJK ||
             type == kFeatRapidIJK) {
    // Handles at the thirds make the cubic run at even speed, so t means the same as on the line:
    // from x = 0 to 9 the points are 0, 3, 6 and 9.
    const TPt3d d = (e - s) * (1.0 / 3.0);
    put(out[0], s);
    put(out[1], s + d);
    put(out[2], e - d);
    put(out[3], e);
  }
  return out;
}

// Reverses to_bezier by turning the inner points back into offsets from their nearer ends. The
// fourth value of the control points is not stored, so it is taken to be 1.
void CFeature::set_cubic(const Ctrl* p) {
  set_type(kFeatCubic);
  const TPt3d p0{p[0].x, p[0].y, p[0].z}, p3{p[3].x, p[3].y, p[3].z};
  set_start(p0);
  set_end(p3);
  set_cubic_p1(TPt3d{p[1].x, p[1].y, p[1].z} - p0);
  set_cubic_p2(TPt3d{p[2].x, p[2].y, p[2].z} - p3);
}

void CFeature::set_cubic_p1(const TPt3d& q) {
  // Through the member, never a float pointer: the packed record may sit at any address.
  FeatCubic& c = u.std_feat.feat_type.acubic;
  // Offsets are narrowed to float, so a cubic read back may differ from the one stored by float
  // rounding.
  c.d1[0] = float(q.x);
  c.d1[1] = float(q.y);
  c.d1[2] = float(q.z);
}

void CFeature::set_cubic_p2(const TPt3d& q) {
  // Through the member, never a float pointer: the packed record may sit at any address.
  FeatCubic& c = u.std_feat.feat_type.acubic;
  c.d2[0] = float(q.x);
  c.d2[1] = float(q.y);
  c.d2[2] = float(q.z);
}

bool CFeature::get_arc_ijk(Geom::ArcIJK& a) const {
  if (type == kFeatArcIJK) {
    Geom::ArcIJK_POD pod;
    if (!ReadArcIJK(*this, pod)) return false;
    a = Geom::ArcIJK(pod);
    return true;
  }
  Geom::Arc3D arc;
  if (!IsCircleKind(type) && type != kFeatArc3D) return false;
  if (!get_arc(arc)) return false;
  // Kinds without tool axes are given vertical ones at both ends. EditArc depends on this to
  // handle plain arcs.
  a = Geom::ArcIJK(arc, {0, 0, 1}, {0, 0, 1});
  return true;
}

bool CFeature::get_spiral_ijk(Geom::SpiralIJK& s) const {
  if (type == kFeatSpiralIJK) {
    Geom::SpiralIJK_POD pod;
    if (!ReadSpiralIJK(*this, pod)) return false;
    s = Geom::SpiralIJK(pod);
    return true;
  }
  Geom::Spiral sp;
  if (type != kFeatSpiral || !get_spiral(sp)) return false;
  // Vertical axes again stand in for a spiral that has none.
  s = Geom::SpiralIJK(sp.data(), {0, 0, 1}, {0, 0, 1});
  return true;
}

uint8_t* PackSpline(const Geom::Spline& s, uint8_t* dst) {
  // The size is worked out first because it serves as both the encoder's limit and the distance to
  // the returned position.
  const size_t n = Geom::SplineBlockSize(s);
  Geom::EncodeSplineBlock(s, dst, n);
  return dst + n;
}

// The branches do not report failure themselves: s starts empty, a conversion that cannot read its
// block leaves it so, and the last line judges the result. Tool axes are not carried over.
bool CFeature::to_spline(Geom::Spline& s, bool fine) const {
  s.reset();
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
      LineSpline(start(), end(), s);
      break;
    case kFeatCircle:
    case kFeatArcThread:
      ArcToCubicSpline(CircleRecord(*this), s, fine);
      break;
    case kFeatSpline:
    case kFeatSplineIJK:
      get_spline(s);
      break;
    case kFeatCubic: {
      Ctrl p[4];
      to_bezier(p);
      s.set_spline_flags(0);
      // One piece of degree 3 makes 4 control points, exactly the cubic's own, so the conversion
      // involves no approximation.
      BezierKnots(s, 1, 3);
      for (int i = 0; i < 4; ++i) s.ctrl(i) = p[i];
      s.calc_bbox();
      break;
    }
    case kFeatArc3D:
    case kFeatArcIJK: {
      Geom::Arc3D a;
      if (get_arc(a)) Arc3DToSpline(a, s, fine);
      break;
    }
    case kFeatSpiral:
    case kFeatSpiralIJK: {
      Geom::Spiral sp;
      if (get_spiral(sp)) SpiralToSpline(sp, s, fine);
      break;
    }
    default:
      break;
  }
  return s.k_count() > 0 && s.knots() != nullptr;
}

bool CFeature::to_spline_in_place(bool fine) {
  // An element that is already a plain spline is kept as it is, without being decoded or checked.
  if (type == kFeatSpline) return true;
  if (!IsMoveElemKind(type)) return false;
  Geom::Spline s;
  if (!to_spline(s, fine)) return false;
  // The spline forms compute their ends; within rounding they are the element's own.
  const TPt3d a = start(), b = end();
  // A computed end farther away than xAccuracy is left alone, since pulling it over would bend the
  // curve instead of removing rounding. This must come before set_geom, which takes the record's
  // ends from the spline.
  if ((s.sp() - a).length() <= xAccuracy) s.set_sp(a);
  if ((s.ep() - b).length() <= xAccuracy) s.set_ep(b);
  set_geom(s);
  // set_geom returns nothing; the kind tells whether the block could be written.
  return type == kFeatSpline;
}

std::shared_ptr<Geom::GeomBase> CFeature::make_geom() const {
  // The returned form is independent of the element, so edits to it take effect through set_geom.
  // Null means an unreadable block or a kind not listed here, such as a cubic; callers that must
  // tell these apart ask HasGeomKind.
  switch (type) {
    case kFeatLine:
    case kFeatThread:
      // A thread shares the line's form, so passing the result back to set_geom would store a
      // plain line. An arc thread becomes a circle in the same way.
      return std::make_shared<Geom::Line>(start(), end());
    case kFeatRapid:
      return std::make_shared<Geom::Rapid>(start(), end());
    case kFeatCircle:
    case kFeatArcThread:
      return std::make_shared<Geom::Arc2D>(CircleRecord(*this));
    case kFeatSpline: {
      auto s = std::make_shared<Geom::Spline>();
      if (get_spline(*s)) return s;
      return nullptr;
    }
    case kFeatLineIJK:
      return std::make_shared<Geom::LineIJK>(start(), end(), UnpackUnitVec(u.std_feat.feat_type.anormline.start_axis),
                                             UnpackUnitVec(u.std_feat.feat_type.anormline.end_axis));
    case kFeatRapidIJK:
      return std::make_shared<Geom::RapidIJK>(start(), end(), UnpackUnitVec(u.std_feat.feat_type.anormline.start_axis),
                                              UnpackUnitVec(u.std_feat.feat_type.anormline.end_axis));
    case kFeatArc3D: {
      auto a = std::make_shared<Geom::Arc3D>();
      if (get_arc(*a)) return a;
      return nullptr;
    }
    case kFeatArcIJK: {
      // Built from the complete block data so that both tool axes come along; get_arc would leave
      // them out.
      Geom::ArcIJK_POD pod;
      if (!ReadArcIJK(*this, pod)) return nullptr;
      return std::make_shared<Geom::ArcIJK>(pod);
    }
    case kFeatSplineIJK: {
      auto s = std::make_shared<Geom::SplineIJK>();
      if (get_spline_ijk(*s)) return s;
      return nullptr;
    }
    case kFeatSpiral: {
      auto s = std::make_shared<Geom::Spiral>();
      if (get_spiral(*s)) return s;
      return nullptr;
    }
    case kFeatSpiralIJK: {
      Geom::SpiralIJK_POD pod;
      if (!ReadSpiralIJK(*this, pod)) return nullptr;
      return std::make_shared<Geom::SpiralIJK>(pod);
    }
    default:
      return nullptr;
  }
}

CFeature& CFeature::resolve_curve_ref(int16_t) {
  if (type != kFeatCurveSpan) return *this;
  // The stored curves of the workgroups cannot be read as splines yet: the reference resolves to
  // the empty spline, which leaves a NOTHING element (also the answer for t0 = t1).
  Geom::Spline empty;
  set_geom(empty);
  return *this;
}

// Prefers the exact form when it can supply derivatives and otherwise uses a fine spline. Cubics
// have no form in make_geom, so they take the second route. Null means that neither was available.
std::shared_ptr<Geom::GeomBase> GetDerivGeom(const CFeature& feature) {
  auto g = feature.make_geom();
  if (g && g->valid_deriv_impl()) return g;
  auto s = std::make_shared<Geom::Spline>();
  if (feature.to_spline(*s, true)) return s;
  return nullptr;
}
