#include "pathdata/elements/geom_spiral.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/le_codec.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_codec.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "geometry/plane_geom.h"

namespace Geom {

namespace {

constexpr double kEndParam = 1e-10;
constexpr double kUnitTol = 1e-10;  // unit length and squareness of the spiral's own vectors
constexpr double kTurnTol = 2.6e-7;

double Det3(const trMatrix& mat) {
  const auto& m = mat.m;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Integral of sqrt(u^2 + q2) du, up to a constant.
double RootQuadPrimitive(double u, double q2) {
  if (q2 <= 0) return 0.5 * u * std::fabs(u);
  const double q = std::sqrt(q2);
  return 0.5 * (u * std::sqrt(u * u + q2) + q2 * std::asinh(u / q));
}

using blockcodec::AllFinite;
using blockcodec::GetPt;
using blockcodec::PutPt;

void PutSpiral(lecodec::Writer& w, const Spiral_POD& d) {
  PutPt(w, d.centre);
  PutPt(w, d.axis);
  PutPt(w, d.start_dir);
  for (double v : {d.radius0, d.radius_per_turn, d.rise_per_turn, d.side_offset0,
                   d.side_offset_per_turn, d.start_angle, d.end_angle})
    w.f64(v);
}

Spiral_POD GetSpiral(lecodec::Reader& r) {
  Spiral_POD d;
  d.centre = GetPt(r);
  d.axis = GetPt(r);
  d.start_dir = GetPt(r);
  d.radius0 = r.f64();
  d.radius_per_turn = r.f64();
  d.rise_per_turn = r.f64();
  d.side_offset0 = r.f64();
  d.side_offset_per_turn = r.f64();
  d.start_angle = r.f64();
  d.end_angle = r.f64();
  return d;
}

// A box no cheaper to cut than this many chords is taken from the spiral's extent instead: a
// stored spiral of absurd turns or radius would otherwise cost minutes (or forever) to segment
// for its box, and a real one never comes near.
constexpr double kMaxBoxChords = 1 << 18;

// The largest radius and the largest side offset over the sweep: both change linearly with the
// angle, so they are largest at one end or the other.
struct Sizes {
  double radius, side;
};
Sizes LargestSizes(const Spiral_POD& d) {
  const double a0 = d.start_angle, a1 = d.end_angle;
  return {std::max(std::fabs(d.radius0 + a0 * d.radius_per_turn / 360.0),
                   std::fabs(d.radius0 + a1 * d.radius_per_turn / 360.0)),
          std::max(std::fabs(d.side_offset0 + a0 * d.side_offset_per_turn / 360.0),
                   std::fabs(d.side_offset0 + a1 * d.side_offset_per_turn / 360.0))};
}

// Every point the spiral can reach: its radial and sideways parts are bounded by their largest
// size over the sweep along each of the plane's directions, its rise lies between the ends'.
// Written for any vectors, so a damaged record still gets a box that holds its points.
CBox3d ExtentBox(const Spiral_POD& d) {
  const Sizes most = LargestSizes(d);
  const TPt3d u = d.start_dir, v = Cross(d.axis, u), w = Cross(d.axis, v);
  const double h0 = d.rise_per_turn * d.start_angle / 360.0, h1 = d.rise_per_turn * d.end_angle / 360.0;
  const double uc[3] = {u.x, u.y, u.z}, vc[3] = {v.x, v.y, v.z}, wc[3] = {w.x, w.y, w.z};
  const double nc[3] = {d.axis.x, d.axis.y, d.axis.z}, cc[3] = {d.centre.x, d.centre.y, d.centre.z};
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const double reach = most.radius * std::hypot(uc[i], vc[i]) + most.side * std::hypot(vc[i], wc[i]);
    lo[i] = cc[i] + std::min(h0 * nc[i], h1 * nc[i]) - reach;
    hi[i] = cc[i] + std::max(h0 * nc[i], h1 * nc[i]) + reach;
  }
  CBox3d b;
  b.AddPoint(TPt3d{lo[0], lo[1], lo[2]});
  b.AddPoint(TPt3d{hi[0], hi[1], hi[2]});
  return b;
}

// About how many chords within tol the sweep takes at the spiral's largest reach (a chord over
// the angle s of a radius R strays R (1 - cos s/2), about R s^2 / 8), and never fewer than its
// turns: the segmenter cuts at least once a turn whatever the radius. Vectors longer than unit
// (a damaged record's) stretch the reach as they stretch the points: the direction at an angle
// is cos u + sin (a x u), the sideways one a x that. Where the spiral's points lie so far out
// that their rounding alone strays past tol, the segmenter's halving never meets it and cuts
// down to its depth limit (millions of chords): count that as unbounded.
double ChordEstimate(const Spiral_POD& d, double tol) {
  const Sizes most = LargestSizes(d);
  const double a = d.axis.length(), u = d.start_dir.length();
  // The ring's own reach for unit vectors, and within a factor of two of the stretched one.
  const double reach = (most.radius + most.side * std::max(1.0, a)) * std::max(1.0, u) * std::max(1.0, a);
  // How far a point can lie from the origin, for any vectors.
  const double rise = std::max(std::fabs(d.rise_per_turn * d.start_angle), std::fabs(d.rise_per_turn * d.end_angle)) /
                      360.0 * a;
  const double size = std::max({std::fabs(d.centre.x), std::fabs(d.centre.y), std::fabs(d.centre.z)}) + rise +
                      (most.radius + most.side * a) * u * (1 + a);
  // 2^-46: 64 units in the last place, more than a point's few roundings ever add up to.
  if (!(size * 0x1p-46 <= tol)) return HUGE_VAL;
  const double sweep = std::fabs(d.end_angle - d.start_angle);
  return std::max(sweep / 360.0, sweep * rad_con * std::sqrt(reach / (8 * tol)));
}

}  // namespace

void EncodeSpiralBlock(const Spiral_POD& data, uint8_t* out) {
  lecodec::Writer w(out);
  PutSpiral(w, data);
}

bool DecodeSpiralBlock(const uint8_t* in, size_t len, Spiral_POD& out) {
  if (!in || len < kSpiralBlockSize || !AllFinite(in, kSpiralBlockSize)) return false;
  lecodec::Reader r(in);
  out = GetSpiral(r);
  return true;
}

void EncodeSpiralIJKBlock(const SpiralIJK_POD& data, uint8_t* out) {
  lecodec::Writer w(out);
  PutSpiral(w, data.spiral);
  PutPt(w, data.start_ijk);
  PutPt(w, data.end_ijk);
}

bool DecodeSpiralIJKBlock(const uint8_t* in, size_t len, SpiralIJK_POD& out) {
  if (!in || len < kSpiralIJKBlockSize || !AllFinite(in, kSpiralIJKBlockSize)) return false;
  lecodec::Reader r(in);
  SpiralIJK_POD d;
  d.spiral = GetSpiral(r);
  d.start_ijk = GetPt(r);
  d.end_ijk = GetPt(r);
  out = d;
  return true;
}

void Spiral::set(const Spiral_POD& data) {
  d_ = data;
  flags = 0;
}

bool Spiral::valid() const {
  return std::fabs(d_.axis.length() - 1) <= kUnitTol &&
         std::fabs(d_.start_dir.length() - 1) <= kUnitTol &&
         std::fabs(Dot(d_.axis, d_.start_dir)) <= kUnitTol && d_.end_angle >= d_.start_angle;
}

TPt3d Spiral::vdir() const {
  if (!(flags & kVdirValid)) {
    vdir_ = Cross(d_.axis, d_.start_dir);
    flags |= kVdirValid;
  }
  return vdir_;
}

TPt3d Spiral::dir_at(double angleDeg) const {
  const double phi = angleDeg * rad_con;
  return std::cos(phi) * d_.start_dir + std::sin(phi) * vdir();
}

TPt3d Spiral::point_at(double a) const {
  const TPt3d dir = dir_at(a);
  TPt3d p = d_.centre + radius_at(a) * dir;
  if (std::fabs(d_.rise_per_turn) > xAccuracy) p += (d_.rise_per_turn * a / 360.0) * d_.axis;
  const double s = d_.side_offset0 + a * d_.side_offset_per_turn / 360.0;
  if (std::fabs(s) > xAccuracy) p += s * Cross(d_.axis, dir);
  return p;
}

TPt3d Spiral::sp() const {
  if (!(flags & kSpValid)) {
    sp_ = point_at(d_.start_angle);
    flags |= kSpValid;
  }
  return sp_;
}

TPt3d Spiral::ep() const {
  if (!(flags & kEpValid)) {
    ep_ = point_at(d_.end_angle);
    flags |= kEpValid;
  }
  return ep_;
}

TPt3d Spiral::eval(double t) const {
  if (std::fabs(t) <= kEndParam) return sp();
  if (std::fabs(t - 1) <= kEndParam) return ep();
  return point_at(angle_at(t));
}

bool Spiral::eval_tan(double t, TPt3d& tangent) const {
  const double a = angle_at(t);
  const double r = radius_at(a);
  const double k = d_.radius_per_turn, r0 = d_.radius0;
  TPt3d tan;
  if (std::fabs(r) < xAccuracy) {
    // At the spiral's origin the difference of nearby points says little: the tangent of the
    // curve itself, with the angle counted from the origin.
    const double phi = a * rad_con;
    if (std::fabs(k) <= xAccuracy) {
      tan = r0 * (-std::sin(phi) * d_.start_dir + std::cos(phi) * vdir());
    } else {
      const double shift = TWO_PI * r0 / k;
      const double ph = phi + shift;
      TPt3d u = d_.start_dir, v = vdir();
      if (std::fabs(shift) > kTurnTol) {
        u = std::cos(-shift) * d_.start_dir + std::sin(-shift) * vdir();
        v = Cross(d_.axis, u);
      }
      tan = k * ((std::cos(ph) - ph * std::sin(ph)) * u + (std::sin(ph) + ph * std::cos(ph)) * v);
    }
    tan += d_.rise_per_turn * d_.axis;
  } else {
    const double h = std::min(UnitTolerance() / std::max(std::fabs(r) * TWO_PI / 360.0, 1e-8), 10.0);
    tan = point_at(a + h) - point_at(a - h);
  }
  tan.normalize(1.0, 1e-15);
  tangent = tan;
  return true;
}

void Spiral::derivs(double t, int n, TPt3d* out) const {
  if (n < 0) return;
  out[0] = eval(t);
  for (int i = 1; i <= n; ++i) out[i] = TPt3d{};
}

// With phi the angle in radians, r = r0 + c phi the radius, s = s0 + d phi the side offset and e
// the rise per radian, the point is centre + r dir + s dir' + e phi axis (dir' = axis x dir), and
// the speed squared is (c - s)^2 + (r + d)^2 + e^2: a quadratic in phi, so the length has a closed
// form. A flat spiral gives the Archimedean arc length measured from its origin.
double Spiral::length() const {
  if (flags & kLengthValid) return length_;
  const double tol = xAccuracy;
  const double k = std::fabs(d_.radius_per_turn) <= tol ? 0.0 : d_.radius_per_turn;
  const double rise = std::fabs(d_.rise_per_turn) <= tol ? 0.0 : d_.rise_per_turn;
  const bool sideways = std::fabs(d_.side_offset0) > tol || std::fabs(d_.side_offset_per_turn) > tol;
  const double s0 = sideways ? d_.side_offset0 : 0.0;
  const double d = sideways ? d_.side_offset_per_turn / TWO_PI : 0.0;
  const double c = k / TWO_PI, e = rise / TWO_PI, r0 = d_.radius0;
  const double p0 = d_.start_angle * rad_con, p1 = d_.end_angle * rad_con;
  const double A = c * c + d * d;
  double len;
  if (A <= 0) {
    len = std::sqrt((r0 + d) * (r0 + d) + (c - s0) * (c - s0) + e * e) * (p1 - p0);
  } else {
    const double shift = (c * r0 + d * s0) / A;  // u = phi + shift completes the square
    const double cross = c * (s0 - c) - d * (r0 + d);
    const double q2 = (cross * cross + e * e * A) / (A * A);
    len = std::sqrt(A) * (RootQuadPrimitive(p1 + shift, q2) - RootQuadPrimitive(p0 + shift, q2));
  }
  length_ = std::fabs(len);
  flags |= kLengthValid;
  return length_;
}

double Spiral::param_accy(double distance) const {
  const double len = length();
  if (!(len > 0) || distance > len) return 1.0;
  return distance / len;
}

void Spiral::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  TransformPos(d_.centre, m);
  TransformNorm(d_.axis, m);
  TransformNorm(d_.start_dir, m);
  if (m.cls & kMatScale) {
    // Lengths in the plane scale with the start direction, the rise with the axis (exact for a
    // uniform scale); both directions go back to unit length.
    const double plan = d_.start_dir.length(), along = d_.axis.length();
    d_.start_dir.normalize(1.0, 1e-15);
    d_.axis.normalize(1.0, 1e-15);
    d_.radius0 *= plan;
    d_.radius_per_turn *= plan;
    d_.side_offset0 *= plan;
    d_.side_offset_per_turn *= plan;
    d_.rise_per_turn *= along;
  }
  if (Det3(m) < 0) {
    // A mirror reverses the turning sense: the axis is turned over (and the rise with it) so that
    // the spiral passes through the mapped points.
    d_.axis = -d_.axis;
    d_.rise_per_turn = -d_.rise_per_turn;
  }
  flags = 0;
}

