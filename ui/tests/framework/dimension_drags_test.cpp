// Dimension drags through queued mouse states on the headless geometry window, in the default
// view (8 pixels to the unit, the world origin at (100, 75)), so pixels and model units convert
// exactly: local (h, v) is the world point ((h - 100) / 8, (75 - v) / 8).
#include "display/annotations/dim_screen_geometry.h"
#include "display/geowindow/display_options.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/arc_measures.h"
#include "geometry/geo_context_menu.h"
#include "geometry/le_codec.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "ui/framework/select_other.h"
#include "ui/framework/dimension_drags.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Runs drags from input to result: a record is built from geometry references, mouse states are
// queued, the drag function changes the raw bytes, and the points read back are compared with
// values worked out separately here. The states must be queued before the call, since the drag
// reads them as it runs, and the queue is emptied afterwards so that leftovers cannot steer the
// next drag. Most tests call DragDimensionPart on a loose 310 byte record. The last ones put a
// record in the workgroup's annotation store and go through DimensionMouseDown, which finds the
// dimension under the point first.
constexpr double kTol = 1e-9;

// Point holds v before h, so Screen(2, -1) is v 83, h 116. Multiples of 1/8 convert exactly; other
// values round to a pixel, as 1.4 gives h 111, which is world 1.375. Tests with such targets must
// work from the pixel, not from the value asked for.
Point Screen(double x, double y) {
  return Point{int16_t(std::lround(75 - 8 * y)), int16_t(std::lround(100 + 8 * x))};
}
// Point i is three 8 byte doubles at 36 + 24 * i, so point 5 starts at 156. Points 0 to 6 end at
// byte 204, where the text position begins.
TPt3d P(const uint8_t* rec, int i) {
  const uint8_t* p = rec + 36 + 24 * i;
  return TPt3d{lecodec::GetF64(p), lecodec::GetF64(p + 8), lecodec::GetF64(p + 16)};
}
void SetP(uint8_t* rec, int i, const TPt3d& v) {
  uint8_t* p = rec + 36 + 24 * i;
  lecodec::PutF64(p, v.x);
  lecodec::PutF64(p + 8, v.y);
  lecodec::PutF64(p + 16, v.z);
}
// The text's place as a fraction of the way from point 5 to point 6: 0 at the first, 1 at the
// second, below 0 or above 1 when the text lies beyond an end.
double TextPos(const uint8_t* rec) { return lecodec::GetF64(rec + 204); }
// The sweep from point 5 to point 6 about point 4, turned from radians into degrees.
double SweepAngle3PtDeg(const std::vector<uint8_t>& rec) {
  return SweepAngle3Pt(P(rec.data(), 5), P(rec.data(), 4), P(rec.data(), 6), 1) * 180 / M_PI;
}
// Compares axis by axis, so a point off by the tolerance in all three directions still counts as
// the same.
bool Same(const TPt3d& a, const TPt3d& b, double tol = kTol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Fixture that turns window-local points into queued presses, moves and releases, and dimension
// references into records a drag can change in place.
class DimensionDrags : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // LocalToGlobal works on the current port, so Global would convert for some other window
    // without this.
    SetPort(window_);
    SetDimDragHooks(DimDragHooks{});
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    SetDimDragHooks(DimDragHooks{});
    AnnotationTest::TearDown();
  }
  // Window-local points as the queue takes them (global).
  Point Global(Point local) const {
    Point g = local;
    LocalToGlobal(&g);
    return g;
  }
  // Presses at from, moves along the path, releases at the last point.
  void QueuePath(Point from, const std::vector<Point>& path) {
    QueueMouseState(Global(from), true);
    for (const Point& p : path) QueueMouseState(Global(p), true);
    // The release repeats the last point, so it adds no movement. An empty path gives a press and
    // a release at the same point, which is a plain click.
    QueueMouseState(Global(path.empty() ? from : path.back()), false);
  }
  // A dimension record of `kind` over the references.
  std::vector<uint8_t> Record(const GeoRef* a, const GeoRef* b, int32_t kind) {
    CDimension d;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(d.Create(a, b, nullptr, kind));
    std::vector<uint8_t> rec(310);
    d.ToRecord(rec.data());
    return rec;
  }
  // Returns whether the record changed, and through trash, if given, whether the drag ended over
  // the trash. The text rectangle is a fixed 14 by 40 pixels, so results do not depend on the
  // text's real size.
  bool Drag(std::vector<uint8_t>& rec, int32_t part, Point from, const std::vector<Point>& path,
            bool* trash = nullptr) {
    QueuePath(from, path);
    bool over = false;
    const Rect text{0, 0, 14, 40};
    const bool changed = DragDimensionPart(rec.data(), part, from, text, &over);
    if (trash) *trash = over;
    ClearQueuedMouseStates();
    return changed;
  }
};

