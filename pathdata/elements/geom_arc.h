#pragma once
// Circular toolpath elements (namespace Geom): the planar arc of a circle record, the 3-D arc
// that may rise along its axis (a helix segment), and the 3-D arc with a tool axis at each end.
// FrameIJKGeom is the tool-axis half of every element with tool axes: the axis is interpolated
// in a frame that moves with the curve, so an axis fixed relative to the curve turns with it.
//
// Parameters run from 0 at the start to 1 at the end. Angles are stored in degrees. Derived
// results are cached under bits of GeomBase::flags; every change of the data drops the bits
// that depend on it (the arc classes drop all bits on a change of shape, which also drops the
// frame cache of an element with tool axes).
#include <cstdint>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_base.h"
#include "platform/vecmat.h"

namespace Geom {

// Arcs of every kind, answered through five queries.
class Arc : public virtual GeomBase {
 public:
  virtual TPt3d cp() const = 0;       // centre at the start's level along the axis
  virtual TPt3d axis() const = 0;     // unit rotation axis; positive sweep is counter-clockwise
  virtual double radius() const = 0;
  virtual double angle() const = 0;   // sweep in degrees
  virtual double dstep() const = 0;   // rise along axis from start to end

  double length() const override;
  void derivs(double t, int n, TPt3d* out) const override;

  // Number of chords that keep the arc within chordal deviation tol (at least 1, at most
  // kMaxSegCount: a tolerance of 0 or below asks for more chords than any caller can use).
  int seg_count(double tol) const;
  bool is_helix(double tol) const;  // |dstep| > tol

  static constexpr int kMaxSegCount = 1 << 20;
  // The largest sweep an arc record can mean, in degrees: 10,000 turns. A stored arc beyond it
  // is damaged, and an arc beyond it has no spline form.
  static constexpr double kMaxSweep = 3.6e6;

 protected:
  Arc() = default;
  Arc(const Arc&) = default;
  Arc& operator=(const Arc&) = default;
};

// Planar arc over a circle record. direction 1 turns counter-clockwise about +Z, anything else
// clockwise; z runs linearly from the start to the end.
class Arc2D : public Arc {
 public:
  static constexpr int32_t kAxisValid = 1;
  static constexpr int32_t kSweepValid = 2;

  Arc2D() = default;
  explicit Arc2D(const trCircleGeo& record) : rec_(record) {}

  const trCircleGeo& record() const { return rec_; }

  Type type() const override { return kArc2D; }
  bool valid() const override;  // both ends at the radius from the centre within UnitTolerance
  TPt3d sp() const override { return rec_.start; }
  TPt3d ep() const override { return rec_.end; }
  TPt3d eval(double t) const override;
  bool eval_tan(double t, TPt3d& tangent) const override;
  double param(const TPt3d& p) const override;
  bool closed() const override;
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  void set_sp(const TPt3d& p) override;
  void set_ep(const TPt3d& p) override;
  TPt3d tl_norm(double) const override { return {0, 0, 1}; }
  CBox3d& bbox(CBox3d& box) const override;
  std::shared_ptr<GeomBase> clone() const override;

  TPt3d cp() const override { return rec_.centre; }
  TPt3d axis() const override;
  double radius() const override { return rec_.radius; }
  double angle() const override;
  // The rise measured along axis(): end z minus start z, negated for a clockwise arc.
  double dstep() const override;

 private:
  trCircleGeo rec_;
  mutable TPt3d axis_;
  mutable double sweep_ = 0;
};

// The plain data of a 3-D arc: the custom block of ARC3D elements. Doubles only, so the
// layout has no padding (asserted below).
struct Arc3D_POD {
  TPt3d cp;            // centre at the start's level
  TPt3d rvec{1, 0, 0};  // centre to start, normal to axis; its length is the radius
  TPt3d axis{0, 0, 1};  // unit
  double angle = 360;  // sweep in degrees, not negative
  double dstep = 0;    // rise along axis from start to end
};
// Arc3D_POD, then the start and end tool axes: the custom block of ARC XYZIJK elements.
struct ArcIJK_POD {
  Arc3D_POD arc;
  TPt3d start_ijk{0, 0, 1};
  TPt3d end_ijk{0, 0, 1};
};
static_assert(sizeof(Arc3D_POD) == 88 && std::is_standard_layout_v<Arc3D_POD> && offsetof(Arc3D_POD, axis) == 48 &&
              offsetof(Arc3D_POD, dstep) == 80);
static_assert(sizeof(ArcIJK_POD) == 136 && offsetof(ArcIJK_POD, end_ijk) == 112);

// Block codecs: little-endian doubles in field order. A decoder takes the block and its length
// and answers false (out unchanged) when the block is shorter than the record, holds a value
// that is not finite or a sweep beyond Arc::kMaxSweep either way.
inline constexpr size_t kArc3DBlockSize = 88;
inline constexpr size_t kArcIJKBlockSize = 136;
void EncodeArc3DBlock(const Arc3D_POD& data, uint8_t* out);
bool DecodeArc3DBlock(const uint8_t* in, size_t len, Arc3D_POD& out);
void EncodeArcIJKBlock(const ArcIJK_POD& data, uint8_t* out);
bool DecodeArcIJKBlock(const uint8_t* in, size_t len, ArcIJK_POD& out);

// Circular arc in any plane, rising dstep along its axis over the sweep. The point at t is
// cp + R (cos(th t) xdir + sin(th t) ydir) + t dstep axis, th the sweep in radians.
class Arc3D : public Arc {
 public:
  static constexpr int32_t kSpValid = 1;
  static constexpr int32_t kEpValid = 2;
  static constexpr int32_t kXdirValid = 4;
  static constexpr int32_t kYdirValid = 8;
  static constexpr int32_t kRadiusValid = 0x10;
  static constexpr int32_t kBoxValid = 0x20;

