// The self-drawn item kinds drawn into the twelve-item test dialog's port and compared with
// goldens (classic look), the native branches by the themed calls they make, the text and
// picture placement, the update-region rules and the draw hook's part in a dialog's drawing.
#include "toolkit/draw/item_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/themed_controls.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/items/text_style.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/tests/item_pixels.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using item_pixels::CompareWithGolden;
using item_pixels::Grab;
using item_pixels::Pixels;
using items_test::ItemsTest;
using items_test::kWin;
using items_test::Val;

// A picture of w x h pixels: a fill with a darker frame and a bar across its middle third.
PicHandle TestPicture(int16_t w, int16_t h, uint32_t fill, uint32_t ink) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), fill);
  for (int16_t y = 0; y < h; ++y)
    for (int16_t x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || (x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3))
        px[size_t(y) * size_t(w) + size_t(x)] = ink;
  const Rect frame{0, 0, h, w};
  return NewPictureFromPixels(&frame, 32, px.data(), w * 4, false);
}

std::vector<uint8_t> PictureBytes(int16_t w, int16_t h, uint32_t fill, uint32_t ink) {
  PicHandle p = TestPicture(w, h, fill, ink);
  EXPECT_NE(p, nullptr);
  std::vector<uint8_t> b(reinterpret_cast<uint8_t*>(*p), reinterpret_cast<uint8_t*>(*p) + GetHandleSize(reinterpret_cast<Handle>(p)));
  KillPicture(p);
  return b;
}

TextStyleBlock Style(const char* text, int16_t justification, int16_t indent = 0) {
  TextStyleBlock b = TKTextStyle(text, 0, 12);
  b.justification = justification;
  b.indent = indent;
  return b;
}

class ItemDrawing : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    gPicCache.Clear();
    // The shell's rule: item n's pictures are 1000 + 10 n (normal) and + 1 (pressed).
    file_.Add("PICT", 1090, PictureBytes(190, 20, 0xB0C8E8, 0x203060));  // item 9
    file_.Add("PICT", 1091, PictureBytes(190, 20, 0xE8C090, 0x604020));
    file_.Add("PICT", 1100, PictureBytes(90, 20, 0xA8E0A8, 0x205020));   // item 10
    file_.Add("PICT", 1101, PictureBytes(90, 20, 0xE0A8A8, 0x502020));
    file_.Add("PICT", 1120, PictureBytes(16, 16, 0xF0F060, 0x404000));   // item 12, smaller than it
    file_.Add("PICT", 1121, PictureBytes(16, 16, 0x60F0F0, 0x004040));
    genPicture_ = TestPicture(12, 12, 0x8080F0, 0x000080);
  }
  void TearDown() override {
    ZMKXSetThemedDrawingLogForTests(nullptr);
    gPicCache.Clear();
    ClearNamedBitmaps();
    if (genPicture_) KillPicture(genPicture_);
    ItemsTest::TearDown();
  }
  // The dialog's port erased to white, then one routine's drawing of the item.
  static Pixels DrawAlone(int16_t item, void (*draw)(int16_t, int16_t)) {
    Erase();
    draw(kWin, item);
    return Grab(GetWindowPort(Dlg()), Around(item));
  }
  static void Erase() {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(Dlg());
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&Dlg()->portRect);
    SetPort(saved);
  }
  // The item's rectangle and 2 pixels around it.
  static Rect Around(int16_t item) {
    Rect r = Box(item);
    InsetRect(&r, -2, -2);
    return r;
  }
  void GenButton(int16_t item, int32_t look, bool withPicture, bool withText, int16_t code = 2) {
    const RGBColor face{0xDC28, 0xDC28, 0xDC28};
    GenButtonPictSpec state0{};
    state0.picture = genPicture_;
    state0.placement = code;
    const TextStyleBlock text = Style("Go", code);
    TKInitGenButton(kWin, item, look, &face, withPicture ? &state0 : nullptr, withText ? &text : nullptr, 1, nullptr,
                    nullptr, nullptr, nullptr);
  }
  // Pictures no file holds.
  static void NoPictures(int16_t item) {
    TKItemRec(kWin, item)->data.textPictButton.normalPict = 5000;
    TKItemRec(kWin, item)->data.textPictButton.pressedPict = 5100;
  }
  PicHandle genPicture_ = nullptr;
};

