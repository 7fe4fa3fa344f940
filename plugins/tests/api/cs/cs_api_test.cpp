// The coordinate-system functions plug-ins call to make and change CSs, the matrix arithmetic on
// the 12-double form, and the mapping between a CS and the screen. Matrices are checked against
// hand-computed values and independent 4x4 arithmetic; CS events are counted on the plug-in rows.
#include "plugins/api/cs/cs_api.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "display/view/view_matrices.h"
#include "document/part_io.h"
#include "geometry/cs_edit.h"
#include "geometry/tests/cs_fixture.h"
#include "plugins/api/api_cs_queries.h"
#include "services/plugin_registries.h"

namespace {

using namespace cstest;
using M12 = std::array<double, 12>;

// Calls counted per CS event row, 0 to 6. The tests zero it after their own preparations, so a
// later check counts just the calls in between.
std::array<int, 7> gRows{};
// The row arrives as the 64-bit value registered along with the procedure, which lets one
// procedure serve seven rows. It is used as an index without a check, so a registered value must
// lie in 0 to 6.
void CountRow(int64_t row) { ++gRows[size_t(row)]; }

class ApiCS : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    // The CS functions that make or change something answer -1 while this is 0, so it must be set
    // before a test calls them.
    rPart.open = 1;
    LoadCSList();
    gRows = {};
    // The row number is passed twice, as the row to hook and as the value handed back to CountRow.
    // TearDown has to name the same procedure and value to take the pair out again.
    for (int64_t r = 0; r < 7; ++r) ASSERT_EQ(qv_SetCSCallBack(int32_t(r), CountRow, r), 0);
  }
  void TearDown() override {
    for (int64_t r = 0; r < 7; ++r) qv_ClearCSCallBack(int32_t(r), CountRow, r);
    rPart.open = 0;
    CSTest::TearDown();
  }
};

// Gives the 12-double form plug-ins pass: three rows of four, with the origin at entries 3, 7 and
// 11.
M12 From(const trMatrix& m) {
  M12 a{};
  ApiMatrixOut(m, a.data());
  return a;
}

// Entry i * 4 + j goes to row i, column j, so a[7] becomes r[1][3], the y of the origin. The
// 12-double form has no fourth row, so 0 0 0 1 is put back for the 4x4 arithmetic.
M4 M4Of(const M12& a) {
  M4 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r[size_t(i)][size_t(j)] = a[size_t(i * 4 + j)];
  r[3] = {0, 0, 0, 1};
  return r;
}

// The pointer must reach 12 doubles. Exact comparison would fail on the rotations, since cos(M_PI
// / 2) comes out near 6e-17 and not 0.
void ExpectM12(const double* got, const M12& want, const char* what, double tol = 1e-12) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(got[i], want[size_t(i)], tol) << what << " [" << i << "]";
}
// Compares the upper three rows only; the fourth row of the expected matrix is constant. The
// tolerance is wider than in ExpectM12 because the expected side is itself a product of several
// matrices.
void ExpectM4(const trMatrix& got, const M4& want, const char* what) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want[size_t(r)][size_t(c)], 1e-9) << what << r << c;
}

// ---- Matrix utilities --------------------------------------------------------------------------

