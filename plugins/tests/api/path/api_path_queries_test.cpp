// Path handles and the feature queries over them: a path holding one feature of every kind is
// read through every query (which features each accepts, what it writes, what it leaves), with
// the answers computed here by hand from the features' numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/path/api_path.h"
#include "plugins/api/qv_plugin.h"
#include "services/custom_op_registries.h"

namespace {

// Used to turn the degrees the arc helpers take into radians.
constexpr double kPi = std::numbers::pi;
// Fill value for output arguments. It is exactly representable and no expected answer equals it,
// so finding it again with == after a call proves the call wrote nothing there.
constexpr double kUntouched = -12345.5;

// The cast goes to the trFeature base first, so byte 0 is the start of that record and not of
// whatever CFeature may place before it. The control value tests count their offsets from here.
uint8_t* Bytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }

// Only the type is changed after the line is built, so both end points stay where the line maker
// put them. Rapids, threads and the odd type codes below all get their geometry this way.
CFeature Straight(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f = MakeLineFeature(a, b);
  f.set_type(type);
  return f;
}

// Angles are in degrees about the centre and direction is 1 for counter-clockwise, 0 for
// clockwise. With the defaults, Arc(0, 90, 1) runs from (3, 1, 0) to (1, 3, 0). a1 may be smaller
// than a0: Arc(350, 10, 1) is the short 20 degree arc across zero.
CFeature Arc(double a0, double a1, int32_t direction, double r = 2, TPt3d c = {1, 1, 0}) {
  const auto at = [&](double a) { return TPt3d{c.x + r * std::cos(a * kPi / 180), c.y + r * std::sin(a * kPi / 180), c.z}; };
  return MakeArcFeature(at(a0), at(a1), c, r, direction);
}

// A point is a line of no length under another type, so both of its ends hold p.
CFeature PointFeat(const TPt3d& p) {
  CFeature f = MakeLineFeature(p, p);
  f.set_type(kFeatPoint);
  return f;
}

// A cubic stored clamped: end multiplicities 3 in the store.
Geom::Spline ClampedCubic() {
  // Two knots and four control points. The third point has a weight of 0.5 while the others have
  // 1, so a query that dropped or misplaced the weights would show up in the curve data test.
  Geom::Spline s;
  s.set_degree(3);
  s.resize_knots(2);
  s.knot(0) = Knot{0, 3};
  s.knot(1) = Knot{2, 3};
  s.resize_ctrl(4);
  s.ctrl(0) = Ctrl{0, 0, 0, 1};
  s.ctrl(1) = Ctrl{1, 2, 0, 1};
  s.ctrl(2) = Ctrl{3, 2, 1, 0.5};
  s.ctrl(3) = Ctrl{4, 0, 0, 1};
  return s;
}

// The four numbers differ from one another, so swapped outputs can't pass unnoticed. A length of 0
// leaves the marker without a data block, whatever data points to.
CFeature Marker(const char* name, int32_t length, const void* data) {
  CFeature f;
  MakeMarkerFeature(name, f);
  f.u.custom_feat.t0 = 0.25;
  f.u.custom_feat.t1 = 0.75;
  f.u.custom_feat.value = 6.5;
  f.u.custom_feat.unit_length = 8.25;
  if (length > 0) f.set_marker_data(length, data);
  return f;
}

CFeature PartMove() {
  CFeature f;
  f.set_type(kFeatPartMove);
  f.u.part_move.a = 2;
  f.u.part_move.b = 3;
  // Row k, column c holds 10 * k + c, so the nine coordinates all differ and an index mix-up is
  // visible: p[2][1] is 21 while p[1][2] is 12.
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) f.u.part_move.p[k][c] = 10 * k + c;
  return f;
}

// The position is the same for every code and is exact in binary, so tests compare it with ==.
CFeature CTool(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, {1.5, -2.5, 3.5}, f);
  return f;
}

// The control value area of a CTOOL feature begins at byte 42 of the record.
constexpr size_t kCToolValueAt = 42;

// Gives each test one new path and deletes it afterwards. The delete is itself checked, so a test
// that swaps paths or makes refused calls must still leave path_ a handle that can be deleted.
class PathHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_EQ(qv_PathCreate(&path_), 0);
    ASSERT_NE(path_, nullptr);
  }
  void TearDown() override { EXPECT_EQ(qv_PathDelete(path_), 0); }

  // Appends straight to the stored path instead of going through the exported add functions, so a
  // failure points at the query under test. Returns the index of the new feature, which is the
  // count less one.
  int32_t Add(const CFeature& f) {
    path_->append(f);
    return path_->count() - 1;
  }

  QvPathHandle path_ = nullptr;
};

// ---- Handles ----

