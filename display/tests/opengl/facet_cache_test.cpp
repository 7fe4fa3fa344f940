// Facet vertex data and its cache: the keys, the whole-name extension test, a region's
// tessellation (checked against the block's own faces and the body's own tolerance), the
// modeller's failures, and the cache's hits and misses on a real EGL context.
#include "display/opengl/egl_drawable.h"
#include "display/opengl/facet_vertex_data.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_private.h"
#include "display/tests/support/geo_window_fixture.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/testkit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

namespace geowin {
namespace {

TEST(GLKeys, KindLevelAndTagMakeTheKey) {
  const struct {
    int32_t tag, kind, level;
    const char* key;
  } cases[] = {
      {4660, 2, 1, "GLV(1)1234"}, {4660, 0, -1, "GLF1234"},  {0, 2, -1, "GLV0"},
      {-1, 2, -1, "GLVffffffff"}, {-2, 1, 9, "GLT(9)fffffffe"}, {0xab, 2, 10, "GLVab"},
      {0xab, 7, 0, "GLV(0)ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeGLKey(c.tag, c.kind, c.level), c.key) << c.tag << " " << c.level;
}

TEST(GLExtensions, OnlyAWholeNameCounts) {
  const char* name = "GL_ARB_vertex_buffer_object";
  const struct {
    const char* list;
    const char* name;
    bool has;
  } cases[] = {
      {"GL_ARB_vertex_buffer_object_foo", name, false},
      {"GL_ARB_vertex_buffer_object_foo GL_EXT_bgra", name, false},
      {"GL_ARB_vertex_buffer_object_foo GL_ARB_vertex_buffer_object", name, true},
      {"GL_ARB_vertex_buffer_object GL_EXT_bgra", name, true},
      {"GL_EXT_bgra GL_ARB_vertex_buffer_object", name, true},
      {"XGL_ARB_vertex_buffer_object", name, false},
      {"", name, false},
      {nullptr, name, false},
      {"GL_EXT_bgra GL_ARB_vertex_buffer_object", "GL_EXT_bgra GL_ARB", false},
      {"GL_EXT_bgra", "", false},
      {"GL_EXT_bgra", nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtensionListHas(c.list, c.name), c.has) << (c.list ? c.list : "(null)");
}

// ---- Tessellation ---------------------------------------------------------------------------

struct Modeller {
  int failures = 0;        // calls that answer non-zero before the modeller's own
  bool throws = false;     // the first call runs out of memory
  bool dropFacets = false; // the answer lacks its facet table
  bool emptyFacets = false;
  std::vector<int> options;
  std::vector<double> tolerances;
};
Modeller& M() {
  static Modeller m;
  return m;
}

int FakeTessellate(UBiEntity tag, int r1, int options, int r2, double tolerance, const CBiUnitVector& view,
                   SBiTesselNode** out) {
  M().options.push_back(options);
  M().tolerances.push_back(tolerance);
  if (M().throws) throw XBiMemory{};
  if (M().failures > 0) {
    --M().failures;
    *out = nullptr;
    return -1;
  }
  const int rc = BiTesselateFace(tag, r1, options, r2, tolerance, view, out);
  if (rc == 0 && (M().dropFacets || M().emptyFacets)) {
    SBiTesselNode* facets = (*out)->next;
    if (M().emptyFacets) {
      static_cast<SBiTesselFacets*>(facets->data)->count = 0;
    } else {
      (*out)->next = nullptr;
      BiFreeTessel(facets);
    }
  }
  return rc;
}

class Tessellation : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    M() = Modeller{};
    SetTessellateFaceProc(&FakeTessellate);
    GetOpenGLRender()->ResetPrefs();
  }
  void TearDown() override {
    SetTessellateFaceProc(nullptr);
    bi::SetTestKitFacetBlocks(false);
    ResetModellerScale();
    GetOpenGLRender()->ResetPrefs();
    BiDatabaseClose();
  }
  static double Area(const FacetVertexData& d, int32_t facet) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = d.fVertices.data() + 3 * d.iIndices[size_t(3 * facet + k)];
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
  }
};

// An exact block in an inch part: one range per face, in facet order and covering every facet;
// each range's facets cover that face (the block's own dimensions); vertices stay in metres and
// normals carry the inverse unit factor.
TEST_F(Tessellation, AnExactRegionGivesOneRangePerFaceInMetres) {
  const double a = 0.01, b = 0.02, c = 0.03;
  SetModellerScale(true);
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {a, b, c}));
  const CBiTopology region = body.first_topology();
  std::unique_ptr<FacetVertexData> d(TessellateTopology(region.entity(), -1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(M().options, std::vector<int>{514});
  ASSERT_GT(d->nFacets, 0);
  EXPECT_EQ(d->iIndices.size(), size_t(d->nFacets) * 3);
  EXPECT_EQ(d->fVertices.size(), size_t(d->nVertices) * 3);
  EXPECT_EQ(d->ubColors.size(), size_t(d->nFacets) * 12);
  EXPECT_EQ(d->colorsDirty, 1);
  EXPECT_TRUE(std::all_of(d->facetDirty.begin(), d->facetDirty.end(), [](bool v) { return v; }));
  std::set<int32_t> faces;
  for (CBiFace f = region.first_face(); f.is(); f = f.next()) faces.insert(int32_t(f.entity()));
  ASSERT_EQ(d->faces.size(), 6u);
  int32_t next = 0;
  for (const FaceRange& r : d->faces) {
    EXPECT_EQ(faces.count(r.tag), 1u);
    EXPECT_EQ(r.iStartFacet, next);
    next += r.iNumFacet;
    double area = 0;
    for (int32_t j = r.iStartFacet; j < r.iStartFacet + r.iNumFacet; ++j) {
      EXPECT_EQ(d->facetFaces[size_t(j)], r.tag);
      area += Area(*d, j);
    }
    const CBiBBox box = CBiFace(UBiEntity(r.tag)).precise_bbox();
    const double size[3] = {box.maxpnt.x - box.minpnt.x, box.maxpnt.y - box.minpnt.y, box.maxpnt.z - box.minpnt.z};
    const double expected = size[0] < 1e-9 ? b * c : size[1] < 1e-9 ? c * a : a * b;
    EXPECT_NEAR(area, expected, 1e-9) << "face " << r.tag;
  }
  EXPECT_EQ(next, d->nFacets);
  for (float v : d->fVertices) EXPECT_LE(std::fabs(v), 0.03f + 1e-6f);
  for (int32_t v = 0; v < d->nVertices; ++v) {
    const float* n = d->fNormals.data() + 3 * v;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1 / 0.0254, 1e-3);
  }
}

// Level 0 keeps the body's tolerance, level 1 makes it ten times coarser (when the mode allows
// it), levels 2 and 3 keep it; the tolerance reaches the modeller in metres.
TEST_F(Tessellation, TheLevelOfDetailScalesTheBodysTolerance) {
  SetModellerScale(false);
  CBiBody body(BiPrimitiveSphere({0, 0, 0}, 0.02));
  const double metres = BiFacetTolerance(body.id());
  ASSERT_GT(metres, 0);
  const struct {
    int32_t mode, level;
    double times;
  } cases[] = {{4, -1, 1}, {4, 0, 1}, {4, 1, 10}, {4, 2, 1}, {4, 3, 1}, {0, 1, 1}, {1, 1, 10}, {0, 0, 1}};
  for (const auto& c : cases) {
    GetOpenGLRender()->SetPrefsInt(kPrefsLevelOfDetailMode, c.mode);
    M().tolerances.clear();
    std::unique_ptr<FacetVertexData> d(TessellateTopology(body.first_topology().entity(), c.level));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(M().tolerances.size(), 1u);
    EXPECT_NEAR(M().tolerances[0], metres * c.times, metres * 1e-9) << c.mode << " " << c.level;
  }
  // The body's own tolerance is left as it was.
  EXPECT_EQ(BiFacetTolerance(body.id()), metres);
}

// The modeller's failures: a failed first call is followed by one with 512, whose result is used;
// failing twice, running out of memory or lacking a table gives nothing.
TEST_F(Tessellation, TheSecondCallServesAndOtherFailuresGiveNothing) {
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}));
  const UBiEntity region = body.first_topology().entity();
  const struct {
    int failures;
    bool throws, drop;
    bool made;
    std::vector<int> options;
  } cases[] = {
      {1, false, false, true, {514, 512}},
      {2, false, false, false, {514, 512}},
      {0, true, false, false, {514}},
      {0, false, true, false, {514}},
  };
  for (const auto& c : cases) {
    M() = Modeller{};
    M().failures = c.failures;
    M().throws = c.throws;
    M().dropFacets = c.drop;
    std::unique_ptr<FacetVertexData> d(TessellateTopology(region, -1));
    EXPECT_EQ(d != nullptr, c.made) << c.failures << c.throws << c.drop;
    EXPECT_EQ(M().options, c.options);
    if (d) EXPECT_EQ(d->faces.size(), 6u);
  }
  // Not a region: nothing asked.
  EXPECT_EQ(TessellateTopology(0, -1), nullptr);
  EXPECT_EQ(TessellateTopology(UBiEntity(-1), -1), nullptr);
}

