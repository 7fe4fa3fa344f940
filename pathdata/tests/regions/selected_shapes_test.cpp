/*
 * Checks that selected lines, arcs, curves and points are traced into shape records, and that
 * those records keep their meaning through encoding, storing, reloading and validity tests.
 * Geometry is drawn and joined through points, Build selects some of it and runs the tracer, and
 * ExpectConsistent evaluates the returned parameters on the end entities to see that they give the
 * returned points. Selection flags, the selection list, service hooks and the operation coordinate
 * system are global state, so the fixture or the test that changes them puts them back. Joins come
 * before tracing, because chains are followed through shared points and not through equal
 * coordinates.
 */
#include "pathdata/regions/selected_shapes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "platform/memory.h"
#include "pathdata/tests/wg_test_support.h"

namespace {

// The bytes are copied out before use, so the three values need not sit at an address aligned for
// double.
TPt3d P3(const double* v) {
  double d[3];
  std::memcpy(d, v, sizeof d);
  return TPt3d{d[0], d[1], d[2]};
}

// The tolerance holds for each axis separately, not for the distance between the points.
void ExpectNear(const TPt3d& a, const TPt3d& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Pins the byte layout by encoding a record and reading single fields back at fixed offsets. A
// change that moves a field fails here, even when encoding and decoding still agree with each
// other.
TEST(ShapeRecord, FieldsSitAtTheirStoredOffsets) {
  trShapeRec r = EmptyShapeRec();
  r.sideCode = 2;
  r.firstGeo = MakeGeoRef(7, kGeoLine);
  r.lastGeo = MakeGeoRef(3, kGeoCircle);
  r.nextGeo = MakeGeoRef(9, kGeoPoint);
  r.paramsValid[0] = r.paramsValid[3] = 1;
  r.startParam = 0.25;
  r.markEndParam = -1.5;
  r.startPt[1] = 4.5;
  r.markEndPt[2] = 8;
  r.endsOnFirst = 1;
  r.direction = 0x01020304;
  r.forward = 1;
  r.markCode = 3;
  uint8_t b[kShapeRecSize];
  EncodeShapeRec(r, b);
  // Puts the value together from its lowest byte up, so the stored order is fixed whatever the
  // host uses. The top byte is widened to uint32_t first, because shifting it by 24 as an int
  // could run into the sign bit.
  auto i32 = [&](size_t o) { return int32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24); };
  // Runs from byte 7 down to byte 0, so the byte at the lowest offset ends up lowest in v. The
  // bits are then copied into a double, not converted.
  auto f64 = [&](size_t o) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[o + size_t(i)];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  };
  EXPECT_EQ(i32(0), 2);
  EXPECT_EQ(i32(4), 7);
  EXPECT_EQ(i32(8), kGeoLine);
  EXPECT_EQ(i32(12), 3);
  EXPECT_EQ(i32(20), 9);
  // The four validity flags take one byte each from 28 to 31; checking the first and the last
  // fixes both ends of the array.
  EXPECT_EQ(b[28], 1);
  EXPECT_EQ(b[31], 1);
  EXPECT_EQ(f64(32), 0.25);
  EXPECT_EQ(f64(56), -1.5);
  // Index 1 at offset 72 means startPt begins at 64. Index 2 of markEndPt at 152 puts its start at
  // 136, which leaves 48 bytes between the two for two more points of 24 bytes, and ends the
  // points at 160.
  EXPECT_EQ(f64(72), 4.5);
  EXPECT_EQ(f64(152), 8);
  EXPECT_EQ(b[160], 1);
  // The one-byte field at 160 is followed directly by this integer, so the stored record has no
  // padding here and the offset is odd.
  EXPECT_EQ(i32(161), 0x01020304);
  EXPECT_EQ(b[197], 1);
  EXPECT_EQ(i32(198), 3);
  trShapeRec back;
  ASSERT_TRUE(DecodeShapeRec(b, sizeof b, back));
  // Compares the whole record, so the fields this test never set must also come back with the
  // values EmptyShapeRec gave them.
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  trShapeRec untouched = EmptyShapeRec();
  // A buffer one byte short is refused. The bytes do hold a valid first entity, so the check after
  // this would show a partly filled output.
  EXPECT_FALSE(DecodeShapeRec(b, sizeof b - 1, untouched));
  EXPECT_EQ(untouched.firstGeo, kNoGeoRef);
}

// A shape list is a handle whose size alone gives the number of records, which is why changing the
// size changes the count.
TEST(ShapeRecord, ListsHoldWholeRecords) {
  std::vector<trShapeRec> recs(3, EmptyShapeRec());
  for (int i = 0; i < 3; ++i) recs[size_t(i)].firstGeo = MakeGeoRef(i + 1, kGeoLine);
  Handle h = NewShapeList(recs);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ShapeListCount(h), 3);
  trShapeRec r;
  // Valid indexes here are 0 to 2; both the count itself and a negative index are refused.
  EXPECT_FALSE(GetShapeListRec(h, 3, r));
  EXPECT_FALSE(GetShapeListRec(h, -1, r));
  ASSERT_TRUE(GetShapeListRec(h, 2, r));
  EXPECT_EQ(r.firstGeo, MakeGeoRef(3, kGeoLine));
  SetHandleSize(h, 2 * kShapeRecSize + 10);  // a torn tail is no record
  EXPECT_EQ(ShapeListRecords(h).size(), 2u);
  DisposeHandle(h);
  // An empty list is a null handle and not an empty block, and counting a null handle gives 0, so
  // the two calls agree on what empty means.
  EXPECT_EQ(NewShapeList({}), nullptr);
  EXPECT_EQ(ShapeListCount(nullptr), 0);
}

