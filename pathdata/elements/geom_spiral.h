#pragma once
// Spiral toolpath elements (namespace Geom): a planar Archimedean spiral about an axis whose
// radius grows linearly with the turning angle, optionally rising along the axis and shifted
// sideways by an amount that also grows with the angle; and the same with a tool axis at each
// end. Angles are degrees; parameter t runs linearly from the start angle to the end angle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_base.h"
#include "platform/vecmat.h"

namespace Geom {

// The plain data of a spiral: the custom block of SPIRAL elements. Doubles only, so the layout
// has no padding (asserted below).
struct Spiral_POD {
  TPt3d centre;                    // on the axis, at angle 0
  TPt3d axis{0, 0, 1};             // unit; positive angles turn counter-clockwise about it
  TPt3d start_dir{1, 0, 0};        // unit, square to axis: the radial direction at angle 0
  double radius0 = 0;              // radius at angle 0
  double radius_per_turn = 1;      // radius gained per 360 degrees
  double rise_per_turn = 0;        // travel along axis per 360 degrees
  double side_offset0 = 0;         // sideways offset (along axis x radial) at angle 0
  double side_offset_per_turn = 0;  // sideways offset gained per 360 degrees
  double start_angle = 0;          // at t = 0
  double end_angle = 0;            // at t = 1, not below the start angle
};
// Spiral_POD, then the start and end tool axes: the custom block of SPIRAL XYZIJK elements.
struct SpiralIJK_POD {
  Spiral_POD spiral;
  TPt3d start_ijk{0, 0, 1};
  TPt3d end_ijk{0, 0, 1};
};
static_assert(sizeof(Spiral_POD) == 128 && std::is_standard_layout_v<Spiral_POD> &&
              offsetof(Spiral_POD, radius0) == 72 && offsetof(Spiral_POD, end_angle) == 120);
static_assert(sizeof(SpiralIJK_POD) == 176 && offsetof(SpiralIJK_POD, end_ijk) == 152);

// Block codecs as for the arcs (geom_arc.h): little-endian doubles in field order; a decoder
// refuses a short block or a value that is not finite.
inline constexpr size_t kSpiralBlockSize = 128;
inline constexpr size_t kSpiralIJKBlockSize = 176;
void EncodeSpiralBlock(const Spiral_POD& data, uint8_t* out);
bool DecodeSpiralBlock(const uint8_t* in, size_t len, Spiral_POD& out);
void EncodeSpiralIJKBlock(const SpiralIJK_POD& data, uint8_t* out);
bool DecodeSpiralIJKBlock(const uint8_t* in, size_t len, SpiralIJK_POD& out);

class Spiral : public virtual GeomBase {
 public:
  static constexpr int32_t kSpValid = 1;
  static constexpr int32_t kEpValid = 2;
  static constexpr int32_t kVdirValid = 4;
  static constexpr int32_t kBoxValid = 8;
  static constexpr int32_t kLengthValid = 0x10;

  Spiral() = default;
  explicit Spiral(const Spiral_POD& data) : d_(data) {}
  Spiral(const Spiral&) = default;
  Spiral& operator=(const Spiral&) = default;

  const Spiral_POD& data() const { return d_; }
  void set(const Spiral_POD& data);

  Type type() const override { return kSpiral; }
  // Axis and start direction of unit length and square to each other within 1e-10; the end
  // angle not below the start angle.
  bool valid() const override;
  TPt3d sp() const override;
  TPt3d ep() const override;
  // Exact arc length of the curve point_at traces (rises and offsets within xAccuracy count as
  // none, as point_at leaves them out).
  double length() const override;
  TPt3d eval(double t) const override;
  bool eval_tan(double t, TPt3d& tangent) const override;  // always true
  bool valid_deriv_impl() const override { return false; }
  // out[0] the point, the derivatives zero: the element has no analytic derivatives.
  void derivs(double t, int n, TPt3d* out) const override;
  double param(const TPt3d&) const override { return 0; }
  bool closed() const override { return false; }
  void transform(const trMatrix& m) override;
  void reverse() override;
  // Moves the start or end angle; refuses a given point (false, nothing changed).
  bool trim(double t, const TPt3d* point, bool at_end) override;
  void set_sp(const TPt3d&) override {}
  void set_ep(const TPt3d&) override {}
  CBox3d& bbox(CBox3d& box) const override;
  std::shared_ptr<GeomBase> clone() const override;
  double param_accy(double distance) const override;  // distance / length, at most 1

  double angle_at(double t) const { return d_.start_angle + (d_.end_angle - d_.start_angle) * t; }
  TPt3d point_at(double angleDeg) const;
  TPt3d dir_at(double angleDeg) const;  // unit radial direction at the angle
  double radius_at(double angleDeg) const { return d_.radius0 + angleDeg * d_.radius_per_turn / 360.0; }

 protected:
  TPt3d vdir() const;  // axis x start direction (cached)

  Spiral_POD d_;
  mutable TPt3d sp_, ep_, vdir_;
  mutable CBox3d box_;
  mutable double length_ = 0;
};

// Spiral with a tool axis at each end, interpolated in the spiral's moving frame.
class SpiralIJK : public FrameIJKGeom, public Spiral {
 public:
  SpiralIJK() = default;
  SpiralIJK(const Spiral_POD& data, const TPt3d& startAxis, const TPt3d& endAxis)
      : FrameIJKGeom(startAxis, endAxis), Spiral(data) {}
  explicit SpiralIJK(const SpiralIJK_POD& data)
      : FrameIJKGeom(data.start_ijk, data.end_ijk), Spiral(data.spiral) {}
  SpiralIJK(const SpiralIJK&) = default;
  SpiralIJK& operator=(const SpiralIJK&) = default;

  SpiralIJK_POD pod() const { return {d_, start_ijk_, end_ijk_}; }

  Type type() const override { return kSpiralIJK; }
  bool valid() const override { return Spiral::valid() && axes_valid(); }
  void transform(const trMatrix& m) override;
  void reverse() override;
  // Refuses a given point before anything changes; otherwise the axes, then the spiral.
  bool trim(double t, const TPt3d* point, bool at_end) override;
  TPt3d tl_norm(double t) const override { return FrameIJKGeom::tl_norm(t); }
  std::shared_ptr<GeomBase> clone() const override;
  trMatrix frame(double t) const override;
};

}  // namespace Geom