TEST(ApiMatrix, BuildersGiveTheHandComputedMatrices) {
  const double v[3] = {1, 2, 3};
  const double xAxis[3] = {1, 0, 0};
  const double zUp[3] = {0, 0, 1}, xAlongY[3] = {0, 1, 0}, origin[3] = {5, 6, 7};
  struct Case {
    const char* what;
    // A plain function pointer accepts only lambdas without captures, so a case cannot capture its
    // input vectors.
    int32_t (*build)(double*);
    M12 want;
  };
  static const double* sv = v;
  static const double* sx = xAxis;
  static const double *sz = zUp, *sy = xAlongY, *so = origin;
  // Columns 0 to 2 of each expected matrix are the images of the X, Y and Z axes, and column 3 is
  // the origin. For 30 degrees about Z, X goes to (0.866, 0.5, 0), which stands at entries 0, 4
  // and 8.
  const Case cases[] = {
      {"identity", [](double* m) { return qv_IdentityMatrix(m); }, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {"translation", [](double* m) { return qv_TranslationMatrix(m, sv); }, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}},
      {"scaling", [](double* m) { return qv_ScalingMatrix(m, 2.5); }, {2.5, 0, 0, 0, 0, 2.5, 0, 0, 0, 0, 2.5, 0}},
      // A quarter turn: the X axis goes to Y, Y to -X.
      {"rotation, null axis", [](double* m) { return qv_RotationMatrix(m, nullptr, M_PI / 2); },
       {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
      {"rotation about X", [](double* m) { return qv_RotationMatrix(m, sx, M_PI / 2); },
       {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}},
      {"rotation by 30 degrees about Z", [](double* m) { return qv_RotationMatrix(m, sz, M_PI / 6); },
       {std::sqrt(3) / 2, -0.5, 0, 0, 0.5, std::sqrt(3) / 2, 0, 0, 0, 0, 1, 0}},
      // Z up, X along +Y: Y = Z x X = -X; the origin in column 3.
      {"frame from axes", [](double* m) { return qv_MatrixFromAxes(m, sz, sy, so); },
       {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7}},
      {"frame from Z alone", [](double* m) { return qv_MatrixFromAxes(m, sz, nullptr, nullptr); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& k : cases) {
    double m[12];
    // The nines make an entry that a builder fails to write show up, a zero above all.
    std::fill(std::begin(m), std::end(m), 9.0);
    ASSERT_EQ(k.build(m), 0) << k.what;
    ExpectM12(m, k.want, k.what);
  }
  double m[12];
  std::fill(std::begin(m), std::end(m), 9.0);
  // The Z axis is the one input that may not be null: the call is refused and the nines stay, so
  // nothing was written before the check.
  EXPECT_EQ(qv_MatrixFromAxes(m, nullptr, xAlongY, origin), -1);
  for (double d : m) EXPECT_EQ(d, 9.0);
}

TEST(ApiMatrix, PointsMoveAndDirectionsOnlyTurn) {
  const double v[3] = {1, 2, 3};
  double t[12];
  qv_TranslationMatrix(t, v);
  double p[3] = {0, 0, 0};
  qv_TransformPos(t, p);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  double d[3] = {1, 0, 0};
  // Same matrix, but the translation in column 3 plays no part for a direction, so (1, 0, 0) stays
  // as it was.
  qv_TransformVec(t, d);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 0);
  EXPECT_EQ(d[2], 0);

  // A general matrix, the formula written out: rows times (x, y, z, 1).
  const double g[12] = {1, 2, 3, 4, -1, 0, 2, 5, 0.5, 1, -2, 6};
  // Both transforms work in place, so the second needs its own copy of the input. The point gives
  // (13, 9, 0) and the direction (9, 4, -6); they differ by column 3, (4, 5, 6).
  double q[3] = {2, -1, 3};
  qv_TransformPos(g, q);
  EXPECT_DOUBLE_EQ(q[0], 2 - 2 + 9 + 4);
  EXPECT_DOUBLE_EQ(q[1], -2 + 0 + 6 + 5);
  EXPECT_DOUBLE_EQ(q[2], 1 - 1 - 6 + 6);
  double w[3] = {2, -1, 3};
  qv_TransformVec(g, w);
  EXPECT_DOUBLE_EQ(w[0], 9);
  EXPECT_DOUBLE_EQ(w[1], 4);
  EXPECT_DOUBLE_EQ(w[2], -6);
}

TEST(ApiMatrix, TheProductAppliesTheSecondMatrixFirst) {
  const double x1[3] = {1, 0, 0};
  double dst[12], rot[12];
  qv_TranslationMatrix(dst, x1);
  qv_RotationMatrix(rot, nullptr, M_PI / 2);
  // The result replaces the first argument: dst = dst x rot. The point (1, 0, 0) is turned to (0,
  // 1, 0) and then shifted to (1, 1, 0); the other order would give (0, 2, 0).
  ASSERT_EQ(qv_MultiplyMatrix(dst, rot), 0);
  double p[3] = {1, 0, 0};
  qv_TransformPos(dst, p);
  EXPECT_NEAR(p[0], 1, 1e-15);
  EXPECT_NEAR(p[1], 1, 1e-15);
  EXPECT_NEAR(p[2], 0, 1e-15);
  ExpectM12(dst, {0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0}, "product");

  // Its inverse by hand: q = R^T (p - t).
  ASSERT_EQ(qv_InvertMatrix(dst), 0);
  // With t = (1, 0, 0), -R^T t is (0, 1, 0), hence the 1 at entry 7.
  ExpectM12(dst, {0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 1, 0}, "inverse");
}

TEST(ApiMatrix, InverseOfAGeneralTransformUndoesIt) {
  // The determinant is 7 and the axes are neither unit nor square to each other, so transposing
  // the rotation part would not pass as an inverse here.
  const double g[12] = {2, 1, 0, 3, 0, 1, -1, 2, 1, 0, 4, -1};
  double inv[12];
  std::copy(std::begin(g), std::end(g), inv);
  qv_InvertMatrix(inv);
  const double pts[][3] = {{0, 0, 0}, {1, -2, 3}, {10, 0.5, -7}};
  for (const auto& p0 : pts) {
    double p[3] = {p0[0], p0[1], p0[2]};
    qv_TransformPos(g, p);
    qv_TransformPos(inv, p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], p0[i], 1e-12);
  }
  // The library leaves a singular matrix as it is.
  double flat[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 3};
  // The first three entries of the last row are zero, so the determinant is 0 and each point lands
  // on z = 3; no inverse exists.
  qv_InvertMatrix(flat);
  ExpectM12(flat, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 3}, "singular");
}

TEST(ApiMatrix, NormalisingSquaresAndUnitsTheAxes) {
  struct Case {
    const char* what;
    M12 in, want;
  } cases[] = {
      {"scaled axes", {2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7}, {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}},
      // Y = (1, 1, 0) loses its part along X; Z follows from X and Y.
      {"sheared Y", {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      // A mirrored frame stays mirrored.
      {"mirrored", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0}},
  };
  // Taken by non-const reference because normalising overwrites the input. The scaled case divides
  // the columns by 2, 3 and 4 but leaves the origin (5, 6, 7) alone. In the mirrored case a plain
  // X x Y would give Z = +1, so the sign has to come from the Z passed in.
  for (Case& k : cases) {
    ASSERT_EQ(qv_NormalizeMatrix(k.in.data()), 0);
    ExpectM12(k.in.data(), k.want, k.what);
  }
}

// ---- Coordinate systems ------------------------------------------------------------------------

TEST_F(ApiCS, WithoutAPartNothingIsMade) {
  rPart.open = 0;
  const int16_t count = GetCSCount();
  // A value no call here would produce, to show that the output is left alone on refusal.
  int32_t cs = 77;
  const M12 id = From(trMatrix{});
  EXPECT_EQ(qv_NewCS(&cs), -1);
  EXPECT_EQ(cs, 77);
  EXPECT_EQ(qv_SetCS(1, id.data()), -1);
  EXPECT_EQ(qv_ModifyCS(1, id.data()), -1);
  EXPECT_EQ(qv_SetCSName(1, "x"), -1);
  EXPECT_EQ(qv_SetCSWFO(1, 3), -1);
  EXPECT_EQ(qv_SetCSWP(1, 2), -1);
  EXPECT_EQ(qv_SetCurCS(1), -1);
  EXPECT_EQ(qv_SetCurOpCS(1), -1);
  EXPECT_EQ(qv_SetCurPathCS(1), -1);
  EXPECT_EQ(GetCSCount(), count);
  // Neither the row for a new CS (1) nor the row for a changed one (6) may run for a refused call.
  EXPECT_EQ(gRows[1] + gRows[6], 0);
}

TEST_F(ApiCS, ANewCSIsAnnouncedAndTakesTheMatrixItIsGiven) {
  int32_t cs = 0;
  ASSERT_EQ(qv_NewCS(&cs), 0);
  ASSERT_GT(cs, 0);
  EXPECT_TRUE(IsValidCS(int16_t(cs)));
  EXPECT_EQ(gRows[1], 1);
  // An index equal to the list count would lie one past the last entry, so this requires the new
  // CS to be in the list already, without a reload.
  EXPECT_NE(CSNumberToListIndex(int16_t(cs)), GetCSListCount());

  const M12 turned = From(Rot({0, 0, 1}, 30, {4, -2, 1}));
  // Drops the events of the creation, so that the count below belongs to qv_SetCS alone.
  gRows = {};
  ASSERT_EQ(qv_SetCS(cs, turned.data()), 0);
  EXPECT_EQ(gRows[6], 1);
  double back[12];
  ASSERT_EQ(qv_GetCSLocalWP(int16_t(cs), back), 0);
  ExpectM12(back, turned, "stored");
  // The inverse is kept with it: the origin maps to (0, 0, 0).
  TPt3d o{4, -2, 1};
  // Checks the stored inverse separately: a matrix updated without it would still pass the
  // comparison above.
  TransformPos(o, *GetCSInvMatrix(int16_t(cs)));
  EXPECT_NEAR(o.length(), 0, 1e-12);
}

TEST_F(ApiCS, RefusedNumbersAndMatricesChangeNothing) {
  const int16_t a = NewCSFromMatrix(Rot({1, 0, 0}, 20, {1, 2, 3}), 1, "A");
  const int16_t freed = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "Gone");
  // Leaves a number that was valid a moment ago, which must be refused like one never given out.
  FreeCSRecord(freed);
  // Copied by value, since the pointer leads to the live record and would compare equal to itself
  // later.
  const trMatrix before = *GetCSMatrix(a);
  const M12 good = From(Rot({0, 1, 0}, 45, {}));
  const M12 singular{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  M12 notFinite = good;
  notFinite[5] = std::numeric_limits<double>::quiet_NaN();
  gRows = {};
  // A refused CS number answers -2 and a refused matrix -3. 70000 does not fit 16 bits and would
  // wrap to 4464, so the number has to be checked before it is narrowed to int16_t.
  struct Case {
    int32_t cs;
    const double* m;
    int32_t set, modify;
  } cases[] = {
      {0, good.data(), -2, -2},           {freed, good.data(), -2, -2},
      {500, good.data(), -2, -2},         {WPStdCS(1, kStdXY), good.data(), -2, -2},
      {70000, good.data(), -2, -2},       {a, nullptr, -3, -3},
      {a, singular.data(), -3, -3},       {a, notFinite.data(), -3, -3},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(qv_SetCS(k.cs, k.m), k.set) << k.cs;
    EXPECT_EQ(qv_ModifyCS(k.cs, k.m), k.modify) << k.cs;
  }
  // qv_SetCurPathCS is not among these because 0 is a valid setting there. qv_IsCSModifiable
  // answers -1 for a bad number, as its 0 and 1 are real answers.
  for (int32_t cs : {0, int32_t(freed), 500, int32_t(WPStdCS(1, kStdXY))}) {
    EXPECT_EQ(qv_SetCSName(cs, "N"), -2) << cs;
    EXPECT_EQ(qv_SetCSWFO(cs, 4), -2) << cs;
    EXPECT_EQ(qv_SetCSWP(cs, 2), -2) << cs;
    EXPECT_EQ(qv_SetCurCS(cs), -2) << cs;
    EXPECT_EQ(qv_SetCurOpCS(cs), -2) << cs;
    EXPECT_EQ(qv_IsCSModifiable(cs), -1) << cs;
  }
  EXPECT_EQ(qv_SetCSName(a, nullptr), -3);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(a), before));
  EXPECT_EQ(GetCSNameString(a, true), "A");
  EXPECT_EQ(gRows[6], 0);
}

