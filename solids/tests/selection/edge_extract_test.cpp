// The edge and face extraction behind the plug-in calls, on test-kit blocks. Oracles: the
// block's construction (its corners and face planes), and for the world frame a CS made by
// hand, a quarter turn about Z and a move, whose effect on a point and a direction is worked
// out on paper.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "solids/bi/neutral.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/selection/edge_extract.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class EdgeExtract : public solidtest::SolidTableTest {
 protected:
  // The face of the solid's body whose box is flat at z (metres).
  static CBiFace FaceAtZ(int32_t solid, double z) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox box = b.face_n(i).precise_bbox();
      if (std::fabs(box.minpnt.z - z) < 1e-9 && std::fabs(box.maxpnt.z - z) < 1e-9) return b.face_n(i);
    }
    return CBiFace();
  }
};

// The answers: a bad solid before anything else, then an id that is no edge (or face) of that
// solid's body, then success with a LINE between the edge's vertices.
TEST_F(EdgeExtract, AnEdgeBecomesALineAndEveryFailureHasItsAnswer) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), gone = AddBlock("gone");
  SetSolidStatus(gone, 3);
  const CBiBody body(GetSolidBiId(a)), other(GetSolidBiId(b));
  const CBiEdge e = body.edge_n(0);
  const CBiId edgeId = e.id(), faceId = body.face_n(0).id(), otherEdge = other.edge_n(0).id();
  ASSERT_NE(uint64_t(edgeId), 0u);
  struct Case {
    const char* what;
    int32_t solid;
    CBiId id;
    int32_t answer;
  };
  const Case cases[] = {
      {"solid 0", 0, edgeId, kExtractBadSolid},
      {"past the last solid", SolidCount() + 1, edgeId, kExtractBadSolid},
      {"a deleted solid", gone, CBiId(GetSolidBiId(gone)), kExtractBadSolid},
      {"id 0", a, CBiId(), kExtractNoSuchEntity},
      {"a face's id", a, faceId, kExtractNoSuchEntity},
      {"another body's edge", a, otherEdge, kExtractNoSuchEntity},
      {"the edge", a, edgeId, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFeature f;
    f.type = kFeatLine;
    f.set_start({1, 2, 3});
    f.set_end({4, 5, 6});
    EXPECT_EQ(ExtractEdgeAsFeature(c.solid, c.id, 0, f), c.answer);
    if (c.answer != 0) {
      EXPECT_EQ(int32_t(f.type), kFeatNothing) << "nothing handed out";
      continue;
    }
    ASSERT_EQ(int32_t(f.type), kFeatLine);
    const double u = ModellerToFactor();
    const CBiPoint v0 = e.vertex_n(0).point(), v1 = e.vertex_n(1).point();
    const TPt3d s = f.start(), t = f.end();
    // Either way round, the ends are the vertices in part units.
    const bool same = std::hypot(s.x - v0.x / u, s.y - v0.y / u, s.z - v0.z / u) < 1e-9;
    const CBiPoint p = same ? v0 : v1, q = same ? v1 : v0;
    EXPECT_NEAR(std::hypot(s.x - p.x / u, s.y - p.y / u, s.z - p.z / u), 0, 1e-9);
    EXPECT_NEAR(std::hypot(t.x - q.x / u, t.y - q.y / u, t.z - q.z / u), 0, 1e-9);
  }
}

