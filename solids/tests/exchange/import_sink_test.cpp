// The import sink: what each adder makes of a delivered entity under the placement and the
// filter, the storage reservation in steps, and the bracket that restores the part's state and
// finishes the imported bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/geo_services.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat_scale.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Records are packed: their references are read out by value.
template <class T>
GeoRef RefOf(const T* field) {
  // The copy reads sizeof(GeoRef) bytes from the field's address, so the field must be at least
  // that long. Unlike a GeoRef reference, memcpy needs no alignment, which a field of a packed
  // record may lack.
  GeoRef r;
  std::memcpy(&r, field, sizeof r);
  return r;
}

// Every test runs inside an import that SetUp begins and TearDown finishes. A test that calls
// FinishImport itself must therefore call BeginImport again before it ends. The filter, counters,
// matrices and options are shared by the whole program, so SetUp resets them and each test then
// changes only the fields it is about.
class ImportSinkTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ClearImportPlacementLists();
    ResetImportScale();
    // The whole filter is replaced, so no field set by an earlier test carries over.
    ImportPlacementFilter() = DefaultImportFilter();
    ImportPlacementFilter().LayersToWorkgroups = 0;
    SetImportLayerName("");
    // Every solid option off: FinishImport only facets the new bodies.
    SolidImportOptions none;
    none.Solidify = none.RemoveUnTopology = none.Simplify = 0;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(none, block);
    SetSolidImportOptions(block);
    ResetImportCounters();
    BeginImport();
    ResetImportMatrices();
  }
  void TearDown() override {
    FinishImport();
    uint8_t block[kSolidImportOptionsSize];
    // Puts the default options back after FinishImport, which still has to run with every option
    // off.
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    solidtest::SolidTableTest::TearDown();
  }
  static ImportFilter& F() { return ImportPlacementFilter(); }
  // Keeps every point where the file puts it: no CS matching, no new CS.
  static void DeclareFile(const trMatrix& m) {
    F().UseBaseCS = 1;
    F().FoldWorkgroupFrames = 0;
    trMatrix pair[2];
    pair[0] = m;
    SetImportFileMatrix(pair);
  }
  // A failed read is reported and gives a zeroed record, so the calling test runs on and its later
  // checks fail too.
  static trPoint Point(int32_t slot) {
    trPoint p{};
    EXPECT_TRUE(GetPointRecord(slot, false, p));
    return p;
  }
};

TEST_F(ImportSinkTest, PointListGrowsOnlyAtEveryFiveHundredthPoint) {
  F().ImportPoints = 1;
  std::vector<int32_t> grewAt;
  // No real count is -1, so the first point is always noted as a growth.
  int32_t slots = -1;
  for (int32_t n = 1; n <= 1001; ++n) {
    ASSERT_GT(ImportAddPoint({double(n), 0, 0}, nullptr), 0);
    // The number of slots in the list, not of points in use: it stays the same while points fill
    // the slots already reserved.
    const int32_t now = GetWGRec(GetCurWG())->pointCount;
    if (now != slots) grewAt.push_back(n);
    slots = now;
  }
  EXPECT_EQ(grewAt, (std::vector<int32_t>{1, 501, 1001}));
  EXPECT_EQ(GetImportCounters().points, 1001);
  // The reservation figure goes up by one with each point, not by a step of 500; otherwise it
  // would be 1501 or more here.
  EXPECT_EQ(GetImportReservations().points, 1001);
}

TEST_F(ImportSinkTest, LineEndsAreConnectedPointsOnlyWithEndPoints) {
  for (int32_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    F().EndPointMode = mode;
    // The counters run on through the three modes, so each pass compares with the count before its
    // own line.
    const int32_t before = GetImportCounters().points;
    const int32_t slot = ImportAddLine({0, 0, 0}, {3, 4, 0}, nullptr);
    ASSERT_GT(slot, 0);
    trLine line{};
    ASSERT_TRUE(GetLineRecord(slot, false, line));
    EXPECT_EQ(line.end[1], 4);
    if (mode == 0) {
      EXPECT_EQ(GetImportCounters().points, before);
      EXPECT_EQ(RefOf(&line.join1), kNoGeoRef);
      continue;
    }
    EXPECT_EQ(GetImportCounters().points, before + 2);
    const GeoRef j1 = RefOf(&line.join1), j2 = RefOf(&line.join2);
    ASSERT_EQ(j1.type, kGeoPoint);
    ASSERT_EQ(j2.type, kGeoPoint);
    for (const GeoRef& end : {j1, j2}) {
      // Nothing else meets this line, so each end point refers to the line alone.
      EXPECT_TRUE(IsSelfJoinPoint(end));
      const trPoint pt = Point(end.slot);
      EXPECT_EQ(RefOf(&pt.ref1), MakeGeoRef(slot, kGeoLine));
    }
    // The second join belongs to the line's end, (3, 4, 0).
    EXPECT_EQ(Point(j2.slot).x, 3);
  }
}