TEST_F(ItemDrawing, EachPictureKindDrawsItsLookAsTheGoldenShows) {
  struct Case {
    const char* name;
    int16_t item;
    std::function<void()> setUp;
    void (*draw)(int16_t, int16_t);
  };
  const TextStyleBlock centred = Style("Apply", 2);
  const TextStyleBlock right = Style("Feed", 1);
  const Case cases[] = {
      {"pict_button_off", 10, [] { TKInitPictureButton(true, false, kWin, 10, 0, 1); }, TKDrawPictButton},
      {"pict_button_on", 10, [] { TKInitPictureButton(true, true, kWin, 10, 0, 1); }, TKDrawPictButton},
      {"pict_button_disabled", 10, [] { TKInitPictureButton(false, false, kWin, 10, 0, 1); }, TKDrawPictButton},
      {"user_button_pressed", 10,
       [] {
         TKInitUserButton(true, kWin, 10, 0);
         TKItemRec(kWin, 10)->data.userButton.pressed = 1;
       },
       TKDrawUserButton},
      {"pict_coco_on", 12, [] { TKInitPictureCOCO(true, true, kWin, 12, 0, false); }, TKDrawPictCOCO},
      {"text_pict_button_shadow", 9,
       [&] {
         TKInitTextPictButton(true, false, kWin, 9, &centred, 0);
         TKItemRec(kWin, 9)->data.textPictButton.shadow = 1;
       },
       TKDrawTextPictButton},
      {"text_pict_button_pressed", 9,
       [&] {
         TKInitTextPictButton(true, true, kWin, 9, &centred, 0);
         TKItemRec(kWin, 9)->data.textPictButton.shadow = 1;
       },
       TKDrawTextPictButton},
      {"text_pict_button_disabled", 9, [&] { TKInitTextPictButton(false, false, kWin, 9, &centred, 0); },
       TKDrawTextPictButton},
      {"text_pict_coco_right", 10,
       [&] {
         TKInitTextPictCOCO(true, false, kWin, 10, &right, 0, 0);
         TKSetTextPictCOCOText(kWin, 10, "Rapid", false);
       },
       TKDrawTextPictCOCO},
      {"gen_button_text", 9, [this] { GenButton(9, 0, false, true); }, TKDrawGenButton},
      {"gen_button_pressed_picture_left", 9,
       [this] {
         GenButton(9, 0, true, false, 10);
         TKItemRec(kWin, 9)->data.genButton.pressed = 1;
       },
       TKDrawGenButton},
      {"gen_button_disabled_text", 9,
       [this] {
         GenButton(9, 0, false, true);
         TKEnableItem(kWin, 9, false);
         TKItemRec(kWin, 9)->enabled = 0;
       },
       TKDrawGenButton},
  };
  for (const Case& c : cases) {
    c.setUp();
    EXPECT_EQ(CompareWithGolden(DrawAlone(c.item, c.draw), "items", c.name), "") << c.name;
  }
}

TEST_F(ItemDrawing, APressedTextPictButtonDrawsItsTextOnePixelRight) {
  // Without pictures only the text is drawn: the pressed image is the normal one moved.
  struct Case {
    int16_t justification;
    int16_t down;  // justification 5 also moves down
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{5, 1}}) {
    const TextStyleBlock block = Style("Mill", c.justification, 2);
    TKInitTextPictButton(true, false, kWin, 9, &block, 0);
    NoPictures(9);
    const Pixels normal = DrawAlone(9, TKDrawTextPictButton);
    TKItemRec(kWin, 9)->data.textPictButton.on = 1;
    const Pixels pressed = DrawAlone(9, TKDrawTextPictButton);
    ASSERT_FALSE(normal == pressed) << c.justification;
    int inked = 0;
    // Within the item (2 pixels in from the grabbed edges), where the text is not clipped.
    for (int32_t y = 2; y + c.down < normal.height - 2; ++y)
      for (int32_t x = 2; x + 1 < normal.width - 2; ++x) {
        ASSERT_EQ(pressed.At(x + 1, y + c.down), normal.At(x, y)) << "justification " << c.justification << " at " << x << ", " << y;
        inked += normal.At(x, y) != 0xFFFFFF;
      }
    EXPECT_GT(inked, 20) << c.justification;
  }
}