// Fixture for tests on real geometry. Its helpers create entities, join them and read them back in
// the one coordinate system held in cs_.
class Shapes : public wgtest::CurveDocTest {
 protected:
  void SetUp() override {
    wgtest::CurveDocTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // tested here before going on with a document that may not be ready.
    if (HasFatalFailure()) return;
    // Entities are made in the current CS; shapes are read in the operation CS.
    savedOpCS_ = GetCurOpCS();
    SetCurOpCS(uint16_t(GetCurCS()));
    cs_ = int16_t(GetCurOpCS());
  }
  void TearDown() override {
    // Hooks are cleared here even though some tests clear them too: a failed ASSERT leaves a test
    // early, and its hooks would otherwise act on the next test.
    SetShapeServiceHooks({});
    SetCurOpCS(savedOpCS_);
    wgtest::CurveDocTest::TearDown();
  }

  GeoRef Circle(double cx, double cy, double r, uint32_t dir) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.radius = r;
    c.dir = dir;
    // The connections are set to kNoGeoRef one by one, so the circle starts unjoined without
    // relying on what a zeroed reference means.
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  // Quadratic Bezier through three control points.
  GeoRef Curve(TPt3d a, TPt3d b, TPt3d c, bool closed = false) {
    StoredSpline s;
    s.degree = 2;
    s.flags = closed ? kCurveClosed : 0;
    // The second numbers of the knots add up to 4, which is 3 control points plus degree 2 minus
    // 1. The square below follows the same count: 5 points plus degree 1 minus 1 gives its 5
    // knots.
    s.knots = {{0, 2}, {1, 2}};
    s.ctrl = {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}, {c.x, c.y, c.z, 1}};
    return MakeGeoRef(CreateCurve(wg_, s), kGeoCurve);
  }
  // A closed curve: four straight spans round the square (0,0)-(1,1), degree 1.
  GeoRef SquareCurve() {
    StoredSpline s;
    s.degree = 1;
    s.flags = kCurveClosed;
    for (int i = 0; i <= 4; ++i) s.knots.push_back({double(i), 1});
    // The first corner is repeated as the last control point, so the curve closes in its geometry
    // as well as by its flag.
    s.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
    return MakeGeoRef(CreateCurve(wg_, s), kGeoCurve);
  }
  // A failed ASSERT in this helper leaves only the helper; the test is marked as failed but runs
  // on.
  void JoinAt(const GeoRef& a, const GeoRef& b, const GeoRef& p) {
    ASSERT_TRUE(JoinEntitiesAtPoint(a, b, p, false));
  }
  // The free end of an open chain: a point joined to one entity only.
  void EndAt(const GeoRef& e, const GeoRef& p) {
    // A chain end has no second entity to hand to JoinEntitiesAtPoint, so the entity is joined to
    // the point and the point's references are then set to that single entity.
    JoinEntityToPoint(p, e, false);
    SetPointRefs(p, e);
  }
  // Reads the stored record, changes one field and writes it back, so joins already made on the
  // arc are kept. Call it after joining.
  void SetArcDir(const GeoRef& arc, uint32_t dir) {
    trCircle c;
    ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
    c.dir = dir;
    ASSERT_TRUE(PutCircleRecord(arc.slot, false, c));
  }
  TPt3d Pos(const GeoRef& p) {
    // EXPECT is used because ASSERT cannot leave a function that returns a value. The zeros keep
    // the result defined when the read fails.
    double v[3] = {0, 0, 0};
    EXPECT_TRUE(GetGeoStartInCS(p, cs_, v));
    return P3(v);
  }
  TPt3d At(const GeoRef& e, double t) {
    TPt3d p;
    EXPECT_TRUE(EvalGeoPointAt(e, t, cs_, p));
    return p;
  }
  void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) SetGeoSelected(r, true, false);
  }
  // Runs one trace and checks what must hold for any selection: the returned count equals the
  // number of whole records, the handle is null exactly when there are none, and the selected
  // entities are still flagged afterwards. The caller of the builder owns the handle, so the
  // records are copied out before it is disposed.
  std::vector<trShapeRec> Build(const std::vector<GeoRef>& sel, const ShapeTraceFlags& f) {
    Select(sel);
    Handle h = nullptr;
    const int16_t n = BuildShapesFromRefs(sel, f, &h);
    std::vector<trShapeRec> out = ShapeListRecords(h);
    EXPECT_EQ(size_t(n), out.size());
    EXPECT_EQ(h == nullptr, n == 0);
    if (h) DisposeHandle(h);
    for (const GeoRef& r : sel) EXPECT_TRUE(IsGeoSelected(r, false)) << r.type << ":" << r.slot;
    // Flags are cleared again so that a second Build in the same test starts from its own
    // selection only.
    for (const GeoRef& r : sel) SetGeoSelected(r, false, false);
    return out;
  }
  // The record's points lie on its end entities at its parameters.
  void ExpectConsistent(const trShapeRec& r) {
    ExpectNear(At(r.firstGeo, r.startParam), P3(r.startPt), 1e-6);
    ExpectNear(At(r.lastGeo, r.endParam), P3(r.endPt), 1e-6);
    // The braces make a copy, so EXPECT_EQ takes its reference to that copy and not to the field
    // inside the record.
    EXPECT_EQ(double{r.markStartParam}, double{r.startParam});
    EXPECT_EQ(double{r.markEndParam}, double{r.endParam});
    EXPECT_EQ(std::memcmp(r.markStartPt, r.startPt, sizeof r.startPt), 0);
    EXPECT_EQ(int32_t{r.markCode}, 2);
    EXPECT_EQ(int32_t{r.sideCode}, 0);
    for (uint8_t b : r.paramsValid) EXPECT_EQ(b, 1);
    EXPECT_TRUE(IsShapeValid(r, true));
  }

  // Square (0,0)-(2,2): lines_[i] from corner i to corner i+1, joined through pts_[i] at
  // corner i+1.
  void Square() {
    const double c[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    // All lines are made before the first join, because the last join wraps round: for i = 3, (i +
    // 1) % 4 is 0, so lines_[3] is joined to lines_[0] at (0,0).
    for (int i = 0; i < 4; ++i) lines_[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) {
      pts_[i] = Point(c[i + 1][0], c[i + 1][1]);
      JoinAt(lines_[i], lines_[(i + 1) % 4], pts_[i]);
    }
  }
  // Open chain (0,0)-(1,0)-(2,1)-(3,1): chain_[0..2] with ends_[0..3] at the vertices.
  void OpenChain() {
    const double c[4][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (int i = 0; i < 3; ++i) chain_[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) ends_[i] = Point(c[i][0], c[i][1]);
    EndAt(chain_[0], ends_[0]);
    JoinAt(chain_[0], chain_[1], ends_[1]);
    JoinAt(chain_[1], chain_[2], ends_[2]);
    EndAt(chain_[2], ends_[3]);
  }

  int16_t cs_ = 0;
  uint16_t savedOpCS_ = 0;
  GeoRef lines_[4], pts_[4], chain_[3], ends_[4];
};

// Relies on the defaults of ShapeTraceFlags: closed shapes wanted, open ones not. Tests that want
// no closed shapes must clear closedWanted themselves.
ShapeTraceFlags ClosedOnly() { return ShapeTraceFlags{}; }
ShapeTraceFlags ClosedAndOpen() {
  ShapeTraceFlags f;
  f.openWanted = true;
  return f;
}

TEST_F(Shapes, EveryEntityOfAClosedLoopGivesOneShape) {
  Square();
  // Selected out of order: the loop's lowest entity starts the shape when only closed shapes are
  // wanted, the first selected one when open shapes are wanted too.
  const std::vector<GeoRef> sel = {lines_[2], lines_[0], lines_[3], lines_[1]};
  struct Case {
    ShapeTraceFlags flags;
    GeoRef first;
  } cases[] = {{ClosedOnly(), lines_[0]}, {ClosedAndOpen(), lines_[2]}};
  for (const Case& c : cases) {
    const std::vector<trShapeRec> shapes = Build(sel, c.flags);
    ASSERT_EQ(shapes.size(), 1u);
    const trShapeRec& r = shapes[0];
    EXPECT_EQ(r.firstGeo, c.first);
    EXPECT_EQ(r.lastGeo, c.first);
    // The first and last entity are the same, yet this is 0: the shape leaves the line and comes
    // back to it. A lone circle or line, which is never left, has 1. Lathe handling, tested
    // further down, changes this for loops.
    EXPECT_EQ(r.endsOnFirst, 0);
    EXPECT_EQ(int32_t{r.direction}, 0);
    EXPECT_EQ(r.nextGeo, GetGeoConnect(c.first, 2));
    EXPECT_EQ(r.forward, 1);
    // The middle of the first line.
    ExpectNear(P3(r.startPt), (At(c.first, 0) + At(c.first, 1)) * 0.5);
    ExpectNear(P3(r.endPt), P3(r.startPt));
    EXPECT_NEAR(r.startParam, 0.5, 1e-12);
    ExpectConsistent(r);
  }
}

TEST_F(Shapes, TheSelectionListGivesTheOrderAndKeepsItsFlags) {
  Square();
  OpenChain();
  CSelectList& list = GetGeoSelectList();
  list.Clear(false);
  const int32_t savedMode = GetGeoSelectionMode();
  // An entry keeps the mode that was set when it was added. The first two entries get mode 1 and
  // lines_[1] gets mode 3, and putting the old mode back afterwards does not change them.
  SetGeoSelectionMode(1);
  list.Add(chain_[2], false);
  list.Add(lines_[2], false);
  SetGeoSelectionMode(3);
  list.Add(lines_[1], false);
  SetGeoSelectionMode(savedMode);
  Handle h = nullptr;
  // The flags are, in order: closed wanted, open wanted, vertex start, lathe handling, first
  // reference of a point first, start at selection, mode 3 only, stock box. Three entries give two
  // shapes, since lines_[1] lies on the loop already traced from lines_[2].
  ASSERT_EQ(BuildSelectedShapes(&h, true, true, false, false, true, false, false, false), 2);
  std::vector<trShapeRec> shapes = ShapeListRecords(h);
  DisposeHandle(h);
  EXPECT_EQ(shapes[0].firstGeo, chain_[0]);  // the open chain came first
  EXPECT_EQ(shapes[1].firstGeo, lines_[2]);  // the loop from its first entry, not from lines_[1]
  for (const GeoRef& r : {chain_[2], lines_[2], lines_[1]}) EXPECT_TRUE(IsGeoSelected(r, false));
  // This line is part of the traced loop but was never selected, so tracing must not leave a flag
  // on it.
  EXPECT_FALSE(IsGeoSelected(lines_[0], false));
  // Mode 3 only: the loop, from the entry of that mode.
  ASSERT_EQ(BuildSelectedShapes(&h, true, true, false, false, true, false, true, false), 1);
  shapes = ShapeListRecords(h);
  DisposeHandle(h);
  EXPECT_EQ(shapes[0].firstGeo, lines_[1]);
  h = reinterpret_cast<Handle>(&h);  // neither kind wanted: the handle is set to null
  EXPECT_EQ(BuildSelectedShapes(&h, false, false, false, false, true, false, false, false), 0);
  EXPECT_EQ(h, nullptr);
  // Building reads the list without using it up; all three entries are still there after three
  // calls.
  EXPECT_EQ(list.Count(), 3);
  list.Clear(false);
}

TEST_F(Shapes, VertexStartBeginsAtTheStartJoinAndEndsOnTheEntityBefore) {
  Square();
  ShapeTraceFlags f;
  f.vertexStart = true;
  const std::vector<trShapeRec> shapes = Build({lines_[3], lines_[1]}, f);
  ASSERT_EQ(shapes.size(), 1u);
  const trShapeRec& r = shapes[0];
  // Neither selected line is the first entity: with only closed shapes wanted, the loop starts on
  // its lowest entity, here lines_[0].
  EXPECT_EQ(r.firstGeo, lines_[0]);
  const GeoRef start = GetGeoConnect(lines_[0], 1);
  ExpectNear(P3(r.startPt), Pos(start));
  // The expected last entity is looked up as the neighbour across the start point, so the test
  // need not know which corner is connection 1. Starting at a corner means the first line is
  // travelled whole and is not needed again at the end.
  EXPECT_EQ(r.lastGeo, NextConnectedGeo(lines_[0], start));
  EXPECT_NE(r.lastGeo, r.firstGeo);
  EXPECT_EQ(r.endsOnFirst, 0);
  ExpectConsistent(r);
}

bool gLathePart() { return true; }

TEST_F(Shapes, OnALatheALoopEndsOnItsFirstEntityWhenLatheHandlingIsAsked) {
  Square();
  ShapeServiceHooks hooks;
  hooks.isLathePart = gLathePart;
  SetShapeServiceHooks(hooks);
  ASSERT_TRUE(ShapeLatheMode());
  // The first row has all that is needed for endsOnFirst to be 1: open shapes wanted, lathe
  // handling asked and no vertex start. Each later row changes one of these and gets 0.
  struct Case {
    bool open, lathe, vertex;
    int endsOnFirst;
  } cases[] = {{true, true, false, 1}, {false, true, false, 0}, {true, false, false, 0},
               {true, true, true, 0}};
  for (const Case& c : cases) {
    ShapeTraceFlags f;
    f.openWanted = c.open;
    f.latheHandling = c.lathe;
    f.vertexStart = c.vertex;
    const std::vector<trShapeRec> shapes = Build({lines_[1]}, f);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].endsOnFirst, c.endsOnFirst) << c.open << c.lathe << c.vertex;
    EXPECT_TRUE(IsShapeValid(shapes[0], true));
  }
  SetShapeServiceHooks({});
  EXPECT_FALSE(ShapeLatheMode());
}

