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
  constexpr double kPi = 3.14159265358979323846;
  const double c = std::cos(40 * kPi / 180), s = std::sin(40 * kPi / 180);
  const double c5 = std::cos(5 * kPi / 180), s5 = std::sin(5 * kPi / 180);
  const TPt3d upLeft{-c, s, 0}, upRight{c, s, 0}, downRight{c, -s, 0};
  // An 80-degree diamond's edges, the first running into its nose and the second away from it,
  // for the shaft turned towards the chuck with the tool above it (direction 1). Held square, its
  // nose along the axis: the lower edge rises into the nose, so its trailing corner hangs below
  // the nose. Held as a 95-degree turning holder holds it: the lower edge 5 degrees clear of the
  // axis, the other 5 degrees clear of the face.
  const TPt3d squareIn = upLeft, squareOut = upRight;
  const TPt3d heldIn{-c5, -s5, 0}, heldOut{s5, c5, 0};
  struct Case {
    const char* name;
    bool reversed;       // the shaft run from the chuck towards the face
    TPt3d first, second;
    int32_t direction;
    bool start, end;     // which ends get a line
    TPt3d startDir, endDir;
  };
  const Case cases[] = {
      // Opposite vectors are meant for their ends: first for the start, second for the end.
      {"along the run", false, {1, 0, 0}, {-1, 0, 0}, 1, true, true, {1, 0, 0}, {-1, 0, 0}},
      {"back over the run", false, {-1, 0, 0}, {1, 0, 0}, 1, false, false, {}, {}},
      {"across the ends", false, {0, 1, 0}, {0, -1, 0}, 1, false, false, {}, {}},
      {"reversed run", true, {-1, 0, 0}, {1, 0, 0}, 1, true, true, {-1, 0, 0}, {1, 0, 0}},
      // Long vectors count by their direction only.
      {"scaled", false, {5, 0, 0}, {-0.5, 0, 0}, 1, true, true, {1, 0, 0}, {-1, 0, 0}},
      // A tool's edges are shared out, each end taking the line along either edge, either way,
      // that leads away from it best and keeps out of the tool's way. Square-held: at the face
      // the line along the upper edge would lie across the trailing corner, so the start runs out
      // down along the lower edge; at the chuck end the lower edge leads up and away behind the
      // body.
      {"square-held edges", false, squareIn, squareOut, 1, true, true, downRight, upLeft},
      // Held as a turning holder the nose rides the diameters: up the face edge at the start the
      // run-out would lie across the body, along the axis edge it would turn towards the tool and
      // hold the nose off the diameter's end, so the start runs straight on. The chuck end runs
      // out along the axis edge, turned down and away.
      {"turning-held edges", false, heldIn, heldOut, 1, true, true, {1, 0, 0}, heldIn},
      // With the tool on the path there is no side to keep clear: the edge that leads away best.
      {"edges, tool on the path", false, upLeft, upRight, 2, true, true, upRight, upLeft},
      {"edges swapped, tool on the path", false, upRight, upLeft, 2, true, true, upRight, upLeft},
      {"edges, reversed run, tool on the path", true, upLeft, upRight, 2, true, true, upLeft,
       upRight},
      // A zero vector extends nothing.
      {"zero", false, {0, 0, 0}, {-1, 0, 0}, 1, false, true, {}, {-1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempPath in, out;
    Shaft(in.p, k.reversed);
    const std::vector<CFeature> src = in.features();
    ExtendPathEnds(k.first, k.second, nullptr, k.direction, in.p, out.p);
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

// Told to, the run-outs stop on the spindle axis: one heading down across it ends on it, one from
// an end on the axis heading down is left out, and so is one that would stop on the axis under
// the contour, where a region closed through it would cut across the part.
TEST(ExtendPathEnds, RunOutsStopOnTheSpindleAxis) {
  constexpr double kPi = 3.14159265358979323846;
  const double c5 = std::cos(5 * kPi / 180), s5 = std::sin(5 * kPi / 180);
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::vector<TPt3d> profile;
    TPt3d first, second;
    bool start, end;
    TPt3d startFrom, endTo;  // the far ends of the lines
  };
  const Case cases[] = {
      // A chamfer from radius 6 run out along itself to the axis; the other end up and away.
      {"chamfer down to the axis", {{0, 6, 0}, {-2, 8, 0}, {-20, 8, 0}}, {h, -h, 0}, {-h, h, 0},
       true, true, {6, 0, 0}, {-20 - kD * h, 8 + kD * h, 0}},
      // A face from the axis: the start would run straight down across it.
      {"face from the axis", {{0, 0, 0}, {0, 8, 0}, {-20, 8, 0}}, {0, -1, 0}, {0, 1, 0}, false,
       false, {}, {}},
      // Nearly straight down from the chamfer's start, leaning back under it.
      {"stopping under the contour", {{0, 6, 0}, {-2, 8, 0}, {-20, 8, 0}}, {-s5, -c5, 0},
       {s5, c5, 0}, false, false, {}, {}},
      // The turning-held insert's axis edge at the chuck end, turned down and away: it meets the
      // axis far beyond the shaft.
      {"edge down to the axis", {{0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}},
       {-c5, -s5, 0}, {s5, c5, 0}, true, true, {kD, 8, 0}, {-40 - 12 * c5 / s5, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempPath in, out;
    for (size_t i = 0; i + 1 < k.profile.size(); ++i)
      in.p.append(LineF(k.profile[i], k.profile[i + 1]));
    const std::vector<CFeature> src = in.features();
    ExtendPathEnds(k.first, k.second, nullptr, 1, in.p, out.p, true);
    const std::vector<CFeature> got = out.features();
    ASSERT_EQ(got.size(), src.size() + (k.start ? 1 : 0) + (k.end ? 1 : 0));
    if (k.start) {
      EXPECT_TRUE(Near(got.front().start(), k.startFrom));
      if (k.startFrom.y == 0) {
        EXPECT_EQ(got.front().start().y, 0.0);
      }
      EXPECT_TRUE(Near(got.front().end(), src.front().start()));
    }
    if (k.end) {
      EXPECT_TRUE(Near(got.back().start(), src.back().end()));
      const TPt3d e = got.back().end();
      EXPECT_NEAR(e.x, k.endTo.x, 1e-6);
      EXPECT_NEAR(e.y, k.endTo.y, 1e-6);
      if (k.endTo.y == 0) {
        EXPECT_EQ(e.y, 0.0);  // on the axis exactly
      }
    }
  }
}

// The region is closed from the far ends of the run-outs along a closing direction (towards the
// side the tool approaches from). An insert held as a 95-degree turning holder holds it has one
// edge 5 degrees under the axis: at the shaft's chuck end, run out along it (stopped on the axis
// or not), a closing back along the axis would pass under the shaft and close the region round the
// part, and straight on alone, the closing would come back over the shaft itself. That end runs
// straight on and then turns off to the tool's side, so that the nose still follows the last
// diameter to its end; every other end keeps the run-out the tool's edges give it.
TEST(ExtendPathEnds, AClosingDirectionNeverComesBackUnderThePath) {
  constexpr double kPi = 3.14159265358979323846;
  const double c = std::cos(5 * kPi / 180), s = std::sin(5 * kPi / 180);
  const double c40 = std::cos(40 * kPi / 180), s40 = std::sin(40 * kPi / 180);
  const TPt3d intoNose{-c, -s, 0}, upFace{s, c, 0};  // the held insert's edges, tool above
  const TPt3d upLeft{-c40, s40, 0}, upRight{c40, s40, 0};  // the insert held square
  const TPt3d alongX{1, 0, 0}, alongY{0, 1, 0};
  struct Case {
    const char* name;
    bool face;            // the face at x 0 from radius 12 down to the axis, else the shaft
    int32_t direction;    // the tool's side
    TPt3d first, second;
    const TPt3d* closing;
    bool stopAtAxis;
    bool start, end;
    TPt3d startDir, endDir;
    TPt3d endThen{};  // the end's second line, when it turns
  };
  const Case cases[] = {
      // The face end runs straight on (the edges would stand in the insert's way); the closing
      // along the axis from there runs on away from the shaft.
      {"held, faced", false, 1, intoNose, upFace, &alongX, false, true, true, {1, 0, 0}, {-1, 0, 0},
       {0, 1, 0}},
      {"held, faced, stopping on the axis", false, 1, intoNose, upFace, &alongX, true, true, true,
       {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}},
      // Closed across the axis, or not at all, the chuck end keeps the edge under the axis.
      {"held, turned", false, 1, intoNose, upFace, &alongY, false, true, true, {1, 0, 0}, intoNose},
      {"held, no closing", false, 1, intoNose, upFace, nullptr, false, true, true, {1, 0, 0},
       intoNose},
      // With the tool on the path there is no material side to close round.
      {"held, tool on the path", false, 2, intoNose, upFace, &alongX, false, true, true, upFace,
       intoNose},
      {"square, faced", false, 1, upLeft, upRight, &alongX, false, true, true, {c40, -s40, 0},
       upLeft},
      // Down the face: the end's run-out dips under the axis, and the closing along the axis from
      // its far end passes beyond the face's end, not under it.
      {"held, down the face", true, 0, intoNose, upFace, &alongX, false, true, true, {0, 1, 0},
       {-s, -c, 0}},
      // The tool below the shaft: the chuck end runs out down and away, to the tool's side, and
      // the closing along the axis from there passes under the tool, not the shaft.
      {"square, tool below, faced", false, 0, upLeft, upRight, &alongX, false, true, true, upRight,
       {-c40, -s40, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempPath in, out;
    if (k.face)
      in.p.append(LineF({0, 12, 0}, {0, 0, 0}));
    else
      Shaft(in.p);
    const std::vector<CFeature> src = in.features();
    ExtendPathEnds(k.first, k.second, nullptr, k.direction, in.p, out.p, k.stopAtAxis, k.closing);
    const std::vector<CFeature> got = out.features();
    const bool turns = k.endThen.x != 0 || k.endThen.y != 0;
    ASSERT_EQ(got.size(), src.size() + (k.start ? 1 : 0) + (k.end ? 1 : 0) + (turns ? 1 : 0));
    if (k.start) {
      const TPt3d s0 = src.front().start();
      EXPECT_TRUE(Near(got.front().start(), TPt3d{s0.x + kD * k.startDir.x, s0.y + kD * k.startDir.y, 0}))
          << got.front().start().x << "," << got.front().start().y;
    }
    if (k.end) {
      const TPt3d e0 = src.back().end();
      const TPt3d knee{e0.x + kD * k.endDir.x, e0.y + kD * k.endDir.y, 0};
      const CFeature& run = got[src.size() + (k.start ? 1 : 0)];
      EXPECT_TRUE(Near(run.start(), e0));
      EXPECT_TRUE(Near(run.end(), knee)) << run.end().x << "," << run.end().y;
      if (turns) {
        EXPECT_TRUE(Near(got.back().start(), knee));
        EXPECT_TRUE(Near(got.back().end(), TPt3d{knee.x + kD * k.endThen.x, knee.y + kD * k.endThen.y, 0}))
            << got.back().end().x << "," << got.back().end().y;
        EXPECT_EQ(got.back().nibble(0), 1) << "a boundary feature, never cut along";
      }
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
