// A dialog of the toolkit in the X window, end to end: a test dialog (app/tests/data/dialog_x11.r)
// is opened on the X window of a server of this suite's own (Xvfb), its presses are made with the
// server's XTest pointer as a person's hand would make them, and they reach the dialog as the
// shell routes them (the event loop, DialogSelect, the dialog's item hit calling the item's
// tracking). What the window shows is read back from another connection (XGetImage).
//
// TheWindowShowsTheDialogAsComposedHeadless is where a look is compared in the X window: an item
// added to the dialog's 'DITL' and set up in SetUp is read back there, pixel for pixel, against
// the composition of the same screen made headless.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/windows.h"
#include "platform/x11/x11_popup_menu.h"
#include "platform/x11/x11_screen.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int16_t kScreenWidth = 400, kScreenHeight = 300;
constexpr int16_t kWin = 140;  // a window number no dialog of the program uses
constexpr int16_t kDialogId = 3190, kMenuId = 3190;
constexpr int16_t kPopUp = 1, kApply = 2, kLabel = 3;
// The dialog's content lies at global (80, 60) (its 'DLOG'); its items' global rectangles.
constexpr Rect kPopUpBox{100, 80, 120, 220};
constexpr Rect kApplyBox{140, 80, 162, 180};

Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

// What the dialog's item hit did.
struct Hit {
  int16_t item = 0;
  int16_t entry = 0;   // a PopUp's choice
  int16_t menuId = 0;  // and its menu
  bool counts = false; // a button's press
};

class DialogX11 : public ::testing::Test {
 protected:
  struct Sink : RezSink {
    OSErr AddRezRecord(ResType type, int16_t id, const std::vector<uint8_t>& data, bool) override {
      Handle h = NewHandle(Size(data.size()));
      if (!h) return memFullErr;
      if (!data.empty()) std::memcpy(*h, data.data(), data.size());
      addresource(h, type, id, "");
      return ResError();
    }
  };

  static void SetUpTestSuite() {
    if (xtest::FindXvfb().empty()) return;
    server_ = new xtest::XvfbServer;
    std::string error;
    started_ = server_->Start(&error);
    startError_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete startError_;
    startError_ = nullptr;
  }

  void SetUp() override {
    if (server_ == nullptr) KV_SKIP_MISSING("Xvfb is not installed (Debian package xvfb, scripts/deps.sh)");
    ASSERT_TRUE(started_) << *startError_;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ZMKXSetNativeModeForTests(false);
    Rect device{0, 0, kScreenHeight, kScreenWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});

