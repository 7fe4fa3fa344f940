// The geometry and workgroup functions plug-ins call, on fixture workgroups: an open chain of a
// line and an arc between chain-end points, free entities, a closed triangle; a second workgroup
// for the workgroup settings in mill and lathe parts. Ids are formed here by hand (index x 20 +
// type) as a plug-in forms them.
#include "plugins/api/geom/geom_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "plugins/api/api_geo_queries.h"
#include "plugins/api/cs/cs_api.h"
#include "plugins/tests/api/geo_edit_fixture.h"

namespace {

// Slot and type share one number, so a type has to stay below 20: a line (type 1) in slot 4 gives
// 4 x 20 + 1 = 81, and dividing by 20 gives both parts back.
int32_t Id(const GeoRef& r) { return r.slot * 20 + r.type; }

// Each test starts with 7 points, 5 lines and 2 circles, the arc counting as a circle. Several
// tests assert these totals or the order of the slots, so an entity added to SetUp changes their
// expected values too.
class ApiGeom : public geoedittest::GeoEditTest {
 protected:
  void SetUp() override {
    GeoEditTest::SetUp();
    // Open chain: a - l1 - b - arc - c, its ends chain-end points.
    a = Point({0, 0, 0});
    b = Point({10, 0, 0});
    c = Point({10, 10, 0});
    l1 = Line(a, b);
    arc = Arc(b, c, {10, 5, 0}, 1);
    Terminate(a, l1);
    Terminate(c, arc);
    // Free entities.
    fp = Point({-5, -5, 0});
    freeLine = LineFree({20, 0, 0}, {30, 0, 0});
    circle = Circle({50, 50, 0}, 3, 1);
    // Closed triangle p1 - t1 - p2 - t2 - p3 - t3 - p1.
    p1 = Point({100, 0, 0});
    p2 = Point({110, 0, 0});
    p3 = Point({100, 10, 0});
    t1 = Line(p1, p2);
    t2 = Line(p2, p3);
    t3 = Line(p3, p1);
  }
  void TearDown() override {
    // The snapshot and the selection mode live outside the selection list. The base fixture clears
    // just the list, so without these two calls they would carry over into the next test.
    SetGeoSelSnapshot({});
    SetGeoSelectionMode(0);
    GeoEditTest::TearDown();
  }
  // A chain-end point names its one entity in both references.
  void Terminate(const GeoRef& p, const GeoRef& e) {
    SetGeoConnect(p, e, 1);
    SetGeoConnect(p, e, 2);
    SetGeoConnected(p, true);
  }
  // Makes the line from a bare record, so no point entities appear at its ends and the point total
  // stays at 7. Both joins are then set to name nothing, which is what the tests rely on as a free
  // line.
  GeoRef LineFree(const TPt3d& s, const TPt3d& e) {
    trLine r{};
    shapetest::Put3(r.start, s);
    shapetest::Put3(r.end, e);
    r.feed = 1;
    const GeoRef l = MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
    SetGeoConnect(l, kNoGeoRef, 1);
    SetGeoConnect(l, kNoGeoRef, 2);
    return l;
  }
  // The count goes in as the capacity and comes back as the full chain length, which may be
  // larger. The returned list is therefore cut to the smaller of the two: capacity 2 on the
  // five-member chain gives two ids and a chainLength of 5. The buffer has at least one element,
  // so its pointer is valid even for capacity 0.
  std::vector<int32_t> Chain(const GeoRef& from, int32_t capacity = 32, int32_t* code = nullptr) {
    std::vector<int32_t> ids(size_t(std::max(capacity, 1)), -7);
    int32_t n = capacity;
    const int32_t r = qv_GetOldGeoConnectList(Id(from), &n, ids.data());
    if (code) *code = r;
    EXPECT_EQ(r, 0);
    ids.resize(size_t(std::min(n, capacity)));
    chainLength = n;
    return ids;
  }

