// The body bag window headless: icons placed in the grid when it opens, clicks, drags and keys
// played through queued mouse states, the name edit, icon sizes and stray stored places.
#include "solids/windows/body_bag_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/screen_overlay.h"
#include "platform/png_codec.h"
#include "toolkit/tests/item_pixels.h"
#include "platform/tests/support/golden_png.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/bag_drag_pictures.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/solid_scroll.h"
#include "solids/windows/solid_thumbnails.h"
#include "solids/windows/bag_thumbnails.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr uint8_t kInk = 40;     // a base-ramp index: drawn in colour
constexpr uint8_t kBlack = 255;  // the palette's black

class BagWindowTest : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ClearBagRows();
    InstallBodyBag();
    SetBodyBagViewHooks(BodyBagViewHooks{});
    InstallBodyBagWindow();
    BodyBagViewHooks v = GetBodyBagViewHooks();
    v.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(v);
    OpenSolidPicturePort();
    CreateBagGrid(false);
    for (const char* n : {"first", "second", "third"}) {
      const int32_t s = AddBlock(n);
      StorePicture(s, false);
      solids_.push_back(s);
    }
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    CloseBagWindow();
    CloseSlotWindow(9);
    SetBodyBagViewHooks(BodyBagViewHooks{});
    GetSolidSelectList().Clear(false);
    ClearBagRows();
    DisposeBagGrid();
    CloseSolidPicturePort();
    PaletteTest::TearDown();
  }
  // A 60 x 60 picture in colour, or with its left half black.
  static void StorePicture(int32_t s, bool leftBlack) {
    const Rect r{0, 0, 60, 60};
    CGrafPtr port = NewOffscreenPort(&r, 8);
    ASSERT_NE(port, nullptr);
    PixMap* pm = *port->portPixMap;
    for (int v = 0; v < 60; ++v)
      for (int h = 0; h < 60; ++h)
        reinterpret_cast<uint8_t*>(pm->baseAddr)[v * (pm->rowBytes & 0x3FFF) + h] = leftBlack && h < 30 ? kBlack : kInk;
    ASSERT_TRUE(StoreSolidPicture(s, port, 0));
    DisposeOffscreenPort(port);
  }
  void OpenBag() {
    for (int32_t s : solids_) BagSolid(s, false);
    GetBodyBagViewHooks().openWindow();
    ASSERT_TRUE(IsBagWindowOpen());
  }
  static Rect Thumb(int32_t s) {
    int16_t t[4];
    std::memcpy(t, GetSolidRecPtr(s)->thumbRect, sizeof t);
    return Rect{t[0], t[1], t[2], t[3]};
  }
  static Point Global(Point local) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(kBagWindowNumber));
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }
  static Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }
  // A press at a local point, held for the drag's wait, moved by (dh, dv) and released there.
  static void Press(Point local, int16_t dh, int16_t dv, bool held = true) {
    const Point g = Global(local);
    SetMouseState(g, true);
    if (!held) {
      QueueMouseState(g, false);
      return;
    }
    for (int i = 0; i < 4; ++i) QueueMouseState(g, true);
    const Point to{int16_t(g.v + dv), int16_t(g.h + dh)};
    QueueMouseState(to, true);
    QueueMouseState(to, false);
  }
  void Click(Point local, int16_t dh = 0, int16_t dv = 0, bool held = true, bool extend = false) {
    Press(local, dh, dv, held);
    ClickInBag(local, false, extend, false, false);
    ClearQueuedMouseStates();
    SetMouseState(Global(local), false);
  }
  static bool Selected(int32_t s) { return IsSolidInSelection(s); }
  static std::string Name(int32_t s) {
    char b[256];
    return GetSolidName(s, b);
  }
  std::vector<int32_t> solids_;
};

TEST_F(BagWindowTest, OpeningPlacesEveryBaggedSolidInItsOwnCell) {
  OpenBag();
  std::vector<Rect> seen;
  for (int32_t s : solids_) {
    const Rect t = Thumb(s);
    EXPECT_EQ(t.bottom - t.top, 70);
    EXPECT_EQ(t.right - t.left, 70);
    for (const Rect& o : seen) EXPECT_FALSE(o.top == t.top && o.left == t.left) << "two icons in one cell";
    seen.push_back(t);
  }
}

