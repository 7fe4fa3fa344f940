// Body slices and the contour section loops over OpenCASCADE, on a table of solids made through
// the body interface (millimetres): a block with a through hole, a block with a cylindrical boss,
// a block with a pocket whose walls meet its floor in a round, and two blocks that touch.
// Oracles: the closed-form section areas (rectangles, circles, and the rectangles and circles
// grown by the tool), OpenCASCADE's own section of the body (BRepAlgoAPI_Section, its wires'
// areas) and its validity check (BRepCheck_Analyzer) of every offset body.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "platform/quickdraw.h"
#include "solids/bi/body_store.h"
#include "solids/profiles/body_slices.h"
#include "solids/profiles/slice_loop_set.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

const double kPi = std::acos(-1.0);

CBiId Cylinder(double x, double y, double z0, double h, double r) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

// Signed plan area of shape i of a region, each element sampled along its length.
double ShapeArea(CPathRgn& r, int32_t i, bool* spline = nullptr) {
  std::vector<TPt3d> pts;
  CFeature f;
  const CPathShape& s = r.shapes()[size_t(i)];
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (!r.path()->get(k, f)) continue;
    if (spline && f.type == kFeatSpline) *spline = true;
    const int n = f.type == kFeatLine ? 1 : 512;
    for (int j = 0; j < n; ++j) pts.push_back(f.point_at(double(j) / n));
  }
  double a = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    const TPt3d& u = pts[k];
    const TPt3d& v = pts[(k + 1) % pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5 * a;
}
// The region's area: its oriented shapes' signed areas summed, read along its direction.
double RegionArea(CPathRgn& r, bool* spline = nullptr) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) a += ShapeArea(r, i, spline);
  return r.direction() == 1 ? a : -a;
}

class OcctSectionLoops : public SolidTableTest {
 protected:
  using ValidProc = int (*)(const bi::Shape*);
  using AreaProc = double (*)(const bi::Shape*, double);
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("sections.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    ASSERT_TRUE(SetCurCS(1, false));
    started_ = true;
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    valid_ = reinterpret_cast<ValidProc>(dlsym(m, "BiTestOcctValid"));
    area_ = reinterpret_cast<AreaProc>(dlsym(m, "BiTestOcctSectionArea"));
    dlclose(m);
    ASSERT_TRUE(valid_ && area_);
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    xAccuracy = savedTol_;
    SolidTableTest::TearDown();
    bi::InstallTestKit();
    QDShutdown();  // the screen the loop clean-up's stop polls made
  }
  // Block 40 x 30 x 20 about the origin.
  static CBiId Block() { return BiPrimitiveBlock({-0.02, -0.015, -0.01}, {0.02, 0.015, 0.01}); }
  static CBiId Holed() { return BiBoolean(Block(), Cylinder(0, 0, -0.02, 0.04, 0.006), kBiSubtraction); }
  static CBiId Boss() { return BiBoolean(Block(), Cylinder(0, 0, 0.01, 0.015, 0.008), kBiUnion); }
  // A pocket 20 x 10 from z 0 up through the top, its floor edges rounded by 2.
  static CBiId Pocket() {
    const CBiId cut = BiBoolean(Block(), BiPrimitiveBlock({-0.01, -0.005, 0}, {0.01, 0.005, 0.02}), kBiSubtraction);
    if (uint64_t(cut) == 0) return cut;
    CBiEntity(cut).deselect(1);
    int picked = 0;
    for (CBiEdge e = CBiBody(cut).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      if (std::fabs(b.maxpnt.z) < 1e-9 && std::fabs(b.minpnt.z) < 1e-9 && b.maxpnt.x < 0.0101 &&
          b.minpnt.x > -0.0101 && b.maxpnt.y < 0.0051 && b.minpnt.y > -0.0051)
        e.select(), ++picked;
    }
    if (picked != 4) return CBiId();
    return BiRound(cut, 0.002);
  }
  int32_t AddSolid(CBiId body, const char* name) {
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(body);
    return AddSolidToList(r, name);
  }
  // A copy of a solid's record with a body of its own, for a set that takes it over.
  static SolidRec OwnCopy(CBiId body) {
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiBodyDuplicate(body));
    return r;
  }
  double OcctArea(CBiId body, double zmm) { return area_(bi::TheStore().body(uint64_t(body))->shape.get(), zmm / 1000) * 1e6; }

  bool started_ = false;
  double savedTol_ = 0;
  ValidProc valid_ = nullptr;
  AreaProc area_ = nullptr;
};

