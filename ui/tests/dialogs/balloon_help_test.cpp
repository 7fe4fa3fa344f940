// Balloon help: the item search by window rule and frame part, the tail point and variant, the
// help texts with their key names and placeholders, the balloon that follows the mouse, and the
// alert balloon of a number field that got a letter.
#include "ui/dialogs/balloon_help.h"

#include "display/geowindow/display_options.h"
#include "geometry/coord_systems.h"
#include "platform/key_pref.h"
#include "platform/toolbox_util.h"
#include "platform/tooltips.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/support/help_tips_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int16_t kWin = 40;

// Turns a Pascal string, whose first byte holds the length, into a std::string for comparison.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Every dialog here is built from the same six items; window 40 is opened for each test, and the
// tests open the others they need. Rectangles are {top, left, bottom, right} and points {v, h}.
class BalloonTest : public helptest::HelpTipsTest {
 protected:
  void SetUp() override {
    HelpTipsTest::SetUp();
    DitlRecord d;
    d.items.push_back(Button({10, 10, 30, 90}, "Run"));               // 1
    d.items.push_back(Button({40, 10, 60, 90}, "Hidden help"));       // 2: help field -1
    d.items.push_back({0, {70, 10, 86, 100}, statText, "Depth"});     // 3: static text
    d.items.push_back(Button({100, 10, 120, 90}, "Four"));            // 4
    d.items.push_back(Button({10, 200, 30, 280}, "Five"));            // 5
    d.items.push_back({0, {40, 200, 56, 280}, editText, "1"});        // 6: a number field
    AddDialog(900, Rect{100, 100, 300, 400}, d);   // window 40
    AddDialog(901, Rect{100, 500, 300, 800}, d);   // the list windows 53, 7
    AddDialog(902, Rect{400, 100, 500, 400}, d);   // 12
    AddDialog(903, Rect{400, 500, 500, 800}, d);   // 3
    AddDialog(904, Rect{600, 100, 800, 400}, d);   // the variant windows
    // For window 40 the help string number is 4000 plus the item number, so items 1 and 4 have
    // texts and item 5 has none.
    AddStr(4001, "Runs the job");
    AddStr(4004, "Along the ^2 axis");
    dialog_ = Open(900, kWin);
    for (int16_t i : {1, 2, 4, 5}) TKInitButton(true, kWin, i, 0);
    TKInitStaticText(true, kWin, 3, 0);
    TKInitNumericEditText(true, kWin, 6, 0, 5, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    // The value -1 takes item 2 out of the help altogether. Items 1 and 4 keep 0, and item 5 gets
    // 3, which later shows up as its balloon variant.
    TKItemRec(kWin, 2)->helpId = -1;
    TKItemRec(kWin, 5)->helpId = 3;
  }
  void TearDown() override {
    // The key preference outlives a test, so it is put back to 0 for the next one.
    MarskSetKeyPref(0);
    HelpTipsTest::TearDown();
  }
  // Test points are written local to a window, while the item search and the balloon tails work in
  // global coordinates.
  Point G(int16_t n, Point local) { return Global(GetWindowOfNumber(n), local); }
  CDlog* dialog_ = nullptr;
};

TEST_F(BalloonTest, TheItemSearchFollowsTheWindowsRulesAndFrameParts) {
  Open(901, 53);
  Open(902, 12);
  Open(903, 3);
  // Window 3 gets just this one item set up, for the case that must find an item rather than a
  // region.
  TKInitButton(true, 3, 1, 0);
  HelpBalloonHooks hooks;
  // Region 2 from this hook comes back from the search as 42, while 0 means no region.
  hooks.tileRegionAt = [](int16_t, Point p) { return p.v > 60 ? int16_t(2) : int16_t(0); };
  SetHelpBalloonHooks(hooks);
  // A negative v lies above the content, in the title bar. Window 53 is 300 wide and 200 high: h
  // 290 falls in its right strip and v 190 in its bottom strip, which both give 0, but a point in
  // both strips is the corner and gives -1.
  struct Case {
    const char* what;
    int16_t window;
    Point local;
    int16_t item;
  } const cases[] = {
      {"a button", kWin, {20, 50}, 1},
      {"help field -1", kWin, {50, 50}, -1},
      {"static text is passed over", kWin, {78, 50}, -1},
      {"nothing there", kWin, {180, 150}, -1},
      {"the title bar", kWin, {-8, 150}, -4},
      {"the view palette's title bar", 12, {-8, 150}, -14},
      {"the list window's right strip", 53, {50, 290}, 0},
      {"the list window's bottom strip", 53, {190, 100}, 0},
      {"the list window's corner", 53, {190, 290}, -1},
      {"a tile palette's region", 3, {80, 250}, 42},
      {"a tile palette's item", 3, {20, 50}, 1},
      {"the view palette's item search is its own", 12, {20, 50}, -1},
  };
  for (const Case& c : cases) {
    WindowPtr found = nullptr;
    // Starting from 7 shows that the search itself writes the 0 expected below.
    int16_t sub = 7;
    EXPECT_EQ(FindHelpItem(G(c.window, c.local), &found, &sub), c.item) << c.what;
    EXPECT_EQ(found, GetWindowOfNumber(c.window)) << c.what;
    EXPECT_EQ(sub, 0) << c.what;
  }
  // A non-null start value shows that the search clears the pointer when no window is under the
  // point.
  WindowPtr found = reinterpret_cast<WindowPtr>(1);
  EXPECT_EQ(FindHelpItem(Point{900, 1100}, &found, nullptr), -1);  // the desk
  EXPECT_EQ(found, nullptr);
}

// Scans the window point by point instead of assuming where its frame parts lie, and checks the
// search at the first point found of each part.
TEST_F(BalloonTest, EachFramePartHasItsOwnNumber) {
  const Rect bounds{600, 600, 700, 800};
  WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, zoomDocProc, kFirstWindowOfClass(), true, 0);
  ASSERT_NE(w, nullptr);
  // This window does not come from a dialog, so it is entered by hand as number 60.
  WindowSlotOf(60)->window = w;
  // The window manager's own hit test finds a point of each part; the search names it.
  struct Part {
    int16_t part, item;
    bool found = false;
  } parts[] = {{inDrag, -4}, {inGrow, -5}, {inGoAway, -6}, {inZoomOut, -8}};
  // The bounds are the content area, so the scan starts one title bar higher to reach the drag,
  // close and zoom parts.
  for (int16_t v = bounds.top - kTitleBarHeight; v < bounds.bottom; ++v) {
    for (int16_t h = bounds.left; h < bounds.right; ++h) {
      WindowPtr hit = nullptr;
      const int16_t part = ZMKFindWindow(Point{v, h}, &hit);
      for (Part& p : parts) {
        if (p.found || p.part != part || hit != w) continue;
        p.found = true;
        WindowPtr found = nullptr;
        EXPECT_EQ(FindHelpItem(Point{v, h}, &found, nullptr), p.item) << "part " << part;
        EXPECT_EQ(found, w);
      }
    }
  }
  // A part that the scan never met would otherwise pass unchecked.
  for (const Part& p : parts) EXPECT_TRUE(p.found) << "part " << p.part;
}

