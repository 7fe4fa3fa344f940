// Building path features: what each qv_PathAdd and qv_SetFeat function stores, read back through
// the path queries, against answers worked out here from the arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

// Fixture that gives each test a new path and one feature object. The tests reach the path by two
// routes, the qv_PathAdd calls and the qv_SetFeat calls followed by AddObject. feat_ is reused
// within a test, so what one setter leaves in it is the starting state of the next.
class PathBuild : public ::testing::Test {
 protected:
  // When an ASSERT fails here gtest skips the test body but still runs TearDown, which then gets
  // the null initial value of a handle that was not created.
  void SetUp() override {
    ResetPathTables();
    ASSERT_EQ(qv_PathCreate(&path_), 0);
    ASSERT_EQ(qv_CreateEmptyFeat(&feat_), 0);
  }
  void TearDown() override {
    qv_DeleteFeat(feat_);
    qv_PathDelete(path_);
  }
  int32_t Count() {
    // Starts at -1 so that a query which writes nothing cannot pass for an empty path.
    int32_t n = -1;
    EXPECT_EQ(qv_GetPathNumFeat(path_, &n), 0);
    return n;
  }
  int32_t Type(int32_t i) {
    // The status is ignored: if the query writes nothing, -77 comes back, which equals no type
    // expected in these tests.
    int32_t t = -77;
    qv_GetPathFeatType(path_, i, &t);
    return t;
  }
  // The object appended and read back as the path's last feature.
  int32_t AddObject() {
    // A failed EXPECT does not stop the helper, so the index returned is that of the new object
    // only if the append succeeded.
    EXPECT_EQ(qv_PathAddFeat(path_, feat_), 0);
    return Count() - 1;
  }

  QvPathHandle path_ = nullptr;
  API_Feature* feat_ = nullptr;
};

TEST_F(PathBuild, LinesOfEveryKindReadBack) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 6, 3}, up[3] = {0, 0, 1}, side[3] = {1, 0, 0};
  // Kinds 0, 1 and 2 give types 8, 2 and 13. Kinds 3 and -1, just outside that range, are refused,
  // and their type column is not looked at.
  struct Case {
    int32_t kind;
    int32_t status;
    int32_t type;
  } adds[] = {{0, 0, 8}, {1, 0, 2}, {2, 0, 13}, {3, -1, 0}, {-1, -1, 0}};
  for (const Case& c : adds) {
    // Features are appended at the end, so the count before the call is also the index of the new
    // one.
    const int32_t before = Count();
    EXPECT_EQ(qv_PathAddLine(path_, a, b, c.kind), c.status) << c.kind;
    if (c.status != 0) {
      EXPECT_EQ(Count(), before) << "nothing appended for kind " << c.kind;
      continue;
    }
    EXPECT_EQ(Type(before), c.type);
    double s[3], e[3];
    ASSERT_EQ(qv_GetPathLine(path_, before, s, e), 0);
    EXPECT_EQ(e[1], 6);
    // A new feature has no attribute fields and no reference.
    int32_t v = 0, ref = 0, sideByte = 0;
    // Absence is told by the value and not by the status: both queries return 0 and give -1 for
    // the field and -9 for the reference.
    ASSERT_EQ(qv_GetPathFeatAtt(path_, before, 0, &v), 0);
    EXPECT_EQ(v, -1);
    ASSERT_EQ(qv_GetPathFeatRef(path_, before, &ref, &sideByte), 0);
    EXPECT_EQ(ref, -9);
  }
  // The tool-axis lines: the path builder takes non-zero for LINE, the setter only 1.
  ASSERT_EQ(qv_PathAddLineIJK(path_, a, up, b, side, 5), 0);
  EXPECT_EQ(Type(Count() - 1), 7);
  ASSERT_EQ(qv_PathAddLineIJK(path_, a, up, b, side, 0), 0);
  EXPECT_EQ(Type(Count() - 1), 12);
  ASSERT_EQ(qv_SetFeatLineIJK(feat_, a, up, b, side, 5), 0);
  EXPECT_EQ(Type(AddObject()), 12);
  ASSERT_EQ(qv_SetFeatLineIJK(feat_, a, up, b, side, 1), 0);
  const int32_t ijk = AddObject();
  EXPECT_EQ(Type(ijk), 7);
  double s[3], sa[3], e[3], ea[3];
  // Points and axes alternate in the arguments: start, start axis, end, end axis. The axes are
  // compared with a tolerance, the position exactly.
  ASSERT_EQ(qv_GetPathLineIJK(path_, ijk, s, sa, e, ea), 0);
  EXPECT_NEAR(sa[2], 1, 1e-12);
  EXPECT_NEAR(ea[0], 1, 1e-12);
  EXPECT_EQ(s[2], 3);
  // The setter's kind 3 is a LINE.
  ASSERT_EQ(qv_SetFeatLine(feat_, a, b, 3), 0);
  EXPECT_EQ(Type(AddObject()), 2);
  ASSERT_EQ(qv_SetFeatLine(feat_, a, b, 2), 0);
  EXPECT_EQ(Type(AddObject()), 13);
  EXPECT_EQ(qv_SetFeatLine(feat_, a, nullptr, 1), -2);
}