// A block placed in a CS turned a quarter about Z and moved by (1, 2, 3) part units: its top
// face's plane comes out with its normal still up, its first direction turned from x to y, its
// point turned and moved; the region holds the face's one loop. Without a region the face needs
// no loops and none is made.
TEST_F(EdgeExtract, AFacesSurfaceComesInTheWorldFrameWithItsBoundaryRegion) {
  trMatrix m;
  RotationMatrix(m, TPt3d{0, 0, 1}, 1, 0);
  TranslateMatrix(m, {1, 2, 3});
  const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(cs, 0);
  ASSERT_EQ(GetMatrixCSToCS(1, WPStdCS(1, 0), false)->cls, kMatIdentity) << "the part's frame is CS 1's";
  const double size = 0.0254, u = ModellerToFactor();
  const int32_t solid = AddBlock("turned", cs, size);
  const CBiFace top = FaceAtZ(solid, 3 * size);
  ASSERT_TRUE(top.is());
  std::unique_ptr<CUiSurface> surf;
  std::unique_ptr<CPathRgn> region;
  ASSERT_EQ(ExtractFaceSurf(solid, top.id(), &surf, &region), 0);
  ASSERT_TRUE(surf);
  ASSERT_EQ(surf->surface_type(), kUiPlane);
  const auto& plane = static_cast<const CUiPlane&>(*surf);
  EXPECT_NEAR(std::fabs(plane.direction.z), 1, 1e-12);
  // The plane's own point, read in the solid's CS: its image is (-y, x, z) + (1, 2, 3) part units.
  const std::unique_ptr<CUiFace> own = top.extract();
  ASSERT_TRUE(own && own->surface.get());
  const auto& p0 = static_cast<const CUiPlane&>(*own->surface.get());
  EXPECT_NEAR(plane.origin.x, -p0.origin.y + 1 * u, 1e-12);
  EXPECT_NEAR(plane.origin.y, p0.origin.x + 2 * u, 1e-12);
  EXPECT_NEAR(plane.origin.z, p0.origin.z + 3 * u, 1e-12);
  EXPECT_NEAR(plane.x_dir.x, -p0.x_dir.y, 1e-12);
  EXPECT_NEAR(plane.x_dir.y, p0.x_dir.x, 1e-12);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->shape_count(), 1);
  // Without a region.
  ASSERT_EQ(ExtractFaceSurf(solid, top.id(), &surf, nullptr), 0);
  ASSERT_TRUE(surf);
  // The failures hand out nothing.
  const int32_t other = AddBlock("other");
  struct Case {
    int32_t solid;
    CBiId id;
    int32_t answer;
  };
  for (const Case c : {Case{0, top.id(), kExtractBadSolid}, Case{solid, CBiBody(GetSolidBiId(other)).face_n(0).id(), kExtractNoSuchEntity},
                       Case{solid, top.edge_n(0).id(), kExtractNoSuchEntity}}) {
    SCOPED_TRACE(c.answer);
    region = std::make_unique<CPathRgn>();
    EXPECT_EQ(ExtractFaceSurf(c.solid, c.id, &surf, &region), c.answer);
    EXPECT_FALSE(surf);
    EXPECT_FALSE(region);
  }
}