TEST_F(BalloonTest, ItemsWithoutARectangleOrWithTheirSecondStateShownAreNotFound) {
  const Point on5 = G(kWin, Point{20, 240});
  WindowPtr w = nullptr;
  EXPECT_EQ(FindHelpItem(on5, &w, nullptr), 5);
  DlogItemRec* r = TKItemRec(kWin, 5);
  // For this item kind, raw[1] holds the shown state: with 1 the item is passed over, with 0 it is
  // found again.
  r->kind = kTKTextPictCOCO;
  r->data.raw[1] = 1;
  EXPECT_EQ(FindHelpItem(on5, &w, nullptr), -1);
  r->data.raw[1] = 0;
  EXPECT_EQ(FindHelpItem(on5, &w, nullptr), 5);
  // The item was found just before, so the empty rectangle alone accounts for the -1 that follows.
  r->rect = Rect{0, 0, 0, 0};
  EXPECT_EQ(FindHelpItem(on5, &w, nullptr), -1);
}

int16_t gTileState = 0;  // what the tile hook answers for every item

TEST_F(BalloonTest, TheTailVariantFollowsTheWindowTable) {
  TooltipHooks tips = GetTooltipHooks();
  // Windows 3 to 5 alone have tiles; the hook answers -1 for the others, whatever gTileState
  // holds.
  tips.tileOfItem = [](int16_t w, int16_t) { return w >= 3 && w <= 5 ? gTileState : int16_t(-1); };
  SetTooltipHooks(tips);
  for (int16_t n : {0, 3, 4, 5, 7, 9, 12, 17, 53, 54, 55, 201, 60}) {
    Open(904, n);
    // Two help values are needed: in windows 17 and 60 the value 3 gives variant 3, and in window
    // 60 the value 12 gives 0. Windows such as 0, 7 and 201 give their own variant although item 1
    // holds 3 there too.
    TKItemRec(n, 1)->helpId = 3;
    TKItemRec(n, 2)->helpId = 12;
  }
  // Besides the ordinary items, the table covers an item number the dialog lacks (17, 9), a frame
  // part (60, -4) and a window that was not opened (61); all three give 5.
  struct Case {
    int16_t window, item, tile;
    int32_t variant;
  } const cases[] = {
      {0, 1, -1, 5},   {9, 1, -1, 5},   {12, 1, -1, 5},  {3, 1, 0, 5},   {3, 1, 4, 3},
      {4, 1, 0, 1},    {4, 1, 4, 3},    {5, 1, 0, 6},    {5, 1, 4, 3},   {201, 1, -1, 6},
      {7, 1, -1, 0},   {53, 1, -1, 0},  {54, 2, -1, 0},  {55, 1, -1, 0}, {17, 9, -1, 5},
      {17, 1, -1, 3},  {60, 1, -1, 3},  {60, 2, -1, 0},  {60, -4, -1, 5}, {61, 1, -1, 5},
  };
  for (const Case& c : cases) {
    gTileState = c.tile;
    EXPECT_EQ(GetHelpBalloonVariant(c.window, c.item), c.variant) << "window " << c.window << " item " << c.item;
  }
}

