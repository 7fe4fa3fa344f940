// Debug sketches of the kernel into the part: every figure read back from the lines and circles
// it adds to the current workgroup, and the same elements handed to the kernel's debug drawing.
// Oracle: the figures written out by hand from the boxes, points and radii given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "pathdata/tests/shape_test_support.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_dome.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_buckets.h"
#include "toolpaths/solidsupport/kernel_sketch.h"

namespace {

struct Seg {
  TPt3d p, q;
};
struct Circ {
  TPt3d c;
  double r;
};

constexpr double kEps = 1e-9;

bool Same(const TPt3d& a, const TPt3d& b) { return (a - b).length() < kEps; }

void ExpectSegments(const std::vector<Seg>& got, const std::vector<Seg>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(Same(got[i].p, want[i].p) && Same(got[i].q, want[i].q))
        << i << ": (" << got[i].p.x << ", " << got[i].p.y << ", " << got[i].p.z << ") - (" << got[i].q.x << ", "
        << got[i].q.y << ", " << got[i].q.z << ")";
  }
}

std::vector<CFeature> gDrawnCopies;
void Capture(const CFeature& f) { gDrawnCopies.push_back(f); }

class KernelSketch : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    savedInches_ = PartUnitsInches();
    SetPartUnits(true);
    NC_SetTolerances();
    savedSink_ = SetDebugFeatureSink(&Capture);
    gDrawnCopies.clear();
    Mark();
  }
  void TearDown() override {
    SetDebugFeatureSink(savedSink_);
    SetPartUnits(savedInches_);
    NC_SetTolerances();
    ShapeGeoTest::TearDown();
  }
  std::vector<GeoRef> AllLive(int32_t type) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (IsGeoNotDeleted(wg_, r)) out.push_back(r);
    }
    return out;
  }
  void Mark() {
    before_.clear();
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle})
      for (const GeoRef& r : AllLive(t)) before_.push_back(r);
  }
  std::vector<GeoRef> Fresh(int32_t type) {
    std::vector<GeoRef> out;
    for (const GeoRef& r : AllLive(type))
      if (std::find(before_.begin(), before_.end(), r) == before_.end()) out.push_back(r);
    return out;
  }
  // The lines and circles added since the last Mark, in the order made; then a new mark.
  std::vector<Seg> Lines() {
    std::vector<Seg> out;
    for (const GeoRef& r : Fresh(kGeoLine)) {
      trLine l;
      EXPECT_TRUE(GetLineRecord(r.slot, false, l));
      out.push_back({{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}});
    }
    return out;
  }
  std::vector<Circ> Circles() {
    std::vector<Circ> out;
    for (const GeoRef& r : Fresh(kGeoCircle)) {
      trCircle c;
      EXPECT_TRUE(GetCircleRecord(r.slot, false, c));
      out.push_back({{c.centre[0], c.centre[1], c.centre[2]}, c.radius});
    }
    return out;
  }
  bool savedInches_ = false;
  DebugFeatureSink savedSink_ = nullptr;
  std::vector<GeoRef> before_;
};

