// The toolbox's help popups: where a tip and a balloon go, what a test reads back, the balloon's
// hit area, the help mark of a window, and the screen composition drawing them over the windows.
#include "platform/tooltips.h"

#include "platform/events.h"
#include "platform/key_pref.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Tips, balloons and show counts live in the toolbox and not in an object the test holds, so they
// would carry over from one test to the next. The fixture brings up drawing and windows before
// each test and clears the popups after it.
class HelpPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    // Read after InitGraf; the tests place items against this rectangle and so assume no screen
    // size.
    device_ = (**GetMainDevice()).gdRect;
  }
  // Popups are reset while windows and drawing are still up. The show counts must go too, because
  // a later test expects slot 0 to stand at 1 after its first balloon.
  void TearDown() override {
    ZMKXResetHelpPopups();
    InitWindows();
    QDShutdown();
  }
  // Builds a tip with counted text. The length byte is stored first because it also sets how much
  // is copied; a text over 255 bytes would wrap it.
  static ZMKXToolTipRec Tip(const char* text, Rect r) {
    ZMKXToolTipRec t{};
    t.text[0] = uint8_t(std::strlen(text));
    std::memcpy(t.text + 1, text, t.text[0]);
    t.rect = r;
    return t;
  }
  Rect device_{};
};

TEST_F(HelpPopupsTest, ATipLiesBelowItsItemAndMovesToStayOnTheScreen) {
  // Rect fields run top, left, bottom, right. The first item ends at 120, so its tip starts at
  // 122. The last item begins 10 pixels from the screen's edge, too few for the box, which moves
  // left until the right edges meet.
  struct Case {
    const char* what;
    Rect item;
    bool below;      // else above the item
    bool leftAlign;  // its left edge on the item's
  } const cases[] = {
      {"in the open", {100, 100, 120, 180}, true, true},
      {"at the bottom edge", {int16_t(device_.bottom - 20), 100, int16_t(device_.bottom - 2), 180}, false, true},
      {"at the right edge", {100, int16_t(device_.right - 10), 120, device_.right}, true, false},
  };
  for (const Case& c : cases) {
    const ZMKXToolTipRec t = Tip("Zoom to fit", c.item);
    // Nothing is unmapped between cases, so each new tip has to replace the one before.
    ZMKXMapToolTip(nullptr, &t, 6);
    ZMKXToolTipShown shown;
    ASSERT_TRUE(ZMKXGetShownToolTip(&shown)) << c.what;
    EXPECT_EQ(shown.text, "Zoom to fit");
    EXPECT_EQ(shown.delay, 6);
    EXPECT_GT(shown.box.right - shown.box.left, 20) << c.what;
    if (c.below) EXPECT_EQ(shown.box.top, c.item.bottom + 2) << c.what;
    else EXPECT_EQ(shown.box.bottom, c.item.top - 2) << c.what;
    if (c.leftAlign) EXPECT_EQ(shown.box.left, c.item.left) << c.what;
    else EXPECT_EQ(shown.box.right, device_.right) << c.what;
  }
  ZMKXUnmapToolTip();
  // A null record just asks whether a tip is up.
  EXPECT_FALSE(ZMKXGetShownToolTip(nullptr));
  const ZMKXToolTipRec empty = Tip("", Rect{10, 10, 20, 20});
  ZMKXMapToolTip(nullptr, &empty, 6);
  EXPECT_FALSE(ZMKXGetShownToolTip(nullptr));
}