TEST_F(BalloonTest, TheTailPointsAtTheItemsCentre) {
  const Rect r = TKGetItemRect(dialog_->GetWindow(), 1);
  const Point p = GetHelpTipPoint(kWin, 1);
  EXPECT_EQ(p.h, (r.left + r.right) / 2);
  EXPECT_EQ(p.v, (r.top + r.bottom) / 2);
  // A frame part points at the mouse.
  MouseAt(kWin, Point{-5, 33});
  // The mouse is reported in the coordinates of the current port, so this window must be the port
  // for {-5, 33} to come back unchanged.
  SetPort(dialog_->GetWindow());
  const Point m = GetHelpTipPoint(kWin, -4);
  EXPECT_EQ(m.h, 33);
  EXPECT_EQ(m.v, -5);
}

struct ExpandCase {
  const char* what;
  bool keyPref;
  int16_t window;
  std::string text;
  std::string expected;
};

TEST_F(BalloonTest, ExpandingWritesKeyNamesAndAxisLettersIn) {
  // With the key preference on, the first "Ctrl" (string 1) becomes string 3. String 3 is turned
  // into string 1 only when the text has no "Ctrl", so one text is never swapped both ways.
  AddList(60, {"Ctrl", "Alt", "Command"});
  // Strings 5 to 7 are the axis letters that ^1 to ^3 stand for.
  AddList(530, {"", "", "", "", "X", "Y", "Z"});
  std::vector<std::string> plane(18);
  // Lists count from 1, so index 17 is string 18, the one ^6 is expected to bring in here.
  plane[17] = "XY plane";
  AddList(0, plane);
  unsigned char axis[256] = {};
  GetAxisLabel(axis, GetCurCS(), 1, false);
  ASSERT_EQ(Text(axis), "Y");  // the second axis of the current system
  const std::string longText(250, 'a');
  // A Pascal string holds at most 255 characters. 250 letters plus "Ctrl" make 254, and "Command"
  // would make 257, so the text stays. In the last case 249 letters plus " ^6 ^1" make exactly
  // 255; "XY plane" for ^6 would make 261 and is refused, yet ^1 still becomes X. A placeholder
  // also swallows what is joined to it: "^1," loses its comma and "^3." its full stop.
  const ExpandCase cases[] = {
      {"key preference off", false, kWin, "Ctrl drags", "Ctrl drags"},
      {"the first key name", true, kWin, "Ctrl drags, Ctrl again", "Command drags, Ctrl again"},
      {"both names: only string 1 changes", true, kWin, "Ctrl and Command", "Command and Command"},
      {"only the third", true, kWin, "Hold Command", "Hold Ctrl"},
      {"the preferences window keeps its names", true, 88, "Ctrl drags", "Ctrl drags"},
      {"the second axis letter", false, kWin, "Along ^2 axis", "Along Y axis"},
      {"a placeholder takes the rest of its word", false, kWin, "^1, then ^3.", "X then Z"},
      {"numbers without a meaning stay", false, kWin, "^4 ^5 ^13 ^", "^4 ^5 ^13 ^"},
      {"the operation system's plane", false, kWin, "In the ^6 only", "In the XY plane only"},
      {"a longer key name would pass 255", true, kWin, longText + "Ctrl", longText + "Ctrl"},
      {"the scan goes on after a refused one", false, kWin, std::string(249, 'a') + " ^6 ^1",
       std::string(249, 'a') + " ^6 X"},
  };
  for (const ExpandCase& c : cases) {
    MarskSetKeyPref(c.keyPref ? 1 : 0);
    unsigned char text[256] = {};
    // The longest case has 255 characters, which just fits both the length byte and the 256-byte
    // buffer.
    text[0] = uint8_t(c.text.size());
    std::memcpy(text + 1, c.text.data(), c.text.size());
    ExpandHelpText(c.window, text);
    EXPECT_EQ(Text(text), c.expected) << c.what;
  }
}

