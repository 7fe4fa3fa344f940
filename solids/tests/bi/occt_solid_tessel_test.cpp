// The solid tessellation and the radius of curvature over OpenCASCADE bodies made with its own
// primitives and booleans. Outside oracles: OpenCASCADE's projection of a point on a surface
// (GeomAPI_ProjectPointOnSurf), its solid classifier (BRepClass3d_SolidClassifier), closed-form
// volumes and the radii the bodies were built with.
#include <dlfcn.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "solids/tests/bi/bi_fixture.h"

namespace {

using BodyProc = bi::Shape* (*)(int);
using DistanceProc = double (*)(const bi::Shape*, int, const double*);
using ClassifyProc = int (*)(const bi::Shape*, const double*);

enum { kBox = 0, kCylinder, kCone, kSphere, kTorus, kHoledBlock, kBossBlock, kTwoBoxes, kSplineHoledBlock };

class OcctSolidTessel : public BiTest<OcctImpl> {
 protected:
  void SetUp() override {
    BiTest<OcctImpl>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#ifdef KV_BI_MODULE
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    body_ = reinterpret_cast<BodyProc>(dlsym(m, "BiTestOcctBody"));
    distance_ = reinterpret_cast<DistanceProc>(dlsym(m, "BiTestOcctFaceDistance"));
    classify_ = reinterpret_cast<ClassifyProc>(dlsym(m, "BiTestOcctClassify"));
    dlclose(m);
#endif
    ASSERT_TRUE(body_ && distance_ && classify_);
  }
  // A test body of the module as a body of the database; its shape stays reachable for the
  // oracles through shape_.
  CBiId Make(int kind) {
    bi::Shape* s = body_(kind);
    EXPECT_NE(s, nullptr) << kind;
    shape_ = s;
    return bi::AddShapeBody(std::unique_ptr<bi::Shape>(s));
  }
  struct Mesh {
    int rc = -1;
    SBiTessNode* list = nullptr;
    const SBiTessVertices* v = nullptr;
    const SBiTessFacets* f = nullptr;
    std::vector<UBiEntity> faces;
    std::vector<double> tols;
    ~Mesh() { BiFreeTessel(list); }
  };
  // Every face of the body, face i at tolFor(i).
  template <class TolFn>
  static void Tess(CBiId body, TolFn tolFor, Mesh& m) {
    CBiBody b(body);
    for (int i = 0; i < b.n_faces(); ++i) {
      m.faces.push_back(b.face_n(i).entity());
      m.tols.push_back(tolFor(i));
    }
    m.rc = VOZ_BiTesselateSolid(b.first_topology().entity(), CBiEntity(body).entity(), 371, 0.006, 1e-3,
                                CBiUnitVector(CBiVector{0, 0, -1}), m.faces.data(), m.tols.data(),
                                int(m.faces.size()), &m.list);
    for (const SBiTessNode* n = m.list; n; n = n->next) {
      if (n->type == kBiTessVertices) m.v = n->vertices;
      if (n->type == kBiTessFacets) m.f = n->facets;
    }
  }
  static CBiPoint Pos(const SBiTessVertices* v, int i) {
    return {v->positions[3 * i], v->positions[3 * i + 1], v->positions[3 * i + 2]};
  }
  static CBiPoint Centroid(const Mesh& m, int t) {
    CBiPoint c{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const CBiPoint p = Pos(m.v, m.f->corners[3 * t + k]);
      c.x += p.x / 3, c.y += p.y / 3, c.z += p.z / 3;
    }
    return c;
  }
  static double Volume(const Mesh& m) {
    double vol = 0;
    for (int i = 0; i < m.f->count; ++i) {
      const CBiPoint a = Pos(m.v, m.f->corners[3 * i]), b = Pos(m.v, m.f->corners[3 * i + 1]),
                     c = Pos(m.v, m.f->corners[3 * i + 2]);
      vol += (CBiVector{a.x, a.y, a.z} % (CBiVector{b.x, b.y, b.z} * CBiVector{c.x, c.y, c.z})) / 6;
    }
    return vol;
  }
  // Face index (in walk order) of each facet.
  static std::vector<int> FacetFaceIndex(const Mesh& m) {
    std::map<UBiEntity, int> index;
    for (size_t i = 0; i < m.faces.size(); ++i) index[m.faces[i]] = int(i);
    std::vector<int> out;
    for (int t = 0; t < m.f->count; ++t) {
      auto it = index.find(UBiEntity(m.f->faces[t]));
      out.push_back(it == index.end() ? -1 : it->second);
    }
    return out;
  }