TEST_F(ImportSinkTest, PolylinesAreChainsOfSharedPointsAsDelivered) {
  trMatrix shift;
  TranslationMatrix(shift, {100, 0, 0});
  DeclareFile(shift);  // a polyline is not placed again
  struct Case {
    std::vector<TPt3d> vertices;
    // Expected counts. Four open vertices give 4 points and 3 lines, and the 2 outer points belong
    // to one line only. When a fifth vertex repeats the first, no fifth point is made: the last
    // line ends on the first point, which gives 4 lines and no self-joined point.
    int32_t points, lines, selfJoined;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4, 3, 2},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 4, 4, 0},
      {{{0, 0, 0}, {2, 0, 0}}, 2, 1, 2},
  };
  for (const Case& c : cases) {
    ResetImportCounters();
    UpdateImportPlacement();  // the workgroup the points go to
    // The points take consecutive slots from here on, so vertex s is found at firstPoint + s. This
    // must be read after the placement update, which may change the current workgroup.
    const int32_t firstPoint = GetWGRec(GetCurWG())->freePoint;
    ASSERT_TRUE(ImportAddPolyline(c.vertices, nullptr));
    EXPECT_EQ(GetImportCounters().points, c.points);
    EXPECT_EQ(GetImportCounters().lines, c.lines);
    int32_t self = 0;
    // Runs over the points made, not the vertices, because the closing vertex has no point of its
    // own.
    for (int32_t s = 0; s < c.points; ++s) {
      const trPoint p = Point(firstPoint + s);
      // Equal to the vertex as given: the shift of 100 declared above must not appear.
      EXPECT_EQ(p.x, c.vertices[size_t(s)].x);
      self += IsSelfJoinPoint(MakeGeoRef(firstPoint + s, kGeoPoint));
    }
    EXPECT_EQ(self, c.selfJoined);
  }
  // A single vertex makes no line, so it is refused.
  EXPECT_FALSE(ImportAddPolyline({{0, 0, 0}}, nullptr));
}

TEST_F(ImportSinkTest, SwitchedOffKindsMakeNothing) {
  F().ImportPoints = F().ImportLines = F().ImportArcs = F().ImportCurves = 0;
  StoredSpline s;
  s.degree = 1;
  s.ctrl = {Ctrl{0, 0, 0, 1}, Ctrl{1, 0, 0, 1}};
  // Two poles and two knots of multiplicity 2 make a valid spline of degree 1 (4 = 2 + 1 + 1), so
  // only the filter can be the reason it is refused.
  s.knots = {Knot{0, 2}, Knot{1, 2}};
  EXPECT_EQ(ImportAddPoint({1, 1, 1}, nullptr), 0);
  EXPECT_EQ(ImportAddLine({0, 0, 0}, {1, 0, 0}, nullptr), 0);
  EXPECT_EQ(ImportAddLineDelta({0, 0, 0}, {1, 0, 0}, nullptr), 0);
  EXPECT_EQ(ImportAddArc({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, nullptr), kNoGeoRef);
  EXPECT_EQ(ImportAddCurve(s, nullptr), 0);
  const ImportCounters& c = GetImportCounters();
  EXPECT_EQ(c.points + c.lines + c.arcs + c.curves, 0);
}

TEST_F(ImportSinkTest, FullCircleHasNoEndPointsAndAnArcHasTwo) {
  F().EndPointMode = 2;
  // Equal start and end points mean a full turn, not an empty arc.
  const GeoRef circle = ImportAddArc({2, 0, 0}, {2, 0, 0}, {0, 0, 0}, 1, nullptr);
  ASSERT_EQ(circle.type, kGeoCircle);
  EXPECT_EQ(GetImportCounters().points, 0);
  const GeoRef arc = ImportAddArc({2, 0, 0}, {0, 2, 0}, {0, 0, 0}, 1, nullptr);
  ASSERT_EQ(arc.type, kGeoCircle);
  EXPECT_EQ(GetImportCounters().points, 2);
  trCircle rec{};
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, rec));
  EXPECT_DOUBLE_EQ(rec.radius, 2);
  EXPECT_EQ(uint32_t(rec.dir), 1u);
  EXPECT_TRUE(IsSelfJoinPoint(RefOf(&rec.join1)));
  const trPoint end = Point(RefOf(&rec.join2).slot);
  // The end point refers back to the arc by the very reference the adder returned.
  EXPECT_EQ(RefOf(&end.ref1), arc);
}