    // The dialog's resources, compiled from their text into a file of the test's own, which
    // stands in for the flavour file the toolkit takes menus from.
    char tmpl[] = "/tmp/kv_dialog_x11_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/dialog.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    std::ifstream in(KV_APP_TEST_DATA "/dialog_x11.r");
    std::stringstream text;
    text << in.rdbuf();
    UseResFile(file_);
    Sink sink;
    const RezTextOutcome out = RezCompileText(text.str(), "dialog_x11.r", false, sink);
    ASSERT_EQ(out.err, noErr);
    ASSERT_EQ(out.count, 3);
    savedFlavor_ = refnums.flavorRefNum;
    refnums.flavorRefNum = file_;

    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);

    DialogPtr d = GetNewDialog(kDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(d, nullptr);
    gWindowTable[kWin].window = d;
    gWindowTable[kWin].resourceId = kDialogId;
    TKInitItemRecords(kWin);
    TKInitPopUp(true, kMenuId, 2, kWin, kPopUp, 0, true);
    const TextStyleBlock apply = TKTextStyle("Apply", 0, 12);
    TKInitTextPictButton(true, false, kWin, kApply, &apply, 0);
    TKInitStaticText(true, kWin, kLabel, 0);
    ASSERT_NE(TKGetPopUpMenu(kWin, kPopUp), nullptr);
  }

  void TearDown() override {
    if (server_ == nullptr) return;
    TKCloseDialog(kWin);
    if (WindowSlotRec* s = WindowSlotOf(kWin); s && s->itemRecords) DisposeHandle(s->itemRecords);
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    CloseX11Screen();
    refnums.flavorRefNum = savedFlavor_;
    if (file_ > 0) CloseResFile(file_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    ClearQueuedMouseStates();
    InitMenus();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    zmk_windows_exit();
    QDShutdown();
  }

  // The dialog's item hit: each self-drawn item is followed by its own tracking.
  static void ItemHit(int16_t item, Hit* hit) {
    hit->item = item;
    switch (item) {
      case kPopUp:
        hit->entry = TKTrackPopUp(kWin, kPopUp, true, &hit->menuId);
        break;
      case kApply:
        hit->counts = TKTrackDrawnButton(kWin, kApply);
        break;
      default:
        break;
    }
  }

  // One pass of the event loop as the shell routes a dialog's events: updates drawn, a press on
  // an enabled item handed to the item hit (`tracking` set just before). True when an item was hit.
  static bool Pass(Hit* hit, std::atomic<bool>* tracking = nullptr) {
    EventRecord e{};
    if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || !IsDialogEvent(&e)) return false;
    DialogPtr d = nullptr;
    int16_t item = 0;
    if (!DialogSelect(&e, &d, &item) || e.what != mouseDown) return false;
    if (tracking) tracking->store(true);
    ItemHit(item, hit);
    return true;
  }
  static bool WaitForHit(Hit* hit, std::atomic<bool>* tracking = nullptr) {
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline)
      if (Pass(hit, tracking)) return true;
    return false;
  }

  // What the screen is headless: the composition the back-end is to show, made on a port of its own.
  static DecodedPNG Composed() {
    Rect r = (**GetMainDevice()).gdRect;
    CGrafPtr port = NewOffscreenPort(&r, 32);
    ComposeScreen(port);
    DecodedPNG img;
    img.width = r.right - r.left;
    img.height = r.bottom - r.top;
    const PixMap& pm = **GetPortPixMap(port);
    for (int y = 0; y < img.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(pm.baseAddr + size_t(y) * size_t(pm.rowBytes & 0x3FFF));
      for (int x = 0; x < img.width; ++x) {
        img.rgb.push_back(uint8_t(row[x] >> 16));
        img.rgb.push_back(uint8_t(row[x] >> 8));
        img.rgb.push_back(uint8_t(row[x]));
      }
    }
    DisposeOffscreenPort(port);
    return img;
  }

  // Event-loop passes until no update is due and the X window shows the headless composition
  // (20 s at most); the differing pixels of the last look, 0 when shown.
  size_t PixelsOffTheComposition() {
    const auto deadline = Clock::now() + 20s;
    size_t off = 0;
    do {
      Hit none;
      Pass(&none);
      EventRecord e{};
      if (EventAvail(updateMask, &e)) continue;
      const DecodedPNG want = Composed();
      const DecodedPNG got = eye_.Capture(window_, 0, 0, want.width, want.height);
      off = xtest::DifferingPixels(got, want);
      if (off == 0) return 0;
    } while (Clock::now() < deadline);
    return off;
  }

  // The pointer on the server: to a global point (the window's coordinates) and its button.
  void MoveTo(Point p) {
    hand_.MoveTo(window_, p.h, p.v);
    hand_.Sync();
  }
  void Press(Point p) {
    MoveTo(p);
    hand_.Button(1, true);
    hand_.Sync();
  }
  void Release() {
    hand_.Button(1, false);
    hand_.Sync();
  }

  static xtest::XvfbServer* server_;
  static bool started_;
  static std::string* startError_;
  xtest::XClient eye_;
  xtest::XTestPointer hand_;
  uint32_t window_ = 0;
  std::string dir_;
  int16_t file_ = -1;
  int16_t savedFlavor_ = -1;
};
xtest::XvfbServer* DialogX11::server_ = nullptr;
bool DialogX11::started_ = false;
std::string* DialogX11::startError_ = nullptr;

// The place the pixel comparison of every self-drawn kind goes: the dialog as the X window shows
// it against its headless composition.
TEST_F(DialogX11, TheWindowShowsTheDialogAsComposedHeadless) {
  EXPECT_EQ(PixelsOffTheComposition(), 0u);
  // The dialog is there: its content is not the desktop.
  const DecodedPNG shown = eye_.Capture(window_, 0, 0, kScreenWidth, kScreenHeight);
  ASSERT_EQ(shown.width, kScreenWidth);
  const auto at = [&](Point p) {
    const uint8_t* q = &shown.rgb[(size_t(p.v) * size_t(shown.width) + size_t(p.h)) * 3];
    return RGBColor{uint16_t(q[0] * 0x101), uint16_t(q[1] * 0x101), uint16_t(q[2] * 0x101)};
  };
  const RGBColor desk = ZmkColor(23), content = at(Point{int16_t(kPopUpBox.top - 10), kPopUpBox.left});
  EXPECT_FALSE(content.red == desk.red && content.green == desk.green && content.blue == desk.blue);
  const RGBColor outside = at(Point{int16_t(kScreenHeight - 5), int16_t(kScreenWidth - 5)});
  EXPECT_TRUE(outside.red == desk.red && outside.green == desk.green && outside.blue == desk.blue);
}

