// Toolpaths into part geometry: entities, shared points and joins, closing, marks, tool-axis
// lines, and the round trip back through shapes into elements.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/tests/readers_test_support.h"
#include "pathdata/tests/shape_test_support.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "services/folders.h"

using namespace shapetest;
using readtest::Move;

namespace {

// Joint tolerance handed to the conversions below. The gap cases scale from it: half of it still
// shares a point, twice it starts a new chain.
constexpr double kJoint = 1e-4;

// Elements (the fixture's Line and Arc make entities).
CFeature FLine(TPt3d s, TPt3d e) { return readtest::Line(s, e); }
// Angles are in degrees; dir 1 turns counter-clockwise and 0 clockwise. Centre (10, 3), radius 3,
// -90 to 90 with dir 1 runs from (10, 0) to (10, 6). Equal angles, as in 0 to 0, give a full
// circle.
CFeature FArc(TPt3d c, double r, double a0, double a1, int dir) { return readtest::Arc(c, r, a0, a1, dir); }

// Each case fills path_, converts it with Make and looks up the resulting entities with Live. The
// selection list, the hooks and the program folder are global state, so SetUp and TearDown both
// put them in order. A test that doesn't call Mark counts every live entity and so depends on
// starting with none.
class PathToGeometry : public ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the setup would go on with a half-built base.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(path_.open(2, -1));
    // A program folder of our own, without the marker file unless a test puts it there.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-axisgeom-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and tmpl
    // holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // The trailing slash matters: names are appended to program_ directly, as in program_ +
    // "marked/".
    program_ = tmpl + "/";
    SetProgramFolder(program_.c_str());
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetPathGeometryHooks({});
    SetProgramFolder(nullptr);
    // With an error_code, remove_all reports a failed removal here instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(program_, ec);
    path_.close();
    ShapeGeoTest::TearDown();
  }

  // Converts the whole of path_ and returns the last entity made. The reader is new on each call,
  // so the same path can be converted twice, as the tool-axis test does.
  GeoRef Make(bool close, bool select = false) {
    MakeGeoOptions o;
    o.closeChain = close ? 1 : 0;
    o.select = select ? 1 : 0;
    o.jointTol = kJoint;
    CPathReader r(&path_);
    return r.make_geometry(o);
  }
  // Appends behind whatever path_ already holds, so a loop over cases has to clear the path first.
  void Add(const std::vector<CFeature>& fs) {
    for (const CFeature& f : fs) path_.append(f);
  }
  // A 4 by 2 rectangle run counter-clockwise. The last line ends exactly on the first start, so
  // closing it has no gap to bridge.
  std::vector<CFeature> Rectangle() {
    return {FLine({0, 0, 0}, {4, 0, 0}), FLine({4, 0, 0}, {4, 2, 0}), FLine({4, 2, 0}, {0, 2, 0}),
            FLine({0, 2, 0}, {0, 0, 0})};
  }
  // Later cases count only what they make themselves.
  void Mark() {
    // Each call replaces the earlier snapshot. Entities are told apart by slot and type, so the
    // snapshot holds good while the entities in it stay undeleted.
    before_.clear();
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve})
      for (const GeoRef& r : AllLive(t)) before_.push_back(r);
  }
  std::vector<GeoRef> AllLive(int32_t type) {
    std::vector<GeoRef> out;
    // Slots count from 1 up to and including the slot count. Deleted entities keep their place in
    // that range and are skipped.
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (IsGeoNotDeleted(wg_, r)) out.push_back(r);
    }
    return out;
  }
  // Live entities of one kind made since the last Mark, in slot order.
  std::vector<GeoRef> Live(int32_t type) {
    std::vector<GeoRef> out;
    for (const GeoRef& r : AllLive(type))
      if (std::find(before_.begin(), before_.end(), r) == before_.end()) out.push_back(r);
    return out;
  }
  // A point has two connection places, and the tests don't depend on which of them holds the
  // entity, so both are compared.
  static bool Joins(const GeoRef& point, const GeoRef& entity) {
    return GetGeoConnect(point, 1) == entity || GetGeoConnect(point, 2) == entity;
  }

  CPath path_;
  std::string program_;
  std::vector<GeoRef> before_;
};

