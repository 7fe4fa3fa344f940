#pragma once
// Plane-geometry toolkit: tolerances, angles, point location on segments and arcs, and the
// intersections of lines and circles. Everything works in the x-y plane of the coordinate system
// the geometry is given in; z is carried as each routine says. Angles are degrees, counter-clockwise
// positive. Nothing here alerts: failures are return codes (negative with a reason, 0 for no
// solution, else the number of solutions).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "geometry/solution_block.h"
#include "platform/vecmat.h"

// ---- Tolerances and constants ----

// The coincidence tolerance of almost every routine in the system. Whoever sets or changes the
// part's unit setting sets it to UnitTolerance(); XAccuracyScope replaces it for one call.
extern double xAccuracy;

inline constexpr double LIN_TOL = 0.00005;
inline constexpr double ANG_TOL = 2.6e-7;
inline constexpr double xExactTol = 1e-12;
inline constexpr double xMaxSingle = 3.4e38;  // an infinitely large distance
inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TWO_PI = 2.0 * PI;
inline constexpr double rad_con = PI / 180.0;  // degrees to radians
inline constexpr double deg_con = 180.0 / PI;  // radians to degrees

// 0.00005 for an inch part, 0.00127 (0.00005 inch in millimetres) for a metric part. Reads the
// part's unit setting at each call.
double UnitTolerance();
// The part's unit setting. Until the part document keeps it, it lives here: SetPartUnits stores
// it and sets xAccuracy to the matching tolerance. A query installed with SetPartUnitsQuery (the
// part document's own setting) takes precedence over the stored value.
void SetPartUnits(bool inches);
bool PartUnitsInches();
void SetPartUnitsQuery(bool (*query)());

// Replaces xAccuracy for the lifetime of the object and puts the saved value back on every path.
class XAccuracyScope {
 public:
  explicit XAccuracyScope(double tolerance) : saved_(xAccuracy) { xAccuracy = tolerance; }
  ~XAccuracyScope() { xAccuracy = saved_; }
  XAccuracyScope(const XAccuracyScope&) = delete;
  XAccuracyScope& operator=(const XAccuracyScope&) = delete;

 private:
  double saved_;
};

// ---- Geometry heads ----

// A segment: the head of a line record and the geometry of line-like toolpath elements.
struct trLineGeo {
  TPt3d start;
  TPt3d end;
};
static_assert(sizeof(trLineGeo) == 48);

// An arc: the head of a circle record (its first 84 bytes) and the geometry of arc-like toolpath
// elements. Start equal to end is a full circle. In memory the struct ends with 4 bytes of padding
// that no record stores.
//
// The direction rule of every arc routine: 0 is clockwise seen from +z, any other value
// counter-clockwise (records write 1). Test it with ArcCounterClockwise, never against 1.
struct trCircleGeo {
  TPt3d start;
  TPt3d end;
  double radius = 0;
  TPt3d centre;
  int32_t direction = 0;
};
inline constexpr size_t kCircleGeoRecordSize = 84;
inline bool ArcCounterClockwise(int32_t direction) { return direction != 0; }
inline bool ArcCounterClockwise(const trCircleGeo& arc) { return arc.direction != 0; }
static_assert(offsetof(trCircleGeo, radius) == 48 && offsetof(trCircleGeo, centre) == 56 &&
              offsetof(trCircleGeo, direction) == 80);

// Coincidence within xAccuracy (inclusive) in plan, and in x, y and z.
bool SamePoint2d(const TPt3d& a, const TPt3d& b);
bool SamePoint3d(const TPt3d& a, const TPt3d& b);

// ---- Angles ----

double NormAngle360(double a);  // in [0, 360)
// Direction of v's plan part in degrees: (-180, 180] when raw is non-zero, else [0, 360).
double VecAngleDeg(const TPt3d& v, int raw = 0);
// Signed plan angle from a to b, (-180, 180]. Both are scaled to unit plan length in place; 0 when
// either has no plan length (b is not touched when a fails).
double VecAngleBetweenDeg(TPt3d& a, TPt3d& b);
// Unsigned 3-D angle in [0, 180]; both set to unit length in place; 0 for a zero vector.
double VecAngle3dDeg(TPt3d& a, TPt3d& b);
// v := v - (v . axis) axis in place, and out := v. axis is of unit length.
void RejectFromAxis(TPt3d& out, TPt3d& v, const TPt3d& axis);
// Signed angle from a to b about axis; a and b are replaced by their unit parts square to axis.
double AxisAngleDeg(TPt3d& a, TPt3d& b, const TPt3d& axis);

