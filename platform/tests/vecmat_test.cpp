/*
 * Checks vector, box and matrix routines against values worked out by hand. Points are columns:
 * the first three columns of a matrix are the images of the axes, the fourth is the translation,
 * and in a product the right-hand matrix acts first. The library calls write into their first
 * argument, so the small helpers here take or return copies, which lets tests nest them and reuse
 * their inputs. The class bits in cls are derived from the elements, so a test that sets elements
 * by hand has to call ClassifyMatrix before it relies on them. Tables of named cases use
 * SCOPED_TRACE to say which case failed.
 */
#include "platform/vecmat.h"
#include "platform/vecmat_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// An absolute tolerance, suited to coordinates of about one; the inversion round trips pass 1e-9
// instead, because their coordinates go up to 1e4.
constexpr double kEps = 1e-12;
const double kRoot2 = std::sqrt(2.0);

// A failure is reported at these lines and not at the caller's, so looping tests need a
// SCOPED_TRACE to tell the case. A NaN fails too, since no comparison with it holds.
void ExpectPt(const TPt3d& got, const TPt3d& want, double eps = kEps) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Takes the point by value because TransformPos writes its result into its argument; a const point
// or a temporary can be passed and stays as it was.
TPt3d Mapped(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }

// RotationMatrix wants the sine and cosine, not the angle. The cosine of 90 degrees comes out near
// 6e-17 instead of 0, so a quarter turn made here counts as one only through the tolerance of
// ClassifyMatrix.
trMatrix Rot(const TPt3d& axis, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  trMatrix m;
  return RotationMatrix(m, axis, std::sin(r), std::cos(r));
}

trMatrix Trans(const TPt3d& v) {
  trMatrix m;
  return TranslationMatrix(m, v);
}

// Overwrites the diagonal of an identity matrix, so the class must be worked out afterwards. Zero
// and negative factors are allowed and give collapsed and mirrored matrices.
trMatrix Scale(double sx, double sy, double sz) {
  trMatrix m;
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[2][2] = sz;
  ClassifyMatrix(m);
  return m;
}

// ConcatMatrices overwrites its first argument, which is a copy here, so neither operand changes.
// The product applies b to a point first and then a.
trMatrix Product(trMatrix a, const trMatrix& b) { return ConcatMatrices(a, b); }

bool HasNaN(const trMatrix& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (std::isnan(v)) return true;
  return false;
}

// Signed area of the triangle centre-start-end in plan: positive for a counter-clockwise arc.
double Turn(const TPt3d& c, const TPt3d& s, const TPt3d& e) { return Cross(s - c, e - c).z; }

}  // namespace

// With sine -1 and cosine 0, x' = 0*3 + 1*5 = 5 and y' = -1*3 + 0*5 = -3, so (3, 5) goes to (5,
// -3) and z is kept.
TEST(VecMat, QuarterTurnAboutZWithSineMinusOneMapsXYToYMinusX) {
  trMatrix aboutZ, aboutAxis;
  RotationMatrix(aboutZ, -1.0, 0.0);
  // The axis has length 5: the result must match the plain turn about Z, so the length of the axis
  // may not scale the matrix.
  RotationMatrix(aboutAxis, TPt3d{0, 0, 5}, -1.0, 0.0);
  for (const trMatrix* m : {&aboutZ, &aboutAxis}) {
    TPt3d p{3, 5, 7};
    EXPECT_EQ(&TransformPos(p, *m), &p);
    ExpectPt(p, {5, -3, 7});
    TPt3d q{3, 5, 0};
    ExpectPt(TransformPos2d(q, *m), {5, -3, 0});
  }
  EXPECT_TRUE(EqualMatrix(aboutZ, aboutAxis));
  EXPECT_EQ(aboutZ.cls, kMatOrient);  // a quarter turn keeps boxes axis-aligned
}