TEST_F(ItemDrawing, TheTextStartsWhereItsJustificationPutsIt) {
  // The leftmost inked column of "Mill" by justification, against the item's edges.
  const Rect box = Box(9);  // 190 wide from local h 10
  auto firstInkedColumn = [](const Pixels& p) {
    for (int32_t x = 0; x < p.width; ++x)
      for (int32_t y = 0; y < p.height; ++y)
        if (p.At(x, y) != 0xFFFFFF) return x;
    return -1;
  };
  auto lastInkedColumn = [](const Pixels& p) {
    for (int32_t x = p.width - 1; x >= 0; --x)
      for (int32_t y = 0; y < p.height; ++y)
        if (p.At(x, y) != 0xFFFFFF) return x;
    return -1;
  };
  GrafPtr saved;
  GetPort(&saved);
  SetPort(Dlg());
  TextFont(0);
  TextSize(12);
  const int16_t space = CharWidth(' ');
  SetPort(saved);
  int16_t left[6] = {};
  for (int16_t j : {0, 1, 2, 3}) {
    const TextStyleBlock block = Style("Mill", j, 20);
    TKInitTextPictButton(true, false, kWin, 9, &block, 0);
    NoPictures(9);
    const Pixels p = DrawAlone(9, TKDrawTextPictButton);
    left[j] = int16_t(firstInkedColumn(p) - 2);  // from the item's left edge
    if (j == 1) {
      // Right-justified: ends a space and 2 pixels inside the right edge (glyph bearings aside).
      const int16_t rightGap = int16_t((box.right - box.left) - (lastInkedColumn(p) - 2) - 1);
      EXPECT_GE(rightGap, 2 + space - 2);
      EXPECT_LE(rightGap, 2 + space + 2);
    }
  }
  EXPECT_NEAR(left[0], 2 + space, 2) << "left: a space in from L";
  EXPECT_NEAR(left[3], 2 + 20, 2) << "the indent from L";
  EXPECT_GT(left[2], left[0] + 40) << "centred";
  EXPECT_LT(left[2], left[1]);
}

TEST_F(ItemDrawing, PicturesAreSetAlongTheEdgeTheirCodeNames) {
  const Rect r{10, 20, 50, 120};  // 100 wide, 40 high
  const Rect p{0, 0, 10, 30};     // 30 wide, 10 high
  struct Case {
    int16_t code;
    bool raised;
    Point offset;
    Rect expected;
  };
  const Case cases[] = {
      {2, true, {0, 0}, {25, 55, 35, 85}},  {7, true, {0, 0}, {10, 55, 20, 85}},
      {8, true, {0, 0}, {25, 90, 35, 120}}, {9, true, {0, 0}, {40, 55, 50, 85}},
      {10, true, {0, 0}, {25, 20, 35, 50}}, {2, false, {0, 0}, {25, 56, 35, 86}},
      {7, true, {3, -4}, {13, 51, 23, 81}}, {10, false, {-2, 5}, {23, 26, 33, 56}},
      {0, true, {0, 0}, {10, 20, 20, 50}},
  };
  for (const Case& c : cases) {
    const Rect got = TKPlacePicture(c.code, r, p, c.raised, c.offset);
    EXPECT_TRUE(items_test::SameRect(got, c.expected))
        << "code " << c.code << ": " << got.top << "," << got.left << "," << got.bottom << "," << got.right;
  }
}

TEST_F(ItemDrawing, TextIsPlacedByItsCodeWithTheIndent) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(Dlg());
  const Rect r{10, 20, 50, 120};  // 100 wide, 40 high
  TextStyleBlock b = Style("Go", 0, 3);
  TextFont(0);
  TextSize(12);
  const int16_t w = TextWidth("Go", 0, 2);
  FontInfo fi{};
  GetFontInfo(&fi);
  TextSize(9);  // the port's own size is not the block's and is kept
  const int16_t centred = int16_t(20 + (100 - w) / 2);
  struct Case {
    int16_t code;
    bool raised;
    Point expected;
  };
  const Case cases[] = {
      {2, true, {int16_t(10 + (12 + 40) / 2 + 3), int16_t(centred + 3)}},
      {7, true, {int16_t(10 + 12 + 3), centred}},
      {8, true, {int16_t(10 + (12 + 40) / 2), int16_t(120 + 3 - w)}},
      {9, true, {int16_t(50 - fi.descent + 3), centred}},
      {10, true, {int16_t(10 + (12 + 40) / 2), int16_t(20 + 3)}},
      {10, false, {int16_t(10 + (12 + 40) / 2), int16_t(20 + 3 + 1)}},
      {4, true, {0, 0}},
      {4, false, {0, 0}},
  };
  for (const Case& c : cases) {
    const Point got = TKPlaceText(c.code, r, c.raised, b);
    EXPECT_EQ(got.v, c.expected.v) << c.code;
    EXPECT_EQ(got.h, c.expected.h) << c.code;
  }
  EXPECT_EQ(Dlg()->txSize, 9);
  SetPort(saved);
}

