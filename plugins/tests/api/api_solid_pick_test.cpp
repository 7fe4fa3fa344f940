// Rays, projections and containment on a solid through the exports on the OpenCASCADE modeller:
// the hits of a ray nearest first and cut to the room given, both id forms, a miss, a turned
// current CS, the projection along a slanted line and its miss (error 95 told apart), and the
// point-in-face answers. Oracles: the block's own planes and the line-plane formula
// p + t d with t = (h - p.z) / d.z.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"

namespace {

using namespace solidpart;

class ApiSolidPick : public OcctSolidPart {
 protected:
  // Millimetres: a block 10 x 20 x 5 with its corner at the origin.
  int32_t Block() { return Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.005}), "block"); }
  // The packed id of the block's face whose centre is nearest p (millimetres).
  static int32_t FaceAt(int32_t solid, CBiPoint p) {
    return PackBodyId(CBiFace(UBiEntity(FaceNear(GetSolidBiId(solid), {p.x * 0.001, p.y * 0.001, p.z * 0.001}))).id());
  }
  static int64_t WholeFaceAt(int32_t solid, CBiPoint p) {
    return int64_t(CBiFace(UBiEntity(FaceNear(GetSolidBiId(solid), {p.x * 0.001, p.y * 0.001, p.z * 0.001}))).id());
  }
  // A CS turned a quarter turn about Z (its X along world Y), its origin at world (10, 0, 0):
  // world = (10 - y, x, z).
  static int16_t TurnedCS() {
    trMatrix m;
    const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }
};

void ExpectPoint(const double* got, std::vector<double> want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[size_t(k)], 1e-6) << what << " coordinate " << k;
}

