// Outline chains from neutral edge lists built here: how neighbouring lines are joined (left,
// trimmed to their crossing, met at a midpoint or bridged), which are reversed, and how each
// chain closes into one shape. The expected points are worked out by hand from the lines and
// the part's geometric tolerance g.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/neutral.h"
#include "solids/selection/spun_outline.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using solidtest::SolidTableTest;

struct Seg {
  TPt3d a, b;
  int chain = 0;
};

class SpunOutlineTest : public SolidTableTest {
 protected:
  // The list of line edges (part units given, metres stored), linked in order.
  std::unique_ptr<CUiEdge> List(const std::vector<Seg>& segs) const {
    const double u = ModellerToFactor();
    std::unique_ptr<CUiEdge> head;
    std::unique_ptr<CUiEdge>* tail = &head;
    int key = 1;
    for (const Seg& s : segs) {
      auto e = std::make_unique<CUiEdge>(key++);
      e->chain = s.chain;
      e->set_curve(std::make_unique<CUiLine>(CBiPoint(s.a.x * u, s.a.y * u, s.a.z * u),
                                             CBiVector((s.b.x - s.a.x) * u, (s.b.y - s.a.y) * u, (s.b.z - s.a.z) * u)));
      *tail = std::move(e);
      tail = &(*tail)->next;
    }
    return head;
  }
  // The elements of each shape of the region.
  std::vector<std::vector<CFeature>> Shapes(const std::vector<Seg>& segs) {
    region_.reset(1, 0);
    auto list = List(segs);
    EdgeListToRegion(list.get(), region_, 1, 1, PathBufParams(1, 1, 1, xAccuracy, 2.6e-7));
    std::vector<std::vector<CFeature>> out;
    for (const CPathShape& s : region_.shapes()) {
      out.emplace_back();
      for (int32_t i = s.first; i <= s.last; ++i) {
        CFeature f;
        region_.path()->get(i, f);
        out.back().push_back(f);
      }
    }
    return out;
  }
  static void ExpectPt(const TPt3d& got, const TPt3d& want, double eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
  }
  CPathRgn region_;
};