  GeoRef a, b, c, l1, arc, fp, freeLine, circle, p1, p2, p3, t1, t2, t3;
  // The length reported by the latest Chain call, not the size of the list it returned.
  int32_t chainLength = 0;
};

TEST_F(ApiGeom, CountsAndThePointListSkipDeletedEntities) {
  int32_t n = -1;
  ASSERT_EQ(qv_GetNumPoints(&n), 0);
  EXPECT_EQ(n, 7);
  ASSERT_EQ(qv_GetNumLines(&n), 0);
  EXPECT_EQ(n, 5);
  ASSERT_EQ(qv_GetNumCircles(&n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_GetNumCurves(&n), 0);
  EXPECT_EQ(n, 0);

  MarkGeoDeleted(fp);
  ASSERT_EQ(qv_GetNumPoints(&n), 0);
  EXPECT_EQ(n, 6);
  // qv_GetPointList takes no capacity, so the buffer must be sized from a count fetched after the
  // deletion, with nothing added in between.
  std::vector<int32_t> ids(size_t(n), -1);
  ASSERT_EQ(qv_GetPointList(ids.data()), 0);
  const std::vector<int32_t> want = {Id(a), Id(b), Id(c), Id(p1), Id(p2), Id(p3)};
  EXPECT_EQ(ids, want);
  // Index 1 x 20 + 0 is point 1; id 0 names nothing.
  EXPECT_EQ(ids[0], 20);
  EXPECT_EQ(qv_IsGeoConnected(0), -1);
  EXPECT_EQ(qv_IsGeoConnected(Id(fp)), -1);
}

TEST_F(ApiGeom, JoinQueriesByType) {
  // The answers are 1 or 0, with -1 for an id that names no entity. The terminator query adds -2
  // for an entity that exists but is not a point. The id 3 x 20 + 15 = 75 splits cleanly into slot
  // 3 and type 15, so it has to be refused for its type and not for its size.
  struct Case {
    const char* what;
    int32_t id;
    int32_t connected, isFree, terminator;
  } cases[] = {
      {"chain-end point", Id(a), 1, 0, 1},  {"inner point", Id(b), 1, 0, 0},
      {"joined line", Id(l1), 1, 0, -2},    {"arc", Id(arc), 1, 0, -2},
      {"free point", Id(fp), 0, 1, 0},      {"free line", Id(freeLine), 0, 1, -2},
      {"full circle", Id(circle), 0, 1, -2}, {"a text id", 3 * 20 + 15, -1, -1, -1},
      {"hole without hole", 1 * 20 + 6, -1, -1, -1}, {"past the table", 900 * 20 + 1, -1, -1, -1},
      {"negative", -21, -1, -1, -1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(qv_IsGeoConnected(k.id), k.connected) << k.what;
    EXPECT_EQ(qv_IsGeoFree(k.id), k.isFree) << k.what;
    EXPECT_EQ(qv_IsGeoTerminator(k.id), k.terminator) << k.what;
  }
}

TEST_F(ApiGeom, OldConnectionListsOfOpenClosedAndTerminatedChains) {
  const std::vector<int32_t> open = {Id(a), Id(l1), Id(b), Id(arc), Id(c)};
  // The same chain in chain order whichever member it starts from.
  for (const GeoRef& from : {l1, b, arc}) {
    EXPECT_EQ(Chain(from), open) << Id(from);
    EXPECT_EQ(chainLength, 5);
  }
  // From a chain end the walk goes one way only.
  EXPECT_EQ(Chain(a), open);
  EXPECT_EQ(Chain(c), (std::vector<int32_t>{Id(c), Id(arc), Id(b), Id(l1), Id(a)}));

  // A line between two chain-end points: point, line, point.
  const GeoRef q1 = Point({0, 50, 0}), q2 = Point({5, 50, 0});
  const GeoRef lone = Line(q1, q2);
  Terminate(q1, lone);
  Terminate(q2, lone);
  EXPECT_EQ(Chain(lone), (std::vector<int32_t>{Id(q1), Id(lone), Id(q2)}));

  // Closed: every entity and point once, from the start round.
  const std::vector<int32_t> tri = Chain(t1);
  // The walk leaves t1 through its start point p1, against the direction in which the triangle was
  // drawn, and stops before t1 would come a second time: three lines and three points, six ids.
  EXPECT_EQ(tri, (std::vector<int32_t>{Id(t1), Id(p1), Id(t3), Id(p3), Id(t2), Id(p2)}));

  // A free line is a chain of itself; a too short list holds the first entries only.
  EXPECT_EQ(Chain(freeLine), std::vector<int32_t>{Id(freeLine)});
  EXPECT_EQ(Chain(l1, 2), (std::vector<int32_t>{Id(a), Id(l1)}));
  EXPECT_EQ(chainLength, 5);
  int32_t n = 0;
  // With no buffer and a count of 0 the call still reports the length, so a caller can ask first,
  // allocate, and call again.
  ASSERT_EQ(qv_GetOldGeoConnectList(Id(arc), &n, nullptr), 0);
  EXPECT_EQ(n, 5);
}

TEST_F(ApiGeom, ChainLengthOfTheClosedChainList) {
  int32_t listed = 16;
  int32_t list[16];
  // As with the older list call, the count is the capacity going in and the number of entries
  // coming out.
  ASSERT_EQ(qv_GetGeoConnectList(Id(t2), &listed, list), 0);
  int32_t n = -1;
  ASSERT_EQ(qv_GetNumGeoConnect(Id(t2), &n), 0);
  EXPECT_EQ(n, listed);
  // The equality ties the number to the list; this bound asks for no more than the triangle's
  // three lines and leaves open whether points are counted as well.
  EXPECT_GE(n, 3);
  EXPECT_EQ(qv_GetNumGeoConnect(Id(l1), &n), -2);  // an open chain
}

TEST_F(ApiGeom, OldConnectionListRefusesWhatNamesNoEntity) {
  MarkGeoDeleted(fp);
  for (int32_t id : {0, -1, Id(fp), 999 * 20 + 1, 2 * 20 + 15}) {
    // The count and the -7 fill show that a refused call writes neither output.
    int32_t n = 4, ids[4] = {-7, -7, -7, -7};
    EXPECT_EQ(qv_GetOldGeoConnectList(id, &n, ids), -1) << id;
    EXPECT_EQ(n, 4);
    for (int32_t v : ids) EXPECT_EQ(v, -7);
  }
  // A join to a point whose far side leads nowhere breaks the chain.
  const GeoRef half = Point({0, 70, 0});
  const GeoRef dangling = LineFree({0, 70, 0}, {9, 70, 0});
  SetGeoConnect(dangling, half, 1);
  SetGeoConnect(half, dangling, 1);
  SetGeoConnect(half, kNoGeoRef, 2);
  int32_t n = 4, ids[4];
  EXPECT_EQ(qv_GetOldGeoConnectList(Id(dangling), &n, ids), -1);
}

TEST_F(ApiGeom, AttributeSettersChangeTheirBitsOnly) {
  const int16_t wg = GetCurWG();
  ASSERT_EQ(qv_SetGeoHidden(Id(l1), 1), 0);
  EXPECT_TRUE(IsGeoHidden(wg, l1));
  ASSERT_EQ(qv_SetGeoHidden(Id(l1), 0), 0);
  EXPECT_FALSE(IsGeoHidden(wg, l1));

  ASSERT_EQ(qv_SetGeoAir(Id(arc), 0), 0);
  EXPECT_FALSE(IsGeoAir(wg, arc));
  // The stored bit is the reverse of the argument: air 0 sets 0x80 and air 1 clears it. The mask
  // 0xA0 below covers 0x80 and 0x20, so both must be clear once air is on.
  EXPECT_NE(*GetGeoAttrByte(wg, arc) & 0x80, 0);
  ASSERT_EQ(qv_SetGeoAir(Id(arc), 1), 0);
  EXPECT_TRUE(IsGeoAir(wg, arc));
  EXPECT_EQ(*GetGeoAttrByte(wg, arc) & 0xA0, 0);

  ASSERT_EQ(qv_SetGeoColor(Id(c), 0x1234), 0);
  // The colour is kept in one byte, so 0x1234 is stored as 0x34.
  EXPECT_EQ(GetGeoColour(wg, c), 0x34);

  struct Feed {
    int32_t status;
    uint8_t stored;
  } feeds[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
  // Exactly 1 is stored as 1; 2 and -1 become 0, so this is not a test for non-zero. The line was
  // made with feed 1, which makes the first row a real change.
  for (const Feed& f : feeds) {
    ASSERT_EQ(qv_SetGeoLineFeedStatus(Id(freeLine), f.status), 0);
    trLine rec;
    ASSERT_TRUE(GetLineRecord(freeLine.slot, false, rec));
    EXPECT_EQ(rec.feed, f.stored) << f.status;
  }
  // Both ids name live entities that are not lines, hence -2 and not the -1 of an id that names
  // nothing.
  EXPECT_EQ(qv_SetGeoLineFeedStatus(Id(arc), 1), -2);
  EXPECT_EQ(qv_SetGeoLineFeedStatus(Id(a), 1), -2);

  const double rgb[3] = {0.1, 0.2, 0.3};
  // A null value with a valid id gives -2, while a valid value with an id that names nothing gives
  // -1.
  EXPECT_EQ(qv_SetGeoAttrColor(Id(l1), nullptr), -2);
  EXPECT_EQ(qv_SetGeoAttrLayer(Id(l1), nullptr), -2);
  EXPECT_EQ(qv_SetGeoAttrColor(0, rgb), -1);
  EXPECT_EQ(qv_SetGeoAttrLayer(0, "L"), -1);

  // Every setter refuses an id that names nothing and changes nothing then.
  MarkGeoDeleted(fp);
  for (int32_t id : {0, Id(fp), 800 * 20 + 2}) {
    EXPECT_EQ(qv_SetGeoHidden(id, 1), -1) << id;
    EXPECT_EQ(qv_SetGeoAir(id, 1), -1) << id;
    EXPECT_EQ(qv_SetGeoColor(id, 3), -1) << id;
    EXPECT_EQ(qv_SetGeoLineFeedStatus(id, 1), -1) << id;
    EXPECT_EQ(qv_SetGeoConnect(id, -1, -1), -1) << id;
    EXPECT_EQ(qv_SetGeoCS(id, cs_, 0), -1) << id;
  }
}

TEST_F(ApiGeom, SetConnectStoresTheJoinsItIsGiven) {
  // The two points lie on the ends of the free line, so joining them does not ask the line to
  // change its shape.
  const GeoRef s = Point({20, 0, 0}), e = Point({30, 0, 0});
  ASSERT_EQ(qv_SetGeoConnect(Id(freeLine), Id(s), Id(e)), 0);
  EXPECT_TRUE(GetGeoConnect(freeLine, 1) == s);
  EXPECT_TRUE(GetGeoConnect(freeLine, 2) == e);
  EXPECT_TRUE(GeoIsConnected(freeLine));
  // One end only: not joined.
  ASSERT_EQ(qv_SetGeoConnect(Id(freeLine), Id(s), -1), 0);
  EXPECT_TRUE(GetGeoConnect(freeLine, 2) == kNoGeoRef);
  EXPECT_FALSE(GeoIsConnected(freeLine));

  // -3 stores nothing; -4 has stored the start join already.
  EXPECT_EQ(qv_SetGeoConnect(Id(freeLine), 0, Id(e)), -3);
  EXPECT_TRUE(GetGeoConnect(freeLine, 1) == s);
  // The start is stored before the end id is looked at. Passing e as the new start makes that
  // visible: after -4 the line starts at e and no longer at s, so a caller must not take -4 to
  // mean that nothing changed.
  EXPECT_EQ(qv_SetGeoConnect(Id(freeLine), Id(e), 4 * 20 + 15), -4);
  EXPECT_TRUE(GetGeoConnect(freeLine, 1) == e);
}

TEST_F(ApiGeom, SetCSMovesOrKeepsThePlace) {
  trMatrix turned;
  // 1.0 and 0.0 are the sine and the cosine of the angle, in that order. With the shift by 5 in X,
  // a point (x', y') of this CS lies at (5 - y', x') in the part.
  RotationMatrix(turned, {0, 0, 1}, 1.0, 0.0);  // a quarter turn about Z
  TranslateMatrix(turned, {5, 0, 0});
  const int16_t other = NewCSFromMatrix(turned, 1, "Turned");
  ASSERT_EQ(GetGeoCS(fp), cs_);

  // Kept in place: (-5, -5) of the part is (-5, 10) in the turned CS (x' = y, y' = 5 - x).
  ASSERT_EQ(qv_SetGeoCS(Id(fp), other, 1), 0);
  trPoint r;
  ASSERT_TRUE(GetPointRecord(fp.slot, false, r));
  EXPECT_EQ(int16_t(r.cs), other);
  EXPECT_NEAR(r.x, -5, 1e-12);
  EXPECT_NEAR(r.y, 10, 1e-12);

  // Only the number: the coordinates stay and are read in the new CS.
  ASSERT_EQ(qv_SetGeoCS(Id(circle), other, 0), 0);
  trCircle cr;
  ASSERT_TRUE(GetCircleRecord(circle.slot, false, cr));
  EXPECT_EQ(GetGeoCS(circle), other);
  // Exact comparison is right here because no arithmetic may touch the coordinates when the
  // position is not kept.
  EXPECT_EQ(cr.centre[0], 50);
  EXPECT_EQ(cr.centre[1], 50);

  // A CS the part does not use is refused: the entity keeps a CS that converts.
  for (int32_t bad : {0, 500, 70000}) {
    EXPECT_EQ(qv_SetGeoCS(Id(l1), bad, 1), -1) << bad;
    EXPECT_EQ(qv_SetGeoCS(Id(l1), bad, 0), -1) << bad;
    EXPECT_EQ(GetGeoCS(l1), cs_);
  }
}

TEST_F(ApiGeom, SelectionCountsKindsAndTheSnapshot) {
  CSelectList& sel = GetGeoSelectList();
  SetGeoSelectionMode(0);
  ASSERT_TRUE(sel.Add(arc, false));
  ASSERT_TRUE(sel.Add(a, false));
  // The first two entries are added under mode 0 and the next three under mode 3. The mode walk
  // further down depends on this split, while the counts and the walks by kind go across both
  // modes.
  SetGeoSelectionMode(3);
  ASSERT_TRUE(sel.Add(t2, false));
  ASSERT_TRUE(sel.Add(l1, false));
  ASSERT_TRUE(sel.Add(GeoRef{1, kGeoHole}, false));  // a hole feature entry counts under kind 31

  // Kind 0 is the whole selection. For points and lines the kind is one above the type in an id:
  // points have type 0 and kind 1, lines type 1 and kind 2. Here that gives 1 point + 2 lines + 1
  // arc + 1 hole = 5.
  struct Kind {
    int32_t kind, count;
  } kinds[] = {{0, 5}, {1, 1}, {2, 2}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {31, 1}};
  for (const Kind& k : kinds) {
    int32_t n = -1;
    ASSERT_EQ(qv_GetNumGeoSel(k.kind, &n), 0) << k.kind;
    EXPECT_EQ(n, k.count) << k.kind;
  }
  // A refused kind must leave the caller's count alone, hence the odd starting value of -9.
  for (int32_t bad : {7, -1, 30, 32, 13}) {
    int32_t n = -9;
    EXPECT_EQ(qv_GetNumGeoSel(bad, &n), -1) << bad;
    EXPECT_EQ(n, -9);
    EXPECT_EQ(qv_ResetGeoSel(bad), -1) << bad;
  }

  // Reads the snapshot until the call stops answering 0. The position is kept behind the exports
  // and not in the id, so a new reset is needed before each further walk.
  auto walk = [] {
    std::vector<int32_t> out;
    int32_t id = 0;
    while (qv_GetNextGeoSel(&id) == 0) out.push_back(id);
    return out;
  };
  // Selection order, not key order.
  ASSERT_EQ(qv_ResetGeoSel(2), 0);
  EXPECT_EQ(walk(), (std::vector<int32_t>{Id(t2), Id(l1)}));
  qv_ResetGeoSelMode(3);
  EXPECT_EQ(walk(), (std::vector<int32_t>{Id(t2), Id(l1), 1 * 20 + 6}));

  // The snapshot outlives a removal.
  ASSERT_EQ(qv_ResetGeoSel(0), 0);
  // The selection loses the point at once, but the snapshot was taken by the reset before it, so
  // the walk below still lists a. Removing it a second time gives -1 because the list no longer
  // holds it.
  EXPECT_NE(qv_RemoveGeoSel(Id(a), 0), -1);
  EXPECT_FALSE(sel.Contains(a));
  EXPECT_EQ(walk(), (std::vector<int32_t>{Id(arc), Id(a), Id(t2), Id(l1), 1 * 20 + 6}));
  EXPECT_EQ(qv_RemoveGeoSel(Id(a), 0), -1);
  EXPECT_EQ(qv_RemoveGeoSel(0, 0), -1);
  int32_t id = 55;
  // The walk above used up the snapshot, so the call fails and leaves id at 55.
  EXPECT_EQ(qv_GetNextGeoSel(&id), -1);
  EXPECT_EQ(id, 55);
}

// The callback is a plain function without a user pointer, so what it hears has to go into a
// global, which the test empties first.
std::vector<std::pair<int32_t, int32_t>> gGeomEvents;
// The argument is read as a run of 32-bit integers, of which the first two are kept; the second is
// the entity id.
void OnGeom(void* arg) {
  const int32_t* v = static_cast<const int32_t*>(arg);
  gGeomEvents.emplace_back(v[0], v[1]);
}

TEST_F(ApiGeom, GeometryCallbacksHearNewEntities) {
  gGeomEvents.clear();
  EXPECT_EQ(qv_SetGeomCallBack(2, OnGeom), -1);
  EXPECT_EQ(qv_SetGeomCallBack(-1, OnGeom), -1);
  ASSERT_EQ(qv_SetGeomCallBack(0, OnGeom), 0);
  ASSERT_EQ(qv_SetGeomCallBack(0, OnGeom), 0);  // once per row
  CallGeomCallbacks(0, MakeGeoRef(4, kGeoLine), 0);
  // The callback is taken out before the assertions, because a failing ASSERT leaves the test at
  // once and would leave the function registered for later tests.
  ClearGeomCallback(0, OnGeom);
  ASSERT_EQ(gGeomEvents.size(), 1u);
  EXPECT_EQ(gGeomEvents[0].second, 4 * 20 + 1);
}

}  // namespace

namespace {

class ApiWorkgroups : public ApiGeom {
 protected:
  void SetUp() override {
    ApiGeom::SetUp();
    hooks_ = cstest::TestHooks();
    SetMachineDefHooks(hooks_);
  }
  // Builds the hooks from the untouched hooks_ each time, so the settings of one call do not pile
  // up on the next: Machine(false, false) undoes an earlier lathe or axis option.
  void Machine(bool lathe, bool axisOption) {
    MachineDefHooks h = hooks_;
    if (lathe) h.isLathePart = [] { return true; };
    if (axisOption)
      h.wpAxisMap = [](int32_t, int32_t* first, int32_t* second) {
        *first = 0;
        *second = 1;
        return true;
      };
    SetMachineDefHooks(h);
  }
  int32_t NewWG() {
    int32_t wg = 0;
    EXPECT_EQ(qv_NewWG(&wg), 0);
    return wg;
  }
  MachineDefHooks hooks_;
};

TEST_F(ApiWorkgroups, ListNamesAndTheCurrentWorkgroup) {
  int32_t count = 0;
  ASSERT_EQ(qv_GetWGCount(&count), 0);
  const int32_t cur = GetCurWG();
  const int32_t wg = NewWG();
  ASSERT_GT(wg, 0);
  EXPECT_NE(wg, cur);
  EXPECT_EQ(GetCurWG(), cur);  // a new workgroup does not become current
  int32_t after = 0;
  ASSERT_EQ(qv_GetWGCount(&after), 0);
  EXPECT_EQ(after, count + 1);
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < after; ++i) {
    int32_t n = 0;
    ASSERT_EQ(qv_GetWGNumber(i, &n), 0);
    listed.push_back(n);
  }
  // The index runs from 0 to count - 1 and the numbers come in ascending order. An index outside
  // that range gives -2 and leaves the output alone.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_NE(std::find(listed.begin(), listed.end(), wg), listed.end());
  for (int32_t bad : {-1, after, after + 3}) {
    int32_t n = 77;
    EXPECT_EQ(qv_GetWGNumber(bad, &n), -2) << bad;
    EXPECT_EQ(n, 77);
  }

  ASSERT_EQ(qv_SetWGName(wg, "KV probe"), 0);
  char name[256];
  ASSERT_EQ(qv_GetWGName(wg, name), 0);
  EXPECT_STREQ(name, "KV probe");
  const std::string longName(300, 'n');
  ASSERT_EQ(qv_SetWGName(wg, longName.c_str()), 0);
  ASSERT_EQ(qv_GetWGName(wg, name), 0);
  // A name is cut to 245 characters, so with its terminator it fits the 256-byte buffer used here.
  EXPECT_EQ(std::string(name), std::string(245, 'n'));
  for (int32_t bad : {0, -2, 999}) {
    // Unlike qv_GetWGNumber, a failed name query does write its output: the old text is replaced
    // by an empty string.
    std::strcpy(name, "old");
    EXPECT_EQ(qv_GetWGName(bad, name), -2) << bad;
    EXPECT_STREQ(name, "");
    EXPECT_EQ(qv_SetWGName(bad, "x"), -2) << bad;
    EXPECT_EQ(qv_SetCurWG(bad), -2) << bad;
  }

  // The entity functions follow the current workgroup: the new one is empty.
  ASSERT_EQ(qv_SetCurWG(wg), 0);
  EXPECT_EQ(GetCurWG(), wg);
  int32_t points = -1;
  ASSERT_EQ(qv_GetNumPoints(&points), 0);
  EXPECT_EQ(points, 0);
  // The id is unchanged, but it is now looked up in the new, empty workgroup and names nothing
  // there. Ids are good only together with the workgroup they were read in.
  EXPECT_EQ(qv_IsGeoConnected(Id(a)), -1);
  ASSERT_EQ(qv_SetCurWG(cur), 0);
  ASSERT_EQ(qv_GetNumPoints(&points), 0);
  EXPECT_EQ(points, 7);

  rPart.open = 0;
  // With the part closed the answer is -1, even for a workgroup number that existed a moment ago;
  // the -2 above is for a bad number in an open part.
  EXPECT_EQ(qv_GetWGCount(&count), -1);
  EXPECT_EQ(qv_NewWG(&count), -1);
  EXPECT_EQ(qv_SetWGName(wg, "x"), -1);
  rPart.open = 1;
}

TEST_F(ApiWorkgroups, ShowingAndHidingSparesTheCurrentWorkgroup) {
  const int32_t cur = GetCurWG();
  const int32_t wg = NewWG();
  uint8_t vis = 9;
  EXPECT_EQ(qv_SetWGVisible(cur, 1), 0);
  // The current workgroup cannot be hidden; asking to show it succeeds and changes nothing. Its
  // displayState is 0, whereas another workgroup has 1 when hidden and 2 when shown.
  EXPECT_EQ(qv_SetWGVisible(cur, 0), -1);
  ASSERT_EQ(qv_GetWGVisible(cur, &vis), 0);
  EXPECT_EQ(vis, 1);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(cur))->displayState), 0);

