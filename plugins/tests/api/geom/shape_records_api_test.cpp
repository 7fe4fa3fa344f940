// The shape records of the selected shapes as plug-ins edit them, on fixture chains: an open
// chain of three lines between chain-end points, a closed triangle and a lone full circle. The
// utility markers' calls are counted through the record module's marker calls. Expected points
// are worked out here from the fixture's coordinates.
#include "plugins/api/geom/shape_records_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "plugins/tests/api/geo_edit_fixture.h"
#include "ui/markers/util_markers.h"

namespace {

int32_t Id(const GeoRef& r) { return r.slot * 20 + r.type; }

struct MarkerCount {
  static inline bool apply = true;
  static inline int shows = 0, updates = 0, derives = 0;
  static inline bool fromApiDuringUpdate = false;
  static void Reset(bool on) {
    apply = on;
    shows = updates = derives = 0;
    fromApiDuringUpdate = false;
  }
};

class ShapeRecords : public geoedittest::GeoEditTest {
 protected:
  void SetUp() override {
    GeoEditTest::SetUp();
    SetUtilMarkerShapes(nullptr);
    MarkerCount::Reset(true);
    ShapeRecordMarkerCalls calls;
    calls.markersApply = [] { return MarkerCount::apply; };
    calls.showMarkers = [](bool on) {
      EXPECT_TRUE(on);
      ++MarkerCount::shows;
    };
    calls.updateMarkers = [](bool single, bool fresh) {
      EXPECT_TRUE(single);
      EXPECT_FALSE(fresh);
      MarkerCount::fromApiDuringUpdate = ShapeMarkersUpdateFromApi();
      ++MarkerCount::updates;
    };
    calls.deriveSide = [](int32_t) { ++MarkerCount::derives; };
    SetShapeRecordMarkerCalls(calls);
    // Open: a - l1 - b - l2 - c - l3 - d, a and d chain-end points.
    a = Point({0, 0, 0});
    b = Point({10, 0, 0});
    c = Point({10, 10, 0});
    d = Point({0, 10, 0});
    l1 = Line(a, b);
    l2 = Line(b, c);
    l3 = Line(c, d);
    Terminate(a, l1);
    Terminate(d, l3);
    // Closed: p1 - t1 - p2 - t2 - p3 - t3 - p1.
    p1 = Point({100, 0, 0});
    p2 = Point({120, 0, 0});
    p3 = Point({100, 20, 0});
    t1 = Line(p1, p2);
    t2 = Line(p2, p3);
    t3 = Line(p3, p1);
    circle = Circle({50, 50, 0}, 4, 1);
  }
  void TearDown() override {
    SetShapeRecordMarkerCalls({});
    SetUtilMarkerShapes(nullptr);
    GeoEditTest::TearDown();
  }
  void Terminate(const GeoRef& p, const GeoRef& e) {
    SetGeoConnect(p, e, 1);
    SetGeoConnect(p, e, 2);
    SetGeoConnected(p, true);
  }
  // The selection holds only `ref`; the records are rebuilt from it.
  int32_t Build(const GeoRef& ref, int32_t closed, int32_t open) {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(ref, false);
    int32_t n = -1;
    EXPECT_EQ(qv_UpdateSelectedShapes(closed, open, &n), 0);
    return n;
  }
  // The same, the old records dropped first (a rebuild of the same count keeps them).
  int32_t Fresh(const GeoRef& ref, int32_t closed, int32_t open) {
    SetUtilMarkerShapes(nullptr);
    return Build(ref, closed, open);
  }
  int32_t FieldI(int32_t field) {
    int32_t v = -99;
    EXPECT_EQ(qv_GetSelShapeInfoI(0, field, &v), 0) << field;
    return v;
  }
  TPt3d Point3(int32_t field) {
    double v[3] = {-1, -1, -1};
    EXPECT_EQ(qv_GetSelShapeInfoD(0, field, v), 0) << field;
    return {v[0], v[1], v[2]};
  }
  double FieldD(int32_t field) {
    double v = -99;
    EXPECT_EQ(qv_GetSelShapeInfoD(0, field, &v), 0) << field;
    return v;
  }
  static void ExpectAt(const TPt3d& got, const TPt3d& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
  }

