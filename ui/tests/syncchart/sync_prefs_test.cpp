// The sync preferences: the readers' defaults and limits, and the dialog that stores each change
// at once.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/items/item_values.h"
#include "ui/syncchart/sync_prefs.h"
#include "ui/tests/support/help_tips_fixture.h"

namespace {

// Checks how the sync preferences get from a four-byte record, or from defaults when there is
// none, to the values the chart uses, and how the dialog writes them. SetUp builds the dialog in a
// test resource file; Store and Stored write and read the raw record beside the production
// readers. The record keeps the typed numbers, and limits are applied only on reading, so the
// tests compare both sides.
class SyncPrefsTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    DitlRecord d;
    // Items count from 1 in the order they are pushed, so the order must match the item constants
    // of CSyncPrefs; the label pushed third is the item 3 hit in the last test.
    d.items.push_back({0, {40, 150, 56, 200}, editText, "5"});
    d.items.push_back({0, {37, 147, 59, 203}, uint8_t(userItem + itemDisable), ""});
    d.items.push_back({0, {40, 20, 56, 140}, statText, "Repeat every"});
    d.items.push_back({0, {40, 210, 56, 260}, statText, "ticks"});
    d.items.push_back({0, {70, 150, 86, 200}, editText, "25"});
    d.items.push_back({0, {67, 147, 89, 203}, uint8_t(userItem + itemDisable), ""});
    d.items.push_back({0, {70, 20, 86, 140}, statText, "Zoom step"});
    d.items.push_back({0, {70, 210, 86, 260}, statText, "%"});
    d.items.push_back({0, {24, 10, 104, 270}, uint8_t(userItem + itemDisable), ""});
    d.items.push_back({0, {8, 14, 24, 200}, statText, "Zoom buttons"});
    AddDialog(kSyncPrefsDialog, Rect{80, 80, 196, 360}, d);
  }
  void Store(int16_t ticks, int16_t percent) {
    const int16_t v[2] = {ticks, percent};
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), v, 4);
    Add("EngV", kSyncPrefsWindow, bytes);
  }
  // Reads the record without the production reader, so defaults and limits cannot hide what was
  // stored. False means that there is no record or that it is shorter than two 16-bit values.
  bool Stored(int16_t* ticks, int16_t* percent) {
    Handle h = nullptr;
    if (GetResFromFile(file_, FourCC("EngV"), kSyncPrefsWindow, true, &h) != noErr || !h) return false;
    if (GetHandleSize(h) < 4) return false;
    std::memcpy(ticks, *h, 2);
    std::memcpy(percent, *h + 2, 2);
    return true;
  }
};

TEST_F(SyncPrefsTest, WithoutARecordTheChartZoomsByAQuarterEveryFiveTicks) {
  int16_t t, p;
  ASSERT_FALSE(Stored(&t, &p));
  EXPECT_DOUBLE_EQ(GetSyncZoomFactor(), 1.25);
  EXPECT_EQ(GetSyncRepeatTicks(), 5);
}

// The factor is 1 + percent / 100, held between 1.01 and 10: 50 gives 1.5, while 900 and 5000 both
// give 10. Ticks below 1 become 1 and have no lower cap than the 16-bit maximum.
TEST_F(SyncPrefsTest, TheReadersHoldTheStoredValuesToWhatTheChartCanUse) {
  struct Case {
    int16_t ticks, percent;
    int16_t wantTicks;
    double wantFactor;
  } cases[] = {
      {12, 50, 12, 1.5}, {1, 1, 1, 1.01}, {0, 0, 1, 1.01}, {-3, -100, 1, 1.01}, {-32768, -250, 1, 1.01},
      {60, 900, 60, 10.0}, {32767, 5000, 32767, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Store(c.ticks, c.percent);
    EXPECT_EQ(GetSyncRepeatTicks(), c.wantTicks);
    EXPECT_DOUBLE_EQ(GetSyncZoomFactor(), c.wantFactor);
    const SyncPrefsRecord r = LoadSyncPrefs();
    EXPECT_EQ(r.repeatTicks, c.ticks) << "the record keeps what was typed";
    EXPECT_EQ(r.zoomPercent, c.percent);
  }
}

TEST_F(SyncPrefsTest, EachChangeOfAFieldIsStoredAtOnceAndClosingStoresNothingMore) {
  ASSERT_TRUE(OpenSyncPrefs());
  CDlog* d = DialogObjectOf(kSyncPrefsWindow);
  ASSERT_NE(d, nullptr);
  char text[64] = {};
  TKGetItemText(kSyncPrefsWindow, CSyncPrefs::kRepeatItem, text);
  EXPECT_STREQ(text, "5");
  TKGetItemText(kSyncPrefsWindow, CSyncPrefs::kZoomItem, text);
  EXPECT_STREQ(text, "25");
  EventRecord e{};
  TKSetItemText(kSyncPrefsWindow, CSyncPrefs::kZoomItem, "-150");
  // The text alone stores nothing; the hit on the item does.
  d->ItemHit(CSyncPrefs::kZoomItem, e);
  int16_t t = 0, p = 0;
  ASSERT_TRUE(Stored(&t, &p));
  EXPECT_EQ(t, 5);
  EXPECT_EQ(p, -150);
  EXPECT_DOUBLE_EQ(GetSyncZoomFactor(), 1.01);
  TKSetItemText(kSyncPrefsWindow, CSyncPrefs::kRepeatItem, "40000");
  d->ItemHit(CSyncPrefs::kRepeatItem, e);
  ASSERT_TRUE(Stored(&t, &p));
  EXPECT_EQ(t, 32767) << "held to the 16-bit range";
  // Another item changes nothing; nor does closing.
  TKSetItemText(kSyncPrefsWindow, CSyncPrefs::kRepeatItem, "9");
  // Item 3 is a label, so the 9 typed into the field must not reach the record, neither now nor on
  // closing.
  d->ItemHit(3, e);
  EXPECT_TRUE(OpenSyncPrefs());
  EXPECT_EQ(DialogObjectOf(kSyncPrefsWindow), d) << "the open one comes forward";
  CloseSlotWindow(kSyncPrefsWindow);
  ASSERT_TRUE(Stored(&t, &p));
  EXPECT_EQ(t, 32767);
  EXPECT_EQ(p, -150);
}

}  // namespace
