/*
 * Feeds short move sequences to a CRoughBuf and compares the path it stores with text written by
 * Describe, where R is a rapid, L a feed line, and S and E the marks around a stroke. A newly
 * added move is first held as pending, so the tests call sync before they read owned_path, except
 * where reattaching is itself under test. The last test stands apart and checks which tool kinds
 * count as turning inserts.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::Describe;
using V = std::vector<std::string>;

class RoughBufferTest : public roughtest::RoughTest {};

CFeature Mv(int32_t type, TPt3d a, TPt3d b) { return readtest::Move(type, a, b); }

TEST_F(RoughBufferTest, ALeadingRapidIsDroppedUnlessLeadingRapidsAreKept) {
  for (bool keep : {false, true}) {
    CRoughBuf buf;
    buf.keep_leading_rapids = keep;
    // The result of add tells whether the move was taken, so it must equal the flag.
    EXPECT_EQ(buf.add(Mv(kFeatRapid, {0, 0, 0}, {1, 0, 0})), keep);
    buf.add(Mv(kFeatLine, {1, 0, 0}, {1, -1, 0}));
    buf.sync();
    const V expect = keep ? V{"R 0,0>1,0", "L 1,0>1,-1"} : V{"L 1,0>1,-1"};
    EXPECT_EQ(Describe(buf.owned_path()), expect);
  }
}

TEST_F(RoughBufferTest, ARapidAfterTheFirstMoveIsKept) {
  CRoughBuf buf;
  buf.add(Mv(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(buf.add(Mv(kFeatRapid, {1, 0, 0}, {1, 1, 0})));
  buf.sync();
  EXPECT_EQ(Describe(buf.owned_path()), (V{"L 0,0>1,0", "R 1,0>1,1"}));
}

TEST_F(RoughBufferTest, AMoveAwayFromTheLastPointIsLinkedByTwoRapids) {
  struct Case {
    TPt3d start;
    V expect;
  };
  // From above: across at the old height, then down; from below: up first, then across.
  const Case cases[] = {
      {{1, 0.5, 0}, {"L 0,0>2,1", "R 2,1>1,1", "R 1,1>1,0.5", "L 1,0.5>0,0.5"}},
      {{3, 2, 0}, {"L 0,0>2,1", "R 2,1>2,2", "R 2,2>3,2", "L 3,2>0,0.5"}},
      {{2, 0, 0}, {"L 0,0>2,1", "R 2,1>2,0", "L 2,0>0,0.5"}},
      {{2.00004, 1.00004, 0}, {"L 0,0>2,1", "L 2,1>0,0.5"}},
  };
  // The first feed ends at (2,1). A start at (1,0.5) is lower, so the link goes through (1,1);
  // (3,2) is higher, so it goes through (2,2). With x unchanged at (2,0) one rapid is enough, and
  // a gap of 4e-5 on each axis gets no link at all.
  for (const Case& c : cases) {
    CRoughBuf buf;
    buf.add(Mv(kFeatLine, {0, 0, 0}, {2, 1, 0}));
    buf.add(Mv(kFeatLine, c.start, {0, 0.5, 0}));
    buf.sync();
    EXPECT_EQ(Describe(buf.owned_path()), c.expect) << c.start.x << "," << c.start.y;
  }
}

TEST_F(RoughBufferTest, ACircleClosedWithinTheToleranceIsWrittenAsALine) {
  CRoughBuf buf;
  // The sweep is in degrees: 0.002 degrees at radius 1 is a chord of about 3.5e-5.
  CFeature arc = readtest::Arc({0, 0, 0}, 1.0, 0, 0.002, 1);  // ends 3.5e-5 apart
  buf.add(arc);
  ASSERT_TRUE(buf.has_pending());
  const int32_t type = buf.pending().type;
  EXPECT_EQ(type, kFeatLine);
  EXPECT_NEAR(buf.pending().end().y, arc.end().y, 1e-12);
  CRoughBuf open;
  open.add(readtest::Arc({0, 0, 0}, 1.0, 0, 0.01, 1));  // 1.7e-4 apart: stays a circle
  const int32_t openType = open.pending().type;
  EXPECT_EQ(openType, kFeatCircle);
}

TEST_F(RoughBufferTest, FeedMovesAreCollectedForTheStockAndRapidsAreNot) {
  RoughRun run;
  CPath collection;
  ASSERT_TRUE(collection.open(2, -1));
  run.collection = &collection;
  {
    // The run holds only a pointer to the collection, so the collection is declared outside this
    // scope and outlives the buffer.
    CRoughBuf buf(&run);
    buf.add(Mv(kFeatLine, {0, 1, 0}, {2, 1, 0}));
    buf.add(Mv(kFeatLine, {2, 0, 0}, {0, 0, 0}));
    buf.sync();
    // The rapid here is the link the buffer added itself; it belongs in the path but must not
    // reach the collection.
    EXPECT_EQ(Describe(buf.owned_path()), (V{"L 0,1>2,1", "R 2,1>2,0", "L 2,0>0,0"}));
  }
  EXPECT_EQ(Describe(collection), (V{"L 0,1>2,1", "L 2,0>0,0"}));
  collection.close();
}

TEST_F(RoughBufferTest, ReattachingEmptiesNothingAndTakesFreshSettings) {
  CRoughBuf buf;
  buf.add(Mv(kFeatLine, {0, 0, 0}, {1, 0, 0}));
  // No sync comes first: reattaching must itself move the pending line into the owned path, or the
  // line would be lost.
  ReattachRoughBuf(buf);
  EXPECT_FALSE(buf.has_pending());
  EXPECT_EQ(Describe(buf.owned_path()), (V{"L 0,0>1,0"}));
  EXPECT_EQ(buf.params().Tolerance, UnitTolerance());
}

TEST_F(RoughBufferTest, AStrokeLeftByAnExceptionIsClosed) {
  CRoughBuf buf;
  try {
    // Unwinding destroys the guard before the handler runs, so E has to land behind the line.
    StrokeMarkerGuard stroke(buf);
    buf.add(Mv(kFeatLine, {0, 0, 0}, {1, 0, 0}));
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  buf.sync();
  EXPECT_EQ(Describe(buf.owned_path()), (V{"S", "L 0,0>1,0", "E"}));

  // Ended by hand, the guard writes nothing more when it goes.
  CRoughBuf done;
  {
    StrokeMarkerGuard stroke(done);
    done.add(Mv(kFeatLine, {1, 0, 0}, {1, 1, 0}));
    stroke.end();
    // A second end mark from the guard's destructor would show up after this rapid.
    done.add(Mv(kFeatRapid, {1, 1, 0}, {1, 2, 0}));
  }
  done.sync();
  EXPECT_EQ(Describe(done.owned_path()), (V{"S", "L 1,0>1,1", "E", "R 1,1>1,2"}));
}

TEST(TurningInsertKindTest, GrooveCutOffThreadAndUtilityToolsAreNotTurningInserts) {
  for (int32_t kind = 0; kind <= 17; ++kind) {
    const bool other = kind == 10 || kind == 11 || kind == 12 || kind == 13 || kind == 16;
    EXPECT_EQ(IsTurningInsertKind(kind), !other) << kind;
  }
}

}  // namespace