TEST_F(PathHandles, CopySwapClearAndDelete) {
  Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  Add(Arc(0, 90, 1));
  QvPathHandle copy = nullptr;
  ASSERT_EQ(qv_PathCopy(path_, &copy), 0);
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathNumFeat(copy, &n), 0);
  EXPECT_EQ(n, 2);
  // The copy is a path of its own: clearing the source leaves it.
  ASSERT_EQ(qv_PathClear(path_), 0);
  ASSERT_EQ(qv_GetPathNumFeat(path_, &n), 0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(qv_GetPathNumFeat(copy, &n), 0);
  EXPECT_EQ(n, 2);
  int32_t type = 0;
  ASSERT_EQ(qv_GetPathFeatType(copy, 1, &type), 0);
  EXPECT_EQ(type, 3);

  // Swapping twice hands each path back.
  ASSERT_EQ(qv_PathSwap(path_, copy), 0);
  ASSERT_EQ(qv_GetPathNumFeat(path_, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_GetPathNumFeat(copy, &n), 0);
  EXPECT_EQ(n, 0);
  Add(PointFeat({5, 5, 5}));  // lands on the path the first handle now holds
  ASSERT_EQ(qv_PathSwap(path_, copy), 0);
  ASSERT_EQ(qv_GetPathNumFeat(copy, &n), 0);
  // Two copied features plus the point appended while the paths were swapped. The append went
  // through path_, yet the point is found under copy after the second swap, so a swap exchanges
  // what the handles hold and keeps the handles themselves.
  EXPECT_EQ(n, 3);

  EXPECT_EQ(qv_PathSwap(path_, nullptr), -1);
  EXPECT_EQ(qv_PathSwap(nullptr, copy), -1);
  EXPECT_EQ(qv_PathCopy(nullptr, &copy), -1);
  EXPECT_EQ(qv_PathClear(nullptr), -1);
  EXPECT_EQ(qv_PathDelete(copy), 0);
  // Deleting null succeeds, unlike copy, clear and swap, which answer -1 for a null handle.
  EXPECT_EQ(qv_PathDelete(nullptr), 0);
}

TEST_F(PathHandles, TwoHandlesNeverShareAPath) {
  QvPathHandle other = nullptr;
  ASSERT_EQ(qv_PathCreate(&other), 0);
  Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  // Starts at -1 so that a count which was never written can't pass for the expected 0.
  int32_t n = -1;
  ASSERT_EQ(qv_GetPathNumFeat(other, &n), 0);
  EXPECT_EQ(n, 0);
  qv_PathDelete(other);
}

TEST_F(PathHandles, NoStockShapeGivesANullHandle) {
  // Starts as a live handle, so the null found below must have been written by the call. path_
  // still holds the path, which TearDown deletes.
  QvPathHandle stock = path_;
  EXPECT_EQ(qv_GetStockPath(1, 1, 0, &stock), -1);
  EXPECT_EQ(stock, nullptr);
  EXPECT_EQ(qv_GetStockPath(1, 1, 0, nullptr), -1);
}

// ---- An empty path and null arguments ----

TEST_F(PathHandles, EveryIndexedQueryRefusesAnEmptyPathAndANullHandle) {
  // Scratch outputs shared by all the lambdas below, which capture them by reference. Several
  // calls pass the same variable for more than one output; that does no harm because these cases
  // look at the status and not at the values.
  double p[3], q[3], a[3], b[3], d = kUntouched;
  int32_t k = 0, m = 0;
  double ks[4];
  int32_t ms[4];
  char name[32];
  qv_CToolValue v{};
  API_Feature* feat = nullptr;
  // Reduces every query to a handle and an index, so that one loop can try them all. Queries over
  // the whole path ignore the index.
  struct Case {
    const char* name;
    std::function<int32_t(QvPathHandle, int32_t)> call;
    int32_t emptyStatus;  // index 0 on an empty path
    int32_t nullStatus;
  } cases[] = {
      {"NumFeat", [&](QvPathHandle h, int32_t) { return qv_GetPathNumFeat(h, &k); }, 0, -1},
      {"Feat", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeat(h, i, &feat); }, -3, -1},
      {"FeatType", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatType(h, i, &k); }, -1, -1},
      {"FeatName", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatName(h, i, name); }, -1, -1},
      {"FeatLen", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatLen(h, i, &d); }, -1, -1},
      {"Point", [&](QvPathHandle h, int32_t i) { return qv_GetPathPoint(h, i, p); }, -1, -1},
      {"Line", [&](QvPathHandle h, int32_t i) { return qv_GetPathLine(h, i, p, q); }, -1, -1},
      {"LineIJK", [&](QvPathHandle h, int32_t i) { return qv_GetPathLineIJK(h, i, p, a, q, b); }, -1, -1},
      {"ArcEnds", [&](QvPathHandle h, int32_t i) { return qv_GetPathArcEnds(h, i, p, q, &k); }, -1, -1},
      {"ArcAngles", [&](QvPathHandle h, int32_t i) { return qv_GetPathArcAngles(h, i, &d, &d); }, -1, -1},
      {"Circle", [&](QvPathHandle h, int32_t i) { return qv_GetPathCircle(h, i, p, &d); }, -1, -1},
      {"Curve", [&](QvPathHandle h, int32_t i) { return qv_GetPathCurve(h, i, &k, &m, &k); }, -1, -1},
      {"CurveData", [&](QvPathHandle h, int32_t i) { return qv_GetPathCurveData(h, i, ms, ks, ks); }, -1, -1},
      {"CTool", [&](QvPathHandle h, int32_t i) { return qv_GetPathCTool(h, i, &k, p, &v); }, -2, -1},
      {"Dwell", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatDwell(h, i, &k, &d); }, -1, -1},
      {"Custom", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatCustom(h, i, name, p, &d, &d, &k); }, -1, -1},
      {"FieldData", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatCustomFieldData(h, i, "f", p); }, -1, -1},
      {"FieldInfo", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatCustomFieldInfo(h, i, "f", &k, &k, &k); }, -1, -1},
      {"PartMove", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatPartMove(h, i, &k, &k, p, p, p); }, -1, -1},
      {"Att", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatAtt(h, i, 0, &k); }, -1, -1},
      {"SetAtt", [&](QvPathHandle h, int32_t i) { return qv_SetPathFeatAtt(h, i, 0, 1); }, -1, -1},
      {"Ref", [&](QvPathHandle h, int32_t i) { return qv_GetPathFeatRef(h, i, &k, &m); }, -1, -1},
      {"SetRef", [&](QvPathHandle h, int32_t i) { return qv_SetPathFeatRef(h, i, 21, 0); }, -1, -1},
      {"BBox", [&](QvPathHandle h, int32_t) { return qv_GetPathBBox(h, ks); }, -1, -1},
      {"Direction", [&](QvPathHandle h, int32_t) { return qv_GetPathDirection(h, &k); }, -1, -1},
      {"EndPts", [&](QvPathHandle h, int32_t) { return qv_GetPathEndPts(h, p, q); }, -2, -1},
  };
  // The null handle gives -1 in every row, also where an index that doesn't exist gives -2 or -3,
  // so a caller can tell the two apart for Feat, CTool and EndPts. For most other queries both are
  // -1.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(path_, 0), c.emptyStatus) << c.name;
    EXPECT_EQ(c.call(nullptr, 0), c.nullStatus) << c.name;
  }
  // The refused calls left the output null, so there is no feature object to delete.
  EXPECT_EQ(feat, nullptr);
  // The length is 0 before the index is looked at.
  d = kUntouched;
  EXPECT_EQ(qv_GetPathFeatLen(path_, -1, &d), -1);
  EXPECT_EQ(d, 0);

  // Past the last feature of a path that has one, the same refusals.
  Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  for (const Case& c : cases) {
    // These four take no index and have an answer once the path holds a feature, so the refusals
    // expected below don't apply to them.
    if (std::string(c.name) == "NumFeat" || std::string(c.name) == "BBox" || std::string(c.name) == "Direction" ||
        std::string(c.name) == "EndPts")
      continue;
    // The path holds one feature, so index 1 is the first one past the end. It and -1 must give
    // the status that index 0 gave on the empty path.
    EXPECT_EQ(c.call(path_, 1), c.emptyStatus) << c.name;
    EXPECT_EQ(c.call(path_, -1), c.emptyStatus) << c.name;
  }
}