// The PopUp pops its menu up one pixel below the item's top with the selection (entry 2) there:
// entry k's row starts at 101 + (k - 2) * 18. Pressed on the item, dragged to entry 3 and
// released there, the choice is entry 3 of the item's own menu, the item's selection follows
// and the menu is gone from the window.
TEST_F(DialogX11, APressDragAndReleaseOnAPopUpChoosesTheEntryUnderThePointer) {
  ASSERT_EQ(PixelsOffTheComposition(), 0u);
  const auto rowMiddle = [](int16_t k) {
    return int16_t(101 + (k - 2) * kPopUpMenuRowHeight + kPopUpMenuRowHeight / 2);
  };
  const PopUpMenuPlace place = PlacePopUpMenu(TKGetPopUpMenu(kWin, kPopUp), 101, kPopUpBox.left, 2);
  const Rect f = place.frame;
  const int w = f.right - f.left, h = f.bottom - f.top;
  const auto lit = [&](const DecodedPNG& img, int16_t k) {
    if (img.width != w || img.height != h) return false;
    const uint8_t* p = &img.rgb[(size_t(1 + (k - 1) * kPopUpMenuRowHeight + 2) * size_t(w) + size_t(w - 3)) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0x80;  // the lit row's blue
  };
  Press(Centre(kPopUpBox));
  bool startLit = false, chosenLit = false;
  std::thread gesture([&] {
    eye_.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 2); }, &startLit,
                       10s, 30ms);
    MoveTo(Point{rowMiddle(3), int16_t(kPopUpBox.left + 30)});
    eye_.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 3); }, &chosenLit,
                       10s, 30ms);
    Release();
  });
  Hit hit;
  const bool hitSeen = WaitForHit(&hit);
  gesture.join();  // it releases the button whatever it saw
  ASSERT_TRUE(hitSeen) << "the press never reached the dialog";
  EXPECT_TRUE(startLit) << "the menu never showed with the selection under the pointer";
  EXPECT_TRUE(chosenLit) << "the drag never lit the entry under the pointer";
  EXPECT_EQ(hit.item, kPopUp);
  EXPECT_EQ(hit.entry, 3);
  EXPECT_EQ(hit.menuId, kMenuId);
  EXPECT_EQ(TKGetPopUpValue(kWin, kPopUp), 3);
  EXPECT_EQ(PixelsOffTheComposition(), 0u) << "the menu stayed in the window";
}

// A press on the TextPictButton reaches TKTrackDrawnButton, which follows the pointer on the
// server until the release: it counts when the button comes up inside the item.
TEST_F(DialogX11, APressOnTheTextPictButtonIsFollowedUntilTheRelease) {
  ASSERT_EQ(PixelsOffTheComposition(), 0u);
  const Point inside = Centre(kApplyBox);
  const Point outside{int16_t(kApplyBox.bottom + 20), int16_t(kApplyBox.right + 40)};
  struct Case {
    const char* name;
    std::vector<Point> drag;  // after the press, then the release where the last one ends
    bool counts;
  };
  const Case cases[] = {
      {"released inside", {inside}, true},
      {"dragged off and back, released inside", {outside, inside}, true},
      {"dragged off and released outside", {outside}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> tracking{false};
    Press(inside);
    std::thread gesture([&] {
      const auto deadline = Clock::now() + 20s;
      while (!tracking.load() && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
      // Held a moment, so that the tracking follows the pointer rather than finding it up.
      std::this_thread::sleep_for(60ms);
      for (const Point& p : c.drag) {
        MoveTo(p);
        std::this_thread::sleep_for(40ms);
      }
      Release();
    });
    Hit hit;
    const bool hitSeen = WaitForHit(&hit, &tracking);
    gesture.join();
    ASSERT_TRUE(hitSeen) << "the press never reached the dialog";
    EXPECT_EQ(hit.item, kApply);
    EXPECT_EQ(hit.counts, c.counts);
    // The release was followed to its end: no press is left waiting.
    EventRecord e{};
    EXPECT_FALSE(Button());
    while (EventAvail(mUpMask, &e)) GetNextEvent(mUpMask, &e);
  }
}

}  // namespace