TEST_F(ItemDrawing, NativeModeDrawsTheThemedBackgroundWithTheItemsState) {
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  struct Case {
    const char* what;
    std::function<void()> setUp;
    void (*draw)(int16_t, int16_t);
    int16_t item;
    int32_t state;  // -1: no background
  };
  const Case cases[] = {
      {"button off", [] { TKInitPictureButton(true, false, kWin, 10, 0, 1); }, TKDrawPictButton, 10, 0},
      {"button on", [] { TKInitPictureButton(true, true, kWin, 10, 0, 1); }, TKDrawPictButton, 10, 4},
      {"button on disabled", [] { TKInitPictureButton(false, true, kWin, 10, 0, 1); }, TKDrawPictButton, 10, 6},
      {"coco on, native frame", [] { TKInitPictureCOCO(true, true, kWin, 12, 0, true); }, TKDrawPictCOCO, 12, 4},
      {"coco off disabled, native frame", [] { TKInitPictureCOCO(false, false, kWin, 12, 0, true); }, TKDrawPictCOCO, 12, 2},
      {"coco without native frame", [] { TKInitPictureCOCO(true, true, kWin, 12, 0, false); }, TKDrawPictCOCO, 12, -1},
  };
  for (const Case& c : cases) {
    c.setUp();
    log.clear();
    c.draw(kWin, c.item);
    std::vector<ZMKXThemedCall> backgrounds;
    for (const ZMKXThemedCall& call : log)
      if (call.kind == ZMKXThemedCall::kBackground) backgrounds.push_back(call);
    if (c.state < 0) {
      EXPECT_TRUE(backgrounds.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(backgrounds.size(), 1u) << c.what;
    EXPECT_EQ(backgrounds[0].part, 1) << c.what;
    EXPECT_EQ(backgrounds[0].state, c.state) << c.what;
    EXPECT_TRUE(items_test::SameRect(backgrounds[0].rect, Box(c.item))) << c.what;
  }
  // Without the native frame the small picture's frame, centred in the item, is erased first.
  TKInitPictureCOCO(true, false, kWin, 12, 0, false);
  log.clear();
  TKDrawPictCOCO(kWin, 12);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].kind, ZMKXThemedCall::kErase);
  EXPECT_TRUE(items_test::SameRect(log[0].rect, Rect{68, 168, 84, 184}));
}

TEST_F(ItemDrawing, TheHotBitIsTheToolboxsHotItemWhoeverAsksForTheDrawing) {
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  ASSERT_TRUE(Open(items_test::kWin2));
  struct Kind {
    const char* what;
    std::function<void()> setUp;
    void (*draw)(int16_t, int16_t);
    int16_t item;
    int32_t state;  // the themed background's state when not hot
  };
  const TextStyleBlock text = Style("Go", 2);
  const Kind kinds[] = {
      {"PictureButton on", [] { TKInitPictureButton(true, true, kWin, 10, 0, 1); }, TKDrawPictButton, 10, 4},
      {"UserButton", [] { TKInitUserButton(true, kWin, 10, 0); }, TKDrawUserButton, 10, 0},
      {"PictureCOCO on, native frame", [] { TKInitPictureCOCO(true, true, kWin, 12, 0, true); }, TKDrawPictCOCO,
       12, 4},
      {"TextPictButton", [&] { TKInitTextPictButton(true, false, kWin, 9, &text, 0); }, TKDrawTextPictButton, 9, 0},
      {"TextPictCOCO on", [&] { TKInitTextPictCOCO(true, true, kWin, 10, &text, 0, 0); }, TKDrawTextPictCOCO, 10,
       4},
      {"GenButton", [this] { GenButton(9, 0, false, true); }, TKDrawGenButton, 9, 0},
  };
  struct Hot {
    const char* what;
    int16_t window;  // the hot item's window number; -1 none
    int16_t item;    // 0: the drawn item
    uint16_t value;
    bool hot;
  };
  const Hot hots[] = {
      {"no hot item", -1, 0, 0x100, false},
      {"this item, hot value 256", kWin, 0, 0x100, true},
      {"this item, hot value 0xFFFF", kWin, 0, 0xFFFF, true},
      {"this item, hot value 255", kWin, 0, 0xFF, false},
      {"another item", kWin, 1, 0x100, false},
      {"the same item of another dialog", items_test::kWin2, 0, 0x100, false},
  };
  for (const Kind& k : kinds) {
    k.setUp();
    for (const Hot& h : hots) {
      SCOPED_TRACE(std::string(k.what) + ", " + h.what);
      ZMKXHotItem hot;
      hot.window = h.window < 0 ? nullptr : Dlg(h.window);
      hot.item = h.item == 0 ? k.item : h.item;
      hot.hot = h.value;
      ZMKXSetHotItemForTests(&hot);
      const int32_t want = k.state | (h.hot ? 8 : 0);
      // The item's own routine after a state change, and a draw request whose own hot flag says
      // the opposite: the hot item decides both.
      for (int way = 0; way < 2; ++way) {
        log.clear();
        if (way == 0) {
          k.draw(kWin, k.item);
        } else {
          ZMKXDrawItemHookData data{Dlg(), k.item, 1, uint8_t(h.hot ? 0 : 1)};
          TKDrawItem(Dlg(), kWin, k.item, &data);
        }
        ASSERT_FALSE(log.empty()) << way;
        EXPECT_EQ(log[0].kind, ZMKXThemedCall::kBackground) << way;
        EXPECT_EQ(log[0].part, 1) << way;
        EXPECT_EQ(log[0].state, want) << way;
      }
    }
  }
  ZMKXSetHotItemForTests(nullptr);
}