// Where a query has two outputs and one is null, the other must stay as it was: the pointers have
// to be checked before the first write. The line is feature 0 and the arc feature 1, so each query
// meets a kind it accepts and the refusal comes from the null pointer alone.
TEST_F(PathHandles, NullOutputsAreRefusedAndNothingIsWritten) {
  Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  Add(Arc(0, 90, 1));
  double p[3] = {kUntouched, kUntouched, kUntouched};
  double r = kUntouched;
  EXPECT_EQ(qv_GetPathNumFeat(path_, nullptr), -1);
  EXPECT_EQ(qv_GetPathFeatType(path_, 0, nullptr), -1);
  EXPECT_EQ(qv_GetPathLine(path_, 0, p, nullptr), -1);
  EXPECT_EQ(p[0], kUntouched);
  EXPECT_EQ(qv_GetPathCircle(path_, 1, p, nullptr), -1);
  EXPECT_EQ(qv_GetPathCircle(path_, 1, nullptr, &r), -1);
  EXPECT_EQ(p[0], kUntouched);
  EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(qv_GetPathArcAngles(path_, 1, &r, nullptr), -1);
  EXPECT_EQ(r, kUntouched);
  EXPECT_EQ(qv_GetPathBBox(path_, nullptr), -1);
  EXPECT_EQ(qv_GetPathDirection(path_, nullptr), -1);
  // A null output is -2 here, apart from the -1 of a null handle and the -3 of a bad index.
  EXPECT_EQ(qv_GetPathFeat(path_, 0, nullptr), -2);
  EXPECT_EQ(qv_GetPathFeatAtt(path_, 0, 0, nullptr), -1);
}

// ---- Every kind through every query ----

// One feature of every kind the queries tell apart; index = position in the list.
struct Kinds : public PathHandles {
  // The order must follow the Add calls in SetUp one for one, since the tests use these names as
  // feature indexes. kCount stays last; a new kind needs an entry here and an Add at the same
  // place.
  enum Idx { kPoint, kLine, kRapid, kThread, kLineIJK, kRapidIJK, kCircle, kArcThread, kSpline, kSplineIJK,
             kCTool, kDwell, kMarker, kPartMove, kSpan, kCubic, kNothing, kCode6, kCount };
  void SetUp() override {
    PathHandles::SetUp();
    // Bytes 0 to 2 are 1, 2, 3 and the other thirteen are 0. The copy test looks for the 3 at byte
    // 2.
    const uint8_t block[16] = {1, 2, 3};
    CFeature f;
    Add(PointFeat({1, 2, 3}));
    Add(Straight(kFeatLine, {0, 0, 0}, {3, 4, 0}));
    Add(Straight(kFeatRapid, {3, 4, 0}, {3, 4, 5}));
    Add(Straight(kFeatThread, {0, 0, 0}, {0, 0, -2}));
    CFeature ijk;
    // The two vectors are the directions at the start and at the end: qv_GetPathLineIJK gives (0,
    // 0, 1) back with the first point and (0, 1, 0) with the second.
    Add(CFeature::add_ijk(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}), {0, 0, 1}, {0, 1, 0}, ijk));
    Add(CFeature::add_ijk(Straight(kFeatRapid, {1, 0, 0}, {1, 1, 0}), {1, 0, 0}, {0, 0, 1}, ijk));
    // This arc and the next cross zero degrees in opposite senses, the case where the reported
    // angles must run past 360 or below 0.
    Add(Arc(350, 10, 1));
    CFeature thread = Arc(10, 350, 0);
    thread.set_type(kFeatArcThread);
    Add(thread);
    Add(elemfix::FromGeom(ClampedCubic()));
    // Built from the same cubic as the plain spline, so the curve data test can expect the same
    // numbers of both.
    Add(elemfix::FromGeom(Geom::SplineIJK(ClampedCubic())));
    Add(CTool(17));
    MakeDwellFeature(0, 2.5, f);
    f.u.std_feat.feat_type.adwell.mode = 1;  // the amount in revolutions
    Add(f);
    Add(Marker("PqMark", 16, block));
    Add(PartMove());
    // Laid out like a line but typed as a curve span. It reports the type code of a spline, 4, yet
    // the line and the curve queries both refuse it, so the code alone doesn't tell a caller which
    // query will work.
    CFeature span = Straight(kFeatLine, {0, 0, 0}, {1, 0, 0});
    span.set_type(kFeatCurveSpan);
    Add(span);
    Add(elemfix::CubicFeature());
    // Left as constructed: it has a name, NOTHING, but no type code.
    CFeature nothing;
    Add(nothing);
    CFeature six = Straight(kFeatLine, {0, 0, 0}, {1, 0, 0});
    six.set_type(6);
    Add(six);
    // Stops the test if the enum and the Add calls have come apart in number; it can't notice two
    // kinds that merely changed places.
    ASSERT_EQ(path_->count(), kCount);
  }
};