TEST(VecMat, HalfTurnAboutAnAxisInThePlaneReversesArcs) {
  const TPt3d centre{1, 2, 0}, start{3, 2, 0}, end{1, 4, 0};  // counter-clockwise quarter arc
  // The arms are (2, 0) and (0, 2), whose cross product is +4. Without this check the negative
  // sign expected below could come from a wrong starting arc.
  ASSERT_GT(Turn(centre, start, end), 0);
  for (const TPt3d axis : {TPt3d{1, 0, 0}, TPt3d{0, 1, 0}, TPt3d{1, 1, 0}, TPt3d{-3, 4, 0}}) {
    SCOPED_TRACE(std::to_string(axis.x) + "," + std::to_string(axis.y));
    trMatrix m;
    // Sine 0 and cosine -1 are given exactly, so no rounding of pi enters. The axis (-3, 4, 0) has
    // length 5 and has to act like (-0.6, 0.8, 0).
    RotationMatrix(m, axis, 0.0, -1.0);
    // A point on the axis stays, z changes sign, and the arc turns the other way.
    TPt3d onAxis = axis * 2.5;
    ExpectPt(Mapped(onAxis, m), onAxis);
    ExpectPt(Mapped({0, 0, 4}, m), {0, 0, -4});
    EXPECT_LT(Turn(Mapped(centre, m), Mapped(start, m), Mapped(end, m)), 0);
    bool mirrored = false;
    EXPECT_TRUE(MatrixPlanar(m, &mirrored));
    EXPECT_TRUE(mirrored);
    // A half turn applied twice is the identity.
    EXPECT_TRUE(EqualMatrix(Product(m, m), trMatrix{}));
  }
}

// Positive quarter turns take X to Y, Y to Z and Z to X. A sine with the wrong sign would send the
// points to the negative axes.
TEST(VecMat, RotationIsRightHanded) {
  ExpectPt(Mapped({1, 0, 0}, Rot({0, 0, 1}, 90)), {0, 1, 0});
  ExpectPt(Mapped({0, 1, 0}, Rot({1, 0, 0}, 90)), {0, 0, 1});
  ExpectPt(Mapped({0, 0, 1}, Rot({0, 1, 0}, 90)), {1, 0, 0});
  // A third of a turn about the diagonal cycles the axes.
  ExpectPt(Mapped({1, 0, 0}, Rot({1, 1, 1}, 120)), {0, 1, 0});
}

// The matrix starts as a translation, so the test also shows that an axis without direction
// replaces the old content with the identity instead of leaving it in place.
TEST(VecMat, RotationAboutZeroAxisIsIdentity) {
  trMatrix m = Trans({1, 2, 3});
  RotationMatrix(m, TPt3d{}, 1.0, 0.0);
  EXPECT_EQ(m.cls, kMatIdentity);
  EXPECT_TRUE(EqualMatrix(m, trMatrix{}));
}

TEST(VecMat, Rotate2dTurnsAboutTheCentre) {
  trMatrix m;
  // (2, 1) lies (1, 0) from the centre, turns to (0, 1) and lands on (1, 2). The centre's z of 9
  // plays no part, so z stays 3. The matrix itself carries the translation (2, 0), hence the
  // translate bit below.
  Rotate2dMatrix(m, 90, {1, 1, 9});
  ExpectPt(Mapped({2, 1, 3}, m), {1, 2, 3});
  EXPECT_EQ(m.cls, kMatTranslate | kMatOrient);
  // Exact quarter turns, whatever the sign or the number of whole turns.
  Rotate2dMatrix(m, -270, {0, 0, 0});
  // Compared without a tolerance: -270 degrees is the same turn as +90, and a cosine taken from
  // radians would leave about 1e-16 where 0 is required.
  EXPECT_EQ(m.m[0][0], 0.0);
  EXPECT_EQ(m.m[1][0], 1.0);
  // -120 then -240 about the centre brings a corner to the other two corners of a triangle.
  const TPt3d c{0, 0, 0}, corner{0, 1, 0};
  trMatrix a, b;
  Rotate2dMatrix(a, -120, c);
  Rotate2dMatrix(b, -240, c);
  // The corner stands at 90 degrees. Turned by -120 it stands at -30, which is (h, -0.5); turned
  // by -240 it stands at -150, which is (-h, -0.5).
  const double h = std::sqrt(3.0) / 2;
  ExpectPt(Mapped(corner, a), {h, -0.5, 0});
  ExpectPt(Mapped(corner, b), {-h, -0.5, 0});
}

