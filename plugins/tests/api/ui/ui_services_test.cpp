// The plug-ins' windows in the window table, the shared handle map (also from other threads),
// alerts through the message-box log, balloon-help notifications, the progress object and the
// number formatting of the dialogs.
#include "plugins/api/ui/ui_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "plugins/api/qv_plugin.h"
#include "services/res_access.h"
#include "services/tests/text_fixture.h"
#include "services/run_mode.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/tooltips.h"

namespace {

// Runs the plug-in UI calls against a fixture that resets their shared state before and after each
// test: window slots, handle map, progress object and balloon switch are global. Windows made by a
// test are collected and disposed in TearDown, once the services have been reset and the hooks
// restored. Tests install hooks, queue message-box answers or change the part record, then read
// the outcome back through the toolkit's own functions. Discarding the handle map closes it to
// further calls, so a later test depends on the reset to use it again.
class UiServices : public kvtest::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    InitGraf();
    InitWindows();
    ResetPluginUiServices();
    OSKClearMessageBoxLog();
    saved_ = GetManagedWindowHooks();
  }
  void TearDown() override {
    ResetPluginUiServices();
    SetManagedWindowHooks(saved_);
    for (WindowPtr w : windows_) DisposeWindow(w);
    // Silent mode and the script flag are switched off here as well, since a failed ASSERT leaves
    // a test before its own switch back.
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    InitWindows();
    QDShutdown();
    SetScriptRunning(false);
    ServicesTest::TearDown();
  }
  // Makes a hidden toolbox window and remembers it for TearDown. The rectangle is in top, left,
  // bottom, right order: 100 high and 200 wide.
  WindowPtr NewPlugInWindow() {
    Rect r{50, 50, 150, 250};
    WindowPtr w = NewCWindow(nullptr, &r, nullptr, false, documentProc, kFirstWindowOfClass(), true, 0);
    windows_.push_back(w);
    return w;
  }
  std::vector<WindowPtr> windows_;
  ManagedWindowHooks saved_;
};

TEST_F(UiServices, ManagedWindowsTakeSlots234To333InOrderThenNone) {
  for (int32_t i = 0; i < 100; ++i) {
    WindowPtr w = NewPlugInWindow();
    // The preset -7 is no slot number, so it shows whether the call wrote one.
    int32_t slot = -7;
    ASSERT_EQ(qv_ManageWindow(w, 0, 1, &slot), 0) << i;
    EXPECT_EQ(slot, 234 + i);
    const WindowSlotRec* rec = WindowSlotOf(int16_t(slot));
    EXPECT_EQ(rec->window, w);
    // The resource id follows from the slot: 234 gives 1100 and 333 gives 1199.
    EXPECT_EQ(rec->resourceId, slot + 866);
    EXPECT_EQ(rec->kindTag, int32_t('WIND'));
    EXPECT_EQ(rec->ownerObject, nullptr);
  }
  int32_t slot = -7;
  // The hundred slots from 234 to 333 are taken, so the 101st window is refused and the slot
  // variable keeps its -7.
  EXPECT_EQ(qv_ManageWindow(NewPlugInWindow(), 0, 1, &slot), -1);
  EXPECT_EQ(slot, -7);
  // A slot given back is the next one taken.
  ASSERT_EQ(qv_UnmanageWindow(250), 0);
  EXPECT_EQ(GetWindowOfNumber(250), nullptr);
  // The window refused above now gets in. Slot 250 is the only free one, so it must be found in
  // the middle of the range.
  ASSERT_EQ(qv_ManageWindow(windows_.back(), 0, 0, &slot), 0);
  EXPECT_EQ(slot, 250);
}