TEST_F(Kinds, TypeCodesAndNames) {
  // In the rows with status -1 the code is 77, the value put in before the call, so they state
  // that a refused type is not written.
  struct Case {
    int32_t i;
    int32_t status;
    int32_t code;
    const char* name;
  } cases[] = {
      {kPoint, 0, 1, "POINT"},          {kLine, 0, 2, "LINE"},
      {kRapid, 0, 8, "RAPID"},          {kThread, 0, 13, "THREAD"},
      {kLineIJK, 0, 7, "LINE XYZIJK"},  {kRapidIJK, 0, 12, "RAPID XYZIJK"},
      {kCircle, 0, 3, "CIRCLE"},        {kArcThread, 0, 30, "ARC THREAD"},
      {kSpline, 0, 4, "SPLINE"},        {kSplineIJK, 0, 22, "SPLINE XYZIJK"},
      {kCTool, 0, 9, "CTOOL"},          {kDwell, 0, 14, "DWELL"},
      {kMarker, 0, 18, "PqMark"},       {kPartMove, 0, 19, "PART MOVE"},
      {kSpan, 0, 4, "UNKNOWN"},         {kCubic, -1, 77, "CUBIC"},
      {kNothing, -1, 77, "NOTHING"},    {kCode6, 0, 31, "UNKNOWN"},
  };
  for (const Case& c : cases) {
    int32_t code = 77;
    EXPECT_EQ(qv_GetPathFeatType(path_, c.i, &code), c.status) << c.i;
    EXPECT_EQ(code, c.code) << c.i;
    char name[32];
    // Filled with x and no terminator, so the call has to write the closing zero itself for the
    // string comparison to hold.
    std::memset(name, 'x', sizeof name);
    // The name query succeeds for all eighteen features, including the two whose type is refused.
    // A marker answers with its own name and not with that of its kind.
    ASSERT_EQ(qv_GetPathFeatName(path_, c.i, name), 0) << c.i;
    EXPECT_STREQ(name, c.name) << c.i;
  }
}

TEST_F(Kinds, EachQueryAcceptsItsKindsOnly) {
  double p[3], q[3], a[3], b[3], d;
  int32_t k, m, n;
  int32_t ms[4];
  // Sized for ClampedCubic: its two knots fit in ks and its four points take 4 * 4 = 16 doubles in
  // cs. A larger spline in Kinds needs larger arrays here.
  double ks[4], cs[16];
  char name[32];
  qv_CToolValue v{};
  // The set lists the features a query must accept with 0; every other one must give the refusal
  // status. That status can differ from the one for a bad index: CTool answers -3 for a wrong kind
  // and -2 for an index that doesn't exist.
  struct Case {
    const char* name;
    std::function<int32_t(int32_t)> call;
    std::set<int32_t> accepted;
    int32_t refusal;
  } cases[] = {
      {"Point", [&](int32_t i) { return qv_GetPathPoint(path_, i, p); }, {kPoint}, -1},
      {"Line", [&](int32_t i) { return qv_GetPathLine(path_, i, p, q); }, {kLine, kRapid, kThread}, -1},
      {"LineIJK", [&](int32_t i) { return qv_GetPathLineIJK(path_, i, p, a, q, b); }, {kLineIJK, kRapidIJK}, -1},
      {"ArcEnds", [&](int32_t i) { return qv_GetPathArcEnds(path_, i, p, q, &k); }, {kCircle, kArcThread}, -1},
      {"ArcAngles", [&](int32_t i) { return qv_GetPathArcAngles(path_, i, &d, &d); }, {kCircle, kArcThread}, -1},
      {"Circle", [&](int32_t i) { return qv_GetPathCircle(path_, i, p, &d); }, {kCircle, kArcThread}, -1},
      {"Curve", [&](int32_t i) { return qv_GetPathCurve(path_, i, &k, &m, &n); }, {kSpline, kSplineIJK}, -1},
      {"CurveData", [&](int32_t i) { return qv_GetPathCurveData(path_, i, ms, ks, cs); }, {kSpline, kSplineIJK}, -1},
      {"CTool", [&](int32_t i) { return qv_GetPathCTool(path_, i, &k, p, &v); }, {kCTool}, -3},
      {"Dwell", [&](int32_t i) { return qv_GetPathFeatDwell(path_, i, &k, &d); }, {kDwell}, -1},
      {"Custom", [&](int32_t i) { return qv_GetPathFeatCustom(path_, i, name, p, &d, &d, &k); }, {kMarker}, -1},
      {"PartMove", [&](int32_t i) { return qv_GetPathFeatPartMove(path_, i, &k, &m, p, q, a); }, {kPartMove}, -1},
      {"Ref", [&](int32_t i) { return qv_GetPathFeatRef(path_, i, &k, &m); },
       {kPoint, kLine, kRapid, kThread, kLineIJK, kRapidIJK, kCircle, kArcThread, kSpline, kSplineIJK, kDwell, kSpan,
        kCubic},
       -2},
  };
  // Runs all 13 queries over all 18 features. A new kind in Kinds is therefore checked against
  // every query and has to be added to the sets of those that accept it.
  for (const Case& c : cases)
    for (int32_t i = 0; i < kCount; ++i)
      EXPECT_EQ(c.call(i), c.accepted.count(i) ? 0 : c.refusal) << c.name << " on feature " << i;
}

