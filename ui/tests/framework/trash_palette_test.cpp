// The trash palette made from the program's own file: its place and button, the normal and lit
// pictures read back from the window's pixels (the colours the picture script paints), and the
// inside test of a dragged point against the geometry window (200 x 150 at global (0, 20)) from
// the geometry window's port and from other ports, with the trash lit only when the answer changes.
#include "ui/framework/trash_palette.h"

#include <gtest/gtest.h>

#include "display/tests/support/geo_window_fixture.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/table/window_table.h"

namespace {

// What make_trash_images.py paints: the face at (3, 3) and the bin's side at (9, 15).
constexpr uint32_t kFace = 0xDCDCDC, kLitFace = 0x606060;
constexpr uint32_t kBin = 0x464646, kLitBin = 0xDC1E1E;

int gDeletes = 0;
int16_t gImages = -1;

// The images file beside the language file, as the program folder has it.
std::string ImagesPath() {
  const std::string lang = KV_LANGUAGE_FILE;
  return lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
}

class TrashPalette : public geowin::GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    if (HasFatalFailure()) return;
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    gImages = openresfile(ImagesPath().c_str(), fsRdPerm);
    ASSERT_GT(gImages, 0) << ImagesPath();
    refnums.appRefNum = program_;
    UseResFile(program_);
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks t = savedHooks_;
    t.imagesFile = [] { return gImages; };
    SetToolkitHooks(t);
    gPicCache.Clear();
    gDeletes = 0;
    TrashPalHooks h;
    h.deleteSelected = [] { ++gDeletes; };
    SetTrashPalHooks(h);
  }
  void TearDown() override {
    SetTrashPalHooks(TrashPalHooks{});
    if (CDlog* d = DialogObjectOf(kTrashWindow)) {
      delete d;
    }
    ClearWindowTable();
    gPicCache.Clear();
    SetToolkitHooks(savedHooks_);
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    if (program_ > 0) CloseResFile(program_);
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    GeoWindowTest::TearDown();
  }
  static WindowPtr Trash() { return GetWindowOfNumber(kTrashWindow); }
  // A pixel of the item, from the item's top left.
  static uint32_t ItemPx(int h, int v) {
    const Rect r = TKGetItemRect(Trash(), kTrashItem);
    return geowin::PortPixel(Trash(), r.left + h, r.top + v);
  }
  static void ExpectShown(bool lit) {
    EXPECT_EQ(ItemPx(3, 3), lit ? kLitFace : kFace);
    EXPECT_EQ(ItemPx(9, 15), lit ? kLitBin : kBin);
    EXPECT_EQ(IsTrashLit(), lit);
  }
  RefNums saved_;
  ToolkitHooks savedHooks_;
  int16_t program_ = -1;
};

}  // namespace

TEST_F(TrashPalette, OpensInTheScreensBottomRightCornerWithItsButtonDisabled) {
  ASSERT_TRUE(OpenTrashPalette());
  WindowPtr w = Trash();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  Rect screen{};
  GetMainDeviceBounds(&screen);
  Rect global{};
  ASSERT_TRUE(GetTrashItemRect(&global));
  // Item 1 sits 4 pixels in from the window's right and bottom edges.
  EXPECT_EQ(global.right, screen.right - 4);
  EXPECT_EQ(global.bottom, screen.bottom - 4);
  EXPECT_EQ(global.right - global.left, 32);
  EXPECT_FALSE(TKIsItemEnabled(kTrashWindow, kTrashItem));
  // Opening again keeps the one window.
  EXPECT_TRUE(OpenTrashPalette());
  EXPECT_EQ(Trash(), w);
}

TEST_F(TrashPalette, TheButtonDeletesOnlyWhileEnabled) {
  ASSERT_TRUE(OpenTrashPalette());
  CDlog* d = DialogObjectOf(kTrashWindow);
  ASSERT_NE(d, nullptr);
  EventRecord e{};
  d->ItemHit(kTrashItem, e);
  EXPECT_EQ(gDeletes, 0);
  TKEnableItem(kTrashWindow, kTrashItem, true);
  d->ItemHit(kTrashItem, e);
  EXPECT_EQ(gDeletes, 1);
  EXPECT_EQ(d->GetItemPictID(kTrashItem, 0), kTrashPicture);
  EXPECT_EQ(d->GetItemPictID(kTrashItem, 1), kTrashPicture + 100);
}