TEST_F(PathBuild, ArcsFullCirclesAndZeroLengthLines) {
  // About the centre (1, 1) the start lies at (2, 0) and the end at (0, 2), so the radius is 2 and
  // the counter-clockwise arc runs from 0 to 90 degrees.
  const double s[3] = {3, 1, 0}, e[3] = {1, 3, 0}, c[3] = {1, 1, 0}, same[3] = {3, 1, 0};
  ASSERT_EQ(qv_PathAddArc(path_, s, e, c, 2, 1), 0);
  ASSERT_EQ(qv_PathAddArc(path_, s, nullptr, c, 2, 0), 0);  // full circle, clockwise
  ASSERT_EQ(qv_PathAddArc(path_, s, s, c, 2, 1), 0);        // the start pointer itself: full circle
  ASSERT_EQ(qv_PathAddArc(path_, s, same, c, 2, 1), 0);     // an equal end given apart: a LINE
  // The two ends bracket the length at which the builder changes from a line to an arc: a gap of
  // 1.5 times xAccuracy still gives a LINE, one of 2.5 times gives an arc.
  const double near[3] = {3 + 1.5 * xAccuracy, 1, 0};
  ASSERT_EQ(qv_PathAddArc(path_, s, near, c, 2, 1), 0);
  const double beyond[3] = {3 + 2.5 * xAccuracy, 1, 0};
  ASSERT_EQ(qv_PathAddArc(path_, s, beyond, c, 2, 1), 0);
  const int32_t types[] = {3, 3, 3, 2, 2, 3};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Type(i), types[i]) << i;
  double a0 = 0, a1 = 0;
  ASSERT_EQ(qv_GetPathArcAngles(path_, 0, &a0, &a1), 0);
  EXPECT_NEAR(a0, 0, 1e-9);
  EXPECT_NEAR(a1, 90, 1e-9);
  ASSERT_EQ(qv_GetPathArcAngles(path_, 1, &a0, &a1), 0);
  // The direction is in the sign of the sweep: the end angle of a clockwise circle is 360 below
  // its start, that of a counter-clockwise one 360 above.
  EXPECT_NEAR(a1 - a0, -360, 1e-9);
  ASSERT_EQ(qv_GetPathArcAngles(path_, 2, &a0, &a1), 0);
  EXPECT_NEAR(a1 - a0, 360, 1e-9);
  double len = 0;
  ASSERT_EQ(qv_GetPathFeatLen(path_, 3, &len), 0);
  EXPECT_EQ(len, 0);
  double centre[3], r = 0;
  ASSERT_EQ(qv_GetPathCircle(path_, 0, centre, &r), 0);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(centre[1], 1);

  // The setters never turn an arc into a line.
  ASSERT_EQ(qv_SetFeatCircle(feat_, s, same, c, 2, 1), 0);
  EXPECT_EQ(Type(AddObject()), 3);
  ASSERT_EQ(qv_SetFeatArcThread(feat_, s, e, c, 2, 0), 0);
  const int32_t thread = AddObject();
  EXPECT_EQ(Type(thread), 30);
  // 7 is neither direction, so reading 0 proves that the query wrote it.
  int32_t ccw = 7;
  double ps[3], pe[3];
  ASSERT_EQ(qv_GetPathArcEnds(path_, thread, ps, pe, &ccw), 0);
  EXPECT_EQ(ccw, 0);
  EXPECT_EQ(qv_SetFeatCircle(feat_, nullptr, e, c, 2, 1), -2);
  EXPECT_EQ(qv_SetFeatCircle(feat_, s, e, nullptr, 2, 1), -2);
  EXPECT_EQ(qv_PathAddArc(path_, s, e, nullptr, 2, 1), -1);
  // Six features from the builder and two from the object; the refused calls added none.
  EXPECT_EQ(Count(), 8);
}