TEST_F(Kinds, ValuesOfEachKind) {
  double p[3], q[3], a[3], b[3];
  ASSERT_EQ(qv_GetPathPoint(path_, kPoint, p), 0);
  EXPECT_EQ(TPt3d(p[0], p[1], p[2]), TPt3d(1, 2, 3));
  ASSERT_EQ(qv_GetPathLine(path_, kRapid, p, q), 0);
  EXPECT_EQ(TPt3d(p[0], p[1], p[2]), TPt3d(3, 4, 0));
  EXPECT_EQ(TPt3d(q[0], q[1], q[2]), TPt3d(3, 4, 5));
  // The outputs alternate: start point, start direction, end point, end direction.
  ASSERT_EQ(qv_GetPathLineIJK(path_, kLineIJK, p, a, q, b), 0);
  EXPECT_NEAR(a[2], 1, 1e-12);
  EXPECT_NEAR(b[1], 1, 1e-12);
  EXPECT_NEAR(q[0], 1, 1e-12);
  double len = 0;
  ASSERT_EQ(qv_GetPathFeatLen(path_, kLine, &len), 0);
  // The line from (0, 0) to (3, 4) has length sqrt(9 + 16) = 5.
  EXPECT_DOUBLE_EQ(len, 5);

  // A counter-clockwise arc from 350 to 10 degrees and a clockwise one from 10 to 350.
  int32_t ccw = 7;
  ASSERT_EQ(qv_GetPathArcEnds(path_, kCircle, p, q, &ccw), 0);
  EXPECT_EQ(ccw, 1);
  // The start lies at 350 degrees, the same as -10, on a circle of radius 2 about (1, 1), so x is
  // about 2.97.
  EXPECT_NEAR(p[0], 1 + 2 * std::cos(-10 * kPi / 180), 1e-12);
  ASSERT_EQ(qv_GetPathArcEnds(path_, kArcThread, p, q, &ccw), 0);
  EXPECT_EQ(ccw, 0);
  double s = 0, e = 0, r = 0;
  ASSERT_EQ(qv_GetPathArcAngles(path_, kCircle, &s, &e), 0);
  EXPECT_NEAR(s, 350, 1e-9);
  // The end angle is the start plus the signed sweep and is not brought back below 360: 350 + 20 =
  // 370. A counter-clockwise arc thus ends above its start.
  EXPECT_NEAR(e, 370, 1e-9);
  ASSERT_EQ(qv_GetPathArcAngles(path_, kArcThread, &s, &e), 0);
  EXPECT_NEAR(s, 10, 1e-9);
  // Clockwise the sweep is subtracted: 10 - 20 = -10, and not the 350 the arc was built with. The
  // sign of end minus start gives the direction.
  EXPECT_NEAR(e, -10, 1e-9);
  ASSERT_EQ(qv_GetPathCircle(path_, kCircle, p, &r), 0);
  EXPECT_EQ(TPt3d(p[0], p[1], p[2]), TPt3d(1, 1, 0));
  EXPECT_EQ(r, 2);

  int32_t flag = 0;
  double amount = 0;
  ASSERT_EQ(qv_GetPathFeatDwell(path_, kDwell, &flag, &amount), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(amount, 2.5);
  // Both outputs of a dwell may be left out, whereas the line, circle and arc angle queries refuse
  // a null one.
  EXPECT_EQ(qv_GetPathFeatDwell(path_, kDwell, nullptr, nullptr), 0);

  char name[32];
  double pair[2], v1 = 0, v2 = 0;
  int32_t length = 0;
  ASSERT_EQ(qv_GetPathFeatCustom(path_, kMarker, name, pair, &v1, &v2, &length), 0);
  EXPECT_STREQ(name, "PqMark");
  // The pair is t0 then t1 of the marker; the two single values after it are value and
  // unit_length, in that order.
  EXPECT_EQ(pair[0], 0.25);
  EXPECT_EQ(pair[1], 0.75);
  EXPECT_EQ(v1, 6.5);
  EXPECT_EQ(v2, 8.25);
  EXPECT_EQ(length, 16);

  int32_t w1 = 0, w2 = 0;
  double m[3][3];
  // The nine coordinates go out as three separate points, so m[k] receives p[k] of the stored
  // feature.
  ASSERT_EQ(qv_GetPathFeatPartMove(path_, kPartMove, &w1, &w2, m[0], m[1], m[2]), 0);
  EXPECT_EQ(w1, 2);
  EXPECT_EQ(w2, 3);
  EXPECT_EQ(m[2][1], 21);
  EXPECT_EQ(m[1][0], 10);
}

TEST_F(Kinds, CurveDataReportsTheEndMultiplicitiesOneHigher) {
  // Both spline kinds must give the same data, as they were built from one cubic.
  for (int32_t i : {int32_t(kSpline), int32_t(kSplineIJK)}) {
    int32_t degree = 0, knots = 0, points = 0;
    ASSERT_EQ(qv_GetPathCurve(path_, i, &degree, &knots, &points), 0);
    EXPECT_EQ(degree, 3);
    ASSERT_EQ(knots, 2);
    ASSERT_EQ(points, 4);
    // One slot more than the two knots need, filled with a value no multiplicity can have. The
    // knot values and control points get a spare slot in the same way.
    int32_t mults[3] = {0, 0, -7};
    double values[3] = {0, 0, kUntouched};
    double ctrl[17];
    ctrl[16] = kUntouched;
    ASSERT_EQ(qv_GetPathCurveData(path_, i, mults, values, ctrl), 0);
    // Stored as 3 and reported as 4. The reported ones add up to 4 + 4 = 8, which is the knot
    // count of a clamped cubic: 4 control points + degree 3 + 1.
    EXPECT_EQ(mults[0], 4);
    EXPECT_EQ(mults[1], 4);
    EXPECT_EQ(mults[2], -7) << "nothing past the knot count";
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], kUntouched);
    // Control points go out as x, y, z, weight, so point 2 starts at 4 * 2 = 8: entry 8 is its x
    // of 3 and entry 11 its weight of 0.5.
    EXPECT_EQ(ctrl[8], 3);
    EXPECT_EQ(ctrl[11], 0.5);
    EXPECT_EQ(ctrl[16], kUntouched) << "nothing past the control points";
  }
}