TEST_F(ApiCS, ModifyComposesTheChangeInTheCSsOwnCoordinates) {
  const trMatrix start = Rot({0, 0, 1}, 30, {10, 0, 0});
  const int16_t cs = NewCSFromMatrix(start, 1, "Moved");
  // The change: old CS point p becomes p - (2, 0, 0) in the new CS, so the origin moves two
  // units along the CS's own X axis.
  trMatrix d;
  TranslationMatrix(d, {-2, 0, 0});
  const M12 dm = From(d);
  gRows = {};
  ASSERT_EQ(qv_ModifyCS(cs, dm.data()), 0);
  // At least one change event, where qv_SetCS is held to exactly one.
  EXPECT_GE(gRows[6], 1);
  // CS matrix = start x inverse(d).
  ExpectM4(*GetCSMatrix(cs), Mul(ToM4(start), Inverse(M4Of(dm))), "modified");
  // The new origin is the old CS's point (2, 0, 0): 10 + 2 cos 30 = 11.732 in x and 2 sin 30 = 1
  // in y.
  EXPECT_NEAR(GetCSMatrix(cs)->m[0][3], 10 + 2 * std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(GetCSMatrix(cs)->m[1][3], 2 * std::sin(M_PI / 6), 1e-12);
}

TEST_F(ApiCS, ACSTheMachineRequiresMayNotBeModified) {
  const trMatrix req = Rot({0, 1, 0}, 90, {0, 0, 5});
  RequiredCSDef def;
  def.isStd = false;
  def.matrix = req;
  machine.required[0] = {def};
  const int16_t fixed = NewCSFromMatrix(req, 1, "Required");
  // The record now has the matrix of a required CS and userCS cleared; the CS named "Free" has
  // neither and serves as the counterexample.
  GetCSRec(fixed)->userCS = 0;
  const int16_t free = NewCSFromMatrix(Rot({0, 0, 1}, 15, {}), 1, "Free");
  EXPECT_EQ(qv_IsCSModifiable(fixed), 0);
  EXPECT_EQ(qv_IsCSModifiable(free), 1);
  const M12 shift = From(Rot({0, 0, 1}, 5, {}));
  // The refusal uses the same -2 as an invalid number, and the matrix must be unchanged
  // afterwards.
  EXPECT_EQ(qv_ModifyCS(fixed, shift.data()), -2);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(fixed), req));
}