TEST_F(ApiSolidPick, ARayHitsTheFacesNearestFirstWithinTheRoomGiven) {
  if (!started_) return;
  const int32_t s = Block();
  const double start[3] = {3, 4, -10}, up[3] = {0, 0, 1};
  const int32_t bottom = FaceAt(s, {5, 10, 0}), top = FaceAt(s, {5, 10, 5});

  int32_t hits = -1, faces[4] = {0, 0, 0, 0};
  double points[12] = {};
  ASSERT_EQ(qv_PickSolVector(s, start, up, 4, &hits, points, faces), 0);
  ASSERT_EQ(hits, 2);
  ExpectPoint(points, {3, 4, 0}, "first hit");
  ExpectPoint(points + 3, {3, 4, 5}, "second hit");
  EXPECT_EQ(faces[0], bottom);
  EXPECT_EQ(faces[1], top);

  // The same ray with the 64-bit ids: the same faces at the same places.
  int64_t whole[4] = {0, 0, 0, 0};
  ASSERT_EQ(qv_PickSolVectorLM(s, start, up, 4, &hits, points, whole), 0);
  ASSERT_EQ(hits, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(PackBodyId(CBiId(whole[i])), faces[i]) << i;
  EXPECT_EQ(whole[0], WholeFaceAt(s, {5, 10, 0}));

  // Room for one: only the nearest, and nothing written past it.
  int32_t one[2] = {0, -77};
  double onePoint[6] = {0, 0, 0, -77, -77, -77};
  ASSERT_EQ(qv_PickSolVector(s, start, up, 1, &hits, onePoint, one), 0);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(one[0], bottom);
  EXPECT_EQ(one[1], -77);
  EXPECT_EQ(onePoint[3], -77);

  // From above, looking down: the top comes first.
  const double above[3] = {3, 4, 30}, down[3] = {0, 0, -1};
  ASSERT_EQ(qv_PickSolVector(s, above, down, 4, &hits, points, faces), 0);
  ASSERT_EQ(hits, 2);
  EXPECT_EQ(faces[0], top);
  ExpectPoint(points, {3, 4, 5}, "hit from above");

  // Starting inside: only the face ahead.
  const double inside[3] = {3, 4, 2};
  ASSERT_EQ(qv_PickSolVector(s, inside, up, 4, &hits, points, faces), 0);
  ASSERT_EQ(hits, 1);
  EXPECT_EQ(faces[0], top);
}

TEST_F(ApiSolidPick, AMissIsNoHitsAndRefusalsAskNothing) {
  if (!started_) return;
  const int32_t s = Block();
  const double start[3] = {50, 50, -10}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  int32_t hits = -1, faces[2] = {0, 0};
  double points[6] = {};
  EXPECT_EQ(qv_PickSolVector(s, start, up, 2, &hits, points, faces), 0);
  EXPECT_EQ(hits, 0);

  struct Case {
    int32_t solid, maxhits;
    const double* direction;
    int32_t result, hits;
  } cases[] = {
      {s, -1, up, -2, 0},               // negative room: refused before the modeller
      {0, 2, up, -1, -5},               // no solid 0
      {-1, 2, up, -1, -5},
      {SolidCount() + 1, 2, up, -1, -5}, // past the table
      {s, 2, zero, -3, -5},             // the modeller refuses a zero direction
  };
  for (const Case& c : cases) {
    hits = -5;
    const double inBlock[3] = {3, 4, -10};
    EXPECT_EQ(qv_PickSolVector(c.solid, inBlock, c.direction, c.maxhits, &hits, points, faces), c.result)
        << c.solid << " " << c.maxhits;
    EXPECT_EQ(hits, c.hits) << c.solid << " " << c.maxhits;
  }
  int64_t whole[2] = {0, 0};
  hits = -5;
  EXPECT_EQ(qv_PickSolVectorLM(s, start, up, -3, &hits, points, whole), -2);
  EXPECT_EQ(hits, 0);
  // A dormant solid is not live.
  SetSolidStatus(s, 3);
  const double inBlock[3] = {3, 4, -10};
  EXPECT_EQ(qv_PickSolVector(s, inBlock, up, 2, &hits, points, faces), -1);
  EXPECT_EQ(BiError(), 0) << "the error state is left cleared";
}

TEST_F(ApiSolidPick, PointsGoInAndComeBackInTheCurrentCS) {
  if (!started_) return;
  const int32_t s = Block();
  const int16_t turned = TurnedCS();
  ASSERT_GT(turned, 1);
  ASSERT_TRUE(SetCurCS(turned, false));
  // Current (-5, 8, 3) is world (2, -5, 3); the current X is world Y, so the ray crosses the
  // block's y = 0 and y = 20 faces at world (2, 0, 3) and (2, 20, 3): current (0, 8, 3) and
  // (20, 8, 3).
  const double start[3] = {-5, 8, 3}, along[3] = {1, 0, 0};
  int32_t hits = -1, faces[3] = {};
  double points[9] = {};
  ASSERT_EQ(qv_PickSolVector(s, start, along, 3, &hits, points, faces), 0);
  ASSERT_EQ(hits, 2);
  ExpectPoint(points, {0, 8, 3}, "near side");
  ExpectPoint(points + 3, {20, 8, 3}, "far side");
  EXPECT_EQ(faces[0], FaceAt(s, {5, 0, 2.5}));

  // World (2, 7, 5) on the top is current (7, 8, 5).
  const double onTop[3] = {7, 8, 5}, overTop[3] = {7, 8, 6};
  const int32_t top = FaceAt(s, {5, 10, 5});
  EXPECT_EQ(qv_IsPointInFace(s, top, onTop), 1);
  EXPECT_EQ(qv_IsPointInFace(s, top, overTop), 0);
  // Current (15, 8, 5) is world (2, 15, 5): on the top as well, though it lies past x = 10
  // in the current CS's own numbers.
  const double farOnTop[3] = {15, 8, 5};
  EXPECT_EQ(qv_IsPointInFace(s, top, farOnTop), 1);
  ASSERT_TRUE(SetCurCS(1, false));
}

TEST_F(ApiSolidPick, AProjectionFollowsTheLineToTheFaceOrReportsTheMissApart) {
  if (!started_) return;
  const int32_t s = Block();
  const int32_t top = FaceAt(s, {5, 10, 5});
  const int64_t wholeTop = WholeFaceAt(s, {5, 10, 5});
  struct Case {
    double start[3], direction[3];
    int32_t result;
    double want[3];
  } cases[] = {
      {{3, 4, 20}, {0, 0, -1}, 0, {3, 4, 5}},
      // t = (5 - 20) / -1 = 15: x = 3 + 0.2 * 15 = 6.
      {{3, 4, 20}, {0.2, 0, -1}, 0, {6, 4, 5}},
      // Away from the face along the line still meets the plane: t = -15.
      {{3, 4, 20}, {0, 0.1, 1}, 0, {3, 2.5, 5}},
      // A point on the face projects onto itself along any line.
      {{3, 4, 5}, {0.3, 0.4, 1}, 0, {3, 4, 5}},
      // x = 3 + 15 = 18 lies past the face's x = 10: the line misses the face.
      {{3, 4, 20}, {1, 0, -1}, -4, {-9, -9, -9}},
  };
  for (const Case& c : cases) {
    double got[3] = {-9, -9, -9};
    EXPECT_EQ(qv_ProjFaceVector(s, top, c.start, c.direction, got), c.result) << c.direction[0];
    ExpectPoint(got, {c.want[0], c.want[1], c.want[2]}, "projection");
    double gotLM[3] = {-9, -9, -9};
    EXPECT_EQ(qv_ProjFaceVectorLM(s, wholeTop, c.start, c.direction, gotLM), c.result);
    ExpectPoint(gotLM, {c.want[0], c.want[1], c.want[2]}, "projection by the whole id");
    EXPECT_EQ(BiError(), 0) << "the error state is left cleared";
  }
  const double start[3] = {3, 4, 20}, down[3] = {0, 0, -1};
  double got[3] = {-9, -9, -9};
  EXPECT_EQ(qv_ProjFaceVector(0, top, start, down, got), -1);
  EXPECT_EQ(qv_ProjFaceVector(s, 0x7ff0, start, down, got), -2) << "an id that names no face";
  EXPECT_EQ(qv_ProjFaceVectorLM(s, int64_t(0x7ff0), start, down, got), -2);
  ExpectPoint(got, {-9, -9, -9}, "nothing written");
}

TEST_F(ApiSolidPick, PointInFaceTellsOnFromOffAndRefusesWhatIsNotThere) {
  if (!started_) return;
  const int32_t s = Block();
  const int32_t top = FaceAt(s, {5, 10, 5});
  const int64_t wholeTop = WholeFaceAt(s, {5, 10, 5});
  struct Case {
    double p[3];
    int32_t in;
  } cases[] = {
      {{3, 4, 5}, 1},    // on the face
      {{3, 4, 5.5}, 0},  // above it
      {{30, 4, 5}, 0},   // on its plane, outside its boundary
      {{3, 4, 0}, 0},    // on the opposite face
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_IsPointInFace(s, top, c.p), c.in) << c.p[0] << " " << c.p[2];
    EXPECT_EQ(qv_IsPointInFaceLM(s, wholeTop, c.p), c.in) << c.p[0] << " " << c.p[2];
  }
  const double p[3] = {3, 4, 5};
  EXPECT_EQ(qv_IsPointInFace(SolidCount() + 1, top, p), -1);
  EXPECT_EQ(qv_IsPointInFace(-1, top, p), -1);
  EXPECT_EQ(qv_IsPointInFace(s, 0x7ff0, p), -2);
  EXPECT_EQ(qv_IsPointInFaceLM(s, int64_t(0x7ff0), p), -2);
}

}  // namespace