TEST_F(Kinds, FeatureObjectIsAnIndependentCopy) {
  API_Feature* f = nullptr;
  ASSERT_EQ(qv_GetPathFeat(path_, kMarker, &f), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(int32_t(f->feat.type), kFeatMarker);
  ASSERT_EQ(f->feat.custom_length(), 16);
  EXPECT_EQ(f->feat.custom()[2], 3);
  // Changes both the data block and the record itself, then deletes the object. The path must keep
  // its own of each, and its block must outlive the deletion.
  f->feat.custom()[2] = 99;
  f->feat.set_type(kFeatLine);
  qv_DeleteFeat(f);
  char name[32];
  ASSERT_EQ(qv_GetPathFeatName(path_, kMarker, name), 0);
  EXPECT_STREQ(name, "PqMark");
  CFeature back;
  ASSERT_TRUE(path_->get(kMarker, back));
  EXPECT_EQ(back.custom()[2], 3);
}

// ---- Attributes and references ----

TEST_F(PathHandles, WritingAnAttributeFieldClearsTheOthers) {
  const int32_t line = Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  const int32_t ctool = Add(CTool(17));
  int32_t v = 0;
  for (uint32_t n = 0; n < 8; ++n) {
    ASSERT_EQ(qv_GetPathFeatAtt(path_, line, n, &v), 0);
    EXPECT_EQ(v, -1) << "a new feature has no fields, field " << n;
  }
  // Writes 5 to fields 0, 1 and 2 in turn. Each write succeeds, but afterwards only the last one
  // still holds its 5.
  for (uint32_t n = 0; n < 3; ++n) ASSERT_EQ(qv_SetPathFeatAtt(path_, line, n, 5), 0);
  ASSERT_EQ(qv_GetPathFeatAtt(path_, line, 2, &v), 0);
  EXPECT_EQ(v, 5);
  ASSERT_EQ(qv_SetPathFeatAtt(path_, line, 3, 2), 0);
  // Once a field has been written, the cleared ones read 0 and not the -1 of a feature that never
  // had any.
  const int32_t expect[8] = {0, 0, 0, 2, 0, 0, 0, 0};
  for (uint32_t n = 0; n < 8; ++n) {
    ASSERT_EQ(qv_GetPathFeatAtt(path_, line, n, &v), 0);
    EXPECT_EQ(v, expect[n]) << n;
  }
  // The value is not cut to its field: 0x12 in field 0 spills into field 1.
  ASSERT_EQ(qv_SetPathFeatAtt(path_, line, 0, 0x12), 0);
  // 0x12 is 1 * 16 + 2, so with fields of 4 bits the 1 lands in field 1. Callers must keep their
  // values within 0 to 15 to leave the neighbouring field at zero.
  ASSERT_EQ(qv_GetPathFeatAtt(path_, line, 1, &v), 0);
  EXPECT_EQ(v, 1);
  // Field numbers beyond 7 (and negative ones, seen unsigned) are refused.
  for (uint32_t n : {8u, uint32_t(-1)}) {
    // A value that is no possible answer here, showing that a refused read leaves the output
    // alone.
    v = 77;
    EXPECT_EQ(qv_GetPathFeatAtt(path_, line, n, &v), -1);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(qv_SetPathFeatAtt(path_, line, n, 1), -1);
  }
  // A control feature carries no fields: writing leaves it, reading gives -1.
  ASSERT_EQ(qv_SetPathFeatAtt(path_, ctool, 0, 3), 0);
  // The write to the control feature returned 0 as well, so its status doesn't tell whether
  // anything was kept; reading back does.
  ASSERT_EQ(qv_GetPathFeatAtt(path_, ctool, 0, &v), 0);
  EXPECT_EQ(v, -1);
}

TEST_F(PathHandles, ReferencesReadAndWriteInTheirEncoding) {
  const int32_t line = Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  const int32_t ctool = Add(CTool(17));
  int32_t ref = 0, side = 0;
  ASSERT_EQ(qv_GetPathFeatRef(path_, line, &ref, &side), 0);
  EXPECT_EQ(ref, -9) << "the empty reference {-1, 11}";
  // The table shows the encoding: the first number times 20 plus the second, so {12, 1} reads 20 *
  // 12 + 1 = 241 and {7, 5} reads 145. A second number of 4 is the exception and reads as the bare
  // first one. The empty reference fits the rule too: -20 + 11 = -9.
  struct Case {
    GeoRef stored;
    int32_t reads;
  } reads[] = {{{12, 4}, 12}, {{12, 1}, 241}, {{3, 2}, 62}, {{7, 5}, 145}};
  for (const Case& c : reads) {
    // The reference is put into the stored record directly, so that reading is checked without
    // relying on the write function.
    CFeature f;
    ASSERT_TRUE(path_->get(line, f));
    f.u.std_feat.ref = c.stored;
    path_->put(line, f);
    ASSERT_EQ(qv_GetPathFeatRef(path_, line, &ref, &side), 0);
    EXPECT_EQ(ref, c.reads);
  }
  // Writing reverses the encoding: 62 is 3 * 20 + 2 and is stored as {3, 2}. The negative values
  // in the table are all stored as the empty reference.
  struct Write {
    int32_t value;
    GeoRef stored;
  } writes[] = {{241, {12, 1}}, {62, {3, 2}}, {-9, kNoGeoRef}, {-1, kNoGeoRef}, {-241, kNoGeoRef}};
  for (const Write& w : writes) {
    // The side is 0x1FE = 510, more than 8 bits hold, so it reads back as 0xFE = 254.
    ASSERT_EQ(qv_SetPathFeatRef(path_, line, w.value, 0x1FE), 0);
    CFeature f;
    ASSERT_TRUE(path_->get(line, f));
    EXPECT_EQ(f.u.std_feat.ref, w.stored) << w.value;
    ASSERT_EQ(qv_GetPathFeatRef(path_, line, &ref, &side), 0);
    EXPECT_EQ(side, 0xFE) << "the low 8 bits of the side";
  }
  // The last value written was -241. It reads back as -9, so which negative number was given is
  // not kept.
  ASSERT_EQ(qv_GetPathFeatRef(path_, line, &ref, &side), 0);
  EXPECT_EQ(ref, -9) << "what the empty reference reads writes it back";
  EXPECT_EQ(qv_GetPathFeatRef(path_, ctool, &ref, &side), -2);
}

// ---- Control features ----

TEST_F(PathHandles, ControlValuesByCode) {
  struct Case {
    int32_t code;
    std::vector<uint8_t> stored;  // bytes at the value area
    std::vector<uint8_t> reads;   // the record's first bytes
  };
  // Lays the doubles end to end as 8 bytes each, in the machine's own byte order, the form they
  // have in the record.
  const auto bytesOf = [](std::initializer_list<double> ds) {
    std::vector<uint8_t> out(ds.size() * 8);
    size_t k = 0;
    for (double d : ds) std::memcpy(out.data() + 8 * k++, &d, 8);
    return out;
  };
  const auto ints = [](int32_t a, int32_t b) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &a, 4);
    std::memcpy(out.data() + 4, &b, 4);
    return out;
  };
  // Two integers followed by a double, 4 + 4 + 8 = 16 bytes in all.
  std::vector<uint8_t> rpm = ints(2, 1);
  const std::vector<uint8_t> speed = bytesOf({1200});
  rpm.insert(rpm.end(), speed.begin(), speed.end());
  const std::vector<uint8_t> seven = ints(7, 0);
  // For most codes the bytes come back as stored. Code 5 has two rows because it does not always
  // do so: a stored 7 reads as 1 while a stored 3 reads as 3. Rows that read a single integer
  // compare its four bytes and no more.
  const Case cases[] = {
      {4, rpm, rpm},
      {53, rpm, rpm},
      {5, ints(7, 0), {1, 0, 0, 0}},
      {5, ints(3, 0), {3, 0, 0, 0}},
      {6, ints(9, 0), {9, 0, 0, 0}},
      {56, ints(4, 0), {4, 0, 0, 0}},
      {9, ints(11, 12), ints(11, 12)},
      {57, ints(5, 6), ints(5, 6)},
      {58, ints(8, 9), ints(8, 9)},
      {55, bytesOf({1.5, -0.5}), bytesOf({1.5, -0.5})},
      {17, bytesOf({85}), bytesOf({85})},
  };
  for (const Case& c : cases) {
    CFeature f = CTool(c.code);
    // Copied bytewise because the area starts at byte 42, which is no multiple of 4 or 8, so an
    // integer or a double can't be stored there through a plain pointer. The type must be set
    // first, which CTool has done.
    std::memcpy(Bytes(f) + kCToolValueAt, c.stored.data(), c.stored.size());
    const int32_t i = Add(f);
    int32_t code = -1;
    double pos[3];
    qv_CToolValue v;
    // Every byte is 0xEE, so any byte the call writes past its value shows. This also gives the
    // version field a meaningless number, which none of the codes in this table object to.
    std::memset(&v, 0xEE, sizeof v);
    ASSERT_EQ(qv_GetPathCTool(path_, i, &code, pos, &v), 0) << c.code;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(TPt3d(pos[0], pos[1], pos[2]), TPt3d(1.5, -2.5, 3.5));
    EXPECT_EQ(std::memcmp(v.bytes, c.reads.data(), c.reads.size()), 0) << c.code;
    // The probe lies beyond the value: byte 16 for codes that read 4 or 8 bytes, byte 24 for those
    // that read 16.
    EXPECT_EQ(v.bytes[c.reads.size() < 16 ? 16 : 24], 0xEE) << "nothing past the code's bytes, " << c.code;
    EXPECT_EQ(qv_GetPathCTool(path_, i, nullptr, nullptr, nullptr), 0);
  }
}

