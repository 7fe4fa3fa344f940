// Corner points of pencil runs over hand-made cut profiles: V-shaped profiles whose turn is known
// from their slopes, in each engine mode, with faces and contact kinds set per segment, and a
// profile with a tiny notch that the segment extension smooths away.
#include "toolpaths/solidsupport/pencil_corners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/plane_paths.h"

namespace {

// The attribute word of a profile element of contact kind k (4: the held piece).
uint32_t WordOfKind(int k) { return k == 4 ? 0x303u : uint32_t(k) << 8; }

struct Seg {
  TPt3d a, b;
  int32_t face;
  int kind;
};

class PencilCorners : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVSPathSet(&set_, 1, 0.001, 0);
    params_.cornerRadius = 0.5;
  }
  void TearDown() override {
    FreeCornerPointSet(corners_);
    FreeVSPathSet(&set_);
  }
  VSPlanePath* AddPiece(const std::vector<Seg>& segs, TPt3d origin = {10, 20, 0}, TPt3d dir = {0, 1, 0}) {
    VSPlanePath* p = NewVSPlanePath(&set_, 0, 1, 0.001);
    p->planePoint[0] = origin.x;
    p->planePoint[1] = origin.y;
    p->lineDirection[0] = dir.x;
    p->lineDirection[1] = dir.y;
    for (const Seg& s : segs) set_.path.append(MakeLinkLine(s.a, s.b, s.face, WordOfKind(s.kind)));
    p->count = int32_t(segs.size());
    AppendPass(&set_, set_.count, p);
    return p;
  }
  int16_t Run(int32_t mode, double angle, double L) {
    FreeCornerPointSet(corners_);
    params_.mode = mode;
    return CornerPointsFromCuts(set_, angle, L, corners_, params_, model_);
  }
  int32_t CornersOn(int32_t line) const { return corners_.Line(line)->count; }

  VSPathSet set_;
  SurfaceParams params_;
  SurfaceModel model_{kInPlaceRecord};
  CornerPointSet corners_;
};

// A V whose walls fall and rise at `slope` degrees from the horizontal: the walls meet at an
// included angle of 180 - 2 x slope, the turn at the bottom is 2 x slope.
std::vector<Seg> Valley(double slope, int32_t faceA, int kindA, int32_t faceB, int kindB, double gap = 0) {
  const double t = std::tan(slope * M_PI / 180);
  return {{{0, 5 * t, 0}, {5, 0, 0}, faceA, kindA}, {{5 + gap, 0, 0}, {10, 5 * t, 0}, faceB, kindB}};
}

