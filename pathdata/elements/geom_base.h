#pragma once
// Analytic forms of toolpath elements (namespace Geom): the common interface every element class
// implements, and the straight elements.
//
// Parameters are normalised: t = 0 is the start and t = 1 the end of the element. Each class keeps
// derived results in fields of its own and marks them valid by bits of `flags`; every change of
// the geometry clears the bits whose results it invalidates. No element owns heap memory except a
// spline's arrays (geom_spline.h).
//
// Classes with several paths to GeomBase (arcs and spirals with tool axes) inherit it virtually;
// GeomBase therefore has a default constructor and holds nothing but the flag word.
#include <cstdint>
#include <memory>

#include "geometry/plane_geom.h"
#include "platform/vecmat.h"

namespace Geom {

class GeomBase {
 public:
  // The type codes are stored and compared by value.
  enum Type : int32_t {
    kLine = 0,
    kRapid = 1,
    kArc2D = 2,
    kArc3D = 3,
    kSpiral = 4,
    kSpline = 5,
    kLineIJK = 6,
    kRapidIJK = 7,
    kArcIJK = 8,
    kSpiralIJK = 9,
    kSplineIJK = 10,
  };

  virtual ~GeomBase() = default;

  virtual Type type() const = 0;
  virtual bool valid() const { return true; }
  virtual TPt3d sp() const = 0;
  virtual TPt3d ep() const = 0;
  virtual double length() const = 0;
  virtual TPt3d eval(double t) const = 0;
  // Unit tangent and true; false when the derivative vanishes.
  virtual bool eval_tan(double t, TPt3d& tangent) const = 0;
  // Whether derivs is available for this element.
  virtual bool valid_deriv_impl() const { return true; }
  // out[0] the point, out[j] the j-th derivative by t, j = 1..n; n < 0 writes nothing.
  virtual void derivs(double t, int n, TPt3d* out) const = 0;
  // Parameter of the point of the element nearest to p.
  virtual double param(const TPt3d& p) const = 0;
  virtual bool closed() const = 0;
  virtual void transform(const trMatrix& m) = 0;
  virtual void reverse() = 0;
  // at_end false keeps [t, 1], true keeps [0, t]; point (when given) is the new end instead of
  // eval(t). False when the class cannot trim.
  virtual bool trim(double t, const TPt3d* point, bool at_end) = 0;
  virtual void set_sp(const TPt3d& p) = 0;
  virtual void set_ep(const TPt3d& p) = 0;
  // Tool axis at t; elements without tool axes give (0, 0, 1).
  virtual TPt3d tl_norm(double t) const;
  virtual CBox3d& bbox(CBox3d& box) const = 0;
  virtual std::shared_ptr<GeomBase> clone() const = 0;
  // Parameter step that covers about the given distance along the element.
  virtual double param_accy(double distance) const;

  // Cache bits of the concrete class; mutable because reading operations fill caches.
  mutable int32_t flags = 0;

 protected:
  GeomBase() = default;
  GeomBase(const GeomBase&) = default;
  GeomBase& operator=(const GeomBase&) = default;
};

// Feed move from sp to ep.
class Line : public GeomBase {
 public:
  Line() = default;
  Line(const TPt3d& start, const TPt3d& end) : sp_(start), ep_(end) {}

  Type type() const override { return kLine; }
  bool valid() const override { return true; }
  TPt3d sp() const override { return sp_; }
  TPt3d ep() const override { return ep_; }
  double length() const override;
  TPt3d eval(double t) const override;  // not clamped
  bool eval_tan(double t, TPt3d& tangent) const override;
  void derivs(double t, int n, TPt3d* out) const override;
  double param(const TPt3d& p) const override;  // projection onto the carrier line, not clamped
  bool closed() const override { return false; }
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  void set_sp(const TPt3d& p) override;
  void set_ep(const TPt3d& p) override;
  TPt3d tl_norm(double) const override { return {0, 0, 1}; }
  CBox3d& bbox(CBox3d& box) const override;
  std::shared_ptr<GeomBase> clone() const override;

 protected:
  TPt3d sp_;
  TPt3d ep_;
};

// Rapid move: a line that differs only in its type.
class Rapid : public Line {
 public:
  Rapid() = default;
  Rapid(const TPt3d& start, const TPt3d& end) : Line(start, end) {}
  explicit Rapid(const trLineGeo& geo) : Line(geo.start, geo.end) {}

  Type type() const override { return kRapid; }
  std::shared_ptr<GeomBase> clone() const override;
};

// Straight move whose tool axis turns at constant angular speed from the start axis to the end
// axis about their common normal. Both axes are expected to be unit vectors.
class LineIJK : public Line {
 public:
  // Cache bits of flags.
  static constexpr int32_t kRotAxisValid = 0x100;
  static constexpr int32_t kAxisAngleValid = 0x200;

  LineIJK() = default;
  LineIJK(const TPt3d& start, const TPt3d& end, const TPt3d& startAxis, const TPt3d& endAxis)
      : Line(start, end), start_ijk_(startAxis), end_ijk_(endAxis) {}

  Type type() const override { return kLineIJK; }
  bool valid() const override;  // both axes of length 1 within 2.6e-7
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  TPt3d tl_norm(double t) const override;
  std::shared_ptr<GeomBase> clone() const override;

  TPt3d start_ijk() const { return start_ijk_; }
  TPt3d end_ijk() const { return end_ijk_; }
  void set_start_ijk(const TPt3d& axis);
  void set_end_ijk(const TPt3d& axis);
  // Unit normal the axis turns about (cached under kRotAxisValid).
  TPt3d rot_axis() const;
  // Angle between the two axes in degrees (cached under kAxisAngleValid).
  double axis_angle() const;

 protected:
  TPt3d start_ijk_{0, 0, 1};
  TPt3d end_ijk_{0, 0, 1};
  mutable TPt3d rot_axis_;
  mutable double axis_angle_ = 0;
};

class RapidIJK : public LineIJK {
 public:
  RapidIJK() = default;
  RapidIJK(const TPt3d& start, const TPt3d& end, const TPt3d& startAxis, const TPt3d& endAxis)
      : LineIJK(start, end, startAxis, endAxis) {}

  Type type() const override { return kRapidIJK; }
  std::shared_ptr<GeomBase> clone() const override;
};

}  // namespace Geom

// The {start, end} record of a line element.
trLineGeo LineGeoOf(const Geom::Line& line);