TEST_F(PathHandles, ASizeChangeRecordOfAnotherVersionIsRefused) {
  CFeature f = CTool(59);
  // The fields are packed without gaps: an integer at 0, a flag byte at 4 and doubles at 5 and 13,
  // 21 bytes in all. The doubles are unaligned, hence memcpy.
  uint8_t* area = Bytes(f) + kCToolValueAt;
  const int32_t value = 250;
  std::memcpy(area, &value, 4);
  area[4] = 1;
  const double first = 3.25, second = 7.5;
  std::memcpy(area + 5, &first, 8);
  std::memcpy(area + 13, &second, 8);
  const int32_t i = Add(f);
  // One version below and one above the accepted 1, so the check must be for equality and not for
  // a minimum.
  for (int32_t version : {0, 2}) {
    qv_CToolValue v;
    std::memset(&v, 0xEE, sizeof v);
    // The version is an input: the caller writes it into the record before the call to say which
    // layout it expects. It has to come after the fill, which would overwrite it.
    v.css.version = version;
    int32_t code = -1;
    double pos[3] = {kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(qv_GetPathCTool(path_, i, &code, pos, &v), -4) << version;
    // The refusal comes before any output is written: code, position and the rest of the record
    // all stay as they were.
    EXPECT_EQ(code, -1);
    EXPECT_EQ(pos[0], kUntouched);
    EXPECT_EQ(v.css.version, version);
    EXPECT_EQ(v.bytes[4], 0xEE);
  }
  qv_CToolValue v{};
  v.css.version = 1;
  // Code and position may be null for this record too, and the version is still looked at.
  ASSERT_EQ(qv_GetPathCTool(path_, i, nullptr, nullptr, &v), 0);
  EXPECT_EQ(v.css.value, 250);
  EXPECT_EQ(v.css.flag, 1);
  EXPECT_EQ(v.css.first, 3.25);
  EXPECT_EQ(v.css.second, 7.5);
}

// ---- Custom fields ----

class PathCustomFields : public PathHandles {
 protected:
  // Describes the block of PqProbe markers by parallel arrays, one entry per field: Depth covers
  // bytes 0 to 8, Count 8 to 12 and Beyond 12 to 20. With a 16-byte block the last one reaches
  // past the end, which the test relies on.
  void SetUp() override {
    PathHandles::SetUp();
    const char* names[] = {"Depth", "Count", "Beyond"};
    const int32_t types[] = {8, 4, 8};
    const int32_t offsets[] = {0, 8, 12};
    const int32_t lengths[] = {8, 4, 8};
    ASSERT_TRUE(CustomDataDescriptors::Set("PqProbe", 3, names, types, offsets, lengths));
  }
  void TearDown() override {
    // The descriptor was registered through static functions and doesn't belong to the path, so
    // deleting the path wouldn't remove it. Clearing it here keeps it from the tests that follow.
    CustomDataDescriptors::Clear("PqProbe");
    PathHandles::TearDown();
  }
};

TEST_F(PathCustomFields, FieldsInsideTheBlockOnly) {
  uint8_t block[16] = {};
  const double depth = 2.75;
  const int32_t count = 41;
  std::memcpy(block, &depth, 8);
  std::memcpy(block + 8, &count, 4);
  const int32_t marker = Add(Marker("PqProbe", 16, block));
  // A registered name but no data block, and next a full block under a name that was never
  // registered: both are needed before a field can be read.
  const int32_t bare = Add(Marker("PqProbe", 0, nullptr));
  const int32_t other = Add(Marker("PqOther", 16, block));
  const int32_t line = Add(Straight(kFeatLine, {0, 0, 0}, {1, 0, 0}));

  double d = 0;
  // Registered as Depth and asked for as depth; field names are matched without regard to case.
  ASSERT_EQ(qv_GetPathFeatCustomFieldData(path_, marker, "depth", &d), 0);
  EXPECT_EQ(d, 2.75);
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathFeatCustomFieldData(path_, marker, "COUNT", &n), 0);
  EXPECT_EQ(n, 41);
  int32_t type = 0, offset = 0, size = 0;
  ASSERT_EQ(qv_GetPathFeatCustomFieldInfo(path_, marker, "Count", &type, &offset, &size), 0);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(qv_GetPathFeatCustomFieldInfo(path_, marker, "Count", nullptr, nullptr, nullptr), 0);

  // "Beyond" ends at byte 20 of a 16-byte block; the others are not custom features with data or
  // not registered.
  struct Case {
    int32_t i;
    const char* field;
  } refused[] = {{marker, "Beyond"}, {marker, "Missing"}, {bare, "Depth"}, {other, "Depth"}, {line, "Depth"}};
  for (const Case& c : refused) {
    uint8_t buf[24];
    // The filler covers more than any field's size, so even a partial copy before the refusal
    // would be seen.
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_EQ(qv_GetPathFeatCustomFieldData(path_, c.i, c.field, buf), -1) << c.i << c.field;
    for (uint8_t b : buf) ASSERT_EQ(b, 0xAB) << "nothing copied, " << c.i << c.field;
  }
  EXPECT_EQ(qv_GetPathFeatCustomFieldInfo(path_, marker, "Missing", &type, &offset, &size), -1);
  EXPECT_EQ(qv_GetPathFeatCustomFieldInfo(path_, line, "Depth", &type, &offset, &size), -1);
}