TEST_F(PencilCorners, ProfileTurnsAndJoints) {
  const double t = std::tan(30 * M_PI / 180);
  struct Case {
    const char* what;
    std::vector<Seg> profile;
    double angle;
    int corners;
  };
  const Case cases[] = {
      {"a ridge gives none whatever the angle",
       {{{0, 0, 0}, {5, 5 * t, 0}, -1, 1}, {{5, 5 * t, 0}, {10, 0, 0}, -1, 1}}, 179.9, 0},
      {"walls meeting at 160 degrees, corner angle 170", Valley(10, -1, 1, -1, 1), 170, 1},
      {"walls meeting at 175 degrees, corner angle 170", Valley(2.5, -1, 1, -1, 1), 170, 0},
      {"a straight run", Valley(0, -1, 1, -1, 1), 179.9, 0},
      {"a gap of 2e-10 in X", Valley(30, -1, 1, -1, 1, 2e-10), 170, 0},
      {"a gap of 5e-11 in X is a joint", Valley(30, -1, 1, -1, 1, 5e-11), 170, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeVSPathSet(&set_);
    InitVSPathSet(&set_, 1, 0.001, 0);
    AddPiece(c.profile);
    ASSERT_EQ(Run(7, c.angle, 0.001), 0);
    EXPECT_EQ(CornersOn(0), c.corners);
  }
}

TEST_F(PencilCorners, ThePointStandsAtTheBottomInPartSpace) {
  AddPiece(Valley(30, -1, 1, -1, 1), {10, 20, 0}, {0, 1, 0});
  AddPiece(Valley(30, -1, 1, -1, 1), {1, 2, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0});
  ASSERT_EQ(Run(7, 170, 0.001), 0);
  ASSERT_EQ(corners_.Count(), 2);
  EXPECT_EQ(corners_.Cut(0).cutCount, 2);
  EXPECT_EQ(corners_.Cut(1).zOffset, 0.5);
  ASSERT_EQ(CornersOn(0), 1);
  ASSERT_EQ(CornersOn(1), 1);
  const TPt3d a = corners_.PointAt(0, 0);
  EXPECT_NEAR(a.x, 10, 1e-12);
  EXPECT_NEAR(a.y, 25, 1e-12);
  EXPECT_NEAR(a.z, -0.5, 1e-12);  // height 0 less the corner radius
  const TPt3d b = corners_.PointAt(1, 0);
  EXPECT_NEAR(b.x, 1 + 5 * std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(b.y, 2 + 5 * std::sqrt(0.5), 1e-12);
  EXPECT_EQ(corners_.Point(0, 0).startFree, 1);
  EXPECT_EQ(corners_.Point(0, 0).endFree, 1);
}

TEST_F(PencilCorners, ModesFacesAndContactKinds) {
  struct Case {
    const char* what;
    int32_t faceA, faceB;
    int kindA, kindB;
    int corners[4];  // modes 6, 7, 8 and 3
  };
  // Face -1 stands for a face whose neighbours are not asked (no shared-edge test); faces 0 and 1
  // have no valid solid, so they never share an edge.
  const Case cases[] = {
      {"one face, one kind", -1, -1, 1, 1, {0, 1, 0, 1}},
      {"one face, kinds 1 and 3", 0, 0, 1, 3, {0, 1, 1, 1}},
      {"two faces, kinds 1 and 1, edge not asked", -1, 0, 1, 1, {1, 1, 0, 1}},
      {"two faces that share no edge", 0, 1, 1, 1, {0, 1, 0, 1}},
      {"two faces that share no edge, one held", 0, 1, 1, 4, {1, 1, 1, 1}},
      {"kind 2 on the left", -1, 0, 2, 1, {0, 0, 1, 1}},
      {"kind 2 on the right", -1, 0, 1, 2, {0, 0, 1, 1}},
      {"kind 2 both sides", -1, 0, 2, 2, {0, 0, 0, 1}},
  };
  const int32_t modes[] = {6, 7, 8, 3};
  for (const Case& c : cases) {
    FreeVSPathSet(&set_);
    InitVSPathSet(&set_, 1, 0.001, 0);
    AddPiece(Valley(30, c.faceA, c.kindA, c.faceB, c.kindB));
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(modes[m]));
      ASSERT_EQ(Run(modes[m], 170, 0.001), 0);
      EXPECT_EQ(CornersOn(0), c.corners[m]);
    }
  }
}

TEST_F(PencilCorners, ContactKindsFromTheWord) {
  const struct {
    uint32_t word;
    int kind;
  } cases[] = {{0x000, 0}, {0x100, 1}, {0x200, 2}, {0x300, 3}, {0x303, 4}, {0x103, 1}, {0x3F1, 3}, {0x203, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ContactKind(MakeLinkLine({0, 0, 0}, {1, 0, 0}, 0, c.word)), c.kind);
  }
}

TEST_F(PencilCorners, CosineOfTheTurn) {
  const CFeature down = MakeLinkLine({0, 1, 0}, {1, 0, 0}, 0, 0);
  const CFeature up = MakeLinkLine({1, 0, 0}, {2, 1, 0}, 0, 0);
  const CFeature steep = MakeLinkLine({1, 0, 0}, {1, 3, 0}, 0, 0);
  EXPECT_NEAR(CornerCosine(down, up), 0, 1e-15);  // 90 degrees
  EXPECT_NEAR(CornerCosine(down, steep), std::cos(135 * M_PI / 180), 1e-15);
  EXPECT_EQ(CornerCosine(up, down), 3.4e38);      // over a ridge
  // A previous segment shorter than 1e-15 that still turns up into the next counts as running
  // along +X; one of no length at all makes no turn.
  const CFeature tiny = MakeLinkLine({1 - 1e-16, 1e-16, 0}, {1, 0, 0}, 0, 0);
  EXPECT_NEAR(CornerCosine(tiny, up), std::sqrt(0.5), 1e-15);
  const CFeature dot = MakeLinkLine({1, 0, 0}, {1, 0, 0}, 0, 0);
  EXPECT_EQ(CornerCosine(dot, up), 3.4e38);
}