// Five depths from the top down over each solid: a depth above adds nothing, the cuts give
// their sections, a depth below repeats the lowest one.
TEST_F(OcctSectionLoops, BodySlicesAtFiveDepths) {
  struct Expect {
    double z;
    int32_t shapes;
    double area;  // 0: OpenCASCADE's section area at z
  };
  struct Case {
    const char* name;
    CBiId body;
    std::vector<double> depths;
    std::vector<Expect> regions;
  } cases[] = {
      {"through hole", Holed(), {15, 8, 0, -8, -15},
       {{8, 2, 1200 - 36 * kPi}, {0, 2, 1200 - 36 * kPi}, {-8, 2, 1200 - 36 * kPi}, {-15, 2, 1200 - 36 * kPi}}},
      {"boss", Boss(), {30, 20, 12, 5, -12}, {{20, 1, 64 * kPi}, {12, 1, 64 * kPi}, {5, 1, 1200}, {-12, 1, 1200}}},
      {"pocket with a round floor", Pocket(), {8, 5, 1, 0.4, -5},
       {{8, 2, 1000}, {5, 2, 1000}, {1, 2, 0}, {0.4, 2, 0}, {-5, 1, 1200}}},
  };
  for (Case& c : cases) {
    ASSERT_NE(uint64_t(c.body), 0u) << c.name;
    const int32_t solid = AddSolid(c.body, c.name);
    CRgnContainer set;
    GetBodySlices(solid, 1, 0.01, 1, c.depths, set);
    ASSERT_EQ(set.regions.size(), c.regions.size()) << c.name;
    for (size_t i = 0; i < c.regions.size(); ++i) {
      CPathRgn& r = *set.regions[i];
      const Expect& e = c.regions[i];
      EXPECT_NEAR(r.z(), e.z, 1e-9) << c.name << " region " << i;
      EXPECT_EQ(r.shape_count(), e.shapes) << c.name << " z " << e.z;
      bool spline = false;
      const double want = e.area != 0 ? e.area : OcctArea(c.body, e.z);
      EXPECT_NEAR(RegionArea(r, &spline), want, 0.05) << c.name << " z " << e.z;
      EXPECT_FALSE(spline) << c.name << " z " << e.z;
      // The outer loop runs the region's way, the island against it.
      if (r.shape_count() == 2) {
        EXPECT_LT(ShapeArea(r, 0) * ShapeArea(r, 1), 0) << c.name << " z " << e.z;
      }
      CFeature f;
      ASSERT_TRUE(r.path()->get(r.shapes()[0].first, f));
      EXPECT_NEAR(f.start().z, e.z, 1e-6) << c.name;
    }
    // OpenCASCADE's own section agrees with the closed forms where they exist.
    for (const Expect& e : c.regions)
      if (e.area != 0 && e.z > c.depths.back()) EXPECT_NEAR(OcctArea(c.body, e.z), e.area, 0.05) << c.name;
  }
}