TEST_F(KernelSketch, ASegmentsStyleMarksItsLineAndItsPoints) {
  // Style 0 is attribute 1, style 1 attribute 4, anything else 0; the geometry marks its
  // entities from it (bits 7 and 5).
  struct Case {
    int32_t style, attribute;
    uint8_t bits;
  } cases[] = {{0, 1, 0x00}, {1, 4, 0xA0}, {2, 0, 0x80}, {-3, 0, 0x80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Mark();
    gDrawnCopies.clear();
    const double p[3] = {1, 2, 3}, q[3] = {4, 6, 3};
    NC_Sketch_Segment(p, q, c.style);
    const std::vector<GeoRef> lines = Fresh(kGeoLine), points = Fresh(kGeoPoint);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(*GetGeoAttrByte(wg_, lines[0]) & 0xA0, c.bits);
    for (const GeoRef& r : points) EXPECT_EQ(*GetGeoAttrByte(wg_, r) & 0xA0, c.bits);
    ExpectSegments(Lines(), {{{1, 2, 3}, {4, 6, 3}}});
    EXPECT_TRUE(gDrawnCopies.empty());  // the part, not the debug drawing
    // The same segment to the kernel's drawing: one element of that attribute, no geometry.
    Mark();
    NC_Sketch_Segment(p, q, c.style, SketchTarget::kKernelDrawing);
    ASSERT_EQ(gDrawnCopies.size(), 1u);
    EXPECT_EQ(int32_t(gDrawnCopies[0].type), int32_t(kFeatLine));
    EXPECT_EQ(gDrawnCopies[0].nibble(0), c.attribute);
    for (int n = 1; n < 7; ++n) EXPECT_EQ(gDrawnCopies[0].nibble(n), 0) << n;
    EXPECT_TRUE(Fresh(kGeoLine).empty());
  }
}

TEST_F(KernelSketch, TheBoxFigureDrawsTwoSidesADoubleDiagonalAndACentreCross) {
  const NC_Box2 box{0, 0, 1, 1};
  NC_Box2_SketchAt(&box, 0);
  const std::vector<Seg> got = Lines();
  const double h = 0.0707;
  ExpectSegments(got, {{{0, 0, 0}, {1, 0, 0}},
                       {{0, 0, 0}, {1, 1, 0}},
                       {{1, 1, 0}, {0, 1, 0}},
                       {{1, 1, 0}, {0, 0, 0}},
                       {{0.5 - h, 0.5 - h, 0}, {0.5 + h, 0.5 + h, 0}},
                       {{0.5 - h, 0.5 + h, 0}, {0.5 + h, 0.5 - h, 0}}});
  for (const Seg& s : got) EXPECT_FALSE(s.p.x == s.q.x && (s.p.x == 0 || s.p.x == 1));
  // The plain sketch is the same figure at height 0; a bucket sketches its box so.
  Mark();
  const NC_Box2 other{2, 3, 6, 5};
  NC_Box2_Sketch(&other);
  NC_Bucket bucket{};
  bucket.box = other;
  NC_Bucket_SketchBox(&bucket);
  const std::vector<Seg> twice = Lines();
  ASSERT_EQ(twice.size(), 12u);
  ExpectSegments(std::vector<Seg>(twice.begin() + 6, twice.end()), std::vector<Seg>(twice.begin(), twice.begin() + 6));
  EXPECT_TRUE(Same(twice[1].p, {2, 3, 0}) && Same(twice[1].q, {6, 5, 0}));
}

TEST_F(KernelSketch, TheArrowHeadHasTwoBarbsAndNoShaftInThePartsUnits) {
  struct Case {
    bool inches;
    double u;
    double b[3];
  } cases[] = {{true, 1, {1, 0, 0}}, {false, 25.4, {1, 0, 0}}, {true, 1, {0, 0, 0}}};  // a null direction: +x
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    SetPartUnits(c.inches);
    NC_SetTolerances();
    Mark();
    const double a[3] = {0, 0, 0};
    NC_Sketch_ArrowHead(a, c.b);
    const std::vector<GeoRef> lines = Fresh(kGeoLine);
    ASSERT_EQ(lines.size(), 2u);
    for (const GeoRef& r : lines) EXPECT_EQ(*GetGeoAttrByte(wg_, r) & 0xA0, 0xA0);  // style 1
    ExpectSegments(Lines(), {{{-0.1 * c.u, 0.05 * c.u, 0}, {0, 0, 0}}, {{-0.1 * c.u, -0.05 * c.u, 0}, {0, 0, 0}}});
  }
  // A diagonal direction: the barbs lie along it, 0.1 back and 0.05 to each side.
  SetPartUnits(true);
  NC_SetTolerances();
  Mark();
  const double a[3] = {1, 1, 0}, b[3] = {4, 5, 0};
  NC_Sketch_ArrowHead(a, b);
  const double dx = 0.6, dy = 0.8;
  ExpectSegments(Lines(), {{{1 - 0.1 * dx - 0.05 * dy, 1 - 0.1 * dy + 0.05 * dx, 0}, {1, 1, 0}},
                           {{1 - 0.1 * dx + 0.05 * dy, 1 - 0.1 * dy - 0.05 * dx, 0}, {1, 1, 0}}});
}