TEST_F(PathBuild, ShapeFromSagittaPoints) {
  // Triples of x, y and sagitta. Each sagitta bends the segment that leaves its point, so four
  // points make three segments and the last sagitta has no segment to bend.
  const double pts[] = {0, 0, 1, 2, 0, 0, 2, 3, -0.5, 0, 3, 0};
  ASSERT_EQ(qv_PathAddShape(path_, 1, pts, 0), 0);
  EXPECT_EQ(Count(), 0) << "one point makes nothing";
  ASSERT_EQ(qv_PathAddShape(path_, 4, pts, 0.5), 0);
  ASSERT_EQ(Count(), 3);
  // (0, 0) to (2, 0), sagitta 1: chord 2, R = (4/4 + 1) / 2 = 1, centre (1, 0), counter-clockwise,
  // its middle 1 to the right of the chord at (1, -1).
  EXPECT_EQ(Type(0), 3);
  double c[3], r = 0;
  ASSERT_EQ(qv_GetPathCircle(path_, 0, c, &r), 0);
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], 0, 1e-12);
  EXPECT_EQ(c[2], 0.5);
  EXPECT_NEAR(r, 1, 1e-12);
  double a0 = 0, a1 = 0;
  ASSERT_EQ(qv_GetPathArcAngles(path_, 0, &a0, &a1), 0);
  EXPECT_NEAR(a0, 180, 1e-9);
  EXPECT_NEAR(a1, 360, 1e-9) << "through 270, the point (1, -1)";
  // (2, 0) to (2, 3): straight.
  EXPECT_EQ(Type(1), 2);
  // (2, 3) to (0, 3), sagitta -0.5: R = (1 + 0.25) / -1 = -1.25, clockwise of radius 1.25 about
  // the midpoint (1, 3) moved ((R - h) / L) * (-(dy), dx) = (-0.375) * (0, -2) = (0, 0.75).
  ASSERT_EQ(qv_GetPathCircle(path_, 2, c, &r), 0);
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], 3.75, 1e-12);
  // The radius reads back positive although the signed R above is -1.25; the sign survives only as
  // the clockwise direction checked below.
  EXPECT_NEAR(r, 1.25, 1e-12);
  int32_t ccw = 7;
  double s[3], e[3];
  ASSERT_EQ(qv_GetPathArcEnds(path_, 2, s, e, &ccw), 0);
  EXPECT_EQ(ccw, 0);
  EXPECT_EQ(qv_PathAddShape(path_, 4, nullptr, 0), -1);
  EXPECT_EQ(Count(), 3);
}

