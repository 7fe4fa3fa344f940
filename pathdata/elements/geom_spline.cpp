/*
 * Holds toolpath splines as a small header plus two arrays, and guards, edits, evaluates and
 * serialises them. Evaluation goes through one gate: LocateSpan checks evaluable, turns the
 * normalised parameter into a span with a local parameter, and a Bezier segment routine does the
 * arithmetic on that span's control points. Derivatives come back per local parameter and are
 * rescaled by the span's share of the knot range. Arrays are either owned or viewed, so resizing
 * first turns a view into an owner, while edits such as transform or reverse write straight
 * through a view. The path and tip pair repeats structural edits on both curves so that one
 * parameter keeps addressing matching points.
 */
#include "pathdata/elements/geom_spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <utility>

#include "geometry/le_codec.h"
#include "pathdata/curves/curve_assembly.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_crossings.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/curves/curve_trim.h"
#include "pathdata/curves/curve_nearest.h"

namespace Geom {
namespace {

constexpr double kZeroVec = 1e-15;
// Smallest usable distance between first and last knot; knots_ok refuses anything shorter, which
// also keeps the total in LocateSpan above zero.
constexpr double kKnotRangeMin = 1e-7;
// End tolerance used by the member evaluators; the free functions such as SplinePoint take theirs
// from the caller.
constexpr double kEvalEndTol = 1e-7;

TPt3d Xyz(const Ctrl& c) { return {c.x, c.y, c.z}; }
// Leaves the weight alone, so moving a point never changes its pull on a rational curve.
void SetXyz(Ctrl& c, const TPt3d& p) {
  c.x = p.x;
  c.y = p.y;
  c.z = p.z;
}
// Any index other than 0 or 1 selects z, so callers check the range 0..2 before they get here.
double& Coord(Ctrl& c, int i) { return i == 0 ? c.x : i == 1 ? c.y : c.z; }
double& Coord(TPt3d& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// A count of zero or less gives nullptr, which delete[] accepts. A null source with a positive
// count still allocates, but nothing is copied into the new array.
template <class T>
T* CopyArray(const T* src, int32_t n) {
  if (n <= 0) return nullptr;
  T* out = new T[n];
  if (src) std::copy(src, src + n, out);
  return out;
}

// A segment's span, local parameter and the ratio that turns derivatives by the local
// parameter into derivatives by the normalised one.
struct SpanAt {
  int span = 0;
  double local = 0;
  double ratio = 1;
  const Ctrl* ctrl = nullptr;
  int count = 0;  // control points from the segment's first to the spline's last
};

// Common entry of the evaluators below. It fails before touching the arrays when t is not finite
// or the spline is not evaluable, so the divisions and indexing that follow rely on checked data.
bool LocateSpan(const Spline& s, double t, double endTol, SpanAt& at) {
  if (!std::isfinite(t) || !s.evaluable()) return false;
  if (!SplineFindSpan(s.k_count(), s.knots(), t, endTol, at.span, at.local)) return false;
  const double total = s.knot(s.k_count() - 1).value - s.knot(0).value;
  const double width = s.knot(at.span + 1).value - s.knot(at.span).value;
  // Chain rule factor d(local)/d(t). With knots 0, 1, 4 the total is 4 and span 1 is 3 wide, so
  // the ratio is 4/3; for span 0 it is 4.
  at.ratio = total / width;  // evaluable: width > 0
  // Neighbouring Bezier spans share a control point, so the step is the degree and not degree + 1.
  // For a cubic with 7 control points, span 1 starts at index 3 and leaves a count of 4, exactly
  // one segment.
  const int first = at.span * s.degree();
  at.ctrl = s.ctrls() + first;
  at.count = s.c_count() - first;
  return true;
}

}  // namespace

// ---- Construction, copy and ownership ----

Spline::Spline(const SplineHeader& header, Knot* knots, Ctrl* ctrl)
    : head_(header), knot_cap_(-1), ctrl_cap_(-1), knots_(knots), ctrl_(ctrl), own_(false) {
  // Counts without arrays behind them (or negative ones) describe nothing that can be read.
  if (knots_ == nullptr || head_.knot_count < 0) head_.knot_count = 0;
  if (ctrl_ == nullptr || head_.ctrl_count < 0) head_.ctrl_count = 0;
}

// Copying keeps the kind of ownership: a copied view points at the same arrays and must not
// outlive them, while a copied owner gets arrays of its own.
Spline::Spline(const Spline& other)
    : GeomBase(other),
      head_(other.head_),
      knot_cap_(other.knot_cap_),
      ctrl_cap_(other.ctrl_cap_),
      knots_(other.knots_),
      ctrl_(other.ctrl_),
      own_(other.own_) {
  // Copies the full capacity rather than the used count, because knot_cap_ and ctrl_cap_ were
  // taken over above and have to match what is allocated.
  if (own_) {
    knots_ = CopyArray(other.knots_, knot_cap_);
    ctrl_ = CopyArray(other.ctrl_, ctrl_cap_);
  }
}

// Starts as an empty owner and swaps, so the moved-from spline ends up empty and can be destroyed
// or reused.
Spline::Spline(Spline&& other) noexcept : Spline() { swap(other); }

// The parameter is already a copy or a moved value, so self-assignment needs no test, and the
// previous arrays are released when the parameter is destroyed.
Spline& Spline::operator=(Spline other) noexcept {
  swap(other);
  return *this;
}

Spline::~Spline() {
  if (own_) {
    delete[] knots_;
    delete[] ctrl_;
  }
}

// The ownership flag travels with the pointers; exchanging one without the other would free a
// viewed array or leak an owned one. Called on a SplineIJK this exchanges the path part and leaves
// the tip where it is.
void Spline::swap(Spline& other) noexcept {
  std::swap(flags, other.flags);
  std::swap(head_, other.head_);
  std::swap(knot_cap_, other.knot_cap_);
  std::swap(ctrl_cap_, other.ctrl_cap_);
  std::swap(knots_, other.knots_);
  std::swap(ctrl_, other.ctrl_);
  std::swap(own_, other.own_);
}

// Degree, cached box and the ownership flag keep their values. A view therefore stays a view, now
// of nothing, until a resize or make_own turns it into an owner.
void Spline::reset() {
  if (own_) {
    delete[] knots_;
    delete[] ctrl_;
  }
  knots_ = nullptr;
  ctrl_ = nullptr;
  head_.knot_count = head_.ctrl_count = 0;
  head_.flags = 0;
  knot_cap_ = ctrl_cap_ = 0;
}

void Spline::make_own() {
  if (own_) return;
  Spline fresh;
  fresh.head_ = head_;
  fresh.flags = flags;
  // Capacities become the used counts, since a view carries -1 there and that cannot describe an
  // allocation.
  fresh.knot_cap_ = head_.knot_count;
  fresh.ctrl_cap_ = head_.ctrl_count;
  fresh.knots_ = CopyArray(knots_, head_.knot_count);
  fresh.ctrl_ = CopyArray(ctrl_, head_.ctrl_count);
  // The old view pointers end in the temporary, which does not own them.
  swap(fresh);
}

// Goes through the virtual make_own, so resizing a SplineIJK whose path is a view also gives its
// tip arrays of its own.
void Spline::own_for_resize() {
  if (!own_) make_own();
}

void Spline::set_knot_capacity(int32_t n) {
  own_for_resize();
  if (n < 0) n = 0;
  Knot* fresh = n > 0 ? new Knot[n] : nullptr;
  // Elements up to the smaller capacity survive, including those beyond the used count. Shrinking
  // below the count also cuts the count, so it never exceeds the capacity.
  const int32_t keep = std::min(knot_cap_, n);
  if (keep > 0) std::copy(knots_, knots_ + keep, fresh);
  delete[] knots_;
  knots_ = fresh;
  knot_cap_ = n;
  head_.knot_count = std::min(head_.knot_count, n);
}

void Spline::set_ctrl_capacity(int32_t n) {
  own_for_resize();
  if (n < 0) n = 0;
  Ctrl* fresh = n > 0 ? new Ctrl[n] : nullptr;
  const int32_t keep = std::min(ctrl_cap_, n);
  if (keep > 0) std::copy(ctrl_, ctrl_ + keep, fresh);
  delete[] ctrl_;
  ctrl_ = fresh;
  ctrl_cap_ = n;
  head_.ctrl_count = std::min(head_.ctrl_count, n);
}

void Spline::resize_knots(int32_t n) {
  own_for_resize();
  const int32_t count = n >= 0 ? n : head_.knot_count;
  set_knot_capacity(count);
  // Set after the reallocation because set_knot_capacity can lower the count but never raises it.
  // When growing, the added knots are for the caller to fill.
  head_.knot_count = count;
}

void Spline::resize_ctrl(int32_t n) {
  own_for_resize();
  const int32_t count = n >= 0 ? n : head_.ctrl_count;
  set_ctrl_capacity(count);
  head_.ctrl_count = count;
}

// ---- Checks ----

double Spline::mult_sum() const {
  double sum = 0;
  for (int i = 0; i < head_.knot_count; ++i) sum += knots_[i].mult;
  return sum;
}

// The count is tested first, so an empty spline never dereferences its null array. A NaN at either
// end makes the comparison false and is refused as well.
bool Spline::knots_ok() const {
  return head_.knot_count >= 2 &&
         knots_[head_.knot_count - 1].value - knots_[0].value >= kKnotRangeMin;
}

// Virtual, so checks made through it on a SplineIJK cover the tip too. Example: a cubic with three
// knots of multiplicity 3 and 7 control points gives 7 + 3 = 9 + 1.
bool Spline::valid() const {
  return knots_ok() && double(head_.ctrl_count) + head_.degree == mult_sum() + 1;
}

bool Spline::is_bezier() const {
  const int n = head_.degree;
  if (head_.knot_count < 2 || n < 0) return false;
  // Computed in 64 bits so that a large knot count read from data cannot overflow the product.
  // Degree 3 with 3 knots needs 3 x 2 + 1 = 7 control points.
  if (int64_t(head_.ctrl_count) != int64_t(n) * (head_.knot_count - 1) + 1) return false;
  for (int i = 0; i < head_.knot_count; ++i)
    if (knots_[i].mult != n) return false;
  return true;
}

// The degree comes first because it is the cheapest refusal. The call to valid is virtual: the
// path of a SplineIJK counts as evaluable only while its tip is valid too.
bool Spline::evaluable() const {
  if (head_.degree < 0 || head_.degree > kBezierMaxDegree) return false;
  if (!valid() || !is_bezier()) return false;
  for (int i = 0; i < head_.knot_count; ++i) {
    // Needed besides knots_ok, because an infinite last knot gives an infinite range, which passes
    // the minimum-width test there.
    if (!std::isfinite(knots_[i].value)) return false;
    // A span of no width would turn every derivative infinite.
    if (i > 0 && !(knots_[i].value > knots_[i - 1].value)) return false;
  }
  return true;
}

// ---- Evaluation ----

bool Spline::try_eval(double t, TPt3d& out) const { return SplinePoint(*this, t, kEvalEndTol, out); }

bool Spline::try_derivs(double t, int n, TPt3d* out) const {
  if (n < 0 || out == nullptr) return false;
  return SplineDerivs(*this, t, kEvalEndTol, n, out);
}

// The result starts as (1, 0, 0), so a spline that cannot be evaluated still leaves a unit vector
// behind along with the false.
bool Spline::try_tangent(double t, TPt3d& unit) const {
  unit = {1, 0, 0};
  TPt3d d;
  if (!SplineFirstDeriv(*this, t, kEvalEndTol, &d, nullptr)) return false;
  unit = d;
  return unit.normalize(1.0, kZeroVec);
}

TPt3d Spline::sp() const { return head_.ctrl_count > 0 ? Xyz(ctrl_[0]) : TPt3d{}; }

TPt3d Spline::ep() const {
  return head_.ctrl_count > 0 ? Xyz(ctrl_[head_.ctrl_count - 1]) : TPt3d{};
}

TPt3d Spline::eval(double t) const {
  TPt3d p;
  try_eval(t, p);
  return p;
}

bool Spline::eval_tan(double t, TPt3d& tangent) const { return try_tangent(t, tangent); }

void Spline::derivs(double t, int n, TPt3d* out) const {
  if (n < 0 || out == nullptr) return;
  if (!try_derivs(t, n, out))
    for (int j = 0; j <= n; ++j) out[j] = TPt3d{};
}

double Spline::length() const { return SplineLength(*this, 0, 1, 64); }

double Spline::param_accy(double distance) const { return SplineParamStep(*this, distance); }

double Spline::param(const TPt3d& p) const {
  TPt3d out;
  return SplineNearestParam(*this, p, out, 1e-7);
}

// ---- Editing ----

void Spline::transform(const trMatrix& m) {
  if (m.cls == kMatIdentity) return;
  for (int i = 0; i < head_.ctrl_count; ++i) {
    TPt3d p = Xyz(ctrl_[i]);
    SetXyz(ctrl_[i], TransformPos(p, m));
  }
  calc_bbox();
}

void Spline::reverse() {
  std::reverse(ctrl_, ctrl_ + head_.ctrl_count);
  const int k = head_.knot_count;
  if (k <= 0) return;
  const double sum = knots_[0].value + knots_[k - 1].value;
  std::reverse(knots_, knots_ + k);
  // Reflecting inside the range restores rising order. Knots 0, 1, 4 have the sum 4; reversed they
  // read 4, 1, 0 and become 0, 3, 4. Multiplicities move along with their knots.
  for (int i = 0; i < k; ++i) knots_[i].value = sum - knots_[i].value;
}

bool Spline::trim(double t, const TPt3d* point, bool at_end) {
  // The end that stays gets the limit 0 or 1 and a null point, so a point is handed over for the
  // cut end alone.
  const double r = at_end ? trim_ends(0, t, nullptr, point, 0) : trim_ends(t, 1, point, nullptr, 0);
  return r >= 0;
}

// Moves the first control point alone, so the curve bends near its start instead of shifting as a
// whole. Nothing happens without knots or control points.
void Spline::set_sp(const TPt3d& p) {
  if (head_.knot_count <= 0 || head_.ctrl_count <= 0) return;
  SetXyz(ctrl_[0], p);
  calc_bbox();
}

void Spline::set_ep(const TPt3d& p) {
  if (head_.knot_count <= 0 || head_.ctrl_count <= 0) return;
  SetXyz(ctrl_[head_.ctrl_count - 1], p);
  calc_bbox();
}

CBox3d& Spline::bbox(CBox3d& box) const {
  box = head_.box;
  return box;
}

// The clone of a view is another view on the same arrays; call make_own on it if it has to outlive
// them.
std::shared_ptr<GeomBase> Spline::clone() const { return std::make_shared<Spline>(*this); }

void Spline::calc_bbox() { CtrlBox(*this); }

// Knots (0, x3) and (1, x3) give 0, 0, 0, 1, 1, 1. A fractional multiplicity is truncated, and one
// outside the accepted range adds no entries.
void Spline::expand_knots(std::vector<double>& out) const {
  out.clear();
  for (int i = 0; i < head_.knot_count; ++i) {
    const double m = knots_[i].mult;
    // Multiplicities are small whole numbers; anything else would ask for absurd lengths.
    const int reps = m > 0 && m <= 1024 ? static_cast<int>(m) : 0;
    out.insert(out.end(), reps, knots_[i].value);
  }
}

void Spline::translate(const TPt3d& v) {
  for (int i = 0; i < head_.ctrl_count; ++i) {
    ctrl_[i].x += v.x;
    ctrl_[i].y += v.y;
    ctrl_[i].z += v.z;
  }
  // A shift moves the box exactly as it moves the points, so it is carried along instead of being
  // rebuilt.
  head_.box.max += v;
  head_.box.min += v;
}

void Spline::shift_coord(int i, double d) {
  if (i < 0 || i > 2) return;
  for (int k = 0; k < head_.ctrl_count; ++k) Coord(ctrl_[k], i) += d;
  Coord(head_.box.max, i) += d;
  Coord(head_.box.min, i) += d;
}

// True when the two coordinates other than i stay put, meaning the curve runs along axis i.
// Deviations are measured from the first control point, so two later points may differ from each
// other by up to twice tol.
bool Spline::is_axis_parallel(int i, double tol) const {
  if (i < 0 || i > 2) return false;
  for (int k = 1; k < head_.ctrl_count; ++k)
    for (int c = 0; c < 3; ++c)
      if (c != i && std::fabs(Coord(ctrl_[k], c) - Coord(ctrl_[0], c)) > tol) return false;
  return true;
}

// The counterpart of is_axis_parallel: coordinate i itself must stay put while the other two may
// vary. With fewer than two control points the answer is true.
bool Spline::is_const_coord(int i, double tol) const {
  if (i < 0 || i > 2) return false;
  for (int k = 1; k < head_.ctrl_count; ++k)
    if (std::fabs(Coord(ctrl_[k], i) - Coord(ctrl_[0], i)) > tol) return false;
  return true;
}

bool Spline::is_planar(double tol, TPt3d* normal) const {
  if (head_.ctrl_count <= 0) {
    if (normal) *normal = {0, 0, 1};
    return true;
  }
  return CtrlPlanar(head_.ctrl_count, ctrl_, tol, normal);
}

// Measures how far the control points lie from a line, not their order along it, so a polygon that
// doubles back on itself still counts as straight.
bool Spline::is_straight(double tol) const {
  const int n = head_.ctrl_count;
  if (n <= 2) return true;
  const TPt3d p0 = Xyz(ctrl_[0]);
  TPt3d dir = Xyz(ctrl_[n - 1]) - p0;
  if (!dir.normalize(1.0, kZeroVec)) {
    // Closed polygon: the direction to the first control point away from the start.
    int k = 1;
    for (; k < n; ++k) {
      dir = Xyz(ctrl_[k]) - p0;
      if (dir.length() > kZeroVec) break;
    }
    // No point differs from the start, so the whole polygon is a single point.
    if (k == n) return true;
    dir.normalize(1.0, kZeroVec);
  }
  for (int k = 1; k < n - 1; ++k) {
    const TPt3d v = Xyz(ctrl_[k]) - p0;
    // Removes the part of v along the line and keeps the perpendicular rest. With dir (1, 0, 0)
    // and v (3, 0.2, 0) the offset is (0, 0.2, 0), whose length 0.2 is compared with tol.
    const TPt3d off = v - dir * Dot(v, dir);
    if (off.length() > tol) return false;
  }
  return true;
}

// ---- Operations of the curve library ----
// Each keeps its guard so that the body, when it lands, only runs on arrays it can read.

bool Spline::append(const Spline& other) {
  if (other.head_.knot_count <= 0) return true;
  if (head_.knot_count <= 0) {
    Spline copy(other);
    // When other is a view, the copy is one too; without this step the spline would go on
    // depending on arrays it does not control.
    copy.make_own();
    swap(copy);
    return true;
  }
  // Hands over a temporary copy. For an owner this means separate arrays, so appending a spline to
  // itself does not read from arrays the join is replacing.
  return JoinSpline(Spline(other), *this);
}

bool Spline::ToBezier(bool ends_only) {
  if (!valid()) return false;
  if (evaluable()) return true;
  if (!BSpline_to_Bezier(*this, ends_only)) return false;
  // With ends_only the inner knots may keep lower multiplicities, so the result is only required
  // to be valid; a full conversion has to pass the evaluation test.
  return ends_only ? valid() : evaluable();
}

bool Spline::elevate_degree(int degree) {
  // An equal degree is refused as well, so false does not necessarily mean that the spline is
  // damaged.
  if (degree <= head_.degree || !evaluable()) return false;
  return ElevateDegree(*this, degree);
}

int Spline::insert_knot(double s, double tol) {
  if (!valid()) return -1;
  return InsertKnotAt(*this, s, tol);
}

bool Spline::remove_knots(double tol) {
  if (!evaluable()) return false;
  return RemoveKnots(*this, tol);
}

bool Spline::arc_params() { return SplineArcParams(*this); }

bool Spline::reparam_by_length() { return SplineC1Params(*this); }

bool Spline::remap_knots(double a, double b) {
  if (!knots_ok() || !std::isfinite(a) || !std::isfinite(b)) return false;
  return RemapKnots(*this, a, b);
}

bool Spline::flatten(double tol, std::vector<ParamPoint>& out, bool adjust_ends) const {
  return FlattenSpline(*this, tol, out, adjust_ends);
}

bool Spline::segment(double chord_tol, double angle_tol, double max_len,
                     std::vector<TPt3d>& out) const {
  // Cleared before the guard, so a refusal never leaves points from an earlier call. The same
  // order is used in the crossing and intersection methods.
  out.clear();
  if (!evaluable()) return false;
  std::vector<ParamPoint> recs;
  SegmentSplineUniversal(*this, chord_tol, angle_tol, max_len, recs);
  out.reserve(recs.size());
  for (const ParamPoint& r : recs) out.push_back(r.pt);
  return !out.empty();
}

int Spline::intersect(const GeomBase& other, std::vector<CurveHit>& hits) const {
  hits.clear();
  if (!evaluable()) return -1;
  return CurveIntersections(*this, other, hits);
}

int Spline::plane_crossings(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const {
  out.clear();
  if (!evaluable()) return -1;
  return SplinePlaneCrossings(*this, q, n, out);
}

int Spline::coord_crossings(double value, int index, std::vector<ParamPoint>& out) const {
  out.clear();
  if (!evaluable() || index < 0 || index > 2) return -1;
  return SplineCoordCrossings(*this, value, index, out);
}

double Spline::trim_ends(double t0, double t1, const TPt3d* start, const TPt3d* end, double tol) {
  if (!SplineTrimEnds(*this, t0, t1, start, end, tol)) return -1;
  // A range too short to use on a two-knot spline is widened rather than refused.
  if (!knots_ok() && head_.knot_count == 2) {
    knots_[1].value += 1;
    return knots_[1].value;
  }
  return 0;
}

bool Spline::set_seam(double t, double tol) { return SplineSetSeam(*this, t, tol); }

// ---- SplineIJK ----

SplineIJK::SplineIJK(const Spline& path) : Spline(path), tip_(path) {
  // Must come before the shift: when path is a view, tip_ still shares its arrays, and shifting
  // them would lift the path along with the tip.
  tip_.make_own();
  tip_.shift_coord(2, 1.0);
}

SplineIJK::SplineIJK(const SplineHeader& path, Knot* pathKnots, Ctrl* pathCtrl,
                     const SplineHeader& tip, Knot* tipKnots, Ctrl* tipCtrl)
    : Spline(path, pathKnots, pathCtrl), tip_(tip, tipKnots, tipCtrl) {}

bool SplineIJK::valid() const { return tip_.valid() && Spline::valid(); }

// Values are compared exactly, since both curves are evaluated at the same t and must land in the
// same span at the same local parameter. Equal degree and knots in Bezier form also imply equal
// control point counts.
bool SplineIJK::pair_evaluable() const {
  if (!evaluable() || !tip_.evaluable()) return false;
  if (tip_.degree() != degree() || tip_.k_count() != k_count()) return false;
  for (int i = 0; i < k_count(); ++i)
    if (tip_.knot(i).value != knot(i).value || tip_.knot(i).mult != knot(i).mult) return false;
  return true;
}

// The tip is transformed as a position, not as a direction. The axis is the difference of the two
// points, so a pure translation cancels out of it.
void SplineIJK::transform(const trMatrix& m) {
  tip_.transform(m);
  Spline::transform(m);
}

void SplineIJK::reverse() {
  tip_.reverse();
  Spline::reverse();
}

bool SplineIJK::trim(double t, const TPt3d* point, bool at_end) {
  const bool ok = tip_.trim(t, nullptr, at_end);
  if (!ok) return false;  // both curves keep one parameterisation: trim the path only with the tip
  Spline::trim(t, point, at_end);
  return ok;
}

TPt3d SplineIJK::tl_norm(double t) const {
  TPt3d p, q;
  if (!try_eval(t, p) || !tip_.try_eval(t, q)) return {0, 0, 1};
  TPt3d axis = q - p;
  axis.normalize(1.0, kZeroVec);
  return axis;
}

// Needed although the base has a clone: that one builds a plain Spline and would drop the tip.
std::shared_ptr<GeomBase> SplineIJK::clone() const { return std::make_shared<SplineIJK>(*this); }

void SplineIJK::reset() {
  tip_.reset();
  Spline::reset();
}

void SplineIJK::make_own() {
  tip_.make_own();
  Spline::make_own();
}

// ---- Text form ----

namespace {
void PutPoint(std::ostream& os, const TPt3d& p) {
  os << '(' << p.x << ", " << p.y << ", " << p.z << ')';
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const Spline& s) {
  os << "degree = " << s.degree() << '\n';
  os << (s.rational() ? "rational" : "non-rational") << '\n';
  os << (s.closed() ? "closed" : "open") << '\n';
  os << (s.closed() && s.periodic() ? "periodic" : "non-periodic") << '\n';
  os << "bbox = {min ";
  PutPoint(os, s.get_bbox().min);
  os << ", max ";
  PutPoint(os, s.get_bbox().max);
  os << "}\n";
  if (s.valid())
    os << "valid " << (s.is_bezier() ? "bezier form" : "bspline form") << '\n';
  else
    os << "NOT VALID\n";
  os << '\n' << s.k_count() << " knots\n";
  for (int i = 0; i < s.k_count(); ++i)
    os << '{' << static_cast<long long>(s.knot(i).mult) << ", " << s.knot(i).value << "}\n";
  os << '\n' << s.c_count() << " control points\n";
  for (int i = 0; i < s.c_count(); ++i) {
    const Ctrl& c = s.ctrl(i);
    os << '(' << c.x << ", " << c.y << ", " << c.z << ", " << c.w << ")\n";
  }
  os.flush();
  return os;
}

// ---- Stored form ----

void EncodeSplineHeader(const SplineHeader& h, uint8_t* out) {
  lecodec::Writer w(out);
  w.i16(h.degree);
  w.u32(h.flags);
  w.i32(h.knot_count);
  w.i32(h.ctrl_count);
  for (const TPt3d* p : {&h.box.max, &h.box.min}) {
    w.f64(p->x);
    w.f64(p->y);
    w.f64(p->z);
  }
}

bool DecodeSplineHeader(const uint8_t* in, size_t len, SplineHeader& h) {
  if (in == nullptr || len < kSplineHeaderSize) return false;
  lecodec::Reader r(in);
  // Filled separately and assigned at the end. A short input returns before this, leaving h
  // untouched; the counts are not judged here, which is left to DecodeSplineBlock.
  SplineHeader out;
  out.degree = r.i16();
  out.flags = r.u32();
  out.knot_count = r.i32();
  out.ctrl_count = r.i32();
  for (TPt3d* p : {&out.box.max, &out.box.min}) {
    p->x = r.f64();
    p->y = r.f64();
    p->z = r.f64();
  }
  h = out;
  return true;
}

// A cubic with 2 knots and 4 control points takes 62 + 2 x 16 + 4 x 32 = 222 bytes. Negative
// counts are taken as zero.
size_t SplineBlockSize(const Spline& s) {
  return kSplineHeaderSize + size_t(std::max(0, s.k_count())) * kKnotRecordSize +
         size_t(std::max(0, s.c_count())) * kCtrlRecordSize;
}

bool EncodeSplineBlock(const Spline& s, uint8_t* out, size_t len) {
  if (out == nullptr || len < SplineBlockSize(s)) return false;
  EncodeSplineHeader(s.header(), out);
  lecodec::Writer w(out + kSplineHeaderSize);
  for (int i = 0; i < s.k_count(); ++i) {
    w.f64(s.knot(i).value);
    w.f64(s.knot(i).mult);
  }
  for (int i = 0; i < s.c_count(); ++i) {
    const Ctrl& c = s.ctrl(i);
    w.f64(c.x);
    w.f64(c.y);
    w.f64(c.z);
    w.f64(c.w);
  }
  return true;
}

bool DecodeSplineBlock(const uint8_t* in, size_t len, Spline& s, size_t* used, std::string* error) {
  // Every refusal below leaves through here, so s ends up empty and *used is 0, whatever had been
  // read by then.
  auto fail = [&](const char* why) {
    s = Spline();
    if (used) *used = 0;
    if (error) *error = why;
    return false;
  };
  SplineHeader h;
  if (!DecodeSplineHeader(in, len, h)) return fail("spline block shorter than its header");
  if (h.knot_count < 0 || h.ctrl_count < 0) return fail("spline block with a negative count");
  // Summed in 64 bits: two counts near 2^31 ask for about 10^11 bytes, which would wrap in 32 bits
  // and slip past the length test. That test runs before allocation, so a false count cannot
  // request more than the block can back.
  const uint64_t need = kSplineHeaderSize + uint64_t(h.knot_count) * kKnotRecordSize +
                        uint64_t(h.ctrl_count) * kCtrlRecordSize;
  if (need > len) return fail("spline block shorter than its knots and control points");
  // Built aside and moved into s at the very end, so no caller sees a half-filled spline. The
  // resizes set the counts; degree, flags and box follow once the numbers have passed.
  Spline out;
  out.resize_knots(h.knot_count);
  out.resize_ctrl(h.ctrl_count);
  lecodec::Reader r(in + kSplineHeaderSize);
  for (int i = 0; i < h.knot_count; ++i) {
    Knot& k = out.knot(i);
    k.value = r.f64();
    k.mult = r.f64();
    if (!std::isfinite(k.value) || !std::isfinite(k.mult)) return fail("spline knot not finite");
  }
  for (int i = 0; i < h.ctrl_count; ++i) {
    Ctrl& c = out.ctrl(i);
    c.x = r.f64();
    c.y = r.f64();
    c.z = r.f64();
    c.w = r.f64();
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
      return fail("spline control point not finite");
  }
  out.set_degree(h.degree);
  out.set_spline_flags(h.flags);
  // The stored box is kept as stored: it is the writer's, and a reader does not rewrite data.
  out.set_bbox(h.box);
  s = std::move(out);
  // Extra bytes after the block are accepted; this figure tells the caller where the next block
  // begins.
  if (used) *used = size_t(need);
  if (error) error->clear();
  return true;
}

// The first term covers the path alone, since SplineBlockSize sees its argument as a plain Spline.
size_t SplineIJKBlockSize(const SplineIJK& s) { return SplineBlockSize(s) + SplineBlockSize(s.tip()); }

bool EncodeSplineIJKBlock(const SplineIJK& s, uint8_t* out, size_t len) {
  const size_t first = SplineBlockSize(s);
  if (out == nullptr || len < SplineIJKBlockSize(s)) return false;
  return EncodeSplineBlock(s, out, first) && EncodeSplineBlock(s.tip(), out + first, len - first);
}

bool DecodeSplineIJKBlock(const uint8_t* in, size_t len, SplineIJK& s, std::string* error) {
  Spline path, tip;
  size_t used = 0;
  if (!DecodeSplineBlock(in, len, path, &used, error)) {
    s = SplineIJK();
    return false;
  }
  // The tip starts right behind the path. The subtraction cannot wrap, because a successful path
  // decode used at most len bytes.
  if (!DecodeSplineBlock(in + used, len - used, tip, nullptr, error)) {
    if (error) *error = "tool-tip " + *error;
    s = SplineIJK();
    return false;
  }
  s = SplineIJK(path, tip);
  return true;
}

// ---- Curve-level evaluation ----

bool SplinePoint(const Spline& spline, double s, double endTol, TPt3d& out) {
  out = {};
  SpanAt at;
  if (!LocateSpan(spline, s, endTol, at)) return false;
  BezierResult r;
  if (!BezierEval(r, 3, spline.degree(), at.ctrl, at.count, at.local, spline.rational(), true))
    return false;
  // The point of a rational curve comes from a division by the weight, so a zero or non-finite
  // weight is refused and out stays at the origin.
  if (spline.rational() && !(r.w != 0 && std::isfinite(r.w))) return false;
  out = {r.x, r.y, r.z};
  return true;
}

bool SplineDerivs(const Spline& spline, double s, double endTol, int k, TPt3d* out) {
  if (out == nullptr || k < 0) return false;
  for (int j = 0; j <= k; ++j) out[j] = {};
  SpanAt at;
  if (!LocateSpan(spline, s, endTol, at)) return false;
  if (!BezierDerivs(at.ctrl, at.count, spline.degree(), spline.rational(), at.local, k, out, k + 1,
                    true))
    return false;
  double scale = 1;
  // Derivative j needs the ratio to the power j, built up one factor per pass: a ratio of 2 scales
  // the first three by 2, 4 and 8. Entry 0 is the point itself and is left unscaled.
  for (int j = 1; j <= k; ++j) {
    scale *= at.ratio;
    out[j] *= scale;
  }
  return true;
}

// Either output may be null. byLocal is the derivative by the span's own parameter, byS the same
// vector times the span ratio.
bool SplineFirstDeriv(const Spline& spline, double s, double endTol, TPt3d* byS, TPt3d* byLocal) {
  if (byS) *byS = {};
  if (byLocal) *byLocal = {};
  SpanAt at;
  if (!LocateSpan(spline, s, endTol, at)) return false;
  TPt3d d;
  if (!BezierFirstDeriv(d, at.ctrl, at.count, spline.degree(), spline.rational(), at.local, true))
    return false;
  if (byLocal) *byLocal = d;
  if (byS) *byS = d * at.ratio;
  return true;
}

bool SplineSecondDeriv(const Spline& spline, double s, double endTol, TPt3d* byS, TPt3d* byLocal) {
  if (byS) *byS = {};
  if (byLocal) *byLocal = {};
  SpanAt at;
  if (!LocateSpan(spline, s, endTol, at)) return false;
  TPt3d d;
  if (!BezierSecondDeriv(d, at.ctrl, at.count, spline.degree(), spline.rational(), at.local, true))
    return false;
  if (byLocal) *byLocal = d;
  // The chain rule applies twice, hence the square: a ratio of 2 multiplies the second derivative
  // by 4.
  if (byS) *byS = d * (at.ratio * at.ratio);
  return true;
}

bool SplinePointTangent(const Spline& spline, double s, double endTol, TPt3d& point,
                        TPt3d* tangent) {
  point = {};
  if (tangent) *tangent = {};
  SpanAt at;
  if (!LocateSpan(spline, s, endTol, at)) return false;
  return BezierPointTangent(point, spline.degree(), at.ctrl, at.count, at.local, spline.rational(),
                            tangent, true);
}

// Boxes the control points, not the curve. With positive weights the curve lies inside their
// convex hull, so the box encloses it but may be larger than the curve needs.
void CtrlBox(Spline& spline) {
  if (spline.c_count() <= 0) return;
  CBox3d box = CBox3d::FromPoint(Xyz(spline.ctrl(0)));
  for (int i = 1; i < spline.c_count(); ++i) box.AddPoint(Xyz(spline.ctrl(i)));
  spline.set_bbox(box);
}

}  // namespace Geom