TEST_F(Shapes, ALoneCircleRunsRoundFromItsTop) {
  const GeoRef c = Circle(3, 1, 2, 0);
  std::vector<trShapeRec> shapes = Build({c}, ClosedOnly());
  ASSERT_EQ(shapes.size(), 1u);
  const trShapeRec& r = shapes[0];
  // The top is the centre (3,1) moved up by the radius 2, which gives (3,3).
  ExpectNear(P3(r.startPt), {3, 3, 0});
  ExpectNear(P3(r.endPt), {3, 3, 0});
  EXPECT_EQ(r.endsOnFirst, 1);
  // An unjoined circle has no point to leave through, so there is no next entity.
  EXPECT_EQ(r.nextGeo, kNoGeoRef);
  EXPECT_EQ(int32_t{r.direction}, 0);
  EXPECT_EQ(r.forward, 1);
  // A full circle starts at centre + radius along X, counter-clockwise: the top is a quarter.
  EXPECT_NEAR(r.startParam, 0.25, 1e-12);
  EXPECT_NEAR(r.endParam, 0.25, 1e-12);
  ExpectConsistent(r);
  ShapeTraceFlags openOnly;
  openOnly.closedWanted = false;
  openOnly.openWanted = true;
  // A full circle counts as a closed shape, so asking for open shapes alone gives nothing.
  EXPECT_TRUE(Build({c}, openOnly).empty());
  ShapeTraceFlags none;
  none.closedWanted = false;
  EXPECT_TRUE(Build({c}, none).empty());
}