TEST_F(PathToGeometry, ARectangleBecomesFourLinesJoinedThroughItsPoints) {
  // Open, four lines need the first start plus four ends, which is 5 points. Closed, the last line
  // takes over the first point and its own end point goes, which leaves 4.
  struct Case {
    bool close;
    size_t points;
  } cases[] = {{false, 5}, {true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.close);
    Mark();
    path_.clear();
    Add(Rectangle());
    const GeoRef last = Make(c.close);
    const auto lines = Live(kGeoLine), points = Live(kGeoPoint);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(points.size(), c.points);
    EXPECT_EQ(last, lines.back());
    // Each line starts on the point the previous one ends on.
    for (size_t i = 0; i < lines.size(); ++i) {
      const GeoRef s = GetGeoConnect(lines[i], 1), e = GetGeoConnect(lines[i], 2);
      ASSERT_EQ(int32_t(s.type), kGeoPoint);
      ASSERT_EQ(int32_t(e.type), kGeoPoint);
      EXPECT_TRUE(GeoIsConnected(lines[i]));
      EXPECT_TRUE(Joins(s, lines[i]));
      EXPECT_TRUE(Joins(e, lines[i]));
      if (i > 0) {
        // Compares the point entities, not their positions: two separate points at the same place
        // would fail here.
        EXPECT_EQ(s, GetGeoConnect(lines[i - 1], 2));
      }
      trLine l;
      ASSERT_TRUE(GetLineRecord(lines[i].slot, false, l));
      ExpectPt(PosOf(s), Pt3(l.start));
      EXPECT_EQ(l.feed, 1);
    }
    const GeoRef firstPoint = GetGeoConnect(lines.front(), 1);
    const GeoRef lastEnd = GetGeoConnect(lines.back(), 2);
    if (c.close) {
      EXPECT_EQ(lastEnd, firstPoint);
      EXPECT_TRUE(Joins(firstPoint, lines.back()));
      EXPECT_TRUE(Joins(firstPoint, lines.front()));
      EXPECT_TRUE(IsEntityOnClosedChain(lines[1]));
    } else {
      // The open rectangle still returns to its start, so the two points coincide in position yet
      // remain separate entities.
      EXPECT_NE(lastEnd, firstPoint);
      ExpectPt(PosOf(lastEnd), PosOf(firstPoint));
    }
  }
}