TEST_F(PathBuild, PortionsOfAnotherPath) {
  QvPathHandle src = nullptr;
  ASSERT_EQ(qv_PathCreate(&src), 0);
  // Four unit lines along x from 0 to 4, so a position on this path, feature index plus fraction,
  // equals its x coordinate and the expected ends can be read off the range.
  for (int k = 0; k < 4; ++k) {
    const double a[3] = {double(k), 0, 0}, b[3] = {double(k + 1), 0, 0};
    ASSERT_EQ(qv_PathAddLine(src, a, b, 1), 0);
  }
  // The range 0.5 to 1.25 takes the last half of feature 0 and the first quarter of feature 1, so
  // two features. The range 1.0 to 3.0 ends with feature 2 and adds no zero-length piece of
  // feature 3. Ranges that are reversed, negative or past the end are refused; NaN has its own row
  // because it compares false with every number and can slip through a plain bounds check.
  struct Case {
    double a, b;
    int32_t status;
    int32_t count;
    double firstX, lastX;  // start of the first, end of the last feature appended
  } cases[] = {
      {1.0, 3.0, 0, 2, 1, 3},     // features 1 and 2 whole
      {0.5, 1.25, 0, 2, 0.5, 1.25},
      {2.0, 4.0, 0, 2, 2, 4},     // b = count: the end of the last feature
      {0, 4.0, 0, 4, 0, 4},
      {3.0, 4.5, -3, 0, 0, 0},
      {2.0, 1.0, -3, 0, 0, 0},
      {-0.5, 1.0, -3, 0, 0, 0},
      {std::nan(""), 1.0, -3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the count and the end points belong to this portion alone.
    qv_PathClear(path_);
    ASSERT_EQ(qv_PathAddPathPortion(path_, src, c.a, c.b), c.status) << c.a << " " << c.b;
    ASSERT_EQ(Count(), c.count) << c.a << " " << c.b;
    if (c.count == 0) continue;
    double s[3], e[3];
    ASSERT_EQ(qv_GetPathEndPts(path_, s, e), 0);
    EXPECT_NEAR(s[0], c.firstX, 1e-12) << c.a << " " << c.b;
    EXPECT_NEAR(e[0], c.lastX, 1e-12) << c.a << " " << c.b;
  }
  EXPECT_EQ(qv_PathAddPathPortion(nullptr, src, 0, 1), -1);
  EXPECT_EQ(qv_PathAddPathPortion(path_, nullptr, 0, 1), -2);
  qv_PathDelete(src);
}

TEST_F(PathBuild, CurvesStoreTheirEndsOneLower) {
  // A clamped cubic as plug-ins write it: end multiplicities 4.
  const int32_t mults[2] = {4, 4};
  // Degree 3 with two distinct knots and four control points of four values each. The
  // multiplicities add up to 8, which is the number of points plus the degree plus 1.
  const double knots[2] = {0, 1};
  const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1};
  ASSERT_EQ(qv_PathAddCurve(path_, 3, 2, 4, mults, knots, pts), 0);
  ASSERT_EQ(qv_SetFeatCurve(feat_, 3, 2, 4, mults, knots, pts), 0);
  AddObject();
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(Type(i), 4);
    int32_t d = 0, n = 0, m = 0;
    ASSERT_EQ(qv_GetPathCurve(path_, i, &d, &n, &m), 0);
    EXPECT_EQ(d, 3);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(m, 4);
    // Read from the stored feature itself, below the query functions: the end multiplicity is 3
    // here, while qv_GetPathCurveData gives the 4 that was passed in.
    CFeature f;
    ASSERT_TRUE(path_->get(i, f));
    Geom::Spline s;
    ASSERT_TRUE(f.get_spline(s));
    EXPECT_EQ(s.knot(0).mult, 3) << "the store keeps the degree";
    int32_t rm[2];
    double rk[2], rp[16];
    ASSERT_EQ(qv_GetPathCurveData(path_, i, rm, rk, rp), 0);
    EXPECT_EQ(rm[0], 4);
    EXPECT_EQ(rm[1], 4);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(rp[k], pts[k]) << k;
    // The curve passes through its end control points.
    double e[3];
    ASSERT_EQ(qv_GetPathEndPts(path_, nullptr, e), 0);
    EXPECT_NEAR(e[0], 4, 1e-12);
  }
  // A first multiplicity of 0 is refused by both routes, but with different codes: -1 from the
  // path builder, -2 from the setter.
  const int32_t bad[2] = {0, 4};
  EXPECT_EQ(qv_PathAddCurve(path_, 3, 2, 4, bad, knots, pts), -1);
  EXPECT_EQ(qv_PathAddCurve(path_, 3, 2, 4, mults, nullptr, pts), -1);
  EXPECT_EQ(qv_SetFeatCurve(feat_, 3, 2, 4, mults, knots, nullptr), -2);
  EXPECT_EQ(qv_SetFeatCurve(feat_, 3, 2, 4, bad, knots, pts), -2);
  EXPECT_EQ(Count(), 2);
}