// Each way a face can fail after it is found has its own answer, met in order: the modeller
// extracts nothing (a facet face without a surface), the extraction carries no surface the
// neutral objects describe (a facet face on a blend), a region is asked of a face without loops
// (a test-kit sphere; a facet face on a plane). Without a region the last two give their surface.
TEST_F(EdgeExtract, AFacesFailuresAreToldApart) {
  bi::MeshBodySpec spec = bi::MeshBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  ASSERT_GE(spec.faces.size(), 3u);
  for (bi::MeshFaceSpec& f : spec.faces) f.surface = bi::NeutralSurface{};
  spec.faces[1].surface.kind = 9;  // a blend: the neutral objects have no class for it
  spec.faces[2].surface.kind = bi::kPlaneSurface;
  spec.faces[2].surface.axis = {0, -1, 0};
  spec.faces[2].surface.ref = {1, 0, 0};
  std::string why;
  SolidRec r;
  const uint64_t meshBody = uint64_t(bi::MakeMeshBody(spec, &why));
  ASSERT_NE(meshBody, 0u) << why;
  r.bodyId = meshBody;
  r.cs = 1;
  const int32_t mesh = AddSolidToList(r, "mesh");
  SolidRec sr;
  const uint64_t ballBody = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  ASSERT_NE(ballBody, 0u);
  sr.bodyId = ballBody;
  sr.cs = 1;
  const int32_t sphere = AddSolidToList(sr, "sphere");
  const CBiBody m(GetSolidBiId(mesh)), ball(GetSolidBiId(sphere));
  struct Case {
    const char* what;
    int32_t solid;
    CBiId id;
    int32_t withRegion, without;  // the answers with and without a region asked for
    int32_t kind;                 // the surface handed out without a region
  };
  const Case cases[] = {
      {"a facet face without a surface", mesh, m.face_n(0).id(), kExtractNoConversion, kExtractNoConversion, 0},
      {"a facet face on a blend", mesh, m.face_n(1).id(), kExtractNoSurface, kExtractNoSurface, 0},
      {"a facet face on a plane", mesh, m.face_n(2).id(), kExtractNoLoops, 0, kUiPlane},
      {"a sphere", sphere, ball.face_n(0).id(), kExtractNoLoops, 0, kUiSphere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(uint64_t(c.id), 0u);
    std::unique_ptr<CUiSurface> surf = std::make_unique<CUiPlane>();
    std::unique_ptr<CPathRgn> region = std::make_unique<CPathRgn>();
    EXPECT_EQ(ExtractFaceSurf(c.solid, c.id, &surf, &region), c.withRegion);
    EXPECT_FALSE(surf);
    EXPECT_FALSE(region) << "no loops, no region";
    surf = std::make_unique<CUiPlane>();
    EXPECT_EQ(ExtractFaceSurf(c.solid, c.id, &surf, nullptr), c.without);
    if (c.without != 0) {
      EXPECT_FALSE(surf);
      continue;
    }
    ASSERT_TRUE(surf);
    EXPECT_EQ(surf->surface_type(), c.kind);
  }
  std::unique_ptr<CUiSurface> s;
  ASSERT_EQ(ExtractFaceSurf(sphere, ball.face_n(0).id(), &s, nullptr), 0);
  ASSERT_TRUE(s && s->surface_type() == kUiSphere);
  EXPECT_NEAR(static_cast<const CUiSphere&>(*s).radius, 0.01, 1e-12);
}

// Neutral curves and surfaces carried by a quarter turn about Z and a move of (1, 2, 3):
// positions go to (-y, x, z) + (1, 2, 3), directions to (-y, x, z), weights stay; a B-spline of
// two coordinates moves as points at z 0 and keeps its two coordinates.
TEST(NeutralTransform, PositionsMoveDirectionsTurnWeightsStay) {
  trMatrix m;
  RotationMatrix(m, TPt3d{0, 0, 1}, 1, 0);
  TranslateMatrix(m, {1, 2, 3});
  auto near = [](const CBiPoint& p, double x, double y, double z) {
    return std::fabs(p.x - x) < 1e-12 && std::fabs(p.y - y) < 1e-12 && std::fabs(p.z - z) < 1e-12;
  };
  CUiLine line({1, 0, 0}, {0, 2, 0});
  ASSERT_TRUE(TransformUiCurveInModeller(line, m));
  EXPECT_TRUE(near(line.origin, 1, 3, 3));
  EXPECT_TRUE(near(CBiPoint(line.vector.x, line.vector.y, line.vector.z), -2, 0, 0));
  CUiBCurve b;
  b.dimension = 4;
  b.vertex_count = 1;
  b.vertices = {1, 1, 1, 0.5};
  ASSERT_TRUE(TransformUiCurveInModeller(b, m));
  EXPECT_NEAR(b.vertices[0], 0, 1e-12);
  EXPECT_NEAR(b.vertices[1], 3, 1e-12);
  EXPECT_NEAR(b.vertices[2], 4, 1e-12);
  EXPECT_EQ(b.vertices[3], 0.5);
  CUiBCurve flat;
  flat.dimension = 2;
  flat.vertex_count = 1;
  flat.vertices = {1, 1};
  ASSERT_TRUE(TransformUiCurveInModeller(flat, m));
  ASSERT_EQ(flat.vertices.size(), 2u);
  EXPECT_NEAR(flat.vertices[0], 0, 1e-12);
  EXPECT_NEAR(flat.vertices[1], 3, 1e-12);
  // A surface spun from a line: the axis and the profile both move.
  CUiSpun spun;
  spun.origin = {0, 0, 0};
  spun.direction = {1, 0, 0};
  spun.profile = std::make_unique<CUiLine>(CBiPoint(0, 1, 0), CBiVector(1, 0, 0));
  ASSERT_TRUE(TransformUiSurfaceInModeller(spun, m));
  EXPECT_TRUE(near(spun.origin, 1, 2, 3));
  EXPECT_TRUE(near(CBiPoint(spun.direction.x, spun.direction.y, spun.direction.z), 0, 1, 0));
  EXPECT_TRUE(near(static_cast<const CUiLine&>(*spun.profile).origin, 0, 2, 3));
  // A spun surface whose profile cannot be carried (no coordinates a vertex) is left whole.
  CUiSpun bad;
  auto prof = std::make_unique<CUiBCurve>();
  prof->dimension = 0;
  bad.profile = std::move(prof);
  EXPECT_FALSE(TransformUiSurfaceInModeller(bad, m));
  EXPECT_TRUE(near(bad.origin, 0, 0, 0));
}

}  // namespace