TEST_F(UiServices, ManagedWindowCallsRefuseSlotsOutsideTheRangeOrEmpty) {
  WindowPtr w = NewPlugInWindow();
  int32_t slot = 0;
  ASSERT_EQ(qv_ManageWindow(w, 0, 1, &slot), 0);
  EXPECT_EQ(qv_ManageWindow(w, 0, 1, nullptr), -1);  // one window, one slot
  EXPECT_EQ(qv_ManageWindow(nullptr, 0, 1, nullptr), -1);
  int notAWindow[64] = {};
  EXPECT_EQ(qv_ManageWindow(notAWindow, 0, 1, &slot), -1);  // not a window of the toolbox
  // The slot still reads 234 and 235 is still empty, so none of the refused calls wrote a result
  // or claimed a slot.
  EXPECT_EQ(slot, 234);
  EXPECT_EQ(GetWindowOfNumber(235), nullptr);
  // 233 and 334 lie just outside the range, while 235 lies inside it but holds no window.
  for (int32_t bad : {233, 334, 235, -1, 100000}) {
    EXPECT_EQ(qv_ShowManagedWindow(bad, 5), -1) << bad;
    EXPECT_EQ(qv_UnmanageWindow(bad), -1) << bad;
  }
  EXPECT_EQ(GetWindowOfNumber(234), w);
  // Shown in front, hidden, and commands that do nothing.
  ASSERT_EQ(qv_ShowManagedWindow(234, 5), 0);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(GetFrontWindowSlot(), 234);
  ASSERT_EQ(qv_ShowManagedWindow(234, 0), 0);
  EXPECT_FALSE(w->visible);
  EXPECT_EQ(qv_ShowManagedWindow(234, 3), 0);
  EXPECT_FALSE(w->visible);
  ASSERT_EQ(qv_UnmanageWindow(234), 0);
  EXPECT_EQ(qv_UnmanageWindow(234), -1);
  EXPECT_EQ(qv_ShowManagedWindow(234, 5), -1);
}

// Last flag given to the close hook: 1 for on, 0 for off, -1 as long as the hook has not been
// called.
int gClosing = -1;
TEST_F(UiServices, TheWrapperMakesTheToolboxWindowAndTakesTheCloseFlag) {
  // The hooks are captureless lambdas, which can name a static variable but not an ordinary local
  // one.
  static WindowPtr wrapper = nullptr;
  wrapper = NewPlugInWindow();
  ManagedWindowHooks h;
  // Answers only for id 1100, that of slot 234. The second call below is offered slot 235 with id
  // 1101, gets null and must leave that slot empty.
  h.wrap = [](void*, intptr_t, int16_t id) { return id == 234 + 866 ? wrapper : nullptr; };
  h.setCloseHandling = [](WindowPtr, bool on) { gClosing = on ? 1 : 0; };
  SetManagedWindowHooks(h);
  int native = 0;
  int32_t slot = 0;
  // The address of a plain int stands for the native window; the third argument, 7, reaches the
  // close hook as true.
  ASSERT_EQ(qv_ManageWindow(&native, 0, 7, &slot), 0);
  EXPECT_EQ(GetWindowOfNumber(234), wrapper);
  EXPECT_EQ(gClosing, 1);
  // A native window the wrapper cannot take: no slot is used.
  EXPECT_EQ(qv_ManageWindow(&native, 0, 0, &slot), -1);
  EXPECT_EQ(GetWindowOfNumber(235), nullptr);
}

TEST_F(UiServices, TheHandleMapStoresErasesAndReadsUnderItsCodes) {
  int k1 = 0, k2 = 0;
  // Keys and values are plain pointers that this test compares but does not dereference, so
  // made-up addresses will do.
  void* v = reinterpret_cast<void*>(uintptr_t(0x55));
  void* out = reinterpret_cast<void*>(uintptr_t(0x99));
  EXPECT_EQ(qv_ManageWindowHandleMap(&k1, &out, 2), -1);  // never stored
  EXPECT_EQ(out, reinterpret_cast<void*>(uintptr_t(0x99)));
  // Operation 0 stores, 1 erases and 2 reads. The second argument is the address of the value,
  // both for storing and for reading.
  ASSERT_EQ(qv_ManageWindowHandleMap(&k1, &v, 0), 0);
  ASSERT_EQ(qv_ManageWindowHandleMap(&k1, &out, 2), 0);
  EXPECT_EQ(out, v);
  struct Case {
    void* key;
    bool withValue;
    int32_t operation, result;
  } cases[] = {
      {&k2, false, 0, -1},     // store without a value
      {&k2, true, 1, -1},      // erase what is not there
      {&k1, true, 3, -1},      // no such operation
      {&k1, true, -1, -1},     //
      {nullptr, true, 0, -2},  // a null key stores nothing
      {nullptr, true, 2, -2},
      {nullptr, true, 1, -2},  // the discard takes no value
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv_ManageWindowHandleMap(c.key, c.withValue ? &out : nullptr, c.operation), c.result)
        << c.operation;
  // Reading k1 once more shows that the refused calls in the table neither erased nor replaced its
  // entry.
  ASSERT_EQ(qv_ManageWindowHandleMap(&k1, &out, 2), 0);  // still there
  ASSERT_EQ(qv_ManageWindowHandleMap(&k1, nullptr, 1), 0);
  EXPECT_EQ(qv_ManageWindowHandleMap(&k1, &out, 2), -1);
  // The discard is for the rest of the run.
  ASSERT_EQ(qv_ManageWindowHandleMap(nullptr, nullptr, 1), 0);
  // After the discard -3 takes the place of the other codes, for storing, for reading and for a
  // second discard.
  EXPECT_EQ(qv_ManageWindowHandleMap(&k1, &v, 0), -3);
  EXPECT_EQ(qv_ManageWindowHandleMap(&k1, &out, 2), -3);
  EXPECT_EQ(qv_ManageWindowHandleMap(nullptr, nullptr, 1), -3);
}