  ASSERT_EQ(qv_SetWGVisible(wg, 0), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->displayState), 1);
  ASSERT_EQ(qv_GetWGVisible(wg, &vis), 0);
  EXPECT_EQ(vis, 0);
  // Any non-zero value counts as shown: 5 is stored as state 2, not as 5.
  ASSERT_EQ(qv_SetWGVisible(wg, 5), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->displayState), 2);
  int32_t count = 0;
  qv_GetWGCount(&count);
  int32_t shown = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t v = -1;
    // qv_GetWGVis takes a position in the list, from 0, while qv_GetWGVisible takes a workgroup
    // number; mixing them up asks about a different workgroup. The sum of 2 is the current
    // workgroup plus the one just shown.
    ASSERT_EQ(qv_GetWGVis(i, &v), 0);
    shown += v;
  }
  EXPECT_EQ(shown, 2);
  int32_t v = 7;
  // The position after the last one fails with -2, and the output is set to 0 instead of keeping
  // its 7.
  EXPECT_EQ(qv_GetWGVis(count, &v), -2);
  EXPECT_EQ(v, 0);
  vis = 7;
  EXPECT_EQ(qv_GetWGVisible(0, &vis), -2);
  EXPECT_EQ(vis, 0);
  EXPECT_EQ(qv_SetWGVisible(999, 1), -2);
}