  BodyProc body_ = nullptr;
  DistanceProc distance_ = nullptr;
  ClassifyProc classify_ = nullptr;
  const bi::Shape* shape_ = nullptr;
};

struct BodyCase {
  int kind;
  const char* name;
  double volume;  // closed form, m³
};
const double kPi = std::acos(-1.0);
const BodyCase kBodies[] = {
    {kBox, "box", 0.04 * 0.03 * 0.02},
    {kCylinder, "cylinder", kPi * 0.01 * 0.01 * 0.02},
    {kCone, "cone", kPi * 0.02 / 3 * (0.01 * 0.01 + 0.01 * 0.004 + 0.004 * 0.004)},
    {kSphere, "sphere", 4.0 / 3 * kPi * 1e-6},
    {kTorus, "torus", 2 * kPi * kPi * 0.02 * 0.005 * 0.005},
    {kHoledBlock, "block with a hole", 0.04 * 0.04 * 0.02 - kPi * 0.005 * 0.005 * 0.02},
    {kBossBlock, "block with a boss", 0.04 * 0.04 * 0.01 + kPi * 0.005 * 0.005 * 0.01},
    {kTwoBoxes, "two boxes", 2e-6},
    {kSplineHoledBlock, "B-spline block with a hole", 0.04 * 0.04 * 0.02 - kPi * 0.005 * 0.005 * 0.02},
};

TEST_F(OcctSolidTessel, EveryBodyIsClosedWithTwinsModelEdgesChordsAndOutwardNormals) {
  for (const BodyCase& bc : kBodies) {
    SCOPED_TRACE(bc.name);
    const CBiId id = Make(bc.kind);
    ASSERT_NE(id, 0u);
    const double tol = 5e-5;
    Mesh m;
    Tess(id, [&](int i) { return tol * (1 + i % 3); }, m);
    ASSERT_EQ(m.rc, 0) << BiError();
    ASSERT_TRUE(m.v && m.f);
    ASSERT_GT(m.f->count, 0);
    EXPECT_NEAR(Volume(m), bc.volume, bc.volume * 0.01) << "the facets enclose the body";

    // Every corner has a twin that names the same edge the other way.
    const int nc = m.v->cornerCount;
    ASSERT_EQ(nc, 3 * m.f->count);
    int missing = 0, wrong = 0;
    for (int c = 0; c < nc; ++c) {
      const int t = m.v->cornerTwin[c];
      if (t < 0) {
        ++missing;
        continue;
      }
      if (m.v->cornerTwin[t] != c || !Near(Pos(m.v, m.v->cornerVertex[c]), Pos(m.v, m.v->cornerOther[t]), 1e-9) ||
          !Near(Pos(m.v, m.v->cornerOther[c]), Pos(m.v, m.v->cornerVertex[t]), 1e-9))
        ++wrong;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(wrong, 0);

    // The model-edge table: every edge of the body's walk under one key, from both of its
    // faces, and the twin of a listed corner listed under the same key.
    std::map<int32_t, std::set<int32_t>> facesOfKey;
    std::map<int32_t, int32_t> keyOfCorner;
    for (int i = 0; i < m.f->edges.count; ++i) {
      const int32_t c = m.f->edges.corners[i];
      facesOfKey[m.f->edges.keys[i]].insert(m.f->faces[c / 3]);
      keyOfCorner[c] = m.f->edges.keys[i];
    }
    std::set<int32_t> walked;
    for (CBiEdge e = CBiBody(id).first_topology().first_edge(); e.is(); e = e.next()) walked.insert(int32_t(e.entity()));
    for (CBiTopology tp = CBiBody(id).first_topology().next(); tp.is(); tp = tp.next())
      for (CBiEdge e = tp.first_edge(); e.is(); e = e.next()) walked.insert(int32_t(e.entity()));
    std::set<int32_t> keys;
    for (auto& [k, fs] : facesOfKey) {
      keys.insert(k);
      EXPECT_EQ(fs.size(), 2u) << "edge " << k << " is seen from both of its faces";
    }
    EXPECT_EQ(keys, walked);
    for (auto& [c, k] : keyOfCorner) {
      const int32_t t = m.v->cornerTwin[c];
      ASSERT_GE(t, 0);
      auto it = keyOfCorner.find(t);
      ASSERT_NE(it, keyOfCorner.end()) << "the twin of a model-edge corner is a model-edge corner";
      EXPECT_EQ(it->second, k);
    }

    // Each triangle's centroid is within its face's tolerance of the face's surface.
    const std::vector<int> faceOf = FacetFaceIndex(m);
    double worst = 0;
    for (int t = 0; t < m.f->count; ++t) {
      ASSERT_GE(faceOf[size_t(t)], 0);
      const CBiPoint c = Centroid(m, t);
      const double xyz[3] = {c.x, c.y, c.z};
      const double d = distance_(shape_, faceOf[size_t(t)], xyz);
      ASSERT_GE(d, 0);
      worst = std::max(worst, d / m.tols[size_t(faceOf[size_t(t)])]);
    }
    EXPECT_LE(worst, 1.0) << "the worst centroid's distance over its face's tolerance";

    // Unit normals out of the material. The facets' turn is the classifier's: a step from a
    // facet's centroid along its right-hand normal leaves the solid and one against it enters
    // it (facets whose inner circle is narrower than the step are not asked). Every corner's
    // normal then leans the facet's way.
    int in = 0, out = 0, asked = 0, leaning = 0;
    for (int t = 0; t < m.f->count; ++t) {
      const CBiPoint a = Pos(m.v, m.f->corners[3 * t]), b = Pos(m.v, m.f->corners[3 * t + 1]),
                     c = Pos(m.v, m.f->corners[3 * t + 2]);
      CBiVector fn = (b - a) * (c - a);
      const double twiceArea = fn.length();
      fn = fn * (1 / twiceArea);
      for (int k = 0; k < 3; ++k) {
        const double* n = &m.v->normals[3 * m.f->corners[3 * t + k]];
        ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-9);
        leaning += n[0] * fn.x + n[1] * fn.y + n[2] * fn.z > 0.5;
      }
      // Beyond the sag of a chord; on B-spline faces beyond the classifier's own approximation
      // too, which misplaces points a tenth of a millimetre off the hole.
      const double step = bc.kind == kSplineHoledBlock ? 5e-4 : 2 * m.tols[size_t(faceOf[size_t(t)])];
      const double inradius = twiceArea / ((b - a).length() + (c - b).length() + (a - c).length());
      if (inradius < step || asked >= 300) continue;
      ++asked;
      const CBiPoint g = Centroid(m, t);
      const double ahead[3] = {g.x + step * fn.x, g.y + step * fn.y, g.z + step * fn.z};
      const double behind[3] = {g.x - step * fn.x, g.y - step * fn.y, g.z - step * fn.z};
      out += classify_(shape_, ahead) == 1;
      in += classify_(shape_, behind) == 0;
    }
    EXPECT_GT(asked, 10);
    EXPECT_EQ(out, asked);
    EXPECT_EQ(in, asked);
    EXPECT_EQ(leaning, nc);
  }
}

TEST_F(OcctSolidTessel, ATighterToleranceOnTheHoleGivesItDenserTriangles) {
  const CBiId id = Make(kHoledBlock);
  const double B = 2e-4;
  int hole = -1;
  CBiBody b(id);
  for (int i = 0; i < b.n_faces(); ++i)
    if (BiRadiusOfCurvature(b.face_n(i).entity(), CBiEntity(id).entity()) < 0) hole = i;
  ASSERT_GE(hole, 0);
  // Triangles per square metre of the hole and of the planes, at B everywhere and with the
  // hole at B / 4.
  auto density = [&](double holeTol, double& holeDensity, double& planeDensity) {
    Mesh m;
    Tess(id, [&](int i) { return i == hole ? holeTol : B; }, m);
    ASSERT_EQ(m.rc, 0);
    const std::vector<int> faceOf = FacetFaceIndex(m);
    double areaHole = 0, areaPlanes = 0;
    int nHole = 0, nPlanes = 0;
    for (int t = 0; t < m.f->count; ++t) {
      const CBiPoint a = Pos(m.v, m.f->corners[3 * t]), p = Pos(m.v, m.f->corners[3 * t + 1]),
                     q = Pos(m.v, m.f->corners[3 * t + 2]);
      const double area = ((p - a) * (q - a)).length() / 2;
      if (faceOf[size_t(t)] == hole) areaHole += area, ++nHole;
      else areaPlanes += area, ++nPlanes;
    }
    holeDensity = nHole / areaHole;
    planeDensity = nPlanes / areaPlanes;
  };
  double holeAtB = 0, planesAtB = 0, holeFine = 0, planesFine = 0;
  density(B, holeAtB, planesAtB);
  density(B / 4, holeFine, planesFine);
  EXPECT_GT(holeFine, 1.8 * holeAtB) << "a quarter of the sag needs about twice the segments";
  EXPECT_GT(holeFine, 3 * planesFine);
}

TEST_F(OcctSolidTessel, RadiusOfCurvatureIsSignedByTheMaterial) {
  struct Case {
    int kind;
    const char* name;
    std::vector<double> radii;  // every curved face's expected radius; planes answer 0
  };
  const double coneR = (0.01 + 0.004) / 2 / std::cos(std::atan((0.01 - 0.004) / 0.02));
  const Case cases[] = {
      {kBox, "box", {}},
      {kCylinder, "cylinder", {0.01}},
      {kCone, "cone", {coneR}},
      {kSphere, "sphere", {0.01}},
      {kTorus, "torus", {0.005}},
      {kHoledBlock, "hole", {-0.005}},
      {kBossBlock, "boss", {0.005}},
      {kSplineHoledBlock, "B-spline hole", {-0.005}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CBiId id = Make(c.kind);
    CBiBody b(id);
    std::vector<double> curved;
    int planes = 0;
    for (int i = 0; i < b.n_faces(); ++i) {
      BiErrorSet(0);
      const double r = BiRadiusOfCurvature(b.face_n(i).entity(), CBiEntity(id).entity());
      EXPECT_EQ(BiError(), 0);
      if (std::fabs(r) < 1e-9) ++planes;
      else curved.push_back(r);
    }
    EXPECT_EQ(planes + int(curved.size()), b.n_faces());
    ASSERT_EQ(curved.size(), c.radii.size());
    for (size_t i = 0; i < curved.size(); ++i)
      EXPECT_NEAR(curved[i], c.radii[i], c.kind == kSplineHoledBlock ? 5e-5 : 1e-9);
  }
}

TEST_F(OcctSolidTessel, BadTolerancesAndForeignFacesAreRefusedWithoutANodeList) {
  const CBiId id = Make(kHoledBlock);
  const CBiId other = Make(kBox);
  CBiBody b(id);
  struct Case {
    const char* name;
    double tol;
    bool foreign;
  };
  const Case cases[] = {{"zero", 0.0, false},
                        {"negative", -1e-4, false},
                        {"NaN", std::nan(""), false},
                        {"infinite", INFINITY, false},
                        {"a face of another body", 1e-4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UBiEntity> faces;
    std::vector<double> tols;
    for (int i = 0; i < b.n_faces(); ++i) faces.push_back(b.face_n(i).entity()), tols.push_back(1e-4);
    tols[1] = c.tol;
    if (c.foreign) faces[1] = CBiBody(other).face_n(0).entity();
    SBiTessNode* out = reinterpret_cast<SBiTessNode*>(1);
    BiErrorSilent(1);
    const int rc = VOZ_BiTesselateSolid(b.first_topology().entity(), CBiEntity(id).entity(), 371, 0, 1e-4,
                                        CBiUnitVector(CBiVector{0, 0, -1}), faces.data(), tols.data(),
                                        int(faces.size()), &out);
    BiErrorSilent(0);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(BiError(), rc);
    EXPECT_EQ(out, nullptr);
  }
  // The body is untouched: it still tessellates.
  Mesh m;
  Tess(id, [](int) { return 1e-4; }, m);
  EXPECT_EQ(m.rc, 0);
}

}  // namespace
