// The solid tessellation of mesh bodies through the body interface. Outside oracles: closed-form
// volumes and areas of the bodies (block, prism of a regular polygon, frustum of one), points
// on the sphere, and the faces found from the body's own topology walk, not from the mesh.
#include <map>
#include <set>

#include "solids/bi/neutral.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

using bi::MeshBodySpec;

class SolidTessel : public BiTest<TestKitImpl> {
 protected:
  // Every face of the body with the given tolerance.
  static SBiTessNode* TessAll(CBiId body, double tol, int* rc = nullptr, std::vector<UBiEntity>* faceTags = nullptr) {
    std::vector<UBiEntity> faces;
    CBiBody b(body);
    for (int i = 0; i < b.n_faces(); ++i) faces.push_back(b.face_n(i).entity());
    std::vector<double> tols(faces.size(), tol);
    SBiTessNode* out = nullptr;
    const int r = VOZ_BiTesselateSolid(b.first_topology().entity(), CBiEntity(body).entity(), 371, 0.006, tol,
                                       CBiUnitVector(CBiVector{0, 0, -1}), faces.data(), tols.data(),
                                       int(faces.size()), &out);
    if (rc) *rc = r;
    if (faceTags) *faceTags = faces;
    return out;
  }
  static const SBiTessVertices* Vertices(const SBiTessNode* n) {
    for (; n; n = n->next)
      if (n->type == kBiTessVertices) return n->vertices;
    return nullptr;
  }
  static const SBiTessFacets* Facets(const SBiTessNode* n) {
    for (; n; n = n->next)
      if (n->type == kBiTessFacets) return n->facets;
    return nullptr;
  }
  static CBiPoint Pos(const SBiTessVertices* v, int i) {
    return {v->positions[3 * i], v->positions[3 * i + 1], v->positions[3 * i + 2]};
  }
  static CBiVector Nrm(const SBiTessVertices* v, int i) {
    return {v->normals[3 * i], v->normals[3 * i + 1], v->normals[3 * i + 2]};
  }
  // Volume and area of the facets (divergence theorem).
  static void Measure(const SBiTessVertices* v, const SBiTessFacets* f, double& volume, double& area) {
    volume = area = 0;
    for (int i = 0; i < f->count; ++i) {
      const CBiPoint a = Pos(v, f->corners[3 * i]), b = Pos(v, f->corners[3 * i + 1]), c = Pos(v, f->corners[3 * i + 2]);
      area += ((b - a) * (c - a)).length() / 2;
      volume += (CBiVector{a.x, a.y, a.z} % (CBiVector{b.x, b.y, b.z} * CBiVector{c.x, c.y, c.z})) / 6;
    }
  }
};

std::vector<CBiPoint> RegularPolygon(double r, int n) {
  std::vector<CBiPoint> p;
  for (int i = 0; i < n; ++i) p.push_back({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n), 0});
  return p;
}

// Polygons that are not convex, counter-clockwise: a star of 10 corners, an L, and a comb
// with a corner where its base runs straight on.
std::vector<std::pair<const char*, std::vector<CBiPoint>>> NonConvex() {
  std::vector<CBiPoint> star;
  for (int i = 0; i < 10; ++i) {
    const double a = 2 * M_PI * i / 10, r = i % 2 ? 0.004 : 0.01;
    star.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return {
      {"star", star},
      {"L", {{0, 0, 0}, {0.03, 0, 0}, {0.03, 0.01, 0}, {0.01, 0.01, 0}, {0.01, 0.02, 0}, {0, 0.02, 0}}},
      {"comb",
       {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}, {0.02, 0.02, 0}, {0.015, 0.02, 0}, {0.015, 0.005, 0},
        {0.005, 0.005, 0}, {0.005, 0.02, 0}, {0, 0.02, 0}}},
  };
}

// Twice the signed area (shoelace) and the perimeter.
std::pair<double, double> AreaAndPerimeter(const std::vector<CBiPoint>& p) {
  double a = 0, l = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const CBiPoint &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
    l += std::hypot(v.x - u.x, v.y - u.y);
  }
  return {a / 2, l};
}

struct BodyCase {
  const char* name;
  MeshBodySpec spec;
  double volume, area;  // closed forms
  int modelEdges;       // distinct keys of the edge table
};