TEST_F(Shapes, AnOpenChainRunsFromTheEndBeyondTheSeedsStart) {
  OpenChain();
  // For the middle line the trace first backs up past ends_[1] to the free end ends_[0], then runs
  // forward to ends_[3]. Starting at the selection skips the backing up. For the point ends_[1]
  // the seed is chain_[0] and the run goes towards ends_[0], so without that flag it begins at the
  // far end, ends_[3].
  struct Case {
    const char* name;
    GeoRef select;
    bool atSelection;
    GeoRef first, last;
    GeoRef startAt, endAt;
  } cases[] = {
      {"middle line", chain_[1], false, chain_[0], chain_[2], ends_[0], ends_[3]},
      {"middle line, start at selection", chain_[1], true, chain_[1], chain_[2], ends_[1], ends_[3]},
      {"last line", chain_[2], false, chain_[0], chain_[2], ends_[0], ends_[3]},
      // A point: its first reference is the seed, and the shape starts beyond the point.
      {"inner point", ends_[1], false, chain_[2], chain_[0], ends_[3], ends_[0]},
      {"inner point, start at selection", ends_[1], true, chain_[0], chain_[0], ends_[1], ends_[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeTraceFlags f = ClosedAndOpen();
    f.startAtSelection = c.atSelection;
    const std::vector<trShapeRec> shapes = Build({c.select}, f);
    ASSERT_EQ(shapes.size(), 1u);
    const trShapeRec& r = shapes[0];
    EXPECT_EQ(r.firstGeo, c.first);
    EXPECT_EQ(r.lastGeo, c.last);
    ExpectNear(P3(r.startPt), Pos(c.startAt));
    ExpectNear(P3(r.endPt), Pos(c.endAt));
    EXPECT_EQ(r.endsOnFirst, r.firstGeo == r.lastGeo ? 1 : 0);
    // Travel leaves the first entity through nextGeo.
    EXPECT_EQ(r.nextGeo, GetGeoConnect(r.firstGeo, 1) == c.startAt ? GetGeoConnect(r.firstGeo, 2)
                                                                    : GetGeoConnect(r.firstGeo, 1));
    // Here direction tells how the first line is travelled: 0 when the shape enters at connection
    // 1, 1 when it enters at the other end.
    EXPECT_EQ(int32_t{r.direction}, GetGeoConnect(r.firstGeo, 1) == c.startAt ? 0 : 1);
    ExpectConsistent(r);
  }
}

TEST_F(Shapes, AnOpenChainBuildsNothingWhenOnlyClosedShapesAreWanted) {
  OpenChain();
  EXPECT_TRUE(Build({chain_[0], chain_[1], chain_[2]}, ClosedOnly()).empty());
  // One shape for the whole chain however many of its entities are selected.
  EXPECT_EQ(Build({chain_[2], ends_[2], chain_[0]}, ClosedAndOpen()).size(), 1u);
}

TEST_F(Shapes, ALoopWithASpurEndingOnItGivesTwoShapes) {
  Square();
  // The spur ends at the loop's corner (2,0) on a point of its own.
  const GeoRef s1 = Line(2, 0, 3, -1), s2 = Line(3, -1, 4, -1);
  // q0 has the same coordinates as pts_[0] but is another point. Chains follow joins, so the spur
  // does not turn the corner into a branch and stays a shape of its own.
  const GeoRef q0 = Point(2, 0), q1 = Point(3, -1), q2 = Point(4, -1);
  EndAt(s1, q0);
  JoinAt(s1, s2, q1);
  EndAt(s2, q2);
  const std::vector<GeoRef> all = {lines_[0], lines_[1], lines_[2], lines_[3], s1, s2};
  std::vector<trShapeRec> shapes = Build(all, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].firstGeo, lines_[0]);
  EXPECT_EQ(shapes[0].lastGeo, lines_[0]);
  EXPECT_EQ(shapes[1].firstGeo, s1);
  EXPECT_EQ(shapes[1].lastGeo, s2);
  ExpectNear(P3(shapes[1].startPt), {2, 0, 0});
  ExpectNear(P3(shapes[1].endPt), {4, -1, 0});
  for (const trShapeRec& r : shapes) ExpectConsistent(r);
  shapes = Build(all, ClosedOnly());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].firstGeo, lines_[0]);
}