TEST_F(KernelSketch, CutterTipsAreStacksOfHorizontalCircles) {
  const double c[3] = {2, 3, 5};
  NC_Sketch_BallTip(c, 1);
  const std::vector<Circ> ball = Circles();
  ASSERT_EQ(ball.size(), 10u);
  for (size_t k = 0; k < 10; ++k) {
    const double dz = 0.1 * double(k);
    EXPECT_TRUE(Same(ball[k].c, {2, 3, 5 - dz})) << k;
    EXPECT_NEAR(ball[k].r, std::sqrt(1 - dz * dz), kEps) << k;
  }
  EXPECT_NEAR(ball[0].r, 1, kEps);
  EXPECT_NEAR(ball[9].r, std::sqrt(0.19), kEps);
  EXPECT_NEAR(ball[9].c.z, 4.1, kEps);

  Mark();
  NC_Sketch_Cylinder(c, 0.5);
  const std::vector<Circ> cyl = Circles();
  ASSERT_EQ(cyl.size(), 10u);
  for (size_t k = 0; k < 10; ++k) {
    EXPECT_TRUE(Same(cyl[k].c, {2, 3, 5 + 0.1 * double(k)})) << k;
    EXPECT_NEAR(cyl[k].r, 0.5, kEps);
  }

  Mark();
  NC_Sketch_BullTip(c, 2, 0.5);
  const std::vector<Circ> bull = Circles();
  ASSERT_EQ(bull.size(), 50u);
  for (size_t k : {size_t(0), size_t(25), size_t(49)}) {
    const double dz = 0.5 * double(k) / 50;
    EXPECT_NEAR(bull[k].c.z, 5 - dz, kEps) << k;
    EXPECT_NEAR(bull[k].r, 2 + std::sqrt(0.25 - dz * dz), kEps) << k;
  }
}