std::vector<BodyCase> Bodies() {
  const double a12 = 12 * 0.5 * 0.01 * 0.01 * std::sin(2 * M_PI / 12);  // 12-gon of radius 0.01
  const double s12 = 2 * 0.01 * std::sin(M_PI / 12);                     // its side
  // A frustum of similar 16-gons: radii 0.02 and 0.01 over 0.03.
  const double k16 = 16 * 0.5 * std::sin(2 * M_PI / 16), A0 = k16 * 0.0004, A1 = k16 * 0.0001;
  const double ap0 = 0.02 * std::cos(M_PI / 16), ap1 = 0.01 * std::cos(M_PI / 16);  // apothems
  const double sl = std::hypot(0.03, ap0 - ap1);
  const double p0 = 16 * 2 * 0.02 * std::sin(M_PI / 16), p1 = p0 / 2;
  std::vector<double> h;
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 5; ++i) h.push_back(0.01 + 0.001 * i);  // a plane tilted along x
  // Height field: a prism under the plane z = 0.01 + 0.001 i over 5 x 4 cells of 0.002.
  const double hfVol = 0.010 * 0.008 * (0.01 + 0.0025);
  // Its area: the tilted top, the flat bottom, two trapezoid sides and the two ends.
  const double hfArea = 0.010 * 0.008 * (std::hypot(1.0, 0.5) + 1) + 2 * 0.010 * 0.0125 + 0.008 * (0.01 + 0.015);
  const std::vector<CBiPoint> star = NonConvex()[0].second;
  const auto [starA, starL] = AreaAndPerimeter(star);
  return {
      {"block", bi::MeshBlock({0.01, 0.02, 0.1}, {0.04, 0.06, 0.15}), 0.03 * 0.04 * 0.05,
       2 * (0.03 * 0.04 + 0.03 * 0.05 + 0.04 * 0.05), 12},
      {"prism of 12 sides", bi::MeshPrism(RegularPolygon(0.01, 12), 0, 0.02), a12 * 0.02, 2 * a12 + 12 * s12 * 0.02, 36},
      {"cylinder of 12 sides", bi::MeshPrism(RegularPolygon(0.01, 12), 0, 0.02, true), a12 * 0.02,
       2 * a12 + 12 * s12 * 0.02, 2},
      {"frustum", bi::MeshFrustum({0, 0, 0}, 0.02, 0.01, 0.03, 16), 0.03 / 3 * (A0 + A1 + std::sqrt(A0 * A1)),
       A0 + A1 + (p0 + p1) / 2 * sl, 2},
      {"height field", bi::MeshHeightField(0, 0, 0.002, 0.002, 5, 4, h, 0), hfVol, hfArea, 12},
      {"prism over a star", bi::MeshPrism(star, 0, 0.02), starA * 0.02, 2 * starA + starL * 0.02, 30},
  };
}

// The top and the bottom of a prism over a polygon that is not convex cover the polygon once:
// every triangle faces the face's way and their areas add up to the shoelace area (a fan from
// the first corner folds triangles back over ground outside the polygon).
TEST(MeshPrism, TopAndBottomOfANonConvexPolygonCoverItOnce) {
  for (const auto& [name, poly] : NonConvex()) {
    SCOPED_TRACE(name);
    const bi::MeshBodySpec s = bi::MeshPrism(poly, 0, 0.02);
    const double want = AreaAndPerimeter(poly).first;
    ASSERT_GT(want, 0);
    for (const int face : {0, 1}) {  // bottom, top
      double area = 0;
      int count = 0;
      for (size_t i = 0; i < s.triangles.size(); ++i) {
        if (s.triangleFace[i] != face) continue;
        const CBiPoint &a = s.points[size_t(s.triangles[i][0])], &b = s.points[size_t(s.triangles[i][1])],
                       &c = s.points[size_t(s.triangles[i][2])];
        const CBiVector n = (b - a) * (c - a);
        EXPECT_GT(face == 1 ? n.z : -n.z, 0) << "triangle " << i << " faces the wrong way";
        area += n.length() / 2;
        ++count;
      }
      EXPECT_EQ(count, int(poly.size()) - 2);
      EXPECT_NEAR(area, want, 1e-9 * want) << (face ? "top" : "bottom");
    }
  }
}