TEST_F(ApiWorkgroups, StockWorkgroupAndItsSettings) {
  int32_t stock = 5;
  // Without a stock workgroup the answer is -3 and the number is set to -1, so the starting 5 must
  // not survive.
  EXPECT_EQ(qv_GetWGStockNum(&stock), -3);
  EXPECT_EQ(stock, -1);
  EXPECT_EQ(qv_GetWGStockNum(nullptr), -2);
  const int32_t geo = GetCurWG();
  const int32_t wg = NewWG();
  // Field 0 is the kind, and 1 makes the workgroup stock. The tables below need this: axis and
  // revolved apply to stock, wrap to geometry.
  ASSERT_EQ(qv_SetWGInfoI(wg, 0, 1), 0);
  ASSERT_EQ(qv_WGStockNum(&stock), 0);
  EXPECT_EQ(stock, wg);

  // The output starts at 99, so a row that expects 99 says the call wrote nothing, as for an
  // unknown field (-3) or a work piece in a mill part (-5). The other refusals do write: -1 with
  // codes -4 and -7, and 0 with code -6.
  struct Get {
    const char* what;
    bool lathe, axisOption;
    int32_t wg, field, code, value;
  };
  const Get gets[] = {
      {"kind of geometry", false, false, geo, 0, 0, 0},
      {"kind of stock", false, false, wg, 0, 0, 1},
      {"axis of geometry", false, false, geo, 1, -4, -1},
      {"axis of mill stock", false, false, wg, 1, 0, 0},
      {"axis of lathe stock", true, false, wg, 1, -4, -1},
      {"wrap without the option", false, false, geo, 2, -6, 0},
      {"wrap with the option", false, true, geo, 2, 0, 0},
      {"wrap of stock", false, true, wg, 2, -6, 0},
      {"revolved of geometry", false, false, geo, 3, -7, -1},
      {"revolved of stock", false, false, wg, 3, 0, 1},
      {"work piece in a mill part", false, false, wg, 4, -5, 99},
      {"field 5", false, false, wg, 5, -3, 99},
      {"field -1", false, false, wg, -1, -3, 99},
  };
  for (const Get& k : gets) {
    Machine(k.lathe, k.axisOption);
    int32_t value = 99;
    EXPECT_EQ(qv_GetWGInfoI(k.wg, k.field, &value), k.code) << k.what;
    EXPECT_EQ(value, k.value) << k.what;
  }

  // Every row must be refused. Some have a value out of range (-3); others have an acceptable
  // value for a workgroup or machine to which the field does not apply, such as revolved 0 on
  // geometry (-7).
  struct Set {
    const char* what;
    bool lathe, axisOption;
    int32_t wg, field, value, code;
  };
  const Set sets[] = {
      {"kind 2", false, false, wg, 0, 2, -3},
      {"kind -1", false, false, wg, 0, -1, -3},
      {"axis 3", false, false, wg, 1, 3, -3},
      {"axis -1", false, false, wg, 1, -1, -3},
      {"axis of geometry", false, false, geo, 1, 1, -4},
      {"axis of lathe stock", true, false, wg, 1, 1, -4},
      {"wrap of stock", false, true, wg, 2, 1, -6},
      {"wrap without the option", false, false, geo, 2, 1, -6},
      {"revolved of geometry", false, false, geo, 3, 0, -7},
      {"work piece in a mill part", false, false, wg, 4, 1, -5},
      {"work piece the machine lacks", true, false, wg, 4, 9, -8},
      {"field 5", false, false, wg, 5, 0, -3},
  };
  // Taken after the workgroup became stock, and as copies: GetWGRec gives a pointer to the live
  // record, which would change along with a wrong write and hide it.
  WGRec before = *GetWGRec(int16_t(wg));
  const WGRec geoBefore = *GetWGRec(int16_t(geo));
  for (const Set& k : sets) {
    Machine(k.lathe, k.axisOption);
    EXPECT_EQ(qv_SetWGInfoI(k.wg, k.field, k.value), k.code) << k.what;
    const WGRec& now = *GetWGRec(int16_t(wg));
    EXPECT_EQ(int32_t(now.role), int32_t(before.role)) << k.what;
    EXPECT_EQ(int32_t(now.info1), int32_t(before.info1)) << k.what;
    EXPECT_EQ(int32_t(now.info3), int32_t(before.info3)) << k.what;
    EXPECT_EQ(int32_t(now.workpiece), int32_t(before.workpiece)) << k.what;
    EXPECT_EQ(int32_t(GetWGRec(int16_t(geo))->info2), geoBefore.info2) << k.what;
  }

  // A mill part with the axis option is the one setup here in which axis, revolved and wrap can
  // all be set. The axis is stored as given, 2 as 2, while the two flags are reduced to 0 or 1:
  // revolved 7 and wrap 5 are both stored as 1.
  Machine(false, true);
  ASSERT_EQ(qv_SetWGInfoI(wg, 1, 2), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->info1), 2);
  ASSERT_EQ(qv_SetWGInfoI(wg, 3, 0), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->info3), 0);
  ASSERT_EQ(qv_SetWGInfoI(wg, 3, 7), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->info3), 1);
  ASSERT_EQ(qv_SetWGInfoI(geo, 2, 5), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(geo))->info2), 1);

  // In a lathe part the work piece ties the workgroup to the part CS of that work piece's base.
  Machine(true, false);
  trMatrix identity;
  // The record holds the number of this CS, not the work piece number. Reading field 4 translates
  // it back to 2, and setting 2 again must find the same CS.
  const int16_t onWp2 = NewCSFromMatrix(identity, 2, "Base 2");
  ASSERT_EQ(qv_SetWGInfoI(wg, 4, 2), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->workpiece), onWp2);
  int32_t wp = 0;
  ASSERT_EQ(qv_GetWGInfoI(wg, 4, &wp), 0);
  EXPECT_EQ(wp, 2);
  ASSERT_EQ(qv_SetWGInfoI(wg, 4, 2), 0);
  EXPECT_EQ(int32_t(GetWGRec(int16_t(wg))->workpiece), onWp2);
}