TEST_F(Tessellation, AnEmptyFacetTableGivesOneEmptyRange) {
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}));
  M().emptyFacets = true;
  std::unique_ptr<FacetVertexData> d(TessellateTopology(body.first_topology().entity(), -1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->nFacets, 0);
  ASSERT_EQ(d->faces.size(), 1u);
  EXPECT_EQ(d->faces[0].tag, 0);
  EXPECT_EQ(d->faces[0].iStartFacet, 0);
  EXPECT_EQ(d->faces[0].iNumFacet, 0);
}

// A facet body: every polygon corner is its own vertex, one range for the whole region with
// face 0, and the facets cover the block's surface. The modeller's tessellation is not asked.
TEST_F(Tessellation, AFacetBodyIsOneRangeOfItsPolygons) {
  bi::SetTestKitFacetBlocks(true);
  const double a = 0.01, b = 0.02, c = 0.04;
  CBiBody body(BiPrimitiveBlock({0, 0, 0}, {a, b, c}));
  const CBiTopology region = body.first_topology();
  ASSERT_TRUE(region.is_facet_body());
  int32_t corners = 0, triangles = 0;
  for (CBiFace f = region.first_face(); f.is(); f = f.next()) {
    SBiFacetStrip* strips = nullptr;
    const int n = f.polygons(&strips);
    for (int i = 0; i < n; ++i) corners += strips[i].n, triangles += std::max(0, strips[i].n - 2);
  }
  std::unique_ptr<FacetVertexData> d(TessellateTopology(region.entity(), 1));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(M().options.empty());
  EXPECT_EQ(d->nVertices, corners);
  EXPECT_EQ(d->nFacets, triangles);
  ASSERT_EQ(d->faces.size(), 1u);
  EXPECT_EQ(d->faces[0].tag, 0);
  EXPECT_EQ(d->faces[0].iNumFacet, triangles);
  EXPECT_TRUE(std::all_of(d->facetFaces.begin(), d->facetFaces.end(), [](int32_t t) { return t == 0; }));
  double area = 0;
  for (int32_t j = 0; j < d->nFacets; ++j) area += Area(*d, j);
  EXPECT_NEAR(area, 2 * (a * b + b * c + c * a), 1e-9);
}