TEST_F(Shapes, MixedLinesArcsAndCurvesMakeOneLoop) {
  // (0,0) -> (4,0), a half circle round (4,1) up to (4,2), back to (0,2), a curve down to (0,0).
  const GeoRef l1 = Line(0, 0, 4, 0), l2 = Line(4, 2, 0, 2);
  const GeoRef arc = Circle(4, 1, 1, 1);
  const GeoRef k = Curve({0, 2, 0}, {-1, 1, 0}, {0, 0, 0});
  const GeoRef p1 = Point(4, 0), p2 = Point(4, 2), p3 = Point(0, 2), p0 = Point(0, 0);
  JoinAt(l1, arc, p1);
  JoinAt(arc, l2, p2);
  JoinAt(l2, k, p3);
  JoinAt(k, l1, p0);
  // Written again after the joins, so the midpoint check that follows does not depend on what
  // joining left in the direction field.
  SetArcDir(arc, 1);
  ExpectNear(At(arc, 0.5), {5, 1, 0});
  // At half way a quadratic Bezier weighs its control points 1/4, 1/2, 1/4: x is 0.5 * -1 = -0.5
  // and y is 0.25 * 2 + 0.5 * 1 = 1.
  ExpectNear(At(k, 0.5), {-0.5, 1, 0});
  // Closed only, selected from the curve: the loop starts on the line of lowest slot.
  std::vector<trShapeRec> shapes = Build({k, arc, l2}, ClosedOnly());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].firstGeo, l1);
  ExpectNear(P3(shapes[0].startPt), {2, 0, 0});
  ExpectConsistent(shapes[0]);
  // With open shapes wanted, a loop selected at the arc starts at the arc's middle and keeps the
  // arc's direction; at the curve, at the middle of its parameter range.
  shapes = Build({arc, k}, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].firstGeo, arc);
  ExpectNear(P3(shapes[0].startPt), {5, 1, 0});
  EXPECT_NEAR(shapes[0].startParam, 0.5, 1e-9);
  // On an arc this field carries the arc's own direction value, 1 here, while on a line it tells
  // the sense of travel.
  EXPECT_EQ(int32_t{shapes[0].direction}, 1);
  EXPECT_EQ(shapes[0].forward, 0);
  ExpectConsistent(shapes[0]);
  shapes = Build({k}, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].firstGeo, k);
  double t0, t1;
  // The range is read from the stored curve, so the expected middle holds for whatever range the
  // curve has.
  ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
  EXPECT_NEAR(shapes[0].startParam, (t0 + t1) / 2, 1e-12);
  ExpectConsistent(shapes[0]);
}

TEST_F(Shapes, LoneCurvesAndLines) {
  const GeoRef open = Curve({0, 0, 0}, {1, 1, 0}, {2, 0, 0});
  const GeoRef closed = SquareCurve();
  const GeoRef line = Line(5, 5, 6, 5);
  ShapeTraceFlags both = ClosedAndOpen();
  // Shapes come out in the order of the selection, which is what lets the checks below use indexes
  // 0, 1 and 2.
  std::vector<trShapeRec> shapes = Build({open, closed, line}, both);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(double{shapes[0].startParam}, 0);
  EXPECT_EQ(double{shapes[0].endParam}, 1);
  ExpectNear(P3(shapes[0].endPt), {2, 0, 0});
  EXPECT_EQ(int32_t{shapes[0].direction}, 0);
  ExpectNear(P3(shapes[1].startPt), P3(shapes[1].endPt));
  ExpectNear(P3(shapes[2].startPt), {5, 5, 0});
  ExpectNear(P3(shapes[2].endPt), {6, 5, 0});
  for (const trShapeRec& r : shapes) {
    EXPECT_EQ(r.endsOnFirst, 1);
    ExpectConsistent(r);
  }
  // Only the closed curve is closed; an unjoined line is not even tried for closed shapes.
  shapes = Build({open, closed, line}, ClosedOnly());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].firstGeo, closed);
}

bool gStockBox(int16_t, CBox3d* box) {
  box->max = {10, 10, 10};
  box->min = {0, 0, 0};
  return true;
}

// Returns false and leaves the box unfilled, so the tracer has to go by the result and not by the
// contents of the box.
bool gNoStockBox(int16_t, CBox3d*) { return false; }

