// The pocket engine's work records and their arrays, the progress level, the boundary buffers and
// the engine's process-wide switches.
#include <gtest/gtest.h>

#include <stdexcept>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "platform/util.h"
#include "toolpaths/pocket/boundary_buffers.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/work_records.h"

namespace {

CFeature Segment(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

TEST(PocketWorkRecords, ArraysStartWithTheirCountAndDefaultElements) {
  struct Case {
    int32_t n, growth, capacity;
  };
  // The capacity is the count rounded up to a multiple of the growth: 17 by 16 gives 32, and 5 by
  // 3 gives 6. A growth of zero or less counts as 16, and a count of zero or less allocates no
  // block.
  const Case cases[] = {{0, 16, 0}, {-3, 16, 0}, {1, 0, 16}, {16, -1, 16}, {17, 16, 32}, {40, 16, 64}, {5, 3, 6}};
  for (const Case& c : cases) {
    RecordArray<WalkFrame> a = MakeRecordArray<WalkFrame>(c.n, c.growth);
    EXPECT_EQ(a.capacity, c.capacity) << c.n << " " << c.growth;
    EXPECT_EQ(a.count, c.n > 0 ? c.n : 0);
    EXPECT_EQ(a.block == nullptr, c.n <= 0);
    for (int32_t i = 0; i < a.count; ++i) {
      // These defaults are not zero, so zeroed memory would not do: the elements have to be
      // constructed.
      EXPECT_EQ(a[i].crossing_target, -1);
      EXPECT_EQ(a[i].emitting, 1);
      EXPECT_EQ(int32_t(a[i].current_feature.type), kFeatNothing);
      EXPECT_EQ(int32_t(a[i].next_split.type), kFeatNothing);
    }
  }
}

TEST(PocketWorkRecords, GrowingKeepsTheElementsAndTheirFeatures) {
  // Two records at a growth of 2 fill the block exactly, so the insertion below must move them to
  // one of capacity 4.
  RecordArray<WalkRecord> a = MakeRecordArray<WalkRecord>(2, 2);
  a[0].group = 7;
  a[0].entry = Segment({0, 0, 0}, {3, 4, 0});
  a[1].best_feature = 12;
  WalkRecord added;
  added.child = 5;
  added.candidate = Segment({1, 1, 0}, {2, 2, 0});
  InsertRecords(a, 1, 1, &added);  // needs a new block
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.capacity, 4);
  EXPECT_EQ(a[0].group, 7);
  EXPECT_EQ(int32_t(a[0].entry.type), kFeatLine);
  EXPECT_DOUBLE_EQ(a[0].entry.end().y, 4);
  EXPECT_EQ(a[1].child, 5);
  EXPECT_EQ(int32_t(a[1].candidate.type), kFeatLine);
  // The old record 1 has moved up to make room for the added one.
  EXPECT_EQ(a[2].best_feature, 12);
  EXPECT_EQ(LastRecord(a).best_feature, 12);
  // This record never had an entry. Finding none here shows that the move did not leave it a
  // neighbour's feature.
  EXPECT_EQ(int32_t(a[2].entry.type), kFeatNothing);

  RecordArray<VisitFrame> v = MakeRecordArray<VisitFrame>(1, 16);
  EXPECT_EQ(int32_t(v[0].feature.type), kFeatNothing);
  EXPECT_EQ(v[0].chosen_child, -1);
}

TEST(PocketProgressLevel, PushesOneLevelWithItsTitleAndPopsItAlsoOnAnException) {
  CUtProgress progress(10);
  // Depths are compared with this starting value, so the test does not depend on how many levels a
  // new progress object holds.
  const int32_t depth = progress.depth();
  {
    const CUtString title("Pocket level");
    ProgressLevel level(&progress, 0.5, &title);
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(progress.depth(), depth + 1);
    EXPECT_EQ(progress.title().str(), "Pocket level");
    // A level without a title leaves the enclosing level's title showing.
    ProgressLevel untitled(&progress, 0.25);
    EXPECT_EQ(progress.depth(), depth + 2);
    EXPECT_EQ(progress.title().str(), "Pocket level");
  }
  EXPECT_EQ(progress.depth(), depth);
  try {
    ProgressLevel level(&progress, 0.5);
    // The throw leaves the block without any explicit pop, so only the level's destructor can
    // bring the depth back.
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(progress.depth(), depth);
  // A null progress is accepted: the level then counts nothing pushed.
  ProgressLevel none(nullptr, 0.5);
  EXPECT_EQ(none.count(), 0);
}

class PocketBoundaryBuffers : public ::testing::Test {
 protected:
  void SetUp() override { ResetPathTables(); }
  void TearDown() override { ResetPathTables(); }
};

TEST_F(PocketBoundaryBuffers, RenewsOnlyTheSlotsAskedFor) {
  BoundaryBuffers empty;
  for (auto& slot : empty.slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(empty.extra, nullptr);

  // The first four flags stand for slots 0 to 3 and the fifth for the extra set. Slot 4 has no
  // flag of its own and is made here as well.
  BoundaryBuffers b(false, true, false, true, false);
  EXPECT_EQ(b.slots[0], nullptr);
  ASSERT_NE(b.slots[1], nullptr);
  EXPECT_EQ(b.slots[2], nullptr);
  ASSERT_NE(b.slots[3], nullptr);
  ASSERT_NE(b.slots[4], nullptr);
  EXPECT_EQ(b.extra, nullptr);
  EXPECT_TRUE(b.slots[1]->path.is_open());
  EXPECT_EQ(b.slots[3]->count(), 0);

  // A renewed slot is a new empty set: what the builder put there is gone.
  AppendDefaultRegion(b.slots[1]->shapes);
  b.slots[1]->path.append(Segment({0, 0, 0}, {1, 0, 0}));
  // The address is kept to show that a slot not asked for stays the same object and is not merely
  // an equal one.
  trPockShapes* old3 = b.slots[3].get();
  RenewPathBuffers(b, false, true, false, false, true);
  EXPECT_EQ(b.slots[1]->count(), 0);
  EXPECT_EQ(b.slots[1]->path.count(), 0);
  EXPECT_EQ(b.slots[3].get(), old3);
  ASSERT_NE(b.extra, nullptr);
  EXPECT_EQ(b.extra->shape_count(), 0);
}

TEST(PocketEngineState, FootprintFlagHandsBackThePreviousValue) {
  uint8_t saved = 9;
  // The call writes the old value into its first argument before the new one counts, so calls can
  // be nested and undone in reverse order. The 9 is neither flag value, so a variable left
  // unwritten would show.
  SetFootprintFlag(saved, 1);
  const uint8_t before = saved;
  EXPECT_EQ(GetFootprintFlag(), 1);
  uint8_t inner = 9;
  SetFootprintFlag(inner, 0);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(GetFootprintFlag(), 0);
  SetFootprintFlag(inner, before);  // restore what the test found
  EXPECT_EQ(inner, 0);
}

}  // namespace
