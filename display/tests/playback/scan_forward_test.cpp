// The scan-forward range dialog over the part's playback preferences, made from the program's
// own dialog resource.
#include "display/playback/scan_forward.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/playback/playback_menu.h"
#include "document/tests/ops_fixture.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace {

// Both counters sit at namespace scope because the hook lambdas in SetUp capture nothing and could
// not reach fixture members.
int gRestarts = 0;
int gFlows = 1;

// Runs the dialog against real resources: SetUp makes the program's file the application resource
// file and swaps in test hooks, and TearDown puts the saved state back. Any dialog a test leaves
// open must go while that file and those hooks are still in place, so TearDown deletes it first.
class ScanForward : public opstest::OpsTest {
 protected:
  void SetUp() override {
    opstest::OpsTest::SetUp();
    gRestarts = 0;
    gFlows = 1;
    OpServiceHooks h;
    // Reads gFlows at each call, so a test can change the count after SetUp, before it makes its
    // dialog.
    h.flowCount = [] { return int32_t(gFlows); };
    SetOpServiceHooks(h);
    PlaybackPrefsHooks p;
    p.restartRenderDisplay = [] { ++gRestarts; };
    SetPlaybackPrefsHooks(p);
    // Operations 1 to 4 have toolpaths; 5 has none.
    for (int16_t op = 1; op <= 5; ++op) MakeOp(op, Info(1, 1), 1, -1, 0, op == 5 ? 0 : 2);
    // Both values are kept before the program file is opened, so that TearDown can restore them.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    // Closing a window by number deletes its object, as the shell's window closer does.
    savedHooks_ = GetToolkitHooks();
    // Starts from a copy of the current hooks, so only the window closer is replaced.
    ToolkitHooks t = savedHooks_;
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
    InstallWindowSlotAccess();
  }
  void TearDown() override {
    // The menu test ends with its dialog open, and this frees it. Where the lookup gives null,
    // delete does nothing.
    delete WindowObjectOf(kScanForwardSlot);
    WindowSlotRec* slot = WindowSlotOf(kScanForwardSlot);
    if (slot && slot->itemRecords) DisposeHandle(slot->itemRecords);
    // Cleared so the slot does not keep a disposed handle into the next test.
    if (slot) slot->itemRecords = nullptr;
    SetToolkitHooks(savedHooks_);
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();  // the dialogs' screen, made at the first dialog
    SetPlaybackPrefsHooks({});
    opstest::OpsTest::TearDown();
  }
  // The buffer starts zeroed, so it reads as an empty string if nothing is written to it.
  static std::string Text(int16_t item) {
    char text[256] = {};
    TKGetItemText(kScanForwardSlot, item, text);
    return text;
  }
  static void Hit(CScanForward& d, int16_t item) {
    EventRecord event{};
    d.ItemHit(item, event);
  }
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
  ToolkitHooks savedHooks_;
};

TEST_F(ScanForward, APartWithoutPrefsGetsTheDefaultRecord) {
  ASSERT_FALSE(PartHas("vcrp", 0));
  // Constructing the dialog is what adds the record: the part has none just before this line and
  // one just after.
  CScanForward d;
  ASSERT_TRUE(PartHas("vcrp", 0));
  const std::string bytes = PartResBytes("vcrp", 0);
  ASSERT_EQ(bytes.size(), kPlaybackPrefsSize);
  PlaybackPrefs p;
  ASSERT_TRUE(DecodePlaybackPrefs(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), p));
  EXPECT_EQ(p.startOp, 1);
  EXPECT_EQ(p.stopOp, 1);
  EXPECT_EQ(p.speed, 1.0);
  ASSERT_TRUE(d.HasWindow()) << "DLOG 418";
  // Item 3 shows startOp and item 6 shows stopOp.
  EXPECT_EQ(Text(3), "1");
  EXPECT_EQ(Text(6), "1");
  EXPECT_EQ(TKGetItemKind(kScanForwardSlot, 3), kTKNumericEditText);
  EXPECT_EQ(TKGetItemKind(kScanForwardSlot, 1), kTKButton);
  EXPECT_TRUE(TKIsItemEnabled(kScanForwardSlot, 3));
  EXPECT_TRUE(TKIsItemEnabled(kScanForwardSlot, 4));
}