TEST_F(BagWindowTest, ADragMovesOnlyPastTwoPixels) {
  OpenBag();
  const int32_t s = solids_[0];
  struct Case {
    int16_t dh, dv;
    bool moves;
  } cases[] = {{2, 2, false}, {-2, 1, false}, {3, 0, true}, {0, 3, true}, {40, 0, true}};
  for (const Case& c : cases) {
    const Rect before = Thumb(s);
    Click(Centre(before), c.dh, c.dv);
    EXPECT_TRUE(Selected(s));
    const Rect after = Thumb(s);
    if (c.moves) {
      // KeepArranged is off: the icon stays where it was dropped.
      EXPECT_EQ(after.left - before.left, c.dh) << c.dh << "," << c.dv;
      EXPECT_EQ(after.top - before.top, c.dv) << c.dh << "," << c.dv;
    } else {
      EXPECT_EQ(after.left, before.left) << c.dh << "," << c.dv;
      EXPECT_EQ(after.top, before.top) << c.dh << "," << c.dv;
    }
  }
}

TEST_F(BagWindowTest, WithKeepArrangedADropSnapsToACell) {
  CreateBagGrid(true);
  OpenBag();
  const int32_t s = solids_[0];
  const Rect before = Thumb(s);
  Click(Centre(before), 15, 9);  // not far enough to reach another cell's centre
  EXPECT_EQ(Thumb(s).left, before.left);
  EXPECT_EQ(Thumb(s).top, before.top);
}

TEST_F(BagWindowTest, WithKeepArrangedADropOnATakenCellGoesToTheNearestFreeOne) {
  CreateBagGrid(true);
  OpenBag();
  const Rect first = Thumb(solids_[0]), third = Thumb(solids_[2]);
  ASSERT_EQ(first.left, 0);
  ASSERT_EQ(third.left, 140);
  Click(Centre(first), int16_t(third.left - first.left), 0);  // onto the third icon's cell
  EXPECT_EQ(Thumb(solids_[0]).left, 210) << "the free cell beside it, not the first free one";
  EXPECT_EQ(Thumb(solids_[0]).top, 0);
  EXPECT_EQ(Thumb(solids_[2]).left, 140);
}

TEST_F(BagWindowTest, ABlackPixelOfTheIconSelectsNothingButItsLabelDoes) {
  StorePicture(solids_[1], true);
  OpenBag();
  const int32_t s = solids_[1];
  const Rect icon = Thumb(s);
  Click(Point{int16_t(icon.top + 30), int16_t(icon.left + 5)}, 0, 0, false);
  EXPECT_FALSE(Selected(s));
  Click(Point{int16_t(icon.top + 30), int16_t(icon.right - 5)}, 0, 0, false);
  EXPECT_TRUE(Selected(s));
  GetSolidSelectList().Clear(false);
  Click(Point{int16_t(icon.bottom + 6), int16_t((icon.left + icon.right) / 2)}, 0, 0, false);
  EXPECT_TRUE(Selected(s));
  // Outside every icon and label: the selection is cleared.
  Click(Point{300, 400}, 0, 0, false);
  EXPECT_FALSE(Selected(s));
}