std::vector<std::pair<int32_t, intptr_t>> gWGEvents;
int32_t OnWG(int32_t wg, intptr_t arg) {
  gWGEvents.emplace_back(wg, arg);
  return 0;
}
// A non-zero answer ends the round and becomes the result of the call.
int32_t Stopper(int32_t, intptr_t) { return 4; }
// Records the negated number, so a call that should not happen shows up in the list as an entry of
// its own.
int32_t NeverReached(int32_t wg, intptr_t) {
  gWGEvents.emplace_back(-wg, 0);
  return 0;
}

TEST_F(ApiWorkgroups, WorkgroupCallbacksRunUntilOneAnswers) {
  gWGEvents.clear();
  EXPECT_EQ(qv_SetWGCallBack(1, OnWG), -1);
  ASSERT_EQ(qv_SetWGCallBack(0, OnWG), 0);
  // Registering the same function twice keeps one entry, as the single event below shows.
  ASSERT_EQ(qv_SetWGCallBack(0, OnWG), 0);
  ASSERT_EQ(qv_UpdateWGWindow(), 0);
  ASSERT_EQ(gWGEvents.size(), 1u);
  EXPECT_EQ(gWGEvents[0].first, GetCurWG());
  EXPECT_EQ(gWGEvents[0].second, 0);
  ASSERT_EQ(qv_SetWGCallBack(0, Stopper), 0);
  ASSERT_EQ(qv_SetWGCallBack(0, NeverReached), 0);
  gWGEvents.clear();
  // The callbacks run in the order they were registered: OnWG records its event and answers 0,
  // Stopper answers 4, and NeverReached is not called. That leaves one event and the result 4.
  EXPECT_EQ(CallWGCallbacks(0, GetCurWG(), 0), 4);
  EXPECT_EQ(gWGEvents.size(), 1u);
}

}  // namespace

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_regions.h"
#include "plugins/api/geom/shape_list_api.h"