  GeoRef a, b, c, d, l1, l2, l3, p1, p2, p3, t1, t2, t3, circle;
};

TEST_F(ShapeRecords, BuildingKeepsEditsOfTheSameCountAndMakesNoneWithoutKinds) {
  EXPECT_EQ(Build(t1, 0, 0), 0) << "neither closed nor open shapes wanted";
  EXPECT_EQ(UtilMarkerShapes(), nullptr);
  ASSERT_EQ(Build(t1, 1, 0), 1);
  const int32_t two = 2;
  ASSERT_EQ(qv_SetSelShapeInfoI(0, 0, &two), 0);
  // The same selection again: the plug-in's edit stays.
  ASSERT_EQ(Build(t1, 1, 0), 1);
  EXPECT_EQ(FieldI(0), 2);
  // Two shapes now: the records are new.
  GetGeoSelectList().Add(l2, false);
  int32_t n = 0;
  ASSERT_EQ(qv_UpdateSelectedShapes(1, 1, &n), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(FieldI(0), 0);
  EXPECT_EQ(Build(t1, 0, 1), 0) << "the triangle is not open";
  EXPECT_EQ(UtilMarkerShapes(), nullptr);
}

TEST_F(ShapeRecords, FieldCodesAndBadInput) {
  ASSERT_EQ(Build(l2, 0, 1), 1);
  const std::set<int32_t> ends = {FieldI(1), FieldI(2)};
  EXPECT_EQ(ends, (std::set<int32_t>{Id(l1), Id(l3)}));
  int32_t v = 0;
  double dv[3];
  struct Case {
    int32_t shape, field, getI, getD;
  } cases[] = {
      {-1, 0, -1, -1}, {1, 0, -1, -1}, {0, 5, -2, 0}, {0, 15, -2, -2}, {0, 4, -2, 0}, {0, 13, 0, -2},
      {0, 6, -2, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(qv_GetSelShapeInfoI(k.shape, k.field, &v), k.getI) << k.shape << " " << k.field;
    EXPECT_EQ(qv_GetSelShapeInfoD(k.shape, k.field, dv), k.getD) << k.shape << " " << k.field;
  }
  // The point fields are read as three doubles and never set.
  const TPt3d start = Point3(6);
  const std::set<std::pair<double, double>> chainEnds = {{0, 0}, {0, 10}};
  EXPECT_TRUE(chainEnds.count({start.x, start.y})) << start.x << " " << start.y;
  EXPECT_EQ(qv_SetSelShapeInfoD(0, 6, dv), -2);
  EXPECT_EQ(qv_SetSelShapeInfoD(0, 12, dv), -2);
  const int32_t three = 3, minus = -1;
  EXPECT_EQ(qv_SetSelShapeInfoI(0, 0, &three), -3);
  EXPECT_EQ(qv_SetSelShapeInfoI(0, 0, &minus), -3);
  EXPECT_EQ(FieldI(0), 0) << "a refused mode is not stored";
  EXPECT_EQ(qv_SetSelShapeInfoI(0, 4, &three), -2);
  EXPECT_EQ(qv_SetSelShapeInfoI(1, 0, &three), -1);
  EXPECT_EQ(MarkerCount::shows, 0) << "no change, no refresh";
  // Entity fields take any id; -1 is no entity.
  ASSERT_EQ(qv_SetSelShapeInfoI(0, 3, &minus), 0);
  EXPECT_EQ(FieldI(3), -1);
  const int32_t wide = 0x1FF;
  ASSERT_EQ(qv_SetSelShapeInfoI(0, 12, &wide), 0);
  EXPECT_EQ(FieldI(12), 0xFF) << "a byte field keeps the low byte";
}

TEST_F(ShapeRecords, ParametersMoveTheirPointsAndRefreshTheMarkers) {
  ASSERT_EQ(Build(l2, 0, 1), 1);
  const GeoRef first = UnpackGeoId(FieldI(1));
  const TPt3d s = PosOf(GetGeoConnect(first, 1)), e = PosOf(GetGeoConnect(first, 2));
  const double t = 0.25;
  ASSERT_EQ(qv_SetSelShapeInfoD(0, 4, &t), 0);
  EXPECT_DOUBLE_EQ(FieldD(4), 0.25);
  ExpectAt(Point3(6), {s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), 0}, "start point");
  ASSERT_EQ(qv_SetSelShapeInfoD(0, 8, &t), 0);
  ExpectAt(Point3(10), {s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), 0}, "second start point");
  EXPECT_EQ(MarkerCount::shows, 2);
  EXPECT_EQ(MarkerCount::updates, 2);
  EXPECT_TRUE(MarkerCount::fromApiDuringUpdate);
  EXPECT_FALSE(ShapeMarkersUpdateFromApi());
  // A mode change derives the marker side again.
  const int32_t one = 1;
  ASSERT_EQ(qv_SetSelShapeInfoI(0, 0, &one), 0);
  EXPECT_EQ(MarkerCount::derives, 1);
  // While the markers do not apply nothing is refreshed or derived, but the change is kept.
  MarkerCount::Reset(false);
  const int32_t two = 2;
  ASSERT_EQ(qv_SetSelShapeInfoI(0, 0, &two), 0);
  EXPECT_EQ(FieldI(0), 2);
  EXPECT_EQ(MarkerCount::shows + MarkerCount::updates + MarkerCount::derives, 0);
}

TEST_F(ShapeRecords, AClosedShapeStartsAndEndsInTheMiddleOfItsElement) {
  ASSERT_EQ(Build(t1, 1, 0), 1);
  for (int32_t direction : {0, 1}) {
    MarkerCount::Reset(true);
    ASSERT_EQ(qv_SetShapeInfo(0, direction, 1, 0, 1, 0.1, 1, 0.9, 0), 0) << direction;
    EXPECT_DOUBLE_EQ(FieldD(4), 0.5);
    EXPECT_DOUBLE_EQ(FieldD(5), 0.5);
    EXPECT_DOUBLE_EQ(FieldD(8), 0.5);
    EXPECT_EQ(FieldI(0), 1);
    EXPECT_EQ(FieldI(12), direction == 0 ? 1 : 0);
    const GeoRef start = UnpackGeoId(FieldI(1));
    EXPECT_EQ(FieldI(1), FieldI(2)) << "start and end on the same element";
    // The element's own ends, by hand: its midpoint is where the shape starts and ends.
    const TPt3d s = PosOf(GetGeoConnect(start, 1)), e = PosOf(GetGeoConnect(start, 2));
    const TPt3d mid{(s.x + e.x) / 2, (s.y + e.y) / 2, 0};
    ExpectAt(Point3(6), mid, "start");
    ExpectAt(Point3(7), mid, "end");
    // Direction 0 leaves the start line through its end point, 1 through its start point.
    EXPECT_EQ(FieldI(3), Id(GetGeoConnect(start, direction == 0 ? 2 : 1)));
    EXPECT_EQ(MarkerCount::shows, 1);
    EXPECT_EQ(MarkerCount::updates, 1);
  }
  // With keepParams the caller's parameters stand.
  ASSERT_EQ(qv_SetShapeInfo(0, 0, 0, 1, 0, 0.2, 2, 0.7, 0), 0);
  EXPECT_DOUBLE_EQ(FieldD(4), 0.2);
  EXPECT_DOUBLE_EQ(FieldD(5), 0.7);
  EXPECT_NE(FieldI(1), FieldI(2));
}

TEST_F(ShapeRecords, OpenShapeElementsChooseTheDirectionOnly) {
  ASSERT_EQ(Build(l2, 0, 1), 1);
  int32_t e0 = -1, e2 = -1;
  // Element 0 and element 2 of the path are the chain's two end lines, in some order.
  for (const GeoRef& r : {l1, l3}) {
    int32_t i = -1;
    ASSERT_EQ(qv_GetShapeFeatIndex(0, Id(r), &i), 0);
    (i == 0 ? e0 : e2) = Id(r);
  }
  ASSERT_NE(e0, -1);
  ASSERT_NE(e2, -1);
  int32_t mid = -1;
  ASSERT_EQ(qv_GetShapeFeatIndex(0, Id(l2), &mid), 0);
  EXPECT_EQ(mid, 1);
  EXPECT_EQ(qv_GetShapeFeatIndex(0, Id(t1), &mid), -2);
  EXPECT_EQ(qv_GetShapeFeatIndex(3, Id(l2), &mid), -1);

  struct Case {
    int32_t startElem, endElem;
    int32_t wantStart, wantEnd;
  } cases[] = {
      {2, 1, e2, e0},  // the last element: from it back to the first
      {1, 2, e0, e2},  // any other: first to last whatever endElem says
      {0, 0, e0, e2},
      {-4, 1, e0, e2},
  };
  for (const Case& k : cases) {
    // Element numbers are those of the shape as built: each case starts from a new record.
    ASSERT_EQ(Fresh(l2, 0, 1), 1);
    ASSERT_EQ(qv_SetShapeInfo(0, 0, 0, 0, k.startElem, 0, k.endElem, 0, 0), 0) << k.startElem;
    EXPECT_EQ(FieldI(1), k.wantStart) << k.startElem;
    EXPECT_EQ(FieldI(2), k.wantEnd) << k.startElem;
    // The shape starts and ends at the chain's end points (a and d), on the right entities.
    const TPt3d s = Point3(6), e = Point3(7);
    const TPt3d atStart = PosOf(k.wantStart == Id(l1) ? a : d), atEnd = PosOf(k.wantEnd == Id(l1) ? a : d);
    ExpectAt(s, atStart, "start at the chain end");
    ExpectAt(e, atEnd, "end at the chain end");
  }
  // By ids.
  ASSERT_EQ(qv_SetShapeInfoEx(0, 0, 0, 0, e2, 0, e0, 0, 0), 0);
  EXPECT_EQ(FieldI(1), e2);
  EXPECT_EQ(qv_SetShapeInfoEx(0, 0, 0, 0, Id(t1), 0, e0, 0, 0), -6);
  EXPECT_EQ(qv_SetShapeInfoExMike(0, 0, 0, 0, e0, 0, Id(t2), 0, 0), -6);
  EXPECT_EQ(qv_SetShapeInfoEx(2, 0, 0, 0, e0, 0, e2, 0, 0), -1);
}

TEST_F(ShapeRecords, ACircleOnItsOwnStartsAtItsTopOrAtItsFirstPoint) {
  // Radius 4 about (50, 50): the top is (50, 54), the first point (54, 50).
  struct Case {
    int32_t circleStart;
    TPt3d start;
  } cases[] = {{0, {50, 54, 0}}, {1, {54, 50, 0}}, {7, {54, 50, 0}}};
  for (const Case& k : cases) {
    SetUtilMarkerShapes(nullptr);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().Add(circle, false);
    int32_t n = 0;
    ASSERT_EQ(qv_UpdateSelectedShapesEx(1, 0, k.circleStart, &n), 0);
    ASSERT_EQ(n, 1);
    ExpectAt(Point3(6), k.start, "start");
    ExpectAt(Point3(7), k.start, "end");
  }
}

TEST_F(ShapeRecords, SetShapeInfoRefusals) {
  ASSERT_EQ(Build(circle, 1, 0), 1);
  ASSERT_EQ(FieldI(1), Id(circle));
  EXPECT_EQ(qv_SetShapeInfo(1, 0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(qv_SetShapeInfo(-1, 0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(qv_SetShapeInfo(0, 0, 3, 0, 0, 0, 0, 0, 0), -2);
  EXPECT_EQ(qv_SetShapeInfoMike(0, 0, -1, 0, 0, 0, 0, 0, 0), -2);
  EXPECT_EQ(FieldI(0), 0) << "a refused mode stores nothing";
  MarkerCount::Reset(true);
  // A circle that starts a shape takes direction 0 or 1 only; the first fields are stored.
  EXPECT_EQ(qv_SetShapeInfo(0, 2, 2, 0, 0, 0, 0, 0, 0x101), -5);
  EXPECT_EQ(FieldI(0), 2);
  EXPECT_EQ(FieldI(12), 0);
  EXPECT_EQ(FieldI(14), 1);
  EXPECT_EQ(MarkerCount::shows, 0);
  // A circle's travel direction is the opposite of the reverse flag.
  ASSERT_EQ(qv_SetShapeInfo(0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(FieldI(13), 0);
  ASSERT_EQ(qv_SetShapeInfo(0, 1, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(FieldI(13), 1);
  // A line at the start takes any direction.
  ASSERT_EQ(Fresh(t1, 1, 0), 1);
  EXPECT_EQ(qv_SetShapeInfoMike(0, 2, 0, 0, 0, 0, 0, 0, 0), 0);
}

}  // namespace

#include <cstring>

#include "pathdata/regions/selected_shapes.h"

namespace {

// The little-endian int32 at a byte offset of shape record i of a shape list.
int32_t RecordInt(Handle list, int32_t i, size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(*list) + size_t(i) * size_t(kShapeRecSize) + offset;
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// The record's last four bytes are the entity a plug-in started the shape on: none (0) as built,
// the start entity after each setting, and kept by the stored form a process saves.
TEST_F(ShapeRecords, SettingAShapeLeavesItsStartEntityInTheRecordsLastFourBytes) {
  constexpr size_t kTrailing = 202;
  ASSERT_EQ(Fresh(l2, 0, 1), 1);
  EXPECT_EQ(RecordInt(UtilMarkerShapes(), 0, kTrailing), 0);
  int32_t first = -1, last = -1;
  for (const GeoRef& r : {l1, l3}) {
    int32_t i = -1;
    ASSERT_EQ(qv_GetShapeFeatIndex(0, Id(r), &i), 0);
    (i == 0 ? first : last) = Id(r);
  }
  struct Case {
    int32_t startElem;
    int32_t want;
  } cases[] = {{2, last}, {0, first}};
  for (const Case& k : cases) {
    ASSERT_EQ(Fresh(l2, 0, 1), 1);
    ASSERT_EQ(qv_SetShapeInfo(0, 0, 0, 0, k.startElem, 0, 0, 0, 0), 0) << k.startElem;
    ASSERT_EQ(FieldI(1), k.want);
    EXPECT_EQ(RecordInt(UtilMarkerShapes(), 0, kTrailing), k.want) << k.startElem;
    // The mark code before it is left alone: 2 as built.
    EXPECT_EQ(RecordInt(UtilMarkerShapes(), 0, 198), 2) << k.startElem;
    trShapeRec rec;
    ASSERT_TRUE(GetShapeListRec(UtilMarkerShapes(), 0, rec));
    const int32_t kept = rec.startGeoId;  // a packed field: copied out before it is compared
    EXPECT_EQ(kept, k.want);
    // Through the stored bytes and back.
    const std::vector<uint8_t> stored = StoreShapeBytes({rec});
    ASSERT_EQ(stored.size(), size_t(kShapeRecSize));
    trShapeRec back;
    ASSERT_TRUE(DecodeShapeRec(stored.data(), stored.size(), back));
    const int32_t decoded = back.startGeoId;
    EXPECT_EQ(decoded, k.want);
  }
  // By ids as well.
  ASSERT_EQ(qv_SetShapeInfoEx(0, 0, 0, 0, last, 0, first, 0, 0), 0);
  EXPECT_EQ(RecordInt(UtilMarkerShapes(), 0, kTrailing), last);
}

}  // namespace
