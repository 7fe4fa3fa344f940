#pragma once
// Points, directions, boxes and 3-D transforms.
//
// A trMatrix maps a point p to (A p + t): columns 0 to 2 of m are the images of the X, Y and Z
// axes, column 3 the translation. Every operation that changes a matrix recomputes its
// classification word, so a caller that finds kMatIdentity may skip the transform.
//
// Tolerance: values are compared with kMatrixTolerance (1e-12) relative to the magnitude of the
// matrix's linear part (at least 1): an entry below that is zero, a column length within it of 1
// is a unit length. The same tolerance decides EqualMatrix and MatrixPlanar.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct TPt3d {
  double x = 0, y = 0, z = 0;

  TPt3d& operator+=(const TPt3d& o) { x += o.x; y += o.y; z += o.z; return *this; }
  TPt3d& operator-=(const TPt3d& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  TPt3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
  // Scales to the given length; a vector not longer than tol becomes (length, 0, 0) and the
  // answer is false.
  bool normalize(double newLength = 1.0, double tol = 1e-15);
  bool SetLength(double newLength, double tol) { return normalize(newLength, tol); }
  // The same in plan: x and y scaled to the length, z kept; (length, 0, 0) and false when the
  // plan length is not above tol.
  bool ScaleXYToLength(double newLength, double tol);
};

inline TPt3d operator+(TPt3d a, const TPt3d& b) { return a += b; }
inline TPt3d operator-(TPt3d a, const TPt3d& b) { return a -= b; }
inline TPt3d operator-(const TPt3d& a) { return {-a.x, -a.y, -a.z}; }
inline TPt3d operator*(TPt3d a, double s) { return a *= s; }
inline TPt3d operator*(double s, TPt3d a) { return a *= s; }
inline bool operator==(const TPt3d& a, const TPt3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline double Dot(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline TPt3d Cross(const TPt3d& a, const TPt3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const TPt3d& a) { return a.length(); }

// Axis-aligned box, maximum corner first. The empty box has max -3.4e38 and min +3.4e38, so that
// adding any point makes it that point.
inline constexpr double kEmptyBoxLimit = 3.4e38;

struct CBox3d {
  TPt3d max{-kEmptyBoxLimit, -kEmptyBoxLimit, -kEmptyBoxLimit};
  TPt3d min{kEmptyBoxLimit, kEmptyBoxLimit, kEmptyBoxLimit};

  static CBox3d Empty() { return CBox3d{}; }
  static CBox3d FromPoint(const TPt3d& p) { return CBox3d{p, p}; }
  void SetEmpty() { *this = CBox3d{}; }
  // Empty as soon as one axis has min above max.
  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  CBox3d& AddPoint(const TPt3d& p);
  CBox3d& Extend(const CBox3d& other);  // an empty other leaves the box as it was
};

// Classification bits. 0 is the identity and nothing else.
enum : int16_t {
  kMatIdentity = 0,
  kMatTranslate = 1,  // column 3 is not zero
  kMatScale = 2,      // an axis column is not of unit length: mapped directions need renormalising
  kMatSkew = 4,       // an axis maps off the axes (rotation not a multiple of 90 degrees, shear):
                      // boxes must be recomputed, not transformed
  kMatOrient = 8,     // the axes are turned, exchanged or mirrored (any rotation sets it)
};

inline constexpr double kMatrixTolerance = 1e-12;

// Not packed: records that store a matrix use EncodeMatrix/DecodeMatrix (98 bytes).
struct trMatrix {
  int16_t cls = kMatIdentity;
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

static_assert(sizeof(TPt3d) == 24 && std::is_standard_layout_v<TPt3d>);
static_assert(sizeof(CBox3d) == 48 && std::is_standard_layout_v<CBox3d>);
static_assert(std::is_standard_layout_v<trMatrix> && std::is_trivially_copyable_v<trMatrix>);

TPt3d& TransformPos(TPt3d& p, const trMatrix& mat);
TPt3d& TransformNorm(TPt3d& v, const trMatrix& mat);
// Plan forms: x and y from x and y (z taken as 0); z is neither read nor changed.
TPt3d& TransformPos2d(TPt3d& p, const trMatrix& mat);
TPt3d& TransformNorm2d(TPt3d& v, const trMatrix& mat);
// The box of the eight transformed corners; an empty box stays empty.
CBox3d& TransformBBox(CBox3d& box, const trMatrix& mat);

trMatrix& GetIdentityMatrix(trMatrix& mat);
// Orthonormal right-handed frame: Z along zAxis, X the part of xAxis square to Z (chosen when
// null or parallel to Z: the world axis least aligned with Z, so (1,0,0) for Z = +-(0,0,1)),
// Y = Z x X; column 3 is the origin (zero when null). A zero zAxis is taken as (0,0,1).
trMatrix& MatrixFromAxes(trMatrix& mat, const TPt3d& zAxis, const TPt3d* xAxis, const TPt3d* origin);
// a becomes a * b: b is applied first, then a.
trMatrix& ConcatMatrices(trMatrix& a, const trMatrix& b);
// In place. A singular matrix (or one with non-finite values) is left unchanged;
// InvertMatrixChecked says whether the inversion happened.
trMatrix& InvertMatrix(trMatrix& mat);
bool InvertMatrixChecked(trMatrix& mat);
trMatrix& TranslationMatrix(trMatrix& mat, const TPt3d& v);
trMatrix& TranslateMatrix(trMatrix& mat, const TPt3d& v);  // translation applied after mat
// Right-handed rotation by the angle of (sine, cosine) about an axis through the origin. The
// values are used as given (not renormalised). A zero axis gives the identity.
trMatrix& RotationMatrix(trMatrix& mat, const TPt3d& axis, double sine, double cosine);
trMatrix& RotationMatrix(trMatrix& mat, double sine, double cosine);  // about Z
// Rotation about Z by degrees (counter-clockwise) around centre (its x and y).
trMatrix& Rotate2dMatrix(trMatrix& mat, double degrees, const TPt3d& centre);
// The lengths of the images of the three axes, in scales; returns scales.
TPt3d& MatrixScale(const trMatrix& mat, TPt3d& scales);
// True when the XY plane maps onto a plane parallel to itself (X and Y columns without z and
// not collapsed); *mirrored (when given) says whether orientation within the plane is reversed.
bool MatrixPlanar(const trMatrix& mat, bool* mirrored = nullptr);
int16_t ClassifyMatrix(trMatrix& mat);  // recomputes mat.cls and returns it
// Equal values within the tolerance; the classification words are not compared.
bool EqualMatrix(const trMatrix& a, const trMatrix& b);
// Row 2 becomes (0, 0, 0, depth): the matrix then applies, and sets z to depth.
// Applied to the identity it is the projection onto the plane z = depth.
trMatrix& ForceDepthMatrix(trMatrix& mat, double depth);

// Little-endian record form: classification (int16), then m row by row (12 IEEE doubles).
inline constexpr size_t kMatrixRecordSize = 98;
void EncodeMatrix(const trMatrix& mat, uint8_t* out);  // writes kMatrixRecordSize bytes
// False (mat unchanged) when fewer than kMatrixRecordSize bytes are given or a value is not finite.
bool DecodeMatrix(const uint8_t* in, size_t len, trMatrix& mat);