TEST_F(Shapes, ALoneLineIsRefittedToTheStockBoxWhenThereIsOne) {
  const GeoRef across = Line(2, 5, 3, 5);
  // The line is refitted only when the flag is set, a hook is installed and the hook reports a
  // box. Each of the last three rows lacks one of these and keeps the drawn ends.
  struct Case {
    bool (*box)(int16_t, CBox3d*);
    bool flag;
    TPt3d start, end;
  } cases[] = {{gStockBox, true, {0, 5, 0}, {10, 5, 0}},
               {gStockBox, false, {2, 5, 0}, {3, 5, 0}},
               {gNoStockBox, true, {2, 5, 0}, {3, 5, 0}},
               {nullptr, true, {2, 5, 0}, {3, 5, 0}}};
  for (const Case& c : cases) {
    ShapeServiceHooks hooks;
    hooks.stockBoxOfCS = c.box;
    SetShapeServiceHooks(hooks);
    ShapeTraceFlags f = ClosedAndOpen();
    f.stockBox = c.flag;
    std::vector<trShapeRec> shapes = Build({across}, f);
    ASSERT_EQ(shapes.size(), 1u);
    ExpectNear(P3(shapes[0].startPt), c.start);
    ExpectNear(P3(shapes[0].endPt), c.end);
    // The line runs from x = 2 to x = 3, so its parameter is x - 2. Refitted to the box from 0 to
    // 10 it gets -2 and 8: parameters of a shape may lie outside 0 to 1.
    EXPECT_NEAR(shapes[0].startParam, c.start.x - 2, 1e-12);
    EXPECT_NEAR(shapes[0].endParam, c.end.x - 2, 1e-12);
  }
}

TEST_F(Shapes, PointsWithoutEntitiesBuildNothingAndLoseTheirFlag) {
  const GeoRef p = Point(1, 1);
  trPoint rec;
  ASSERT_TRUE(GetPointRecord(p.slot, false, rec));
  rec.joined = 1;  // a damaged join: the flag without entities
  ASSERT_TRUE(PutPointRecord(p.slot, false, rec));
  SetGeoSelected(p, true, false);
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = p;
  // TraceShape is called directly because Build expects selected entities to keep their flags,
  // while here the trace has to drop the flag of a point that leads nowhere.
  EXPECT_FALSE(TraceShape(r, ClosedAndOpen()));
  EXPECT_FALSE(IsGeoSelected(p, false));
}

TEST_F(Shapes, TwoLinesJoinedAtOnePointGiveTheSeedFromTheJoin) {
  // Neither line has its other end joined: the seed alone, travelled from the join to its free
  // end.
  const GeoRef a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1);
  const GeoRef p = Point(1, 0);
  JoinAt(a, b, p);
  // Line b shares the point p but does not become part of the shape, and a is travelled against
  // the way it was drawn, from (1,0) to (0,0).
  const std::vector<trShapeRec> shapes = Build({a}, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 1u);
  const trShapeRec& r = shapes[0];
  EXPECT_EQ(r.firstGeo, a);
  EXPECT_EQ(r.lastGeo, a);
  EXPECT_EQ(r.endsOnFirst, 1);
  ExpectNear(P3(r.startPt), {1, 0, 0});
  ExpectNear(P3(r.endPt), {0, 0, 0});
  ExpectConsistent(r);
}

TEST_F(Shapes, ACircleClosedOnItselfThroughOnePoint) {
  const GeoRef c = Circle(0, 0, 1, 1);
  const GeoRef p = Point(1, 0);
  // Joining the circle to p twice fills both of its connections with the same point, which the two
  // assertions below confirm before tracing.
  JoinEntityToPoint(p, c, false);
  JoinEntityToPoint(p, c, false);
  SetPointRefs(p, c);
  SetArcDir(c, 1);
  ASSERT_EQ(GetGeoConnect(c, 1), p);
  ASSERT_EQ(GetGeoConnect(c, 2), p);
  ShapeTraceFlags f;
  f.vertexStart = true;
  std::vector<trShapeRec> shapes = Build({c}, f);
  ASSERT_EQ(shapes.size(), 1u);
  ExpectNear(P3(shapes[0].startPt), {1, 0, 0});
  EXPECT_EQ(shapes[0].endsOnFirst, 1);
  // Without a vertex start the join does not decide the start point: the shape begins at the top
  // (0,1), as for an unjoined circle.
  shapes = Build({c}, ClosedOnly());
  ASSERT_EQ(shapes.size(), 1u);
  ExpectNear(P3(shapes[0].startPt), {0, 1, 0});
}

TEST_F(Shapes, StoredShapesGoStaleWhenTheChainBreaks) {
  Square();
  OpenChain();
  std::vector<trShapeRec> shapes = Build({lines_[0], chain_[1]}, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 2u);
  for (const trShapeRec& r : shapes) EXPECT_TRUE(IsShapeValid(r, false));
  trShapeRec wrong = shapes[1];
  wrong.endsOnFirst = 1;  // claims to end on its first entity, but the chain has three
  EXPECT_FALSE(IsShapeValid(wrong, false));
  trShapeRec off = shapes[1];
  off.startPt[1] += 0.5;
  // With true the stored points are compared with the geometry, so a shift of 0.5 is noticed; with
  // false only the entities and their chain are checked, and the same record passes.
  EXPECT_FALSE(IsShapeValid(off, true));
  EXPECT_TRUE(IsShapeValid(off, false));
  // Removing one side breaks the loop that shapes[0] runs along, while the separate open chain
  // keeps shapes[1] valid.
  DeleteGeo(lines_[2], false, true, true);
  EXPECT_FALSE(IsShapeValid(shapes[0], false));
  EXPECT_TRUE(IsShapeValid(shapes[1], false));
}