TEST_F(ItemDrawing, ATabStripIsDrawnAgainWhenTheHotItemNamesAnotherTab) {
  file_.Add("STR#", 720, EncodeStrList({"Roughing", "Finishing", "Drilling"}));
  refnums.lumStrRefNum = file_.Ref();
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  constexpr int16_t kTabsItem = 9;
  TKInitTabs(true, kWin, kTabsItem, 3, 1, 720, 1, 0);
  TKRedrawTabs(Dlg(), kTabsItem);  // the dialog's first drawing of the strip
  const auto request = [&](uint8_t requestHot) {
    log.clear();
    ZMKXDrawItemHookData data{Dlg(), kTabsItem, 1, requestHot};
    TKDrawItem(Dlg(), kWin, kTabsItem, &data);
  };
  struct Step {
    const char* what;
    int16_t item;  // the hot item; 0 none
    uint16_t value;
    int32_t tab;
    int32_t drawnHot;  // the strip drawn with this hot tab; -2 not drawn
    int32_t stored;
  };
  const Step steps[] = {
      {"no hot item, as stored", 0, 0, -1, -2, -1},
      {"the mouse onto tab 2", kTabsItem, 0x100, 2, 2, 2},
      {"still tab 2", kTabsItem, 0x1FF, 2, -2, 2},
      {"onto tab 3", kTabsItem, 0x100, 3, 3, 3},
      {"the strip no longer hot", kTabsItem, 0xFF, 3, -1, -1},
      {"tab 1 of a hot strip", kTabsItem, 0x100, 1, 1, 1},
      {"another item hot", 10, 0x100, 2, -1, -1},
      {"a hot strip over no tab", kTabsItem, 0x100, 0, -2, -1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ZMKXHotItem hot;
    hot.window = s.item ? Dlg() : nullptr;
    hot.item = s.item;
    hot.hot = s.value;
    hot.tab = s.tab;
    ZMKXSetHotItemForTests(&hot);
    request(1);
    if (s.drawnHot == -2) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].kind, ZMKXThemedCall::kTabs);
      EXPECT_EQ(log[0].hot, s.drawnHot);
      EXPECT_FALSE(log[0].redraw) << "the tab row only, not the panel";
      EXPECT_EQ(log[0].state, 0) << "the selection kept";
      EXPECT_EQ(log[0].labels, (std::vector<std::string>{"Roughing", "Finishing", "Drilling"}));
    }
    EXPECT_EQ(Val(Rec(kTabsItem).data.tabs.hotTab), s.stored);
  }
  // A disabled strip is left alone, whatever the hot item names.
  TKEnableItem(kWin, kTabsItem, false);
  ZMKXHotItem hot;
  hot.window = Dlg();
  hot.item = kTabsItem;
  hot.hot = 0x100;
  hot.tab = 2;
  ZMKXSetHotItemForTests(&hot);
  request(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Val(Rec(kTabsItem).data.tabs.hotTab), -1);
  // In the classic look the strip is drawn again too (its pieces do not show the hot tab) and
  // the hot tab is kept the same way.
  TKEnableItem(kWin, kTabsItem, true);
  ZMKXSetNativeModeForTests(false);
  Erase();
  request(0);
  EXPECT_EQ(Val(Rec(kTabsItem).data.tabs.hotTab), 2);
  const Pixels strip = Grab(GetWindowPort(Dlg()), Box(kTabsItem));
  int inked = 0;
  for (int32_t y = 0; y < strip.height; ++y)
    for (int32_t x = 0; x < strip.width; ++x) inked += strip.At(x, y) != 0xFFFFFF;
  EXPECT_GT(inked, 20) << "the labels drawn";
  ZMKXSetHotItemForTests(nullptr);
  TKDisposeItemHandles(kWin, kTabsItem);
}

// Item records are packed and 487 bytes long, so every other item's rectangles lie off their
// alignment: strips of tabs and lists are drawn, hit and framed from records at either.
TEST_F(ItemDrawing, TabsAndListsAreDrawnFromRecordsAtEitherAlignment) {
  file_.Add("STR#", 720, EncodeStrList({"Roughing", "Finishing"}));
  refnums.lumStrRefNum = file_.Ref();
  for (int16_t item : {9, 10}) {
    SCOPED_TRACE(item);
    const Rect box = Box(item);
    auto inked = [&] {
      const Pixels p = Grab(GetWindowPort(Dlg()), box);
      int n = 0;
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) n += p.At(x, y) != 0xFFFFFF;
      return n;
    };
    // The strip in the themed look, whose geometry needs no pictures.
    ZMKXSetNativeModeForTests(true);
    Erase();
    TKInitTabs(true, kWin, item, 2, 1, 720, 1, 0);
    TKRedrawTabs(Dlg(), item);
    EXPECT_GT(inked(), 20) << "the strip";
    EXPECT_EQ(TKHitTab(kWin, item, Point{int16_t(box.top + 5), int16_t(box.left + 5)}), 1);
    TKDisposeItemHandles(kWin, item);
    ZMKXSetNativeModeForTests(false);
    Erase();
    TKInitListFullWidth(true, 1, false, false, kWin, item, 0, 0);
    TKListAddRows(kWin, item, 1);
    TKListSetCellText("Face mill", kWin, item, 0, 0);
    TKListUpdate(kWin, item, true, nullptr);
    TKListRedraw(kWin, item, true);
    EXPECT_GT(inked(), 20) << "the list";
    TKListDispose(kWin, item);
  }
}