// A solid's stored mask bounds its icon for the hit test: a lit pixel outside the mask (here the
// icon's lower half) selects nothing; the same column inside it does.
TEST_F(BagWindowTest, AnIconIsHitOnlyInsideItsSolidsMask) {
  StorePicture(solids_[1], true);
  OpenBag();
  const int32_t s = solids_[1];
  const Rect icon = Thumb(s);
  const int16_t w = int16_t(icon.right - icon.left), h = int16_t(icon.bottom - icon.top);
  ASSERT_GT(h, 20);
  RgnHandle upper = NewRgn();
  SetRectRgn(upper, 0, 0, w, int16_t(h / 2));
  SetSolidMaskRegion(s, upper);
  DisposeRgn(upper);
  Click(Point{int16_t(icon.bottom - 5), int16_t(icon.right - 5)}, 0, 0, false);
  EXPECT_FALSE(Selected(s)) << "lit, but below the mask";
  Click(Point{int16_t(icon.top + 5), int16_t(icon.right - 5)}, 0, 0, false);
  EXPECT_TRUE(Selected(s)) << "lit and inside the mask";
  SetSolidMaskRegion(s, nullptr);
  GetSolidSelectList().Clear(false);
  Click(Point{int16_t(icon.bottom - 5), int16_t(icon.right - 5)}, 0, 0, false);
  EXPECT_TRUE(Selected(s)) << "without a mask the whole picture counts";
}

TEST_F(BagWindowTest, AClickOnTheSelectedLabelRenamesAndTheNameIsCutTo31) {
  OpenBag();
  const int32_t s = solids_[2];
  const Rect icon = Thumb(s);
  const Point label{int16_t(icon.bottom + 6), int16_t((icon.left + icon.right) / 2)};
  Click(Centre(icon), 0, 0, false);
  ASSERT_TRUE(Selected(s));
  Click(label, 0, 0, false);
  ASSERT_TRUE(IsBagRenaming());
  const std::string typed = "A name much longer than thirty-one letters";
  for (char c : typed) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    KeyInBag(e);
  }
  Click(Point{300, 400}, 0, 0, false);  // an empty place ends the edit
  EXPECT_FALSE(IsBagRenaming());
  EXPECT_EQ(Name(s), typed.substr(0, 31));
}

TEST_F(BagWindowTest, AWindowClosedDuringARenameKeepsTheTypedName) {
  OpenBag();
  StartBagRename(FindBaggedSolid(solids_[0]));
  ASSERT_TRUE(IsBagRenaming());
  for (char c : std::string("Kept")) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(c);
    KeyInBag(e);
  }
  CloseSlotWindow(kBagWindowNumber);  // the shell's close, not the bag's
  EXPECT_FALSE(IsBagRenaming());
  EXPECT_EQ(Name(solids_[0]), "Kept");
  // Opened again, the window works as before.
  GetBodyBagViewHooks().openWindow();
  ASSERT_TRUE(IsBagWindowOpen());
  StartBagRename(FindBaggedSolid(solids_[1]));
  EXPECT_TRUE(IsBagRenaming());
  EndBagRename();
}

TEST_F(BagWindowTest, IconsAreNotDrawnOverTheScrollBand) {
  OpenBag();
  const Rect port = GetWindowOfNumber(kBagWindowNumber)->portRect;
  const int16_t right = port.right, bottom = port.bottom;
  const int16_t t[4] = {int16_t(bottom - 60), int16_t(right - 60), bottom, right};
  auto pixel = [](int16_t h, int16_t v) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(kBagWindowNumber));
    RGBColor c{};
    GetCPixel(h, v, &c);
    SetPort(saved);
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  };
  // The bars own the band: what they drew there stays after the icon is drawn under them.
  const Point band[] = {{int16_t(bottom - 30), int16_t(right - 8)}, {int16_t(bottom - 8), int16_t(right - 30)},
                        {int16_t(bottom - 30), int16_t(right - 15)}, {int16_t(bottom - 15), int16_t(right - 30)}};
  std::vector<uint32_t> before;
  for (const Point& p : band) before.push_back(pixel(p.h, p.v));
  EXPECT_EQ(pixel(int16_t(right - 30), int16_t(bottom - 30)), 0u);
  std::memcpy(GetSolidRecPtr(solids_[0])->thumbRect, t, sizeof t);
  DrawBagRow(FindBaggedSolid(solids_[0]));
  EXPECT_NE(pixel(int16_t(right - 30), int16_t(bottom - 30)), 0u) << "the icon is drawn on the canvas";
  for (size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(pixel(band[k].h, band[k].v), before[k]) << "band point " << k;
}

