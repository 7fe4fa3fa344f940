// Regions, containers, the selected-shapes list, the CS transforms, the precision rounding, the
// automatic connection and the redraw switch of the plug-in interface, on parts the tests draw.
// Areas are worked out by the shoelace formula over the elements' end points, and transformed
// points by hand from the CS's rotation and shift.
#include "plugins/api/api_regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/qv_plugin.h"
#include "toolkit/items/item_real.h"

namespace {

using shapetest::ExpectPt;

// Signed area of a run of straight elements by the shoelace formula (counter-clockwise > 0).
double SignedArea(CPath& p, int32_t first = 0, int32_t last = -1) {
  if (last < 0) last = p.count() - 1;
  double a = 0;
  for (int32_t i = first; i <= last; ++i) {
    CFeature f;
    p.get(i, f);
    const TPt3d s = f.start(), e = f.end();
    a += s.x * e.y - e.x * s.y;
  }
  return a / 2;
}

double RegionArea(CPathRgn& r) {
  double a = 0;
  for (const CPathShape& s : r.shapes()) a += SignedArea(*r.path(), s.first, s.last);
  return a;
}

// A closed square as four lines of a new temporary path, counter-clockwise when ccw.
CPath* SquarePath(double x0, double y0, double x1, double y1, bool ccw, double z = 0) {
  auto* p = new CPath;
  EXPECT_TRUE(p->open(2, -1));
  std::vector<TPt3d> c = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  if (!ccw) std::swap(c[1], c[3]);
  for (size_t k = 0; k < 4; ++k) p->append(MakeLineFeature(c[k], c[(k + 1) % 4]));
  return p;
}

void FreePath(void* p) {
  static_cast<CPath*>(p)->close();
  delete static_cast<CPath*>(p);
}

class ApiRegionExports : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    savedTol_ = xAccuracy;
    savedUnits_ = rPart.info.units;
    xAccuracy = 0.0001;
  }
  void TearDown() override {
    rPart.info.units = savedUnits_;
    SetPartUnits(true);
    ResetRealPrecision();
    qv_DeleteSelectedShapesList();
    GetGeoSelectList().Clear(false);
    for (void* p : paths_) FreePath(p);
    for (void* r : regions_) qv_DeleteRegion(r);
    xAccuracy = savedTol_;
    ShapeGeoTest::TearDown();
  }
  void* Region(int32_t direction, double z = 0) {
    void* r = nullptr;
    EXPECT_EQ(qv_CreateEmptyRegionEx(&r, direction, z), 0);
    regions_.push_back(r);
    return r;
  }
  void* Square(double x0, double y0, double x1, double y1, bool ccw) {
    paths_.push_back(SquarePath(x0, y0, x1, y1, ccw));
    return paths_.back();
  }
  // A closed square of joined lines in the workgroup, drawn in the given turn; the lines.
  std::vector<GeoRef> DrawSquare(double x0, double y0, double x1, double y1, bool ccw) {
    std::vector<TPt3d> c = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    if (!ccw) std::swap(c[1], c[3]);
    GeoRef p[4];
    for (int k = 0; k < 4; ++k) p[k] = Point(c[size_t(k)]);
    std::vector<GeoRef> lines;
    for (int k = 0; k < 4; ++k) lines.push_back(Line(p[k], p[(k + 1) % 4]));
    return lines;
  }
  static CPathRgn& R(void* r) { return *static_cast<CPathRgn*>(r); }
  // The part's units as the geometry and the part record both hold them.
  static void SetUnits(bool inches) {
    SetPartUnits(inches);
    rPart.info.units = inches ? 1 : 0;
  }
  static int32_t LivePoints() {
    int32_t n = 0;
    for (int32_t slot = 1; slot <= GetGeoSlotCount(kGeoPoint); ++slot) n += IsValidGeo(GeoRef{slot, kGeoPoint}) ? 1 : 0;
    return n;
  }

  std::vector<void*> paths_, regions_;
  double savedTol_ = 0;
  decltype(rPart.info.units) savedUnits_{};
};

// ---- Regions ----------------------------------------------------------------------------------