namespace {

TEST_F(ApiGeom, TheShapePathListOfAClosedChain) {
  // One line is enough; the build follows its joins and takes in the whole triangle.
  GetGeoSelectList().Add(t1, false);
  int32_t count = 0;
  ASSERT_EQ(qv_BuildSelectedShapesList(1, 0, &count), 0);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(qv_GetNumSelShape(&count), 0);
  EXPECT_EQ(count, 1);
  // A closed shape starts and ends in the middle of its first line: the triangle's three lines
  // come as four elements, that line in two halves.
  int32_t n = 0;
  ASSERT_EQ(qv_GetSelShapeNumFeat(0, &n), 0);
  ASSERT_EQ(n, 4);
  std::vector<double> lengths;
  for (int32_t i = 0; i < n; ++i) {
    int32_t type = -1;
    ASSERT_EQ(qv_GetSelShapeFeatType(0, i, &type), 0);
    EXPECT_EQ(type, 2) << i;  // LINE at the interface
    double len = 0;
    ASSERT_EQ(qv_GetSelShapeFeatLen(0, i, &len), 0);
    lengths.push_back(len);
    double s[3], e[3], centre[3], r;
    EXPECT_EQ(qv_GetSelShapeLine(0, i, s, e), 0);
    EXPECT_NEAR(std::hypot(e[0] - s[0], e[1] - s[1]), len, 1e-9);
    // An element answers just the query of its own type; asked as a circle or a point, a line
    // gives -1.
    EXPECT_EQ(qv_GetSelShapeCircle(0, i, centre, &r), -1);
    EXPECT_EQ(qv_GetSelShapePoint(0, i, s), -1);
  }
  // Sorted, so that the check does not depend on where the path starts or which way it runs. The
  // sides are 10, 10 and the square root of 200; one side of 10 is halved, which gives 5, 5, 10
  // and about 14.14.
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 5, 1e-9);
  EXPECT_NEAR(lengths[1], 5, 1e-9);
  EXPECT_NEAR(lengths[2], 10, 1e-9);
  EXPECT_NEAR(lengths[3], std::sqrt(200.0), 1e-9);
  EXPECT_EQ(qv_IsSelShapeCW(0), 0);