TEST_F(BagWindowTest, IconSizesStopAt40And200) {
  OpenBag();
  SelectSolidForBag(solids_[0]);
  struct Case {
    int16_t dv, side;
  } cases[] = {{-100, 40}, {500, 200}, {-30, 170}};
  for (const Case& c : cases) {
    ResizeBagIconsBy(c.dv);
    const Rect t = Thumb(solids_[0]);
    EXPECT_EQ(t.bottom - t.top, c.side);
    EXPECT_EQ(t.right - t.left, c.side);
  }
}

TEST_F(BagWindowTest, StoredPlacesOutsideTheGridTakeFreeCells) {
  for (int32_t s : solids_) BagSolid(s, false);
  const int16_t far[4] = {3000, 3000, 3070, 3070};
  std::memcpy(GetSolidRecPtr(solids_[1])->thumbRect, far, sizeof far);
  GetBodyBagViewHooks().openWindow();
  const Rect t = Thumb(solids_[1]);
  const Rect port = GetWindowOfNumber(kBagWindowNumber)->portRect;
  EXPECT_LT(t.top, port.bottom);
  EXPECT_LT(t.left, port.right);
  EXPECT_EQ(t.bottom - t.top, 70);
  for (int32_t o : {solids_[0], solids_[2]}) EXPECT_FALSE(Thumb(o).top == t.top && Thumb(o).left == t.left);
}

TEST_F(BagWindowTest, ADropOnTheGeometryWindowRestoresTheSolid) {
  OpenBag();
  // A stand-in for the geometry window, clear of the bag's window.
  ASSERT_TRUE(NewDlogWindow(15005, 9));
  WindowPtr geo = GetWindowOfNumber(9);
  MoveWindow(geo, 700, 100, false);
  ShowWindow(geo);
  const int32_t s = solids_[0];
  const Rect icon = Thumb(s);
  GrafPtr saved = GetQDPort();
  SetPort(geo);
  Point target{50, 60};
  LocalToGlobal(&target);
  SetPort(saved);
  const Point from = Global(Centre(icon));
  Click(Centre(icon), int16_t(target.h - from.h), int16_t(target.v - from.v));
  EXPECT_EQ(GetSolidRecPtr(s)->stashed, 0);
  EXPECT_EQ(FindBaggedSolid(s), 0);
}

TEST_F(BagWindowTest, ACamSelectionInPureRedDrawsARedHaloBesideThePicture) {
  StorePicture(solids_[0], true);  // black left half: the halo shows there
  OpenBag();
  static bool cam = true;
  BagSelectionHooks h;
  h.camPaletteOpen = [] { return cam; };
  h.selectionColour = [](int32_t number, float rgb[3]) {
    if (number != 1) return false;
    rgb[0] = 1.0f;
    rgb[1] = rgb[2] = 0.0f;
    return true;
  };
  SetBagSelectionHooks(h);
  GetSolidSelectList().AddWithValue(solids_[0], 1001, 1, 1, false);
  DrawBagRow(FindBaggedSolid(solids_[0]));
  const Rect icon = Thumb(solids_[0]);
  auto pixel = [&](int16_t h, int16_t v) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowOfNumber(kBagWindowNumber));
    RGBColor c{};
    GetCPixel(int16_t(icon.left + h), int16_t(icon.top + v), &c);
    SetPort(saved);
    return c;
  };
  const RGBColor near = pixel(26, 30), far = pixel(5, 30);
  EXPECT_GT(near.red >> 8, 0x80);
  EXPECT_GT(near.red, near.blue) << "red, not blue: the blur put the channels back";
  EXPECT_EQ(near.green >> 8, 0);
  EXPECT_EQ(far.red | far.green | far.blue, 0) << "beyond the halo the black stays";
  SetBagSelectionHooks(BagSelectionHooks{});
}