TEST_F(BalloonTest, TheHelpTextComesFromTheItemsHelpIndexWithItsVariant) {
  AddList(530, {"", "", "", "", "X", "Y", "Z"});
  unsigned char text[256] = {};
  // No variant is -1, so the 0 expected for item 4 must have been written by the call.
  int32_t variant = -1;
  Point tail{0, 0};
  ASSERT_TRUE(GetHelpText(dialog_->GetWindow(), 4, text, &variant, &tail));
  EXPECT_EQ(Text(text), "Along the Y axis");
  EXPECT_EQ(variant, 0);  // help field 0
  // The tip point is local to the window and the returned tail is global, hence the conversion
  // before comparing.
  const Point centre = G(kWin, GetHelpTipPoint(kWin, 4));
  EXPECT_EQ(tail.h, centre.h);
  EXPECT_EQ(tail.v, centre.v);
  EXPECT_FALSE(GetHelpText(dialog_->GetWindow(), 5, text, &variant, &tail));  // no 'STR ' 4005 nor 0
  // String 0 is the fallback for an item without a text of its own; once it exists, the same call
  // for item 5 succeeds.
  AddStr(0, "Choose a command.");
  EXPECT_TRUE(GetHelpText(dialog_->GetWindow(), 5, text, &variant, &tail));
  EXPECT_EQ(Text(text), "Choose a command.");
  // Comes from the value 3 that SetUp gave item 5.
  EXPECT_EQ(variant, 3);
}

TEST_F(BalloonTest, TheBalloonShowsOnceWithinAnItemAndGoesWhenTheMouseLeaves) {
  // The steps build on each other and the show count runs on: moving within item 1 leaves it at 1,
  // and coming back after leaving raises it to 2.
  struct Step {
    Point local;
    bool shown;
    int32_t shows;  // balloons shown so far
  } const steps[] = {
      {{20, 50}, true, 1},   // over item 1
      {{25, 60}, true, 1},   // still item 1: kept, not shown again
      {{12, 85}, true, 1},
      {{180, 250}, false, 1},  // off the item and off the balloon
      {{20, 50}, true, 2},
      {{50, 50}, false, 2},  // item 2 has no help
  };
  for (const Step& s : steps) {
    MouseAt(kWin, s.local);
    TrackBalloonHelp(kWin);
    ZMKXBalloonShown b;
    EXPECT_EQ(ZMKXGetShownBalloon(0, &b), s.shown) << s.local.v << "," << s.local.h;
    EXPECT_EQ(ZMKXGetBalloonShowCount(0), s.shows) << s.local.v << "," << s.local.h;
    if (s.shown) {
      EXPECT_EQ(b.text, "Runs the job");
      // The tail stays at the item's centre even though the mouse moves about within the item.
      const Point tail = G(kWin, GetHelpTipPoint(kWin, 1));
      EXPECT_EQ(b.tail.h, tail.h);
      EXPECT_EQ(b.tail.v, tail.v);
      EXPECT_EQ(GetBalloonState().window, kWin);
      EXPECT_EQ(GetBalloonState().item, 1);
    }
  }
  // The last step ended on an item without help, which must also clear the remembered window and
  // item.
  EXPECT_EQ(GetBalloonState().window, kNoWindow);
  EXPECT_EQ(GetBalloonState().item, -1);
}

