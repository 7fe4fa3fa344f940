// Meshes of convex pieces: prisms of profiles, wedges of revolutions, their sections and their
// STL files. Oracles: the counts a prism has by construction, the volume and areas of the
// profiles by formula and by Boost.Geometry, and admesh (Debian) reading the written STL file.
#include "solids/profiles/convex_mesh.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/stl/binary_stl.h"
#include "pathdata/convex/convex_pieces.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/tests/solidsupport/admesh_report.h"
#include "platform/tests/support/test_skip.h"

namespace {

using stocktest::AdmeshReport;
using stocktest::RunAdmesh;

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

void Polyline(CPath& path, const std::vector<TPt3d>& pts) {
  for (size_t i = 0; i < pts.size(); ++i) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(pts[i]);
    f.set_end(pts[(i + 1) % pts.size()]);
    path.append(f);
  }
}

double BoostArea(const std::vector<TPt3d>& pts) {
  BPoly p;
  for (const TPt3d& q : pts) bg::append(p.outer(), BPt(q.x, q.y));
  bg::correct(p);
  return bg::area(p);
}

const std::vector<TPt3d> kSquare{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}};
const std::vector<TPt3d> kEll{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};

TEST(ConvexMesh, ExtrudedProfilesArePrismsOfTheirConvexPieces) {
  struct Case {
    const std::vector<TPt3d>* profile;
    bool reversed;
    int32_t points, edges, faces;
  } cases[] = {{&kSquare, false, 8, 12, 6}, {&kSquare, true, 8, 12, 6}, {&kEll, false, 16, 24, 12}};
  for (const Case& c : cases) {
    std::vector<TPt3d> pts = *c.profile;
    if (c.reversed) std::reverse(pts.begin(), pts.end());
    TempPath p;
    Polyline(p.p, pts);
    StockMeshHolder m;
    ExtrudeProfileMesh(p.p, 2, 0.001, m.mesh);
    EXPECT_EQ(m.mesh.points.count, c.points);
    EXPECT_EQ(m.mesh.edges.count, c.edges);
    EXPECT_EQ(m.mesh.polygons.count, c.faces);
    EXPECT_NEAR(MeshVolume(m.mesh), 2 * BoostArea(pts), 1e-9);
    // Every edge has a face on each side: each piece is closed.
    for (int32_t e = 0; e < m.mesh.edges.count; ++e) {
      EXPECT_GE(m.mesh.edges.items[e].faces[0], 0);
      EXPECT_GE(m.mesh.edges.items[e].faces[1], 0);
    }
    // Between the caps every depth cuts the profile; the pieces' sections add up to it.
    for (const double d : {0.0, 0.5, 2.0}) {
      std::vector<std::vector<TPt3d>> polys;
      MeshSliceAtDepth(m.mesh, d, polys);
      double area = 0;
      for (const auto& poly : polys) area += BoostArea(poly);
      EXPECT_NEAR(area, BoostArea(pts), 1e-9) << d;
    }
    std::vector<std::vector<TPt3d>> none;
    EXPECT_EQ(MeshSliceAtDepth(m.mesh, 2.001, none), 0);
    EXPECT_EQ(MeshSliceAtDepth(m.mesh, -0.001, none), 0);
  }
}

TEST(ConvexMesh, PolygonVerticesCarryLeavingAndArrivingNormals) {
  // A counter-clockwise square: four corners, each arriving along the edge before it.
  TempPath square;
  Polyline(square.p, kSquare);
  CPathReader r(&square.p);
  Polygon poly;
  PathToPolygon(r, 1, 0.001, poly);
  ASSERT_EQ(poly.size(), 4u);
  const TPt3d leaving[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};  // right of travel
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(poly[i].kind, 2) << i;
    EXPECT_NEAR(poly[i].a.x, leaving[i].x, 1e-12) << i;
    EXPECT_NEAR(poly[i].a.y, leaving[i].y, 1e-12) << i;
    EXPECT_NEAR(poly[i].b.x, leaving[(i + 3) % 4].x, 1e-12) << i;
    EXPECT_NEAR(poly[i].b.y, leaving[(i + 3) % 4].y, 1e-12) << i;
  }
  // A full circle has no corner, its first vertex included; the left side turns the normals.
  TempPath circle;
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({1, 0, 0});
  f.set_end({1, 0, 0});
  f.u.std_feat.feat_type.acircle.radius = 1;
  f.u.std_feat.feat_type.acircle.direction = 1;
  f.u.std_feat.feat_type.acircle.centre[0] = 0;
  f.u.std_feat.feat_type.acircle.centre[1] = 0;
  f.u.std_feat.feat_type.acircle.centre[2] = 0;
  circle.p.append(f);
  CPathReader rc(&circle.p);
  PathToPolygon(rc, 0, 0.001, poly);
  ASSERT_GT(poly.size(), 8u);
  for (const PolyVertex& v : poly) EXPECT_EQ(v.kind, 1);
  // Left of counter-clockwise travel is inwards: towards the centre.
  EXPECT_LT(poly[0].a.x * poly[0].x + poly[0].a.y * poly[0].y, 0);
}