// A flat profile with a notch 0.01 deep and 0.02 wide at X = 5: a sharp valley at the notch's
// bottom, which is a corner of the profile's own segments but not of the profile seen over a
// length of 1 on either side.
std::vector<Seg> Notch() {
  return {{{0, 0, 0}, {5, 0, 0}, 1, 1},
          {{5, 0, 0}, {5.01, -0.01, 0}, 2, 1},
          {{5.01, -0.01, 0}, {5.02, 0, 0}, 3, 1},
          {{5.02, 0, 0}, {10, 0, 0}, 4, 1}};
}

TEST_F(PencilCorners, ExtendingTheSegmentsSmoothsANotch) {
  AddPiece(Notch());
  ASSERT_EQ(Run(7, 170, 0.001), 0);
  ASSERT_EQ(CornersOn(0), 1);
  EXPECT_NEAR(corners_.Point(0, 0).distance, 5.01, 1e-12);
  EXPECT_NEAR(corners_.Point(0, 0).height, -0.01, 1e-12);
  ASSERT_EQ(Run(7, 170, 1.0), 0);
  EXPECT_EQ(CornersOn(0), 0);
}

TEST_F(PencilCorners, ExtendedSegmentsEndAtTheLengthAlongTheProfile) {
  VSPlanePath* piece = AddPiece(Notch());
  const double s = std::hypot(0.01, 0.01);  // each side of the notch
  auto feature = [&](int i) {
    CFeature f;
    set_.path.get(i, f);
    return f;
  };
  // At the notch's bottom both walks pass the notch's other side and end on the flats.
  CFeature previous = feature(1), next = feature(2);
  ASSERT_TRUE(ExtendCornerSegments(set_, *piece, 2, 1.0, previous, next));
  EXPECT_NEAR(next.start().x, 5.01, 1e-12);
  EXPECT_NEAR(next.end().x, 5.02 + (1 - s), 1e-12);
  EXPECT_NEAR(next.end().y, 0, 1e-12);
  EXPECT_EQ(FeatureFace(next), 4);
  EXPECT_NEAR(previous.end().x, 5.01, 1e-12);
  EXPECT_NEAR(previous.start().x, 5 - (1 - s), 1e-12);
  EXPECT_NEAR(previous.start().y, 0, 1e-12);
  EXPECT_EQ(FeatureFace(previous), 1);

  // At the notch's far edge the flat after it is longer than L: only the backward walk, over
  // both sides of the notch, changes its segment.
  previous = feature(2);
  next = feature(3);
  ASSERT_TRUE(ExtendCornerSegments(set_, *piece, 3, 1.0, previous, next));
  EXPECT_NEAR(previous.start().x, 5 - (1 - 2 * s), 1e-12);
  EXPECT_EQ(FeatureFace(previous), 1);
  EXPECT_NEAR(next.end().x, 10, 1e-12);
  EXPECT_EQ(FeatureFace(next), 4);

  // At its near edge only the forward walk does.
  previous = feature(0);
  next = feature(1);
  ASSERT_TRUE(ExtendCornerSegments(set_, *piece, 1, 1.0, previous, next));
  EXPECT_NEAR(next.end().x, 5.02 + (1 - 2 * s), 1e-12);
  EXPECT_EQ(FeatureFace(next), 4);
  EXPECT_NEAR(previous.start().x, 0, 1e-12);
  EXPECT_EQ(FeatureFace(previous), 1);

  // Walls longer than L on both sides: nothing changes.
  VSPlanePath* v = AddPiece(Valley(30, 7, 1, 8, 1));
  set_.path.get(v->first, previous);
  set_.path.get(v->first + 1, next);
  const TPt3d ps = previous.start(), ne = next.end();
  EXPECT_FALSE(ExtendCornerSegments(set_, *v, 1, 1.0, previous, next));
  EXPECT_EQ(previous.start().x, ps.x);
  EXPECT_EQ(next.end().x, ne.x);
  EXPECT_EQ(FeatureFace(previous), 7);
  EXPECT_EQ(FeatureFace(next), 8);
}

}  // namespace