TEST_F(ImportSinkTest, MirroredArcTurnsTheOtherWayAndUnevenScaleMakesACurve) {
  F().EndPointMode = 0;
  trMatrix mirror;
  ScalingMatrix(mirror, {-1, 1, 1});
  // The mirror comes first, then the move: x becomes 10 - x, so the start at 1 goes to 9 and the
  // centre at 0 to 10.
  TranslateMatrix(mirror, {10, 0, 0});
  DeclareFile(mirror);
  const GeoRef arc = ImportAddArc({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, nullptr);
  ASSERT_EQ(arc.type, kGeoCircle);
  trCircle rec{};
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, rec));
  // A mirror reverses the sense of rotation, so direction 1 becomes 0; left at 1, the record would
  // describe the other three quarters of the circle.
  EXPECT_EQ(uint32_t(rec.dir), 0u);
  EXPECT_DOUBLE_EQ(rec.start[0], 9);
  EXPECT_DOUBLE_EQ(rec.centre[0], 10);
  EXPECT_DOUBLE_EQ(rec.radius, 1);

  // Switched on because the curve's ends are read below through its join points.
  F().EndPointMode = 2;
  trMatrix stretch;
  ScalingMatrix(stretch, {2, 1, 1});
  // Replaces the mirror and does not add to it: the expected ends have no offset of 10.
  DeclareFile(stretch);
  const GeoRef curve = ImportAddArc({1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, nullptr);
  ASSERT_EQ(curve.type, kGeoCurve);
  // Still the mirrored arc alone. The stretched one is counted as a curve, by what was made and
  // not by what was delivered.
  EXPECT_EQ(GetImportCounters().arcs, 1);
  EXPECT_EQ(GetImportCounters().curves, 1);
  // The curve's ends are the arc's ends stretched: (2, 0) and (0, 1).
  trCurve c{};
  ASSERT_TRUE(ReadCurveRec(GetCurWG(), curve.slot, c));
  const trPoint a = Point(RefOf(&c.join1).slot), b = Point(RefOf(&c.join2).slot);
  EXPECT_NEAR(a.x, 2, 1e-12);
  EXPECT_NEAR(a.y, 0, 1e-12);
  EXPECT_NEAR(b.x, 0, 1e-12);
  EXPECT_NEAR(b.y, 1, 1e-12);
  // The midpoint of the quarter arc, stretched, lies on the ellipse x^2/4 + y^2 = 1.
  double mid[3];
  ASSERT_TRUE(CurvePointAt(GetCurWG(), curve.slot, 0.5, 0, mid));
  EXPECT_NEAR(mid[0] * mid[0] / 4 + mid[1] * mid[1], 1, 1e-3);
}

TEST_F(ImportSinkTest, FinishRestoresWorkgroupAndCSAndHandsOverTheImportWorkgroups) {
  const int16_t wg = GetCurWG();
  const int16_t cs = GetCurCS();
  F().ImportPoints = 1;
  // With this at 0 and plane matching off, the import may change the current CS, which the test
  // needs in order to see it restored.
  F().UseBaseCS = 0;
  F().MatchByPlane = 0;
  trMatrix pair[2];
  // A frame turned a quarter about X (and moved) needs a CS of its own.
  RotationMatrix(pair[0], {1, 0, 0}, 1, 0);
  TranslateMatrix(pair[0], {0, 0, 7});
  ClassifyMatrix(pair[0]);
  SetImportFileMatrix(pair);
  ASSERT_GT(ImportAddPoint({1, 2, 3}, nullptr), 0);
  ASSERT_EQ(ImportWorkgroupList().size(), 1u);
  const int16_t made = ImportWorkgroupList()[0];
  // These two checks show that the import really left the starting workgroup and CS; otherwise the
  // restoring below would prove nothing.
  ASSERT_NE(made, wg);
  ASSERT_NE(GetCurCS(), cs);
  FinishImport();
  EXPECT_EQ(GetCurWG(), wg);
  EXPECT_EQ(GetCurCS(), cs);
  EXPECT_EQ(GetWGRec(made)->displayState, 2);
  EXPECT_TRUE(ImportWorkgroupList().empty());
  EXPECT_FALSE(ImportWorkgroupChosen());
  BeginImport();  // for the fixture's own finish
}