TEST_F(ApiRegionExports, LoopsJoinTheRegionAtItsHeight) {
  void* r = Region(1, 1.5);
  EXPECT_EQ(R(r).z(), 1.5);
  EXPECT_EQ(R(r).direction(), 1);
  EXPECT_EQ(R(r).shape_count(), 0);
  EXPECT_EQ(qv_AddRegionLoop(r, Square(0, 0, 4, 4, true), 1), 0);
  EXPECT_EQ(qv_AddRegionLoopEx(r, Square(1, 1, 2, 2, false), 0, 1), 0);
  ASSERT_EQ(R(r).shape_count(), 2);
  EXPECT_TRUE(R(r).shapes()[0].closed);
  EXPECT_TRUE(R(r).shapes()[0].outer);
  EXPECT_FALSE(R(r).shapes()[1].outer);
  EXPECT_NEAR(RegionArea(R(r)), 16 - 1, 1e-12);
  // Every element of both loops lies at the region's height, whatever the path said.
  for (int32_t i = 0; i < R(r).path()->count(); ++i) {
    CFeature f;
    R(r).path()->get(i, f);
    EXPECT_EQ(f.start().z, 1.5);
    EXPECT_EQ(f.end().z, 1.5);
  }
  // The open-loop form: the closed flag is the fourth argument.
  EXPECT_EQ(qv_AddRegionLoopEx(r, Square(5, 5, 6, 6, true), 1, 0), 0);
  EXPECT_FALSE(R(r).shapes()[2].closed);
  EXPECT_TRUE(R(r).shapes()[2].outer);
}

// Refusals change nothing: an empty path gives -3 and no shape.
TEST_F(ApiRegionExports, LoopRefusals) {
  void* r = Region(1);
  auto* empty = new CPath;
  ASSERT_TRUE(empty->open(2, -1));
  paths_.push_back(empty);
  void* square = Square(0, 0, 1, 1, true);
  struct Case {
    const char* what;
    void* region;
    void* path;
    int32_t want;
  } cases[] = {{"null region", nullptr, square, -1}, {"null path", r, nullptr, -2}, {"empty path", r, empty, -3}};
  for (const Case& c : cases) {
    EXPECT_EQ(qv_AddRegionLoop(c.region, c.path, 1), c.want) << c.what;
    EXPECT_EQ(qv_AddRegionLoopEx(c.region, c.path, 1, 1), c.want) << c.what;
  }
  EXPECT_EQ(R(r).shape_count(), 0);
  EXPECT_EQ(R(r).path()->count(), 0);
}

TEST_F(ApiRegionExports, CopyAndDelete) {
  void* r = Region(0, 2);
  ASSERT_EQ(qv_AddRegionLoop(r, Square(0, 0, 3, 2, false), 1), 0);
  void* copy = nullptr;
  ASSERT_EQ(qv_CopyRegion(r, &copy), 0);
  regions_.push_back(copy);
  ASSERT_NE(copy, r);
  EXPECT_NE(R(copy).path(), R(r).path());  // its own path
  EXPECT_EQ(R(copy).z(), 2);
  EXPECT_EQ(R(copy).direction(), 0);
  EXPECT_NEAR(RegionArea(R(copy)), -6, 1e-12);
  // The copy outlives the source.
  regions_.erase(regions_.begin());
  EXPECT_EQ(qv_DeleteRegion(r), 0);
  EXPECT_NEAR(RegionArea(R(copy)), -6, 1e-12);
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_CopyRegion(nullptr, &out), -1);
  EXPECT_EQ(out, reinterpret_cast<void*>(1));
  EXPECT_EQ(qv_CopyRegion(copy, nullptr), -1);
  EXPECT_EQ(qv_DeleteRegion(nullptr), -1);
  EXPECT_EQ(qv_DeleteRegionContainer(nullptr), -1);
  EXPECT_EQ(qv_CreateEmptyRegion(nullptr, 1), -1);
  EXPECT_EQ(qv_DeletePolyList(nullptr), -1);
}

