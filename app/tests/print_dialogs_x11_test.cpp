// The page setup and print dialogs in the X window of a server of this suite's own (Xvfb),
// driven by the server's XTest pointer and keys as a person's hand would drive them: clicks on
// the radios and Return take the choice into the print record, Escape leaves it. The places
// clicked come from the dialog's own item records, which its idle hook publishes for the hand
// on its own thread.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/print/print_manager.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/windows.h"
#include "platform/x11/x11_screen.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/print_dialogs.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int16_t kScreenWidth = 800, kScreenHeight = 600;

struct Shown {
  std::mutex lock;
  int16_t dlog = 0;
  Rect items[12] = {};  // global rectangles of items 1 to 11
};
Shown gShown;

Rect GlobalRect(int16_t window, Rect r) {
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(GetWindowOfNumber(window));
  Point tl{r.top, r.left}, br{r.bottom, r.right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  SetPort(was);
  return Rect{tl.v, tl.h, br.v, br.h};
}

void Publish(int16_t window) {
  const WindowSlotRec* slot = WindowSlotOf(window);
  std::lock_guard<std::mutex> g(gShown.lock);
  gShown.dlog = slot && slot->window ? slot->resourceId : int16_t(0);
  for (int16_t item = 1; item <= 11; ++item) gShown.items[item] = GlobalRect(window, TKGetItemRecRect(window, item));
}

Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

class PrintDialogsX11 : public xtest::XvfbSuite {
 protected:
  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    Rect device{0, 0, kScreenHeight, kScreenWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    window_ = GetX11WindowId();
    SetPrintDialogPresenter([] { PresentX11Screen(); });
    SetPrintDialogIdleHook(Publish);
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    {
      std::lock_guard<std::mutex> g(gShown.lock);
      gShown.dlog = 0;
    }
    rec_ = NewHandleClear(kPrintRecordSize);
    PrintDefault(rec_);
    ClearPrintQueue();
  }
  void TearDown() override {
    if (server_ == nullptr) return;
    SetPrintDialogHooks(PrintDialogHooks{});
    SetPrintDialogIdleHook(nullptr);
    SetPrintDialogPresenter(nullptr);
    CloseX11Screen();
    if (rec_) DisposeHandle(rec_);
    refnums = saved_;
    if (program_ > 0) CloseResFile(program_);
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }
  // Waits, at most 20 seconds, until the dialog of that 'DLOG' has published its items.
  bool WaitFor(int16_t dlog) {
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(gShown.lock);
        if (gShown.dlog == dlog) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  Point ItemCentre(int16_t item) {
    std::lock_guard<std::mutex> g(gShown.lock);
    return Centre(gShown.items[item]);
  }
  void ClickAt(Point p) {
    hand_.MoveTo(window_, p.h, p.v);
    hand_.Sync();
    hand_.Button(1, true);
    hand_.Button(1, false);
    hand_.Sync();
    std::this_thread::sleep_for(100ms);
  }
  void Press(unsigned long keysym) {
    hand_.Key(keysym, true);
    hand_.Key(keysym, false);
    hand_.Sync();
  }
  PrintRecord Rec() const {
    PrintRecord r;
    EXPECT_TRUE(ReadPrintRecord(rec_, &r));
    return r;
  }

  xtest::XTestPointer hand_;
  uint32_t window_ = 0;
  RefNums saved_;
  int16_t program_ = -1;
  THPrint rec_ = nullptr;
};

TEST_F(PrintDialogsX11, TheHandChoosesLetterLandscapeAndReturnConfirms) {
  bool seen = false;
  std::thread hand([&] {
    if (!(seen = WaitFor(kPageSetupDlog))) return;
    ClickAt(ItemCentre(kPSLetter));
    ClickAt(ItemCentre(kPSLandscape));
    Press(XK_Return);
  });
  const auto start = Clock::now();
  const bool ok = RunPageSetupDialog(rec_);
  hand.join();
  ASSERT_TRUE(seen) << "the dialog never showed";
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rec().paperKind, kPaperLetter);
  EXPECT_EQ(Rec().orientation, kLandscape);
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_EQ(GetWindowOfNumber(kPrintDialogWindow), nullptr);
}

// Through the print manager with the window open and nothing queued: the print dialog shows; the
// hand asks for a range and cancels with Escape, and the record is as it was.
TEST_F(PrintDialogsX11, ThePrintManagersJobDialogShowsAndEscapeCancels) {
  SetPrintDialogHooks(DrawnPrintDialogHooks([] { return IsX11ScreenOpen(); }));
  bool seen = false;
  std::thread hand([&] {
    if (!(seen = WaitFor(kPrintJobDlog))) return;
    ClickAt(ItemCentre(kPJRange));
    Press(XK_Escape);
  });
  PrOpen();
  const bool ok = PrJobDialog(rec_);
  PrClose();
  hand.join();
  ASSERT_TRUE(seen) << "the dialog never showed";
  EXPECT_FALSE(ok);
  EXPECT_EQ(Rec().firstPage, 1);
  EXPECT_EQ(Rec().lastPage, 9999);
}

}  // namespace