  Arc3D() = default;  // the unit circle in the XY plane
  explicit Arc3D(const Arc3D_POD& data) : d_(data) {}
  // From any arc; the source's ends are kept bit for bit as the cached ends.
  explicit Arc3D(const Arc& src);
  Arc3D(const Arc3D&) = default;
  Arc3D& operator=(const Arc3D&) = default;

  const Arc3D_POD& data() const { return d_; }
  void set_data(const Arc3D_POD& data);
  TPt3d rvec() const { return d_.rvec; }

  Type type() const override { return kArc3D; }
  TPt3d sp() const override;
  TPt3d ep() const override;
  TPt3d eval(double t) const override;
  bool eval_tan(double t, TPt3d& tangent) const override;
  double param(const TPt3d& p) const override;  // fraction of the sweep, not clamped
  bool closed() const override;
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  void set_sp(const TPt3d& p) override;
  void set_ep(const TPt3d& p) override;
  CBox3d& bbox(CBox3d& box) const override;
  std::shared_ptr<GeomBase> clone() const override;

  TPt3d cp() const override { return d_.cp; }
  TPt3d axis() const override { return d_.axis; }
  double radius() const override;
  double angle() const override { return d_.angle; }
  double dstep() const override { return d_.dstep; }

  TPt3d xdir() const;  // rvec / radius
  TPt3d ydir() const;  // axis x xdir
  // Unit radial direction at t (xdir itself at t = 0).
  TPt3d dir_at(double t) const;
  // Cached. Up to one turn the box of the spline form's control points; beyond, the box of the
  // helix's cylinder (its two end circles), in a few steps whatever the turns.
  CBox3d get_bbox() const;
  // Re-seats the element as a flat full circle starting at its point at t.
  virtual void make_circle_at(double t);

 protected:
  // Keeps the radius and fits the arc through new ends S and E.
  void refit(const TPt3d& S, const TPt3d& E);

  Arc3D_POD d_;
  mutable TPt3d sp_, ep_, xdir_, ydir_;
  mutable double radius_ = 0;
  mutable CBox3d box_;
};

// The tool-axis half of elements with tool axes. The start axis is expressed in the curve's
// moving frame at t = 0 and turned towards the end axis (expressed in the frame at t = 1) at
// constant angular speed; the result is mapped back by the frame at t.
class FrameIJKGeom : public virtual GeomBase {
 public:
  static constexpr int32_t kFrameInfoValid = 0x100;

  // The curve's moving frame at t: z along the curve's axis, x the radial direction.
  virtual trMatrix frame(double t) const = 0;

  TPt3d tl_norm(double t) const override;
  void transform(const trMatrix& m) override;
  void reverse() override;
  // The axis at t (of the element as it is) becomes the new start or end axis; the point is
  // not used. Always true.
  bool trim(double t, const TPt3d* point, bool at_end) override;

  TPt3d start_ijk() const { return start_ijk_; }
  TPt3d end_ijk() const { return end_ijk_; }
  void set_start_ijk(const TPt3d& axis);
  void set_end_ijk(const TPt3d& axis);
  void set_ijk(const TPt3d& start, const TPt3d& end);
  // Both axes of unit length within 2.6e-7.
  bool axes_valid() const;

 protected:
  FrameIJKGeom() = default;
  FrameIJKGeom(const TPt3d& start, const TPt3d& end) : start_ijk_(start), end_ijk_(end) {}
  FrameIJKGeom(const FrameIJKGeom&) = default;
  FrameIJKGeom& operator=(const FrameIJKGeom&) = default;

  void calc_frame_info() const;

  TPt3d start_ijk_{0, 0, 1};
  TPt3d end_ijk_{0, 0, 1};
  mutable TPt3d frame_a_;       // start axis in the frame at 0
  mutable TPt3d frame_b_;       // its unit rotation partner, square to it
  mutable double frame_phi_ = 0;  // degrees from start to end axis
};

// 3-D arc with a tool axis at each end.
class ArcIJK : public Arc3D, public FrameIJKGeom {
 public:
  ArcIJK() = default;  // unit circle, both axes (0,0,1)
  ArcIJK(const Arc& src, const TPt3d& startAxis, const TPt3d& endAxis)
      : Arc3D(src), FrameIJKGeom(startAxis, endAxis) {}
  explicit ArcIJK(const ArcIJK_POD& data)
      : Arc3D(data.arc), FrameIJKGeom(data.start_ijk, data.end_ijk) {}
  ArcIJK(const ArcIJK&) = default;
  ArcIJK& operator=(const ArcIJK&) = default;

  ArcIJK_POD pod() const { return {d_, start_ijk_, end_ijk_}; }

  Type type() const override { return kArcIJK; }
  bool valid() const override { return axes_valid(); }
  bool closed() const override;
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  TPt3d tl_norm(double t) const override { return FrameIJKGeom::tl_norm(t); }
  std::shared_ptr<GeomBase> clone() const override;
  trMatrix frame(double t) const override;
  void make_circle_at(double t) override;
};

}  // namespace Geom