TEST_F(DimensionDrags, ScreenMeasuresOfTheTestView) {
  EXPECT_DOUBLE_EQ(PixelsToWorld(8), 1.0);
  EXPECT_DOUBLE_EQ(PixelsToWorld(0), 0.0);
  // Starts as true so that the check below proves the function writes it.
  bool clamped = true;
  // The 3-4-5 triangle gives 5 units, times 8 is 40 pixels; the z difference of 9 does not count.
  EXPECT_EQ(ScreenDistance3d({0, 0, 0}, {3, 4, 9}, &clamped), 40);
  EXPECT_FALSE(clamped);
  // 0.1 units is 0.8 pixels each way, a distance of about 1.13.
  EXPECT_EQ(ScreenDistance3d({0, 0, 0}, {0.1, 0.1, 0}, &clamped), 1) << "truncated";
  const trLineGeo seg{{0, 0, 0}, {4, 0, 0}};
  EXPECT_TRUE(Same(NearerSegmentEnd({1, 5, 0}, seg), seg.start));
  // x = 2 is the middle of the segment, so both ends are equally far from the point.
  EXPECT_TRUE(Same(NearerSegmentEnd({2, 1, 0}, seg), seg.end)) << "a tie gives the end";
}

TEST_F(DimensionDrags, GeometricHelpers) {
  trCircleGeo arc;
  // The circle lies at z 2 and the lines at z 0, so the expected points show that a hit takes its
  // z from the arc, while a line that misses keeps its own.
  arc.centre = {0, 0, 2};
  arc.radius = 3;
  arc.start = {3, 0, 2};
  arc.end = {0, 3, 2};
  arc.direction = 1;
  // The carrier y = 0 meets the circle at (3, 0) and (-3, 0); the reference picks.
  EXPECT_TRUE(Same(LineArcEndNear({{0, 0, 0}, {1, 0, 0}}, arc, {2, 1, 0}), {3, 0, 2}));
  // (-3, 0) is not on the quarter arc from (3, 0) to (0, 3): the whole circle is met, not just the
  // drawn part.
  EXPECT_TRUE(Same(LineArcEndNear({{0, 0, 0}, {1, 0, 0}}, arc, {-9, 0, 0}), {-3, 0, 2}));
  // The line y = 5 passes outside radius 3, so the line's own start comes back unchanged.
  EXPECT_TRUE(Same(LineArcEndNear({{5, 5, 0}, {6, 5, 0}}, arc, {0, 0, 0}), {5, 5, 0})) << "misses";
  EXPECT_TRUE(Same(LineArcEndNear({{1, 1, 0}, {1, 1, 0}}, arc, {0, 0, 0}), {1, 1, 0})) << "no length";
  // The direction is that from point 6 to point 5. Nearly level to the right gives 0, even with a
  // small slope up or down; to the left gives 180, and so does a slope of exactly 45 degrees, as
  // the last case fixes.
  struct Shoulder {
    TPt3d p5, p6;
    double dir;
  } cases[] = {{{5, 0.1, 0}, {0, 0, 0}, 0}, {{5, -0.5, 0}, {0, 0, 0}, 0}, {{-5, 0, 0}, {0, 0, 0}, 180},
               {{1, 1, 0}, {0, 0, 0}, 180}};
  for (const Shoulder& c : cases) {
    uint8_t rec[310] = {};
    SetP(rec, 5, c.p5);
    SetP(rec, 6, c.p6);
    EXPECT_EQ(ShoulderDirection(rec), c.dir) << c.p5.x << "," << c.p5.y;
  }
  // The horizontal through the mouse (local (116, 59) is world (2, 2)) meets the leader
  // x = y at (2, 2); a leader along the ray keeps its first point.
  EXPECT_TRUE(Same(RayHitLine(Point{59, 116}, {{0, 0, 1}, {4, 4, 1}}, 0), {2, 2, 1}, 1e-6));
  // The ray runs at y = 2 and the leader at y = 7, so they are parallel and there is no crossing
  // to compute.
  EXPECT_TRUE(Same(RayHitLine(Point{59, 116}, {{0, 7, 1}, {4, 7, 1}}, 180), {0, 7, 1}));
}