TEST_F(ApiCS, NamesOffsetsAndWorkPiecesAreAnnounced) {
  const int16_t cs = NewCSFromMatrix(Rot({0, 0, 1}, 30, {}), 1, "Old");
  // Not cleared again in this test, so row 6 counts up 1, 2, 3 over the three setters and must
  // stay at 3 through the refused work pieces.
  gRows = {};
  ASSERT_EQ(qv_SetCSName(cs, "KV 30"), 0);
  char name[256];
  ASSERT_EQ(qv_GetCSName(cs, name), 0);
  EXPECT_STREQ(name, "KV 30");
  EXPECT_EQ(gRows[6], 1);

  ASSERT_EQ(qv_SetCSWFO(cs, 2), 0);
  int32_t wfo = 0;
  ASSERT_EQ(qv_GetCSWFO(cs, &wfo), 0);
  EXPECT_EQ(wfo, 2);
  EXPECT_EQ(gRows[6], 2);

  ASSERT_EQ(qv_SetCSWP(cs, 3), 0);
  int32_t wp = 0;
  ASSERT_EQ(qv_GetCSWP(cs, &wp), 0);
  EXPECT_EQ(wp, 3);
  EXPECT_EQ(gRows[6], 3);
  // A work piece the machine does not have (three here) is refused.
  for (int32_t bad : {0, 4, -1, 99}) EXPECT_EQ(qv_SetCSWP(cs, bad), -3) << bad;
  EXPECT_EQ(GetCSRec(cs)->workPiece, 3);
  EXPECT_EQ(gRows[6], 3);
}