// A minus B: the 4 x 4 square loses the 2 x 2 corner B covers (12 left); A minus itself is empty;
// a spline in either region refuses the difference.
TEST_F(ApiRegionExports, Difference) {
  void* a = Region(1);
  void* b = Region(1);
  ASSERT_EQ(qv_AddRegionLoop(a, Square(0, 0, 4, 4, true), 1), 0);
  ASSERT_EQ(qv_AddRegionLoop(b, Square(2, 2, 6, 6, true), 1), 0);
  void* d = nullptr;
  ASSERT_EQ(qv_DiffRegions(a, b, &d), 0);
  regions_.push_back(d);
  EXPECT_NEAR(RegionArea(R(d)), 12, 1e-9);
  EXPECT_EQ(R(d).direction(), 1);
  void* self = nullptr;
  ASSERT_EQ(qv_DiffRegions(a, a, &self), 0);
  regions_.push_back(self);
  EXPECT_EQ(R(self).shape_count(), 0);
  EXPECT_NEAR(RegionArea(R(a)), 16, 1e-12);  // the operands are unchanged

  auto* spline = new CPath;
  ASSERT_TRUE(spline->open(2, -1));
  paths_.push_back(spline);
  CFeature sf = MakeLineFeature({0, 0, 0}, {2, 0, 0});
  ASSERT_TRUE(sf.to_spline_in_place());
  spline->append(sf);
  spline->append(MakeLineFeature({2, 0, 0}, {1, 1, 0}));
  spline->append(MakeLineFeature({1, 1, 0}, {0, 0, 0}));
  void* c = Region(1);
  ASSERT_EQ(qv_AddRegionLoop(c, spline, 1), 0);
  ASSERT_TRUE(R(c).has_splines());
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_DiffRegions(a, c, &none), -4);
  EXPECT_EQ(qv_DiffRegions(c, a, &none), -4);
  EXPECT_EQ(none, reinterpret_cast<void*>(1));
  EXPECT_EQ(qv_DiffRegions(nullptr, a, &none), -1);
  EXPECT_EQ(qv_DiffRegions(a, nullptr, &none), -2);
  EXPECT_EQ(qv_DiffRegions(a, b, nullptr), -3);
}

// Regions of one direction and height added to a container become one region holding the shapes
// of both; the container's table keeps them when it is closed.
TEST_F(ApiRegionExports, ContainerJoinsRegionsOfOneDirectionAndHeight) {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 2, -1, 1, true);
  void* a = Region(1, 3);
  void* b = Region(1, 3);
  void* other = Region(0, 3);
  ASSERT_EQ(qv_AddRegionLoop(a, Square(0, 0, 1, 1, true), 1), 0);
  ASSERT_EQ(qv_AddRegionLoop(b, Square(5, 0, 7, 1, true), 1), 0);
  ASSERT_EQ(qv_AddRegionLoop(other, Square(0, 5, 1, 6, false), 1), 0);
  EXPECT_EQ(qv_AddRegionToContainer(a, c), 0);
  EXPECT_EQ(qv_AddRegionToContainer(b, c), 0);
  EXPECT_EQ(qv_AddRegionToContainer(other, c), 0);
  void* empty = Region(1, 9);
  EXPECT_EQ(qv_AddRegionToContainer(empty, c), 0);  // adds nothing
  ASSERT_EQ(RgnContainerCount(c), 2);
  CPathRgn& joined = *c->regions[1];
  EXPECT_EQ(joined.direction(), 1);
  EXPECT_EQ(joined.shape_count(), 2);
  EXPECT_NEAR(RegionArea(joined), 1 + 2, 1e-12);
  EXPECT_EQ(c->regions[0]->direction(), 0);
  EXPECT_EQ(qv_AddRegionToContainer(nullptr, c), -1);
  EXPECT_EQ(qv_AddRegionToContainer(a, nullptr), -2);
  EXPECT_EQ(RgnContainerCount(c), 2);
  EXPECT_EQ(qv_DeleteRegionContainer(c), 0);
}

// The operation's region set (path kind 4 of its slot) gains copies of the container's regions;
// a second addition joins the same level rather than replacing it.
class ApiRegionContainerToOp : public opstest::OpsTest {};