TEST(MeshPrism, APolygonThatRunsClockwiseOrCrossesItselfIsRefused) {
  const std::vector<CBiPoint> clockwise = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  const std::vector<CBiPoint> bowtie = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1.5, 3, 0}};
  // Counter-clockwise overall, and ears can still be cut from it: its sides cross all the same.
  const std::vector<CBiPoint> hook = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 4, 0}, {3, 2, 0}, {3, 5, 0}, {0, 5, 0}};
  const std::vector<CBiPoint> two = {{0, 0, 0}, {1, 0, 0}};
  for (const auto& [poly, text] : {std::pair{clockwise, "counter-clockwise"}, std::pair{bowtie, "crosses itself"},
                                   std::pair{hook, "crosses itself"},
                                   std::pair{two, "at least 3"}}) {
    try {
      bi::MeshPrism(poly, 0, 1);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
}

TEST_F(SolidTessel, MeshBodiesComeBackWholeWithTwinsKeysAndFaces) {
  for (BodyCase& c : Bodies()) {
    SCOPED_TRACE(c.name);
    std::string why;
    const CBiId body = bi::MakeMeshBody(c.spec, &why);
    ASSERT_NE(uint64_t(body), 0u) << why;
    int rc = -1;
    std::vector<UBiEntity> faceTags;
    SBiTessNode* list = TessAll(body, 1e-5, &rc, &faceTags);
    ASSERT_EQ(rc, 0);
    const SBiTessVertices* v = Vertices(list);
    const SBiTessFacets* f = Facets(list);
    ASSERT_TRUE(v && f);
    EXPECT_EQ(size_t(f->count), c.spec.triangles.size());  // no re-meshing
    ASSERT_EQ(v->cornerCount, 3 * f->count);
    double volume, area;
    Measure(v, f, volume, area);
    EXPECT_NEAR(volume, c.volume, 1e-12 + 1e-9 * c.volume);
    if (c.area > 0) {
      EXPECT_NEAR(area, c.area, 1e-12 + 1e-9 * c.area);
    }
    // Every corner of a closed body has a twin that runs its edge the other way.
    for (int k = 0; k < v->cornerCount; ++k) {
      const int t = v->cornerTwin[k];
      ASSERT_GE(t, 0);
      ASSERT_LT(t, v->cornerCount);
      EXPECT_EQ(v->cornerTwin[t], k);
      EXPECT_EQ(v->cornerVertex[k], f->corners[k]);
      EXPECT_TRUE(Near(Pos(v, v->cornerVertex[k]), Pos(v, v->cornerOther[t]), 0));
      EXPECT_TRUE(Near(Pos(v, v->cornerOther[k]), Pos(v, v->cornerVertex[t]), 0));
    }
    // Facet faces are the body's faces; every edge-table entry lies between two faces, and its
    // key is the body's edge between exactly those two.
    const std::set<UBiEntity> faces(faceTags.begin(), faceTags.end());
    for (int i = 0; i < f->count; ++i) EXPECT_TRUE(faces.count(UBiEntity(f->faces[i])));
    std::set<int32_t> keys;
    int onEdges = 0;
    for (int k = 0; k < v->cornerCount; ++k)
      if (f->faces[k / 3] != f->faces[v->cornerTwin[k] / 3]) ++onEdges;
    EXPECT_EQ(f->edges.count, onEdges);  // both corners of every tessellation edge
    for (int i = 0; i < f->edges.count; ++i) {
      const int k = f->edges.corners[i], t = v->cornerTwin[k];
      const CBiEdge e(UBiEntity(f->edges.keys[i]));
      ASSERT_TRUE(e.is());
      std::set<UBiEntity> ef{e.face_n(0).entity(), e.face_n(1).entity()};
      EXPECT_EQ(ef, (std::set<UBiEntity>{UBiEntity(f->faces[k / 3]), UBiEntity(f->faces[t / 3])}));
      keys.insert(f->edges.keys[i]);
    }
    EXPECT_EQ(int(keys.size()), c.modelEdges);
    EXPECT_EQ(CBiBody(body).n_edges(), c.modelEdges);
    BiFreeTessel(list);
  }
}

TEST_F(SolidTessel, NormalsAreTheSurfaceNormalsOfTheBodies) {
  const CBiPoint c{0.01, -0.02, 0.05};
  const double r = 0.02;
  const CBiId cap = bi::MakeMeshBody(bi::MeshSphereCap(c, r, -0.005, 6, 16));
  SBiTessNode* list = TessAll(cap, 1e-5);
  const SBiTessVertices* v = Vertices(list);
  const SBiTessFacets* f = Facets(list);
  ASSERT_TRUE(v && f);
  const UBiEntity sphere = CBiBody(cap).face_n(1).entity();
  int onSphere = 0;
  for (int i = 0; i < f->count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int vi = f->corners[3 * i + k];
      const CBiPoint p = Pos(v, vi);
      const CBiVector n = Nrm(v, vi);
      if (UBiEntity(f->faces[i]) == sphere) {
        EXPECT_NEAR((p - c).length(), r, 1e-12);
        EXPECT_NEAR(((p - c) * (1 / r) - n).length(), 0, 1e-12);
        ++onSphere;
      } else {
        EXPECT_NEAR(p.z, c.z - 0.005, 1e-15);
        EXPECT_NEAR(n.z, -1, 1e-15);
      }
    }
  }
  EXPECT_EQ(onSphere, 3 * 16 * (2 * 5 + 1));
  BiFreeTessel(list);
}