TEST_F(ItemDrawing, TheDrawHookDrawsSelfDrawnItemsOnlyWhenTheDialogIsDrawn) {
  ASSERT_EQ(ZMKXGetEventHook(5), TKEventHook);
  const Pixels blank = [] {
    Erase();
    return Grab(GetWindowPort(Dlg()), Box(10));
  }();
  TKInitPictureButton(true, false, kWin, 10, 0, 1);
  const Pixels alone = DrawAlone(10, TKDrawPictButton);
  Erase();
  DrawDialog(Dlg());
  const Rect inner = Box(10);
  EXPECT_TRUE(Grab(GetWindowPort(Dlg()), Around(10)) == alone) << "drawn through the hook";
  // Disabled: the dialog manager draws nothing of a user item, so the hook draws it as the
  // button's own routine does in its disabled look.
  TKEnableItem(kWin, 10, false);
  const Pixels dimmed = DrawAlone(10, TKDrawPictButton);
  Erase();
  DrawDialog(Dlg());
  EXPECT_TRUE(Grab(GetWindowPort(Dlg()), Around(10)) == dimmed) << "drawn dimmed through the hook";
  EXPECT_FALSE(Grab(GetWindowPort(Dlg()), inner) == blank);
  // Stale records (the dialog has more items than records): nothing is drawn by the hook.
  TKEnableItem(kWin, 10, true);
  Handle records = gWindowTable[kWin].itemRecords;
  SetHandleSize(records, GetHandleSize(records) - Size(sizeof(DlogItemRec)));
  ASSERT_TRUE(TKItemRecordsStale(kWin));
  Erase();
  DrawDialog(Dlg());
  EXPECT_TRUE(Grab(GetWindowPort(Dlg()), inner) == blank);
}

TEST_F(ItemDrawing, ButtonsTakeTheRequestsHotFlagIntoTheirControl) {
  TKInitButton(true, kWin, 1, 0);
  ControlHandle c = GetDialogItemControl(Dlg(), 1);
  ASSERT_NE(c, nullptr);
  for (bool hot : {true, false}) {
    ZMKXDrawItemHookData data{Dlg(), 1, 1, uint8_t(hot)};
    TKDrawItem(Dlg(), kWin, 1, &data);
    EXPECT_EQ((**c).hot, hot ? 1 : 0);
  }
  // A disabled one is left alone.
  TKItemRec(kWin, 1)->enabled = 0;
  ZMKXDrawItemHookData data{Dlg(), 1, 1, 1};
  TKDrawItem(Dlg(), kWin, 1, &data);
  EXPECT_EQ((**c).hot, 0);
}

TEST_F(ItemDrawing, AListNeedsDrawingWhenTheUpdateRegionTouchesTheFourPixelsAroundIt) {
  const Rect box = Box(10);  // {100, 210, 120, 300}
  struct Case {
    Rect invalid;
    bool list, other;
  };
  const Case cases[] = {
      {{124, 210, 130, 300}, false, false},  // 4 below: outside the grown rectangle
      {{123, 210, 130, 300}, true, false},   // 3 below
      {{100, 302, 120, 310}, true, false},   // 2 to the right
      {{110, 250, 112, 260}, true, true},    // inside
  };
  for (const Case& c : cases) {
    ValidWindowRect(Dlg(), &Dlg()->portRect);
    InvalWindowRect(Dlg(), &c.invalid);
    EXPECT_EQ(TKRectNeedsDraw(kWin, box, kTKList), c.list) << c.invalid.top << "," << c.invalid.left;
    EXPECT_EQ(TKRectNeedsDraw(kWin, box, kTKPictureButton), c.other) << c.invalid.top << "," << c.invalid.left;
  }
  // Inside the update bracket the region being drawn counts.
  ValidWindowRect(Dlg(), &Dlg()->portRect);
  const Rect part{110, 250, 112, 260};
  InvalWindowRect(Dlg(), &part);
  BeginUpdate(Dlg());
  EXPECT_TRUE(TKRectNeedsDraw(kWin, box, kTKPictureButton));
  EXPECT_FALSE(TKRectNeedsDraw(kWin, Box(9), kTKPictureButton));
  EndUpdate(Dlg());
}

