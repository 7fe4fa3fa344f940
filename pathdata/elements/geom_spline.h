#pragma once
// Free-form toolpath curves: a rational or polynomial B-spline in 3-D (Geom::Spline) and the pair
// of a path spline and a tool-tip spline (Geom::SplineIJK) whose difference is the tool axis.
//
// Knot convention: the knots are distinct values in rising order with their multiplicities; the
// multiplicities add up to control points + degree - 1 (the two outermost knots of the textbook
// vector are not stored). Bezier form: every multiplicity equals the degree, so the control-point
// count is degree x (knots - 1) + 1 and span i starts at control point i x degree. Control points
// are Euclidean with the weight beside them.
//
// Every operation takes a normalised parameter t in [0, 1], mapped onto [first knot, last knot].
//
// Evaluation, length, nearest point and crossings need a valid spline in Bezier form
// (`evaluable`); on any other spline they fail (the try_ forms say so, the GeomBase slots give
// their neutral values) rather than read outside the arrays. ToBezier converts a valid B-spline.
//
// Ownership: an owner allocated its two arrays and frees them; a view points at arrays that
// belong to someone else (capacities -1) and never frees or resizes them in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "geometry/bezier.h"
#include "pathdata/elements/geom_base.h"

// A parameter with the curve point there: crossings, polylines, flattened splines (32 bytes).
struct ParamPoint {
  double t = 0;
  TPt3d pt;
};

// A meeting point of two curves with the parameter on each.
struct CurveHit {
  double t1 = 0;
  double t2 = 0;
  TPt3d pt;
};

namespace Geom {

// Bits of the spline header's flag word.
enum : uint32_t {
  kSplineRational = 0x1,
  kSplineClosed = 0x2,
  kSplinePeriodic = 0x8,
};

// The spline header: degree, flags, counts and the cached box of the control points. Stored as
// 62 little-endian bytes (EncodeSplineHeader); this in-memory form is naturally aligned.
struct SplineHeader {
  int16_t degree = 0;
  uint32_t flags = 0;
  int32_t knot_count = 0;
  int32_t ctrl_count = 0;
  CBox3d box;  // x, y, z of the control points; empty when there are none
};

inline constexpr size_t kSplineHeaderSize = 62;
inline constexpr size_t kKnotRecordSize = 16;
inline constexpr size_t kCtrlRecordSize = 32;

class Spline : public GeomBase {
 public:
  Spline() = default;
  // A view over arrays owned elsewhere; the header's counts say how much of them is in use.
  Spline(const SplineHeader& header, Knot* knots, Ctrl* ctrl);
  Spline(const Spline& other);
  Spline(Spline&& other) noexcept;
  Spline& operator=(Spline other) noexcept;  // copy-and-swap
  ~Spline() override;

  void swap(Spline& other) noexcept;

  // ---- GeomBase ----
  Type type() const override { return kSpline; }
  // The knot range is usable and control points + degree = sum of multiplicities + 1.
  bool valid() const override;
  TPt3d sp() const override;  // the first control point; (0,0,0) without control points
  TPt3d ep() const override;  // the last control point
  // Length with 64 steps per span; 0 for a spline that is not evaluable.
  double length() const override;
  // The point at t; (0,0,0) for a spline that is not evaluable (see try_eval).
  TPt3d eval(double t) const override;
  bool eval_tan(double t, TPt3d& tangent) const override;
  bool valid_deriv_impl() const override { return true; }
  // Zero vectors for a spline that is not evaluable (see try_derivs).
  void derivs(double t, int n, TPt3d* out) const override;
  // Nearest-point parameter with the Newton tolerance 1e-7; 0 when not evaluable.
  double param(const TPt3d& p) const override;
  bool closed() const override { return (head_.flags & kSplineClosed) != 0; }
  void transform(const trMatrix& m) override;
  // Reverses the control points and the knots, reflecting the knot values inside their range.
  void reverse() override;
  // One end through trim_ends: [t, 1] with the start point, or [0, t] with the end point.
  bool trim(double t, const TPt3d* point, bool at_end) override;
  void set_sp(const TPt3d& p) override;
  void set_ep(const TPt3d& p) override;
  CBox3d& bbox(CBox3d& box) const override;
  std::shared_ptr<GeomBase> clone() const override;
  // Parameter step that covers about the distance along the fastest span, in (0, 1].
  double param_accy(double distance) const override;

  // Counts, capacities and flags become 0; owned arrays are freed; both pointers become null.
  virtual void reset();
  // A view becomes an owner of copies of exactly the used sizes; an owner is left alone.
  virtual void make_own();

  // ---- Checked evaluation ----
  // Valid, with strictly rising finite knot values, a degree the segment kernel accepts and
  // the arrays in Bezier form: the condition of every evaluation.
  bool evaluable() const;
  bool is_bezier() const;  // control points = degree x (knots - 1) + 1, every multiplicity = degree
  bool try_eval(double t, TPt3d& out) const;
  // out[0..n]; a rational spline gives at most three derivatives.
  bool try_derivs(double t, int n, TPt3d* out) const;
  bool try_tangent(double t, TPt3d& unit) const;