// A frame that is the current CS moved makes no CS: the move goes into the import matrix. Frames
// that are turned make CSs, but the whole import, CS changes and the return to the CS it started
// in, is one undo step.
int gUndoPushes = 0;
TEST_F(ImportSinkTest, MovedFramesMakeNoCSAndAnImportIsOneUndoStep) {
  F().ImportPoints = 1;
  F().UseBaseCS = 0;
  F().MatchByPlane = 0;
  const GeoServiceHooks saved = GetGeoServiceHooks();
  GeoServiceHooks counting = saved;
  // Takes the place of the real push, so no undo state is stored during the test. The lambda
  // captures nothing, which is why the count is a global.
  counting.pushUndoState = [](int32_t) { ++gUndoPushes; };
  SetGeoServiceHooks(counting);
  gUndoPushes = 0;
  const int16_t cs = GetCurCS();
  const trMatrix start = *GetCSMatrix(cs);
  for (int k = 1; k <= 20; ++k) {
    trMatrix pair[2];
    TranslationMatrix(pair[0], {10.0 * k, 0, 7});
    // Built on the starting CS, so each frame differs from it by a move only, whatever that CS is.
    ConcatMatrices(pair[0], start);
    ClassifyMatrix(pair[0]);
    SetImportFileMatrix(pair);
    const int32_t slot = ImportAddPoint({1, 2, 3}, nullptr);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(GetCurCS(), cs);
    const trPoint p = Point(slot);
    // The stored coordinates may be relative to any CS, so both sides are compared in world space:
    // the point through its own CS, and the delivered point through the file's frame.
    TPt3d world{p.x, p.y, p.z}, want{1, 2, 3};
    TransformPos(world, *GetCSMatrix(p.cs));
    TransformPos(want, pair[0]);
    EXPECT_NEAR(Length(world - want), 0, 1e-9) << k;
  }
  EXPECT_EQ(gUndoPushes, 0);
  for (const TPt3d axis : {TPt3d{1, 0, 0}, TPt3d{0, 1, 0}}) {
    trMatrix pair[2];
    // Sine 1 and cosine 0, a quarter turn. A turn cannot be taken up as a move, so each of the two
    // frames makes the import leave the starting CS.
    RotationMatrix(pair[0], axis, 1, 0);
    ClassifyMatrix(pair[0]);
    SetImportFileMatrix(pair);
    ASSERT_GT(ImportAddPoint({1, 2, 3}, nullptr), 0);
    EXPECT_NE(GetCurCS(), cs);
  }
  FinishImport();
  EXPECT_EQ(GetCurCS(), cs);
  // The count covers both turned frames and the return to the first CS.
  EXPECT_EQ(gUndoPushes, 1);
  // Put back before the next import begins, so the fixture's finish runs with the real hooks.
  SetGeoServiceHooks(saved);
  BeginImport();  // for the fixture's own finish
}

TEST_F(ImportSinkTest, SolidsAreNamedCountedAndFacetedWhenNothingElseTouchesThem) {
  F().ImportSolids = 0;
  // The filter refuses this body, so it stays with the test, which destroys it at the end. The
  // second body is taken over as a solid and is not destroyed here.
  const CBiId off = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  EXPECT_EQ(ImportAddSolid(uint64_t(off), "", "block", true, true), 0);
  F().ImportSolids = 1;
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t solid = ImportAddSolid(uint64_t(body), "from a file", "block", true, true);
  ASSERT_GT(solid, 0);
  // The name is "Import_" and the fourth argument; the third does not show in it.
  EXPECT_EQ(Name(solid), "Import_block");
  EXPECT_EQ(GetImportCounters().solids, 1);
  EXPECT_EQ(ImportAddedSolids(), (std::vector<int32_t>{solid}));
  // Adding a solid makes no facets. They appear in FinishImport, which goes through the list of
  // added solids and then empties it.
  EXPECT_EQ(CBiEntity(body).has_facets(), 0);
  FinishImport();
  EXPECT_NE(CBiEntity(body).has_facets(), 0);
  EXPECT_TRUE(ImportAddedSolids().empty());
  BiBodyDestroy(off);
  BeginImport();
}

}  // namespace