TEST_F(HelpPopupsTest, TheVariantPutsTheBoxOnOneSideOfTheTailLeaningOneWay) {
  // Point holds v before h, so this is 400 down and 500 across, whereas ZMKXShowBalloon takes h
  // first.
  const Point p{400, 500};
  // The side is variant / 2, and odd variants lean left or up. Variant 5 is thus to the right of
  // the point, reaching up, with its left edge at 500 + kZMKXBalloonTailLength.
  struct Case {
    int32_t variant;
    int side;   // 0 above, 1 below, 2 right, 3 left of the point
    bool lean;  // false: runs on to the right (or down); true: to the left (or up)
  } const cases[] = {
      {0, 0, false}, {1, 0, true}, {2, 1, false}, {3, 1, true},
      {4, 2, false}, {5, 2, true}, {6, 3, false}, {7, 3, true},
  };
  for (const Case& c : cases) {
    ZMKXShowBalloon(0, p.h, p.v, true, c.variant, "Shows the tool list");
    ZMKXBalloonShown b;
    ASSERT_TRUE(ZMKXGetShownBalloon(0, &b));
    EXPECT_EQ(b.variant, c.variant);
    EXPECT_EQ(b.tail.h, p.h);
    EXPECT_EQ(b.tail.v, p.v);
    const Rect& r = b.box;
    switch (c.side) {
      case 0: EXPECT_EQ(r.bottom, p.v - kZMKXBalloonTailLength) << c.variant; break;
      case 1: EXPECT_EQ(r.top, p.v + kZMKXBalloonTailLength) << c.variant; break;
      case 2: EXPECT_EQ(r.left, p.h + kZMKXBalloonTailLength) << c.variant; break;
      default: EXPECT_EQ(r.right, p.h - kZMKXBalloonTailLength) << c.variant; break;
    }
    const int32_t centreH = (r.left + r.right) / 2, centreV = (r.top + r.bottom) / 2;
    // Lean is judged along the side facing the point: horizontally for boxes above or below,
    // vertically for those beside it.
    if (c.side < 2) EXPECT_EQ(centreH > p.h, !c.lean) << c.variant;
    else EXPECT_EQ(centreV > p.v, !c.lean) << c.variant;
    // The tail's tip and the box are the balloon; a point beside the tail is not.
    EXPECT_TRUE(ZMKXIsInBalloon(p)) << c.variant;
    EXPECT_TRUE(ZMKXIsInBalloon(Point{int16_t(centreV), int16_t(centreH)})) << c.variant;
  }
  EXPECT_FALSE(ZMKXIsInBalloon(Point{10, 10}));
  // Passing false takes the balloon down, so p, its tail's tip until now, is no longer a hit.
  ZMKXShowBalloon(0, 0, 0, false, 0, nullptr);
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr));
  EXPECT_FALSE(ZMKXIsInBalloon(p));
}

TEST_F(HelpPopupsTest, SlotsAreKeptApartAndLongTextsWrapAndStopAt255) {
  ZMKXShowBalloon(0, 200, 200, true, 2, "Help");
  ZMKXShowBalloon(1, 600, 600, true, 9, "Alert");  // a variant outside 0 to 7 is taken as 0
  // Slots 0 and 1 exist; a request for slot 2 is dropped and leaves both as they were.
  ZMKXShowBalloon(2, 600, 600, true, 0, "Nowhere");
  ZMKXBalloonShown a, b;
  ASSERT_TRUE(ZMKXGetShownBalloon(0, &a));
  ASSERT_TRUE(ZMKXGetShownBalloon(1, &b));
  EXPECT_FALSE(ZMKXGetShownBalloon(2, nullptr));
  EXPECT_EQ(a.text, "Help");
  EXPECT_EQ(b.text, "Alert");
  EXPECT_EQ(b.variant, 0);
  std::string words;
  // 60 times 5 characters is 300, so the last 45 are cut.
  for (int i = 0; i < 60; ++i) words += "word ";
  ZMKXShowBalloon(1, 600, 600, true, 2, words.c_str());
  ASSERT_TRUE(ZMKXGetShownBalloon(1, &b));
  EXPECT_EQ(b.text.size(), 255u);
  // Wrapped into lines no wider than the text width: several lines high.
  EXPECT_LE(b.box.right - b.box.left, kZMKXBalloonTextWidth + 20);
  EXPECT_GT(b.box.bottom - b.box.top, 60);
  ZMKXShowBalloon(0, 0, 0, false, 0, nullptr);
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr));
  EXPECT_TRUE(ZMKXGetShownBalloon(1, nullptr));
  // Showings are counted, hiding is not: slot 0 was shown once so far, slot 1 twice.
  EXPECT_EQ(ZMKXGetBalloonShowCount(0), 1);
  EXPECT_EQ(ZMKXGetBalloonShowCount(1), 2);
  ZMKXShowBalloon(0, 100, 100, true, 0, "");  // an empty text shows nothing
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr));
}

