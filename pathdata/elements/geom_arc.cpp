#include "pathdata/elements/geom_arc.h"

#include <algorithm>
#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/le_codec.h"
#include "pathdata/elements/geom_codec.h"
#include "geometry/solution_block.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"

namespace Geom {

namespace {

constexpr double kEndParam = 1e-10;           // parameters this close to 0 or 1 are the ends
constexpr double kAxisTol = 2.6e-7;           // unit-length test of tool axes
constexpr double kSweepTol = 2.6e-7 * deg_con;  // degrees: a sweep this small is no sweep

// Coincidence for end moves: far tighter than xAccuracy, so a move only ever refits on purpose.
double EndMoveTol() { return UnitTolerance() * 2e-4; }

bool SameWithin(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// v without its component along the unit axis.
TPt3d Reject(const TPt3d& v, const TPt3d& axis) { return v - axis * Dot(v, axis); }

// The angle moved by whole turns to lie within half a turn of the reference.
double NormalizeAngleToRef(double ref, double a) {
  if (std::fabs(a - ref) <= 180.0 + kSweepTol) return a;
  return a - 360.0 * std::floor((a - ref) / 360.0 + 0.5);
}

// Angle in degrees in [0, 360) from u to v about the unit axis (both square to it); 0 when
// either has no length.
double TurnAbout(const TPt3d& u, const TPt3d& v, const TPt3d& axis) {
  TPt3d a = u, b = v;
  double w = VecAngle3dDeg(a, b);
  // Within the sweep tolerance of u the side is rounding noise: the start must not become a
  // whole turn.
  if (w > kSweepTol && Dot(Cross(axis, a), b) < 0) w = 360.0 - w;
  return w;
}

// A unit vector square to the unit axis, for arcs of no radius.
TPt3d AnySquareTo(const TPt3d& axis) {
  trMatrix m;
  MatrixFromAxes(m, axis, nullptr, nullptr);
  return {m.m[0][0], m.m[1][0], m.m[2][0]};
}

double Det3(const trMatrix& mat) {
  const auto& m = mat.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool MatrixHasScale(const trMatrix& m) { return (m.cls & kMatScale) != 0; }

double Coord(const TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

}  // namespace

// ---- Block codecs ----

namespace {

using blockcodec::AllFinite;
using blockcodec::GetPt;
using blockcodec::PutPt;

void PutArc(lecodec::Writer& w, const Arc3D_POD& d) {
  PutPt(w, d.cp);
  PutPt(w, d.rvec);
  PutPt(w, d.axis);
  w.f64(d.angle);
  w.f64(d.dstep);
}

Arc3D_POD GetArc(lecodec::Reader& r) {
  Arc3D_POD d;
  d.cp = GetPt(r);
  d.rvec = GetPt(r);
  d.axis = GetPt(r);
  d.angle = r.f64();
  d.dstep = r.f64();
  return d;
}

}  // namespace

namespace {
bool SweepMeant(const Arc3D_POD& d) { return std::fabs(d.angle) <= Arc::kMaxSweep; }
}  // namespace

void EncodeArc3DBlock(const Arc3D_POD& data, uint8_t* out) {
  lecodec::Writer w(out);
  PutArc(w, data);
}

bool DecodeArc3DBlock(const uint8_t* in, size_t len, Arc3D_POD& out) {
  if (!in || len < kArc3DBlockSize || !AllFinite(in, kArc3DBlockSize)) return false;
  lecodec::Reader r(in);
  const Arc3D_POD d = GetArc(r);
  if (!SweepMeant(d)) return false;
  out = d;
  return true;
}

void EncodeArcIJKBlock(const ArcIJK_POD& data, uint8_t* out) {
  lecodec::Writer w(out);
  PutArc(w, data.arc);
  PutPt(w, data.start_ijk);
  PutPt(w, data.end_ijk);
}

bool DecodeArcIJKBlock(const uint8_t* in, size_t len, ArcIJK_POD& out) {
  if (!in || len < kArcIJKBlockSize || !AllFinite(in, kArcIJKBlockSize)) return false;
  lecodec::Reader r(in);
  ArcIJK_POD d;
  d.arc = GetArc(r);
  d.start_ijk = GetPt(r);
  d.end_ijk = GetPt(r);
  if (!SweepMeant(d.arc)) return false;
  out = d;
  return true;
}

// ---- Arc ----

double Arc::length() const {
  const double plan = std::fabs(radius() * angle() * rad_con);
  const double rise = dstep();
  if (std::fabs(rise) > xAccuracy) return std::sqrt(plan * plan + rise * rise);
  return plan;
}

void Arc::derivs(double t, int n, TPt3d* out) const {
  if (n < 0) return;
  out[0] = eval(t);
  if (n == 0) return;
  const TPt3d ax = axis();
  TPt3d rho = Reject(out[0] - cp(), ax);
  const double w = std::fabs(angle()) * rad_con;
  for (int i = 1; i <= n; ++i) {
    rho = w * Cross(ax, rho);
    out[i] = rho;
  }
  out[1] += dstep() * ax;  // the rise is linear in t: it reaches the first derivative only
}

int Arc::seg_count(double tol) const {
  const double r = std::fabs(radius());
  if (tol >= r) return 1;
  const double half = std::acos((r - tol) / r);
  const double n = std::ceil(std::fabs(angle()) * rad_con / (2.0 * half));
  if (!(n < kMaxSegCount)) return kMaxSegCount;  // also for tol <= 0 and non-finite values
  return std::max(1, int(n));
}

bool Arc::is_helix(double tol) const { return std::fabs(dstep()) > tol; }

// ---- Arc2D ----

bool Arc2D::valid() const {
  const double tol = UnitTolerance();
  const double ds = std::hypot(rec_.start.x - rec_.centre.x, rec_.start.y - rec_.centre.y);
  const double de = std::hypot(rec_.end.x - rec_.centre.x, rec_.end.y - rec_.centre.y);
  return std::fabs(ds - rec_.radius) <= tol && std::fabs(de - rec_.radius) <= tol;
}

TPt3d Arc2D::axis() const {
  if (!(flags & kAxisValid)) {
    axis_ = ArcCounterClockwise(rec_) ? TPt3d{0, 0, 1} : TPt3d{0, 0, -1};
    flags |= kAxisValid;
  }
  return axis_;
}

double Arc2D::angle() const {
  if (!(flags & kSweepValid)) {
    sweep_ = ArcSweepDeg(rec_);
    flags |= kSweepValid;
  }
  return sweep_;
}

double Arc2D::dstep() const { return (rec_.end.z - rec_.start.z) * axis().z; }

TPt3d Arc2D::eval(double t) const {
  if (std::fabs(t) <= kEndParam) return rec_.start;
  if (std::fabs(t - 1) <= kEndParam) return rec_.end;
  double phi = angle() * t * rad_con;
  if (!ArcCounterClockwise(rec_)) phi = -phi;
  const double sx = rec_.start.x - rec_.centre.x, sy = rec_.start.y - rec_.centre.y;
  const double c = std::cos(phi), s = std::sin(phi);
  return {sx * c - sy * s + rec_.centre.x, sx * s + sy * c + rec_.centre.y,
          rec_.start.z + t * (rec_.end.z - rec_.start.z)};
}

bool Arc2D::eval_tan(double t, TPt3d& tangent) const {
  const double r = rec_.radius;
  if (std::fabs(r) < 1e-15) {
    tangent = {1, 0, 0};
    return false;
  }
  const TPt3d q = eval(t);
  TPt3d tan{-(q.y - rec_.centre.y) / r, (q.x - rec_.centre.x) / r, 0};
  if (!ArcCounterClockwise(rec_)) tan = -tan;
  const double rise = rec_.end.z - rec_.start.z;
  if (std::fabs(rise) > xAccuracy) {
    const double plan = angle() * r * rad_con;
    tan.x *= plan;
    tan.y *= plan;
    tan.z = rise;
  }
  const bool ok = tan.normalize(1.0, 1e-15);
  tangent = tan;
  return ok;
}

double Arc2D::param(const TPt3d& p) const { return ArcParamByAngle(rec_, p); }

bool Arc2D::closed() const { return SameWithin(rec_.start, rec_.end, xAccuracy); }

void Arc2D::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  TransformPos(rec_.start, m);
  TransformPos(rec_.end, m);
  TransformPos(rec_.centre, m);
  // A mirror in plan reverses the turning sense; without this the arc would run the other way
  // round its own centre.
  bool mirrored = false;
  if (MatrixPlanar(m, &mirrored) && mirrored) rec_.direction = ArcCounterClockwise(rec_) ? 0 : 1;
  flags = 0;
}

void Arc2D::reverse() {
  std::swap(rec_.start, rec_.end);
  rec_.direction = ArcCounterClockwise(rec_) ? 0 : 1;
  flags = 0;
}

bool Arc2D::trim(double t, const TPt3d* point, bool at_end) {
  const double other = at_end ? 0.0 : 1.0, own = at_end ? 1.0 : 0.0;
  if (std::fabs(t - other) <= kEndParam) return false;  // nothing would be left
  if (std::fabs(t - own) <= kEndParam) {
    if (!point || SameWithin(*point, eval(t), EndMoveTol())) return true;
  }
  const TPt3d q = point ? *point : eval(t);
  const bool inward = at_end ? t < 1 : t > 0;
  if (inward && SamePoint2d(rec_.start, rec_.end)) {
    // A full circle cut at its own seam would keep nothing.
    if (SamePoint2d(q, rec_.start)) return false;
  }
  (at_end ? rec_.end : rec_.start) = q;
  if (point) ArcRecalcCenter(rec_);
  flags &= ~kSweepValid;
  return true;
}

void Arc2D::set_sp(const TPt3d& p) {
  if (SameWithin(p, rec_.start, EndMoveTol())) return;
  rec_.start = p;
  ArcRecalcCenter(rec_);
  flags &= ~kSweepValid;
}

void Arc2D::set_ep(const TPt3d& p) {
  if (SameWithin(p, rec_.end, EndMoveTol())) return;
  rec_.end = p;
  ArcRecalcCenter(rec_);
  flags &= ~kSweepValid;
}

CBox3d& Arc2D::bbox(CBox3d& box) const {
  box = ArcRecBox(rec_);
  return box;
}

std::shared_ptr<GeomBase> Arc2D::clone() const { return std::make_shared<Arc2D>(*this); }

// ---- Arc3D ----

Arc3D::Arc3D(const Arc& src) {
  const TPt3d s = src.sp(), e = src.ep();
  d_.axis = src.axis();
  // The centre goes to the start's level: rvec stays square to the axis even when the source
  // keeps its centre at another height.
  d_.rvec = Reject(s - src.cp(), d_.axis);
  d_.cp = s - d_.rvec;
  d_.angle = src.angle();
  d_.dstep = Dot(e - s, d_.axis);
  sp_ = s;
  ep_ = e;
  flags = kSpValid | kEpValid;
}

void Arc3D::set_data(const Arc3D_POD& data) {
  d_ = data;
  flags = 0;
}

double Arc3D::radius() const {
  if (!(flags & kRadiusValid)) {
    radius_ = d_.rvec.length();
    flags |= kRadiusValid;
  }
  return radius_;
}

TPt3d Arc3D::xdir() const {
  if (!(flags & kXdirValid)) {
    xdir_ = d_.rvec;
    if (!xdir_.normalize(1.0, 1e-15)) xdir_ = AnySquareTo(d_.axis);
    flags |= kXdirValid;
  }
  return xdir_;
}

TPt3d Arc3D::ydir() const {
  if (!(flags & kYdirValid)) {
    ydir_ = Cross(d_.axis, xdir());
    flags |= kYdirValid;
  }
  return ydir_;
}

TPt3d Arc3D::dir_at(double t) const {
  const TPt3d x = xdir();
  if (std::fabs(t) <= kEndParam) return x;
  const double th = d_.angle * rad_con * t;
  return std::cos(th) * x + std::sin(th) * ydir();
}

TPt3d Arc3D::sp() const {
  if (!(flags & kSpValid)) {
    sp_ = d_.cp + d_.rvec;
    flags |= kSpValid;
  }
  return sp_;
}

TPt3d Arc3D::ep() const {
  if (!(flags & kEpValid)) {
    ep_ = d_.cp + radius() * dir_at(1) + d_.dstep * d_.axis;
    flags |= kEpValid;
  }
  return ep_;
}

TPt3d Arc3D::eval(double t) const {
  if (std::fabs(t) <= kEndParam) return sp();
  if (std::fabs(t - 1) <= kEndParam) return ep();
  return d_.cp + radius() * dir_at(t) + (t * d_.dstep) * d_.axis;
}

bool Arc3D::eval_tan(double t, TPt3d& tangent) const {
  const double r = radius();
  TPt3d tan = Cross(d_.axis, dir_at(t));
  if (std::fabs(d_.dstep) <= xAccuracy && r > 1e-15) {
    tangent = tan;
    return true;
  }
  // With a rise (or no radius) the direction of travel mixes the turn and the climb.
  tan = (r * std::fabs(d_.angle * rad_con)) * tan + d_.dstep * d_.axis;
  const bool ok = tan.normalize(1.0, 1e-15);
  tangent = tan;
  return ok;
}

double Arc3D::param(const TPt3d& p) const {
  if (std::fabs(d_.angle) <= kSweepTol) return 0;
  const TPt3d rho = Reject(p - d_.cp, d_.axis);
  return TurnAbout(d_.rvec, rho, d_.axis) / d_.angle;
}

bool Arc3D::closed() const {
  return std::fabs(d_.angle - 360.0) <= kSweepTol && std::fabs(d_.dstep) <= xAccuracy;
}

void Arc3D::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  // A mirror reverses the turning sense about the mapped axis: the axis is turned over (and the
  // rise with it) so that the sweep stays positive and the arc runs through the mapped points.
  const bool mirror = Det3(m) < 0;
  if (!MatrixHasScale(m)) {
    TransformPos(d_.cp, m);
    TransformNorm(d_.rvec, m);
    TransformNorm(d_.axis, m);
    if (mirror) {
      d_.axis = -d_.axis;
      d_.dstep = -d_.dstep;
    }
    flags = 0;
    return;
  }
  TPt3d s = sp(), e = ep();
  TransformPos(s, m);
  TransformPos(e, m);
  TransformPos(d_.cp, m);
  TransformNorm(d_.axis, m);
  d_.axis.normalize(1.0, 1e-15);
  if (mirror) d_.axis = -d_.axis;
  d_.rvec = s - d_.cp;
  d_.dstep = Dot(e - s, d_.axis);
  flags = 0;
  ep();
}

void Arc3D::reverse() {
  const TPt3d e = ep();
  d_.cp = d_.cp + d_.dstep * d_.axis;
  d_.rvec = e - d_.cp;
  d_.axis = -d_.axis;
  flags = 0;
}

bool Arc3D::trim(double t, const TPt3d* point, bool at_end) {
  const double own = at_end ? 1.0 : 0.0;
  if (std::fabs(t - own) <= kEndParam) {
    if (!point || SameWithin(*point, eval(t), EndMoveTol())) return true;
  }
  if (!at_end) {
    Arc3D::reverse();
    t = 1 - t;
  }
  if (t < 0) {
    // Trimmed back past the start: the arc runs the other way round.
    d_.axis = -d_.axis;
    t = -t;
    flags &= ~(kXdirValid | kYdirValid);
  }
  d_.dstep *= t;
  d_.angle *= t;
  flags &= ~(kEpValid | kBoxValid);
  if (point) Arc3D::set_ep(*point);
  if (!at_end) Arc3D::reverse();
  return true;
}

void Arc3D::set_sp(const TPt3d& p) {
  if (SameWithin(p, sp(), EndMoveTol())) return;
  refit(p, ep());
}

void Arc3D::set_ep(const TPt3d& p) {
  if (SameWithin(p, ep(), EndMoveTol())) return;
  refit(sp(), p);
}

void Arc3D::refit(const TPt3d& S, const TPt3d& E) {
  const double r = radius();
  const double oldAngle = d_.angle;
  SolutionBlock block;
  const int rc = IntersectCircleCircle3d(S, r, E, r, d_.axis, block);
  bool haveCentre = rc == 1 || rc == 2;
  TPt3d c;
  if (haveCentre) {
    c = SolutionPoint(block, 0);
    if (rc == 2) {
      const TPt3d c1 = SolutionPoint(block, 1);
      if (Length(c1 - d_.cp) < Length(c - d_.cp)) c = c1;
    }
  } else if (rc == kGeomConcentric) {
    // The ends meet in plan: any circle of the radius through them would do, so the present
    // centre (at the new start's level) is kept and the arc stays whole turns.
    c = d_.cp;
    haveCentre = Length(Reject(S - c, d_.axis)) > 1e-15;
  }
  if (haveCentre) {
    d_.rvec = Reject(S - c, d_.axis);
    d_.cp = S - d_.rvec;
    d_.dstep = Dot(E - d_.cp, d_.axis);
    const double w = TurnAbout(d_.rvec, Reject(E - d_.cp, d_.axis), d_.axis);
    d_.angle = NormalizeAngleToRef(oldAngle, w);
  } else {
    // The radius is too small for the chord: a half circle over it.
    d_.dstep = Dot(E - S, d_.axis);
    d_.rvec = -0.5 * Reject(E - S, d_.axis);
    d_.cp = S - d_.rvec;
    d_.angle = NormalizeAngleToRef(oldAngle, 180.0);
  }
  if (d_.angle < 0) {
    // The same curve turning the other way about the reversed axis; the rise is measured along
    // the reversed axis too.
    d_.angle = -d_.angle;
    d_.axis = -d_.axis;
    d_.dstep = -d_.dstep;
  }
  flags = 0;
}

CBox3d Arc3D::get_bbox() const {
  if (flags & kBoxValid) return box_;
  // Up to a turn, the box of the spline form's control points: it holds the whole arc (each
  // cubic piece lies inside its control polygon). Beyond, the arc passes every direction about
  // its axis, so its box is that of its cylinder, the union of the boxes of its two end
  // circles: a circle of radius r about the unit axis a reaches r sqrt(1 - a_k^2) along axis k.
  // A sweep or radius of nothing is the box of its ends.
  CBox3d box;
  box.AddPoint(sp());
  box.AddPoint(ep());
  const double r = radius();
  if (std::fabs(d_.angle) > 360 && r > 0) {
    TPt3d a = d_.axis;
    if (!a.normalize(1.0, 1e-15)) a = {0, 0, 1};
    const TPt3d reach{r * std::sqrt(std::max(0.0, 1 - a.x * a.x)), r * std::sqrt(std::max(0.0, 1 - a.y * a.y)),
                      r * std::sqrt(std::max(0.0, 1 - a.z * a.z))};
    for (const TPt3d& c : {d_.cp, d_.cp + d_.dstep * a}) {
      box.AddPoint(c - reach);
      box.AddPoint(c + reach);
    }
  } else if (std::fabs(d_.angle) * rad_con > 2.6e-7 && r > 0) {
    Spline form;
    Arc3DToSpline(*this, form, false);
    if (form.c_count() > 0) {
      const CBox3d& f = form.get_bbox();
      box.AddPoint(f.min);
      box.AddPoint(f.max);
    }
  }
  box_ = box;
  flags |= kBoxValid;
  return box_;
}

CBox3d& Arc3D::bbox(CBox3d& box) const {
  box = get_bbox();
  return box;
}

void Arc3D::make_circle_at(double t) {
  const TPt3d p = eval(t);
  // The centre climbs with the point, so rvec stays square to the axis on a helix.
  d_.cp = d_.cp + (t * d_.dstep) * d_.axis;
  d_.rvec = p - d_.cp;
  d_.angle = 360;
  d_.dstep = 0;
  flags = 0;
}

std::shared_ptr<GeomBase> Arc3D::clone() const { return std::make_shared<Arc3D>(*this); }

// ---- FrameIJKGeom ----

bool FrameIJKGeom::axes_valid() const {
  return std::fabs(start_ijk_.length() - 1) <= kAxisTol && std::fabs(end_ijk_.length() - 1) <= kAxisTol;
}

void FrameIJKGeom::set_start_ijk(const TPt3d& axis) {
  start_ijk_ = axis;
  flags &= ~kFrameInfoValid;
}

void FrameIJKGeom::set_end_ijk(const TPt3d& axis) {
  end_ijk_ = axis;
  flags &= ~kFrameInfoValid;
}

void FrameIJKGeom::set_ijk(const TPt3d& start, const TPt3d& end) {
  start_ijk_ = start;
  end_ijk_ = end;
  flags &= ~kFrameInfoValid;
}

namespace {
TPt3d IntoFrame(TPt3d v, trMatrix m) {
  InvertMatrix(m);
  return TransformNorm(v, m);
}
}  // namespace

void FrameIJKGeom::calc_frame_info() const {
  const TPt3d a = IntoFrame(start_ijk_, frame(0));
  const TPt3d e = IntoFrame(end_ijk_, frame(1));
  const TPt3d n = Cross(a, e);
  const double nl = n.length();
  frame_a_ = a;
  if (nl > 1e-15) {
    frame_phi_ = std::atan2(nl, Dot(a, e)) * deg_con;
    frame_b_ = Cross(n * (1.0 / nl), a);
  } else if (Dot(a, e) > 0) {
    frame_phi_ = 0;
    frame_b_ = {0, 0, 1};
  } else {
    // Opposite axes: turn through the plane that holds their mean direction in part space.
    frame_phi_ = 180;
    TPt3d mid = start_ijk_ + end_ijk_;
    bool found = false;
    if (mid.normalize(1.0, 1e-15)) {
      const TPt3d mf = IntoFrame(mid, frame(0.5));
      TPt3d w = Cross(a, mf);
      if (w.normalize(1.0, 1e-15)) {
        frame_b_ = Cross(w, a);
        found = true;
      }
    }
    if (!found) {
      // No mean direction (the axes are exactly opposite in part space too): turn through the
      // frame's x axis, or y when the start axis lies along x. The partner must be square to
      // the start axis, or the interpolated axis would leave unit length.
      TPt3d w = Cross(a, TPt3d{1, 0, 0});
      if (!w.normalize(1.0, 1e-15)) w = Cross(a, TPt3d{0, 1, 0});
      if (!w.normalize(1.0, 1e-15)) w = {0, 0, 1};
      frame_b_ = Cross(w, a);
      if (!frame_b_.normalize(1.0, 1e-15)) frame_b_ = {0, 0, 1};
    }
  }
  flags |= kFrameInfoValid;
}

TPt3d FrameIJKGeom::tl_norm(double t) const {
  if (std::fabs(t) <= kEndParam) return start_ijk_;
  if (std::fabs(t - 1) <= kEndParam) return end_ijk_;
  if (!(flags & kFrameInfoValid)) calc_frame_info();
  const double phi = frame_phi_ * rad_con * t;
  TPt3d v = std::cos(phi) * frame_a_ + std::sin(phi) * frame_b_;
  return TransformNorm(v, frame(t));
}

void FrameIJKGeom::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  TransformNorm(start_ijk_, m);
  TransformNorm(end_ijk_, m);
  if (MatrixHasScale(m)) {
    start_ijk_.normalize(1.0, 1e-15);
    end_ijk_.normalize(1.0, 1e-15);
  }
  flags &= ~kFrameInfoValid;
}

void FrameIJKGeom::reverse() {
  std::swap(start_ijk_, end_ijk_);
  flags &= ~kFrameInfoValid;
}

bool FrameIJKGeom::trim(double t, const TPt3d*, bool at_end) {
  const TPt3d v = FrameIJKGeom::tl_norm(t);
  (at_end ? end_ijk_ : start_ijk_) = v;
  flags &= ~kFrameInfoValid;
  return true;
}

// ---- ArcIJK ----

trMatrix ArcIJK::frame(double t) const {
  trMatrix m;
  const TPt3d x = dir_at(t);
  MatrixFromAxes(m, d_.axis, &x, nullptr);
  return m;
}

bool ArcIJK::closed() const {
  return Arc3D::closed() && SameWithin(start_ijk_, end_ijk_, kAxisTol);
}

void ArcIJK::transform(const trMatrix& m) {
  Arc3D::transform(m);
  FrameIJKGeom::transform(m);
}

void ArcIJK::reverse() {
  Arc3D::reverse();
  FrameIJKGeom::reverse();
}

bool ArcIJK::trim(double t, const TPt3d* point, bool at_end) {
  const bool axes = FrameIJKGeom::trim(t, point, at_end);  // on the arc as it is
  const bool arc = Arc3D::trim(t, point, at_end);
  return axes && arc;
}

void ArcIJK::make_circle_at(double t) {
  const TPt3d v = tl_norm(t);
  set_ijk(v, v);
  Arc3D::make_circle_at(t);
}

std::shared_ptr<GeomBase> ArcIJK::clone() const { return std::make_shared<ArcIJK>(*this); }

}  // namespace Geom
