// The facet cut of one level: exact arcs on cylinder faces, their tails, and the "LINE" switch.
// Oracles: the tool-centre radius R + reach of a cylinder written out from the cutter, and the
// mesh's own corner positions.
#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tess_cut.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

class TessCut : public ZCutFixture {
 protected:
  void SetUp() override {
    ZCutFixture::SetUp();
    NC_Loop_Init(&raw_);
  }
  void TearDown() override {
    NC_Loop_Destroy(&raw_);
    ZCutFixture::TearDown();
  }
  NC_Loop raw_;
};

// A quarter of a cylinder of radius R about the origin, n quads from angle 0 to 90 degrees, its
// last column of corners pushed out by push.
bi::MeshBodySpec QuarterCylinder(double R, int n, double push) {
  MeshBuilder b;
  const int f = b.Face(bi::kConeSurface);
  bi::NeutralSurface& s = b.s.faces[size_t(f)].surface;
  s.origin = {0, 0, 0}, s.axis = {0, 0, 1}, s.ref = {1, 0, 0}, s.r1 = R, s.angle = 0;
  b.s.faces[size_t(f)].radius = R;
  std::vector<int> lo, hi;
  std::vector<CBiVector> nr;
  for (int i = 0; i <= n; ++i) {
    const double a = M_PI / 2 * i / n, r = R + (i == n ? push : 0);
    lo.push_back(b.Point(r * std::cos(a), r * std::sin(a), 0)), hi.push_back(b.Point(r * std::cos(a), r * std::sin(a), 10));
    nr.push_back({std::cos(a), std::sin(a), 0});
  }
  for (int i = 0; i < n; ++i) {
    const size_t u = size_t(i), v = size_t(i + 1);
    b.Tri(lo[u], lo[v], hi[v], nr[u], nr[v], nr[v], f), b.Tri(lo[u], hi[v], hi[u], nr[u], nr[v], nr[u], f);
  }
  return b.s;
}

TEST_F(TessCut, AChainEndingOffTheArcStopsAtItsLastJointWithATail) {
  const double tol = 0.01, R = 10, reach = 3;
  const int n = 6;
  NC_Tess* t = Prepare(QuarterCylinder(R, n, 0.02 * tol), Cutter(0, reach, 0, 0), -1, tol);
  ASSERT_TRUE(t);
  NC_Facets_SortZ(&t->facets);
  EXPECT_EQ(NC_Tess_CutFacets(t, 1, 5, &raw_), 1);  // one analytic run
  ASSERT_EQ(int32_t(raw_.count), 2);
  const NC_Feature *arc = &raw_.features[0], *tail = &raw_.features[1];
  ASSERT_TRUE(NC_Feature_IsArc(arc));
  EXPECT_EQ(NC_Feature_Fit(arc), NC_Fit_Exact);
  EXPECT_EQ(NC_Feature_Kind(arc), NC_Kind_VCyl);
  EXPECT_EQ(NC_Feature_Creator(arc), 21);
  EXPECT_NEAR(NC_Feature_Radius(arc), R + reach, 1e-12);
  ASSERT_FALSE(NC_Feature_IsArc(tail));
  EXPECT_EQ(NC_Feature_Fit(tail), NC_Fit_Tail);
  const TPt3d a0 = NC_Feature_Start(arc), a1 = NC_Feature_End(arc), t0 = NC_Feature_Start(tail), t1 = NC_Feature_End(tail);
  EXPECT_NEAR(std::atan2(a0.y, a0.x), 0, 1e-9);  // no tail at the start
  EXPECT_LT(std::hypot(a1.x - t0.x, a1.y - t0.y), 1e-9);
  // The tail ends where the chain does: the last column's tip, pushed out.
  EXPECT_NEAR(std::hypot(t1.x, t1.y), R + 0.02 * tol + reach, 1e-9);
  EXPECT_NEAR(std::atan2(t1.y, t1.x), M_PI / 2, 1e-9);
  // The arc stops at the last joint, inside the last quad.
  const double endAngle = std::atan2(a1.y, a1.x);
  EXPECT_GT(endAngle, M_PI / 2 * (n - 1) / n - 1e-9);
  EXPECT_LT(endAngle, M_PI / 2 - 1e-6);
}

