#include "pathdata/readers/readers_reverse.h"

#include <gtest/gtest.h>

#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

using ReverseReaderTest = PathFixture;

// A path reader that counts the prev calls of itself and of its clones.
class PrevCountingReader : public CPathReader {
 public:
  PrevCountingReader(CPath* p, int32_t first, int32_t last, int* count) : CPathReader(p, first, last), count_(count) {}
  void prev() override {
    ++*count_;
    CPathReader::prev();
  }
  CLoopReader* clone() override { return new PrevCountingReader(*this); }

 private:
  int* count_;
};

TEST_F(ReverseReaderTest, DeliversInEitherOrderThenEnds) {
  AddLines(3);
  struct Case {
    bool reversed;
    std::vector<int32_t> order;
  };
  for (const Case& c : {Case{true, {2, 1, 0}}, Case{false, {0, 1, 2}}}) {
    SCOPED_TRACE(c.reversed);
    CPathReader src(&path_);
    CReverseReader r(src, c.reversed);
    std::vector<CFeature> got;
    EXPECT_EQ(Indices(r, &got), c.order);
    ASSERT_EQ(got.size(), 3u);
    for (size_t k = 0; k < got.size(); ++k) {
      const double i = c.order[k];
      const TPt3d a{i, 0, 0}, b{i + 1, 0, 0};
      EXPECT_EQ(got[k].start(), c.reversed ? b : a);
      EXPECT_EQ(got[k].end(), c.reversed ? a : b);
      EXPECT_EQ(+got[k].u.std_feat.ref.slot, 100 + c.order[k]);
    }
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.index(), c.order[0]);  // wrapped onto the element it started with
    EXPECT_EQ(r.first(), c.order[0]);
    EXPECT_EQ(r.last(), c.order[2]);
    // The wrapper read a clone: the caller's reader has not moved.
    EXPECT_EQ(src.index(), 0);
  }
}

TEST_F(ReverseReaderTest, EmptySourceNeverMovesBackAndSingleElementComesOnce) {
  int prevs = 0;
  PrevCountingReader empty(&path_, 0, -1, &prevs);
  ASSERT_TRUE(empty.at_end());
  CReverseReader r(empty, true);
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(prevs, 0);

  path_.append(Arc({0, 0, 0}, 2, 0, 90, 1));
  CPathReader one(&path_);
  CReverseReader r1(one, true);
  std::vector<CFeature> got;
  EXPECT_EQ(Indices(r1, &got), (std::vector<int32_t>{0}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(+got[0].u.std_feat.feat_type.acircle.direction, 0);  // the arc runs clockwise now
  EXPECT_NEAR(got[0].start().y, 2, 1e-12);
  EXPECT_NEAR(got[0].end().x, 2, 1e-12);
}

TEST_F(ReverseReaderTest, PrevGoesTheOtherWayWithoutEnding) {
  AddLines(4);
  CPathReader src(&path_);
  CReverseReader r(src, true);
  EXPECT_EQ(r.index(), 3);
  r.prev();  // forwards in the source: wraps to 0
  EXPECT_EQ(r.index(), 0);
  EXPECT_FALSE(r.at_end());
  EXPECT_TRUE(r.seek(2));
  EXPECT_EQ(r.index(), 2);
  std::unique_ptr<CLoopReader> c(r.clone());
  c->next();
  EXPECT_EQ(c->index(), 1);
  EXPECT_EQ(r.index(), 2);
}

using CompositeReaderTest = PathFixture;

TEST_F(CompositeReaderTest, WrappedRangeReadsTailOfLoopThenHead) {
  AddLines(10);
  CPathReader head(&path_, 7, 9), tail(&path_, 0, 2);
  CCompositeReader r(head, tail);
  EXPECT_EQ(r.first(), 7);
  EXPECT_EQ(r.last(), 2);
  EXPECT_EQ(Indices(r), (std::vector<int32_t>{7, 8, 9, 0, 1, 2}));
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.index(), 7);
  // prev from the first element goes to the tail's last, and on back through both.
  r.reset();
  std::vector<int32_t> back;
  for (int k = 0; k < 7; ++k) {
    r.prev();
    back.push_back(r.index());
  }
  EXPECT_EQ(back, (std::vector<int32_t>{2, 1, 0, 9, 8, 7, 2}));
  EXPECT_FALSE(r.at_end());
  // seek finds either source; an index neither holds changes nothing.
  EXPECT_TRUE(r.seek(1));
  EXPECT_EQ(r.index(), 1);
  EXPECT_TRUE(r.seek(8));
  EXPECT_EQ(r.index(), 8);
  EXPECT_FALSE(r.seek(5));
  EXPECT_EQ(r.index(), 8);
}

TEST_F(CompositeReaderTest, EmptyHeadOrTail) {
  AddLines(6);
  struct Case {
    int32_t h0, h1, t0, t1;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {3, 5, 1, 0, {3, 4, 5}},  // empty tail (last below first): the head alone
      {1, 0, 1, 2, {1, 2}},     // empty head: starts in the tail
      {1, 0, 1, 0, {}},         // both empty: at its end at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h0 << ".." << c.h1 << " + " << c.t0 << ".." << c.t1);
    CPathReader head(&path_, c.h0, c.h1), tail(&path_, c.t0, c.t1);
    CCompositeReader r(head, tail);
    EXPECT_EQ(Indices(r), c.order);
    EXPECT_TRUE(r.at_end());
    if (!c.order.empty()) {
      EXPECT_EQ(r.index(), c.order[0]);
      r.reset();
      r.prev();
      EXPECT_EQ(r.index(), c.order.back());
    }
  }
}

TEST_F(CompositeReaderTest, BoxIsTheUnionOfBothSources) {
  Add({Line({0, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {2, 1, 0}), Line({-5, 3, 2}, {-4, 3, 2})});
  CPathReader head(&path_, 0, 1), tail(&path_, 2, 2);
  CCompositeReader r(head, tail);
  CBox3d box;
  ASSERT_TRUE(r.bbox(box));
  EXPECT_NEAR(box.min.x, -5, 1e-3);
  EXPECT_NEAR(box.max.x, 2, 1e-3);
  EXPECT_NEAR(box.max.y, 3, 1e-3);
  EXPECT_NEAR(box.max.z, 2, 1e-3);
  CBox3d flat;
  ASSERT_TRUE(r.bbox_2d(flat));
  EXPECT_NEAR(flat.min.x, -5, 1e-3);
  EXPECT_NEAR(flat.min.y, 0, 1e-3);
}

}  // namespace