TEST_F(DimensionDrags, AMoveOfThreePixelsOrLessChangesNothing) {
  const GeoRef a = Point3(0, 0), b = Point3(4, 0);
  std::vector<uint8_t> rec = Record(&a, &b, 2);
  const std::vector<uint8_t> before = rec;
  const Point from = Screen(2, -1);
  for (int part : {1, 4}) {
    // Moves three pixels on both axes, the largest move that still counts as a click, then
    // returns. The bytes are compared as well as the result, since a drag that reports no change
    // must not have touched the record.
    EXPECT_FALSE(Drag(rec, part, from, {Point{int16_t(from.v + 3), int16_t(from.h - 3)}, from}));
    EXPECT_EQ(rec, before);
  }
  // The button already up: nothing.
  EXPECT_FALSE(DragDimensionPart(rec.data(), 1, from, Rect{0, 0, 14, 40}, nullptr));
  // A kind outside 1 to 10, or a part without a drag, changes nothing.
  lecodec::PutI32(rec.data() + 8, 11);
  EXPECT_FALSE(Drag(rec, 1, from, {Screen(3, 3)}));
  // Kind 2 is put back, so that this refusal comes from the part alone. Part 5 does drag on kind
  // 10, as the callout test shows.
  lecodec::PutI32(rec.data() + 8, 2);
  EXPECT_FALSE(Drag(rec, 5, from, {Screen(3, 3)}));
}