TEST_F(ApiCS, TheCurrentCSChangeIsAnnouncedBeforeAndAfter) {
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "A");
  const int16_t b = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "B");
  // Starts from a different CS, so that setting b is a real change.
  ASSERT_TRUE(SetCurCS(a, false));
  gRows = {};
  ASSERT_EQ(qv_SetCurCS(b), 0);
  EXPECT_EQ(GetCurCS(), b);
  EXPECT_EQ(GetCurCSListIndex(), CSNumberToListIndex(b));
  // Row 2 and row 3 each run once for a single change, one on either side of it.
  EXPECT_EQ(gRows[2], 1);
  EXPECT_EQ(gRows[3], 1);

  ASSERT_EQ(qv_SetCurOpCS(a), 0);
  EXPECT_EQ(GetCurOpCS(), a);
  ASSERT_EQ(qv_SetCurPathCS(b), 0);
  EXPECT_EQ(GetCurPathCS(), b);
  // 0 is a setting, not a CS number: the path CS then takes the operation CS, which is a. The
  // refused -3 below must leave this setting in place.
  ASSERT_EQ(qv_SetCurPathCS(0), 0);
  EXPECT_EQ(GetCurPathCS(), a);  // follows the operation CS again
  EXPECT_EQ(qv_SetCurPathCS(-3), -2);
  EXPECT_EQ(GetCurPathCSSetting(), 0);
}