// ---- The cache on a real context ------------------------------------------------------------

class VertexCache : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    SetGLCallChecking(true);
    ClearGLErrors();
    COpenGLRender* r = GetOpenGLRender();
    r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
    r->PrepareWindow(window_, offscreen_);
    ASSERT_TRUE(r->AttachWindow(window_));
    ASSERT_TRUE(IsGLActive());
    ResetVertexBufferExtension();
  }
  void TearDown() override {
    EXPECT_EQ(FirstGLError(), 0u) << "a GL call raised an error";
    SetGLCallChecking(false);
    COpenGLRender* r = GetOpenGLRender();
    r->InvalidateDisplayLists(-1);
    r->Private()->RemoveDrawables();
    r->ResetPrefs();
    r->UseOpenGL();
    ResetModellerScale();
    ResetVertexBufferExtension();
    BiDatabaseClose();
    GeoWindowTest::TearDown();
  }
  CPrivateOpenGLRenderData* P() { return GetOpenGLRender()->Private(); }
};

// A first call registers a list name and asks for a compile; stored data is then found while
// count and pointer agree (or are -1 and null); a different count or a force drops the data
// and empties the shadow's list; a change of the unit scale misses once.
TEST_F(VertexCache, DataIsFoundOnlyWhileItsKeyCountPointerAndScaleAgree) {
  const int marker = 0;
  const void* p = &marker;
  uint8_t compile = 9;
  int32_t name = -1;
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 3, p, &compile, &name, 1, false), nullptr);
  EXPECT_EQ(compile, 1);
  ASSERT_GT(name, 0);
  ASSERT_EQ(P()->displayLists.count("GLV(1)1234"), 1u);
  const int32_t first = name;
  auto* data = new FacetVertexData;
  P()->StoreVertexData(0x1234, 1, data);

  struct Step {
    int32_t count;
    const void* pointer;
    bool force;
    bool hit;
  };
  const Step steps[] = {
      {3, p, false, true}, {-1, nullptr, false, true}, {4, p, false, false},
  };
  for (const Step& s : steps) {
    GetOpenGLRender()->Private()->shadowSolids = {1, 2};
    FacetVertexData* got = P()->AcquireVertexData(0x1234, s.count, s.pointer, &compile, &name, 1, s.force);
    EXPECT_EQ(got, s.hit ? data : nullptr) << s.count;
    EXPECT_EQ(compile, s.hit ? 0 : 1) << s.count;
    EXPECT_EQ(name, first) << "one list name a key";
    EXPECT_EQ(P()->shadowSolids.empty(), !s.hit) << s.count;
  }
  EXPECT_EQ(P()->vertexData.count("GLV(1)1234"), 0u);
  // The entry took the new count: with new data it is found under that count, and a force
  // still misses.
  data = new FacetVertexData;
  P()->StoreVertexData(0x1234, 1, data);
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 4, p, &compile, &name, 1, false), data);
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 4, p, &compile, &name, 1, true), nullptr);
  EXPECT_EQ(compile, 1);
  // Unit scale: the stored entry misses once, then the new entry agrees.
  data = new FacetVertexData;
  P()->StoreVertexData(0x1234, 1, data);
  SetModellerScale(true);
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 4, p, &compile, &name, 1, false), nullptr);
  EXPECT_EQ(compile, 1);
  data = new FacetVertexData;
  P()->StoreVertexData(0x1234, 1, data);
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 4, p, &compile, &name, 1, false), data);
  EXPECT_EQ(compile, 0);
  // Without stored data a same-count call needs no compile; a null pointer with count 0 is kept
  // as count 1.
  P()->vertexData.clear();
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 4, p, &compile, &name, 1, false), nullptr);
  EXPECT_EQ(compile, 0);
  EXPECT_EQ(P()->AcquireVertexData(0x1234, 0, nullptr, &compile, &name, 1, false), nullptr);
  EXPECT_EQ(compile, 1);
  EXPECT_EQ(P()->displayLists["GLV(1)1234"].count, 1);
}

