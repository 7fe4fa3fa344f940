// The CS commands' view of the solid selection, on a listed block edge and face of the test
// kit; the oracle is the block's corners.
#include <gtest/gtest.h>

#include <cmath>

#include "pathdata/csselect/cs_from_selection.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class SolidPick : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
};

TEST_F(SolidPick, SelectedEdgesAndFacesAreReadForTheCSCommands) {
  const SolidPickHooks& h = GetSolidPickHooks();
  ASSERT_TRUE(h.bodyEntryCount && h.edgeElement && h.faceSurface && h.faceFacets);
  EXPECT_EQ(h.bodyEntryCount(), 0);
  const int32_t solid = AddBlock("block");  // 1 x 2 x 3 inches
  const CBiBody body(GetSolidBiId(solid));
  const CBiEdge edge = body.edge_n(0);
  const CBiFace face = body.face_n(0);
  GetSolidSelectList().Add(solid, edge.entity(), kSolidListEdge, false);
  GetSolidSelectList().Add(solid, face.entity(), kSolidListFace, false);
  ASSERT_EQ(h.bodyEntryCount(), 1);
  EXPECT_EQ(h.edgeCount(0), 1);
  EXPECT_EQ(h.faceCount(0), 1);
  EXPECT_EQ(h.entryCS(0), 1);

  const double u = ModellerToFactor();
  const CBiPoint a = edge.vertex_n(0).point(), b = edge.vertex_n(1).point();
  SolidEdgeElement el;
  ASSERT_TRUE(h.edgeElement(0, 0, 1, &el));
  EXPECT_EQ(el.kind, 1);
  EXPECT_NEAR((el.start - TPt3d{a.x / u, a.y / u, a.z / u}).length(), 0, 1e-9);
  EXPECT_NEAR((el.end - TPt3d{b.x / u, b.y / u, b.z / u}).length(), 0, 1e-9);
  int32_t ids[2];
  TPt3d pos[2];
  ASSERT_TRUE(h.edgeVertices(0, 0, ids, pos));
  EXPECT_GE(ids[0], 0);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NEAR((pos[0] - a.pt3d()).length(), 0, 1e-12);
  EXPECT_NEAR((pos[1] - b.pt3d()).length(), 0, 1e-12);
  double t0, t1;
  ASSERT_TRUE(h.edgeParamBounds(0, 0, &t0, &t1));
  TPt3d p, d;
  ASSERT_TRUE(h.edgeEval(0, 0, 0.5 * (t0 + t1), &p, &d));
  // The tangent of a line: its chord over the parameter range.
  const TPt3d chord = (b.pt3d() - a.pt3d()) * (1 / (t1 - t0));
  EXPECT_NEAR((d - chord).length(), 0, 1e-6 * chord.length());
  double t;
  ASSERT_TRUE(h.edgeParamNear(0, 0, p, &t));
  EXPECT_NEAR(t, 0.5 * (t0 + t1), 1e-9);

  int32_t cls = 0;
  TPt3d o, d1, d2;
  ASSERT_TRUE(h.faceSurface(0, 0, &cls, &o, &d1, &d2));
  EXPECT_EQ(cls, kSurfPlane);
  // The two directions span the face's plane: square to its normal.
  double pb[4];
  face.param_bounds(&pb[0], &pb[1], &pb[2], &pb[3]);
  CBiUnitVector n;
  face.normal(0.5 * (pb[0] + pb[1]), 0.5 * (pb[2] + pb[3]), &n);
  const TPt3d nn{n.x, n.y, n.z};
  EXPECT_NEAR(Dot(d1, nn), 0, 1e-12);
  EXPECT_NEAR(Dot(d2, nn), 0, 1e-12);
  EXPECT_NEAR(Cross(d1, d2).length(), 1, 1e-12);
  std::vector<std::vector<TPt3d>> strips;
  std::vector<TPt3d> normals;
  ASSERT_TRUE(h.faceFacets(0, 0, &strips, &normals));
  for (const TPt3d& fn : normals) EXPECT_GT(Dot(fn, nn), 0);
  TPt3d onFace, normal;
  const CBiBBox box = face.precise_bbox();
  const TPt3d off = TPt3d{box.minpnt.x, box.minpnt.y, box.minpnt.z} + nn * 0.01;
  ASSERT_TRUE(h.faceNearest(0, 0, off, &onFace, &normal));
  EXPECT_NEAR(Dot(onFace - off, nn), -0.01, 1e-9);
  EXPECT_NEAR(Dot(normal, nn), 1, 1e-9);
}

}  // namespace
