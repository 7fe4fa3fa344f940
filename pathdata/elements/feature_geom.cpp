// Conversions between element records and the analytic element forms.
#include "pathdata/elements/feature_geom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "pathdata/elements/feature.h"

namespace {

trCircleGeo CircleRecord(const CFeature& f) { return FeatureCircleGeo(f); }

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
  return f.has_custom() && Geom::DecodeArc3DBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadArcIJK(const CFeature& f, Geom::ArcIJK_POD& out) {
  return f.has_custom() && Geom::DecodeArcIJKBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadSpiral(const CFeature& f, Geom::Spiral_POD& out) {
  return f.has_custom() && Geom::DecodeSpiralBlock(f.custom(), size_t(f.custom_length()), out);
}
bool ReadSpiralIJK(const CFeature& f, Geom::SpiralIJK_POD& out) {
  return f.has_custom() && Geom::DecodeSpiralIJKBlock(f.custom(), size_t(f.custom_length()), out);
}

void BezierKnots(Geom::Spline& s, int pieces, int degree) {
  s.set_degree(degree);
  s.resize_knots(pieces + 1);
  for (int i = 0; i <= pieces; ++i) s.knot(i) = Knot{double(i), double(degree)};
  s.resize_ctrl(degree * pieces + 1);
}

void SetCtrl(Geom::Spline& s, int i, const TPt3d& p) { s.ctrl(i) = Ctrl{p.x, p.y, p.z, 1.0}; }

}  // namespace

trCircleGeo& ArcToCircleGeo(const Geom::Arc& a, trCircleGeo& out) {
  out.start = a.sp();
  out.end = a.ep();
  out.centre = a.cp();
  out.radius = a.radius();
  out.direction = (a.axis().z > 0) == (a.angle() >= 0) ? 1 : 0;
  return out;
}

// ---- CFeature members ----

void CFeature::set_geom(const Geom::GeomBase& g) {
  set_type(kFeatNothing);
  clear_custom_ptr();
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
      Geom::EncodeArc3DBlock(a.data(), custom());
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
      if (s.k_count() <= 0 || s.knots() == nullptr) break;
      set_type(kFeatSpline);
      set_start(s.sp());
      set_end(s.ep());
      const size_t n = Geom::SplineBlockSize(s);
      new_custom(int32_t(n));
      if (!Geom::EncodeSplineBlock(s, custom(), n)) set_type(kFeatNothing);
      break;
    }
    case Geom::GeomBase::kLineIJK:
    case Geom::GeomBase::kRapidIJK: {
      const auto& l = dynamic_cast<const Geom::LineIJK&>(g);
      set_type(g.type() == Geom::GeomBase::kLineIJK ? kFeatLineIJK : kFeatRapidIJK);
      set_start(l.sp());
      set_end(l.ep());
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
    a = Geom::Arc3D(Geom::Arc2D(CircleRecord(*this)));
    return true;
  }
  if (type == kFeatArc3D || type == kFeatArcIJK) {
    Geom::Arc3D_POD pod;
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
  s.reset();
  if ((type != kFeatSpline && type != kFeatSplineIJK) || !has_custom()) return false;
  size_t used = 0;
  std::string error;
  return Geom::DecodeSplineBlock(custom(), size_t(custom_length()), s, &used, &error);
}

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
      const FeatCubic& c = u.std_feat.feat_type.acubic;
      const TPt3d p0 = start(), p3 = end();
      s.set_spline_flags(0);
      BezierKnots(s, 1, 3);
      SetCtrl(s, 0, p0);
      SetCtrl(s, 1, p0 + TPt3d{c.d1[0], c.d1[1], c.d1[2]});
      SetCtrl(s, 2, p3 + TPt3d{c.d2[0], c.d2[1], c.d2[2]});
      SetCtrl(s, 3, p3);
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
  if (type == kFeatSpline) return true;
  if (!IsMoveElemKind(type)) return false;
  Geom::Spline s;
  if (!to_spline(s, fine)) return false;
  // The spline forms compute their ends; within rounding they are the element's own.
  const TPt3d a = start(), b = end();
  if ((s.sp() - a).length() <= xAccuracy) s.set_sp(a);
  if ((s.ep() - b).length() <= xAccuracy) s.set_ep(b);
  set_geom(s);
  return type == kFeatSpline;
}

std::shared_ptr<Geom::GeomBase> CFeature::make_geom() const {
  switch (type) {
    case kFeatLine:
    case kFeatThread:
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
      Geom::ArcIJK_POD pod;
      if (!ReadArcIJK(*this, pod)) return nullptr;
      return std::make_shared<Geom::ArcIJK>(pod);
    }
    case kFeatSplineIJK: {
      if (!has_custom()) return nullptr;
      auto s = std::make_shared<Geom::SplineIJK>();
      std::string error;
      if (!Geom::DecodeSplineIJKBlock(custom(), size_t(custom_length()), *s, &error)) return nullptr;
      return s;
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

std::shared_ptr<Geom::GeomBase> GetDerivGeom(const CFeature& feature) {
  auto g = feature.make_geom();
  if (g && g->valid_deriv_impl()) return g;
  auto s = std::make_shared<Geom::Spline>();
  if (feature.to_spline(*s, true)) return s;
  return nullptr;
}
