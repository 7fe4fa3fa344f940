// The scan-forward range dialog over the part's playback preferences.
#include "display/playback/scan_forward.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/tests/ops_fixture.h"

namespace {

int gRestarts = 0;
int gFlows = 1;

class ScanForward : public opstest::OpsTest {
 protected:
  void SetUp() override {
    opstest::OpsTest::SetUp();
    gRestarts = 0;
    gFlows = 1;
    OpServiceHooks h;
    h.flowCount = [] { return int32_t(gFlows); };
    SetOpServiceHooks(h);
    PlaybackPrefsHooks p;
    p.restartRenderDisplay = [] { ++gRestarts; };
    SetPlaybackPrefsHooks(p);
    // Operations 1 to 4 have toolpaths; 5 has none.
    for (int16_t op = 1; op <= 5; ++op) MakeOp(op, Info(1, 1), 1, -1, 0, op == 5 ? 0 : 2);
  }
  void TearDown() override {
    SetPlaybackPrefsHooks({});
    opstest::OpsTest::TearDown();
  }
};

TEST_F(ScanForward, APartWithoutPrefsGetsTheDefaultRecord) {
  ASSERT_FALSE(PartHas("vcrp", 0));
  CScanForward d;
  ASSERT_TRUE(PartHas("vcrp", 0));
  const std::string bytes = PartResBytes("vcrp", 0);
  ASSERT_EQ(bytes.size(), kPlaybackPrefsSize);
  PlaybackPrefs p;
  ASSERT_TRUE(DecodePlaybackPrefs(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), p));
  EXPECT_EQ(p.startOp, 1);
  EXPECT_EQ(p.stopOp, 1);
  EXPECT_EQ(p.speed, 1.0);
  EXPECT_EQ(d.item(3).text, "1");
  EXPECT_EQ(d.item(6).text, "1");
  EXPECT_EQ(d.item(3).kind, CScanForward::kNumericField);
  EXPECT_EQ(d.item(1).kind, CScanForward::kButton);
  EXPECT_TRUE(d.item(3).enabled);
  EXPECT_TRUE(d.item(4).enabled);
}

TEST_F(ScanForward, ItemsThreeAndFourNeedASingleFlow) {
  gFlows = 2;
  CScanForward d;
  EXPECT_FALSE(d.item(3).enabled);
  EXPECT_FALSE(d.item(4).enabled);
  EXPECT_TRUE(d.item(6).enabled);
}

TEST_F(ScanForward, OKStoresAcceptableNumbersAndRestoresTheOthers) {
  struct Case {
    const char* first;
    const char* second;
    bool range;
    int16_t wantFirst, wantLast;
    const char* shownFirst;
    const char* shownSecond;
    int restarts;
  } cases[] = {
      {"2", "3", false, 2, 3, "2", "3", 0},
      {"0", "3", false, 1, 3, "1", "3", 0},      // 0 restores the stored number
      {"16000", "4", false, 1, 4, "1", "4", 0},  // as does 16000
      {"5", "2", false, 1, 2, "1", "2", 0},      // an operation without a toolpath
      {"2", "2", true, 2, 1, "2", "1", 0},       // range mode: the second must come later
      {"2", "4", true, 2, 4, "2", "4", 1},       // a changed range restarts the playback
      {"3", "17000", false, 3, 1, "3", "1", 0},
  };
  for (const Case& c : cases) {
    PlaybackPrefs p;
    p.startAtOp = c.range ? 1 : 0;
    ASSERT_TRUE(PutPlaybackPrefs(p));
    gRestarts = 0;
    CScanForward d;
    d.set_item_text(3, c.first);
    d.set_item_text(6, c.second);
    d.ItemHit(1);
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " " << c.range);
    EXPECT_EQ(d.item(3).text, c.shownFirst);
    EXPECT_EQ(d.item(6).text, c.shownSecond);
    PlaybackPrefs stored;
    ASSERT_TRUE(GetPlaybackPrefs(stored));
    EXPECT_EQ(stored.startOp, c.wantFirst);
    EXPECT_EQ(stored.stopOp, c.wantLast);
    EXPECT_EQ(gRestarts, c.restarts);
    EXPECT_TRUE(d.is_open());
  }
  CScanForward d;
  d.set_item_text(3, "abc");
  d.ItemHit(2);
  EXPECT_TRUE(d.is_open());  // no number in a field: the click is ignored
  d.set_item_text(3, "1");
  d.ItemHit(2);
  EXPECT_FALSE(d.is_open());
}

TEST_F(ScanForward, RecordCodecRoundTripsAndRefusesShortData) {
  PlaybackPrefs p;
  p.counterFlow = -3;
  p.stopOp = 1234;
  p.stopAtOp = 7;
  p.speed = 2.5;
  p.startOp = 321;
  p.startAtOp = 1;
  p.reserved = -77;
  uint8_t buf[kPlaybackPrefsSize];
  EncodePlaybackPrefs(p, buf);
  EXPECT_EQ(buf[14], 321 & 0xff);
  EXPECT_EQ(buf[16], 1);
  PlaybackPrefs q;
  ASSERT_TRUE(DecodePlaybackPrefs(buf, sizeof buf, q));
  EXPECT_EQ(q.counterFlow, p.counterFlow);
  EXPECT_EQ(q.stopOp, p.stopOp);
  EXPECT_EQ(q.stopAtOp, p.stopAtOp);
  EXPECT_EQ(q.speed, p.speed);
  EXPECT_EQ(q.startOp, p.startOp);
  EXPECT_EQ(q.startAtOp, p.startAtOp);
  EXPECT_EQ(q.reserved, 0);  // written as zeros, never read
  EXPECT_EQ(buf[17] | buf[18] | buf[19] | buf[20], 0);
  EXPECT_FALSE(DecodePlaybackPrefs(buf, sizeof buf - 1, q));
}

}  // namespace
