// The cut of a contour loop between the profile markers, on a square loop 10 x 10 whose stretches
// are worked out by hand, and the order of the entry and exit moves around a shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/profiles/profile_contour.h"

namespace {

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  f.set_nibble(0, 0, true);
  return f;
}

const TPt3d kCorner[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// The loop counter-clockwise from (0, 0); side i runs from corner i to corner i + 1.
CPath Square(int marked = -1) {
  CPath p;
  p.open(2, -1);
  for (int i = 0; i < 4; ++i) {
    CFeature f = Line(kCorner[i], kCorner[(i + 1) % 4]);
    if (i == marked || marked == 4) f.set_nibble(0, 1, false);
    p.append(f);
  }
  return p;
}

struct Seg {
  TPt3d s, e;
};

class ProfileContour : public ::testing::Test {
 protected:
  void SetUp() override { ResetPathTables(); }
  void TearDown() override { ResetPathTables(); }
};

TEST_F(ProfileContour, TheStretchRunsBetweenTheMarkersTrimmedOrExtendedByTheOffsets) {
  struct Case {
    const char* name;
    double f, g;
    std::vector<Seg> want;
  };
  const std::vector<Case> cases = {
      {"zero offsets: whole first side to whole third side", 0, 0,
       {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}}},
      {"start trimmed by half the side", -5, 0,
       {{{5, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}}},
      {"end trimmed by 4", 0, -4, {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {4, 10, 0}}}},
      {"extended by 2 before and 3 after", 2, 3,
       {{{-2, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}},
        {{10, 0, 0}, {10, 10, 0}},
        {{10, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {-3, 10, 0}}}},
      // The start trimmed by the whole side falls on the corner, as near to the second side's
      // start as to the first side's end: the stretch goes on from the second side.
      {"trimmed 10 at the start, extended 5 at the end", -10, 5,
       {{{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}}, {{0, 10, 0}, {-5, 10, 0}}}},
      {"trimmed 10 at both ends: the second side and the empty start of the third", -10, -10,
       {{{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 10, 0}}}},
  };
  for (const Case& c : cases) {
    CPath shape = Square();
    ASSERT_EQ(ClassifyShape(shape), 1);
    MarkerStretch m;
    m.startFeature = Line(kCorner[0], kCorner[1]);
    m.endFeature = Line(kCorner[2], kCorner[3]);
    m.f = c.f;
    m.g = c.g;
    CPath cut;
    cut.open(2, -1);
    ASSERT_TRUE(CutClosedShape(shape, m, cut)) << c.name;
    std::vector<std::vector<CFeature>> runs = SplitCuttingRuns(cut);
    ASSERT_FALSE(runs.empty()) << c.name;
    std::vector<CFeature>& run = runs.front();
    AddMarkerExtensions(run, c.f, c.g);
    ASSERT_EQ(run.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < run.size(); ++i) {
      EXPECT_NEAR(run[i].start().x, c.want[i].s.x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(run[i].start().y, c.want[i].s.y, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(run[i].end().x, c.want[i].e.x, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(run[i].end().y, c.want[i].e.y, 1e-9) << c.name << " " << i;
    }
    // The rest of the loop is marked and dropped: one run only.
    EXPECT_EQ(runs.size(), 1u) << c.name;
  }
}

TEST_F(ProfileContour, AShapeWithoutACuttingFeatureIsSkippedAndAMarkedOneIsMixed) {
  CPath none = Square(4);
  EXPECT_EQ(ClassifyShape(none), 0);
  CPath mixed = Square(3);
  EXPECT_EQ(ClassifyShape(mixed), 2);
  // The already marked fourth side stays marked: the stretch is sides 0 to 2.
  MarkerStretch m;
  m.startFeature = Line(kCorner[1], kCorner[2]);  // start at side 1 trimmed by 2
  m.endFeature = Line(kCorner[2], kCorner[3]);
  m.f = -2;
  CPath cut;
  cut.open(2, -1);
  ASSERT_TRUE(CutMixedShape(mixed, m, cut));
  std::vector<std::vector<CFeature>> runs = SplitCuttingRuns(cut);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 2u);
  EXPECT_NEAR(runs[0][0].start().y, 2, 1e-9);
  EXPECT_NEAR(runs[0][1].end().x, 0, 1e-9);
}

TEST_F(ProfileContour, EntryAndExitMovesFrameTheShapeInTheirOrder) {
  // Entry and exit features told apart by their start x: E1 1, E2 2, E3 3, X1 11, X2 12, X3 13.
  auto mv = [](double x) { return Line({x, 0, 0}, {x, 1, 0}); };
  CFeature nothing;
  nothing.set_type(kFeatNothing);
  const std::vector<CFeature> shape = {Line({0, 0, 0}, {5, 0, 0})};
  auto describe = [](const std::vector<CFeature>& fs) {
    std::string s;
    for (const CFeature& f : fs) {
      if (!s.empty()) s += ",";
      if (f.type == kFeatCTool) s += std::to_string(f.u.ctool.code);
      else if (f.start().x == 0) s += "S";
      else s += (f.start().x > 10 ? "X" : "E") + std::to_string(int(f.start().x) % 10);
    }
    return s;
  };
  const CFeature e[3] = {mv(1), mv(2), mv(3)}, x[3] = {mv(11), mv(12), mv(13)};
  EXPECT_EQ(describe(FrameEntryExit(shape, e, x, true)), "15,22,11,E2,E3,E1,23,16,S,20,X1,X3,13,X2,21");
  EXPECT_EQ(describe(FrameEntryExit(shape, e, x, false)), "22,11,E2,E3,E1,23,S,20,X1,X3,13,X2,21");
  const CFeature none3[3] = {nothing, nothing, nothing};
  EXPECT_EQ(describe(FrameEntryExit(shape, none3, none3, true)), "11,S,13");
  // With X2 missing, 13 comes before X3.
  const CFeature x13[3] = {mv(11), nothing, mv(13)};
  EXPECT_EQ(describe(FrameEntryExit(shape, none3, x13, true)), "11,S,20,X1,13,X3,21");
}

}  // namespace
