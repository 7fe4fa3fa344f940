#include <gtest/gtest.h>

#include "display/playback/playback_tables.h"

namespace {

bool IsIdentity(const trMatrix& m) {
  trMatrix id;
  GetIdentityMatrix(id);
  if (m.cls != id.cls) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[r][c] != id.m[r][c]) return false;
  return true;
}

TEST(PlaybackTables, EveryFlowStartsInItsFirstStateAndResetRestoresIt) {
  PlaybackTables& t = GetPlaybackTables();
  // Disturb one entry of each table, as a playback run does.
  t.flows[31].c = 7;
  t.flows[0].a = 3;
  t.placements[5].matrix.m[0][3] = 12.5;
  t.placements[5].matrix.cls = kMatTranslate;
  t.words[9] = 4;
  t.boxes[2].AddPoint({1, 2, 3});
  ResetPlaybackTables();
  for (int32_t i = 0; i < kPlaybackFlows; ++i) {
    SCOPED_TRACE(i);
    const PlaybackFlowRec& f = t.flows[i];
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.b, 0);
    EXPECT_EQ(f.c, 1);
    EXPECT_EQ(f.d, 0);
    EXPECT_EQ(f.e, 1);
    EXPECT_EQ(t.placements[i].a, 0);
    EXPECT_EQ(t.placements[i].c, 0);
    EXPECT_TRUE(IsIdentity(t.placements[i].matrix));
    EXPECT_EQ(t.words[i], 0);
    EXPECT_EQ(t.boxes[i].min.x, 0.0);
    EXPECT_EQ(t.boxes[i].max.z, 0.0);
  }
}

TEST(PlaybackTables, MachinesOfMoreThan32FlowsDoNotFit) {
  const struct {
    int32_t flows;
    bool fits;
  } cases[] = {{0, true}, {1, true}, {32, true}, {33, false}, {-1, false}};
  for (const auto& c : cases) EXPECT_EQ(PlaybackFlowsFit(c.flows), c.fits) << c.flows;
}

TEST(RasterAndCutPartTables, HaveTheirSizesStepsAndNullEntries) {
  RasterSlots& r = GetRasterSlots();
  EXPECT_EQ(r.small.count, 32);
  EXPECT_EQ(r.small.growth, 32);
  EXPECT_EQ(r.large.count, 64);
  EXPECT_EQ(r.large.growth, 64);
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(r.large.data[i], nullptr);

  CutPartRenderTables& c = GetCutPartRenderTables();
  EXPECT_EQ(c.bytes.count, 32);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(c.bytes.data[i], 0);
  for (auto& a : c.ptr32) {
    EXPECT_EQ(a.count, 32);
    EXPECT_EQ(a.growth, 32);
    EXPECT_EQ(a.data[31], nullptr);
  }
  for (auto& a : c.ptr64) {
    EXPECT_EQ(a.count, 64);
    EXPECT_EQ(a.growth, 64);
    EXPECT_EQ(a.data[63], nullptr);
  }
  EXPECT_FALSE(c.boxes[0].IsEmpty());  // zero box, not the empty box
}

}  // namespace

TEST(ToolCacheKeys, StartAsNewKeys) {
  const auto& keys = GetToolCacheKeys();
  ASSERT_EQ(keys.size(), 32u);
  for (const CSKey& k : keys) {
    EXPECT_EQ(k.by_matrix, 0);
    EXPECT_EQ(k.cs, 0);
    EXPECT_EQ(k.workpiece, 0);
    EXPECT_TRUE(EqualMatrix(k.matrix, trMatrix{}));
  }
  EXPECT_TRUE(keys[0].equals(keys[31]));
}