TEST_F(ApiCS, MatchFindsTheCSOfTheSameFrameOnAWorkPiece) {
  const trMatrix onWp2 = Rot({1, 2, 3}, 35, {2, -3, 4});
  const int16_t a = NewCSFromMatrix(onWp2, 2, "On 2");
  // The same frame seen from work piece 1, by independent arithmetic over the machine's frames.
  const M4 same = Mul(Mul(Inverse(ToM4(machine.frame[0])), ToM4(machine.frame[1])), ToM4(onWp2));
  trMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = same[size_t(r)][size_t(c)];
  // The elements were filled in by hand, so the matrix is classified before it is handed on.
  ClassifyMatrix(m);
  const int16_t b = NewCSFromMatrix(m, 1, "On 1");
  // A CS with another frame on the third work piece, which the search must pass over.
  const int16_t other = NewCSFromMatrix(Rot({1, 1, 0}, 17, {9, 9, 9}), 3, "Odd");
  (void)other;

  int32_t match = -9;
  ASSERT_EQ(qv_MatchCS(a, 1, &match), 0);
  EXPECT_EQ(match, b);
  ASSERT_EQ(qv_MatchCS(b, 2, &match), 0);
  EXPECT_EQ(match, a);

  const int16_t lone = NewCSFromMatrix(Rot({2, 1, 5}, 61, {-4, 3, 8}), 1, "Lone");
  // Unlike qv_NewCS, a failed match still writes its output: the -9 must become 0.
  match = -9;
  EXPECT_EQ(qv_MatchCS(lone, 3, &match), -3);
  EXPECT_EQ(match, 0);

  // The pair {0, 9} is wrong in both values and answers -1, so the work piece is checked before
  // the CS number.
  struct Case {
    int32_t cs, wp, code;
  } cases[] = {{0, 1, -2}, {0, 9, -1}, {500, 1, -2}, {a, 0, -1}, {a, 4, -1}};
  for (const Case& k : cases) {
    match = -9;
    EXPECT_EQ(qv_MatchCS(k.cs, k.wp, &match), k.code) << k.cs << " " << k.wp;
    EXPECT_EQ(match, 0);
  }
}

TEST_F(ApiCS, CallbackPairsAreAddedOnceAndRowsAreChecked) {
  EXPECT_EQ(qv_SetCSCallBack(7, CountRow, 1), -1);
  EXPECT_EQ(qv_SetCSCallBack(-1, CountRow, 1), -1);
  // SetUp has already registered this procedure with value 1 on row 1. Adding the pair again
  // answers 0 but must not lengthen the row, or the new CS below would be counted twice.
  const int32_t before = CountCSCallbacks(1);
  EXPECT_EQ(qv_SetCSCallBack(1, CountRow, 1), 0);
  EXPECT_EQ(CountCSCallbacks(1), before);
  int32_t cs = 0;
  ASSERT_EQ(qv_NewCS(&cs), 0);
  EXPECT_EQ(gRows[1], 1);
}

// ---- Model and screen --------------------------------------------------------------------------