namespace {

CFeature LineElement(const TPt3d& a, const TPt3d& b, int32_t type = kFeatLine) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  // The qualified name calls the version of trFeature, even if CFeature declares a set_end of its
  // own.
  f.trFeature::set_end(b);
  return f;
}

CFeature ArcElement(const TPt3d& a, const TPt3d& b, const TPt3d& c, int32_t dir) {
  CFeature f = LineElement(a, b, kFeatCircle);
  FeatCircle& circle = f.u.std_feat.feat_type.acircle;
  circle.centre[0] = c.x;
  circle.centre[1] = c.y;
  circle.centre[2] = c.z;
  // Taken from the start alone, so the caller must give an end at the same distance from the
  // centre.
  circle.radius = Length(a - c);
  circle.direction = dir;
  return f;
}

// A straight segment in spline form: it takes the route of curves, yet its midpoint is easy to
// work out.
CFeature SplineElement(const TPt3d& a, const TPt3d& b) {
  Geom::Spline s;
  LineSpline(a, b, s);
  CFeature f;
  f.set_geom(s);
  return f;
}

}  // namespace

TEST_F(ImportSinkTest, ElementsOfAPathBecomeLinesArcsAndCurvesAndOthersNothing) {
  F().EndPointMode = 0;
  trMatrix shift;
  TranslationMatrix(shift, {100, 0, 0});
  DeclareFile(shift);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  // A rapid move is a line in shape, but it makes no entity.
  path.append(LineElement({0, 0, 0}, {1, 0, 0}, kFeatRapid));
  path.append(LineElement({1, 0, 0}, {2, 0, 0}));
  path.append(ArcElement({2, 0, 0}, {2, 2, 0}, {2, 1, 0}, 1));
  path.append(SplineElement({2, 2, 0}, {0, 2, 0}));
  CFeature control;
  control.set_type(kFeatCTool);
  path.append(control);
  // Five elements go in; the rapid move and the tool element make nothing.
  EXPECT_EQ(ImportAddPath(path, nullptr), 3);
  path.close();
  const ImportCounters& n = GetImportCounters();
  EXPECT_EQ(n.lines, 1);
  EXPECT_EQ(n.arcs, 1);
  EXPECT_EQ(n.curves, 1);

  // Every kind went through the placement: 100 along x.
  const WGRec* wg = GetWGRec(GetCurWG());
  ASSERT_NE(wg, nullptr);
  trLine line{};
  // Slot 1 of each kind is the first one made, as the workgroup had no geometry before. The start
  // at 101 shows that this is the second element, from x = 1 to 2, and not the rapid move from 0.
  ASSERT_TRUE(GetLineRecord(1, false, line));
  EXPECT_EQ(line.start[0], 101);
  EXPECT_EQ(line.end[0], 102);
  trCircle arc{};
  ASSERT_TRUE(GetCircleRecord(1, false, arc));
  EXPECT_EQ(arc.centre[0], 102);
  EXPECT_EQ(arc.centre[1], 1);
  EXPECT_EQ(uint32_t(arc.dir), 1u);
  double mid[3];
  ASSERT_TRUE(CurvePointAt(GetCurWG(), 1, 0.5, 0, mid));
  // The segment from (2, 2) to (0, 2) has its middle at (1, 2), moved by 100.
  EXPECT_NEAR(mid[0], 101, 1e-9);
  EXPECT_NEAR(mid[1], 2, 1e-9);

  // A lone element that is no geometry gives no reference.
  EXPECT_EQ(ImportAddFeature(control, nullptr), kNoGeoRef);
  EXPECT_EQ(ImportAddFeature(LineElement({0, 0, 0}, {1, 1, 0}, kFeatRapid), nullptr), kNoGeoRef);
}