  // ---- Header and arrays ----
  const SplineHeader& header() const { return head_; }
  int degree() const { return head_.degree; }
  void set_degree(int degree) { head_.degree = static_cast<int16_t>(degree); }
  uint32_t spline_flags() const { return head_.flags; }
  void set_spline_flags(uint32_t f) { head_.flags = f; }
  bool rational() const { return (head_.flags & kSplineRational) != 0; }
  bool periodic() const { return (head_.flags & kSplinePeriodic) != 0; }
  void set_rational(bool on) { set_bit(kSplineRational, on); }
  void set_closed(bool on) { set_bit(kSplineClosed, on); }
  void set_periodic(bool on) { set_bit(kSplinePeriodic, on); }
  int32_t k_count() const { return head_.knot_count; }
  int32_t c_count() const { return head_.ctrl_count; }
  int32_t knot_capacity() const { return knot_cap_; }
  int32_t ctrl_capacity() const { return ctrl_cap_; }
  bool owns() const { return own_; }
  Knot* knots() { return knots_; }
  const Knot* knots() const { return knots_; }
  Ctrl* ctrls() { return ctrl_; }
  const Ctrl* ctrls() const { return ctrl_; }
  Knot& knot(int i) { return knots_[i]; }
  const Knot& knot(int i) const { return knots_[i]; }
  Ctrl& ctrl(int i) { return ctrl_[i]; }
  const Ctrl& ctrl(int i) const { return ctrl_[i]; }
  TPt3d first_cp() const { return sp(); }
  TPt3d last_cp() const { return ep(); }
  const CBox3d& get_bbox() const { return head_.box; }
  void set_bbox(const CBox3d& box) { head_.box = box; }

  // n >= 0 sets the count; the array is then reallocated to exactly the count (n < 0 keeps the
  // count). A view first becomes an owner: its viewed arrays are copied, never freed.
  void resize_knots(int32_t n);
  void resize_ctrl(int32_t n);
  void set_knot_capacity(int32_t n);
  void set_ctrl_capacity(int32_t n);
  // Counts within the capacities, without reallocation (clamped to [0, capacity]).
  void set_knot_count(int32_t n) { head_.knot_count = std::clamp(n, 0, std::max(knot_cap_, 0)); }
  void set_ctrl_count(int32_t n) { head_.ctrl_count = std::clamp(n, 0, std::max(ctrl_cap_, 0)); }

  // Box of the x, y, z of the control points.
  void calc_bbox();
  // Each knot value written multiplicity times (multiplicities taken as whole numbers >= 0).
  void expand_knots(std::vector<double>& out) const;
  double mult_sum() const;
  // At least two knots, and last minus first at least 1e-7.
  bool knots_ok() const;

  void translate(const TPt3d& v);
  void shift_coord(int i, double d);  // adds d to coordinate i (0..2) of every point and the box
  bool is_axis_parallel(int i, double tol) const;
  bool is_const_coord(int i, double tol) const;
  bool is_planar(double tol, TPt3d* normal) const;
  bool is_straight(double tol) const;

  // ---- Operations of the curve library (pathdata/curves/curve_*.h) ----
  // Joins other onto this one. Nothing when other has no knots; a copy of other when this one
  // has none. True when this spline now holds the join.
  bool append(const Spline& other);
  // Converts to Bezier form by knot insertion; ends_only limits it to the end knots. True when
  // the spline is (now) in Bezier form.
  bool ToBezier(bool ends_only = false);
  bool elevate_degree(int degree);
  // Index of the knot at s, -1 when none was inserted.
  int insert_knot(double s, double tol);
  bool remove_knots(double tol);
  bool arc_params();
  bool reparam_by_length();
  bool remap_knots(double a, double b);
  // Polyline within tol as (normalised parameter, point) records; false (list empty) on failure.
  bool flatten(double tol, std::vector<ParamPoint>& out, bool adjust_ends = false) const;
  // Points of the modeller's universal segmentation (BiUniversalSegmentUiBCurve: chord
  // tolerance, tangent turn in radians, largest step; 0 or less not applied), in parameter
  // order; false (list empty) on failure.
  bool segment(double chord_tol, double angle_tol, double max_len, std::vector<TPt3d>& out) const;
  // Meeting points with another curve; -1 on failure, else the number of hits.
  int intersect(const GeomBase& other, std::vector<CurveHit>& hits) const;
  // Crossings of the plane through q with normal n, or of coordinate index = value; -1 on
  // failure, else the number of spans searched.
  int plane_crossings(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const;
  int coord_crossings(double value, int index, std::vector<ParamPoint>& out) const;
  // Trims (or re-parameterises) to [t0, t1] and snaps the ends onto the given points within
  // tol. Returns the new second knot value when a two-knot range had to be widened, else 0;
  // negative when the trim could not be made (the spline is unchanged).
  double trim_ends(double t0, double t1, const TPt3d* start, const TPt3d* end, double tol);
  // For a closed spline in Bezier form: moves its start to t.
  bool set_seam(double t, double tol);

 protected:
  void set_bit(uint32_t bit, bool on) { head_.flags = on ? head_.flags | bit : head_.flags & ~bit; }
  // A view becomes an owner before anything is written into its arrays' sizes.
  void own_for_resize();

  SplineHeader head_;
  int32_t knot_cap_ = 0;
  int32_t ctrl_cap_ = 0;
  Knot* knots_ = nullptr;
  Ctrl* ctrl_ = nullptr;
  bool own_ = true;
};

// A path spline with a tool-tip spline of the same degree and knots; the tool axis at t is the
// direction from the path point to the tip point.
class SplineIJK : public Spline {
 public:
  SplineIJK() = default;
  // Path copy; tip copy moved +1 in Z, so the tool axis is (0, 0, 1) everywhere.
  explicit SplineIJK(const Spline& path);
  SplineIJK(const Spline& path, const Spline& tip) : Spline(path), tip_(tip) {}
  // Views over the path and tip arrays.
  SplineIJK(const SplineHeader& path, Knot* pathKnots, Ctrl* pathCtrl, const SplineHeader& tip,
            Knot* tipKnots, Ctrl* tipCtrl);