class ApiCSMap : public ApiCS {
 protected:
  void SetUp() override {
    ApiCS::SetUp();
    SetCSDisplayTransform(-1, nullptr);
    GetDefaultViewRecord(&CurrentView());
    // A view turned off every axis.
    trMatrix o = Rot({1, 0, 0}, 30, {});
    ConcatMatrices(o, Rot({0, 0, 1}, 20, {}));
    CurrentView().orientation = o;
    CurrentView().zoom = 4;
    CurrentView().panX = 300;
    CurrentView().panY = 250;
    // The view fields were written directly, so matrices cached from the earlier view have to be
    // dropped, and only after the last of these writes.
    ClearViewMatrixCache();
  }
  void TearDown() override {
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    ApiCS::TearDown();
  }
};

TEST_F(ApiCSMap, ModelToScreenAndBackInARotatedView) {
  const trMatrix csm = Rot({0, 0, 1}, 30, {5, 1, 0});
  const int16_t cs = NewCSFromMatrix(csm, 1, "KV 30");
  const int16_t shown = ViewWorldCS();
  // A display CS and flag set on purpose: the mapping calls must leave both as they found them,
  // which is checked after each direction.
  SetDisplayCS(shown, true);

  // Outside formula: screen = (zoom q.x + pan x, -zoom q.y + pan y, q.z), q = view x CS x p.
  const M4 q = Mul(ToM4(CurrentView().orientation), ToM4(csm));
  const double model[3] = {1, 2, -0.5};
  double screen[3];
  ASSERT_EQ(qv_MapMV(cs, model, screen), 0);
  const double qx = q[0][0] * 1 + q[0][1] * 2 + q[0][2] * -0.5 + q[0][3];
  const double qy = q[1][0] * 1 + q[1][1] * 2 + q[1][2] * -0.5 + q[1][3];
  EXPECT_NEAR(screen[0], 4 * qx + 300, 1e-9);
  EXPECT_NEAR(screen[1], -4 * qy + 250, 1e-9);
  // The third value is the model point's own z, passed through without the view's rotation, so it
  // can be compared exactly.
  EXPECT_EQ(screen[2], -0.5);
  bool modeller = false;
  EXPECT_EQ(GetDisplayCS(&modeller), shown);
  EXPECT_TRUE(modeller);

  // Back from a whole pixel at a depth: the point lies at that depth and maps onto the pixel.
  const double pixel[2] = {310.4, 219.6};
  double back[3];
  // The pixel is rounded to the nearest whole one first, (310.4, 219.6) to (310, 220), which is
  // why the way back gives those numbers.
  ASSERT_EQ(qv_MapVM(cs, pixel, 1.5, back), 0);
  EXPECT_EQ(back[2], 1.5);
  double again[3];
  ASSERT_EQ(qv_MapMV(cs, back, again), 0);
  EXPECT_NEAR(again[0], 310, 1e-9);
  EXPECT_NEAR(again[1], 220, 1e-9);
  EXPECT_EQ(GetDisplayCS(&modeller), shown);
  EXPECT_TRUE(modeller);
}

TEST_F(ApiCSMap, ScreenPointsOutsideTheRangeAndEdgeOnViewsAreRefused) {
  const int16_t cs = NewCSFromMatrix(Rot({0, 0, 1}, 30, {}), 1, "C");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Screen coordinates must fit 16 bits, -32768 to 32767. NaN needs care because it compares false
  // with both limits, so a test for "below or above" would let it through.
  const double bad[][2] = {{40000, 10}, {10, -32769}, {nan, 0}, {0, INFINITY}};
  for (const auto& s : bad) {
    double model[3] = {7, 7, 7};
    EXPECT_EQ(qv_MapVM(cs, s, 0, model), -1) << s[0] << " " << s[1];
    EXPECT_EQ(model[0], 7);
  }
  // Both limits themselves are still accepted.
  const double edge[2] = {32767, -32768};
  double model[3];
  EXPECT_EQ(qv_MapVM(cs, edge, 0, model), 0);

  // Looking along the CS's XY plane: no point of the plane lies under the pixel.
  CurrentView().orientation = Rot({1, 0, 0}, 90, {});
  ClearViewMatrixCache();
  const double pixel[2] = {100, 100};
  double kept[3] = {7, 7, 7};
  EXPECT_EQ(qv_MapVM(cs, pixel, 0, kept), -2);
  EXPECT_EQ(kept[0], 7);
}

}  // namespace