TEST_F(UiServices, TheHandleMapServesSeveralThreadsAtOnce) {
  constexpr int kPerThread = 2000;
  // The addresses of these chars serve as 8,000 distinct keys, and each thread uses only its own
  // row. Being static, the array can be used in the lambda without a capture.
  static char keys[4][kPerThread];
  auto work = [](int t) {
    for (int i = 0; i < kPerThread; ++i) {
      void* value = &keys[t][i];
      qv_ManageWindowHandleMap(&keys[t][i], &value, 0);
      void* back = nullptr;
      // Each thread must read back its own value while the others change the map; a wrong or
      // missing one ends the whole test program.
      if (qv_ManageWindowHandleMap(&keys[t][i], &back, 2) != 0 || back != value) std::abort();
      // Odd entries are erased again, so 1,000 of each thread's 2,000 remain for the check after
      // the threads are done.
      if (i % 2) qv_ManageWindowHandleMap(&keys[t][i], nullptr, 1);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
  // Joining first means the check below sees the final map. It is also required because destroying
  // a std::thread that is still joinable terminates the program.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < kPerThread; ++i) {
      void* back = nullptr;
      EXPECT_EQ(qv_ManageWindowHandleMap(&keys[t][i], &back, 2), i % 2 ? -1 : 0);
      if (i % 2 == 0) EXPECT_EQ(back, &keys[t][i]);
    }
}

TEST_F(UiServices, AlertsShowTheTextsCutAndAskOkOrCancel) {
  const std::string longText(300, 'x');
  qv_Ok_Alert(longText.c_str(), nullptr, "end");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  // Each text is cut to 254 characters by itself, so the third one still follows in full: 254 + 3
  // characters.
  EXPECT_EQ(OSKMessageBoxLog()[0].text, std::string(254, 'x') + "end");
  // The answer has to be queued before the alert that consumes it. Cancel gives 0 and OK gives 1.
  OSKQueueMessageBoxAnswer(kIDCANCEL);
  EXPECT_EQ(qv_Ok_Cancel_Alert("Go", " on?", nullptr), 0);
  OSKQueueMessageBoxAnswer(kIDOK);
  EXPECT_EQ(qv_Ok_Cancel_Alert("Go", " on?", longText.c_str()), 1);
  ASSERT_EQ(OSKMessageBoxLog().size(), 3u);
  EXPECT_EQ(OSKMessageBoxLog()[1].text, "Go on?");
  // "Go" and " on?" make 6 characters, and the long third text adds its 254.
  EXPECT_EQ(OSKMessageBoxLog()[2].text.size(), 6u + 254u);
  // Silent: the OK alert shows nothing; the previous mode comes back from the switch.
  EXPECT_EQ(qv_SetProgressSilent(1), 0);
  qv_Ok_Alert("quiet", nullptr, nullptr);
  EXPECT_EQ(OSKMessageBoxLog().size(), 3u);
  EXPECT_EQ(qv_SetProgressSilent(0), 1);
  // While a script runs the alert goes to the QA log, cut the same way.
  SetScriptRunning(true);
  qv_Ok_Alert("Logged: ", longText.c_str(), nullptr);
  SetScriptRunning(false);
  EXPECT_EQ(OSKMessageBoxLog().size(), 3u);
  const std::string log = ReadFile(dir_ + "QA_Log.txt");
  // Finding 254 x's but not 255 pins the cut to exactly 254.
  EXPECT_NE(log.find("Logged: " + std::string(254, 'x')), std::string::npos) << log;
  EXPECT_EQ(log.find("Logged: " + std::string(255, 'x')), std::string::npos);
}

TEST_F(UiServices, BalloonNotificationsAreUnpackedOnlyForMessage78) {
  alignas(8) uint8_t block[96] = {};
  int32_t code = 100, style = 3;
  void* stored = reinterpret_cast<void*>(uintptr_t(0xABCD));
  std::memcpy(block + 16, &code, 4);
  // Offset 52 is not a multiple of 8, so on a 64-bit build the pointer is copied bytewise instead
  // of being written through a pointer type.
  std::memcpy(block + 52, &stored, sizeof stored);
  std::memcpy(block + 80, &style, 4);
  int32_t kind = -1;
  void *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
  ASSERT_EQ(qv_HandleBalloonHelp(78, block, &kind, &p1, &p2, &p3, &p4), 0);
  // Code 100 with style 3 gives kind 2. The first three results are addresses inside the block,
  // the fourth is the pointer stored at offset 52.
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(p1, block + 64);
  EXPECT_EQ(p2, block + 68);
  EXPECT_EQ(p3, block + 48);
  EXPECT_EQ(p4, stored);
  style = 1;
  std::memcpy(block + 80, &style, 4);
  // The same code with style 1 gives kind 0, and result pointers that are not wanted may be null.
  ASSERT_EQ(qv_HandleBalloonHelp(78, block, &kind, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(kind, 0);
  code = 101;
  std::memcpy(block + 16, &code, 4);
  p3 = p4 = nullptr;
  // Code 101 gives kind 1 and leaves the third result as it was, which is why it was cleared
  // first.
  ASSERT_EQ(qv_HandleBalloonHelp(78, block, &kind, &p1, &p2, &p3, &p4), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(p3, nullptr);
  code = 102;
  std::memcpy(block + 16, &code, 4);
  // The preset 9 must survive an unknown code, another message number and a null block.
  kind = 9;
  EXPECT_EQ(qv_HandleBalloonHelp(78, block, &kind, &p1, &p2, &p3, &p4), -1);
  EXPECT_EQ(qv_HandleBalloonHelp(79, block, &kind, &p1, &p2, &p3, &p4), -1);
  EXPECT_EQ(qv_HandleBalloonHelp(78, nullptr, &kind, &p1, &p2, &p3, &p4), -1);
  EXPECT_EQ(kind, 9);
  // The switch: on exactly for 1.
  for (auto [on, shown] : {std::pair{1, true}, std::pair{2, false}, std::pair{1, true}, std::pair{0, false}}) {
    // The 2 follows a 1, so it has to switch the help off and not just leave it as it was.
    ASSERT_EQ(qv_SetBalloonHelp(on), 0);
    EXPECT_EQ(IsPluginBalloonHelpOn(), shown) << on;
  }
}

// The tips' number mode, switched as item 6 of the tooltip window switches it.
TEST_F(UiServices, TheToolTipIDModeFollowsTheTipsNumberSwitch) {
  SetShowItemNumbers(false);
  EXPECT_EQ(qv_GetToolTipIDMode(), 0);
  SetShowItemNumbers(true);
  EXPECT_EQ(qv_GetToolTipIDMode(), 1);
  SetShowItemNumbers(false);
  EXPECT_EQ(qv_GetToolTipIDMode(), 0);
}

TEST_F(UiServices, OneProgressObjectIsStartedAdvancedRetitledAndStopped) {
  // Without a started progress object each call gives -1; once one is open, a bad argument gives
  // -2.
  EXPECT_EQ(qv_SetProgress(0.5), -1);
  EXPECT_EQ(qv_SetProgressTitle("t"), -1);
  EXPECT_EQ(qv_StopProgress(), -1);
  ASSERT_EQ(qv_StartProgress("Counting"), 0);
  EXPECT_STREQ(PluginProgressTitle(), "Counting");
  ASSERT_EQ(qv_SetProgress(0.25), 0);
  // NaN is false in every ordered comparison, so a test for below 0 or above 1 alone would let it
  // through. None of the refused values may replace the 0.25.
  for (double bad : {1.5, -0.1, double(NAN)}) EXPECT_EQ(qv_SetProgress(bad), -2) << bad;
  EXPECT_DOUBLE_EQ(PluginProgressFraction(), 0.25);
  EXPECT_EQ(qv_SetProgressTitle(nullptr), -2);
  const std::string longTitle(400, 'T');
  ASSERT_EQ(qv_SetProgressTitle(longTitle.c_str()), 0);
  EXPECT_EQ(std::string(PluginProgressTitle()), std::string(254, 'T'));
  // A second start replaces the first.
  ASSERT_EQ(qv_StartProgress(nullptr), 0);
  // A null title is accepted at the start and becomes empty, although retitling with null is
  // refused; the fraction starts again at 0.
  EXPECT_STREQ(PluginProgressTitle(), "");
  EXPECT_DOUBLE_EQ(PluginProgressFraction(), 0);
  ASSERT_EQ(qv_StopProgress(), 0);
  EXPECT_FALSE(IsPluginProgressOpen());
  EXPECT_EQ(qv_StopProgress(), -1);
  // No task manager runs here.
  EXPECT_EQ(qv_TaskManagerUpdateProgress(1, 50, "half"), 0);
}

TEST_F(UiServices, NumbersAreFormattedAsTheDialogsShowThem) {
  // Trailing zeros after the point go, those of 1000 stay, and -0.0001 at two decimals loses its
  // sign along with its digits. A null text skips the comparison with a fixed string, leaving only
  // that of the two forms.
  struct Case {
    double value;
    int32_t decimals;
    const char* text;
  } cases[] = {{1.5, 4, "1.5"},        {100, 0, "100"},     {-0.0001, 2, "0"},  {-2.5, 3, "-2.5"},
               {1000, 2, "1000"},      {0.00004, 4, "0"},   {12.3456, 2, "12.35"}, {-7, 0, "-7"},
               {3.4e38, 0, nullptr},   {1e39, 2, "Out of range"}, {-1e39, 2, "Out of range"}};
  // Item 11 of list 3 of the language file names a value beyond the range.
  std::vector<std::string> items(11, "-");
  // Items count from 1, so item 11 is index 10.
  items[10] = "Out of range";
  refnums.lumStrRefNum = MakeStringFile("strings.LOC", {{3, items}});
  for (const Case& c : cases) {
    char out[300];
    // The filler holds no zero byte, so the text ends correctly only if the call wrote its own
    // terminator.
    std::memset(out, 0x7F, sizeof out);
    ASSERT_EQ(qv_PrecisionString(out, c.value, 1, c.decimals), 0);
    if (c.text) EXPECT_STREQ(out, c.text) << c.value;
    // The counted form holds the same text.
    char counted[300];
    ASSERT_EQ(qv_PrecisionString(counted, c.value, 0, c.decimals), 0);
    // A counted string keeps its length in the first byte. The cast is needed because char may be
    // signed, which would turn lengths above 127 negative.
    EXPECT_EQ(std::string(counted + 1, uint8_t(counted[0])), std::string(out)) << c.value;
  }
  char out[64];
  const int16_t saved = GetRealPrecision();
  SetRealPrecision(3);
  // Decimals of -1 take the dialogs' current precision, here 3, so 2/3 becomes 0.667.
  ASSERT_EQ(qv_PrecisionString(out, 2.0 / 3, 1, -1), 0);
  EXPECT_STREQ(out, "0.667");
  SetRealPrecision(saved);
  EXPECT_EQ(qv_PrecisionString(nullptr, 1, 1, 2), -1);
}

TEST_F(UiServices, TheStringPrecisionFollowsThePartUnits) {
  int32_t decimals = -1;
  EXPECT_EQ(qv_GetStringPrecision(0, nullptr), -1);
  // The part record is global, so its units and open flag are put back at the end. Units 1 gives 5
  // decimals and units 0 gives 3.
  rPart.open = 1;
  const auto savedUnits = rPart.info.units;
  rPart.info.units = 1;
  ASSERT_EQ(qv_GetStringPrecision(0, &decimals), 0);
  EXPECT_EQ(decimals, 5);
  rPart.info.units = 0;
  ASSERT_EQ(qv_GetStringPrecision(0x100, &decimals), 0);  // the low byte counts
  EXPECT_EQ(decimals, 3);
  // Without a current process there is no tool: nothing is written.
  decimals = 42;
  ASSERT_EQ(qv_GetStringPrecision(1, &decimals), 0);
  EXPECT_EQ(decimals, 42);
  rPart.info.units = savedUnits;
  rPart.open = 0;
}

// Counts calls of the refresh hook; it sits outside the test so that the captureless lambda can
// reach it.
int gSelectionRefreshes = 0;
TEST_F(UiServices, SelectionRefreshNeedsAnOpenPart) {
  ManagedWindowHooks h;
  h.updateSelectionUI = [] { ++gSelectionRefreshes; };
  SetManagedWindowHooks(h);
  gSelectionRefreshes = 0;
  const int16_t savedRef = refnums.docRefNum;
  refnums.docRefNum = 1;  // an open part file, for the open-part test only
  rPart.open = 0;
  // The document number is set but the open flag is not, so the call is refused and the hook is
  // not reached. With both set it runs once.
  EXPECT_EQ(qv_UpdateUISel(), -1);
  EXPECT_EQ(gSelectionRefreshes, 0);
  rPart.open = 1;
  EXPECT_EQ(qv_UpdateUISel(), 0);
  EXPECT_EQ(gSelectionRefreshes, 1);
  rPart.open = 0;
  refnums.docRefNum = savedRef;
  // The part is closed again here, and these two calls still report success, the first even with a
  // null message.
  EXPECT_EQ(qv_SetTBMessage(nullptr), 0);
  EXPECT_EQ(qv_UpdateSyncDlog(), 0);
}

}  // namespace