TEST_F(DimensionDrags, HorizontalTextDragsKeepTheLinesSquareAndPlaceTheText) {
  const GeoRef a = Point3(0, 0), b = Point3(4, 0);
  const std::vector<uint8_t> orig = Record(&a, &b, 2);
  const TPt3d p5 = P(orig.data(), 5), p6 = P(orig.data(), 6);
  // The length between the ends is the divisor of the expected text position, and the cases are
  // placed by fractions of it, so it must not be near zero.
  ASSERT_GT(std::fabs(p6.x - p5.x), 1.0);
  struct Case {
    double x, y;
    // The x values aim at text positions 0.25, -0.5 and 1.5, one for each side of the two ends.
    const char* where;
  } cases[] = {{p5.x + 0.25 * (p6.x - p5.x), -2, "between"},
               {p5.x - 0.5 * (p6.x - p5.x), 3, "beyond the first end"},
               {p6.x + 0.5 * (p6.x - p5.x), -3.5, "beyond the second end"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Each case starts from an untouched copy; otherwise it would measure from where the last drag
    // left the line.
    std::vector<uint8_t> rec = orig;
    const Point to = Screen(c.x, c.y);
    // The first step is 8 pixels down, enough to pass the three pixel threshold before the real
    // target comes.
    ASSERT_TRUE(Drag(rec, 1, Screen(2, -1), {Screen(2, -2), to}));
    // Takes the position back from the pixel, since rounding can shift the target by up to 1/16 of
    // a unit, far more than the tolerance.
    const double mx = (to.h - 100) / 8.0, my = (75 - to.v) / 8.0;
    // Outside formula: on a horizontal line t is the x fraction from P5 to P6.
    EXPECT_NEAR(TextPos(rec.data()), (mx - p5.x) / (p6.x - p5.x), 1e-9);
    const TPt3d q0 = P(rec.data(), 0), q1 = P(rec.data(), 1), q2 = P(rec.data(), 2), q3 = P(rec.data(), 3);
    // Points 0 and 1 are the ends of the first extension line, 2 and 3 those of the second; 0 and
    // 2 lie on the dimension line.
    EXPECT_DOUBLE_EQ(q0.x, q1.x) << "extension lines stay vertical";
    EXPECT_DOUBLE_EQ(q2.x, q3.x);
    EXPECT_DOUBLE_EQ(q2.y, q0.y) << "the dimension line stays horizontal";
    EXPECT_NEAR(q0.y, my, 1e-9) << "the line passes through the text";
    // Points 5 and 6 repeat points 0 and 2 here, and a drag has to move both copies together.
    EXPECT_TRUE(Same(P(rec.data(), 5), q0));
    EXPECT_TRUE(Same(P(rec.data(), 6), q2));
  }
  // Beyond the first end t is negative, beyond the second above 1.
  std::vector<uint8_t> rec = orig;
  ASSERT_TRUE(Drag(rec, 1, Screen(2, -1), {Screen(p5.x - 2, -1)}));
  EXPECT_LT(TextPos(rec.data()), 0);
  rec = orig;
  ASSERT_TRUE(Drag(rec, 1, Screen(2, -1), {Screen(p6.x + 2, -1)}));
  EXPECT_GT(TextPos(rec.data()), 1);
}

TEST_F(DimensionDrags, LinearLineDragsMoveTheLineAndKeepTheText) {
  struct Case {
    int32_t kind;
    double x, y;
  } cases[] = {{2, 1, 3}, {3, -2, 1}, {1, 5, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const GeoRef a = Point3(0, 0), b = Point3(4, 2);
    std::vector<uint8_t> rec = Record(&a, &b, c.kind);
    const double t = TextPos(rec.data());
    const TPt3d p1 = P(rec.data(), 1), p3 = P(rec.data(), 3);
    ASSERT_TRUE(Drag(rec, 4, Screen(0, 0), {Screen(c.x, c.y)}));
    const TPt3d q0 = P(rec.data(), 0), q2 = P(rec.data(), 2);
    // Compared exactly: a line drag leaves the stored fraction alone, and the text travels with
    // the line because its place is relative to the ends.
    EXPECT_EQ(TextPos(rec.data()), t);
    EXPECT_TRUE(Same(P(rec.data(), 5), q0));
    EXPECT_TRUE(Same(P(rec.data(), 6), q2));
    if (c.kind == 2) {
      EXPECT_DOUBLE_EQ(q0.y, c.y);
      EXPECT_DOUBLE_EQ(q2.y, c.y);
      // The line moves up or down, so its ends keep the x of the points they measure.
      EXPECT_DOUBLE_EQ(q0.x, p1.x);
      EXPECT_DOUBLE_EQ(q2.x, p3.x);
    } else if (c.kind == 3) {
      EXPECT_DOUBLE_EQ(q0.x, c.x);
      EXPECT_DOUBLE_EQ(q2.x, c.x);
      EXPECT_DOUBLE_EQ(q0.y, p1.y);
      EXPECT_DOUBLE_EQ(q2.y, p3.y);
    } else {
      // Aligned: the line stays parallel to the measured points, through the mouse.
      const double dx = p3.x - p1.x, dy = p3.y - p1.y;
      // A cross product of zero means the two directions are parallel.
      EXPECT_NEAR((q2.x - q0.x) * dy - (q2.y - q0.y) * dx, 0, 1e-9);
      // The same test from one end of the line to the mouse: zero means that the mouse lies on the
      // line.
      EXPECT_NEAR((c.x - q0.x) * (q2.y - q0.y) - (c.y - q0.y) * (q2.x - q0.x), 0, 1e-9);
    }
  }
}

TEST_F(DimensionDrags, AngleTextDragsBeyondTheArcAndTheirExtensionLines) {
  // Two lines of length 4 along the axes from the origin, so the angle is a quarter turn and an
  // arc of radius r should end at (r, 0) and (0, r).
  const GeoRef l1 = Line(0, 0, 4, 0), l2 = Line(0, 0, 0, 4);
  const std::vector<uint8_t> orig = Record(&l1, &l2, 6);
  ASSERT_NEAR(SweepAngle3PtDeg(orig), 90, 1e-9);
  struct Case {
    double radius, angleDeg;
    bool ext;
  } cases[] = {{3, 135, false},   // 45 degrees past the end of a 90 degree sweep
               {3, 45, false},    // inside the sweep
               {3, -45, false},   // 45 degrees before the start
               {6, 60, true}};    // beyond the lines' ends: extension lines
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angleDeg);
    std::vector<uint8_t> rec = orig;
    const double a = c.angleDeg * M_PI / 180;
    const Point to = Screen(c.radius * std::cos(a), c.radius * std::sin(a));
    ASSERT_TRUE(Drag(rec, 1, Screen(1.4, 1.4), {to}));
    // Outside formula from the pixel the mouse was on: the text's angle past the start as a
    // fraction of the quarter turn, 1 plus the overshoot past the end, minus the angle before
    // the start.
    const double mx = (to.h - 100) / 8.0, my = (75 - to.v) / 8.0;
    const double deg = std::atan2(my, mx) * 180 / M_PI;
    const double expected = deg > 90 ? 1 + (deg - 90) / 90 : deg < 0 ? deg / 90 : deg / 90;
    EXPECT_NEAR(TextPos(rec.data()), expected, 1e-9);
    const TPt3d p5 = P(rec.data(), 5), p6 = P(rec.data(), 6);
    EXPECT_NEAR(p5.y, 0, 1e-9) << "the start stays on line 1";
    EXPECT_NEAR(p6.x, 0, 1e-9) << "the end stays on line 2";
    EXPECT_NEAR(p5.x, p6.y, 1e-9);
    EXPECT_NEAR(p5.x, std::hypot(mx, my), 1e-9) << "the arc passes through the mouse";
    if (c.ext) {
      // At a radius near 6 the arc's ends lie past the lines, which stop at 4, so each extension
      // line runs from the arc's end back to the end of its line.
      EXPECT_TRUE(Same(P(rec.data(), 0), p5));
      EXPECT_TRUE(Same(P(rec.data(), 1), {4, 0, 0}));
      EXPECT_TRUE(Same(P(rec.data(), 2), p6));
      EXPECT_TRUE(Same(P(rec.data(), 3), {0, 4, 0}));
    } else {
      // With a radius near 3 the arc meets the lines themselves; zeroed points stand for no
      // extension lines.
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(P(rec.data(), i), {})) << "P" << i << " all zero";
    }
  }
  // A sweep below 0.0001 refuses the text drag.
  std::vector<uint8_t> rec = orig;
  const TPt3d s = P(rec.data(), 5);
  const double tiny = 0.00005;
  // Puts point 6 on the same circle as point 5, 0.00005 radians further round, half the smallest
  // sweep accepted.
  SetP(rec.data(), 6, {s.x * std::cos(tiny), s.x * std::sin(tiny), 0});
  const std::vector<uint8_t> before = rec;
  EXPECT_FALSE(Drag(rec, 1, Screen(1, 1), {Screen(3, 3)}));
  EXPECT_EQ(rec, before);
}