// ---- Whole-path queries ----

TEST_F(PathHandles, EndPointsSkipFeaturesThatDoNotMove) {
  CFeature f;
  Add(CTool(17));
  Add(MakeDwellFeature(0, 1, f));
  // The initialiser sets element 0 alone and leaves the other two at 0, which is why the checks
  // below look at s[0] and e[0].
  double s[3] = {kUntouched}, e[3] = {kUntouched};
  // The path has features but none that moves, a different status from the -2 of an empty path. A
  // missing start gives -3, also when both ends are asked for; -4 appears when the end alone is
  // wanted, and asking for neither succeeds.
  EXPECT_EQ(qv_GetPathEndPts(path_, s, e), -3);
  EXPECT_EQ(qv_GetPathEndPts(path_, s, nullptr), -3);
  EXPECT_EQ(qv_GetPathEndPts(path_, nullptr, e), -4);
  EXPECT_EQ(qv_GetPathEndPts(path_, nullptr, nullptr), 0);
  EXPECT_EQ(s[0], kUntouched);
  EXPECT_EQ(e[0], kUntouched);

  Add(PointFeat({-1, -2, -3}));
  Add(Arc(0, 90, 1, 1, {0, 0, 0}));
  // A control feature after the arc must be passed over when looking for the end, just as the
  // control feature and the dwell before the point are when looking for the start. The end is then
  // the arc's, (0, 1, 0).
  Add(CTool(13));
  ASSERT_EQ(qv_GetPathEndPts(path_, s, e), 0);
  EXPECT_EQ(TPt3d(s[0], s[1], s[2]), TPt3d(-1, -2, -3)) << "a POINT starts the path";
  EXPECT_NEAR(e[0], 0, 1e-12);
  EXPECT_NEAR(e[1], 1, 1e-12);
}

TEST_F(PathHandles, BoxSmallestCornerFirst) {
  Add(Straight(kFeatLine, {0, 0, 0}, {3, 4, -1}));
  Add(Straight(kFeatLine, {3, 4, -1}, {-2, 1, 5}));
  double box[6];
  ASSERT_EQ(qv_GetPathBBox(path_, box), 0);
  // The end points are (0, 0, 0), (3, 4, -1) and (-2, 1, 5). No single one of them is a corner of
  // the box, so each axis has to be worked out by itself.
  const double expect[6] = {-2, 0, -1, 3, 4, 5};
  // The stored box is widened by the tolerance on every side.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], expect[k], 1e-3) << k;
  // The comparison above allows an error either way; these two make sure the box isn't smaller
  // than the path, since the tolerance may only widen it.
  EXPECT_LT(box[0], -2 + 1e-12);
  EXPECT_GT(box[3], 3 - 1e-12);
}

TEST_F(PathHandles, DirectionOfClosedPaths) {
  // The corners are given without repeating the first. The rectangle is walked both ways, and the
  // triangle lies away from the origin; its signed area is +2, hence counter-clockwise.
  struct Case {
    std::vector<TPt3d> corners;
    int32_t ccw;
  } cases[] = {
      {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 1},
      {{{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}, 0},
      {{{5, 5, 0}, {4, 7, 0}, {3, 5, 0}}, 1},
  };
  for (const Case& c : cases) {
    qv_PathClear(path_);
    // The modulo joins the last corner to the first, which closes the path.
    for (size_t k = 0; k < c.corners.size(); ++k)
      Add(Straight(kFeatLine, c.corners[k], c.corners[(k + 1) % c.corners.size()]));
    // Neither 0 nor 1, so an answer that was never written fails the comparison.
    int32_t ccw = 7;
    ASSERT_EQ(qv_GetPathDirection(path_, &ccw), 0);
    EXPECT_EQ(ccw, c.ccw);
  }
  // A full circle each way.
  for (int32_t dir : {0, 1}) {
    qv_PathClear(path_);
    // Start and end coincide, so the end points say nothing about the sense of travel and the
    // answer has to come from the arc's direction flag.
    Add(MakeArcFeature({2, 0, 0}, {2, 0, 0}, {0, 0, 0}, 2, dir));
    int32_t ccw = 7;
    ASSERT_EQ(qv_GetPathDirection(path_, &ccw), 0);
    EXPECT_EQ(ccw, dir);
  }
}

}  // namespace