// Without the push the chain meets the arc at both ends: one arc, no tail.
TEST_F(TessCut, AChainOnTheArcIsOneExactArc) {
  NC_Tess* t = Prepare(QuarterCylinder(10, 6, 0), Cutter(0, 3, 0, 0), -1, 0.01);
  ASSERT_TRUE(t);
  NC_Facets_SortZ(&t->facets);
  NC_Tess_CutFacets(t, 1, 5, &raw_);
  ASSERT_EQ(int32_t(raw_.count), 1);
  EXPECT_NEAR(NC_Feature_GetLength(&raw_.features[0]), M_PI / 2 * 13, 1e-9);
}

// "LINE" in the part's path counts only in debug mode: outside it the cylinder still gets its
// arc; in debug mode every facet gives its line.
TEST_F(TessCut, TheLineSwitchCountsOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    DebugSwitches r;
    ScanDebugPath(r, "/PARTS/LINE/BOSS");
    r.found = debug ? 1 : 0;
    GetDebugSwitches() = r;
    NC_Tess* t = Prepare(QuarterCylinder(10, 6, 0), Cutter(0, 3, 0, 0), -1, 0.01);
    ASSERT_TRUE(t);
    NC_Facets_SortZ(&t->facets);
    NC_Loop_Reset(&raw_);
    EXPECT_EQ(NC_Tess_CutFacets(t, 1, 5, &raw_), debug ? 12 : 1);
    ASSERT_EQ(int32_t(raw_.count), debug ? 12 : 1);
    for (int32_t i = 0; i < raw_.count; ++i) {
      EXPECT_EQ(NC_Feature_IsArc(&raw_.features[i]), !debug);
      EXPECT_EQ(NC_Feature_Creator(&raw_.features[i]), debug ? 22 : 21);
      if (debug) EXPECT_EQ(NC_Feature_FacetIndex(&raw_.features[i]), i);
    }
  }
}

struct Element {
  int type, moveClass;
  TPt3d start, end;
};
std::vector<Element>* gElements = nullptr;
void Keep(const CFeature& f) { gElements->push_back({int(f.type), int(f.nibble(0)), f.start(), f.end()}); }

// The analytic cut's drawings on the quarter cylinder whose chain ends off the arc: "SHOW_N"
// draws the chain's six lines (the sorting merges the two collinear half-chords of each quad)
// and an arrow (two strokes) on its first; "SHOW4_E" marks
// the end tail's midpoint with a square of half-size 0.05 (in the part's units) and its two
// middle lines; "SHOW2_O" dumps the raw loop, arc and tail, once. The features cut stay the same.
TEST_F(TessCut, TheAnalyticCutsDrawingsShowItsChainsTailsAndRawLoop) {
  const double tol = 0.01;
  std::vector<Element> elements;
  gElements = &elements;
  const DebugFeatureSink saved = SetDebugFeatureSink(Keep);
  const auto cut = [&](const char* path) {
    DebugSwitches r;
    ScanDebugPath(r, path);
    GetDebugSwitches() = r;
    NC_Tess* t = Prepare(QuarterCylinder(10, 6, 0.02 * tol), Cutter(0, 3, 0, 0), -1, tol);
    EXPECT_TRUE(t);
    NC_Facets_SortZ(&t->facets);
    NC_Loop_Reset(&raw_);
    elements.clear();
    NC_Tess_CutFacets(t, 1, 5, &raw_);
    std::vector<double> v;
    for (int32_t i = 0; i < raw_.count; ++i) {
      const TPt3d a = NC_Feature_Start(&raw_.features[i]), b = NC_Feature_End(&raw_.features[i]);
      for (double x : {a.x, a.y, a.z, b.x, b.y, b.z, double(NC_Feature_IsArc(&raw_.features[i]))}) v.push_back(x);
    }
    return v;
  };
  const std::vector<double> plain = cut("/PART/_VXQ_DEBUG/");
  EXPECT_TRUE(elements.empty());
  ASSERT_EQ(int32_t(raw_.count), 2);

  EXPECT_EQ(cut("/PART/_VXQ_DEBUG/SHOW_N/"), plain);
  EXPECT_EQ(elements.size(), 6u + 2u);
  for (size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(elements[i].type, int(kFeatLine)) << i;

  EXPECT_EQ(cut("/PART/_VXQ_DEBUG/SHOW4_E/"), plain);
  const TPt3d t0 = NC_Feature_Start(&raw_.features[1]), t1 = NC_Feature_End(&raw_.features[1]);
  const TPt3d m{(t0.x + t1.x) / 2, (t0.y + t1.y) / 2, (t0.z + t1.z) / 2};
  const double h = 0.05 * NC_UnitScale;
  const TPt3d want[6][2] = {{{m.x - h, m.y - h, m.z}, {m.x + h, m.y - h, m.z}}, {{m.x + h, m.y - h, m.z}, {m.x + h, m.y + h, m.z}},
                            {{m.x + h, m.y + h, m.z}, {m.x - h, m.y + h, m.z}}, {{m.x - h, m.y + h, m.z}, {m.x - h, m.y - h, m.z}},
                            {{m.x - h, m.y, m.z}, {m.x + h, m.y, m.z}},         {{m.x, m.y - h, m.z}, {m.x, m.y + h, m.z}}};
  ASSERT_EQ(elements.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(elements[i].moveClass, 1) << i;  // colour 0
    EXPECT_NEAR(elements[i].start.x, want[i][0].x, 1e-12) << i;
    EXPECT_NEAR(elements[i].start.y, want[i][0].y, 1e-12) << i;
    EXPECT_NEAR(elements[i].end.x, want[i][1].x, 1e-12) << i;
    EXPECT_NEAR(elements[i].end.y, want[i][1].y, 1e-12) << i;
  }

  EXPECT_EQ(cut("/PART/_VXQ_DEBUG/SHOW2_O/"), plain);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].type, int(kFeatCircle));
  EXPECT_EQ(elements[1].type, int(kFeatLine));
  for (size_t i = 0; i < 2; ++i) {
    const TPt3d a = NC_Feature_Start(&raw_.features[i]), b = NC_Feature_End(&raw_.features[i]);
    EXPECT_NEAR(elements[i].start.x, a.x, 1e-12) << i;
    EXPECT_NEAR(elements[i].start.y, a.y, 1e-12) << i;
    EXPECT_NEAR(elements[i].end.x, b.x, 1e-12) << i;
    EXPECT_NEAR(elements[i].end.y, b.y, 1e-12) << i;
  }
  SetDebugFeatureSink(saved);
  gElements = nullptr;
}

}  // namespace