TEST_F(ApiRegionContainerToOp, RegionsJoinTheOperationsSet) {
  MakeOp(6, Info(0, 2), 1);
  MakeOp(8, Info(0, 2), 1, -1, 0, 1);  // in use, not generated
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 2, -1, 1, true);
  void* r = nullptr;
  ASSERT_EQ(qv_CreateEmptyRegionEx(&r, 1, 0.5), 0);
  void* square = SquarePath(0, 0, 2, 2, true);
  ASSERT_EQ(qv_AddRegionLoop(r, square, 1), 0);
  ASSERT_EQ(qv_AddRegionToContainer(r, c), 0);
  struct Case {
    int32_t op;
    void* container;
    int32_t want;
  } cases[] = {{0, c, -1}, {-4, c, -1}, {9, c, -2}, {20000, c, -2}, {6, nullptr, -3}};
  for (const Case& k : cases) EXPECT_EQ(qv_AddRegionContainerToOp(k.container, k.op), k.want) << k.op;
  const int16_t index = int16_t(OpSlotPathIndex(4, GetOpDataIndex(6)));
  EXPECT_FALSE(StoredPathExists(4, index));
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(qv_AddRegionContainerToOp(c, 6), 0);
    CRgnContainer* stored = nullptr;
    OpenRgnPath(&stored, 4, index, 0, false);
    ASSERT_EQ(RgnContainerCount(stored), 1) << round;
    CPathRgn& level = *stored->regions[0];
    EXPECT_EQ(level.z(), 0.5);
    EXPECT_EQ(level.shape_count(), round);
    EXPECT_NEAR(RegionArea(level), 4.0 * round, 1e-12);
    CloseRgnPath(&stored);
  }
  EXPECT_EQ(qv_AddRegionContainerToOp(c, 8), 0);  // in use is enough
  EXPECT_EQ(qv_DeleteRegion(r), 0);
  FreePath(square);
  EXPECT_EQ(qv_DeleteRegionContainer(c), 0);
}

// ---- Selected shapes --------------------------------------------------------------------------

// Two squares one inside the other and a third beside them, all drawn clockwise: with (1, 0) the
// inner one has depth 1 and runs clockwise, the others depth 0 and counter-clockwise.
TEST_F(ApiRegionExports, SelectedShapesNestAndOrient) {
  const auto outer = DrawSquare(0, 0, 10, 10, false);
  const auto inner = DrawSquare(3, 3, 6, 6, false);
  const auto apart = DrawSquare(20, 0, 25, 5, false);
  CSelectList& sel = GetGeoSelectList();
  for (const auto* s : {&outer, &inner, &apart}) sel.Add((*s)[0], false);
  int32_t count = 0;
  ASSERT_EQ(qv_BuildSelectedShapesList(1, 0, &count), 0);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(SelectedShapeCount(), 3);
  const SelectedShapesList& l = GetSelectedShapesList();
  const double areas[] = {100, -9, 25};
  const int32_t depths[] = {0, 1, 0};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(SignedArea(*SelectedShapePath(i)), areas[i], 1e-9);
    EXPECT_EQ(l.depth[size_t(i)], depths[i]);
    EXPECT_EQ(l.orientation[size_t(i)], areas[i] > 0 ? 1 : 0);
  }
  // Other flags: no depths, every shape as it was chained (the drawn, clockwise turn).
  for (auto flags : {std::pair{1, 1}, std::pair{0, 0}}) {
    if (flags.first == 0) {
      EXPECT_EQ(qv_BuildSelectedShapesList(flags.first, flags.second, &count), -1);  // nothing wanted
      EXPECT_EQ(SelectedShapeCount(), 3);  // the list is kept
      continue;
    }
    ASSERT_EQ(qv_BuildSelectedShapesList(flags.first, flags.second, &count), 0);
    ASSERT_EQ(count, 3);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_LT(SignedArea(*SelectedShapePath(i)), 0) << i;
      EXPECT_EQ(l.depth[size_t(i)], 0);
    }
  }
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs_));
}

TEST_F(ApiRegionExports, ShapePathsAndTheListLifetime) {
  const auto square = DrawSquare(0, 0, 2, 1, true);
  GetGeoSelectList().Add(square[0], false);
  int32_t count = 0;
  void* path = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_BuildSelShapePath(0, &path), -1);  // no build yet
  EXPECT_EQ(qv_DeleteSelectedShapesList(), -1);
  ASSERT_EQ(qv_BuildSelectedShapesList(1, 0, &count), 0);
  ASSERT_EQ(count, 1);
  for (int32_t bad : {-1, 1, INT32_MIN}) {
    EXPECT_EQ(qv_BuildSelShapePath(bad, &path), -1) << bad;
    EXPECT_EQ(path, reinterpret_cast<void*>(1));
  }
  EXPECT_EQ(qv_BuildSelShapePath(0, nullptr), -1);
  ASSERT_EQ(qv_BuildSelShapePath(0, &path), 0);
  paths_.push_back(path);
  CPath& p = *static_cast<CPath*>(path);
  // Picked at the middle of its first side, the loop starts and ends there.
  ASSERT_EQ(p.count(), 5);
  EXPECT_NEAR(std::fabs(SignedArea(p)), 2, 1e-12);
  EXPECT_EQ(qv_DeleteSelectedShapesList(), 0);
  EXPECT_EQ(qv_DeleteSelectedShapesList(), -1);
  EXPECT_EQ(SelectedShapeCount(), 0);
  EXPECT_EQ(SelectedShapePath(0), nullptr);
  EXPECT_EQ(qv_BuildSelShapePath(0, &path), -1);
}