// Turned first, (1, 0, 0) becomes (0, 1, 0) and then moves to (10, 1, 0). Moved first, it becomes
// (11, 0, 0) and then turns to (0, 11, 0). The two results differ, so a swapped order cannot pass.
TEST(VecMat, ConcatAppliesTheSecondMatrixFirst) {
  const trMatrix t = Trans({10, 0, 0});
  const trMatrix r = Rot({0, 0, 1}, 90);
  trMatrix rotateThenTranslate = t;
  EXPECT_EQ(&ConcatMatrices(rotateThenTranslate, r), &rotateThenTranslate);
  ExpectPt(Mapped({1, 0, 0}, rotateThenTranslate), {10, 1, 0});
  trMatrix translateThenRotate = r;
  ConcatMatrices(translateThenRotate, t);
  ExpectPt(Mapped({1, 0, 0}, translateThenRotate), {0, 11, 0});
  EXPECT_EQ(translateThenRotate.cls, kMatTranslate | kMatOrient);
}

// The move is made in target coordinates, as if a translation were multiplied on from the left.
// Moving back must also take the translate bit away again, so the class cannot simply collect
// bits.
TEST(VecMat, TranslateMatrixMovesAfterTheMatrix) {
  trMatrix m = Rot({0, 0, 1}, 90);
  TranslateMatrix(m, {10, 0, 0});
  ExpectPt(Mapped({1, 0, 0}, m), {10, 1, 0});
  TranslateMatrix(m, {-10, 0, 0});
  EXPECT_EQ(m.cls, kMatOrient);
}

TEST(VecMat, InvertRoundTrips) {
  struct Case {
    const char* name;
    trMatrix m;
  };
  // The determinant is 1, but the columns are not square to one another, so an inversion that
  // merely transposes the 3 by 3 part would fail on this case.
  trMatrix shear;
  shear.m[0][1] = 0.75;
  shear.m[2][0] = -0.5;
  ClassifyMatrix(shear);
  const std::vector<Case> cases = {
      {"identity", trMatrix{}},
      {"translation", Trans({-4, 5, 1e4})},
      {"rotation+translation+scale",
       Product(Product(Trans({3, -2, 7}), Rot({1, 2, 3}, 37)), Scale(2, 0.5, 3))},
      {"mirror", Product(Trans({1, 1, 1}), Scale(-1, 1, 1))},
      {"mirrored frame", Product(Rot({0, 1, 0}, 200), Scale(1, -1, 1))},
      {"shear", shear},
  };
  const std::vector<TPt3d> points = {{0, 0, 0}, {1, 2, 3}, {-7.5, 0.25, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trMatrix inv = c.m;
    ASSERT_TRUE(InvertMatrixChecked(inv));
    EXPECT_TRUE(EqualMatrix(Product(c.m, inv), trMatrix{}));
    EXPECT_TRUE(EqualMatrix(Product(inv, c.m), trMatrix{}));
    for (const TPt3d& p : points) ExpectPt(Mapped(Mapped(p, c.m), inv), p, 1e-9);
    trMatrix back = inv;
    EXPECT_TRUE(EqualMatrix(InvertMatrix(back), c.m));
    EXPECT_EQ(back.cls, ClassifyMatrix(back));
  }
}

// A matrix without an inverse must come back unchanged from both forms. InvertMatrixChecked
// reports the failure by its result; InvertMatrix just returns its argument, so a caller who needs
// to know has to use the checked form.
TEST(VecMat, SingularInversionFailsAndLeavesTheMatrix) {
  trMatrix flat = Rot({1, 1, 0}, 30);
  ForceDepthMatrix(flat, 2);
  trMatrix nan;
  nan.m[1][2] = std::nan("");
  // X is (2, 4, 6), twice Z = (1, 2, 3). The determinant is 0 although no column is zero, so
  // looking for a zero column would not be enough.
  trMatrix parallel;  // X and Z columns parallel
  parallel.m[0][0] = 2, parallel.m[1][0] = 4, parallel.m[2][0] = 6;
  parallel.m[0][2] = 1, parallel.m[1][2] = 2, parallel.m[2][2] = 3;
  ClassifyMatrix(parallel);
  for (const trMatrix& m : {flat, nan, parallel, Scale(1, 0, 1)}) {
    trMatrix copy = m;
    EXPECT_FALSE(InvertMatrixChecked(copy));
    // Compared as bytes because a NaN is not equal to itself: an element by element test would
    // reject the unchanged NaN matrix.
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
    EXPECT_EQ(&InvertMatrix(copy), &copy);
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof m), 0);
  }
  EXPECT_FALSE(HasNaN(flat));
}

