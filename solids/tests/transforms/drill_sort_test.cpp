// The drill-position orders on plain point sets. The expected orders are worked out by hand from
// the patterns: zig-zag rows or columns entered at their nearer end, the greedy nearest
// neighbour from the start corner, the reversal.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solids/transforms/drill_sort.h"

namespace {

// Row-major 3 x 3 grid of spacing 1 from (0, 0): index = 3 y + x.
std::vector<TPt3d> Grid3() {
  std::vector<TPt3d> g;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) g.push_back({double(x), double(y), 0});
  return g;
}

SortRecord Bands(double width, double gap, bool rows, bool maxX, bool maxY) {
  SortRecord r;
  r.method = kSortBands;
  r.bandWidth = width;
  r.gap = gap;
  r.bandAxis = rows;
  r.startMaxX = maxX;
  r.startMaxY = maxY;
  return r;
}

using Order = std::vector<int32_t>;

TEST(DrillSort, BandsRunZigZagFromTheStartCorner) {
  struct Case {
    const char* name;
    SortRecord rec;
    Order want;
  } cases[] = {
      // Rows, from the top right: along the top row leftwards, back along the middle row,
      // out along the bottom row.
      {"rows from max X, max Y", Bands(0.5, 5, true, true, true), {8, 7, 6, 3, 4, 5, 2, 1, 0}},
      {"rows from min X, max Y", Bands(0.5, 5, true, false, true), {6, 7, 8, 5, 4, 3, 0, 1, 2}},
      // Starting at the bottom the search starts from the last band.
      {"rows from min X, min Y", Bands(0.5, 5, true, false, false), {0, 1, 2, 5, 4, 3, 6, 7, 8}},
      {"rows from max X, min Y", Bands(0.5, 5, true, true, false), {2, 1, 0, 3, 4, 5, 8, 7, 6}},
      // Columns (band axis clear), from the top right: down the right column, up the middle.
      {"columns from max X, max Y", Bands(0.5, 5, false, true, true), {8, 5, 2, 1, 4, 7, 6, 3, 0}},
      {"columns from min X, min Y", Bands(0.5, 5, false, false, false), {0, 3, 6, 7, 4, 1, 2, 5, 8}},
      // One band holding everything: ordered by X, from the nearer end of the one run.
      {"one wide band", Bands(10, 5, true, false, false), {0, 3, 6, 1, 4, 7, 2, 5, 8}},
  };
  const std::vector<TPt3d> grid = Grid3();
  for (const Case& c : cases) EXPECT_EQ(BandSortOrder(c.rec, grid), c.want) << c.name;
}