// ---- Coordinate systems -----------------------------------------------------------------------

// CS 2 is the part turned a quarter about Z and moved by (10, 0, 0): its (1, 2, 3) is the part's
// (10 - 2, 1, 3), and its X direction the part's Y.
TEST_F(ApiRegionExports, TransformsBetweenCSs) {
  const int16_t turned = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 90, {10, 0, 0}), 1, "Turned");
  ASSERT_GT(turned, 0);
  double p[3] = {1, 2, 3};
  ASSERT_EQ(qv_CSTransformPos(turned, cs_, p), 0);
  ExpectPt(shapetest::Pt3(p), {8, 1, 3}, 1e-12);
  ASSERT_EQ(qv_CSTransformPos(cs_, turned, p), 0);
  ExpectPt(shapetest::Pt3(p), {1, 2, 3}, 1e-12);
  ASSERT_EQ(qv_CSTransformPosEx(turned, turned, 0, p), 0);
  ExpectPt(shapetest::Pt3(p), {1, 2, 3}, 0);
  double v[3] = {1, 0, 0};
  ASSERT_EQ(qv_CSTransformVec(turned, cs_, v), 0);
  ExpectPt(shapetest::Pt3(v), {0, 1, 0}, 1e-12);

  // A machine CS is taken without the in-use test; 0 and part CSs not in use are refused.
  double m[3] = {1, 2, 3};
  EXPECT_EQ(qv_CSTransformPos(-1, -1, m), 0);
  ExpectPt(shapetest::Pt3(m), {1, 2, 3}, 0);
  EXPECT_EQ(qv_CSTransformPos(-2, cs_, m), 0);
  struct Case {
    int32_t from, to, want;
  } cases[] = {{0, cs_, -2}, {cs_, 0, -2}, {turned + 5, cs_, -2}, {cs_, 40000, -2}, {cs_, -40000, -2}};
  for (const Case& c : cases) {
    double q[3] = {1, 2, 3};
    EXPECT_EQ(qv_CSTransformPos(c.from, c.to, q), c.want) << c.from << " " << c.to;
    EXPECT_EQ(qv_CSTransformVec(c.from, c.to, q), c.want) << c.from << " " << c.to;
    ExpectPt(shapetest::Pt3(q), {1, 2, 3}, 0);
  }
  EXPECT_EQ(qv_CSTransformPos(cs_, turned, nullptr), -1);
}

TEST_F(ApiRegionExports, TransformWithoutAPartIsRefused) {
  ReleaseCSNames();  // what closing the part does to the CS table
  double p[3] = {1, 2, 3};
  EXPECT_EQ(qv_CSTransformPos(1, 1, p), -1);
  EXPECT_EQ(qv_CSTransformVec(-1, 1, p), -1);
  ExpectPt(shapetest::Pt3(p), {1, 2, 3}, 0);
}

// ---- Precision --------------------------------------------------------------------------------