TEST_F(ImportSinkTest, TransformedPathStaysConnectedAndClosed) {
  // A quarter turn about z and a shift, then the same with a mirror and with an uneven scale.
  // Each element is checked against the hand-computed image of its source points.
  struct Case {
    const char* name;
    TPt3d scale;
    double turn;  // degrees about z
    bool arcStaysArc;
    bool reversed;
  } cases[] = {
      {"turn", {1, 1, 1}, 90, true, false},
      {"mirror", {-1, 1, 1}, 0, true, true},
      {"stretch", {2, 1, 1}, 0, false, false},
  };
  // A closed square with one rounded corner, drawn counter-clockwise.
  const std::vector<CFeature> source = {
      LineElement({0, 0, 0}, {3, 0, 0}),
      ArcElement({3, 0, 0}, {4, 1, 0}, {3, 1, 0}, 1),
      LineElement({4, 1, 0}, {4, 4, 0}),
      LineElement({4, 4, 0}, {0, 4, 0}),
      LineElement({0, 4, 0}, {0, 1e-9, 0}),  // closed within the zero tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double a = c.turn * M_PI / 180;
    trMatrix scale, m;
    ScalingMatrix(scale, c.scale);
    // The scale acts first, then the turn, then the shift. The image function below repeats this
    // order with plain arithmetic, so it does not depend on the matrix code. With the quarter
    // turn, for example, (3, 0) goes to (10, 23).
    RotationMatrix(m, std::sin(a), std::cos(a));
    ConcatMatrices(m, scale);
    TranslateMatrix(m, {10, 20, 0});
    DeclareFile(m);
    auto image = [&](const TPt3d& p) {
      const TPt3d s{p.x * c.scale.x, p.y * c.scale.y, p.z * c.scale.z};
      return TPt3d{s.x * std::cos(a) - s.y * std::sin(a) + 10, s.x * std::sin(a) + s.y * std::cos(a) + 20, s.z};
    };
    CPath src, dst;
    ASSERT_TRUE(src.open(2, -1));
    ASSERT_TRUE(dst.open(2, -1));
    for (const CFeature& f : source) src.append(f);
    ASSERT_TRUE(ImportTransformPath(src, dst));
    ASSERT_EQ(dst.count(), int32_t(source.size()));
    std::vector<CFeature> out(source.size());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(dst.get(int32_t(i), out[i]));
    src.close();
    dst.close();
    for (size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      // Joined exactly, not just nearly: the copy's start is the previous copy's end.
      const TPt3d start = out[i].start(), previous = out[(i + out.size() - 1) % out.size()].end();
      // For the first element the previous one is the last, so this also checks that the loop is
      // closed. The comparison is exact because the tolerance of 1e-8 below would let the source's
      // gap of 1e-9 pass.
      EXPECT_EQ(start.x, previous.x);
      EXPECT_EQ(start.y, previous.y);
      const TPt3d want = image(source[i].end());
      // The last source element stops 1e-9 short of the start, and its copy is expected to end on
      // the image of the start itself.
      const TPt3d got = i + 1 == out.size() ? image(source[0].start()) : want;
      EXPECT_NEAR(out[i].end().x, got.x, 1e-8);
      EXPECT_NEAR(out[i].end().y, got.y, 1e-8);
    }
    const CFeature& arc = out[1];
    if (c.arcStaysArc) {
      ASSERT_EQ(int32_t(arc.type), kFeatCircle);
      const FeatCircle& circle = arc.u.std_feat.feat_type.acircle;
      const TPt3d centre = image({3, 1, 0});
      EXPECT_NEAR(circle.centre[0], centre.x, 1e-12);
      EXPECT_NEAR(circle.centre[1], centre.y, 1e-12);
      // Neither a turn nor a mirror changes the radius of 1.
      EXPECT_NEAR(circle.radius, 1, 1e-12);
      EXPECT_EQ(int32_t(circle.direction), c.reversed ? 0 : 1);
    } else {
      ASSERT_EQ(int32_t(arc.type), kFeatSpline);
      // The quarter arc about (3, 1), stretched by 2 in x, lies on ((x - 16) / 2)^2 + (y - 21)^2 = 1.
      TPt3d mid;
      ASSERT_TRUE(arc.eval(0.5, &mid, nullptr));
      const double u = (mid.x - 16) / 2, v = mid.y - 21;
      EXPECT_NEAR(u * u + v * v, 1, 1e-3);
    }
  }
}

TEST_F(ImportSinkTest, TransformingNeedsOpenPaths) {
  CPath src, dst;
  EXPECT_FALSE(ImportTransformPath(src, dst));
  ASSERT_TRUE(src.open(2, -1));
  src.append(LineElement({0, 0, 0}, {1, 0, 0}));
  // The source is open and has an element now, but the target is still closed.
  EXPECT_FALSE(ImportTransformPath(src, dst));
  src.close();
}
