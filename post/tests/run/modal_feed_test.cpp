/*
 * Checks a modal feed record made of a kind, a valid flag and a value: when two records count as
 * the same, and how storing, clearing and the part's default kind change or fill it.
 */
#include "post/run/modal_feed.h"

#include <gtest/gtest.h>

namespace {

ModalFeed Feed(int32_t kind, bool valid, double value) { return ModalFeed{kind, valid, value}; }

TEST(ModalFeed, SameNeedsBothValidTheSameKindAndValuesWithinTheTolerance) {
  // A difference of 1e-13 counts as equal and 0.001 does not. The last row holds identical fields,
  // yet two invalid records are never the same.
  const struct {
    ModalFeed a, b;
    bool same;
  } cases[] = {
      {Feed(3, true, 100), Feed(3, true, 100 + 1e-13), true},
      {Feed(3, true, 100), Feed(3, true, 100.001), false},
      {Feed(2, true, 100), Feed(3, true, 100), false},
      {Feed(3, false, 100), Feed(3, true, 100), false},
      {Feed(3, false, 0), Feed(3, false, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ModalFeedSame(c.a, c.b), c.same) << c.a.value << " " << c.b.value;
}

TEST(ModalFeed, StoringTakesThePartsKindWhenTheRecordHasNone) {
  ModalFeed f;
  ModalFeedStore(f, 12.5);  // a mill part
  EXPECT_EQ(f.kind, 3);
  EXPECT_TRUE(f.valid);
  EXPECT_EQ(f.value, 12.5);

  // An explicit kind replaces the 3 already held; storing again under the same kind still updates
  // the value.
  ModalFeedStoreKind(f, 2, 0.2);
  EXPECT_EQ(f.kind, 2);
  EXPECT_EQ(f.value, 0.2);
  ModalFeedStoreKind(f, 2, 0.3);
  EXPECT_EQ(f.value, 0.3);

  ModalFeedClear(f);
  EXPECT_EQ(f.kind, 0);
  EXPECT_FALSE(f.valid);
  EXPECT_EQ(f.value, 0.0);
  // A record without a kind is left as it is.
  ModalFeed odd{0, true, 4.0};
  ModalFeedClear(odd);
  EXPECT_TRUE(odd.valid);
}

TEST(ModalFeed, FeedKindsOfPartOperationAndOutputType) {
  EXPECT_EQ(PartFeedKind(), 3);
  EXPECT_EQ(OpFeedKind(0), PartFeedKind());
  EXPECT_EQ(OpFeedKind(-1), PartFeedKind());
  // The output type is shared state outside any record, so the test leaves it at 0.
  SetOutputFeedRateType(2);
  EXPECT_EQ(GetOutputFeedRateType(), 2);
  SetOutputFeedRateType(0);
  EXPECT_EQ(GetOutputFeedRateType(), 0);
}

}  // namespace