TEST_F(ItemDrawing, VisibleItemsAreThoseInTheUpdateRegionAndStaticTextsAreMarked) {
  TKInitPictureButton(true, false, kWin, 10, 0, 1);
  TKInitTextPictButton(true, false, kWin, 9, nullptr, 0);
  TKInitStaticText(false, kWin, 8, 0);
  ValidWindowRect(Dlg(), &Dlg()->portRect);
  const Rect part{110, 250, 112, 260};  // in item 10 only
  InvalWindowRect(Dlg(), &part);
  Erase();
  TKDrawVisibleItems(kWin);
  const Pixels blank = [] {
    Pixels p;
    p.width = 190;
    p.height = 20;
    p.rgb.assign(size_t(190 * 20 * 3), 0xFF);
    return p;
  }();
  EXPECT_TRUE(Grab(GetWindowPort(Dlg()), Box(9)) == blank) << "item 9 lies outside the update region";
  const Pixels drawn10 = Grab(GetWindowPort(Dlg()), Around(10));
  EXPECT_TRUE(drawn10 == DrawAlone(10, TKDrawPictButton));
  EXPECT_EQ(Val(Rec(8).data.staticText.needsRedraw), 0) << "the static text lies outside";
  // A static text in the region is marked and its rectangle invalidated; a disabled marked one
  // is dimmed by the update without marking.
  ValidWindowRect(Dlg(), &Dlg()->portRect);
  const Rect onText{12, 20, 14, 30};
  InvalWindowRect(Dlg(), &onText);
  TKUpdateStaticTexts(kWin, true);
  EXPECT_EQ(Val(Rec(8).data.staticText.needsRedraw), 1);
  RgnHandle update = NewRgn();
  GetWindowUpdateRgn(Dlg(), update);
  const Rect text = Box(8);
  EXPECT_TRUE(RectInRgn(&text, update));
  Rect b = (**update).rgnBBox;
  EXPECT_TRUE(items_test::SameRect(b, text)) << "the whole text's rectangle";
  DisposeRgn(update);
  // The dimming swaps the disabled grey for the dimming dark: paint the text's rectangle grey,
  // and the update turns it dark.
  GrafPtr saved;
  GetPort(&saved);
  SetPort(Dlg());
  const RGBColor dim{0x7373, 0x7373, 0x7370};
  RGBForeColor(&dim);
  PaintRect(&text);
  SetPort(saved);
  EXPECT_EQ(Grab(GetWindowPort(Dlg()), text).At(5, 5), 0x737373u);
  TKUpdateStaticTexts(kWin, false);
  EXPECT_EQ(Grab(GetWindowPort(Dlg()), text).At(5, 5), 0x050505u);
  // Enabled, it is not dimmed.
  TKItemRec(kWin, 8)->enabled = 1;
  SetPort(Dlg());
  PaintRect(&text);
  SetPort(saved);
  TKUpdateStaticTexts(kWin, false);
  EXPECT_EQ(Grab(GetWindowPort(Dlg()), text).At(5, 5), 0x737373u);
}

// An update draws an item again with the port clipped to the area it redraws. A disabled
// captioned item drawn so keeps the look its whole drawing gave it: its caption is written
// nowhere the clip leaves out, where the face is neither drawn again nor dimmed.
TEST_F(ItemDrawing, ADisabledCaptionDrawnUnderAClipStaysInsideTheClip) {
  const TextStyleBlock centred = Style("Apply", 2);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    void (*draw)(int16_t, int16_t);
  };
  const Case cases[] = {
      {"text picture button", [&] { TKInitTextPictButton(false, false, kWin, 9, &centred, 0); },
       TKDrawTextPictButton},
      {"text picture switch", [&] { TKInitTextPictCOCO(false, false, kWin, 9, &centred, 0, 0); }, TKDrawTextPictCOCO},
      {"generic button with text",
       [this] {
         GenButton(9, 0, false, true);
         TKEnableItem(kWin, 9, false);
         TKItemRec(kWin, 9)->enabled = 0;
       },
       TKDrawGenButton},
  };
  const Rect box = Box(9);
  // The clip of an update that redraws the item's left half, and of one beside the item.
  const Rect leftHalf{box.top, box.left, box.bottom, int16_t((box.left + box.right) / 2)};
  const Rect beside{box.top, int16_t(box.right + 4), box.bottom, int16_t(box.right + 40)};
  for (const Case& c : cases) {
    for (const Rect& clip : {leftHalf, beside}) {
      SCOPED_TRACE(std::string(c.name) + (clip.left == box.left ? ", left half" : ", beside"));
      c.setUp();
      const Pixels whole = DrawAlone(9, c.draw);
      GrafPtr saved;
      GetPort(&saved);
      SetPort(Dlg());
      ClipRect(&clip);
      c.draw(kWin, 9);
      ClipRect(&Dlg()->portRect);
      SetPort(saved);
      EXPECT_TRUE(Grab(GetWindowPort(Dlg()), Around(9)) == whole);
    }
  }
}