TEST_F(PathBuild, ControlFeaturesBothWays) {
  const double at[3] = {1, 2, 3};
  // Only the leading bytes that a code stores are compared. The value named one holds 7 and 8:
  // codes 6 and 56 are checked for the 7 alone, codes 57 and 9 for both.
  struct Case {
    int32_t code;
    qv_CToolValue in;
    size_t bytes;  // what reads back
  };
  qv_CToolValue rpm{};
  rpm.ints[0] = 2;
  rpm.ints[1] = 1;
  const double speed = 1500;
  std::memcpy(rpm.bytes + 8, &speed, 8);
  qv_CToolValue level{};
  level.reals[0] = 1.5;
  level.reals[1] = 9.0;  // only the first is stored
  qv_CToolValue one{};
  one.ints[0] = 7;
  one.ints[1] = 8;
  qv_CToolValue feed{};
  feed.reals[0] = 85;
  const Case cases[] = {{4, rpm, 16}, {53, rpm, 16}, {6, one, 4}, {56, one, 4}, {57, one, 8}, {9, one, 8}, {17, feed, 8}};
  for (const Case& c : cases) {
    ASSERT_EQ(qv_PathAddCTool(path_, c.code, at, &c.in), 0) << c.code;
    qv_CToolValue out{};
    int32_t code = 0;
    ASSERT_EQ(qv_GetPathCTool(path_, Count() - 1, &code, nullptr, &out), 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::memcmp(out.bytes, c.in.bytes, c.bytes), 0) << c.code;
  }
  // AngMinPrefCT keeps 0, 2, 3 and 4; 7 becomes 1.
  qv_CToolValue ang{};
  ang.ints[0] = 7;
  ASSERT_EQ(qv_PathAddCTool(path_, 5, nullptr, &ang), 0);
  qv_CToolValue out{};
  // Filled with 9 so that an origin read back must have been written by the query.
  double pos[3] = {9, 9, 9};
  ASSERT_EQ(qv_GetPathCTool(path_, Count() - 1, nullptr, pos, &out), 0);
  EXPECT_EQ(out.ints[0], 1);
  EXPECT_EQ(pos[0], 0) << "no position: the origin";
  // RLevelCT stores the first double only.
  ASSERT_EQ(qv_PathAddCTool(path_, 55, at, &level), 0);
  ASSERT_EQ(qv_GetPathCTool(path_, Count() - 1, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out.reals[0], 1.5);
  // The variable is carried over from the query before, so the check asks only that 9.0 did not
  // come back, not what stands there instead.
  EXPECT_NE(out.reals[1], 9.0);
  // IntraOpConnectCT without a value is 1.
  ASSERT_EQ(qv_PathAddCTool(path_, 6, at, nullptr), 0);
  ASSERT_EQ(qv_GetPathCTool(path_, Count() - 1, nullptr, nullptr, &out), 0);
  EXPECT_EQ(out.ints[0], 1);
  // CSSChangeCT: version 1 both ways; any other version is refused and nothing changes.
  qv_CToolValue css{};
  css.css.version = 1;
  css.css.value = 300;
  css.css.flag = 1;
  css.css.first = 2.5;
  css.css.second = 4.5;
  ASSERT_EQ(qv_PathAddCTool(path_, 59, at, &css), 0);
  qv_CToolValue back{};
  // The version is an input to the read as well: the caller fills it in before the call.
  back.css.version = 1;
  ASSERT_EQ(qv_GetPathCTool(path_, Count() - 1, nullptr, nullptr, &back), 0);
  EXPECT_EQ(back.css.value, 300);
  EXPECT_EQ(back.css.second, 4.5);
  const int32_t before = Count();
  css.css.version = 2;
  EXPECT_EQ(qv_PathAddCTool(path_, 59, at, &css), -1);
  EXPECT_EQ(Count(), before);
  // The object is made a dwell, type 14, first, so that a refused setter which had touched it
  // would show as another type.
  ASSERT_EQ(qv_SetFeatDwell(feat_, 0, 3), 0);
  EXPECT_EQ(qv_SetFeatCTool(feat_, 59, at, &css), -2);
  EXPECT_EQ(Type(AddObject()), 14) << "the object is left as it was";
}

TEST_F(PathBuild, SyncDwellCustomAndPartMove) {
  qv_SyncID id{11, 12};
  // Only the low byte of the flag is kept, so 0x103 reads back as 3. The first id goes to the low
  // 32 bits of the combined number and the second to the high 32.
  ASSERT_EQ(qv_SetFeatSync(feat_, id, 0x103), 0);
  int64_t sync = 0;
  uint8_t flag = 0;
  ASSERT_EQ(qv_GetFeatSync(feat_, &sync, &flag), 0);
  EXPECT_EQ(sync, (int64_t(12) << 32) | 11);
  EXPECT_EQ(flag, 3);
  // The cast to the base comes first so that the offsets count from the start of the trFeature
  // part. Offset 52 is not a multiple of 8, hence the memcpy for the double.
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&feat_->feat));
  double after = 0;
  std::memcpy(&after, rec + 52, 8);
  EXPECT_EQ(after, -1.0);
  EXPECT_EQ(rec[51], 0);

  // The sync object was never appended, so the dwell is feature 0, the custom feature 1 and the
  // part move 2.
  ASSERT_EQ(qv_PathAddDwell(path_, 1, 2.5), 0);
  int32_t revs = 0;
  double amount = 0;
  ASSERT_EQ(qv_GetPathFeatDwell(path_, 0, &revs, &amount), 0);
  EXPECT_EQ(revs, 1);
  EXPECT_EQ(amount, 2.5);

  const uint8_t data[5] = {9, 8, 7, 6, 5};
  const char* longName = "ANameOfMoreThanThirtyOneCharactersInAll";
  ASSERT_EQ(qv_PathAddCustom(path_, longName, nullptr, 1.5, 2.5, 5, data), 0);
  char name[32];
  double pair[2], v1 = 0, v2 = 0;
  int32_t len = 0;
  ASSERT_EQ(qv_GetPathFeatCustom(path_, 1, name, pair, &v1, &v2, &len), 0);
  EXPECT_EQ(std::string(name), std::string(longName, 31));
  // No pair was passed, and it reads back as 0 and 1, not as two zeros.
  EXPECT_EQ(pair[0], 0);
  EXPECT_EQ(pair[1], 1);
  EXPECT_EQ(v1, 1.5);
  EXPECT_EQ(v2, 2.5);
  EXPECT_EQ(len, 5);
  EXPECT_EQ(qv_PathAddCustom(path_, nullptr, nullptr, 0, 0, 0, nullptr), -1);
  // A length of 4 without data is refused, whereas a null data pointer alone is not what fails the
  // call above: there the name is missing.
  EXPECT_EQ(qv_PathAddCustom(path_, "X", nullptr, 0, 0, 4, nullptr), -1);

  ASSERT_EQ(qv_PathAddPartMove(path_, 1, 2, nullptr, nullptr, nullptr), 0);
  int32_t w1 = 0, w2 = 0;
  double p[3][3];
  ASSERT_EQ(qv_GetPathFeatPartMove(path_, 2, &w1, &w2, p[0], p[1], p[2]), 0);
  EXPECT_EQ(w2, 2);
  for (auto& q : p)
    for (double x : q) EXPECT_EQ(x, 0);
  // The setter keeps a point it is not given.
  const double q1[3] = {1, 2, 3}, q2[3] = {4, 5, 6};
  ASSERT_EQ(qv_SetFeatPartMove(feat_, 3, 4, q1, q2, q1), 0);
  // The middle point changes from q2 to q1 while the outer two stay q1 from the first call, so the
  // third value of the middle point goes from 6 to 3.
  ASSERT_EQ(qv_SetFeatPartMove(feat_, 5, 6, nullptr, q1, nullptr), 0);
  const int32_t pm = AddObject();
  ASSERT_EQ(qv_GetPathFeatPartMove(path_, pm, &w1, &w2, p[0], p[1], p[2]), 0);
  EXPECT_EQ(w1, 5);
  EXPECT_EQ(p[0][0], 1);
  EXPECT_EQ(p[1][2], 3);
  EXPECT_EQ(p[2][1], 2);

  const double pt[3] = {7, 8, 9};
  ASSERT_EQ(qv_PathAddPoint(path_, pt), 0);
  double got[3];
  ASSERT_EQ(qv_GetPathPoint(path_, Count() - 1, got), 0);
  EXPECT_EQ(got[2], 9);
  EXPECT_EQ(qv_PathAddPoint(path_, nullptr), -1);
  EXPECT_EQ(qv_PathAddFeat(path_, nullptr), -2);
  EXPECT_EQ(qv_PathAddFeat(nullptr, feat_), -1);
}