TEST_F(TrashPalette, DrawsTheNormalAndTheLitPicture) {
  ASSERT_TRUE(OpenTrashPalette());
  GrafPtr before = GetQDPort();
  for (bool lit : {true, false, true}) {
    SCOPED_TRACE(lit);
    DrawTrashPicture(lit, false);
    ExpectShown(lit);
    EXPECT_EQ(GetQDPort(), before);
  }
}

TEST_F(TrashPalette, TheToolkitDrawsTheButtonWithItsPicture) {
  ASSERT_TRUE(OpenTrashPalette());
  TKDrawPictButton(kTrashWindow, kTrashItem);
  EXPECT_EQ(ItemPx(3, 3), kFace);
  EXPECT_EQ(ItemPx(9, 15), kBin);
}

TEST_F(TrashPalette, WithoutTheWindowNothingIsDrawnOrLit) {
  DrawTrashPicture(true, true);
  EXPECT_FALSE(IsTrashLit());
  Rect r{};
  EXPECT_FALSE(GetTrashItemRect(&r));
  // The inside answer does not need the trash.
  SetPort(window_);
  EXPECT_TRUE(TrackPtInGeoWindow(Point{10, 10}, false));
  EXPECT_FALSE(TrackPtInGeoWindow(Point{-5, 10}, true));
  EXPECT_FALSE(IsTrashLit());
}

TEST_F(TrashPalette, TheInsideAnswerFollowsTheGeometryWindowsContent) {
  ASSERT_TRUE(OpenTrashPalette());
  // From the geometry window's own port, the content is (0, 0) to (200, 150) exclusive.
  const struct {
    Point pt;
    bool inside;
  } cases[] = {{{0, 0}, true},      {{149, 199}, true}, {{150, 100}, false}, {{75, 200}, false},
               {{-1, 100}, false},  {{75, -1}, false},  {{75, 100}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.v << "," << c.pt.h);
    SetPort(window_);
    DrawTrashPicture(!c.inside, false);  // the form the previous answer would have drawn
    EXPECT_EQ(TrackPtInGeoWindow(c.pt, c.inside), c.inside);
    ExpectShown(!c.inside);
    EXPECT_EQ(TrackPtInGeoWindow(c.pt, !c.inside), c.inside);
    ExpectShown(!c.inside);
  }
}

TEST_F(TrashPalette, TheTrashIsDrawnOnlyWhenTheAnswerChanges) {
  ASSERT_TRUE(OpenTrashPalette());
  SetPort(window_);
  DrawTrashPicture(false, false);
  EXPECT_FALSE(TrackPtInGeoWindow(Point{-10, 50}, true));  // left the window: lit
  ExpectShown(true);
  // The normal form drawn by hand stays while the answer (outside) does not change.
  DrawTrashPicture(false, false);
  EXPECT_FALSE(TrackPtInGeoWindow(Point{-10, 50}, false));
  ExpectShown(false);
  // Back inside: the normal form is drawn over the lit one drawn by hand.
  DrawTrashPicture(true, false);
  EXPECT_TRUE(TrackPtInGeoWindow(Point{10, 50}, false));
  ExpectShown(false);
  // Inside and inside before: nothing is drawn.
  DrawTrashPicture(true, false);
  EXPECT_TRUE(TrackPtInGeoWindow(Point{10, 50}, true));
  ExpectShown(true);
}

TEST_F(TrashPalette, APointOfAnotherPortIsTakenThroughGlobalCoordinates) {
  ASSERT_TRUE(OpenTrashPalette());
  // A window at global (300, 40): its local (10, 10) is global (310, 50), right of the geometry
  // window; its local (10, -250) is global (60, 50), inside it.
  Rect b{40, 300, 140, 400};
  WindowPtr other = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(other, nullptr);
  SetPort(other);
  PenSize(3, 2);
  EXPECT_FALSE(TrackPtInGeoWindow(Point{10, 10}, true));
  EXPECT_TRUE(TrackPtInGeoWindow(Point{10, -250}, false));
  // The port and its pen are the caller's again.
  EXPECT_EQ(GetQDPort(), other);
  PenState pen{};
  GetPenState(&pen);
  EXPECT_EQ(pen.pnSize.h, 3);
  EXPECT_EQ(pen.pnSize.v, 2);
  DisposeWindow(other);
  SetPort(window_);
  // The trash window itself lies outside the geometry window.
  Rect trash{};
  ASSERT_TRUE(GetTrashItemRect(&trash));
  SetPort(Trash());
  EXPECT_FALSE(TrackPtInGeoWindow(Point{4, 4}, true));
  ExpectShown(true);
}