TEST_F(KernelSketch, SegmentFiguresDrawTheirSidesInOrder) {
  const double p[3] = {0, 0, 1}, q[3] = {2, 0, 1}, r[3] = {2, 2, 1}, s[3] = {0, 2, 1}, d[3] = {0, 0, 1};
  struct Case {
    const char* name;
    void (*sketch)(const double*, const double*, const double*, const double*, const double*);
    std::vector<Seg> want;
  } cases[] = {
      {"triangle", [](const double* p, const double* q, const double* r, const double*, const double*) {
         NC_Sketch_Triangle(p, q, r, 0);
       },
       {{{0, 0, 1}, {2, 0, 1}}, {{0, 0, 1}, {2, 2, 1}}, {{2, 0, 1}, {2, 2, 1}}}},
      {"quad", [](const double* p, const double* q, const double* r, const double* s, const double*) {
         NC_Sketch_Quad(p, q, r, s, 0);
       },
       {{{0, 0, 1}, {2, 0, 1}}, {{0, 0, 1}, {2, 2, 1}}, {{0, 2, 1}, {2, 0, 1}}, {{0, 2, 1}, {2, 2, 1}}}},
      {"ray", [](const double* p, const double*, const double*, const double*, const double* d) {
         NC_Sketch_Ray(p, d, 1, 2.5);
       },
       {{{0, 0, 1}, {0, 0, 3.5}}}},
      {"square", [](const double*, const double*, const double* r, const double*, const double*) {
         NC_Sketch_Square(r, 0.5, 0);
       },
       {{{1.5, 1.5, 1}, {2.5, 1.5, 1}},
        {{2.5, 1.5, 1}, {2.5, 2.5, 1}},
        {{2.5, 2.5, 1}, {1.5, 2.5, 1}},
        {{1.5, 2.5, 1}, {1.5, 1.5, 1}},
        {{2, 1.5, 1}, {2, 2.5, 1}},
        {{1.5, 2, 1}, {2.5, 2, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mark();
    c.sketch(p, q, r, s, d);
    ExpectSegments(Lines(), c.want);
  }
}

TEST_F(KernelSketch, ATriangleNearAPointIsDrawnWhenAllOrAnyCornersAreWithinReach) {
  const double t[3][3] = {{0, 0, 0}, {3, 0, 0}, {0, 4, 7}};  // XY distances from the origin 0, 3, 4
  const double o[3] = {0, 0, 100};
  struct Case {
    bool all;
    double reach;
    size_t lines;
  } cases[] = {{true, 4, 3}, {true, 3.999, 0}, {false, 0, 3}, {false, 5, 3}};
  const double far[3] = {10, 10, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.all << " " << c.reach);
    Mark();
    if (c.all) NC_Sketch_TriangleNearAll(t, o, c.reach, 0);
    else NC_Sketch_TriangleNearAny(t, o, c.reach, 0);
    EXPECT_EQ(Lines().size(), c.lines);
  }
  Mark();
  NC_Sketch_TriangleNearAny(t, far, 5, 0);  // nearest corner 10.4 away
  EXPECT_TRUE(Lines().empty());
}

TEST_F(KernelSketch, BoxPatternsAndTheEnlargedBox) {
  const NC_Box2 box{0, 0, 4, 2};
  const Seg sides[] = {{{0, 0, 1}, {4, 0, 1}}, {{4, 0, 1}, {4, 2, 1}}, {{4, 2, 1}, {0, 2, 1}}, {{0, 2, 1}, {0, 0, 1}}};
  const Seg diamond[] = {{{2, 0, 1}, {4, 1, 1}}, {{4, 1, 1}, {2, 2, 1}}, {{2, 2, 1}, {0, 1, 1}}, {{0, 1, 1}, {2, 0, 1}}};
  const Seg cross[] = {{{2, 0, 1}, {2, 2, 1}}, {{4, 1, 1}, {0, 1, 1}}};
  const Seg diagonals[] = {{{0, 0, 1}, {4, 2, 1}}, {{4, 0, 1}, {0, 2, 1}}};
  auto join = [](std::initializer_list<std::vector<Seg>> parts) {
    std::vector<Seg> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<Seg> S(std::begin(sides), std::end(sides)), D(std::begin(diamond), std::end(diamond)),
      C(std::begin(cross), std::end(cross)), G(std::begin(diagonals), std::end(diagonals));
  const std::vector<Seg> want[] = {join({S, C}), join({S, G}), join({D, C}), join({D, G}), join({S, D}), {}, {}};
  for (int32_t pattern = 0; pattern < 7; ++pattern) {
    SCOPED_TRACE(pattern);
    Mark();
    NC_Box2_SketchPattern(&box, pattern, 1, 0);
    ExpectSegments(Lines(), want[pattern]);
  }
  // Grown by 0.4 in x and 0.2 in y.
  const std::vector<Seg> grown = {{{-0.4, -0.2, 1}, {4.4, -0.2, 1}},
                                  {{4.4, -0.2, 1}, {4.4, 2.2, 1}},
                                  {{4.4, 2.2, 1}, {-0.4, 2.2, 1}},
                                  {{-0.4, 2.2, 1}, {-0.4, -0.2, 1}}};
  Mark();
  NC_Box2_SketchEnlarged(&box, true, 1);
  ExpectSegments(Lines(), join({grown, {{{-0.4, -0.2, 1}, {4.4, 2.2, 1}}, {{4.4, -0.2, 1}, {-0.4, 2.2, 1}}}}));
  Mark();
  NC_Box2_SketchEnlarged(&box, false, 1);
  ExpectSegments(Lines(), join({grown, {{{2, -0.2, 1}, {2, 2.2, 1}}, {{-0.4, 1, 1}, {4.4, 1, 1}}}}));
}

TEST_F(KernelSketch, ABoxInSpaceIsItsTwelveEdgesForEitherTarget) {
  const NC_Box3 box{1, 2, 3, 4, 6, 8};
  NC_Box3_Sketch(&box);
  const std::vector<Seg> got = Lines();
  ASSERT_EQ(got.size(), 12u);
  // Every edge joins two corners that differ in one coordinate; each such pair once.
  std::vector<std::pair<int, int>> pairs;
  auto corner = [&box](const TPt3d& p) {
    const int i = (p.x == box.xmax) | (p.y == box.ymax) << 1 | (p.z == box.zmax) << 2;
    const TPt3d back{i & 1 ? box.xmax : box.xmin, i & 2 ? box.ymax : box.ymin, i & 4 ? box.zmax : box.zmin};
    return Same(back, p) ? i : -1;
  };
  for (const Seg& s : got) {
    const int a = corner(s.p), b = corner(s.q);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int diff = a ^ b;
    EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4);
    pairs.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const GeoRef& r : Fresh(kGeoLine)) EXPECT_EQ(*GetGeoAttrByte(wg_, r) & 0xA0, 0xA0);  // style 1

  // The kernel's drawing gets the same elements in the same order.
  Mark();
  gDrawnCopies.clear();
  NC_Box3_Sketch(&box, SketchTarget::kKernelDrawing);
  ASSERT_EQ(gDrawnCopies.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_TRUE(Same(gDrawnCopies[i].start(), got[i].p) && Same(gDrawnCopies[i].end(), got[i].q)) << i;
    EXPECT_EQ(gDrawnCopies[i].nibble(0), 4);
  }
  EXPECT_TRUE(Fresh(kGeoLine).empty());
}

TEST_F(KernelSketch, BucketsSketchTheirFacetsFeaturesAndVertices) {
  NC_Dome d1{}, d2{};
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 1}, e[3] = {5, 5, 5};
  NC_Dome_Set(&d1, a, b, c);
  NC_Dome_Set(&d2, b, e, c);
  NC_Dome* domes[] = {&d1, &d2};
  NC_Feature f1{}, f2{};
  f1.geom = NC_SketchSegmentElement({0, 0, 2}, {3, 0, 2}, 0);
  f2.geom = NC_SketchSegmentElement({3, 0, 2}, {3, 4, 2}, 1);
  NC_Feature* features[] = {&f1, &f2};
  NC_Bucket bucket{};
  bucket.domes = domes;
  bucket.itemCount = 2;
  bucket.features = features;
  bucket.featureCount = 2;
  NC_Bucket_SketchFacets(&bucket);
  ExpectSegments(Lines(), {{{0, 0, 0}, {1, 0, 0}},
                           {{0, 0, 0}, {0, 1, 1}},
                           {{1, 0, 0}, {0, 1, 1}},
                           {{1, 0, 0}, {5, 5, 5}},
                           {{1, 0, 0}, {0, 1, 1}},
                           {{5, 5, 5}, {0, 1, 1}}});
  Mark();
  NC_Bucket_SketchFeatures(&bucket);
  ExpectSegments(Lines(), {{{0, 0, 2}, {3, 0, 2}}, {{3, 0, 2}, {3, 4, 2}}});
  // A bucket of face-milling facets has no kernel facet to sketch.
  Mark();
  NC_Bucket other{};
  other.itemCount = 1;
  NC_Bucket_SketchFacets(&other);
  EXPECT_TRUE(Lines().empty());

  // The listed vertices only, each a circle of radius 0.05 about its position.
  const double points[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int32_t listed[] = {3, 1};
  NC_BucketVertex v{};
  v.points = points;
  v.indices = listed;
  v.count = 2;
  Mark();
  NC_BucketVertex_SketchVertices(&v);
  const std::vector<Circ> got = Circles();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(Same(got[0].c, {7, 8, 9}));
  EXPECT_TRUE(Same(got[1].c, {1, 2, 3}));
  for (const Circ& k : got) EXPECT_NEAR(k.r, 0.05, kEps);
}

}  // namespace