TEST_F(BagWindowTest, TheWindowMenuEnablesByTheSelectionAndRunsItsCommands) {
  const int32_t outside = AddBlock("outside");
  OpenBag();
  MenuHandle menu = newmenu(kBagMenuId, "Body Bag");
  appendmenu(menu, "1;2;3;4;5;6;7;8;9");
  ASSERT_EQ(CountMenuItems(menu), 9);
  struct Case {
    bool baggedSelected, otherSelected;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const Case c : cases) {
    GetSolidSelectList().Clear(false);
    if (c.baggedSelected) SelectSolidForBag(solids_[0]);
    if (c.otherSelected) SelectSolidForBag(outside);
    EnableBagMenuItems(menu);
    for (int16_t k : {2, 4, 8}) EXPECT_EQ(IsMenuItemEnabled(menu, k), c.baggedSelected) << k;
    for (int16_t k : {3, 9}) EXPECT_EQ(IsMenuItemEnabled(menu, k), c.otherSelected) << k;
    for (int16_t k : {6, 7}) EXPECT_TRUE(IsMenuItemEnabled(menu, k)) << k;
  }
  DisposeMenu(menu);
  // 6: every shown bagged solid, alone; 8 deselects them; 7 selects the solid outside; 9 drops it.
  GetSolidSelectList().Clear(false);
  SelectSolidForBag(outside);
  DoBagMenuCommand(6);
  for (int32_t s : solids_) EXPECT_TRUE(Selected(s));
  EXPECT_FALSE(Selected(outside));
  DoBagMenuCommand(8);
  for (int32_t s : solids_) EXPECT_FALSE(Selected(s));
  DoBagMenuCommand(7);
  EXPECT_TRUE(Selected(outside));
  for (int32_t s : solids_) EXPECT_FALSE(Selected(s));
  SelectSolidForBag(solids_[1]);
  DoBagMenuCommand(9);
  EXPECT_FALSE(Selected(outside));
  EXPECT_TRUE(Selected(solids_[1]));
  // 5: KeepArranged switched on snaps a dropped icon back into a cell.
  ASSERT_FALSE(BagGridKeepArranged());
  Click(Centre(Thumb(solids_[2])), 9, 5);
  EXPECT_EQ(Thumb(solids_[2]).left % 70, 9);
  DoBagMenuCommand(5);
  EXPECT_TRUE(BagGridKeepArranged());
  EXPECT_EQ(Thumb(solids_[2]).left % 70, 0);
  EXPECT_EQ(Thumb(solids_[2]).top % 102, 0);
}

TEST_F(BagWindowTest, ResizingFollowsAPressInTheHandle) {
  OpenBag();
  SelectSolidForBag(solids_[0]);
  const Rect icon = Thumb(solids_[0]);
  const Point handle = Global(Point{int16_t(icon.bottom - 1), int16_t(icon.right - 1)});
  QueueMouseState(handle, true);
  QueueMouseState(Point{int16_t(handle.v - 20), handle.h}, true);
  QueueMouseState(Point{int16_t(handle.v - 100), handle.h}, true);
  QueueMouseState(Point{int16_t(handle.v - 100), handle.h}, false);
  ASSERT_TRUE(ResizeBagIcons());
  Rect t = Thumb(solids_[0]);
  EXPECT_EQ(t.bottom - t.top, 40);
  // A press outside every handle resizes nothing.
  ClearQueuedMouseStates();
  QueueMouseState(Global(Point{300, 400}), true);
  QueueMouseState(Global(Point{300, 400}), false);
  EXPECT_FALSE(ResizeBagIcons());
  t = Thumb(solids_[0]);
  EXPECT_EQ(t.bottom - t.top, 40);
}

// The window's pixels against a golden, each component within 24 and at most 1 pixel in 200
// beyond that (the label's glyph edges may fall differently).
std::string CompareWindow(const std::string& name) {
  WindowPtr w = GetWindowOfNumber(kBagWindowNumber);
  const item_pixels::Pixels drawn = item_pixels::Grab(w, w->portRect);
  return kvtest::CompareRGBWithGoldenWithin(drawn.width, drawn.height, drawn.rgb,
                                            std::string(KV_TEST_DATA) + "/" + name + ".png", name,
                                            "/tmp/kv-" + name + "-drawn.png", 24, 200);
}