TEST_F(ItemDrawing, DimmingSwapsTheDisabledGreyAndTheDimmingDarkOnly) {
  // Three stripes: the disabled grey, the dimming dark and a colour of neither.
  GrafPtr saved;
  GetPort(&saved);
  SetPort(Dlg());
  const Rect box = Box(9);
  const RGBColor stripes[3] = {{0x7373, 0x7373, 0x7370}, {0x0505, 0x0505, 0x0505}, {0x3030, 0xA0A0, 0x3030}};
  for (int16_t i = 0; i < 3; ++i) {
    const Rect part{box.top, int16_t(box.left + 20 * i), box.bottom, int16_t(box.left + 20 * i + 20)};
    RGBForeColor(&stripes[i]);
    PaintRect(&part);
  }
  const RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&back);
  TKDimRect(&box);
  const Pixels p = Grab(GetWindowPort(Dlg()), box);
  EXPECT_EQ(p.At(5, 5), 0x050505u);
  EXPECT_EQ(p.At(25, 5), 0x737373u);
  EXPECT_EQ(p.At(45, 5), 0x30A030u) << "other colours stay";
  EXPECT_EQ(p.At(100, 5), 0xFFFFFFu);
  // The highlight bit is set again, and the port's background and highlight colours are back.
  EXPECT_EQ(LMGetHiliteMode() & 0x80, 0x80);
  RGBColor now;
  GetBackColor(&now);
  EXPECT_EQ(now.red, 0xFFFF);
  SetPort(saved);
}

TEST_F(ItemDrawing, PerKindRedrawsTakeTheirKindAndAllCocoTakesEveryOne) {
  // Item 10 a PictureCOCO, item 9 a TextPictButton; the update region lies in item 9 only.
  TKInitPictureCOCO(true, false, kWin, 10, 0, true);
  TKInitTextPictButton(true, false, kWin, 9, nullptr, 0);
  auto coloured = [](int16_t item) {
    return Grab(GetWindowPort(Dlg()), Box(item)).At(40, 2) != 0xFFFFFFu;
  };
  struct Case {
    const char* what;
    void (*draw)(int16_t);
    bool item9, item10;
  };
  const Case cases[] = {
      {"all items in the region", TKDrawVisibleItems, true, false},
      {"COCO in the region", TKDrawVisiblePictCOCO, false, false},
      {"text buttons in the region", TKDrawVisibleTextPictButtons, true, false},
      {"every COCO", TKDrawAllPictCOCO, false, true},
      {"text COCO in the region", TKDrawVisibleTextPictCOCO, false, false},
      {"picture buttons in the region", TKDrawVisiblePictButtons, false, false},
  };
  for (const Case& c : cases) {
    ValidWindowRect(Dlg(), &Dlg()->portRect);
    const Rect in9{105, 20, 110, 30};
    InvalWindowRect(Dlg(), &in9);
    Erase();
    c.draw(kWin);
    EXPECT_EQ(coloured(9), c.item9) << c.what;
    EXPECT_EQ(coloured(10), c.item10) << c.what;
  }
}

TEST_F(ItemDrawing, AnItemIsInvalidatedInsetByTheAmountsGiven) {
  struct Case {
    int16_t dh, dv;
    Rect expected;
  };
  for (const Case& c : {Case{0, 0, {100, 210, 120, 300}}, Case{2, 3, {103, 212, 117, 298}},
                        Case{-1, -2, {98, 209, 122, 301}}}) {
    ValidWindowRect(Dlg(), &Dlg()->portRect);
    TKInitPictureButton(true, false, kWin, 10, 0, 1);
    TKInvalItem(kWin, 10, c.dh, c.dv);
    RgnHandle update = NewRgn();
    GetWindowUpdateRgn(Dlg(), update);
    const Rect got = (**update).rgnBBox;
    EXPECT_TRUE(items_test::SameRect(got, c.expected)) << c.dh << "," << c.dv;
    DisposeRgn(update);
  }
  // Nothing for an item past the last or an empty slot.
  ValidWindowRect(Dlg(), &Dlg()->portRect);
  TKInvalItem(kWin, 40, 0, 0);
  TKInvalItem(items_test::kWin2, 1, 0, 0);
  RgnHandle update = NewRgn();
  GetWindowUpdateRgn(Dlg(), update);
  EXPECT_TRUE(EmptyRgn(update));
  DisposeRgn(update);
}

}  // namespace