// ---- Octants of a plan direction (1 to 8, counter-clockwise from +x, 45 degrees each) ----

int OctantOf(const TPt3d& v);
TPt3d OctantStartDir(int n, double length);

// ---- Point location ----

enum : int { kLocInside = 0, kLocOutside = 1, kLocAtStart = 2, kLocAtEnd = 3 };

// Where p lies along the segment's line; the distance from the line is not tested.
int LocateOnSegment(const trLineGeo& segment, const TPt3d& p);
// Where p lies on the arc; unless onCircleKnown, a point off the circle is outside.
int LocateOnArc(const trCircleGeo& arc, const TPt3d& p, bool onCircleKnown);

// The same on toolpath elements: LocateOnFeature (pathdata/elements/feature_locate.h).

// ---- Intersections (each empties the block first) ----

enum : int {
  kGeomDegenerate = -3,
  kGeomConcentric = -4,
  kGeomCirclesApart = -13,
  kGeomLineMissesCircle = -18,
};

int IntersectLineLine(const trLineGeo& s1, const trLineGeo& s2, double sinTol, SolutionBlock& block);
bool LineLineIntersectPt(const trLineGeo& s1, const trLineGeo& s2, double sinTol, TPt3d& out);
int IntersectLines3d(const trLineGeo& s1, const trLineGeo& s2, double detTol, SolutionBlock& block);
int IntersectLineArc(const trLineGeo& segment, const trCircleGeo& arc, SolutionBlock& block);
int IntersectCircleCircle(const TPt3d& c1, double r1, const TPt3d& c2, double r2, SolutionBlock& block);
int IntersectArcArc(const trCircleGeo& arc1, const trCircleGeo& arc2, SolutionBlock& block);
int IntersectCircleCircle3d(const TPt3d& c1, double r1, const TPt3d& c2, double r2,
                            const TPt3d& normal, SolutionBlock& block);
// Recompute the centre of an arc from its ends and radius (the scratch tables receive the
// candidates); the result is the circle-circle code.
int ArcRecalcCenter(trCircleGeo& arc);
int ArcRecalcCenter3d(trCircleGeo& arc, const TPt3d& normal);

// ---- Point array ----

// A growable array of points: allocated with new[], first capacity the growth step.
template <class T>
struct TArray {
  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growth = 16;

  TArray() = default;
  explicit TArray(int32_t growthStep) : growth(growthStep) {}
  // n elements of value v. The grow step is step (16 when 0 or less); the capacity is the step
  // doubled until it holds n. With n 0 (or less) nothing is allocated and the capacity stays 0.
  TArray(int32_t n, const T& v, int32_t step) : growth(step > 0 ? step : 16) {
    if (n <= 0) return;
    int32_t cap = growth;
    while (cap < n) cap = cap > INT32_MAX / 2 ? n : cap * 2;
    data = new T[static_cast<size_t>(cap)]();
    for (int32_t i = 0; i < n; ++i) data[i] = v;
    count = n;
    capacity = cap;
  }
  ~TArray() { delete[] data; }
  // A copy holds a block of the same capacity with the elements copied (an array of arrays
  // copies each inner array).
  TArray(const TArray& o) : count(o.count), capacity(o.capacity), growth(o.growth) {
    if (o.capacity > 0) {
      data = new T[static_cast<size_t>(o.capacity)]();
      for (int32_t i = 0; i < o.count; ++i) data[i] = o.data[i];
    }
  }
  TArray& operator=(const TArray& o) {
    if (this != &o) {
      TArray copy(o);
      std::swap(data, copy.data);
      std::swap(count, copy.count);
      std::swap(capacity, copy.capacity);
      std::swap(growth, copy.growth);
    }
    return *this;
  }
  // No bounds check.
  T& operator[](int32_t i) { return data[i]; }
  const T& operator[](int32_t i) const { return data[i]; }
  T& last() { return data[count - 1]; }
  int32_t size() const { return count; }
  bool empty() const { return count == 0; }
};

// Inserts n points before position at; src null leaves the new slots unwritten (zero points).
// False, with the array unchanged, for a position outside [0, count], a negative n, or a growth
// step of 0 or less when more room is needed.
bool PointArrayInsert(TArray<TPt3d>& array, int32_t at, int32_t n, const TPt3d* src);