TEST_F(BagWindowTest, ThreeIconsOneSelectedLookAsTheGolden) {
  StorePicture(solids_[1], true);
  OpenBag();
  SelectSolidForBag(solids_[2]);
  GetBodyBagViewHooks().redrawWindow();
  EXPECT_EQ(CompareWindow("body_bag_window"), "");
}

}  // namespace

namespace {

// An icon stored 250 pixels down (in the third row of cells, 102 pixels each) reaches below the
// 320-pixel window: the vertical bar's range is the content's bottom (250 + 70 + the 12-pixel
// label + 8) less the window's bottom plus the 16-pixel band, 340 - 320 + 16 = 36. One step of the down arrow moves the icons up by 10, and the
// window opens again at that origin until a part's bag is rebuilt.
TEST_F(BagWindowTest, TheBarsSpanTheIconsAndTheOriginOutlivesTheWindow) {
  OpenBag();
  const int32_t s = solids_[0];
  const int16_t row = FindBaggedSolid(s);
  const int16_t t[4] = {250, 0, 320, 70};
  std::memcpy(GetSolidRecPtr(s)->thumbRect, t, sizeof t);
  GetBodyBagViewHooks().adjustScrollBar(0);
  SolidScrollSet& bars = GetSolidScrollSet(0);
  ASSERT_NE(bars.vertical, nullptr);
  EXPECT_EQ(GetControlMaximum(bars.vertical), 36);
  EXPECT_EQ(GetControlMaximum(bars.horizontal), 0);
  const Rect port = GetWindowOfNumber(kBagWindowNumber)->portRect;
  // The down arrow at the foot of the vertical bar.
  const Point arrow{int16_t(port.bottom - 16 - 5), int16_t(port.right - 8)};
  Click(arrow, 0, 0, false);
  EXPECT_EQ(GetSolidScrollSet(0).offsetV, -10);
  EXPECT_EQ(GetControlValue(GetSolidScrollSet(0).vertical), 10);
  EXPECT_EQ(GetBagIconRect(row).top, 240);
  EXPECT_EQ(Thumb(s).top, 250) << "the stored place is the unscrolled one";
  // The icon is hit where it is shown.
  bool inLabel = false;
  EXPECT_EQ(FindBagRowAt(Point{245, 35}, &inLabel), row);
  CloseBagWindow();
  EXPECT_EQ(GetBagRememberedOrigin(), -10);
  GetBodyBagViewHooks().openWindow();
  ASSERT_TRUE(IsBagWindowOpen());
  EXPECT_EQ(GetSolidScrollSet(0).offsetV, -10);
  EXPECT_EQ(GetControlValue(GetSolidScrollSet(0).vertical), 10);
  EXPECT_EQ(GetBagIconRect(row).top, 240);
  CloseBagWindow();
  RebuildBagAtOpen();
  EXPECT_EQ(GetBagRememberedOrigin(), 0);
  GetBodyBagViewHooks().openWindow();
  EXPECT_EQ(GetSolidScrollSet(0).offsetV, 0);
  EXPECT_EQ(GetBagIconRect(FindBaggedSolid(s)).top, 250);
}

// The three icons stand in cells 70 wide from the left: a rectangle from (150, 5) to (30, 100)
// meets the first two; with extend a second one over the last two toggles them.
TEST_F(BagWindowTest, APressBesideTheIconsDragsASelectionRectangle) {
  OpenBag();
  Click(Point{150, 5}, 95, -120);
  EXPECT_TRUE(Selected(solids_[0]));
  EXPECT_TRUE(Selected(solids_[1]));
  EXPECT_FALSE(Selected(solids_[2]));
  Click(Point{150, 100}, 80, -120, true, true);
  EXPECT_TRUE(Selected(solids_[0]));
  EXPECT_FALSE(Selected(solids_[1]));
  EXPECT_TRUE(Selected(solids_[2]));
  // A press beside the icons that does not move only clears the selection.
  Click(Point{150, 5}, 0, 0, false);
  for (int32_t s : solids_) EXPECT_FALSE(Selected(s));
}

// The screen in one colour, so that what a drag draws on it and what it leaves are plain.
constexpr uint32_t kDesk = 0x336699;
void PaintScreen() {
  GrafPtr saved = GetQDPort();
  SetPort(LMGetWMgrPort());
  const RGBColor c{0x3333, 0x6666, 0x9999};
  RGBForeColor(&c);
  const Rect all = LMGetWMgrPort()->portRect;
  PaintRect(&all);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  SetPort(saved);
}
uint32_t ScreenAt(int16_t h, int16_t v) {
  return item_pixels::Grab(LMGetWMgrPort(), Rect{v, h, int16_t(v + 1), int16_t(h + 1)}).At(0, 0);
}

TEST_F(BagWindowTest, DragPicturesShowThroughTheirBlackAndGiveTheScreenBack) {
  StorePicture(solids_[0], true);  // its left half black
  PaintScreen();
  const Rect area{100, 100, 300, 400};
  const item_pixels::Pixels before = item_pixels::Grab(LMGetWMgrPort(), area);
  const Rect home{120, 120, 180, 180};  // the picture's own size
  BagDragPictures pictures({{solids_[0], home}, {solids_[1], Rect{150, 150, 210, 210}}});
  pictures.ShowAt(40, 10);
  // The first icon now covers 160..220 in h and 130..190 in v, the second from 190 and 160.
  EXPECT_EQ(ScreenAt(165, 135), kDesk) << "the picture's black shows the screen";
  EXPECT_NE(ScreenAt(215, 135), kDesk) << "its coloured half is drawn";
  EXPECT_NE(ScreenAt(245, 200), kDesk) << "the second picture, over the first's place";
  EXPECT_EQ(ScreenAt(130, 125), kDesk) << "nothing left where it started";
  pictures.ShowAt(100, 100);
  EXPECT_EQ(ScreenAt(215, 135), kDesk) << "the last place given back";
  EXPECT_NE(ScreenAt(275, 225), kDesk);
  pictures.Hide();
  EXPECT_EQ(item_pixels::Grab(LMGetWMgrPort(), area), before);
}

TEST_F(BagWindowTest, ASolidWithoutAPictureIsDraggedAsTwoFrames) {
  const int32_t bare = AddBlock("bare");
  PaintScreen();
  const Rect area{0, 0, 200, 200};
  const item_pixels::Pixels before = item_pixels::Grab(LMGetWMgrPort(), area);
  {
    BagDragPictures pictures({{bare, Rect{50, 50, 120, 120}}});
    pictures.ShowAt(0, 0);
    struct Case {
      int16_t inset;
      uint32_t colour;
    } cases[] = {{0, kDesk}, {1, kDesk}, {2, 0xFFFFFF}, {3, 0x000000}, {4, kDesk}, {30, kDesk}};
    for (const Case& c : cases) {
      EXPECT_EQ(ScreenAt(int16_t(50 + c.inset), 85), c.colour) << "left side, inset " << c.inset;
      EXPECT_EQ(ScreenAt(85, int16_t(119 - c.inset)), c.colour) << "bottom side, inset " << c.inset;
    }
  }
  EXPECT_EQ(item_pixels::Grab(LMGetWMgrPort(), area), before) << "the object gives the screen back as it goes";
}

// What a display would show between two polls of the drag: the screen under the dragged icon's
// coloured half, seen by the back-end's pump.
std::vector<uint32_t> gSeen;
Point gWatch{0, 0};
void WatchScreen(bool) { gSeen.push_back(ScreenAt(gWatch.h, gWatch.v)); }

TEST_F(BagWindowTest, ADragShowsTheIconUnderThePointerAndLeavesTheScreenAsItWas) {
  StorePicture(solids_[0], true);
  OpenBag();
  PaintScreen();
  const int32_t s = solids_[0];
  const Rect icon = Thumb(s);
  const Point topLeft = Global(Point{icon.top, icon.left});
  gWatch = Point{int16_t(topLeft.v + 20), int16_t(topLeft.h + 40 + 50)};  // the right half, moved 40
  const Rect area{int16_t(topLeft.v - 10), int16_t(topLeft.h - 10), int16_t(topLeft.v + 90),
                  int16_t(topLeft.h + 150)};
  const item_pixels::Pixels before = item_pixels::Grab(LMGetWMgrPort(), area);
  gSeen.clear();
  SetEventSourcePump(WatchScreen);
  Click(Centre(icon), 40, 0);
  SetEventSourcePump(nullptr);
  EXPECT_EQ(Thumb(s).left - icon.left, 40);
  bool shown = false;
  for (uint32_t c : gSeen) shown = shown || c != kDesk;
  EXPECT_TRUE(shown) << "the icon's picture followed the pointer";
  EXPECT_EQ(item_pixels::Grab(LMGetWMgrPort(), area), before);
}

// What a display back-end was handed to show over its windows, one entry a call.
struct Presented {
  bool picture = false;
  Rect where{0, 0, 0, 0};
  item_pixels::Pixels pixels;
};
std::vector<Presented> gPresented;
void RecordPresented(CGrafPtr picture, const Rect* where) {
  Presented p;
  if (picture && where) {
    p.picture = true;
    p.where = *where;
    p.pixels = item_pixels::Grab(picture, picture->portRect);
  }
  gPresented.push_back(p);
}

TEST_F(BagWindowTest, ADisplayIsShownTheDraggedPicturesOverItsComposedWindows) {
  StorePicture(solids_[0], true);  // its left half black
  OpenBag();
  WindowPtr bag = GetWindowOfNumber(kBagWindowNumber);
  ShowWindow(bag);
  PaintScreen();
  const int32_t s = solids_[0];
  const Rect icon = Thumb(s);
  const Point tl = Global(Point{icon.top, icon.left});
  const Rect home{tl.v, tl.h, int16_t(tl.v + 60), int16_t(tl.h + 60)};
  gPresented.clear();
  SetScreenOverlayPresenter(RecordPresented);
  {
    BagDragPictures pictures({{s, home}});
    // The screen port now holds the composed windows: the bag's own pixels where it lies.
    const Point inside = Global(Point{int16_t(icon.top + 30), int16_t(icon.left + 45)});
    RGBColor own{};
    GrafPtr saved = GetQDPort();
    SetPort(bag);
    GetCPixel(int16_t(icon.left + 45), int16_t(icon.top + 30), &own);
    SetPort(saved);
    const uint32_t ownRGB = uint32_t(own.red >> 8) << 16 | uint32_t(own.green >> 8) << 8 | uint32_t(own.blue >> 8);
    EXPECT_EQ(ScreenAt(inside.h, inside.v), ownRGB);
    EXPECT_NE(ownRGB, kDesk);
    pictures.ShowAt(40, 0);
    pictures.ShowAt(40, 20);
    ASSERT_EQ(gPresented.size(), 2u) << "each move shown once, with the pictures in place";
    const Presented& last = gPresented.back();
    ASSERT_TRUE(last.picture);
    EXPECT_EQ(last.where.left, home.left + 40);
    EXPECT_EQ(last.where.top, home.top + 20);
    EXPECT_EQ(last.where.right - last.where.left, 60);
    // What the display is shown is the screen port with the picture drawn over its place.
    EXPECT_TRUE(last.pixels == item_pixels::Grab(LMGetWMgrPort(), last.where));
    EXPECT_NE(last.pixels.At(45, 10), kDesk);
    EXPECT_NE(last.pixels.At(45, 10), 0x000000u) << "the icon's coloured half";
    pictures.Hide();
    ASSERT_EQ(gPresented.size(), 3u);
    EXPECT_FALSE(gPresented.back().picture) << "the display is shown without them";
  }
  EXPECT_EQ(gPresented.size(), 3u) << "nothing more to take away";
  SetScreenOverlayPresenter(nullptr);
}

}  // namespace