TEST_F(Shapes, ValidityOfHandMadeRecords) {
  Square();
  const GeoRef circle = Circle(9, 9, 1, 1);
  const GeoRef closed = SquareCurve();
  const GeoRef open = Curve({0, 0, 0}, {1, 1, 0}, {2, 0, 0});
  const GeoRef line = Line(7, 7, 8, 8);
  // Only the three references are filled in, which is enough because these records are checked
  // without their points.
  auto rec = [](GeoRef first, GeoRef last, GeoRef next) {
    trShapeRec r = EmptyShapeRec();
    r.firstGeo = first;
    r.lastGeo = last;
    r.nextGeo = next;
    return r;
  };
  // Corner points: pts_[i] joins lines_[i] and lines_[i + 1].
  struct Case {
    const char* name;
    trShapeRec r;
    bool valid;
  } cases[] = {
      {"whole circle", rec(circle, circle, kNoGeoRef), true},
      {"closed curve", rec(closed, closed, kNoGeoRef), true},
      {"open curve", rec(open, open, kNoGeoRef), false},
      {"line", rec(line, line, kNoGeoRef), false},
      {"missing entity", rec(MakeGeoRef(50, kGeoLine), line, kNoGeoRef), false},
      {"along the loop", rec(lines_[1], lines_[3], pts_[1]), true},
      {"round the loop", rec(lines_[1], lines_[1], pts_[1]), true},
      {"join not on the first entity", rec(lines_[1], lines_[3], pts_[2]), false},
      {"next is no point", rec(lines_[1], lines_[3], lines_[2]), false},
      {"last not on the chain", rec(lines_[1], line, pts_[1]), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShapeValid(c.r, false), c.valid) << c.name;
}

TEST_F(Shapes, EntitiesOnClosedChains) {
  Square();
  OpenChain();
  const GeoRef circle = Circle(9, 9, 1, 1);
  const GeoRef lone = Line(7, 7, 8, 8);
  // A full circle counts as closed without any joins. A lone line and both kinds of place on an
  // open chain, its end and its middle, do not.
  struct Case {
    GeoRef e;
    bool closed;
  } cases[] = {{lines_[0], true}, {lines_[3], true}, {chain_[1], false},
               {chain_[0], false}, {circle, true}, {lone, false}};
  for (const Case& c : cases) EXPECT_EQ(IsEntityOnClosedChain(c.e), c.closed) << c.e.type << ":" << c.e.slot;
}

TEST_F(Shapes, ParametersAndPointsOfEntitiesAgree) {
  const GeoRef line = Line(1, 1, 5, 1);
  const GeoRef full = Circle(0, 0, 2, 0);
  const GeoRef arc = Circle(10, 0, 1, 1);
  const GeoRef a0 = Point(11, 0), a1 = Point(10, 1);
  // The two joined points limit the circle to the quarter from (11,0) to (10,1).
  JoinEntityToPoint(a0, arc, false);
  JoinEntityToPoint(a1, arc, false);
  SetArcDir(arc, 1);
  const GeoRef k = Curve({0, 5, 0}, {1, 6, 0}, {2, 5, 0});
  // Goes from parameter to point and back for each kind of entity, so the two functions must share
  // one parameter scale.
  for (const GeoRef& e : {line, full, arc, k}) {
    for (double t : {0.0, 0.3, 0.75, 1.0}) {
      if (e == full && t == 1.0) continue;  // the seam reads as 0
      const TPt3d p = At(e, t);
      EXPECT_NEAR(GeoParamOfPoint(e, p, cs_, false), t, 1e-6) << e.type << " t=" << t;
      EXPECT_TRUE(IsPointOnGeo(p, e, cs_));
      TPt3d tan;
      EvalGeoTangentAt(tan, e, t, cs_);
      EXPECT_NEAR(tan.length(), 1, 1e-9);
    }
  }
  ExpectNear(At(full, 0), {2, 0, 0});
  ExpectNear(At(full, 0.25), {0, 2, 0});  // counter-clockwise whatever the circle's direction
  ExpectNear(At(line, 0.25), {2, 1, 0});
  // The point is projected onto the line, so its y does not matter: (7 - 1) / 4 = 1.5.
  EXPECT_NEAR(GeoParamOfPoint(line, {7, 3, 0}, cs_, false), 1.5, 1e-12);  // not clamped
  // Reversed, the arc runs from (10,1) back to (11,0).
  EXPECT_NEAR(GeoParamOfPoint(arc, At(arc, 0.25), cs_, true), 0.75, 1e-9);
  TPt3d tan;
  EvalGeoTangentAt(tan, line, 0.5, cs_);
  ExpectNear(tan, {1, 0, 0});
  EvalGeoTangentAt(tan, arc, 0, cs_);
  ExpectNear(tan, {0, 1, 0});
  // There is no such line, and the tangent then comes back as the X axis, so callers still get a
  // unit vector.
  EvalGeoTangentAt(tan, MakeGeoRef(99, kGeoLine), 0, cs_);
  ExpectNear(tan, {1, 0, 0});
  // The projection falls inside the line, but the point lies 0.5 beside it, so being on an entity
  // depends on distance as well as on the parameter.
  EXPECT_FALSE(IsPointOnGeo({3, 1.5, 0}, line, cs_));
  // A point entity has no length to measure along, so its parameter is 0.
  EXPECT_EQ(GeoParamOfPoint(Point(3, 3), {3, 3, 0}, cs_, false), 0);
}

TEST_F(Shapes, PointLocationsOnEntities) {
  const GeoRef line = Line(0, 0, 4, 0);
  const GeoRef arc = Circle(0, 0, 1, 1);
  JoinEntityToPoint(Point(1, 0), arc, false);
  JoinEntityToPoint(Point(0, 1), arc, false);
  SetArcDir(arc, 1);
  // Locations are judged after projection, so (2,3) is inside the line from 0 to 4. On an arc the
  // point is also moved onto the circle: (2,2) lies at 45 degrees, inside the quarter, and becomes
  // (0.707,0.707). On a line the point is left where it was.
  struct Case {
    GeoRef e;
    TPt3d p;
    int code;
    TPt3d moved;
  } cases[] = {
      {line, {2, 3, 0}, kLocInside, {2, 3, 0}},
      {line, {0, -1, 0}, kLocAtStart, {0, -1, 0}},
      {line, {4, 0, 0}, kLocAtEnd, {4, 0, 0}},
      {line, {6, 0, 0}, kLocOutside, {6, 0, 0}},
      {arc, {2, 2, 0}, kLocInside, {std::sqrt(0.5), std::sqrt(0.5), 0}},
      {arc, {3, 0, 0}, kLocAtStart, {1, 0, 0}},
      {arc, {0, 0.5, 0}, kLocAtEnd, {0, 1, 0}},
      {arc, {-1, -1, 0}, kLocOutside, {-std::sqrt(0.5), -std::sqrt(0.5), 0}},
  };
  for (const Case& c : cases) {
    // A copy is passed because GeoPointLocation may change its argument, and the copy is then
    // compared with the expected position.
    TPt3d p = c.p;
    EXPECT_EQ(GeoPointLocation(p, c.e), c.code) << c.p.x << "," << c.p.y;
    ExpectNear(p, c.moved);
  }
}

TEST(FeatureLocation, CodesAlongALineElement) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({0, 0, 0});
  f.set_end({2, 0, 0});
  struct Case {
    TPt3d p;
    int code;
  } cases[] = {{{1, 1, 0}, kLocInside}, {{0, 0.5, 0}, kLocAtStart}, {{2, -1, 0}, kLocAtEnd},
               {{3, 0, 0}, kLocOutside}, {{-1, 0, 0}, kLocOutside}};
  for (const Case& c : cases) EXPECT_EQ(FeaturePointLocation(c.p, f), c.code) << c.p.x;
  // A closed element: a point at its start and end counts as the end past half way only.
  CFeature circle;
  circle.set_type(kFeatCircle);
  circle.set_start({1, 0, 0});
  circle.set_end({1, 0, 0});
  circle.u.std_feat.feat_type.acircle.radius = 1;
  circle.u.std_feat.feat_type.acircle.direction = 1;
  const int code = FeaturePointLocation({1, 0, 0}, circle);
  // Start and end are the same point, so the test takes either code and only rules out inside and
  // outside.
  EXPECT_TRUE(code == kLocAtStart || code == kLocAtEnd);
  EXPECT_EQ(FeaturePointLocation({-1, 0, 0}, circle), kLocInside);
}