#include "toolpaths/nckernel/nc_tess_zcut.h"

namespace {

using namespace zcuttest;

// Offset facets give one feature per crossing, the second (on a nearly flat facet) the other way,
// with the kind by the facet's kind.
TEST_F(TessCut, OffsetFacetsGiveTheirCrossingsWithTheirKinds) {
  struct Case {
    int32_t facetKind, featureKind;
    double rise;  // of the facet over its 10 units along x
    int32_t features;
  } cases[] = {{0, NC_Kind_Refacet, 5, 1}, {4, NC_Kind_Silhouette, 5, 1}, {7, NC_Kind_Conefill, 5, 1},
               {3, NC_Kind_Refacet, 5, 1}, {0, NC_Kind_Refacet, 0.1, 2}};
  auto tool = Cutter(1, 1, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facetKind);
    NC_Tess t;
    t.tool = tool.get();
    OffsetFacet f;
    OffsetFacet_Init(&f);
    const double a[3] = {0, 0, 0}, b[3] = {10, 0, c.rise}, d[3] = {0, 10, 0};
    OffsetFacet_Set(&f, a, b, d, 0, c.facetKind, 7, 11, 3);
    t.offsetFacets.push_back(f);
    NC_Loop_Reset(&raw_);
    NC_Tess_CutOffsetFacets(&t, 0.5 * c.rise, &raw_);
    ASSERT_EQ(int32_t(raw_.count), c.features);
    for (int32_t i = 0; i < raw_.count; ++i) {
      const NC_Feature* g = &raw_.features[i];
      EXPECT_EQ(NC_Feature_Creator(g), 23);
      EXPECT_EQ(NC_Feature_Kind(g), c.featureKind);
      EXPECT_EQ(NC_Feature_Fit(g), NC_Fit_Exact);
      EXPECT_EQ(NC_Feature_JointAttribute(g), 7);
      EXPECT_EQ(NC_Feature_SurfaceId(g), 11);
      EXPECT_EQ(NC_Feature_FacetIndex(g), 3);
      const TPt3d s = NC_Feature_Start(g), e = NC_Feature_End(g);
      // Across the facet at half its rise: the line x = 5 from y = 0 to y = 5.
      EXPECT_NEAR(s.x, 5, 1e-9);
      EXPECT_NEAR(e.x, 5, 1e-9);
      EXPECT_NEAR(std::fabs(s.y - e.y), 5, 1e-9);
    }
    if (c.features == 2) {
      const TPt3d s0 = NC_Feature_Start(&raw_.features[0]), e1 = NC_Feature_End(&raw_.features[1]);
      EXPECT_LT(std::hypot(s0.x - e1.x, s0.y - e1.y), 1e-12);  // the second runs the other way
    }
  }
}

}  // namespace