TEST_F(BalloonTest, AMouseOverTheBalloonKeepsIt) {
  MouseAt(kWin, Point{20, 50});
  TrackBalloonHelp(kWin);
  ZMKXBalloonShown b;
  ASSERT_TRUE(ZMKXGetShownBalloon(0, &b));
  // A point of the balloon's box that lies on no item of the window.
  const Point inside{int16_t(b.box.bottom - 3), int16_t(b.box.right - 3)};
  // Together with the -1 asserted below, this makes sure that only the balloon under the mouse can
  // be the reason it stays.
  ASSERT_TRUE(ZMKXIsInBalloon(inside));
  SetMouseState(inside, false);
  WindowPtr w = nullptr;
  ASSERT_EQ(FindHelpItem(inside, &w, nullptr), -1);
  TrackBalloonHelp(kWin);
  EXPECT_TRUE(ZMKXGetShownBalloon(0, nullptr));
  // A running script leaves everything as it is.
  SetScriptRunning(true);
  // This point took the balloon down in the test before, so here it is the running script that
  // keeps it.
  MouseAt(kWin, Point{180, 250});
  TrackBalloonHelp(kWin);
  EXPECT_TRUE(ZMKXGetShownBalloon(0, nullptr));
}

TEST_F(BalloonTest, ANumberFieldThatGetsALetterBeepsAndShowsTheAlertBalloon) {
  AddStr(-105, "This field takes a number.");
  ToolkitHooks hooks = GetToolkitHooks();
  // Links the field check to the balloon: a refused value reaches the balloon code through this
  // hook.
  hooks.editValueRejected = EditValueRejectedBalloon;
  SetToolkitHooks(hooks);
  // Being refused and getting a balloon are separate results: "--" is invalid but has no letter,
  // so it neither beeps nor shows one, and "P" is accepted although it is a letter.
  struct Case {
    const char* text;
    bool valid, balloon;
  } const cases[] = {
      {"12.5", true, false}, {"abc", false, true}, {"x1", false, true},
      {"P", true, false},    {"--", false, false},
  };
  for (const Case& c : cases) {
    // Clears the alert slot so that a balloon from the case before is not taken for this one's.
    HideBalloonHelp(1);
    // The beep count keeps rising over the run, so each case compares the difference.
    const int32_t beeps = GetSysBeepCount();
    TKSetItemText(kWin, 6, c.text);
    EXPECT_EQ(ValidateEditItem(kWin, 6), c.valid) << c.text;
    ZMKXBalloonShown b;
    EXPECT_EQ(ZMKXGetShownBalloon(1, &b), c.balloon) << c.text;
    EXPECT_EQ(GetSysBeepCount() - beeps, c.balloon ? 1 : 0) << c.text;
    if (c.balloon) {
      EXPECT_EQ(b.text, "This field takes a number.");
      const Point tail = G(kWin, GetHelpTipPoint(kWin, 6));
      EXPECT_EQ(b.tail.h, tail.h);
      EXPECT_EQ(b.tail.v, tail.v);
    }
  }
  EXPECT_FALSE(ZMKXGetShownBalloon(0, nullptr));  // the help slot is not used
  // A text item that needs a whole number is a number field too.
  TKInitEditText(true, kWin, 6, 0, 1, 0);
  HideBalloonHelp(1);
  TKSetItemText(kWin, 6, "ten");
  EXPECT_FALSE(ValidateEditItem(kWin, 6));
  EXPECT_TRUE(ZMKXGetShownBalloon(1, nullptr));
}

TEST_F(BalloonTest, TheContextStringAsksTheFrontWindowMarkedForHelp) {
  // The context string is asked of the front window, so the dialog has to be in front first.
  SelectWindow(dialog_->GetWindow());
  MouseAt(kWin, Point{20, 50});
  char buffer[64] = {};
  // The result is the number of the item's help string, 4001 for item 1, or 0 when there is none
  // to give.
  EXPECT_EQ(GetHelpContextString(buffer), 4001);
  EXPECT_STREQ(buffer, "QV");
  MouseAt(kWin, Point{180, 250});
  EXPECT_EQ(GetHelpContextString(buffer), 0);
  ZMKXSetWindowHelpMark(dialog_->GetWindow(), false);
  // The mouse goes back over item 1, which gave 4001 before, so the 0 now comes from the cleared
  // mark.
  MouseAt(kWin, Point{20, 50});
  EXPECT_EQ(GetHelpContextString(buffer), 0);
}

}  // namespace