void Spiral::reverse() {
  const double a0 = d_.start_angle;
  d_.start_angle = -d_.end_angle;
  d_.end_angle = -a0;
  d_.axis = -d_.axis;
  d_.start_dir = -d_.start_dir;
  d_.radius0 = -d_.radius0;
  d_.side_offset_per_turn = -d_.side_offset_per_turn;
  flags &= ~(kSpValid | kEpValid | kVdirValid);
}

bool Spiral::trim(double t, const TPt3d* point, bool at_end) {
  if (point) return false;
  if (std::fabs(t - (at_end ? 1.0 : 0.0)) <= kEndParam) return true;
  const double a = angle_at(t);
  if (at_end) {
    d_.end_angle = std::max(d_.start_angle, a);
    flags &= ~kEpValid;
  } else {
    d_.start_angle = std::min(d_.end_angle, a);
    flags &= ~kSpValid;
  }
  flags &= ~(kBoxValid | kLengthValid);
  return true;
}

namespace {

// The box of the spiral's segments within 20 x xAccuracy, as a segmenting reader cuts it. A
// spiral with tool axes is cut at the same points as its spiral alone (with only a chord
// tolerance the halving looks at the points, never the axes), so its spiral is segmented: the
// same box without working out a frame at every cut.
CBox3d SegmentedBox(const Spiral& spiral) {
  CBox3d b;
  b.AddPoint(spiral.sp());
  b.AddPoint(spiral.ep());
  CFeature f;
  f.set_geom(Spiral(spiral.data()));
  FeatStepper::SegParams s;
  s.tol = 20 * xAccuracy;
  C3AxisSegFeatReader r(f, s);
  CFeature seg;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(seg);
    b.AddPoint(seg.start());
    b.AddPoint(seg.end());
  }
  return b;
}

}  // namespace