TEST_F(DimensionDrags, ThreePointAngleArcsFollowTheMouseOnTheirLegs) {
  const GeoRef l1 = Line(0, 0, 4, 0), l2 = Line(0, 0, 0, 4);
  std::vector<uint8_t> rec = Record(&l1, &l2, 6);
  lecodec::PutI32(rec.data() + 8, 7);  // the same layout as three points
  const double t = TextPos(rec.data());
  // The mouse is 5 units from the vertex at the origin, so the radius becomes 5 and both legs are
  // cut at that distance.
  ASSERT_TRUE(Drag(rec, 4, Screen(1.4, 1.4), {Screen(5, 0)}));
  EXPECT_TRUE(Same(P(rec.data(), 5), {5, 0, 0}));
  EXPECT_TRUE(Same(P(rec.data(), 6), {0, 5, 0}));
  EXPECT_TRUE(Same(P(rec.data(), 0), P(rec.data(), 5)));
  EXPECT_TRUE(Same(P(rec.data(), 2), P(rec.data(), 6)));
  EXPECT_EQ(TextPos(rec.data()), t);
  // (-2, 2) is at 135 degrees, half a sweep past the end, hence 1.5; its distance from the vertex,
  // about 2.83, becomes the radius.
  ASSERT_TRUE(Drag(rec, 1, Screen(3, 3), {Screen(-2, 2)}));
  EXPECT_NEAR(TextPos(rec.data()), 1.5, 1e-9);
  EXPECT_NEAR(std::hypot(P(rec.data(), 5).x, P(rec.data(), 5).y), std::hypot(2.0, 2.0), 1e-9);
  EXPECT_NEAR(P(rec.data(), 5).y, 0, 1e-9) << "the legs keep their directions";
}