TEST_F(Shapes, LoadingStoredShapesDropsStaleOnesAndRecomputes) {
  Square();
  OpenChain();
  std::vector<trShapeRec> shapes = Build({lines_[0], chain_[1]}, ClosedAndOpen());
  ASSERT_EQ(shapes.size(), 2u);
  // The second record lost its parameters; its points are right.
  std::vector<trShapeRec> stored = shapes;
  // With the valid flags cleared, the 42 must be ignored and the parameters worked out again from
  // the points. The first record is the opposite case, where valid parameters replace a wrong
  // point.
  std::memset(stored[1].paramsValid, 0, 4);
  stored[1].startParam = stored[1].endParam = 42;
  // The first one has good parameters and stale points.
  stored[0].startPt[0] = 99;
  trShapeRec stale = EmptyShapeRec();
  stale.firstGeo = MakeGeoRef(77, kGeoLine);
  stale.lastGeo = stale.firstGeo;
  stored.push_back(stale);
  const std::vector<uint8_t> bytes = StoreShapeBytes(stored);
  ASSERT_EQ(bytes.size(), 3u * kShapeRecSize);
  std::vector<trShapeRec> loaded;
  ASSERT_TRUE(LoadStoredShapes(bytes.data(), bytes.size(), loaded));
  // Three records were stored and two come back, since the third names a line that does not exist.
  ASSERT_EQ(loaded.size(), 2u);
  ExpectNear(P3(loaded[0].startPt), P3(shapes[0].startPt));
  EXPECT_NEAR(loaded[1].startParam, shapes[1].startParam, 1e-9);
  EXPECT_NEAR(loaded[1].endParam, shapes[1].endParam, 1e-9);
  for (uint8_t b : loaded[1].paramsValid) EXPECT_EQ(b, 1);
  // Build cleared its flags before returning, so a flag found here was set by loading.
  EXPECT_TRUE(IsGeoSelected(shapes[0].firstGeo, false));
  EXPECT_TRUE(IsGeoSelected(shapes[1].firstGeo, false));
  // A torn list is refused whole.
  EXPECT_FALSE(LoadStoredShapes(bytes.data(), bytes.size() - 1, loaded));
  // The vector held two records from the load before, so a refused load must also empty its
  // output.
  EXPECT_TRUE(loaded.empty());
}

}  // namespace

namespace {

TEST_F(Shapes, AShapeIsClosedWhenItsEndsMeetAndItsLastEntityFollowsItsFirst) {
  Square();
  OpenChain();
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = lines_[0];
  ASSERT_TRUE(TraceShape(r, ClosedAndOpen()));
  EXPECT_TRUE(IsShapeClosed(r, true));
  // The same ends, but a last entity that does not follow the first.
  trShapeRec far = r;
  // lines_[2] is the opposite side of the square and shares no corner with lines_[0], so matching
  // end points alone do not make a shape closed.
  far.lastGeo = lines_[2];
  EXPECT_FALSE(IsShapeClosed(far, true));
  // Ends apart by more than the unit tolerance on one axis.
  trShapeRec apart = r;
  // Only z is moved, by ten times the tolerance, so a gap on a single axis is enough to make the
  // shape open.
  apart.endPt[2] += 10 * UnitTolerance();
  EXPECT_FALSE(IsShapeClosed(apart, true));
  // One entity that closes on itself.
  trShapeRec one = r;
  one.lastGeo = one.firstGeo;
  EXPECT_TRUE(IsShapeClosed(one, true));
  // An open chain: its ends lie apart.
  trShapeRec open = EmptyShapeRec();
  open.firstGeo = chain_[0];
  ASSERT_TRUE(TraceShape(open, ClosedAndOpen()));
  EXPECT_FALSE(IsShapeClosed(open, true));
}

}  // namespace