// The bits describe the effect on boxes. A plain 30 degree turn sets kMatSkew although its axes
// stay square, while quarter turns, exchanged axes and mirrors keep boxes axis-aligned and set
// kMatOrient without it.
TEST(VecMat, Classification) {
  struct Case {
    const char* name;
    trMatrix m;
    int16_t cls;
  };
  // Errors of 1e-14 in an off-diagonal, a diagonal and a translation element stay below the
  // tolerance, so rounding does not hide an identity.
  trMatrix noise;
  noise.m[0][1] = 1e-14;
  noise.m[1][1] = 1 + 1e-14;
  noise.m[2][3] = 1e-14;
  trMatrix shear;
  // The Y column becomes (1, 1, 0): it is longer than one and not square to X, so scale, skew and
  // orientation are set together.
  shear.m[0][1] = 1;
  trMatrix forced;
  ForceDepthMatrix(forced, 0);
  // Negative zero equals zero but has other bits, so a bytewise comparison with the identity would
  // miss this case.
  trMatrix negZero;
  negZero.m[0][1] = negZero.m[2][0] = negZero.m[1][3] = -0.0;
  const std::vector<Case> cases = {
      {"identity", trMatrix{}, kMatIdentity},
      {"rounding noise", noise, kMatIdentity},
      {"small translation", Trans({0, 1e-9, 0}), kMatTranslate},
      {"uniform scale", Scale(2, 2, 2), kMatScale},
      {"quarter turn", Rot({0, 0, 1}, 90), kMatOrient},
      {"half turn about x", Rot({1, 0, 0}, 180), kMatOrient},
      {"axes exchanged", Rot({1, 1, 1}, 120), kMatOrient},
      {"mirror", Scale(1, -1, 1), kMatOrient},
      {"mirror and scale", Scale(-3, 1, 1), kMatScale | kMatOrient},
      {"30 degrees", Rot({0, 0, 1}, 30), kMatSkew | kMatOrient},
      {"30 degrees, moved", Product(Trans({1, 0, 0}), Rot({0, 1, 0}, 30)),
       kMatTranslate | kMatSkew | kMatOrient},
      {"shear", shear, kMatScale | kMatSkew | kMatOrient},
      {"forced depth 0", forced, kMatScale},
      {"full turn", Rot({1, 2, 3}, 360), kMatIdentity},
      // Pure translations, judged by their column alone: the tolerance is absolute there.
      {"translation at the tolerance", Trans({1e-12, -1e-12, 0}), kMatIdentity},
      {"translation past the tolerance", Trans({0, 0, -1.5e-12}), kMatTranslate},
      {"negative zeros", negZero, kMatIdentity},
      {"large translation", Trans({-250, 1e6, 3}), kMatTranslate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trMatrix m = c.m;
    // A junk class shows that the result comes from the elements and overwrites whatever class was
    // stored before.
    m.cls = 0x7F;
    EXPECT_EQ(ClassifyMatrix(m), c.cls);
    EXPECT_EQ(m.cls, c.cls);
  }
  trMatrix bad;
  bad.m[0][3] = INFINITY;
  EXPECT_NE(ClassifyMatrix(bad), kMatIdentity);
  trMatrix lost;
  lost.m[1][3] = NAN;  // a translation that is not a number counts as every kind of change
  EXPECT_EQ(ClassifyMatrix(lost), kMatTranslate | kMatScale | kMatSkew | kMatOrient);
}

TEST(VecMat, EqualMatrixTolerance) {
  // The allowed error in the translation grows with its size: 1e-7 on 1e6 is one part in 1e13 and
  // passes, while 1e-9 on the rotation element 0.5 does not.
  trMatrix a = Product(Trans({1e6, 0, 0}), Rot({0, 0, 1}, 30));
  trMatrix b = a;
  b.m[0][1] += 1e-14;
  b.m[0][3] += 1e-7;  // relative to a translation of a million
  EXPECT_TRUE(EqualMatrix(a, b));
  b = a;
  b.m[1][0] += 1e-9;
  EXPECT_FALSE(EqualMatrix(a, b));
  b = a;
  b.m[2][3] = std::nan("");
  EXPECT_FALSE(EqualMatrix(a, b));
}

// Planar means that the XY plane stays level and does not collapse; a mirrored or forced z does
// not count against it. The mirrored flag looks at XY alone, so a mirror in z leaves it false.
TEST(VecMat, MatrixPlanar) {
  struct Case {
    const char* name;
    trMatrix m;
    bool planar, mirrored;
  };
  trMatrix forced = Rot({0, 0, 1}, 30);
  ForceDepthMatrix(forced, 3);
  const std::vector<Case> cases = {
      {"identity", trMatrix{}, true, false},
      {"turned and moved in plan", Product(Trans({5, 5, 5}), Rot({0, 0, 1}, 30)), true, false},
      {"mirror in y", Scale(1, -1, 1), true, true},
      {"mirror in z only", Scale(1, 1, -1), true, false},
      {"half turn about y", Rot({0, 1, 0}, 180), true, true},
      {"tilted", Rot({1, 0, 0}, 30), false, false},
      {"standing up", Rot({0, 1, 0}, 90), false, false},
      {"collapsed plan", Scale(1, 0, 1), false, false},
      {"forced depth", forced, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the wrong answer, so the check below fails unless MatrixPlanar writes the flag,
    // including where it returns false.
    bool mirrored = !c.mirrored;
    EXPECT_EQ(MatrixPlanar(c.m, &mirrored), c.planar);
    EXPECT_EQ(mirrored, c.mirrored);
    EXPECT_EQ(MatrixPlanar(c.m), c.planar);
  }
}

TEST(VecMat, TransformBBoxOfRotatedBox) {
  CBox3d box;
  box.AddPoint({0, 0, 0}).AddPoint({2, 1, 3});
  CBox3d quarter = box;
  EXPECT_EQ(&TransformBBox(quarter, Rot({0, 0, 1}, 90)), &quarter);
  ExpectPt(quarter.min, {-1, 0, 0});
  ExpectPt(quarter.max, {0, 2, 3});

  // Mapping just min and max would give (0, 0) and (0, root 2), a box without width. The corners
  // (1, 0) and (0, 1) are what reach root 2 / 2 on either side.
  CBox3d square;
  square.AddPoint({0, 0, 0}).AddPoint({1, 1, 0});
  TransformBBox(square, Product(Trans({0, 0, 5}), Rot({0, 0, 1}, 45)));
  ExpectPt(square.min, {-kRoot2 / 2, 0, 5});
  ExpectPt(square.max, {kRoot2 / 2, kRoot2, 5});

  // An empty box has its min at the positive limit and its max at the negative one. Turning or
  // moving these values like real corners could produce a box that no longer counts as empty.
  CBox3d empty;
  TransformBBox(empty, Product(Trans({1, 2, 3}), Rot({0, 0, 1}, 90)));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.max.x, -kEmptyBoxLimit);
  EXPECT_EQ(empty.min.z, kEmptyBoxLimit);
}

TEST(VecMat, BoxHelpers) {
  CBox3d box;
  EXPECT_TRUE(box.IsEmpty());
  box.AddPoint({1, -2, 3});
  EXPECT_FALSE(box.IsEmpty());
  ExpectPt(box.min, {1, -2, 3});
  ExpectPt(box.max, {1, -2, 3});
  CBox3d other = CBox3d::FromPoint({-1, 5, 3});
  // An empty box adds nothing: its min lies above and its max below the corners already held.
  box.Extend(other).Extend(CBox3d::Empty());
  ExpectPt(box.min, {-1, -2, 3});
  ExpectPt(box.max, {1, 5, 3});
  box.SetEmpty();
  EXPECT_TRUE(box.IsEmpty());
}

TEST(VecMat, MatrixFromAxesIsOrthonormalWithTheGivenThirdAxis) {
  struct Case {
    const char* name;
    TPt3d z;
    bool hasX;
    TPt3d x;
    std::optional<TPt3d> wantX;
  };
  // In the second case X is (1, 1, 1) and Z points up: taking the Z part away leaves (1, 1, 0),
  // which at unit length is (root 2 / 2, root 2 / 2, 0).
  const std::vector<Case> cases = {
      {"general", {1, 2, 3}, true, {1, 0, 0}, {}},
      {"x not square to z", {0, 0, 2}, true, {1, 1, 1}, TPt3d{kRoot2 / 2, kRoot2 / 2, 0}},
      {"x nearly parallel to z", {0, 0, 1}, true, {1e-13, 0, 1}, {}},
      {"x parallel to z", {0, 1, 0}, true, {0, -3, 0}, {}},
      {"no x", {-1, 1, 0.5}, false, {}, {}},
      {"no x, z down", {0, 0, -1}, false, {}, TPt3d{1, 0, 0}},
  };
  const TPt3d origin{4, 5, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trMatrix m;
    MatrixFromAxes(m, c.z, c.hasX ? &c.x : nullptr, &origin);
    const TPt3d X{m.m[0][0], m.m[1][0], m.m[2][0]}, Y{m.m[0][1], m.m[1][1], m.m[2][1]},
        Z{m.m[0][2], m.m[1][2], m.m[2][2]};
    TPt3d zUnit = c.z;
    zUnit.normalize();
    ExpectPt(Z, zUnit);
    EXPECT_NEAR(X.length(), 1, kEps);
    EXPECT_NEAR(Y.length(), 1, kEps);
    EXPECT_NEAR(Dot(X, Z), 0, kEps);
    EXPECT_NEAR(Dot(X, Y), 0, kEps);
    ExpectPt(Cross(X, Y), Z);  // right-handed
    ExpectPt({m.m[0][3], m.m[1][3], m.m[2][3]}, origin);
    if (c.wantX) ExpectPt(X, *c.wantX);
    // Skips the given axes that are parallel to Z or nearly so, such as (1e-13, 0, 1): they fix no
    // direction, and X is then chosen by the function.
    if (c.hasX && Cross(c.x, c.z).length() > 1e-6) {
      EXPECT_GT(Dot(X, c.x), 0);  // X follows the given axis, not its opposite
    }
    EXPECT_FALSE(m.cls & kMatScale);
  }
  trMatrix m;
  const TPt3d down{0, 0, -1};
  MatrixFromAxes(m, down, nullptr, nullptr);
  // With Z down and X left at (1, 0, 0), Y is Z cross X = (0, -1, 0), so y and z both change sign.
  // A null origin gives no translation.
  ExpectPt(Mapped({1, 2, 3}, m), {1, -2, -3});
  MatrixFromAxes(m, {0, 0, 1}, nullptr, nullptr);
  EXPECT_EQ(m.cls, kMatIdentity);
}

TEST(VecMat, ForceDepthMatrix) {
  trMatrix m;
  EXPECT_EQ(&ForceDepthMatrix(m, 5), &m);
  ExpectPt(Mapped({1, 2, 3}, m), {1, 2, 5});
  EXPECT_EQ(m.cls, kMatTranslate | kMatScale);

  // After a turn about X the mapped point is flattened: the view's y survives, its z is forced.
  trMatrix view = Rot({1, 0, 0}, 90);
  ForceDepthMatrix(view, 0);
  ExpectPt(Mapped({1, 2, 3}, view), {1, -3, 0});

  // Forcing depth 0 and then moving, as a section preview does.
  trMatrix flat;
  ForceDepthMatrix(flat, 0);
  // The flattening acts first: z = 9 becomes 0 and then -2. In the other order the depth would end
  // at 0.
  trMatrix moved = Trans({0, 0, -2});
  ConcatMatrices(moved, flat);
  ExpectPt(Mapped({7, 8, 9}, moved), {7, 8, -2});
}

TEST(VecMat, DirectionsIgnoreTranslation) {
  // The direction (1, 0, 1) scales to (2, 0, 2) and turns to (0, 2, 2). As a position in plan, (1,
  // 0) becomes (0, 2) and then gains (10, 20).
  const trMatrix m = Product(Trans({10, 20, 30}), Product(Rot({0, 0, 1}, 90), Scale(2, 2, 2)));
  TPt3d v{1, 0, 1};
  ExpectPt(TransformNorm(v, m), {0, 2, 2});
  TPt3d scales;
  ExpectPt(MatrixScale(m, scales), {2, 2, 2});
  // The plan forms neither read nor write z.
  TPt3d p{1, 0, 99};
  ExpectPt(TransformPos2d(p, m), {10, 22, 99});
  TPt3d d{1, 0, 99};
  ExpectPt(TransformNorm2d(d, m), {0, 2, 99});
}

TEST(VecMat, PointHelpers) {
  const TPt3d a{1, 2, 3}, b{4, -5, 6};
  ExpectPt(a + b, {5, -3, 9});
  ExpectPt(a - b, {-3, 7, -3});
  ExpectPt(2.0 * a, {2, 4, 6});
  EXPECT_DOUBLE_EQ(Dot(a, b), 12);
  ExpectPt(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  EXPECT_DOUBLE_EQ(Length({3, 4, 12}), 13);
  TPt3d v{0, 3, 4};
  EXPECT_TRUE(v.normalize(10));
  ExpectPt(v, {0, 6, 8});
  TPt3d tiny{1e-16, 0, 0};
  EXPECT_FALSE(tiny.SetLength(2, 1e-15));
  ExpectPt(tiny, {2, 0, 0});
  TPt3d plan{3, 4, 7};
  EXPECT_TRUE(plan.ScaleXYToLength(1, 1e-15));
  ExpectPt(plan, {0.6, 0.8, 7});
  // There is no XY part to scale, so the call returns false and substitutes the X axis at the
  // wanted length. This also clears z from 7 to 0, whereas the successful call above keeps z.
  TPt3d vertical{0, 0, 7};
  EXPECT_FALSE(vertical.ScaleXYToLength(1, 1e-15));
  ExpectPt(vertical, {1, 0, 0});
}

TEST(VecMat, RecordCodecIsLittleEndian) {
  trMatrix m = Product(Trans({1.5, -2, 3}), Rot({0, 0, 1}, 30));
  // The record is two bytes of class and twelve doubles, row by row: 2 + 12 * 8 = 98. One more
  // byte stands guard behind it.
  uint8_t bytes[kMatrixRecordSize + 1];
  bytes[kMatrixRecordSize] = 0xAB;
  EncodeMatrix(m, bytes);
  EXPECT_EQ(bytes[kMatrixRecordSize], 0xAB);  // writes exactly 98 bytes
  EXPECT_EQ(bytes[0], uint8_t(m.cls));
  EXPECT_EQ(bytes[1], 0);
  // m[0][3] = 1.5 is the fourth double: 0x3FF8000000000000, low byte first.
  const uint8_t onePointFive[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(std::memcmp(bytes + 2 + 3 * 8, onePointFive, 8), 0);

  trMatrix back;
  ASSERT_TRUE(DecodeMatrix(bytes, kMatrixRecordSize, back));
  EXPECT_EQ(back.cls, m.cls);
  EXPECT_EQ(std::memcmp(back.m, m.m, sizeof m.m), 0);

  trMatrix untouched;
  EXPECT_FALSE(DecodeMatrix(bytes, kMatrixRecordSize - 1, untouched));
  EXPECT_FALSE(DecodeMatrix(nullptr, 500, untouched));
  // Four doubles to a row make m[1][1] number 1 * 4 + 1 = 5. A record with such an element is
  // refused as a whole, and the output matrix keeps its old content.
  bytes[2 + 8 * 5 + 7] = 0x7F;  // m[1][1] becomes NaN
  bytes[2 + 8 * 5 + 6] = 0xF8;
  EXPECT_FALSE(DecodeMatrix(bytes, kMatrixRecordSize, untouched));
  EXPECT_TRUE(EqualMatrix(untouched, trMatrix{}));
  EXPECT_EQ(untouched.cls, kMatIdentity);
}

// Compares the images of X and Y in length and angle. The z factor is ignored, so 2, 2, 7 is
// uniform; a tilt changes neither length, while a difference of 1e-9 already counts.
TEST(VecMat, MatrixScaleNonUniform2d) {
  struct Case {
    const char* name;
    trMatrix m;
    bool nonUniform;
  };
  trMatrix sheared;
  sheared.m[0][1] = 0.5;  // y maps to (0.5, 1): the images are no longer square
  ClassifyMatrix(sheared);
  const std::vector<Case> cases = {
      {"identity", trMatrix{}, false},
      {"uniform scale and move", Product(Trans({1, 2, 3}), Scale(2, 2, 7)), false},
      {"mirror in y", Scale(1, -1, 1), false},
      {"rotation about z", Rot({0, 0, 1}, 37), false},
      {"tilt keeps the scale", Rot({1, 1, 0}, 40), false},
      {"x and y scaled apart", Scale(2, 3, 1), true},
      {"slightly apart", Scale(1, 1 + 1e-9, 1), true},
      {"shear", sheared, true},
      {"tilt after a stretch", Product(Rot({1, 0, 0}, 30), Scale(1, 2, 1)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatrixScaleNonUniform2d(c.m), c.nonUniform);
  }
}

TEST(VecMat, ScalingMatrixScalesAlongTheAxes) {
  trMatrix m = Trans({9, 9, 9});  // replaced, not combined
  ScalingMatrix(m, {2, -3, 0.5});
  ExpectPt(Mapped({1, 1, 1}, m), {2, -3, 0.5});
  EXPECT_EQ(m.cls & kMatTranslate, 0);
  EXPECT_NE(m.cls & kMatScale, 0);
  TPt3d s;
  // MatrixScale gives the lengths of the columns, so the sign of -3 is lost.
  ExpectPt(MatrixScale(m, s), {2, 3, 0.5});
  ScalingMatrix(m, {1, 1, 1});
  EXPECT_EQ(m.cls, kMatIdentity);
}

TEST(VecMat, MirrorMatrixReflectsThroughThePlanesOfThePoint) {
  // Each case: the axes mirrored, the point the planes pass through, a point and its image
  // worked out by hand (a mirrored coordinate c goes to 2 * point - c).
  struct Case {
    TPt3d scales, point, p, image;
    bool planeMirrored;  // orientation within the XY plane reversed
  };
  const Case cases[] = {
      {{-1, 1, 1}, {5, 0, 0}, {7, 2, 3}, {3, 2, 3}, true},          // YZ plane through x = 5
      {{1, -1, 1}, {0, -2, 0}, {1, 1, 1}, {1, -5, 1}, true},        // XZ plane through y = -2
      {{-1, -1, 1}, {1, 1, 0}, {3, 4, 5}, {-1, -2, 5}, false},      // both: a half turn about (1,1)
      {{1, 1, -1}, {0, 0, 2.5}, {0, 0, 0}, {0, 0, 5}, false},        // XY plane through z = 2.5
      {{1, 1, 1}, {8, 8, 8}, {3, 4, 5}, {3, 4, 5}, false},          // nothing mirrored
  };
  for (const Case& c : cases) {
    trMatrix m = Trans({9, 9, 9});  // replaced, not combined
    // Mirroring x through 5 means x' = -x + 10, so 7 goes to 3. An axis with factor 1 gets no
    // offset, which is why the last case is the identity although its point is (8, 8, 8).
    MirrorMatrix(m, c.scales, c.point);
    ExpectPt(Mapped(c.p, m), c.image);
    ExpectPt(Mapped(c.point, m), c.point);
    // A reflection is its own inverse.
    ExpectPt(Mapped(Mapped(c.p, m), m), c.p);
    if (c.scales.x == 1 && c.scales.y == 1 && c.scales.z == 1) EXPECT_EQ(m.cls, kMatIdentity);
    else EXPECT_NE(m.cls & kMatOrient, 0);
    // Within the XY plane the orientation reverses exactly when one of X and Y is mirrored.
    bool mirrored = false;
    // Mirroring both X and Y is a half turn in the plane, so the two reversals cancel and the flag
    // is false.
    EXPECT_TRUE(MatrixPlanar(m, &mirrored));
    EXPECT_EQ(mirrored, c.planeMirrored);
  }
}
