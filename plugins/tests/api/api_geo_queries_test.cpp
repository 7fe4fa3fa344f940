// The geometry entity queries of plug-ins on a small workgroup: joined lines and arcs, an open
// and a closed chain, a curve, a point and a solid. Expected values come from the drawn
// coordinates and plain trigonometry, not from the queries' own conversions.
#include "plugins/api/api_geo_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/geo_attributes.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"

namespace {

// Fixture for the geometry queries: each test starts with part units on, an empty selection list
// and hooks that report exactly one live solid. The hooks and the list are shared state outside
// the object, so whatever SetUp changes here has to be undone in TearDown.
class ApiGeoQueries : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(true);
    // Saved before anything is replaced. The local s starts as a copy, so every hook that is not
    // overridden below keeps its previous function.
    savedGeoHooks_ = GetGeoServiceHooks();
    // One live solid in the current solid group (status 0; 1 to 3 are the deleted ones).
    GeoServiceHooks s = savedGeoHooks_;
    // Both hooks ignore the group number, so any group shows the same single solid: slot 1 has
    // status 0, any other slot status 3.
    s.solidSlotCount = [](int16_t) { return int32_t(1); };
    s.solidStatus = [](int16_t, int32_t slot) { return slot == 1 ? int32_t(0) : int32_t(3); };
    SetGeoServiceHooks(s);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  // The list and hooks are put back before the base class tears down, the reverse of SetUp.
  // Otherwise a later test in the same process would still see the made-up solid.
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    SetGeoServiceHooks(savedGeoHooks_);
    ShapeGeoTest::TearDown();
  }
  // The exports take a packed 32-bit id while the tests hold references, so each query argument
  // goes through here.
  static int32_t Id(const GeoRef& g) { return PackGeoId(g); }
  // A line between two places joined to nothing.
  GeoRef LooseLine(const TPt3d& a, const TPt3d& b) {
    trLine r{};
    shapetest::Put3(r.start, a);
    shapetest::Put3(r.end, b);
    // Both joins are set explicitly; the zeros from r{} are not relied on to mean "no join".
    r.join1 = r.join2 = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
  }
  // The arc of radius r about c from angle a0 to a1 (degrees), joined to points at its ends.
  GeoRef ArcByAngles(const TPt3d& c, double r, double a0, double a1, uint32_t dir) {
    // The radius reaches the arc only through its end points: with c = (5, 5), r = 2 and a0 = 90
    // the start is (5, 7). Both ends are new points, never shared with other geometry.
    const double k = 3.14159265358979323846 / 180.0;
    const GeoRef s = Point({c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), c.z});
    const GeoRef e = Point({c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), c.z});
    return Arc(s, e, c, dir);
  }
  std::vector<int32_t> List(int32_t id, int32_t capacity, int32_t* count, int32_t* answer, bool closedOnly = false) {
    // One element more than the capacity, all -77, so a write past the capacity shows in the last
    // one. The count goes in as the capacity and comes back as the full chain length. The vector
    // keeps its size, so callers cut it to the count before comparing.
    std::vector<int32_t> out(size_t(capacity) + 1, -77);
    *count = capacity;
    *answer = closedOnly ? qv_GetGeoConnectList(id, count, out.data()) : qv_GetGeoList(id, count, out.data());
    return out;
  }
  GeoServiceHooks savedGeoHooks_;
};