// A body's change (new facets, its destruction) drops every cached list and vertex data of its
// region and faces, at every level; another body's entries stay.
TEST_F(VertexCache, ABodysEventsDropAllItsEntriesAndNoOthers) {
  CBiBody one(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}));
  CBiBody two(BiPrimitiveBlock({0.1, 0, 0}, {0.11, 0.01, 0.01}));
  const int32_t regionOne = int32_t(one.first_topology().entity());
  const int32_t faceOne = int32_t(one.first_topology().first_face().entity());
  const int32_t regionTwo = int32_t(two.first_topology().entity());
  uint8_t compile = 0;
  int32_t names[4] = {};
  P()->AcquireVertexData(regionOne, 1, nullptr, &compile, &names[0], -1, false);
  P()->StoreVertexData(regionOne, -1, TessellateTopology(UBiEntity(regionOne), -1));
  P()->AcquireVertexData(regionOne, 1, nullptr, &compile, &names[1], 2, false);
  P()->StoreVertexData(regionOne, 2, TessellateTopology(UBiEntity(regionOne), 2));
  P()->AcquireVertexData(faceOne, 1, nullptr, &compile, &names[2], -1, false);
  P()->AcquireVertexData(regionTwo, 1, nullptr, &compile, &names[3], -1, false);
  P()->StoreVertexData(regionTwo, -1, TessellateTopology(UBiEntity(regionTwo), -1));
  for (int32_t n : names) {
    GLuint list = GLuint(n);
    glNewList(list, GL_COMPILE);
    glEndList();
    ASSERT_TRUE(glIsList(list));
  }
  ASSERT_EQ(P()->vertexData.size(), 3u);
  ASSERT_EQ(one.facet(), 0);
  ASSERT_EQ(one.facet(), 0);  // remade: event 2
  EXPECT_EQ(P()->displayLists.size(), 1u);
  EXPECT_EQ(P()->displayLists.count(MakeGLKey(regionTwo, 2, -1)), 1u);
  ASSERT_EQ(P()->vertexData.size(), 1u);
  EXPECT_NE(P()->vertexData.begin()->second, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(glIsList(GLuint(names[i]))) << i;
  EXPECT_TRUE(glIsList(GLuint(names[3])));
  ASSERT_EQ(BiBodyDestroy(two.id()), 0);
  EXPECT_TRUE(P()->displayLists.empty());
  EXPECT_TRUE(P()->vertexData.empty());
  EXPECT_FALSE(glIsList(GLuint(names[3])));
}