TEST_F(HelpPopupsTest, TheAlertBalloonGoesWithTheNextClickOrKey) {
  for (EventKind kind : {EventKind(mouseDown), EventKind(keyDown), EventKind(mouseUp)}) {
    // An event left in the queue could be returned ahead of the one posted below.
    FlushEvents(everyEvent, 0);
    ZMKXShowBalloon(0, 200, 200, true, 2, "Help");
    ZMKXShowBalloon(1, 400, 400, true, 2, "Alert");
    PostEvent(kind, 0);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(everyEvent, &e));
    EXPECT_EQ(e.what, kind);
    // Checked after the event is taken from the queue: a button or key press removes the alert
    // balloon, a button release leaves it.
    EXPECT_EQ(ZMKXGetShownBalloon(1, nullptr), kind == mouseUp) << kind;
    EXPECT_TRUE(ZMKXGetShownBalloon(0, nullptr)) << kind;  // the help balloon follows the mouse
  }
  FlushEvents(everyEvent, 0);
}

TEST_F(HelpPopupsTest, WindowsAreMarkedForHelpUntilTheyClearTheMark) {
  const Rect bounds{100, 100, 200, 300};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, kFirstWindowOfClass(), true, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ZMKXIsWindowMarkedForHelp(w));
  ZMKXSetWindowHelpMark(w, false);
  EXPECT_FALSE(ZMKXIsWindowMarkedForHelp(w));
  DisposeWindow(w);
  // The window is disposed of by now, so the lookup may compare the pointer but must not read
  // through it.
  EXPECT_FALSE(ZMKXIsWindowMarkedForHelp(w));
  EXPECT_FALSE(ZMKXIsWindowMarkedForHelp(nullptr));
}

TEST_F(HelpPopupsTest, TheComposedScreenShowsTheTipOverTheWindows) {
  const Rect bounds{100, 100, 300, 400};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, kFirstWindowOfClass(), true, 0);
  ASSERT_NE(w, nullptr);
  const ZMKXToolTipRec t = Tip("Zoom", Rect{150, 150, 170, 200});
  ZMKXMapToolTip(w, &t, 0);
  ZMKXToolTipShown shown;
  ASSERT_TRUE(ZMKXGetShownToolTip(&shown));
  const Rect r = device_;
  // The port gets the screen's own rectangle, so with the screen's corner at 0, 0 the box's
  // coordinates index its pixels directly.
  CGrafPtr port = NewOffscreenPort(&r, 32);
  ComposeScreen(port);
  auto pixel = [&](int16_t h, int16_t v) {
    // The top two bits of rowBytes are flags and are masked off to get the stride; the last mask
    // drops the top byte of the 32-bit pixel.
    const PixMap& pm = **GetPortPixMap(port);
    return reinterpret_cast<const uint32_t*>(pm.baseAddr + size_t(v) * size_t(pm.rowBytes & 0x3FFF))[h] & 0xFFFFFF;
  };
  // The frame is ink, the inside the tip's pale yellow, over the window's white content.
  EXPECT_EQ(pixel(shown.box.left, shown.box.top), 0x000000u);
  // right and bottom lie just outside the box, so right - 1 is the frame and right - 2 the first
  // column within it.
  EXPECT_EQ(pixel(int16_t(shown.box.right - 2), int16_t(shown.box.bottom - 2)), 0xFFFFE1u);
  EXPECT_NE(pixel(int16_t(shown.box.right + 5), int16_t(shown.box.bottom - 2)), 0xFFFFE1u);
  ZMKXUnmapToolTip();
  // The port is a separate image and keeps the tip's pixels until it is composed again.
  ComposeScreen(port);
  EXPECT_NE(pixel(int16_t(shown.box.right - 2), int16_t(shown.box.bottom - 2)), 0xFFFFE1u);
  DisposeOffscreenPort(port);
}

TEST(KeyPreference, IsOffUntilSetAndKeptInTheSettingsStore) {
  // Set first so that a value left in the store cannot decide the result.
  MarskSetKeyPref(0);
  EXPECT_FALSE(MarskGetKeyPref());
  MarskSetKeyPref(1);
  EXPECT_TRUE(MarskGetKeyPref());
  // The default of -1 would reveal a missing entry, so reading 1 shows that the setter wrote to
  // the store.
  EXPECT_EQ(SettingsReadInt("Software\\Marsk\\Korvanex_6_0", "KeyPref", -1), 1);
  MarskSetKeyPref(0);
  EXPECT_FALSE(MarskGetKeyPref());
}

}  // namespace