  Type type() const override { return kSplineIJK; }
  bool valid() const override;  // both curves valid
  void transform(const trMatrix& m) override;
  void reverse() override;
  bool trim(double t, const TPt3d* point, bool at_end) override;
  // Tip point minus path point, normalised; (0, 0, 1) when either cannot be evaluated.
  TPt3d tl_norm(double t) const override;
  std::shared_ptr<GeomBase> clone() const override;
  void reset() override;
  void make_own() override;

  // Both curves evaluable, with the same degree and knots.
  bool pair_evaluable() const;

  Spline& tip() { return tip_; }
  const Spline& tip() const { return tip_; }

 private:
  Spline tip_;
};

// Text form for logs and tests, one item a line: "degree = n"; "rational" / "non-rational";
// "closed" / "open"; "periodic" (closed with the periodic bit) / "non-periodic";
// "bbox = {min (x, y, z), max (x, y, z)}"; "valid bezier form" / "valid bspline form" /
// "NOT VALID"; an empty line; "k knots" and one "{multiplicity, value}" a line; an empty line;
// "c control points" and one "(x, y, z, w)" a line. Flushed at the end.
std::ostream& operator<<(std::ostream& os, const Spline& s);

// ---- Stored form ----
// The custom block of a SPLINE element: header, knots (value, multiplicity), control points
// (x, y, z, w), all little-endian doubles and integers; SPLINE XYZIJK: the path's three parts
// followed by the tip's.
size_t SplineBlockSize(const Spline& s);
void EncodeSplineHeader(const SplineHeader& h, uint8_t* out);  // kSplineHeaderSize bytes
bool DecodeSplineHeader(const uint8_t* in, size_t len, SplineHeader& h);
// Writes SplineBlockSize bytes; false when out is too small (nothing written).
bool EncodeSplineBlock(const Spline& s, uint8_t* out, size_t len);
// Reads one spline block into an owning spline; *used gets the bytes it took. A block whose
// counts do not fit the bytes, or whose numbers are not finite, is refused with a message in
// *error and s left empty; the bytes are never changed. A spline that fits but is not valid
// is read as it is (the evaluation guards refuse it) and `valid` says so.
bool DecodeSplineBlock(const uint8_t* in, size_t len, Spline& s, size_t* used, std::string* error);
bool EncodeSplineIJKBlock(const SplineIJK& s, uint8_t* out, size_t len);
size_t SplineIJKBlockSize(const SplineIJK& s);
bool DecodeSplineIJKBlock(const uint8_t* in, size_t len, SplineIJK& s, std::string* error);

// Curve-level evaluation of a spline in Bezier form at the normalised parameter s: the span
// and local parameter from SplineFindSpan with the end tolerance, then the segment routine with
// snapping. Derivatives are by s. Every one refuses (false, zeroed outputs) a spline that is not
// `evaluable`.
bool SplinePoint(const Spline& spline, double s, double endTol, TPt3d& out);
bool SplineFirstDeriv(const Spline& spline, double s, double endTol, TPt3d* byS, TPt3d* byLocal);
bool SplineSecondDeriv(const Spline& spline, double s, double endTol, TPt3d* byS, TPt3d* byLocal);
bool SplineDerivs(const Spline& spline, double s, double endTol, int k, TPt3d* out);
bool SplinePointTangent(const Spline& spline, double s, double endTol, TPt3d& point,
                        TPt3d* tangent);
// The spline's cached box from its control points; unchanged without control points.
void CtrlBox(Spline& spline);
}  // namespace Geom

class CFeature;
// The geometry of an element for work that needs derivatives: the element's own geometry, or
// its spline form when that has none (spirals).
std::shared_ptr<Geom::GeomBase> GetDerivGeom(const CFeature& feature);