// The end angle is the start plus the signed sweep and is not brought back into 0 to 360. From 200
// to 100 counter-clockwise the sweep is 260, so the end is 460; from 90 to 270 clockwise it is
// -180, so the end is -90.
TEST_F(ApiGeoQueries, ArcAnglesRunFromTheStartByTheSignedSweep) {
  struct Case {
    double a0, a1;
    uint32_t dir;
    double start, end;
  } cases[] = {
      {350, 10, 1, 350, 370},  // counter-clockwise over 0
      {10, 350, 0, 10, -10},   // clockwise over 0
      {0, 180, 1, 0, 180},
      {90, 270, 0, 90, -90},
      {200, 100, 1, 200, 460},
  };
  for (const Case& c : cases) {
    const GeoRef arc = ArcByAngles({5, 5, 0}, 2, c.a0, c.a1, c.dir);
    double s = -1, e = -1;
    ASSERT_EQ(qv_GetGeoArcAngles(Id(arc), -1, &s, &e), 0) << c.a0 << " " << c.a1;
    EXPECT_NEAR(s, c.start, 1e-7) << c.a0 << " " << c.a1;
    EXPECT_NEAR(e, c.end, 1e-7) << c.a0 << " " << c.a1;
    // 9 is neither direction, so a flag left unwritten fails the comparison below.
    uint8_t ccw = 9;
    double st[3], en[3];
    ASSERT_EQ(qv_GetGeoArcEnds(Id(arc), -1, st, en, &ccw), 0);
    EXPECT_EQ(ccw, c.dir);
    EXPECT_NEAR(st[0], 5 + 2 * std::cos(c.a0 * 3.14159265358979323846 / 180), 1e-9);
  }
  const GeoRef full = Circle({0, 0, 0}, 3, 1);
  double s = 0, e = 0;
  // A full circle has no ends, and both arc queries refuse it with -3, the second one even with
  // null outputs.
  EXPECT_EQ(qv_GetGeoArcAngles(Id(full), -1, &s, &e), -3);
  EXPECT_EQ(qv_GetGeoArcEnds(Id(full), -1, nullptr, nullptr, nullptr), -3);
  // An arc of radius 1e-6 has a code of its own, -4, distinct from the -1 for an entity that is no
  // circle.
  const GeoRef tiny = ArcByAngles({0, 0, 0}, 1e-6, 0, 90, 1);
  EXPECT_EQ(qv_GetGeoArcAngles(Id(tiny), -1, &s, &e), -4);
  EXPECT_EQ(qv_GetGeoArcAngles(Id(Point({1, 1, 0})), -1, &s, &e), -1);
  uint8_t ccw = 9;
  EXPECT_EQ(qv_GetGeoCircleDir(Id(full), -1, &ccw), 0);
  EXPECT_EQ(ccw, 1);
  EXPECT_EQ(qv_GetGeoCircleDir(Id(Point({1, 1, 0})), -1, &ccw), -1);
  // No circle was made in slot 99. This query tells a missing entity (-2) from one of the wrong
  // type (-1).
  EXPECT_EQ(qv_GetGeoCircleDir(Id(MakeGeoRef(99, kGeoCircle)), -1, &ccw), -2);
}

TEST_F(ApiGeoQueries, JoinsAndTypesOfEveryKind) {
  const GeoRef loose = LooseLine({0, 0, 0}, {1, 0, 0});
  // Seeded with 5 so that the -1 for "joined to nothing" must have been written by the call.
  int32_t s = 5, e = 5;
  ASSERT_EQ(qv_GetGeoConnect(Id(loose), &s, &e), 0);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(e, -1);
  // Slot 1 is valid only through the hooks set in SetUp. A live solid has no joins to give (-2),
  // whereas slot 2 is not a valid entity at all (-1).
  const GeoRef solid = MakeGeoRef(1, kGeoSolid);
  ASSERT_TRUE(IsValidGeo(solid));
  EXPECT_EQ(qv_GetGeoConnect(Id(solid), &s, &e), -2);
  EXPECT_EQ(qv_GetGeoConnect(Id(MakeGeoRef(2, kGeoSolid)), &s, &e), -1);

  const GeoRef curve = Curve(Quadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}));
  struct Case {
    GeoRef g;
    int32_t answer;
    int32_t type;
  } cases[] = {{Point({0, 0, 0}), 0, 1}, {loose, 0, 2}, {Circle({0, 0, 0}, 1, 1), 0, 3},
               {curve, 0, 4},           {solid, -1, 0}, {MakeGeoRef(4, kGeoText), 0, 6}};
  // The type codes run 1 point, 2 line, 3 circle, 4 curve and 6 text; a solid has none and is
  // refused, even though it is valid.
  for (const Case& c : cases) {
    int32_t type = 0;
    EXPECT_EQ(qv_GetGeoType(Id(c.g), &type), c.answer) << c.g.type;
    EXPECT_EQ(type, c.type) << c.g.type;
  }
  int32_t cs = -5;
  ASSERT_EQ(qv_GetGeoCS(Id(loose), &cs), 0);
  EXPECT_EQ(cs, cs_);
  EXPECT_EQ(qv_GetGeoCS(Id(solid), &cs), -1);  // no API code
  EXPECT_EQ(qv_GetGeoCS(Id(MakeGeoRef(50, kGeoLine)), &cs), -1);
}