TEST(DrillSort, AFractionOfABandUpToOneHundredthAddsNoBand) {
  // A top point T, two points A and B at y 0.5 and a low point L between them at y 0, all
  // within the gap of 20 of each other. In one band with A and B, L is visited between them; in
  // a band of its own it comes last.
  struct Case {
    const char* name;
    double top, width;
    Order want;
  } cases[] = {
      {"range 2, width 1: exactly two bands", 2, 1, {0, 1, 2, 3}},
      {"range 2, width 0.9: three bands", 2, 0.9, {0, 1, 3, 2}},
      // h = 2.005: the fraction is rounding, L (below the last boundary) joins the last band.
      {"range 2.005, width 1: still two bands", 2.005, 1, {0, 1, 2, 3}},
      {"range 2.005, width 0.99: h = 2.025, three bands", 2.005, 0.99, {0, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    const std::vector<TPt3d> pts{{0, c.top, 0}, {0, 0.5, 0}, {5, 0, 0}, {10, 0.5, 0}};
    EXPECT_EQ(BandSortOrder(Bands(c.width, 20, true, false, true), pts), c.want) << c.name;
  }
}

TEST(DrillSort, AGapWiderThanTheGapDistanceSplitsARowIntoRuns) {
  // Two rows; the top row has a gap of 10 between x = 1 and x = 11.
  const std::vector<TPt3d> pts{{0, 1, 0}, {1, 1, 0}, {11, 1, 0}, {12, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  // Gap 5: the top row is two runs. From min X, max Y: the left run of the top row, then the
  // bottom row (nearer than the far run), then back out to the far run.
  EXPECT_EQ(BandSortOrder(Bands(0.5, 5, true, false, true), pts), (Order{0, 1, 5, 4, 2, 3}));
  // Gap 20: one run per row, the zig-zag of whole rows.
  EXPECT_EQ(BandSortOrder(Bands(0.5, 20, true, false, true), pts), (Order{0, 1, 2, 3, 5, 4}));
}

TEST(DrillSort, EqualPositionsKeepTheirInputOrderInABand) {
  const std::vector<TPt3d> pts{{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(BandSortOrder(Bands(1, 5, true, false, false), pts), (Order{1, 3, 0, 2}));
  // The nearest-neighbour order swaps each choice into its place, so the element it displaces
  // goes behind the others: after 1 and 3 the remaining list is 2, 0.
  EXPECT_EQ(NearestNeighbourOrder(Bands(1, 5, true, false, false), pts), (Order{1, 3, 2, 0}));
}

TEST(DrillSort, NearestNeighbourWalksFromTheCornerAndTiesGoToTheFirstRemaining) {
  SortRecord r;
  r.method = kSortNearest;
  struct Case {
    const char* name;
    bool maxX, maxY;
    std::vector<TPt3d> pts;
    Order want;
  } cases[] = {
      // From (0, 0): (0, 0) itself, then the ties (1, 0) and (0, 1) go to the one first in the
      // remaining list.
      {"grid from min corner", false, false, Grid3(), {0, 1, 2, 5, 4, 3, 6, 7, 8}},
      // From (2, 2): 8, then 5 and 7 tie and 5 comes first; each swap reorders what remains.
      {"grid from max corner", true, true, Grid3(), {8, 5, 2, 1, 4, 3, 6, 7, 0}},
      // The corner is that of the positions' box, not a position: (10, 0) is nearest to (10, 5).
      {"corner of the box", true, true, {{0, 5, 0}, {10, 0, 0}, {9, 4, 0}}, {2, 1, 0}},
      // Z takes no part in the distance.
      {"z ignored", false, false, {{3, 0, 0}, {1, 0, 100}, {2, 0, -100}}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    r.startMaxX = c.maxX;
    r.startMaxY = c.maxY;
    EXPECT_EQ(NearestNeighbourOrder(r, c.pts), c.want) << c.name;
  }
}

TEST(DrillSort, NearestElementOrderLeavesThePlacesBeforeTheStartIndex) {
  std::vector<SortPosition> e{{{5, 5, 0}, 0}, {{3, 0, 0}, 1}, {{1, 0, 0}, 2}, {{2, 0, 0}, 3}};
  NearestElementOrder(1, e, {0, 0, 0});
  EXPECT_EQ(e[0].index, 0);
  EXPECT_EQ(e[1].index, 2);
  EXPECT_EQ(e[2].index, 3);
  EXPECT_EQ(e[3].index, 1);
  NearestElementOrder(7, e, {0, 0, 0});  // past the end: nothing
  NearestElementOrder(-1, e, {9, 9, 0});
  EXPECT_EQ(e[1].index, 2);
}

TEST(DrillSort, ReversingTwiceRestoresTheFirstOrder) {
  std::vector<GeoRef> list{{3, kGeoPoint}, {1, kGeoPoint}, {7, kGeoCircle}, {2, kGeoHole}};
  const std::vector<GeoRef> first = list;
  ReverseOrder(list);
  EXPECT_EQ(list[0], (GeoRef{2, kGeoHole}));
  EXPECT_EQ(list[3], (GeoRef{3, kGeoPoint}));
  ReverseOrder(list);
  EXPECT_EQ(list, first);

  SortRecord r;
  r.method = kSortReverse;
  const Order once = DrillSortOrder(r, Grid3());
  EXPECT_EQ(once, (Order{8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(DrillSort, EveryOrderIsAPermutationOfItsInput) {
  // A scattered set: each method must give every index once.
  std::vector<TPt3d> pts;
  for (int i = 0; i < 40; ++i) pts.push_back({std::fmod(i * 7.3, 5.0), std::fmod(i * 3.1, 4.0), 0});
  for (int32_t method : {kSortBands, kSortNearest, kSortReverse}) {
    for (bool rows : {true, false}) {
      SortRecord r = Bands(0.7, 0.9, rows, rows, !rows);
      r.method = method;
      Order o = DrillSortOrder(r, pts);
      std::sort(o.begin(), o.end());
      Order all(pts.size());
      for (size_t i = 0; i < all.size(); ++i) all[i] = int32_t(i);
      EXPECT_EQ(o, all) << method << " " << rows;
    }
  }
}

TEST(DrillSort, BadRecordsAndPositionsAreRefused) {
  const std::vector<TPt3d> grid = Grid3();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    SortRecord rec;
    std::vector<TPt3d> pts;
    const char* says;
  } cases[] = {
      {"zero width", Bands(0, 5, true, true, true), grid, "band width"},
      {"negative width", Bands(-1, 5, true, true, true), grid, "band width"},
      {"nan width", Bands(nan, 5, true, true, true), grid, "band width"},
      {"negative gap", Bands(1, -0.1, true, true, true), grid, "gap"},
      {"infinite gap", Bands(1, inf, true, true, true), grid, "gap"},
      {"too many bands", Bands(1e-12, 5, true, true, true), {{0, 0, 0}, {0, 1e6, 0}}, "too small"},
      {"nan position", Bands(1, 5, true, true, true), {{0, 0, 0}, {nan, 1, 0}}, "position 1"},
  };
  for (const Case& c : cases) {
    try {
      BandSortOrder(c.rec, c.pts);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
  SortRecord r;
  r.method = 3;
  EXPECT_THROW(DrillSortOrder(r, grid), std::invalid_argument);
  r.method = kSortNearest;
  EXPECT_THROW(DrillSortOrder(r, {{inf, 0, 0}}), std::invalid_argument);
  // Nothing to sort is no error.
  EXPECT_TRUE(BandSortOrder(Bands(1, 5, true, true, true), {}).empty());
}

TEST(DrillSort, DefaultsFollowTheUnits) {
  const SortRecord inch = DefaultSortRecord(false), metric = DefaultSortRecord(true);
  EXPECT_EQ(inch.method, kSortBands);
  EXPECT_EQ(inch.startMaxX, 1);
  EXPECT_EQ(inch.startMaxY, 1);
  EXPECT_EQ(inch.bandAxis, 1);
  // The record is packed: its doubles are read by value.
  const double inchWidth = inch.bandWidth, inchGap = inch.gap;
  const double metricWidth = metric.bandWidth, metricGap = metric.gap;
  EXPECT_EQ(inchWidth, 0.1);
  EXPECT_EQ(inchGap, 0.1);
  EXPECT_EQ(metricWidth, 2.54);
  EXPECT_EQ(metricGap, 2.54);
}

}  // namespace