  double firstStart[3], lastEnd[3], dummy[3];
  ASSERT_EQ(qv_GetSelShapeLine(0, 0, firstStart, dummy), 0);
  ASSERT_EQ(qv_GetSelShapeLine(0, n - 1, dummy, lastEnd), 0);
  ASSERT_EQ(qv_ReverseSelShape(0), 0);
  double s[3];
  ASSERT_EQ(qv_GetSelShapeLine(0, 0, s, dummy), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], lastEnd[k], 1e-12);

  void* path = nullptr;
  ASSERT_EQ(qv_GetSelShapePath(0, &path), 0);
  // The export hands out the very pointer the list holds, not a copy, so a change made through it
  // changes the listed shape.
  EXPECT_EQ(path, SelectedShapePath(0));
  for (int32_t bad : {-1, 1}) {
    EXPECT_EQ(qv_GetSelShapeNumFeat(bad, &n), -1);
    EXPECT_EQ(qv_IsSelShapeCW(bad), -1);
    EXPECT_EQ(qv_ReverseSelShape(bad), -1);
    EXPECT_EQ(qv_GetSelShapePath(bad, &path), -1);
  }
  EXPECT_EQ(qv_GetSelShapeLine(0, n, s, dummy), -1);
  EXPECT_EQ(qv_GetSelShapeFeatLen(0, -1, s), -1);
  qv_DeleteSelectedShapesList();
}

TEST_F(ApiGeom, ArcAnglesOfAnInstalledList) {
  auto deg = [](double d) { return d * M_PI / 180; };
  // The end angle is given relative to the start, so that end minus start is the signed sweep.
  // From 350 to 80 counter-clockwise the end becomes 80 + 360 = 440, a sweep of +90; from 80 to
  // 350 clockwise it becomes 350 - 360 = -10, a sweep of -90.
  struct Case {
    double from, to;
    int32_t dir;
    double start, end;
  } cases[] = {
      {350, 80, 1, 350, 440},  // counter-clockwise across 0
      {80, 350, 1, 80, 350},
      {80, 350, 0, 80, -10},   // clockwise: the end below the start
      {270, 90, 0, 270, 90},
      {0, 180, 1, 0, 180},
  };
  std::vector<CPath*> paths;
  for (const Case& k : cases) {
    CPath* p = NewOpenTempPath();
    ASSERT_NE(p, nullptr);
    CFeature f;
    f.set_type(kFeatCircle);
    // The centre lies off the origin, so angles taken from the bare end coordinates would come out
    // wrong: angle 0 is the point (5, -1).
    const TPt3d c{2, -1, 0};
    const double r = 3;
    f.set_start({c.x + r * std::cos(deg(k.from)), c.y + r * std::sin(deg(k.from)), 0});
    f.set_end({c.x + r * std::cos(deg(k.to)), c.y + r * std::sin(deg(k.to)), 0});
    SetArcGeometry(f, c, r, k.dir);
    p->append(f);
    paths.push_back(p);
  }
  ASSERT_EQ(qv_SetShapesList(int32_t(paths.size()), reinterpret_cast<void**>(paths.data())), 0);
  for (size_t i = 0; i < paths.size(); ++i) {
    double a0 = 0, a1 = 0;
    ASSERT_EQ(qv_GetSelShapeArcAngles(int32_t(i), 0, &a0, &a1), 0) << i;
    EXPECT_NEAR(a0, cases[i].start, 1e-9) << i;
    EXPECT_NEAR(a1, cases[i].end, 1e-9) << i;
    int32_t ccw = -1;
    double s[3], e[3];
    ASSERT_EQ(qv_GetSelShapeArcEnds(int32_t(i), 0, s, e, &ccw), 0);
    EXPECT_EQ(ccw, cases[i].dir);
    EXPECT_EQ(qv_IsSelShapeCW(int32_t(i)), 0);  // an installed list has no flags
  }
  // The list holds the plug-in's paths: emptying it leaves them to their owner.
  qv_DeleteSelectedShapesList();
  EXPECT_EQ(SelectedShapeCount(), 0);
  for (CPath* p : paths) {
    // The paths belong to the test: each must still hold its one element after the list is
    // emptied, and is closed and deleted here.
    EXPECT_EQ(p->count(), 1);
    p->close();
    delete p;
  }
}

}  // namespace

#include "display/geowindow/display_options.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

namespace {

int gSelectionNotices = 0;

// The selection of every shown entity, against the display toolbar's switches and the geometry
// window: hidden and deleted entities stay out, annotations only while they are shown.
TEST_F(ApiGeom, SelectAllTakesTheShownEntitiesOfTheGeometryWindow) {
  const ApiGeomHooks saved = GetApiGeomHooks();
  ApiGeomHooks h = saved;
  // Static, so that the lambda can read it without a capture and the test can switch it while the
  // hook is installed.
  static bool modal = false;
  h.modalInteraction = [] { return modal; };
  h.selectionChanged = [] { ++gSelectionNotices; };
  SetApiGeomHooks(h);
  gSelectionNotices = 0;
  // The toolbar switches are shared state, so their values are kept here and put back at the end.
  // Switch 5 is the geometry, 14 the annotations.
  const int32_t geometryWas = GetDisplayBarItem(5), annotationsWas = GetDisplayBarItem(14);
  SetGeoHidden(wg_, freeLine, true);
  MarkGeoDeleted(fp);
  int32_t n = -1;

  // No geometry window: nothing.
  ASSERT_EQ(GetWindowOfNumber(9), nullptr);
  // From here on, each step that expects nothing blocks the selection in one way only. The switch
  // is on now, so the missing window alone explains the 0; later the modal flag and then the
  // switch take that part.
  SetDisplayBarItem(5, 1);
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  ASSERT_EQ(qv_GetNumGeoSel(0, &n), 0);
  EXPECT_EQ(n, 0);

  Rect r{0, 0, 100, 100};
  WindowPtr w = NewCWindow(nullptr, &r, nullptr, false, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  // This table entry is what makes the new window count as the geometry window. It is cleared
  // again before the window is disposed of, so the table does not keep a dead pointer.
  gWindowTable[9].window = w;
  modal = true;
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  ASSERT_EQ(qv_GetNumGeoSel(0, &n), 0);
  EXPECT_EQ(n, 0) << "a modal interaction runs";
  modal = false;

  SetDisplayBarItem(5, 0);
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  ASSERT_EQ(qv_GetNumGeoSel(0, &n), 0);
  EXPECT_EQ(n, 0) << "geometry hidden";

  SetDisplayBarItem(5, 1);
  SetDisplayBarItem(14, 0);
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  // The fixture's 7 points less the deleted one, 5 lines less the hidden one, 2 circles.
  struct Case {
    // The total is 6 points + 4 lines + 2 circles = 12.
    int32_t kind, count;
  } cases[] = {{0, 12}, {1, 6}, {2, 4}, {3, 2}, {4, 0}};
  for (const Case& k : cases) {
    ASSERT_EQ(qv_GetNumGeoSel(k.kind, &n), 0);
    EXPECT_EQ(n, k.count) << k.kind;
  }
  EXPECT_FALSE(GetGeoSelectList().Contains(freeLine));
  EXPECT_TRUE(GetGeoSelectList().Contains(t1));
  EXPECT_GE(gSelectionNotices, 1);

  gWindowTable[9].window = nullptr;
  DisposeWindow(w);
  SetDisplayBarItem(5, geometryWas);
  SetDisplayBarItem(14, annotationsWas);
  SetApiGeomHooks(saved);
}

}  // namespace

#include "geometry/coord_systems.h"
#include "pathdata/regions/selected_shapes.h"

namespace {

// Evaluates the curve at parameter t and compares the result in the given CS. A failing ASSERT in
// here leaves just this helper, and the calling test goes on.
void ExpectPoint(const GeoRef& curve, double t, int16_t cs, const TPt3d& want, const char* what) {
  TPt3d p{-99, -99, -99};
  ASSERT_TRUE(EvalGeoPointAt(curve, t, cs, p)) << what;
  EXPECT_NEAR(p.x, want.x, 1e-9) << what;
  EXPECT_NEAR(p.y, want.y, 1e-9) << what;
  EXPECT_NEAR(p.z, want.z, 1e-9) << what;
}

// A quadratic from (0, 0) over (5, 5) to (10, 0): its middle is (5, 2.5), its ends its end
// control points.
TEST_F(ApiGeom, AJoinedCurveTakesItsEndsToItsPoints) {
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {5, 5, 0}, {10, 0, 0}));
  const GeoRef p = Point({1, 1, 0}), q = Point({9, 2, 0});
  // The join moves the curve's end control points from (0, 0) to (1, 1) and from (10, 0) to (9,
  // 2).
  ASSERT_EQ(qv_SetGeoConnect(Id(k), Id(p), Id(q)), 0);
  EXPECT_EQ(qv_IsGeoConnected(Id(k)), 1);
  ExpectPoint(k, 0, cs_, {1, 1, 0}, "start on its point");
  ExpectPoint(k, 1, cs_, {9, 2, 0}, "end on its point");
  // The middle control point stays: the middle is a quarter of each end and half of (5, 5).
  ExpectPoint(k, 0.5, cs_, {0.25 * 1 + 2.5 + 0.25 * 9, 0.25 * 1 + 2.5 + 0.25 * 2, 0}, "middle");
}