TEST_F(ApiGeoQueries, AnOpenChainRunsFromOneFreeEndToTheOther) {
  // l1 - p12 - l2 - p23 - l3, the outer ends of l1 and l3 joined to nothing.
  const GeoRef p12 = Point({1, 0, 0}), p23 = Point({2, 0, 0});
  // Ending at the same coordinates as p12 does not join the line to it; the calls below do that.
  const GeoRef l1 = LooseLine({0, 0, 0}, {1, 0, 0});
  const GeoRef l2 = Line(p12, p23);
  const GeoRef l3 = LooseLine({2, 0, 0}, {3, 0, 0});
  // A join is recorded on both sides: the line names the point at its end (2) or start (1), and
  // the point gets a reference back to the line. l1 is joined at its end and l3 at its start,
  // which leaves the two outer ends free.
  SetGeoConnect(l1, p12, 2);
  SetGeoConnected(l1, true);
  AddRef(p12, l1);
  SetGeoConnect(l3, p23, 1);
  SetGeoConnected(l3, true);
  AddRef(p23, l3);
  const std::vector<int32_t> whole = {Id(l1), Id(p12), Id(l2), Id(p23), Id(l3)};

  int32_t count = 0, answer = 9;
  std::vector<int32_t> got = List(Id(l2), 10, &count, &answer);
  ASSERT_EQ(answer, 0);
  ASSERT_EQ(count, 5);
  got.resize(5);
  // From the free end the walk along l2's start reached, through l2, to the other.
  EXPECT_EQ(got, whole);
  // From an end entity the same five: its start side first, then itself.
  got = List(Id(l3), 10, &count, &answer);
  ASSERT_EQ(answer, 0);
  ASSERT_EQ(count, 5);
  got.resize(5);
  EXPECT_EQ(got, whole);
  // The start of l1 is free, so nothing comes before it and the walk runs out through its end.
  got = List(Id(l1), 10, &count, &answer);
  ASSERT_EQ(count, 5);
  got.resize(5);
  EXPECT_EQ(got, whole);
  // Capacity 2: two ids written, the full count told.
  const std::vector<int32_t> first = List(Id(l2), 2, &count, &answer);
  ASSERT_EQ(answer, 0);
  EXPECT_EQ(count, 5);
  // Index 2 is the guard element behind the capacity of 2.
  EXPECT_EQ(first[2], -77);
  EXPECT_EQ(std::vector<int32_t>(first.begin(), first.begin() + 2),
            std::vector<int32_t>(whole.begin(), whole.begin() + 2));
  // A null list still counts.
  count = 0;
  EXPECT_EQ(qv_GetGeoList(Id(l2), &count, nullptr), 0);
  EXPECT_EQ(count, 5);
  // Joined nowhere: the entity alone. Closed chains only: refused.
  got = List(Id(LooseLine({5, 5, 0}, {6, 6, 0})), 4, &count, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(count, 1);
  List(Id(l2), 10, &count, &answer, true);
  EXPECT_EQ(answer, -2);
}

TEST_F(ApiGeoQueries, AClosedChainComesBackToTheGivenEntity) {
  // A square of four lines joined at four points, one corner an arc.
  const GeoRef p[4] = {Point({0, 0, 0}), Point({4, 0, 0}), Point({4, 3, 0}), Point({0, 3, 0})};
  // Each edge starts at the point where the previous one ends, and the arc closes the ring at
  // p[0]. Its centre (0, 1.5) gives radius 1.5 to both (0, 3) and (0, 0).
  const GeoRef e[4] = {Line(p[0], p[1]), Line(p[1], p[2]), Line(p[2], p[3]), Arc(p[3], p[0], {0, 1.5, 0}, 1)};
  // On a closed chain both exports must agree; only an open one separates them.
  for (bool closedOnly : {false, true}) {
    int32_t count = 0, answer = 9;
    std::vector<int32_t> got = List(Id(e[1]), 20, &count, &answer, closedOnly);
    ASSERT_EQ(answer, 0) << closedOnly;
    ASSERT_EQ(count, 8) << closedOnly;
    EXPECT_EQ(got[0], Id(e[1]));
    // Every entity once, neighbours joined.
    std::vector<int32_t> sorted(got.begin(), got.begin() + 8), want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), {Id(p[i]), Id(e[i])});
    // Only the first entry has a fixed place, so the rest is compared regardless of the direction
    // of the walk.
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
  }
}