TEST_F(ApiRegionExports, PrecisionRounding) {
  struct Case {
    int32_t type;
    bool inches;
    double in, want;
  } cases[] = {
      {2, true, 1.23456, 1.235},         {3, false, -1.23449, -1.234},   {1, false, 1.2345651, 1.23457},
      {4, true, 2.00006, 2.0001},        {9, true, 0.1234564, 0.123456}, {10, true, 0.12345675, 0.1234568},
      {0, true, 1.234564, 1.23456},      {0, false, 1.2345, 1.235},      {99, false, 7.0004, 7.0},
      {19, true, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SetUnits(c.inches);
    double v = c.in;
    EXPECT_EQ(qv_ApplyPrecisionType(&v, c.type), 0);
    EXPECT_NEAR(v, c.want, 1e-12) << c.type << " " << c.in;
  }
  // The plain form: the part's default decimals, 3 in a metric part, 5 in an inch part.
  ResetRealPrecision();
  SetUnits(false);
  double v = 2.71828;
  EXPECT_EQ(qv_ApplyPrecision(&v), 0);
  EXPECT_NEAR(v, 2.718, 1e-12);
  SetUnits(true);
  v = 2.718281;
  EXPECT_EQ(qv_ApplyPrecision(&v), 0);
  EXPECT_NEAR(v, 2.71828, 1e-12);
  EXPECT_EQ(qv_ApplyPrecision(nullptr), -1);
  EXPECT_EQ(qv_ApplyPrecisionType(nullptr, 2), -1);
}

// ---- Connection and redraw --------------------------------------------------------------------

// Two lines whose ends meet and a third whose start is 0.5 from the second's end: with tolerance
// 0.1 only the meeting ends are joined, through one new point at that spot, and no end moves.
TEST_F(ApiRegionExports, AutoConnectJoinsMeetingEndsThroughAPoint) {
  auto line = [&](const TPt3d& a, const TPt3d& b) {
    trLine r{};
    shapetest::Put3(r.start, a);
    shapetest::Put3(r.end, b);
    return MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
  };
  const GeoRef a = line({0, 0, 0}, {5, 0, 0});
  const GeoRef b = line({5, 0, 0}, {5, 4, 0});
  const GeoRef c = line({5, 4.5, 0}, {0, 8, 0});
  const int32_t points = LivePoints();
  EXPECT_EQ(qv_AutoConnectWG(wg_, 1, 0, 0.1), 0);
  ASSERT_EQ(LivePoints(), points + 1);
  const GeoRef joint = GetGeoConnect(a, 2);
  ASSERT_EQ(joint.type, kGeoPoint);
  EXPECT_EQ(GetGeoConnect(b, 1), joint);
  EXPECT_EQ(GetGeoConnect(a, 1).type, kGeoNone);
  EXPECT_EQ(GetGeoConnect(c, 1).type, kGeoNone);
  ExpectPt(PosOf(joint), {5, 0, 0}, 0);
  trLine rec;
  ASSERT_TRUE(GetLineRecord(b.slot, false, rec));
  ExpectPt(shapetest::Pt3(rec.start), {5, 0, 0}, 0);
  // A second run finds nothing new. Within a tolerance of 1 the gap of 0.5 between b and c is in
  // reach: they are joined through a point at b's end, and c's record keeps its drawn start.
  EXPECT_EQ(qv_AutoConnectWG(wg_, 0, 0, 0.1), 0);
  EXPECT_EQ(LivePoints(), points + 1);
  EXPECT_EQ(qv_AutoConnectWG(wg_, 2, 0, 1.0), 0);
  ASSERT_EQ(LivePoints(), points + 2);
  const GeoRef gap = GetGeoConnect(c, 1);
  ASSERT_EQ(gap.type, kGeoPoint);
  EXPECT_EQ(GetGeoConnect(b, 2), gap);
  ExpectPt(PosOf(gap), {5, 4, 0}, 0);
  ASSERT_TRUE(GetLineRecord(c.slot, false, rec));
  ExpectPt(shapetest::Pt3(rec.start), {5, 4.5, 0}, 0);
  // An open curve starting at c's far end is joined to it there, its own far end left free.
  const GeoRef k = Curve(Quadratic({0, 8, 0}, {-2, 6, 0}, {0, 4, 0}));
  EXPECT_EQ(qv_AutoConnectWG(wg_, 3, 0, 0.1), 0);
  EXPECT_EQ(LivePoints(), points + 3);
  const GeoRef second = GetGeoConnect(k, 1);
  ASSERT_EQ(second.type, kGeoPoint);
  EXPECT_EQ(GetGeoConnect(c, 2), second);
  ExpectPt(PosOf(second), {0, 8, 0}, 0);
  EXPECT_EQ(GetGeoConnect(k, 2).type, kGeoNone);
  double v[3];
  ASSERT_TRUE(GetGeoEndInCS(k, cs_, v));
  ExpectPt(shapetest::Pt3(v), {0, 4, 0}, 1e-12);
  EXPECT_EQ(qv_AutoConnectWG(-1, 0, 0, 0.1), -1);
  EXPECT_EQ(qv_AutoConnectWG(999, 0, 0, 0.1), -1);
  EXPECT_EQ(GetCurWG(), wg_);
}

TEST_F(ApiRegionExports, RedrawSwitchAnswersThePreviousSetting) {
  EXPECT_EQ(qv_AllowRedraw(0), 1);
  EXPECT_EQ(qv_AllowRedraw(7), 0);
  EXPECT_EQ(qv_AllowRedraw(1), 1);
  EXPECT_TRUE(SetRedrawAllowed(true));
}

}  // namespace
