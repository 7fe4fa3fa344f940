/*
 * Implements the fallbacks of the element interface and the straight elements, whose points,
 * derivatives and projection come directly from the two stored ends. The form with tool axes
 * reuses the line's position code and turns the start axis towards the end axis. The normal and
 * angle of that turn are computed on first request and stay valid through bits in the shared flag
 * word, so code that changes an axis must clear those bits.
 */
#include "pathdata/elements/geom_base.h"

#include <cmath>

namespace Geom {
namespace {
constexpr double kZeroVec = 1e-15;
constexpr double kEndParamTol = 1e-10;
constexpr double kUnitAxisTol = 2.6e-7;
constexpr double kDegToRad = M_PI / 180.0;
}  // namespace

// ---- GeomBase ----

TPt3d GeomBase::tl_norm(double) const { return {0, 0, 1}; }

double GeomBase::param_accy(double distance) const {
  const double len = length();
  // A distance beyond the element (or any distance on an element of no length) covers all of it.
  if (!(len > 0) || distance > len) return 1.0;
  // Assumes even speed along the element: distance 2 on length 8 gives 0.25.
  return distance / len;
}

// ---- Line ----

double Line::length() const { return Length(ep_ - sp_); }

TPt3d Line::eval(double t) const { return sp_ + (ep_ - sp_) * t; }

bool Line::eval_tan(double, TPt3d& tangent) const {
  tangent = ep_ - sp_;
  return tangent.normalize(1.0, kZeroVec);
}

void Line::derivs(double t, int n, TPt3d* out) const {
  if (n < 0 || out == nullptr) return;
  out[0] = eval(t);
  if (n >= 1) out[1] = ep_ - sp_;
  for (int j = 2; j <= n; ++j) out[j] = TPt3d{};
}

double Line::param(const TPt3d& p) const {
  const TPt3d d = ep_ - sp_;
  const double d2 = Dot(d, d);
  // Compares a squared length, so a line shorter than about 3.2e-8 counts as a point and gives 0.
  if (d2 <= kZeroVec) return 0;
  // From (0,0,0) to (10,0,0), the point (15,3,0) gives 150 / 100 = 1.5.
  return Dot(p - sp_, d) / d2;
}

void Line::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  TransformPos(sp_, m);
  TransformPos(ep_, m);
  // Line caches nothing itself; clearing the whole word drops what LineIJK has cached.
  flags = 0;
}

void Line::reverse() {
  std::swap(sp_, ep_);
  flags = 0;
}

bool Line::trim(double t, const TPt3d* point, bool at_end) {
  // A given point overrides t and is not projected, so it may change the line's direction.
  const TPt3d p = point ? *point : eval(t);
  if (at_end)
    set_ep(p);
  else
    set_sp(p);
  return true;
}

void Line::set_sp(const TPt3d& p) {
  sp_ = p;
  flags = 0;
}

void Line::set_ep(const TPt3d& p) {
  ep_ = p;
  flags = 0;
}

CBox3d& Line::bbox(CBox3d& box) const {
  box = CBox3d::FromPoint(sp_);
  box.AddPoint(ep_);
  return box;
}

std::shared_ptr<GeomBase> Line::clone() const { return std::make_shared<Line>(*this); }

std::shared_ptr<GeomBase> Rapid::clone() const { return std::make_shared<Rapid>(*this); }

// ---- LineIJK ----

bool LineIJK::valid() const {
  return std::fabs(start_ijk_.length() - 1.0) <= kUnitAxisTol &&
         std::fabs(end_ijk_.length() - 1.0) <= kUnitAxisTol;
}

void LineIJK::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  TransformNorm(start_ijk_, m);
  TransformNorm(end_ijk_, m);
  Line::transform(m);
}

void LineIJK::reverse() {
  std::swap(start_ijk_, end_ijk_);
  Line::reverse();
}

bool LineIJK::trim(double t, const TPt3d* point, bool at_end) {
  const TPt3d axis = tl_norm(t);  // before the line changes and the caches drop
  Line::trim(t, point, at_end);
  if (at_end)
    end_ijk_ = axis;
  else
    start_ijk_ = axis;
  flags &= ~(kRotAxisValid | kAxisAngleValid);
  return true;
}

TPt3d LineIJK::tl_norm(double t) const {
  if (std::fabs(t) <= kEndParamTol) return start_ijk_;
  if (std::fabs(t - 1.0) <= kEndParamTol) return end_ijk_;
  const double a = axis_angle() * t * kDegToRad;
  const TPt3d n = rot_axis();
  // The normal is square to the start axis, so Rodrigues' formula needs no third term. Turning
  // (0,0,1) to (1,0,0) has normal (0,1,0) and 90 degrees; t = 0.5 gives about (0.707, 0, 0.707).
  return std::cos(a) * start_ijk_ + std::sin(a) * Cross(n, start_ijk_);
}

// The copy carries flags and cached values together, so valid caches stay usable.
std::shared_ptr<GeomBase> LineIJK::clone() const { return std::make_shared<LineIJK>(*this); }

void LineIJK::set_start_ijk(const TPt3d& axis) {
  start_ijk_ = axis;
  flags &= ~(kRotAxisValid | kAxisAngleValid);
}

void LineIJK::set_end_ijk(const TPt3d& axis) {
  end_ijk_ = axis;
  flags &= ~(kRotAxisValid | kAxisAngleValid);
}

TPt3d LineIJK::rot_axis() const {
  if (flags & kRotAxisValid) return rot_axis_;
  TPt3d n = Cross(start_ijk_, end_ijk_);
  // Parallel or opposite axes have no common normal: any normal of the start axis will do.
  if (!n.normalize(1.0, kZeroVec)) {
    n = Cross(start_ijk_, TPt3d{1, 0, 0});
    if (!n.normalize(1.0, kZeroVec)) {
      // Reached when the start axis lies along x; a zero axis ends at the fixed (1,0,0).
      n = Cross(start_ijk_, TPt3d{0, 1, 0});
      if (!n.normalize(1.0, kZeroVec)) n = TPt3d{1, 0, 0};
    }
  }
  rot_axis_ = n;
  flags |= kRotAxisValid;
  return n;
}

double LineIJK::axis_angle() const {
  if (flags & kAxisAngleValid) return axis_angle_;
  TPt3d s = start_ijk_, e = end_ijk_;
  axis_angle_ = VecAngle3dDeg(s, e);
  flags |= kAxisAngleValid;
  return axis_angle_;
}

std::shared_ptr<GeomBase> RapidIJK::clone() const { return std::make_shared<RapidIJK>(*this); }

}  // namespace Geom

trLineGeo LineGeoOf(const Geom::Line& line) { return trLineGeo{line.sp(), line.ep()}; }