TEST_F(DimensionDrags, ADiameterLinePassesThroughTheCentreAndTheGrabbedEndMoves) {
  const GeoRef c = Circle(0, 0, 2);
  const std::vector<uint8_t> orig = Record(&c, nullptr, 8);
  const TPt3d first = P(orig.data(), 5);
  // The starting angle is read from the record, so the test holds wherever a new diameter line is
  // placed.
  const double from = std::atan2(first.y, first.x) * 180 / M_PI;
  for (double turn : {40.0, 100.0, 200.0}) {
    SCOPED_TRACE(turn);
    std::vector<uint8_t> rec = orig;
    // Grabbed at the first end and led round the circle in steps of 20 degrees.
    std::vector<Point> path;
    // Small steps matter for the 200 degree turn: the mouse finishes closer to where the other end
    // began, yet the end that was grabbed must still be the one that follows.
    for (double d = 20; d <= turn + 1e-9; d += 20) {
      const double a = (from + d) * M_PI / 180;
      path.push_back(Screen(2 * std::cos(a), 2 * std::sin(a)));
    }
    ASSERT_TRUE(Drag(rec, 4, Screen(first.x, first.y), path));
    const TPt3d p5 = P(rec.data(), 5), p6 = P(rec.data(), 6);
    // The circle is centred on the origin, so opposite ends add up to zero.
    EXPECT_NEAR(p5.x + p6.x, 0, 1e-9);
    EXPECT_NEAR(p5.y + p6.y, 0, 1e-9);
    EXPECT_NEAR(std::hypot(p5.x, p5.y), 2, 1e-9);
    const Point last = path.back();
    EXPECT_NEAR(std::atan2(p5.y, p5.x), std::atan2((75 - last.v) / 8.0, (last.h - 100) / 8.0), 1e-9)
        << "the first end followed";
  }
  std::vector<uint8_t> rec = orig;
  // A text drag swings the line towards the mouse: (0, 3) makes it vertical, from (0, 2) to (0,
  // -2), and the text position is (2 - 3) / 4 = -0.25.
  ASSERT_TRUE(Drag(rec, 1, Screen(0, 0), {Screen(0, 3)}));
  EXPECT_TRUE(Same(P(rec.data(), 5), {0, 2, 0}));
  EXPECT_TRUE(Same(P(rec.data(), 6), {0, -2, 0}));
  EXPECT_NEAR(TextPos(rec.data()), -0.25, 1e-9) << "one unit beyond the first end of a 4 unit line";
}