TEST_F(SolidTessel, SurfaceClassesExtractedSurfacesAndRadii) {
  struct Case {
    const char* name;
    MeshBodySpec spec;
    int face, surfClass;
    double halfAngle, radius;  // NaN: not a cone
  } cases[] = {
      {"frustum side", bi::MeshFrustum({0, 0, 0}, 0.02, 0.01, 0.03, 16), 1, 3, -std::atan2(0.01, 0.03), 0.02},
      {"cylinder side", bi::MeshFrustum({0, 0, 0}, 0.02, 0.02, 0.03, 16), 1, 3, 0, 0.02},
      {"sphere", bi::MeshSphereCap({0, 0, 0}, 0.02, 0, 4, 8), 1, 2, NAN, 0.02},
      {"block top", bi::MeshBlock({0, 0, 0}, {1, 1, 1}), 1, 1, NAN, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CBiId body = bi::MakeMeshBody(c.spec);
    const CBiFace face = CBiBody(body).face_n(c.face);
    EXPECT_EQ(face.surf_class(), c.surfClass);
    std::unique_ptr<CUiFace> ui = face.extract();
    ASSERT_TRUE(ui);
    if (c.surfClass == 3) {
      auto* cone = dynamic_cast<const CUiCone*>(ui->surface.get());
      ASSERT_TRUE(cone);
      EXPECT_NEAR(cone->half_angle, c.halfAngle, 1e-15);
      EXPECT_NEAR(cone->radius, 0.02, 1e-15);
    }
    if (c.surfClass == 2) {
      auto* s = dynamic_cast<const CUiSphere*>(ui->surface.get());
      ASSERT_TRUE(s);
      EXPECT_NEAR(s->radius, 0.02, 1e-15);
    }
    EXPECT_EQ(BiRadiusOfCurvature(face.entity(), CBiEntity(body).entity()), c.radius);
    EXPECT_EQ(BiError(), 0);
  }
  // A height field's top has no analytic surface: no class and nothing to extract.
  const CBiId hf = bi::MakeMeshBody(bi::MeshHeightField(0, 0, 1, 1, 1, 1, {1, 1, 1, 1}, 0));
  EXPECT_EQ(CBiBody(hf).face_n(0).surf_class(), 0);
  EXPECT_FALSE(CBiBody(hf).face_n(0).extract());
  // A face of another body is refused.
  const CBiId other = bi::MakeMeshBody(bi::MeshBlock({0, 0, 0}, {1, 1, 1}));
  EXPECT_EQ(BiRadiusOfCurvature(CBiBody(other).face_n(0).entity(), CBiEntity(hf).entity()), 0);
  EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
}

TEST_F(SolidTessel, OnlyTheFacesAskedComeBackAndTheirTolerancesAreRecorded) {
  const CBiId body = bi::MakeMeshBody(bi::MeshBlock({0, 0, 0}, {0.01, 0.02, 0.03}));
  CBiBody b(body);
  // Faces: bottom 0, top 1, sides 2..5. Ask for the top and one side.
  const UBiEntity faces[] = {b.face_n(1).entity(), b.face_n(3).entity()};
  const double tols[] = {2e-5, 7e-6};
  SBiTessNode* list = nullptr;
  ASSERT_EQ(VOZ_BiTesselateSolid(b.first_topology().entity(), CBiEntity(body).entity(), 499, 0.003, 2e-5,
                                 CBiUnitVector(CBiVector{0, 0, -1}), faces, tols, 2, &list), 0);
  const SBiTessVertices* v = Vertices(list);
  const SBiTessFacets* f = Facets(list);
  ASSERT_TRUE(v && f);
  EXPECT_EQ(f->count, 4);
  int open = 0;
  for (int k = 0; k < v->cornerCount; ++k) open += v->cornerTwin[k] < 0;
  EXPECT_EQ(open, 12 - 2 * 3);  // two corners each: the two diagonals and the top-side edge
  EXPECT_EQ(f->edges.count, 2);
  EXPECT_EQ(bi::MeshBodyTolerances(body), (std::vector<double>{0, 2e-5, 0, 7e-6, 0, 0}));
  BiFreeTessel(list);
}

TEST_F(SolidTessel, BadCallsAreRefusedAndLeaveNothing) {
  const CBiId body = bi::MakeMeshBody(bi::MeshBlock({0, 0, 0}, {1, 1, 1}));
  const CBiId other = bi::MakeMeshBody(bi::MeshBlock({2, 0, 0}, {3, 1, 1}));
  const UBiEntity bt = CBiEntity(body).entity(), face = CBiBody(body).face_n(0).entity();
  const UBiEntity foreign = CBiBody(other).face_n(0).entity();
  const CBiUnitVector down(CBiVector{0, 0, -1});
  const double good = 1e-5, zero = 0;
  struct Case {
    const char* name;
    UBiEntity body, face;
    const double* tol;
    int count, error;
  } cases[] = {
      {"no faces", bt, face, &good, 0, kBiErrBadArgument},
      {"a zero tolerance", bt, face, &zero, 1, kBiErrBadArgument},
      {"a face of another body", bt, foreign, &good, 1, kBiErrNoSuchEntity},
      {"a face for a body", face, face, &good, 1, kBiErrNoSuchBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SBiTessNode stale;
    SBiTessNode* out = &stale;
    EXPECT_EQ(VOZ_BiTesselateSolid(0, c.body, 371, 0, 1e-5, down, &c.face, c.tol, c.count, &out), c.error);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(BiError(), c.error);
  }
  // The test kit's own block has no solid tessellation.
  const CBiId kit = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  const UBiEntity kitFace = CBiBody(kit).face_n(0).entity();
  SBiTessNode* out = nullptr;
  EXPECT_EQ(VOZ_BiTesselateSolid(0, CBiEntity(kit).entity(), 371, 0, 1e-5, down, &kitFace, &good, 1, &out),
            kBiErrNotAvailable);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(BiRadiusOfCurvature(kitFace, CBiEntity(kit).entity()), 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

TEST_F(SolidTessel, BrokenMeshesAreRefusedWhenBuilt) {
  const MeshBodySpec good = bi::MeshBlock({0, 0, 0}, {1, 1, 1});
  struct Case {
    const char* name;
    void (*spoil)(MeshBodySpec&);
    const char* says;
  } cases[] = {
      {"corner past the points", [](MeshBodySpec& s) { s.triangles[3][1] = int(s.points.size()); }, "no point of the body"},
      {"negative corner", [](MeshBodySpec& s) { s.triangles[0][0] = -1; }, "no point of the body"},
      {"face id not there", [](MeshBodySpec& s) { s.triangleFace[5] = int(s.faces.size()); }, "does not have"},
      {"normals short", [](MeshBodySpec& s) { s.normals.pop_back(); }, "normal triples"},
      {"face ids short", [](MeshBodySpec& s) { s.triangleFace.pop_back(); }, "face ids"},
      {"edge used twice", [](MeshBodySpec& s) { s.triangles.push_back(s.triangles[0]); s.normals.push_back(s.normals[0]); s.triangleFace.push_back(0); }, "twice"},
      {"repeated corner", [](MeshBodySpec& s) { s.triangles[2][2] = s.triangles[2][0]; }, "repeats"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshBodySpec s = good;
    c.spoil(s);
    std::string why;
    EXPECT_EQ(uint64_t(bi::MakeMeshBody(s, &why)), 0u);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  std::string why;
  EXPECT_NE(uint64_t(bi::MakeMeshBody(good, &why)), 0u) << why;
}

TEST_F(SolidTessel, SelectionMeshesAndDuplicatesKeepTheirFacets) {
  MeshBodySpec s = bi::MeshBlock({0, 0, 0}, {1, 1, 1});
  s.faces[1].selected = false;
  const CBiId body = bi::MakeMeshBody(s);
  EXPECT_EQ(CBiBody(body).face_n(0).selected(), 1);
  EXPECT_EQ(CBiBody(body).face_n(1).selected(), 0);
  // A moved copy: every facet moved, volume kept.
  trMatrix m;
  const double rows[3][4] = {{0, -1, 0, 5}, {1, 0, 0, 0}, {0, 0, 1, 2}};
  std::memcpy(m.m, rows, sizeof rows);
  ClassifyMatrix(m);
  const CBiId moved = BiTransformAffine(body, CBiTransform(m));
  ASSERT_NE(uint64_t(moved), 0u);
  SBiTessNode* list = TessAll(moved, 1e-4);
  double volume, area;
  Measure(Vertices(list), Facets(list), volume, area);
  EXPECT_NEAR(volume, 1, 1e-12);
  EXPECT_NEAR(area, 6, 1e-12);
  const CBiBBox box = CBiBody(moved).precise_bbox();
  EXPECT_TRUE(SameBox(box, CBiBBox{{4, 0, 2}, {5, 1, 3}}, 1e-12));
  BiFreeTessel(list);
}

}  // namespace

namespace {

// One face of a block alone through the OpenCASCADE module: its facets cover the face, its
// boundary corners have no twin (no listed face is on the other side) and each of its four
// edges is listed once; a plane answers a radius of 0.
class SolidTesselOcct : public BiTest<OcctImpl> {};

TEST_F(SolidTesselOcct, OneFaceAloneHasBoundaryCornersAndEachEdgeOnce) {
  const CBiId block = SixInchBlock();
  ASSERT_NE(uint64_t(block), 0u);
  const UBiEntity face = CBiBody(block).face_n(0).entity();
  const double tol = 1e-5;
  SBiTessNode* out = nullptr;
  ASSERT_EQ(VOZ_BiTesselateSolid(0, CBiEntity(block).entity(), 371, 0.003, tol, CBiUnitVector(CBiVector{0, 0, -1}),
                                 &face, &tol, 1, &out),
            0);
  const SBiTessVertices* v = nullptr;
  const SBiTessFacets* f = nullptr;
  for (const SBiTessNode* n = out; n; n = n->next) {
    if (n->type == kBiTessVertices) v = n->vertices;
    if (n->type == kBiTessFacets) f = n->facets;
  }
  ASSERT_TRUE(v && f);
  double area = 0;
  for (int t = 0; t < f->count; ++t) {
    EXPECT_EQ(UBiEntity(f->faces[t]), face);
    auto p = [&](int k) {
      const double* q = &v->positions[3 * f->corners[3 * t + k]];
      return CBiPoint{q[0], q[1], q[2]};
    };
    area += ((p(1) - p(0)) * (p(2) - p(0))).length() / 2;
  }
  const CBiBBox box = CBiFace(block, CBiBody(block).face_n(0).id()).precise_bbox();
  const CBiVector d = box.maxpnt - box.minpnt;
  EXPECT_NEAR(area, d.x * d.y + d.y * d.z + d.z * d.x, 1e-12) << "one side of the block (one extent is 0)";
  int boundary = 0;
  for (int c = 0; c < v->cornerCount; ++c) boundary += v->cornerTwin[c] < 0;
  EXPECT_EQ(boundary, f->edges.count);
  std::set<int32_t> keys(f->edges.keys, f->edges.keys + f->edges.count);
  EXPECT_EQ(keys.size(), 4u);
  EXPECT_EQ(f->edges.count, 4);
  BiFreeTessel(out);
  EXPECT_EQ(BiRadiusOfCurvature(face, CBiEntity(block).entity()), 0);
  EXPECT_EQ(BiError(), 0);
}

}  // namespace
