// Rays cast against a body and projections along a line onto one face, over OpenCASCADE: the
// faces met nearest first, a ray that misses or starts past the body, and the projection's own
// answer for a miss. Oracle: the block's planes and the line-plane formula p + t d.
#include <cmath>
#include <vector>

#include "solids/bi/body_ray.h"
#include "solids/bi/face_projection.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

using OcctBodyRay = BiTest<OcctImpl>;

// The face of the body whose box centre is nearest p.
CBiFace FaceNear(CBiId body, const CBiPoint& p) {
  CBiFace best;
  double d = 1e300;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    const CBiPoint c{(b.minpnt.x + b.maxpnt.x) / 2, (b.minpnt.y + b.maxpnt.y) / 2, (b.minpnt.z + b.maxpnt.z) / 2};
    if ((c - p).length() < d) d = (c - p).length(), best = f;
  }
  return best;
}

TEST_F(OcctBodyRay, AProjectionThatMissesAnswersItsErrorAndWritesNothing) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.005});
  const CBiFace top = FaceNear(block, {0.005, 0.01, 0.005});
  struct Case {
    CBiPoint p;
    CBiVector d;
    int result;
    CBiPoint want;
  } cases[] = {
      {{0.003, 0.004, 0.02}, {0, 0, -1}, 0, {0.003, 0.004, 0.005}},
      {{0.003, 0.004, 0.02}, {0.2, 0, -1}, 0, {0.006, 0.004, 0.005}},    // t = 0.015
      {{0.003, 0.004, 0.02}, {1, 0, -1}, kBiErrProjectionMissed, {}},     // x 0.018: past the face
      {{0.003, 0.004, 0.02}, {1, 0, 0}, kBiErrProjectionMissed, {}},      // along the face's plane
      {{0.003, 0.004, 0.02}, {0, 0, 0}, kBiErrBadArgument, {}},
  };
  for (const Case& c : cases) {
    CBiPoint out{-1, -1, -1};
    EXPECT_EQ(BiFaceProjVec(top, c.p, c.d, &out), c.result) << c.d.x << " " << c.d.z;
    EXPECT_EQ(BiError(), c.result);
    const CBiPoint want = c.result ? CBiPoint{-1, -1, -1} : c.want;
    EXPECT_NEAR((out - want).length(), 0, 1e-9) << c.d.x << " " << c.d.z;
    // The face's own form answers the same and leaves the direction alone on a miss.
    CBiVector v = c.d;
    EXPECT_EQ(top.proj_vec(c.p, &v), c.result);
    if (c.result) EXPECT_NEAR((v - c.d).length(), 0, 0) << "unchanged";
    else EXPECT_NEAR(((c.p + v) - c.want).length(), 0, 1e-9);
  }
  BiErrorSet(0);
}

TEST_F(OcctBodyRay, ARayMeetsTheFacesAheadNearestFirst) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.005});
  const CBiFace bottom = FaceNear(block, {0.005, 0.01, 0}), top = FaceNear(block, {0.005, 0.01, 0.005});
  struct Case {
    CBiPoint p;
    CBiVector d;
    std::vector<CBiId> faces;
    std::vector<double> z;
  } cases[] = {
      {{0.003, 0.004, -0.01}, {0, 0, 1}, {bottom.id(), top.id()}, {0, 0.005}},
      {{0.003, 0.004, 0.03}, {0, 0, -2}, {top.id(), bottom.id()}, {0.005, 0}},
      {{0.003, 0.004, 0.002}, {0, 0, 1}, {top.id()}, {0.005}},   // from inside: the face ahead
      {{0.003, 0.004, 0.01}, {0, 0, 1}, {}, {}},                 // past the body
      {{0.05, 0.05, -0.01}, {0, 0, 1}, {}, {}},                  // beside it
  };
  for (const Case& c : cases) {
    double pts[18];
    CBiId ids[6];
    const int n = BiPickBody(block, 0, c.p, c.d, 6, pts, ids);
    ASSERT_EQ(n, int(c.faces.size())) << c.p.x << " " << c.p.z;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(uint64_t(ids[i]), uint64_t(c.faces[size_t(i)])) << i;
      EXPECT_NEAR(pts[3 * i], c.p.x, 1e-9);
      EXPECT_NEAR(pts[3 * i + 1], c.p.y, 1e-9);
      EXPECT_NEAR(pts[3 * i + 2], c.z[size_t(i)], 1e-9);
    }
    EXPECT_EQ(BiError(), 0) << "misses leave no error";
  }
  EXPECT_EQ(BiPickBody(block, 0, {0, 0, 0}, {0, 0, 0}, 2, nullptr, nullptr), -1);
  EXPECT_NE(BiError(), 0);
  BiErrorSet(0);
}

}  // namespace