TEST_F(ApiGeoQueries, PointsLinesAndCirclesInAnotherCoordinateSystem) {
  trMatrix shifted;
  shifted.m[0][3] = 10;  // its origin at x = 10 of the part
  shifted.cls = 1;
  const int16_t other = NewCSFromMatrix(shifted, 1, "Shifted");
  // The queries below need a real coordinate system; in it a part x of 1 reads as -9.
  ASSERT_GT(other, 0);
  const GeoRef a = Point({1, 2, 3}), b = Point({4, 6, 3});
  const GeoRef l = Line(a, b, false);
  double pt[3] = {};
  ASSERT_EQ(qv_GetGeoPoint(Id(a), other, pt), 0);
  EXPECT_NEAR(pt[0], 1 - 10, 1e-9);
  EXPECT_NEAR(pt[1], 2, 1e-9);
  ASSERT_EQ(qv_GetGeoPoint(Id(a), -1, pt), 0);
  EXPECT_NEAR(pt[0], 1, 1e-9);
  double s[3], e[3];
  ASSERT_EQ(qv_GetGeoLine(Id(l), other, s, e), 0);
  EXPECT_NEAR(e[0], 4 - 10, 1e-9);
  EXPECT_NEAR(e[1], 6, 1e-9);
  EXPECT_EQ(qv_GetGeoLine(Id(a), -1, s, e), -1);
  EXPECT_EQ(qv_GetGeoPoint(Id(l), -1, pt), -1);
  double angle = 0;
  ASSERT_EQ(qv_GetGeoLineConAngle(Id(l), -1, &angle), 0);
  // From (1, 2) to (4, 6) is 3 along X and 4 along Y, about 53.13 degrees. The loose line after
  // it, joined to no points, is refused with -4.
  EXPECT_NEAR(angle, std::atan2(4.0, 3.0) * 180 / 3.14159265358979323846, 1e-9);
  EXPECT_EQ(qv_GetGeoLineConAngle(Id(LooseLine({0, 0, 0}, {1, 1, 0})), -1, &angle), -4);
  uint8_t feed = 9;
  ASSERT_EQ(qv_GetGeoLineFeedStatus(Id(l), &feed), 0);
  EXPECT_EQ(feed, 0);
  ASSERT_EQ(qv_GetGeoLineFeedStatus(Id(Line(b, Point({9, 9, 3}))), &feed), 0);
  EXPECT_EQ(feed, 1);
  // The codes are the other way round from the circle direction query: here -2 is the wrong type
  // and -1 a missing line.
  EXPECT_EQ(qv_GetGeoLineFeedStatus(Id(a), &feed), -2);
  EXPECT_EQ(qv_GetGeoLineFeedStatus(Id(MakeGeoRef(80, kGeoLine)), &feed), -1);

  const GeoRef c = Circle({5, 5, 1}, 2, 1);
  double centre[3], radius = 0, normal[3];
  ASSERT_EQ(qv_GetGeoCircle(Id(c), other, centre, &radius), 0);
  EXPECT_NEAR(centre[0], -5, 1e-9);
  EXPECT_NEAR(radius, 2, 1e-12);
  // One radius along the circle's normal, the Z axis of the CS it was drawn in.
  ASSERT_EQ(qv_GetGeoCircleNorm(Id(c), 0, centre, normal), 0);
  // The result is a place, not a direction: the centre (5, 5, 1) moved by the radius 2 along Z
  // gives (5, 5, 3). That is why its x also shifts to -5 in the other system.
  EXPECT_NEAR(normal[0], 5, 1e-9);
  EXPECT_NEAR(normal[2], 3, 1e-9);
  ASSERT_EQ(qv_GetGeoCircleNorm(Id(c), other, centre, normal), 0);
  EXPECT_NEAR(centre[0], -5, 1e-9);
  EXPECT_NEAR(normal[0], -5, 1e-9);
  EXPECT_NEAR(normal[2], 3, 1e-9);

  double length = 0;
  ASSERT_EQ(qv_GetGeoLength(Id(l), &length), 0);
  EXPECT_NEAR(length, 5, 1e-9);
  EXPECT_EQ(qv_GetGeoLength(Id(a), &length), -1);
}