// Each row: a first line from (0, 0) to (1, 0) and a second line; what the second starts at
// after the join, where the first ends, and whether a bridging line lies between them.
TEST_F(SpunOutlineTest, NeighbouringLinesAreLeftTrimmedMetOrBridged) {
  const double g = xAccuracy, c = g * 0.0002;
  struct Row {
    const char* name;
    Seg second;
    TPt3d firstEnd, secondStart;
    bool bridge;
  } rows[] = {
      {"ends within g / 5000", {{1 + 0.5 * c, 0.5 * c, 0}, {1, 1, 0}}, {1, 0, 0}, {1 + 0.5 * c, 0.5 * c, 0}, false},
      {"crossing in bounds", {{1, 0.5 * g, 0}, {1, 1, 0}}, {1, 0, 0}, {1, 0, 0}, false},
      // Crossing 30 g before the second line's start: out of its bounds.
      {"no crossing, within g: the midpoint", {{1 + 0.5 * g, 0.3 * g, 0}, {2, 0.3 * g + 0.01, 0}},
       {1 + 0.25 * g, 0.15 * g, 0}, {1 + 0.25 * g, 0.15 * g, 0}, false},
      {"more than g apart, crossing out of bounds", {{1, 0.1, 0}, {1, 1, 0}}, {1, 0, 0}, {1, 0.1, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto shapes = Shapes({{{0, 0, 0}, {1, 0, 0}}, row.second, {{row.second.b}, {0, 3, 0}}});
    ASSERT_EQ(shapes.size(), 1u);
    const auto& s = shapes[0];
    ASSERT_GE(s.size(), 4u);
    ExpectPt(s[0].start(), {0, 0, 0}, 1e-12);
    ExpectPt(s[0].end(), row.firstEnd, 1e-12);
    size_t i = 1;
    if (row.bridge) {
      EXPECT_EQ(int32_t(s[1].type), kFeatLine);
      ExpectPt(s[1].start(), row.firstEnd, 1e-12);
      ExpectPt(s[1].end(), row.secondStart, 1e-12);
      i = 2;
    }
    ExpectPt(s[i].start(), row.secondStart, 1e-12);
    ExpectPt(s[i].end(), row.second.b, 1e-12);
    // The chain is closed: its last element ends where the first starts.
    ExpectPt(s.back().end(), {0, 0, 0}, 1e-12);
    EXPECT_EQ(s.size(), row.bridge ? 5u : 4u);  // the lines, a bridge, and the closing line
  }
}

// A next line that runs backwards (its end touches the first line's end) is reversed; the
// first line of a chain is reversed when its start touches the second's start.
TEST_F(SpunOutlineTest, LinesRunningBackwardsAreTurnedRound) {
  auto shapes = Shapes({{{0, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {1, 0, 0}}});
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(shapes[0].size(), 3u);
  ExpectPt(shapes[0][1].start(), {1, 0, 0}, 1e-12);
  ExpectPt(shapes[0][1].end(), {2, 1, 0}, 1e-12);
  ExpectPt(shapes[0][2].start(), {2, 1, 0}, 1e-12);  // the closing line
  ExpectPt(shapes[0][2].end(), {0, 0, 0}, 1e-12);

  shapes = Shapes({{{1, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(shapes[0].size(), 3u);
  ExpectPt(shapes[0][0].start(), {0, 0, 0}, 1e-12);
  ExpectPt(shapes[0][0].end(), {1, 0, 0}, 1e-12);
  ExpectPt(shapes[0][2].end(), {0, 0, 0}, 1e-12);
}

// One shape per chain number, in list order; references (edge id, 13); a chain that closes
// on itself gets no closing line.
TEST_F(SpunOutlineTest, EachChainNumberIsOneShape) {
  auto shapes = Shapes({{{0, 0, 0}, {2, 0, 0}, 4},
                              {{2, 0, 0}, {2, 1, 0}, 4},
                              {{2, 1, 0}, {0, 0, 0}, 4},
                              {{10, 0, 0}, {12, 0, 0}, 2},
                              {{12, 0, 0}, {12, 2, 0}, 2},
                              {{12, 2, 0}, {10, 2, 0}, 2}});
  ASSERT_EQ(shapes.size(), 2u);
  ASSERT_EQ(shapes[0].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(int32_t(shapes[0][i].ref()->slot), int32_t(i + 1));
    EXPECT_EQ(int32_t(shapes[0][i].ref()->type), 13);
  }
  ASSERT_EQ(shapes[1].size(), 4u);
  ExpectPt(shapes[1][3].start(), {10, 2, 0}, 1e-12);
  ExpectPt(shapes[1][3].end(), {10, 0, 0}, 1e-12);
  EXPECT_EQ(int32_t(shapes[1][0].ref()->slot), 4);
}

// An edge that converts to nothing is skipped; the gap is bridged. An empty list: no shape.
TEST_F(SpunOutlineTest, UnconvertibleEdgesLeaveAGapThatIsBridged) {
  region_.reset(1, 0);
  auto list = List({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}});
  list->next->curve.refer(nullptr);  // the second edge has no curve
  EdgeListToRegion(list.get(), region_, 1, 1, PathBufParams(1, 1, 1, xAccuracy, 2.6e-7));
  ASSERT_EQ(region_.shape_count(), 1);
  const CPathShape& s = region_.shapes()[0];
  ASSERT_EQ(s.last - s.first + 1, 4);
  CFeature f;
  region_.path()->get(s.first + 1, f);
  ExpectPt(f.start(), {1, 0, 0}, 1e-12);
  ExpectPt(f.end(), {1, 1, 0}, 1e-12);

  region_.reset(1, 0);
  EdgeListToRegion(nullptr, region_, 1, 1, PathBufParams(1, 1, 1, xAccuracy, 2.6e-7));
  EXPECT_EQ(region_.shape_count(), 0);
}

TEST(SpunOutlineAlgorithm, OnlyValuesZeroToFiveAreStored) {
  SetSpunOutlineAlgorithm(0);
  EXPECT_EQ(GetSpunOutlineAlgorithm(), 0);
  for (int v : {3, 6, -1, 100}) SetSpunOutlineAlgorithm(v);
  EXPECT_EQ(GetSpunOutlineAlgorithm(), 3);
  SetSpunOutlineAlgorithm(5);
  EXPECT_EQ(GetSpunOutlineAlgorithm(), 5);
  SetSpunOutlineAlgorithm(0);
}

}  // namespace