TEST_F(PathToGeometry, EachMotionKindBecomesItsEntity) {
  Geom::Arc3D_POD quarter;
  quarter.cp = {0, 0, 1};
  quarter.rvec = {2, 0, 0};
  // The axis points down and the angle is positive, so the circle is expected with direction 0.
  // Its centre lies at z = 1, which the centre check further down allows for.
  quarter.axis = {0, 0, -1};  // clockwise seen from above
  quarter.angle = 90;
  const CFeature arc3d = elemfix::FromGeom(Geom::Arc3D(quarter));
  ASSERT_EQ(int32_t(arc3d.type), kFeatArc3D);
  CFeature thread = Move(kFeatThread, {0, 0, 0}, {0, 0, -3});
  // {element, entity type, feed flag of a line or direction of a circle}
  struct Case {
    const char* name;
    CFeature element;
    int32_t entity;
    int value;
  } cases[] = {
      {"line", FLine({0, 0, 0}, {1, 2, 0}), kGeoLine, 1},
      {"rapid", Move(kFeatRapid, {0, 0, 5}, {1, 2, 5}), kGeoLine, 0},
      {"thread", thread, kGeoLine, 0},
      {"arc", FArc({0, 0, 0}, 2, 0, 90, 1), kGeoCircle, 1},
      {"clockwise arc", FArc({0, 0, 0}, 2, 90, 0, 0), kGeoCircle, 0},
      {"3-D arc", arc3d, kGeoCircle, 0},
      {"cubic", elemfix::CubicFeature(), kGeoCurve, 0},
      {"spline", elemfix::SplineFeature(), kGeoCurve, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    path_.clear();
    path_.append(c.element);
    const GeoRef e = Make(false);
    ASSERT_EQ(e.type, c.entity);
    EXPECT_EQ(Live(c.entity).size(), 1u);
    // Two points per element means the ends alone: a circle gets no point for its centre and a
    // curve none for its inner points.
    ASSERT_EQ(Live(kGeoPoint).size(), 2u);
    const GeoRef s = GetGeoConnect(e, 1), t = GetGeoConnect(e, 2);
    ExpectPt(PosOf(s), c.element.start(), 1e-9);
    ExpectPt(PosOf(t), c.element.end(), 1e-9);
    EXPECT_TRUE(GeoIsConnected(e));
    if (c.entity == kGeoLine) {
      trLine l;
      ASSERT_TRUE(GetLineRecord(e.slot, false, l));
      EXPECT_EQ(int(l.feed), c.value);
      TPt3d d = c.element.end() - c.element.start();
      // A move straight down, like the thread here, has no direction in XY, so its angle is not
      // checked. The line to (1, 2) should give about 63.43 degrees.
      if (std::hypot(d.x, d.y) > 0) {
        EXPECT_NEAR(l.angle, std::atan2(d.y, d.x) * 180 / PI, 1e-9);
      }
    } else if (c.entity == kGeoCircle) {
      trCircle r;
      ASSERT_TRUE(GetCircleRecord(e.slot, false, r));
      EXPECT_EQ(int(r.dir), c.value);
      EXPECT_NEAR(r.radius, 2, 1e-9);
      ExpectPt(Pt3(r.centre), {0, 0, c.element.type == kFeatArc3D ? 1.0 : 0.0}, 1e-9);
    } else {
      trCurve k;
      ASSERT_TRUE(GetCurveRecord(e.slot, k));
      EXPECT_EQ(k.flags & kCurveClosed, 0);
    }
  }
}

TEST_F(PathToGeometry, AFullCircleIsOneCircleWithoutPoints) {
  Add({FArc({1, 2, 0}, 3, 0, 0, 1)});
  // Closing is asked for on purpose: a full circle has no end points, so there is nothing to join
  // and both of its connections stay empty.
  const GeoRef c = Make(true);
  ASSERT_EQ(int32_t(c.type), kGeoCircle);
  EXPECT_EQ(Live(kGeoCircle).size(), 1u);
  EXPECT_TRUE(Live(kGeoPoint).empty());
  EXPECT_FALSE(GeoIsConnected(c));
  EXPECT_EQ(GetGeoConnect(c, 1).type, kGeoNone);
  EXPECT_DOUBLE_EQ(GetGeoRadius(c), 3);
}

TEST_F(PathToGeometry, AGapWiderThanTheJointToleranceStartsANewChain) {
  struct Case {
    double gap;
    size_t points;
    bool shared;
  } cases[] = {{0.5 * kJoint, 3, true}, {2 * kJoint, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    Mark();
    path_.clear();
    // The line ends at (1, 0). The arc about (1 + gap, 1) with radius 1 starts at -90 degrees,
    // which is (1 + gap, 0), so the distance between them is exactly the gap. At 5e-5 they share a
    // point, 3 in all; at 2e-4 each keeps its own, 4 in all.
    Add({FLine({0, 0, 0}, {1, 0, 0}), FArc({1 + c.gap, 1, 0}, 1, -90, 0, 1)});
    Make(false);
    const auto lines = Live(kGeoLine), circles = Live(kGeoCircle);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(Live(kGeoPoint).size(), c.points);
    EXPECT_EQ(GetGeoConnect(lines[0], 2) == GetGeoConnect(circles[0], 1), c.shared);
    // Holds in both cases: an arc that starts a new chain is still connected, to points of its
    // own.
    EXPECT_TRUE(GeoIsConnected(circles[0]));
  }
}

// On a path of type 0, class 4 gives both bits (0xA0), classes 0 and 2 or no class give bit 7
// alone (0x80), and classes 1 and 5 give neither. On type 3 the classes tried, 1 and 4, both give
// 0x80.
TEST_F(PathToGeometry, MoveClassesMarkTheEntities) {
  // {move class or -1 for none, path type (not 0: no marks), attribute bits 7 and 5 expected}
  struct Case {
    int moveClass;
    int32_t pathType;
    uint8_t bits;
  } cases[] = {{1, 0, 0x00}, {5, 0, 0x00}, {4, 0, 0xA0}, {0, 0, 0x80}, {2, 0, 0x80},
               {-1, 0, 0x80}, {1, 3, 0x80}, {4, 3, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.moveClass << " type " << c.pathType);
    Mark();
    CPath p;
    ASSERT_TRUE(p.open_ex(2, -1, true, 2, c.pathType));
    ASSERT_EQ(p.type(), c.pathType);
    CFeature f = FLine({0, 0, 0}, {1, 1, 0});
    // The move class sits in nibble 0 of the element's attributes. For -1 the attributes are
    // merely initialised.
    if (c.moveClass >= 0) ASSERT_TRUE(f.set_nibble(0, c.moveClass, false));
    else f.init_attributes();
    p.append(f);
    MakeGeoOptions o;
    o.jointTol = kJoint;
    CPathReader r(&p);
    const GeoRef line = r.make_geometry(o);
    ASSERT_EQ(int32_t(line.type), kGeoLine);
    // The mask keeps bits 7 and 5, so other attribute bits can't upset the comparison. The end
    // points must carry the same marks as their line.
    EXPECT_EQ(*GetGeoAttrByte(wg_, line) & 0xA0, c.bits);
    for (const GeoRef& pt : Live(kGeoPoint)) EXPECT_EQ(*GetGeoAttrByte(wg_, pt) & 0xA0, c.bits);
  }
}

TEST_F(PathToGeometry, ToolAxisLinesOnlyWithTheMarkerFile) {
  auto axisMove = [](TPt3d s, TPt3d e, TPt3d a) {
    CFeature f = Move(kFeatLineIJK, s, e);
    f.set_start_ijk(a);
    f.set_end_ijk(a);
    return f;
  };
  // Makes (r, 0, r) a unit vector, so an axis line of length 1 from (2, 0, 0) ends at (2 + r, 0,
  // r).
  const double r = std::sqrt(0.5);
  const std::vector<CFeature> moves = {axisMove({0, 0, 0}, {1, 0, 0}, {0, 0, 1}),
                                       axisMove({1, 0, 0}, {2, 0, 0}, {r, 0, r})};
  // Without the file: the two moves and their three points only.
  Add(moves);
  Make(false);
  EXPECT_EQ(Live(kGeoLine).size(), 2u);
  EXPECT_EQ(Live(kGeoPoint).size(), 3u);

  // With it (looked for again because the program folder changed): one line at the first start
  // and one at each end, of length 1 without a current mill tool.
  const std::string marked = program_ + "marked/";
  std::filesystem::create_directory(marked);
  std::ofstream(marked + "ToolAxisGeom") << "";
  EXPECT_FALSE(ToolAxisGeomOn());  // the answer of this run stays
  SetProgramFolder(marked.c_str());
  ASSERT_TRUE(ToolAxisGeomOn());
  // path_ still holds the two moves and is converted a second time; the mark hides the entities of
  // the first conversion from the counts.
  Mark();
  Make(false);
  const auto lines = Live(kGeoLine);
  ASSERT_EQ(lines.size(), 5u);
  std::vector<std::pair<TPt3d, TPt3d>> axes;
  for (const GeoRef& l : lines) {
    trLine rec;
    ASSERT_TRUE(GetLineRecord(l.slot, false, rec));
    // Both moves are feed lines and the axis lines are not, so the feed flag separates the two
    // groups.
    if (rec.feed) continue;  // the moves themselves
    axes.push_back({Pt3(rec.start), Pt3(rec.end)});
    EXPECT_TRUE(GeoIsConnected(l));
  }
  // Three lines and not four: the point shared by the moves gets one, along the end axis (0, 0, 1)
  // of the first move and not the tilted start axis of the second.
  ASSERT_EQ(axes.size(), 3u);
  ExpectPt(axes[0].first, {0, 0, 0});
  ExpectPt(axes[0].second, {0, 0, 1});
  ExpectPt(axes[1].first, {1, 0, 0});
  ExpectPt(axes[1].second, {1, 0, 1});
  ExpectPt(axes[2].first, {2, 0, 0});
  ExpectPt(axes[2].second, {2 + r, 0, r});

  // A ready mill tool gives its length.
  PathGeometryHooks hooks;
  hooks.curTool = [] { return int32_t(3); };
  hooks.getToolStatus = [](int32_t) { return int32_t(2); };
  hooks.getMTlLen = [](int32_t) { return 2.5; };
  SetPathGeometryHooks(hooks);
  StepperServices svc = GetStepperServices();
  // The services are global. The copy taken before any change is what the end of the test puts
  // back.
  const StepperServices saved = svc;
  svc.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(svc);
  EXPECT_DOUBLE_EQ(ToolAxisLineLength(), 2.5);
  svc.GetToolType = [](int32_t) { return int32_t(1); };  // a lathe tool
  SetStepperServices(svc);
  EXPECT_DOUBLE_EQ(ToolAxisLineLength(), 1.0);
  // TearDown resets the geometry hooks, while the stepper services are restored here. The checks
  // just above are EXPECTs, which don't end the test, so this line is reached even when they fail.
  SetStepperServices(saved);
}

TEST_F(PathToGeometry, NewEntitiesAreSelectedWhenAsked) {
  Add(Rectangle());
  Make(true, true);
  CSelectList& sel = GetGeoSelectList();
  // The point dropped by closing has to leave the selection too; otherwise the count would be 9.
  EXPECT_EQ(sel.Count(), 8);  // four lines and four points: the dropped end point is gone
  for (const GeoRef& l : Live(kGeoLine)) EXPECT_TRUE(IsGeoSelected(l, false));
}

TEST_F(PathToGeometry, ARegionsClosedShapesBecomeClosedChains) {
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  for (const CFeature& f : Rectangle()) square.append(f);
  CPathRgn rgn(1, 0);
  CPathReader r(&square);
  ASSERT_TRUE(rgn.add_shape(r, true, true));
  // No options are passed, yet the last line must end on the first point, so the region itself
  // asks for closed chains.
  rgn.make_geometry();
  const auto lines = Live(kGeoLine);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Live(kGeoPoint).size(), 4u);
  EXPECT_EQ(GetGeoConnect(lines.back(), 2), GetGeoConnect(lines.front(), 1));
}

TEST_F(PathToGeometry, APatternIsMadeAtEveryPoint) {
  CPath pattern, points;
  ASSERT_TRUE(pattern.open(2, -1));
  ASSERT_TRUE(points.open(2, -1));
  pattern.append(FLine({0, 0, 0}, {1, 0, 0}));
  points.append(Move(kFeatPoint, {10, 0, 0}, {10, 0, 0}));
  points.append(FLine({0, 0, 0}, {5, 5, 0}));  // not a point: no copy
  points.append(Move(kFeatPoint, {0, 20, 1}, {0, 20, 1}));
  MakeGeoOptions o;
  o.jointTol = kJoint;
  // Each point element shifts the pattern by its position: (10, 0, 0) moves the start there, and
  // (0, 20, 1) moves the end (1, 0, 0) to (1, 20, 1). The line between them must not add a third
  // copy.
  MakeGeometryAtPoints(pattern, points, o);
  const auto lines = Live(kGeoLine);
  ASSERT_EQ(lines.size(), 2u);
  trLine l;
  ASSERT_TRUE(GetLineRecord(lines[0].slot, false, l));
  ExpectPt(Pt3(l.start), {10, 0, 0});
  ASSERT_TRUE(GetLineRecord(lines[1].slot, false, l));
  ExpectPt(Pt3(l.end), {1, 20, 1});
}

TEST_F(PathToGeometry, CloseChainJoinsOnlyALastEntityThatEndsOnTheFirstPoint) {
  // {elements, what the last entity's end joins: the first point (true) or its own end point}
  struct Case {
    const char* name;
    std::vector<CFeature> elements;
    size_t points;
  } cases[] = {
      {"open run", {FLine({0, 0, 0}, {1, 0, 0}), FLine({1, 0, 0}, {1, 1, 0})}, 3},
      {"ends on a full circle", {FLine({0, 0, 0}, {1, 0, 0}), FLine({1, 0, 0}, {0, 0, 0}),
                                 FArc({5, 5, 0}, 1, 0, 0, 1)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    path_.clear();
    Add(c.elements);
    // Closing is asked for in both cases and must change nothing. The open run ends at (1, 1),
    // away from its start. In the other case the second line does return to the first point, but
    // the last entity is a circle, which has no end to join.
    const GeoRef last = Make(true);
    EXPECT_EQ(Live(kGeoPoint).size(), c.points);
    const auto lines = Live(kGeoLine);
    ASSERT_EQ(lines.size(), 2u);
    // Nothing was closed: the last line ends on a point of its own.
    EXPECT_NE(GetGeoConnect(lines.back(), 2), GetGeoConnect(lines.front(), 1));
    if (last.type == kGeoCircle) {
      EXPECT_FALSE(GeoIsConnected(last));
      EXPECT_EQ(GetGeoConnect(last, 2).type, kGeoNone);
    }
  }
}

TEST_F(PathToGeometry, AnOperationsToolpathBecomesDrawnOpenGeometry) {
  CPath stored;
  ASSERT_TRUE(stored.open_ex(0, 7, false, 1, 0));
  for (const CFeature& f : Rectangle()) stored.append(f);
  ASSERT_TRUE(stored.close());
  OpAccessHooks h;
  // Operation 3 leads to the path stored above under index 7, and operation 4 to index 8, where
  // this test stores nothing. Any other number gives -1. The calls for 0, 4 and 16001 must
  // therefore make no lines.
  h.getOpDataIndex = [](int16_t op) -> int16_t { return op == 3 ? 7 : op == 4 ? 8 : -1; };
  SetOpAccessHooks(h);
  int drawn = 0;
  static int* counter;
  // The hook's lambda captures nothing and reaches the count through a static pointer, which is
  // set on every run because drawn is a local.
  counter = &drawn;
  PathGeometryHooks draw;
  draw.drawGeoEntity = [](const GeoRef&) { ++*counter; };
  SetPathGeometryHooks(draw);
  for (int16_t op : {int16_t(0), int16_t(4), int16_t(16001)}) MakeOpToolpathGeometry(op);
  EXPECT_TRUE(Live(kGeoLine).empty());
  MakeOpToolpathGeometry(3);
  SetOpAccessHooks(OpAccessHooks{});
  EXPECT_EQ(Live(kGeoLine).size(), 4u);
  EXPECT_EQ(Live(kGeoPoint).size(), 5u);  // not closed
  EXPECT_EQ(drawn, 4);                    // points are not shown
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
}

// The round trip: lines and arcs made into geometry, selected, chained into a shape and
// traversed back give the same elements.
TEST_F(PathToGeometry, GeometryFromAToolpathChainsBackIntoTheSameElements) {
  const std::vector<CFeature> slot = {
      FLine({0, 0, 0}, {10, 0, 0}), FArc({10, 3, 0}, 3, -90, 90, 1), FLine({10, 6, 0}, {0, 6, 0}),
      FArc({0, 3, 0}, 3, 90, 270, 1)};
  // The second arc turns clockwise from 180 to 270 degrees, so it sweeps three quarters of a turn
  // over the top, from (27, 2) to (29, 0). Together the arcs test both directions and a sweep
  // above 180 degrees.
  const std::vector<CFeature> open = {
      FLine({20, 0, 0}, {25, 0, 0}), FArc({25, 2, 0}, 2, -90, 0, 1), FArc({29, 2, 0}, 2, 180, 270, 0),
      FLine({29, 0, 0}, {33, 0, 0})};
  struct Case {
    const char* name;
    std::vector<CFeature> elements;
    bool closed;
  } cases[] = {{"open run", open, false}, {"closed slot", slot, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    // Shapes are built from everything selected, so leftovers of the previous case would be
    // chained in and break the expected count of one.
    GetGeoSelectList().Clear(false);
    path_.clear();
    Add(c.elements);
    Make(c.closed, true);
    Handle list = nullptr;
    ASSERT_EQ(BuildSelectedShapes(&list, true, true, true, false, true, false, false, false), 1);
    // The records are taken out before the handle is disposed of, since they are used after it is
    // gone.
    const auto recs = ShapeListRecords(list);
    DisposeHandle(list);
    ASSERT_EQ(recs.size(), 1u);
    CPath back;
    ASSERT_TRUE(back.open(2, -1));
    trShapeRec rec = recs[0];
    ShapeToPath(back, rec, cs_);
    auto out = Elements(back);
    ASSERT_EQ(out.size(), c.elements.size());
    // The shape may run either way and, when closed, start anywhere: line it up with the input.
    const auto& in = c.elements;
    auto near = [](const TPt3d& a, const TPt3d& b) { return Length(a - b) < 1e-6; };
    // Both ends are compared, so an element run backwards doesn't count as a match.
    if (!near(out[0].start(), in[0].start()) || !near(out[0].end(), in[0].end())) {
      bool found = false;
      for (int pass = 0; pass < 2 && !found; ++pass) {
        for (size_t k = 0; k < out.size() && !found; ++k) {
          if (near(out[k].start(), in[0].start()) && near(out[k].end(), in[0].end())) {
            // Brings the matching element to the front and keeps the cyclic order: a match at k =
            // 3 of 4 turns 0 1 2 3 into 3 0 1 2.
            std::rotate(out.begin(), out.begin() + long(k), out.end());
            found = true;
          }
        }
        if (!found) {
          // No match in this direction, so the path is reversed and the second pass searches
          // again. If that fails as well, the assertion below ends the test.
          back.reverse();
          out = Elements(back);
        }
      }
      ASSERT_TRUE(found) << "no element of the shape matches the first move";
    }
    for (size_t i = 0; i < in.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(int32_t(out[i].type), int32_t(in[i].type));
      ExpectPt(out[i].start(), in[i].start(), 1e-6);
      ExpectPt(out[i].end(), in[i].end(), 1e-6);
      // Matching ends don't settle an arc: the half circles from (10, 0) to (10, 6) bulging left
      // and right share ends, centre and radius, and differ in direction alone.
      if (in[i].type == kFeatCircle) {
        const trCircleGeo a = FeatureCircleGeo(in[i]), b = FeatureCircleGeo(out[i]);
        ExpectPt(b.centre, a.centre, 1e-6);
        EXPECT_NEAR(b.radius, a.radius, 1e-6);
        EXPECT_EQ(ArcCounterClockwise(b), ArcCounterClockwise(a));
      }
    }
  }
}

}  // namespace