TEST_F(ScanForward, ItemsThreeAndFourNeedASingleFlow) {
  gFlows = 2;
  CScanForward d;
  EXPECT_FALSE(TKIsItemEnabled(kScanForwardSlot, 3));
  EXPECT_FALSE(TKIsItemEnabled(kScanForwardSlot, 4));
  EXPECT_TRUE(TKIsItemEnabled(kScanForwardSlot, 6));
}

TEST_F(ScanForward, OKStoresAcceptableNumbersAndRestoresTheOthers) {
  // One row per click on item 1: the texts typed, then the numbers expected in the stored record,
  // the texts expected in the fields afterwards, and the restarts counted. Each field is judged
  // separately, so "3" with "17000" stores 3 and keeps the old 1.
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
    // A nonzero startAtOp selects range mode. With it off, 3 and 1 may stand together and a
    // changed number restarts nothing; with it on, "2" and "2" keeps the first and puts the second
    // back to 1.
    p.startAtOp = c.range ? 1 : 0;
    ASSERT_TRUE(PutPlaybackPrefs(p));
    // Reset after the record is written, so only restarts from the dialog count.
    gRestarts = 0;
    CScanForward d;
    TKSetItemText(kScanForwardSlot, 3, c.first);
    TKSetItemText(kScanForwardSlot, 6, c.second);
    Hit(d, 1);
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second << " " << c.range);
    EXPECT_EQ(Text(3), c.shownFirst);
    EXPECT_EQ(Text(6), c.shownSecond);
    PlaybackPrefs stored;
    ASSERT_TRUE(GetPlaybackPrefs(stored));
    EXPECT_EQ(stored.startOp, c.wantFirst);
    EXPECT_EQ(stored.stopOp, c.wantLast);
    EXPECT_EQ(gRestarts, c.restarts);
    // Item 1 leaves the dialog open. A close here would make the window closer delete an object
    // that lives on the stack.
    EXPECT_EQ(OpenScanForward(), &d);
  }
  auto* d = new CScanForward();  // the window closer deletes it
  TKSetItemText(kScanForwardSlot, 3, "abc");
  Hit(*d, 2);
  EXPECT_EQ(OpenScanForward(), d);  // no number in a field: the click is ignored
  TKSetItemText(kScanForwardSlot, 3, "1");
  // With a number back in the field the click closes the dialog and deletes it, so d must not be
  // dereferenced after this.
  Hit(*d, 2);
  EXPECT_EQ(OpenScanForward(), nullptr);
  EXPECT_EQ(GetWindowOfNumber(kScanForwardSlot), nullptr);
}

// Item 1 of the playback menu opens the dialog in its slot; chosen again, it brings the open one
// forward instead of making a second.
TEST_F(ScanForward, PlaybackMenuItemOneOpensTheDialogOnce) {
  ASSERT_EQ(OpenScanForward(), nullptr);
  DoPlaybackMenu(1);
  CScanForward* d = OpenScanForward();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetWindow(), GetWindowOfNumber(kScanForwardSlot));
  EXPECT_EQ(d->GetResId(), kScanForwardDialog);
  EXPECT_EQ(Text(6), "1");
  // The 3 is typed but not stored, so a second dialog filled from the record would show 1 again.
  TKSetItemText(kScanForwardSlot, 6, "3");
  DoPlaybackMenu(1);
  EXPECT_EQ(OpenScanForward(), d);
  EXPECT_EQ(Text(6), "3") << "the open dialog keeps what it holds";
}

// Every field gets a different value, so two swapped fields would fail the comparison.
TEST_F(ScanForward, RecordCodecRoundTripsAndRefusesShortData) {
  PlaybackPrefs p;
  p.counterFlow = -3;
  p.stopOp = 1234;
  p.stopAtOp = 7;
  p.speed = 2.5;
  p.startOp = 321;
  p.startAtOp = 1;
  // Nonzero on purpose: zeros in the buffer then show that the encoder ignores this field.
  p.reserved = -77;
  uint8_t buf[kPlaybackPrefsSize];
  EncodePlaybackPrefs(p, buf);
  // 321 is 0x141, so 0x41 at offset 14 shows that the low byte comes first.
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
  // The OR is zero only if all four bytes are zero.
  EXPECT_EQ(buf[17] | buf[18] | buf[19] | buf[20], 0);
  EXPECT_FALSE(DecodePlaybackPrefs(buf, sizeof buf - 1, q));
}

}  // namespace