TEST_F(DimensionDrags, LeaderTextAndShoulderDragsKeepTheElbowOnTheLeader) {
  const GeoRef c = Circle(0, 0, 2);
  const GeoRef p = Point3(1, 1);
  for (int32_t kind : {9, 10}) {
    SCOPED_TRACE(kind);
    // Kind 9 is measured on a circle and kind 10 on a point; both use the same points for leader
    // and shoulder, so one set of checks serves them.
    const GeoRef* ref = kind == 9 ? &c : &p;
    const std::vector<uint8_t> orig = Record(ref, nullptr, kind);
    const TPt3d p0 = P(orig.data(), 0), p1 = P(orig.data(), 1);
    // The shoulder is the stretch from the elbow, point 6, to the text end, point 5. Its length is
    // kept here because the part 4 drag has to preserve it.
    const double shoulder = std::hypot(P(orig.data(), 5).x - P(orig.data(), 6).x, P(orig.data(), 5).y - P(orig.data(), 6).y);
    std::vector<uint8_t> rec = orig;
    ASSERT_TRUE(Drag(rec, 1, Screen(p0.x, p0.y), {Screen(p0.x + 1, p0.y + 2)}));
    const TPt3d e = P(rec.data(), 6), t = P(rec.data(), 5);
    // Rounding to a pixel can be off by up to 0.0625, which 0.07 just covers.
    EXPECT_NEAR(t.x, p0.x + 1, 0.07);
    EXPECT_NEAR(t.y, e.y, 1e-9) << "the shoulder stays level";
    // Measured against the leader before the drag: the elbow may slide along that line but not
    // leave it.
    EXPECT_NEAR((e.x - p0.x) * (p1.y - p0.y) - (e.y - p0.y) * (p1.x - p0.x), 0, 1e-9) << "elbow on the leader";
    EXPECT_TRUE(Same(P(rec.data(), 0), e));
    rec = orig;
    ASSERT_TRUE(Drag(rec, 4, Screen(p0.x, p0.y), {Screen(p0.x - 1, p0.y - 1)}));
    const TPt3d e2 = P(rec.data(), 6), t2 = P(rec.data(), 5);
    EXPECT_NEAR(std::hypot(t2.x - e2.x, t2.y - e2.y), shoulder, 1e-9) << "the shoulder keeps its length";
    EXPECT_NEAR(t2.y, e2.y, 1e-9);
    EXPECT_TRUE(Same(P(rec.data(), 1), p1)) << "the leader's point stays";
  }
  // A callout's leader turns about the annotated point at its old length.
  const std::vector<uint8_t> orig = Record(&p, nullptr, 10);
  std::vector<uint8_t> rec = orig;
  const TPt3d p0 = P(orig.data(), 0), p1 = P(orig.data(), 1);
  const double len = std::hypot(p0.x - p1.x, p0.y - p1.y);
  // The target is straight below the annotated point (1, 1), so the elbow should land at (1, 1 -
  // len): the mouse gives the direction and the old leader the length.
  ASSERT_TRUE(Drag(rec, 5, Screen(p0.x, p0.y), {Screen(1, -4)}));
  const TPt3d e = P(rec.data(), 6);
  EXPECT_NEAR(std::hypot(e.x - 1, e.y - 1), len, 1e-9);
  EXPECT_NEAR(std::atan2(e.y - 1, e.x - 1), -M_PI / 2, 1e-9) << "towards the mouse";
  EXPECT_TRUE(Same(P(rec.data(), 1), p1));
}

// The trash: the geometry window's content is the left 150 pixels.
bool InsideLeftPart(Point global) { return global.h < 150; }
// A global because the drawing hook captures nothing; it counts calls whatever their argument is.
int gTrashDrawn = 0;