TEST_F(ApiGeoQueries, LabelsListsSelectionAndFlags) {
  const GeoRef a = Point({0, 0, 0}), b = Point({1, 0, 0});
  const GeoRef l1 = Line(a, b);
  const GeoRef l2 = LooseLine({2, 2, 0}, {3, 3, 0});
  char text[256] = "x";
  ASSERT_EQ(qv_GetGeoLabel(Id(l2), text), 0);
  EXPECT_STREQ(text, ("L" + std::to_string(l2.slot)).c_str());
  // The export is given no capacity, so the caller must provide room for every line. The -1
  // filling shows that nothing is written after the two ids.
  std::vector<int32_t> lines(4, -1);
  ASSERT_EQ(qv_GetLineList(lines.data()), 0);
  EXPECT_EQ(lines[0], Id(l1));
  EXPECT_EQ(lines[1], Id(l2));
  EXPECT_EQ(lines[2], -1);
  EXPECT_EQ(ListLiveGeoIds(kGeoPoint, nullptr), 2);

  int32_t mode = -9;
  EXPECT_EQ(qv_GetGeoRefSelectionMode(Id(l2), &mode), -1);
  // The entry carries its own mode, 3, which is separate from the general selection mode set to 2
  // further down.
  GetGeoSelectList().AddEntry(l2, kNoSelectParam, 3, false);
  ASSERT_EQ(qv_GetGeoRefSelectionMode(Id(l2), &mode), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(qv_GetGeoRefSelectionMode(Id(l2), nullptr), 0);
  SetGeoSelectionMode(2);
  ASSERT_EQ(qv_GetGeoSelectionMode(&mode), 0);
  EXPECT_EQ(mode, 2);
  // The TearDown of this fixture does not reset the mode, so the test puts it back to 0 itself.
  SetGeoSelectionMode(0);

  uint8_t flag = 9;
  ASSERT_EQ(qv_GetGeoHidden(Id(l1), &flag), 0);
  EXPECT_EQ(flag, 0);
  SetGeoHidden(wg_, l1, true);
  ASSERT_EQ(qv_GetGeoHidden(Id(l1), &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(qv_GetGeoAir(Id(l1), &flag), 0);
  // Compared with the geometry service's own answer, so the test assumes no default for a new
  // line.
  EXPECT_EQ(flag, IsGeoAir(wg_, l1) ? 1 : 0);
  SetGeoColour(wg_, l1, 6);
  int32_t colour = 0;
  ASSERT_EQ(qv_GetGeoColor(Id(l1), &colour), 0);
  EXPECT_EQ(colour, 6);
  EXPECT_EQ(qv_GetGeoColor(Id(MakeGeoRef(70, kGeoLine)), &colour), -1);
  // No layer or colour attribute on the entity.
  uint8_t rgb[24];
  EXPECT_EQ(qv_GetGeoAttrColor(Id(l1), rgb), -2);
  EXPECT_EQ(qv_GetGeoAttrLayer(Id(l1), text), -2);
  EXPECT_EQ(qv_GetGeoAttrLayer(Id(MakeGeoRef(70, kGeoLine)), text), -1);
  // Starts as a non-null address, so the null expected below proves that the call cleared it.
  void* list = &flag;
  EXPECT_EQ(qv_GetGeoAttList(Id(l1), &list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(qv_GetFullSolName(2, 0, 0, text), -1);
  EXPECT_EQ(qv_GetFullSolName(0, 0, 0, text), -1);
}

}  // namespace
