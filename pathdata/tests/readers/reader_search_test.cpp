#include "pathdata/readers/reader_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/elements/axis_records.h"
#include "pathdata/leads/island_links.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

class ReaderSearch : public PathFixture {
 protected:
  static CFeature Marker(const char* name) {
    CFeature f;
    MakeMarkerFeature(name, f);
    return f;
  }
  static CFeature Of(int32_t type) {
    CFeature f;
    f.set_type(type);
    return f;
  }
  static CFeature AxisMove() {
    AxisMoveValueList l;
    l.entries.push_back(AxisMoveValue("X", 5, 1));
    CFeature f;
    f.set_axis_move_list(kFeatAxisMove, l);
    return f;
  }
};

TEST_F(ReaderSearch, FirstMotionFromAPosition) {
  // 0 marker, 1 CTOOL, 2 NOTHING, 3 dwell, 4 line, 5 marker, 6 arc, 7 axis move
  Add({Marker("MRK.A"), Control(2), Of(kFeatNothing), Of(kFeatDwell), Line({0, 0, 0}, {1, 0, 0}), Marker("MRK.B"),
       Arc({0, 0, 0}, 1, 0, 90, 1), AxisMove()});
  struct Case {
    int32_t first, last, position, want;
  };
  const Case cases[] = {
      {0, -1, 0, 4}, {0, -1, 4, 4}, {0, -1, 5, 6}, {0, -1, 7, -1},
      {0, -1, 8, -1},  // past the path
      {0, -1, -1, -1},
      {5, 7, 5, 6},    // a range reader from its own first element
      {5, 7, 2, -1},   // a position before the range
      {0, 3, 0, -1},   // the range ends before the first move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " from " << c.position);
    CPathReader r(&path_, c.first, c.last);
    EXPECT_EQ(FindFirstMotion(r, c.position), c.want);
    if (c.want >= 0) {
      CFeature f;
      EXPECT_EQ(r.index(), c.want);
      EXPECT_TRUE(IsPathMotionType(r.current(f).type));
    }
  }
}

TEST_F(ReaderSearch, MarkersOnlyHaveNoMotion) {
  Add({Marker("MRK.A"), Marker("MRK.B"), Marker("MRK.C")});
  CPathReader r(&path_);
  EXPECT_EQ(FindFirstMotion(r, 0), -1);
  EXPECT_TRUE(r.at_end());
}

// Lines 1 long at x 0 to 5, a marker between: the length from an element on is the count of
// lines left; the count measure counts every element read.
TEST_F(ReaderSearch, AccumulatedMeasuresFromAStart) {
  AddLines(3);
  Add({Marker("MRK.A")});
  AddLines(2);
  auto length = [](const CFeature& f) { return IsPathMotionType(f.type) ? f.length() : 0.0; };
  auto count = [](const CFeature&) { return 1.0; };
  struct Case {
    bool byLength;
    double preset;
    int32_t start;
    double want;
  };
  const Case cases[] = {
      {true, 0, 0, 5}, {true, 0, 2, 3}, {true, 0, 3, 2}, {true, 10, 4, 12},
      {false, 0, 1, 5}, {false, 0, 5, 1},
      {true, 7, 6, 7},   // outside the reader: nothing added
      {true, 7, -1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start);
    CPathReader r(&path_);
    ElemAccumulator acc{c.byLength ? std::function<double(const CFeature&)>(length) : count, c.preset};
    EXPECT_NEAR(AccumulateElems(r, acc, c.start), c.want, 1e-12);
    EXPECT_NEAR(acc.total, c.want, 1e-12);
  }
  // The measure from the reader's first element, as the island links take it.
  CPathReader r(&path_);
  r.seek(4);
  EXPECT_NEAR(AccumulateElems(static_cast<CLoopReader&>(r), length), 5, 1e-12);
}

}  // namespace