TEST_F(ApiGeom, ACurveMovedIntoAnotherCSKeepsItsPlaceOnlyWhenAsked) {
  const int16_t turned = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 90, {0, 0, 0}), 1, "Turned");
  ASSERT_GT(turned, 0);
  // Two equal curves, so that the flag alone makes the difference between the results.
  const GeoRef kept = Curve(Quadratic({0, 0, 0}, {5, 5, 0}, {10, 0, 0}));
  const GeoRef moved = Curve(Quadratic({0, 0, 0}, {5, 5, 0}, {10, 0, 0}));
  ExpectPoint(kept, 0.5, cs_, {5, 2.5, 0}, "before");
  ASSERT_EQ(qv_SetGeoCS(Id(kept), turned, 1), 0);
  EXPECT_EQ(GetGeoCS(kept), turned);
  ExpectPoint(kept, 0.5, cs_, {5, 2.5, 0}, "kept in place");
  ExpectPoint(kept, 1, cs_, {10, 0, 0}, "its end kept in place");
  // Without keepPosition the coordinates stay and are read in the turned CS: a quarter turn.
  ASSERT_EQ(qv_SetGeoCS(Id(moved), turned, 0), 0);
  TPt3d p;
  ASSERT_TRUE(EvalGeoPointAt(moved, 0.5, cs_, p));
  // The absolute values accept a quarter turn either way: (5, 2.5) goes to (-2.5, 5) or to (2.5,
  // -5).
  EXPECT_NEAR(std::fabs(p.x), 2.5, 1e-9);
  EXPECT_NEAR(std::fabs(p.y), 5, 1e-9);
  ExpectPoint(moved, 0.5, turned, {5, 2.5, 0}, "its own coordinates");
}

}  // namespace

namespace {

// Twice the signed area of a shape-path of lines, from its elements' ends (positive:
// counter-clockwise).
double SignedArea2(int32_t shape) {
  int32_t n = 0;
  EXPECT_EQ(qv_GetSelShapeNumFeat(shape, &n), 0);
  double a = 0;
  for (int32_t i = 0; i < n; ++i) {
    double s[3], e[3];
    EXPECT_EQ(qv_GetSelShapeLine(shape, i, s, e), 0);
    a += s[0] * e[1] - e[0] * s[1];
  }
  return a;
}

// A square around the triangle: built for nesting, the square runs counter-clockwise and the
// triangle, its island, clockwise; only the island reads as clockwise.
TEST_F(ApiGeom, AnIslandOfANestingBuildRunsClockwise) {
  const GeoRef q1 = Point({90, -10, 0}), q2 = Point({130, -10, 0}), q3 = Point({130, 30, 0}),
               q4 = Point({90, 30, 0});
  const GeoRef s1 = Line(q1, q2);
  // These three lines need no names: they hang on s1 through their shared points, and selecting s1
  // brings in the whole square.
  Line(q2, q3);
  Line(q3, q4);
  Line(q4, q1);
  GetGeoSelectList().Add(s1, false);
  GetGeoSelectList().Add(t1, false);
  for (int32_t open : {0, 1}) {
    int32_t count = 0;
    ASSERT_EQ(qv_BuildSelectedShapesList(1, open, &count), 0);
    ASSERT_EQ(count, 2);
    for (int32_t i = 0; i < 2; ++i) {
      const double area2 = SignedArea2(i);
      // The limit is 1600, between the triangle's 100 and the square's 3200. Telling the shapes
      // apart by size avoids relying on their order in the list.
      const bool island = std::fabs(area2) < 2 * 40 * 40 / 2;  // the triangle's is 100
      EXPECT_NEAR(std::fabs(area2), island ? 100 : 3200, 1e-9) << i;
      if (open == 0) {
        EXPECT_EQ(qv_IsSelShapeCW(i), island ? 1 : 0) << i;
        EXPECT_EQ(area2 < 0, island) << i;
      } else {
        // The flag must be 0 for both shapes in this build, and the sign of the area is
        // deliberately left unchecked.
        EXPECT_EQ(qv_IsSelShapeCW(i), 0) << "no nesting when open shapes are wanted too";
      }
    }
  }
  qv_DeleteSelectedShapesList();
}

}  // namespace
