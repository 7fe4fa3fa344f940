// Paths handed to the solid modeller, and the projection of a plug-in's path onto a solid. The
// shapes are judged by the modeller itself: a 10 x 20 mm rectangle and a circle of radius 5 mm,
// extruded 5 mm, give bodies of 1000 mm3 and 125 pi mm3. The projection's refusals and what it
// leaves as it was (the current coordinate system, the face and edge selection) are checked on a
// block.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/build/path_shapes.h"

namespace {

class ApiProjPath : public solidpart::OcctSolidPart {
 protected:
  void TearDown() override {
    if (path_) qv_PathDelete(path_);
    solidpart::OcctSolidPart::TearDown();
  }
  QvPathHandle NewPath() {
    EXPECT_EQ(qv_PathCreate(&path_), 0);
    return path_;
  }
  // The volume (m3) of the body the path's one shape makes when extruded 5 mm.
  double ExtrudedVolume(QvPathHandle p, int32_t* edges) {
    BiShapeListBegin();
    CPathReader reader(p);
    *edges = PathToModellerShapes(reader, 0, GetCurCS());
    BiShapeListEnd();
    const CBiId body = BiShapeExtrude(1, CBiVector(0, 0, 0.005), 0, 1);
    double area = 0, volume = 0, ab = 0, vb = 0;
    EXPECT_EQ(CBiBody(body).mass_props(1e-6, &area, &volume, &ab, &vb), 0);
    BiBodyDestroy(body);
    return volume;
  }
  QvPathHandle path_ = nullptr;
};

TEST_F(ApiProjPath, PathsBecomeTheModellersShapes) {
  QvPathHandle p = NewPath();
  const double c[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}};
  for (int k = 0; k < 4; ++k) ASSERT_EQ(qv_PathAddLine(p, c[k], c[(k + 1) % 4], 1), 0);
  int32_t edges = 0;
  EXPECT_NEAR(ExtrudedVolume(p, &edges), 10e-3 * 20e-3 * 5e-3, 1e-12);
  EXPECT_EQ(edges, 4);

  qv_PathClear(p);
  const double start[3] = {5, 0, 0}, centre[3] = {0, 0, 0};
  ASSERT_EQ(qv_PathAddArc(p, start, nullptr, centre, 5, 1), 0);  // a full circle
  EXPECT_NEAR(ExtrudedVolume(p, &edges), 3.14159265358979 * 25e-6 * 5e-3, 1e-12);
  EXPECT_EQ(edges, 1);
}

TEST_F(ApiProjPath, RefusalsAndWhatTheProjectionLeaves) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.01}), "block");
  ASSERT_GT(solid, 0);
  QvPathHandle p = NewPath();
  const double a[3] = {5, 5, 20}, b[3] = {35, 25, 20}, down[3] = {0, 0, -1};
  ASSERT_EQ(qv_PathAddLine(p, a, b, 1), 0);
  EXPECT_EQ(qv_ProjPathOnBody(solid, nullptr, 0, down), -1);
  EXPECT_EQ(qv_ProjPathOnBody(solid + 5, p, 0, down), -1);
  EXPECT_EQ(qv_ProjPathOnBody(0, p, 0, down), -1);

  // In a coordinate system of its own, the current one is put back afterwards.
  trMatrix shifted;
  shifted.m[0][3] = 100;
  ClassifyMatrix(shifted);
  const int16_t own = NewCSFromMatrix(shifted, 1, "own");
  ASSERT_GT(own, 0);
  const int32_t other = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "other", own);
  const int16_t current = GetCurCS();
  const int before = GetSolidSelectList().Count(0);
  EXPECT_EQ(qv_ProjPathOnBody(other, p, 0, down), 0);
  EXPECT_EQ(qv_ProjPathOnBody(solid, p, 0, nullptr), 0);
  EXPECT_EQ(GetCurCS(), current);
  EXPECT_EQ(GetSolidSelectList().Count(0), before);
  // The path is the plug-in's, as it was.
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathNumFeat(p, &n), 0);
  EXPECT_EQ(n, 1);
}

}  // namespace