// The box of the segmented form: chords that keep within 20 x xAccuracy of the curve.
CBox3d& Spiral::bbox(CBox3d& box) const {
  if (!(flags & kBoxValid)) {
    box_ = ChordEstimate(d_, 20 * xAccuracy) <= kMaxBoxChords ? SegmentedBox(*this) : ExtentBox(d_);
    flags |= kBoxValid;
  }
  box = box_;
  return box;
}

std::shared_ptr<GeomBase> Spiral::clone() const { return std::make_shared<Spiral>(*this); }

// ---- SpiralIJK ----

trMatrix SpiralIJK::frame(double t) const {
  trMatrix m;
  const TPt3d x = dir_at(angle_at(t));
  MatrixFromAxes(m, d_.axis, &x, nullptr);
  return m;
}

void SpiralIJK::transform(const trMatrix& m) {
  Spiral::transform(m);
  FrameIJKGeom::transform(m);
}

void SpiralIJK::reverse() {
  Spiral::reverse();
  FrameIJKGeom::reverse();
}

bool SpiralIJK::trim(double t, const TPt3d* point, bool at_end) {
  // The spiral refuses a point; checked first so that a refusal leaves the axes as they were.
  if (point) return false;
  const bool axes = FrameIJKGeom::trim(t, nullptr, at_end);
  const bool spiral = Spiral::trim(t, nullptr, at_end);
  return axes && spiral;
}

std::shared_ptr<GeomBase> SpiralIJK::clone() const { return std::make_shared<SpiralIJK>(*this); }

}  // namespace Geom