TEST_F(PathBuild, ObjectAttributesAndReferences) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  ASSERT_EQ(qv_SetFeatLine(feat_, a, b, 1), 0);
  // Field 1 is given a value first, so that its clearing by the next call can be seen.
  ASSERT_EQ(qv_SetFeatAtt(feat_, 1, 3), 0);
  ASSERT_EQ(qv_SetFeatAtt(feat_, 10, 2), 0);  // 4 x 10 modulo 32: field 2, field 1 cleared
  ASSERT_EQ(qv_SetFeatRef(feat_, 241, 0x105), 0);
  const int32_t i = AddObject();
  int32_t v = 0;
  ASSERT_EQ(qv_GetPathFeatAtt(path_, i, 2, &v), 0);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(qv_GetPathFeatAtt(path_, i, 1, &v), 0);
  EXPECT_EQ(v, 0);
  int32_t ref = 0, side = 0;
  ASSERT_EQ(qv_GetPathFeatRef(path_, i, &ref, &side), 0);
  EXPECT_EQ(ref, 241);
  EXPECT_EQ(side, 5);
  // A change of type keeps them.
  ASSERT_EQ(qv_SetFeatCircle(feat_, b, nullptr, a, 1, 1), 0);
  const int32_t j = AddObject();
  ASSERT_EQ(qv_GetPathFeatRef(path_, j, &ref, &side), 0);
  EXPECT_EQ(ref, 241);
  // -9 is also what the query reports for a feature without a reference, so a value read there can
  // be passed back here unchanged.
  ASSERT_EQ(qv_SetFeatRef(feat_, -9, 0), 0);
  EXPECT_EQ(feat_->feat.u.std_feat.ref, kNoGeoRef);
  EXPECT_EQ(qv_SetFeatAtt(nullptr, 0, 1), -1);
  EXPECT_EQ(qv_SetFeatRef(nullptr, 0, 1), -1);
}

}  // namespace