TEST(ConvexMesh, RevolutionStepsFollowTheChordRuleAndStayDefined) {
  struct Case {
    double t, r;
    int32_t steps;
  } cases[] = {
      {0.01, 1, 23},                 // ceil(pi / acos(0.99))
      {0.5, 1, 3},                   // ceil(pi / acos(0.5)) = 3
      {0, 1, 16},        {-0.1, 1, 16}, {2.5, 1, 16},  {0.01, 0, 16},
      {NAN, 1, 16},      {0.01, NAN, 16}, {1e-14, 1, 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(RevolveStepCount(c.t, c.r), c.steps) << c.t << " " << c.r;
}

TEST(ConvexMesh, ARevolvedRingHasTheVolumeOfItsFormula) {
  // x from 1 to 2, y from 0 to 3, about Y: a tube of radii 1 and 2, height 3.
  TempPath p;
  Polyline(p.p, {{1, 0, 0}, {2, 0, 0}, {2, 3, 0}, {1, 3, 0}});
  StockMeshHolder m;
  RevolveProfileMesh(p.p, 0.0005, m.mesh, TPt3d{0, 1, 0});
  const int32_t n = RevolveStepCount(0.0005, 2);
  EXPECT_EQ(m.mesh.polygons.count, 6 * n);
  const double exact = M_PI * (4 - 1) * 3;
  EXPECT_NEAR(MeshVolume(m.mesh), exact, 0.001 * exact);
  // A plane off the axis (z = 0.5) cuts the tube in two strips of 3 x (sqrt(4 - h^2) - sqrt(1 - h^2))
  // each; the wedges' sections there are the faceted ring's, within the chord error.
  std::vector<std::vector<TPt3d>> polys;
  MeshSliceAtDepth(m.mesh, 0.5, polys);
  double area = 0;
  for (const auto& poly : polys) area += BoostArea(poly);
  const double strips = 2 * 3 * (std::sqrt(4 - 0.25) - std::sqrt(1 - 0.25));
  EXPECT_NEAR(area, strips, 0.002 * strips);
}

TEST(ConvexMesh, MirroringKeepsThePiecesClosedAndOutward) {
  TempPath p;
  Polyline(p.p, kEll);
  StockMeshHolder m;
  ExtrudeProfileMesh(p.p, 2, 0.001, m.mesh);
  trMatrix mirror;
  mirror.m[0][0] = -1;
  ClassifyMatrix(mirror);
  MeshTransform(m.mesh, mirror);
  EXPECT_NEAR(MeshVolume(m.mesh), 2 * BoostArea(kEll), 1e-9);
}

TEST(ConvexMesh, TheSTLFileOfAMeshNeedsNoRepair) {
  if (!stocktest::AdmeshInstalled()) KV_SKIP_MISSING("admesh is not installed");
  const std::string dir = ::testing::TempDir();
  struct Case {
    const char* name;
    std::vector<TPt3d> profile;
    bool revolve;
    double volume;
  } cases[] = {
      {"square", kSquare, false, 18},
      {"ell", kEll, false, 2 * 6},
      {"ring", {{1, 0, 0}, {2, 0, 0}, {2, 3, 0}, {1, 3, 0}}, true, M_PI * 3 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath p;
    Polyline(p.p, c.profile);
    StockMesh m;
    if (c.revolve) RevolveProfileMesh(p.p, 0.002, m, TPt3d{0, 1, 0});
    else ExtrudeProfileMesh(p.p, 2, 0.001, m);
    const std::string file = dir + "/stock_mesh_" + c.name + ".stl";
    ASSERT_EQ(MeshToStlFile(m, 0, file.c_str(), nullptr), 0);
    AdmeshReport r;
    ASSERT_TRUE(RunAdmesh(file, r));
    EXPECT_NEAR(r.volume, c.volume, 0.005 * c.volume);
    // Every piece is a closed shell of its own (admesh counts each as a part).
    stocktest::ExpectNoRepair(r);
    std::filesystem::remove(file);
  }
}

}  // namespace