TEST_F(DimensionDrags, ADimensionDroppedOnTheTrashIsDeletedAndAShortClickPicks) {
  SetDisplayBarItem(14, 1);
  DimDragHooks h;
  h.trackPtInGeoWindow = InsideLeftPart;
  h.drawTrashPicture = [](bool) { ++gTrashDrawn; };
  SetDimDragHooks(h);
  const GeoRef a = Point3(0, 0), b = Point3(4, 0);
  std::vector<uint8_t> rec = Record(&a, &b, 2);
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  const int32_t index = store->AddDimension(rec.data());
  CAnnotationList list(store);
  Rect text;
  TPt3d where;
  // The click has to land on the dimension's text, so its place is asked for and not assumed.
  list.GetDimension(index)->GetTextRect(&text, &where);
  const Point centre{int16_t((text.top + text.bottom) / 2), int16_t((text.left + text.right) / 2)};

  // A click that does not move picks the dimension.
  QueuePath(centre, {});
  GeoRef ref;
  ASSERT_TRUE(DimensionMouseDown(&ref, centre, false, false));
  ClearQueuedMouseStates();
  // References count dimensions from 1 and the store from 0, so the dimension at index 0 has
  // number 1.
  EXPECT_EQ(ref, (GeoRef{index + 1, kGeoDimension}));
  uint8_t now[310];
  ASSERT_TRUE(store->CopyDimension(index, now));
  EXPECT_EQ(std::memcmp(now, rec.data(), 310), 0);

  // Dragged out of the window's content: gone, the part changed.
  gTrashDrawn = 0;
  const int changes = geotest::gPartChanged;
  // The first step of 20 pixels starts the drag while still inside the content; the second, at h
  // 190, leaves it and is also where the button is released.
  QueuePath(centre, {Point{centre.v, int16_t(centre.h + 20)}, Point{centre.v, 190}});
  ASSERT_TRUE(DimensionMouseDown(&ref, centre, false, false));
  ClearQueuedMouseStates();
  ASSERT_TRUE(store->CopyDimension(index, now));
  // Deleting keeps the slot and clears the first number of the record, so CopyDimension still
  // succeeds and indexes held by others stay valid.
  EXPECT_EQ(lecodec::GetI32(now), 0) << "the slot is free";
  EXPECT_GT(geotest::gPartChanged, changes);
  EXPECT_EQ(gTrashDrawn, 1);
  // Nothing under the point any more.
  EXPECT_FALSE(DimensionMouseDown(&ref, centre, false, false));
  // ref held the dimension before this call, so a miss must overwrite it and not just return
  // false.
  EXPECT_EQ(ref, kNoGeoRef);
  SetDisplayBarItem(14, 0);
}

}  // namespace

namespace {

// Uses the same press and move as a drag but sets the context flag, so an unchanged record shows
// that the flag takes precedence over movement.
TEST_F(DimensionDrags, AControlClickOpensTheDimensionsContextMenuAndLeavesItAsItWas) {
  SetDisplayBarItem(14, 1);
  const GeoRef a = Point3(0, 0), b = Point3(4, 0);
  std::vector<uint8_t> rec = Record(&a, &b, 2);
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  const int32_t index = store->AddDimension(rec.data());
  CAnnotationList list(store);
  Rect text;
  TPt3d where;
  list.GetDimension(index)->GetTextRect(&text, &where);
  const Point centre{int16_t((text.top + text.bottom) / 2), int16_t((text.left + text.right) / 2)};
  // Cleared first, so that the target found below can have come from this click alone.
  SetContextMenuEntity(kNoGeoRef);
  // The button held and moved: with the context flag no drag follows.
  QueuePath(centre, {Point{centre.v, int16_t(centre.h + 30)}});
  GeoRef ref;
  ASSERT_TRUE(DimensionMouseDown(&ref, centre, false, true));
  ClearQueuedMouseStates();
  EXPECT_EQ(ref, (GeoRef{index + 1, kGeoDimension}));
  EXPECT_EQ(GetContextMenuEntity(), ref) << "the menu's target";
  uint8_t now[310];
  ASSERT_TRUE(store->CopyDimension(index, now));
  EXPECT_EQ(std::memcmp(now, rec.data(), 310), 0);
  // The menu was marked as an annotation's: the next geometry menu built loses the entries it
  // was given (and the mark goes with it).
  MenuHandle menu = newmenu(2901, "m");
  // The semicolon separates items, so the menu holds two entries before the build and the count of
  // 0 shows they were removed.
  appendmenu(menu, "Join;Two");
  BuildSelectOtherMenu(Global(centre), menu);
  EXPECT_EQ(CountMItems(menu), 0);
  DisposeMenu(menu);
  // The menu target and the display item are global and outlive the fixture, so they are reset for
  // the tests that follow.
  SetContextMenuEntity(kNoGeoRef);
  SetDisplayBarItem(14, 0);
}

}  // namespace