// A solid in the part's CS cut by the planes of another CS, its loops written in that CS: the
// slicing CS has its origin at (10, 0, 5) of the part, its X axis along the part's Y and its
// Y axis along the part's -X, so a part point (x, y, z) reads (y, 10 - x, z - 5) there.
TEST_F(OcctSectionLoops, SlicesInAnotherCS) {
  trMatrix m;
  m.cls = kMatTranslate | kMatOrient;
  const double a[3][4] = {{0, -1, 0, 10}, {1, 0, 0, 0}, {0, 0, 1, 5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = a[i][j];
  const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(cs, 1);
  const int32_t solid = AddSolid(Holed(), "holed");
  CRgnContainer set;
  GetBodySlices(solid, cs, 0.01, 1, {-3}, set);  // part z 2
  ASSERT_EQ(set.regions.size(), 1u);
  CPathRgn& r = *set.regions[0];
  EXPECT_NEAR(r.z(), -3, 1e-9);
  EXPECT_EQ(r.shape_count(), 2);
  EXPECT_NEAR(RegionArea(r), 1200 - 36 * kPi, 0.05);
  CBox3d box;
  ASSERT_TRUE(r.path()->bbox(box, r.shapes()[0].first, r.shapes()[0].last));
  EXPECT_NEAR(box.min.x, -15, 1e-6);
  EXPECT_NEAR(box.max.x, 15, 1e-6);
  EXPECT_NEAR(box.min.y, -10, 1e-6);
  EXPECT_NEAR(box.max.y, 30, 1e-6);
  EXPECT_NEAR(box.min.z, -3, 1e-6);
  EXPECT_NEAR(box.max.z, -3, 1e-6);
}

// The contour calling order: regions per level whose areas are the sections grown by the tool.
TEST_F(OcctSectionLoops, ContourRegionsAreTheSectionsGrownByTheTool) {
  struct Case {
    const char* name;
    std::vector<CBiId> bodies;
    double r, c, a, b;
    bool regionOffset;
    int32_t shapes;
    double area;
  } cases[] = {
      // Grown by 3: the rectangle gains 140 x 3 + 9 pi, the hole of radius 6 keeps 3.
      {"hole, loops offset", {Holed()}, 3, 0, 0, 0, false, 2, 1200 + 420 + 9 * kPi - 9 * kPi},
      {"hole, regions left to the tab", {Holed()}, 3, 0, 0, 0, true, 2, 1200 - 36 * kPi},
      // The solid grown by 1.5 first, then the loops by 2 more: 3.5 in all, the hole 2.5.
      {"hole, solid and loops offset", {Holed()}, 3, 1, 0.5, 0, false, 2, 1200 + 490 + 12.25 * kPi - 6.25 * kPi},
      {"hole, solid offset only", {Holed()}, 3, 1, 0.5, 0, true, 2, 1200 + 210 + 2.25 * kPi - 20.25 * kPi},
      // Two touching halves of the block: one loop, the whole block grown by 2.
      {"touching blocks",
       {BiPrimitiveBlock({-0.02, -0.015, -0.01}, {0, 0.015, 0.01}), BiPrimitiveBlock({0, -0.015, -0.01}, {0.02, 0.015, 0.01})},
       2, 0, 0, 0, false, 1, 1200 + 280 + 4 * kPi},
  };
  for (Case& c : cases) {
    ContourSliceRequest q;
    for (CBiId b : c.bodies) {
      ASSERT_NE(uint64_t(b), 0u) << c.name;
      q.solids.push_back(OwnCopy(b));
    }
    q.toolRadius = c.r, q.cornerRadius = c.c, q.allowanceA = c.a, q.allowanceB = c.b;
    q.cutTolerance = 0.02;
    q.depths = {0};
    q.regionOffset = c.regionOffset;
    q.cutDirection = 1;
    CRgnContainer out;
    ASSERT_EQ(BuildContourSectionRegions(q, out), 0) << c.name;
    ASSERT_EQ(out.regions.size(), 1u) << c.name;
    CPathRgn& r = *out.regions[0];
    EXPECT_NEAR(r.z(), 0, 1e-9) << c.name;
    EXPECT_EQ(r.shape_count(), c.shapes) << c.name;
    EXPECT_NEAR(RegionArea(r), c.area, 0.1) << c.name;
  }
}

// Every offset body is valid to OpenCASCADE's own check, and its section is the section grown.
TEST_F(OcctSectionLoops, OffsetBodiesCheck) {
  struct Case {
    double d;
    double area;  // the section of the holed block at z 0
  } cases[] = {
      // Grown: the rectangle with corners rounded by 1.5, the hole of radius 4.5.
      {1.5, 1200 + 140 * 1.5 + 2.25 * kPi - 20.25 * kPi},
      // Shrunk: 38 x 28 with sharp corners, the hole of radius 7.
      {-1.0, 38 * 28 - 49 * kPi},
  };
  for (const Case& c : cases) {
    SliceLoopSet set(c.d, 0, 0.01);
    set.add_solid(OwnCopy(Holed()));
    set.add_solid(OwnCopy(Pocket()));
    ASSERT_EQ(set.offset_solids(), 0) << c.d;
    for (const SolidRec& r : set.solids()) {
      const bi::Body* b = bi::TheStore().body(r.bodyId);
      ASSERT_TRUE(b) << c.d;
      EXPECT_EQ(valid_(b->shape.get()), 1) << c.d;
    }
    EXPECT_NEAR(OcctArea(CBiId(set.solids()[0].bodyId), 0), c.area, 0.05) << c.d;
  }
}

// A level on a flat face, lifted: cut one cut tolerance higher, recorded at its own z. The
// pocket's floor at z 0 cut exactly there is no clean section; lifted it is the pocket's wall.
TEST_F(OcctSectionLoops, LiftedLevelIsCutHigherAndRecordedAtItsZ) {
  SliceLoopLevelHooks h;
  h.cutTolerance = [] { return 3.0; };
  SetSliceLoopLevelHooks(h);
  SliceLoopSet set(0, 0, 0.01);
  set.add_solid(OwnCopy(Pocket()));
  set.levels_from_list({0.5});
  set.levels().data[0].lifted = 1;  // cut at 3.5, above the round
  EXPECT_EQ(set.slice_solids(), 0);
  SetSliceLoopLevelHooks(SliceLoopLevelHooks{});
  CRgnContainer out;
  set.sort_loops();
  set.regions_by_level(out);
  ASSERT_EQ(out.regions.size(), 1u);
  EXPECT_NEAR(out.regions[0]->z(), 0.5, 1e-9);
  EXPECT_NEAR(RegionArea(*out.regions[0]), 1000, 0.05);  // the walls above the round
  for (const SliceLoopRec& l : set.loops()) {
    EXPECT_NEAR(l.z, 0.5, 1e-12);
    EXPECT_TRUE(l.closed);
    EXPECT_NE(l.side, 2);
  }
  // Not lifted, the same level cuts through the round: more material than above it.
  SliceLoopSet plain(0, 0, 0.01);
  plain.add_solid(OwnCopy(Pocket()));
  plain.levels_from_list({0.5});
  EXPECT_EQ(plain.slice_solids(), 0);
  CRgnContainer low;
  plain.regions_by_level(low);
  ASSERT_EQ(low.regions.size(), 1u);
  EXPECT_GT(RegionArea(*low.regions[0]), 1000.5);
}

// A slice through a sheet: the open piece of the block cut at x = 0 (its faces on the +x side,
// open at the cut) is cut at z = 0 across its three walls. The cut makes the sheet's two halves
// (or its upper half and an empty section sheet), the section is one open chain of the three
// sides whichever wall it starts from, its ends on the sheet's free edge, and it is dropped with
// the open loops: with the region-offset flag no valid loop is left.
TEST_F(OcctSectionLoops, ASliceThroughASheetGivesAnOpenChain) {
  auto faces = [](CBiId body) {
    int n = 0;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) ++n;
    return n;
  };
  CBiIds pieces;
  const CBiId block = Block();
  ASSERT_EQ(BiSlice(block, CBiPoint(0, 0, 0), CBiUnitVector(1, 0, 0), false, &pieces), 2);
  const CBiId sheet = pieces[0];
  BiBodyDestroy(pieces[1]);
  BiBodyDestroy(block);
  ASSERT_EQ(CBiBody(sheet).type(), 5);
  ASSERT_EQ(faces(sheet), 5);
  struct Cut {
    bool keepBoth;
    int faces0, faces1;
  } cuts[] = {{true, 4, 4}, {false, 4, 0}};
  for (const Cut& c : cuts) {
    CBiIds halves;
    ASSERT_EQ(BiSlice(sheet, CBiPoint(0, 0, 0), CBiUnitVector(0, 0, 1), c.keepBoth, &halves), 2) << c.keepBoth;
    EXPECT_EQ(faces(halves[0]), c.faces0) << c.keepBoth;
    EXPECT_EQ(faces(halves[1]), c.faces1) << c.keepBoth;
    EXPECT_GT(CBiBody(halves[0]).precise_bbox().minpnt.z, -1e-7) << c.keepBoth << ": the normal's side first";
    if (c.keepBoth) EXPECT_LT(CBiBody(halves[1]).precise_bbox().maxpnt.z, 1e-7);
    for (CBiId h : halves) BiBodyDestroy(h);
  }
  // Above the sheet the plane misses it: one copy.
  CBiIds above;
  EXPECT_EQ(BiSlice(sheet, CBiPoint(0, 0, 0.02), CBiUnitVector(0, 0, 1), false, &above), 1);
  for (CBiId h : above) BiBodyDestroy(h);

  ContourSliceRequest q;
  q.solids.push_back(OwnCopy(sheet));
  q.cutTolerance = 0.02;
  q.depths = {0};
  q.regionOffset = true;

  SliceLoopSet set(0, 0, 0.01);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(sheet);
  set.add_solid(r);
  set.levels_from_list({0});
  ASSERT_EQ(set.slice_solids(), 0);
  ASSERT_EQ(set.loops().size(), 1u);
  EXPECT_FALSE(set.loops()[0].closed);
  const std::vector<CFeature> e = set.loop_elements(0);
  ASSERT_EQ(e.size(), 3u);
  double length = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(int32_t(e[i].type), int32_t(kFeatLine)) << i;
    length += std::hypot(e[i].end().x - e[i].start().x, e[i].end().y - e[i].start().y);
    if (i > 0) EXPECT_NEAR(std::hypot(e[i].start().x - e[i - 1].end().x, e[i].start().y - e[i - 1].end().y), 0, 1e-6);
  }
  EXPECT_NEAR(length, 70, 1e-6);
  const TPt3d a = e.front().start(), b = e.back().end();
  EXPECT_NEAR(a.x, 0, 1e-6);
  EXPECT_NEAR(b.x, 0, 1e-6);
  EXPECT_NEAR(std::fabs(a.y - b.y), 30, 1e-6);
  EXPECT_TRUE(set.has_valid_loop());
  set.drop_open_loops();
  EXPECT_FALSE(set.has_valid_loop());

  CRgnContainer out;
  EXPECT_EQ(BuildContourSectionRegions(q, out), kSliceNoValidLoop);
  EXPECT_TRUE(out.regions.empty());
}

}  // namespace
}  // namespace solidtest