// The probe on the context: the answer is the whole-token search of its own extension string,
// and the preferences' switch turns it off.
TEST_F(VertexCache, TheVertexBufferProbeReadsTheContextsExtensions) {
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(list, nullptr);
  std::istringstream in(list);
  std::set<std::string> tokens;
  for (std::string t; in >> t;) tokens.insert(t);
  const bool has = tokens.count("GL_ARB_vertex_buffer_object") != 0;
  EXPECT_EQ(IsGLExtensionSupported("GL_ARB_vertex_buffer_object"), has);
  EXPECT_FALSE(IsGLExtensionSupported("GL_ARB_vertex_buffer"));
  EXPECT_EQ(IsGLExtensionSupported(tokens.empty() ? "x" : tokens.begin()->c_str()), !tokens.empty());
  const struct {
    int32_t allowed;
    bool supported;
  } cases[] = {{1, has}, {0, false}};
  for (const auto& c : cases) {
    ResetVertexBufferExtension();
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexBufferSwitch, c.allowed);
    InitVertexBufferExtension();
    EXPECT_EQ(VertexBufferObjectsSupported(), c.supported) << c.allowed;
    GetOpenGLRender()->SetPrefsInt(kPrefsVertexBufferSwitch, 1 - c.allowed);
    InitVertexBufferExtension();  // once a process
    EXPECT_EQ(VertexBufferObjectsSupported(), c.supported) << c.allowed;
  }
}

}  // namespace
}  // namespace geowin
