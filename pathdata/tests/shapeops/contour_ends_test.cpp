// Running the ends of an open contour out along given directions: which end takes which vector,
// when an end is left alone, and what the added lines carry.
#include "pathdata/shapeops/contour_ends.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr double kD = kPathEndExtension;

CFeature LineF(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
  std::vector<CFeature> features() {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) out.push_back(f);
    return out;
  }
};

// A shaft turned towards the chuck: radius 8 from the face at x 0, a shoulder at x -20, radius
// 12 on to x -40.
void Shaft(CPath& p, bool reversed = false) {
  std::vector<CFeature> fs = {LineF({0, 8, 0}, {-20, 8, 0}), LineF({-20, 8, 0}, {-20, 12, 0}),
                              LineF({-20, 12, 0}, {-40, 12, 0})};
  if (reversed) {
    std::vector<CFeature> r;
    for (auto it = fs.rbegin(); it != fs.rend(); ++it) r.push_back(LineF(it->end(), it->start()));
    fs = r;
  }
  for (const CFeature& f : fs) p.append(f);
}

bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TEST(ExtendPathEnds, EachEndRunsOutOnlyAlongAVectorLeadingAwayFromIt) {
  const double c = std::cos(40 * 3.14159265358979323846 / 180), s = std::sin(40 * 3.14159265358979323846 / 180);
  const TPt3d upLeft{-c, s, 0}, upRight{c, s, 0};
  struct Case {
    const char* name;
    bool reversed;       // the shaft run from the chuck towards the face
    TPt3d first, second;
    bool start, end;     // which ends get a line
    TPt3d startDir, endDir;
  };
  const Case cases[] = {
      // Opposite vectors are meant for their ends: first for the start, second for the end.
      {"along the run", false, {1, 0, 0}, {-1, 0, 0}, true, true, {1, 0, 0}, {-1, 0, 0}},
      {"back over the run", false, {-1, 0, 0}, {1, 0, 0}, false, false, {}, {}},
      {"across the ends", false, {0, 1, 0}, {0, -1, 0}, false, false, {}, {}},
      {"reversed run", true, {-1, 0, 0}, {1, 0, 0}, true, true, {-1, 0, 0}, {1, 0, 0}},
      // Long vectors count by their direction only.
      {"scaled", false, {5, 0, 0}, {-0.5, 0, 0}, true, true, {1, 0, 0}, {-1, 0, 0}},
      // Two tool edges are shared out: each end takes the one that leads away from it best,
      // whatever their order.
      {"edges", false, upLeft, upRight, true, true, upRight, upLeft},
      {"edges swapped", false, upRight, upLeft, true, true, upRight, upLeft},
      {"edges, reversed run", true, upLeft, upRight, true, true, upLeft, upRight},
      // A zero vector extends nothing.
      {"zero", false, {0, 0, 0}, {-1, 0, 0}, false, true, {}, {-1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempPath in, out;
    Shaft(in.p, k.reversed);
    const std::vector<CFeature> src = in.features();
    ExtendPathEnds(k.first, k.second, nullptr, 1, in.p, out.p);
    const std::vector<CFeature> got = out.features();
    ASSERT_EQ(got.size(), src.size() + (k.start ? 1 : 0) + (k.end ? 1 : 0));
    const size_t off = k.start ? 1 : 0;
    for (size_t i = 0; i < src.size(); ++i) {
      EXPECT_TRUE(Near(got[off + i].start(), src[i].start())) << i;
      EXPECT_TRUE(Near(got[off + i].end(), src[i].end())) << i;
      EXPECT_EQ(got[off + i].nibble(0), src[i].nibble(0)) << i;
    }
    if (k.start) {
      const CFeature& e = got.front();
      const TPt3d s0 = src.front().start();
      EXPECT_EQ(int32_t(e.type), kFeatLine);
      EXPECT_EQ(e.nibble(0), 1);  // a boundary feature, never cut along
      EXPECT_TRUE(Near(e.end(), s0));
      EXPECT_TRUE(Near(e.start(), TPt3d{s0.x + kD * k.startDir.x, s0.y + kD * k.startDir.y, 0}));
    }
    if (k.end) {
      const CFeature& e = got.back();
      const TPt3d e0 = src.back().end();
      EXPECT_EQ(int32_t(e.type), kFeatLine);
      EXPECT_EQ(e.nibble(0), 1);
      EXPECT_TRUE(Near(e.start(), e0));
      EXPECT_TRUE(Near(e.end(), TPt3d{e0.x + kD * k.endDir.x, e0.y + kD * k.endDir.y, 0}));
    }
  }
}

// The region is closed from the far ends of the run-outs along a closing direction (towards the
// side the tool approaches from). An insert held as a 95-degree turning holder holds it has one
// edge 5 degrees under the axis: at the shaft's chuck end, run out along it, a closing back along
// the axis would pass under the shaft and close the region round the part. Such an end runs out
// straight off the path to the tool's side instead; every other end keeps its edge.
TEST(ExtendPathEnds, AClosingDirectionNeverComesBackUnderThePath) {
  const double c = std::cos(5 * 3.14159265358979323846 / 180), s = std::sin(5 * 3.14159265358979323846 / 180);
  const double c40 = std::cos(40 * 3.14159265358979323846 / 180), s40 = std::sin(40 * 3.14159265358979323846 / 180);
  const TPt3d intoNose{-c, -s, 0}, upFace{s, c, 0};  // the held insert's edges, tool above
  const TPt3d upLeft{-c40, s40, 0}, upRight{c40, s40, 0};  // the insert held square
  const TPt3d alongX{1, 0, 0}, alongY{0, 1, 0};
  struct Case {
    const char* name;
    bool face;            // the face at x 0 from radius 12 down to the axis, else the shaft
    int32_t direction;    // the tool's side
    TPt3d first, second;
    const TPt3d* closing;
    bool start, end;
    TPt3d startDir, endDir;
  };
  const Case cases[] = {
      {"held, faced", false, 1, intoNose, upFace, &alongX, true, true, upFace, {0, 1, 0}},
      {"held, turned", false, 1, intoNose, upFace, &alongY, true, true, upFace, intoNose},
      {"held, no closing", false, 1, intoNose, upFace, nullptr, true, true, upFace, intoNose},
      {"held, tool on the path", false, 2, intoNose, upFace, &alongX, true, true, upFace, intoNose},
      {"square, faced", false, 1, upLeft, upRight, &alongX, true, true, upRight, upLeft},
      // Down the face: the end's run-out dips under the axis, and the closing along the axis from
      // its far end passes beyond the face's end, not under it.
      {"held, down the face", true, 0, intoNose, upFace, &alongX, true, true, upFace, intoNose},
      // The tool below the shaft: the closing along the axis would come back under it from the
      // square insert's upward run-out at the chuck end; that end runs straight down instead.
      {"square, tool below, faced", false, 0, upLeft, upRight, &alongX, true, true, upRight, {0, -1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempPath in, out;
    if (k.face)
      in.p.append(LineF({0, 12, 0}, {0, 0, 0}));
    else
      Shaft(in.p);
    const std::vector<CFeature> src = in.features();
    ExtendPathEnds(k.first, k.second, nullptr, k.direction, in.p, out.p, k.closing);
    const std::vector<CFeature> got = out.features();
    ASSERT_EQ(got.size(), src.size() + (k.start ? 1 : 0) + (k.end ? 1 : 0));
    if (k.start) {
      const TPt3d s0 = src.front().start();
      EXPECT_TRUE(Near(got.front().start(), TPt3d{s0.x + kD * k.startDir.x, s0.y + kD * k.startDir.y, 0}))
          << got.front().start().x << "," << got.front().start().y;
    }
    if (k.end) {
      const TPt3d e0 = src.back().end();
      EXPECT_TRUE(Near(got.back().end(), TPt3d{e0.x + kD * k.endDir.x, e0.y + kD * k.endDir.y, 0}))
          << got.back().end().x << "," << got.back().end().y;
    }
  }
}

// The end of an arc leaves along the arc's tangent there; markers keep their places and the
// extensions go round the motion, not the markers.
TEST(ExtendPathEnds, ArcEndsAndMarkersKeepTheirPlaces) {
  TempPath in, out;
  CFeature mark;
  mark.set_type(kFeatMarker);
  in.p.append(mark);
  in.p.append(LineF({10, 5, 1}, {0, 5, 1}));
  // A quarter circle, counter-clockwise from (0, 5) round (0, 0) to (-5, 0): it ends heading -y.
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({0, 5, 1});
  arc.set_end({-5, 0, 1});
  FeatCircle& c = arc.u.std_feat.feat_type.acircle;
  c.centre[0] = 0;
  c.centre[1] = 0;
  c.centre[2] = 1;
  c.radius = 5;
  c.direction = 1;
  in.p.append(arc);
  in.p.append(mark);
  ExtendPathEnds({0, 1, 0}, {0, -1, 0}, nullptr, 0, in.p, out.p);
  const std::vector<CFeature> got = out.features();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(int32_t(got[0].type), kFeatMarker);
  EXPECT_EQ(int32_t(got[1].type), kFeatLine);  // the start heads -x: (0, 1) leads nowhere away from it
  EXPECT_TRUE(Near(got[1].start(), {10, 5, 1}));
  EXPECT_EQ(int32_t(got[2].type), kFeatCircle);
  ASSERT_EQ(int32_t(got[3].type), kFeatLine);
  EXPECT_EQ(got[3].nibble(0), 1);
  EXPECT_TRUE(Near(got[3].start(), {-5, 0, 1}));
  EXPECT_TRUE(Near(got[3].end(), {-5, -kD, 1}));  // keeps the end's height
  EXPECT_EQ(int32_t(got[4].type), kFeatMarker);
}

TEST(ExtendPathEnds, WorksInPlaceAndCopiesAPathWithoutMotion) {
  {
    TempPath p;
    Shaft(p.p);
    ExtendPathEnds({1, 0, 0}, {-1, 0, 0}, nullptr, 1, p.p, p.p);
    const std::vector<CFeature> got = p.features();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_TRUE(Near(got.front().start(), {kD, 8, 0}));
    EXPECT_TRUE(Near(got.back().end(), {-40 - kD, 12, 0}));
  }
  {
    TempPath in, out;
    CFeature mark;
    mark.set_type(kFeatMarker);
    in.p.append(mark);
    out.p.append(LineF({1, 1, 0}, {2, 2, 0}));  // whatever the output held is replaced
    ExtendPathEnds({1, 0, 0}, {-1, 0, 0}, nullptr, 1, in.p, out.p);
    const std::vector<CFeature> got = out.features();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(int32_t(got[0].type), kFeatMarker);
  }
}

}  // namespace
