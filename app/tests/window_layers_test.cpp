// The shell's windows on the screen in their layers: window 0, the main window's background,
// lies behind every other window and covers the desk below the menu bar; the palettes float
// over the geometry window and the other windows whatever the user clicks; the geometry window
// opens above window 0 and below the palettes. Clicks go through the shell's event dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cut_part_buffers.h"
#include "app/geo_window_wiring.h"
#include "app/no_part_background.h"
#include "app/shell_window_creation.h"
#include "app/shell_windows_wiring.h"
#include "app/startup_hooks.h"
#include "app/toolbox_setup.h"
#include "app/tests/event_clicks.h"
#include "app/tests/shell_window_fixture.h"
#include "app/window_helpers.h"
#include "platform/bmp_image.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kMain = 0, kGeo = 9, kActions = 2, kTrash = 8, kCadPalette = 10, kMarkPalette = 14;
constexpr int16_t kCalculator = 23;
const Rect kScreen{0, 0, 1024, 1280};

class WindowLayers : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    saved_ = (**GetMainDevice()).gdRect;
    ZMKXSetMainDeviceBounds(&kScreen);
  }
  void TearDown() override {
    CloseGeoWindow();
    ReleaseNoPartPicture();
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
    ZMKXSetMainDeviceBounds(&saved_);
  }
  // A window of the table given its number as the shell's openers give it.
  static WindowPtr Numbered(int16_t n, Rect r) {
    WindowPtr w = Open(n, r, plainDBox);
    NumberSlotWindow(w, n);
    return w;
  }
  // The numbers of the table's shown windows, front to back on the screen.
  static std::vector<int16_t> Screen() {
    std::vector<int16_t> out;
    for (WindowPtr w = ZMKXFrontScreenWindow(); w; w = ZMKXNextScreenWindow(w)) {
      if (!w->visible) continue;
      for (int16_t n = 0; n < kNoWindow; ++n)
        if (gWindowTable[n].window == w) out.push_back(n);
    }
    return out;
  }
  static int16_t Under(Point p) {
    int16_t n = kNoWindow;
    FindWindowNumber(p, &n);
    return n;
  }
  static Rect GlobalContent(int16_t n) { return (**GetWindowOfNumber(n)->contRgn).rgnBBox; }

 private:
  Rect saved_{};
};

TEST_F(WindowLayers, WindowZeroCoversTheDeskBelowTheMenuBarBehindEveryWindow) {
  ASSERT_TRUE(OpenMainBackgroundWindow());
  WindowPtr main = GetWindowOfNumber(kMain);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->visible);
  const Rect desk{GetMBarHeight(), 0, kScreen.bottom, kScreen.right};
  const Rect content = GlobalContent(kMain);
  EXPECT_TRUE(EqualRect(&content, &desk));
  EXPECT_EQ(ZMKXGetWindowLayer(main), kBackgroundWindowLayer);
  // A second call keeps the window it made.
  EXPECT_TRUE(OpenMainBackgroundWindow());
  EXPECT_EQ(GetWindowOfNumber(kMain), main);

  // The palettes' default places are measured from it: the frame at the top right of its
  // content, the frame's top edge under the menu bar, not over it.
  WindowPtr cad = Numbered(kCadPalette, Rect{300, 300, 400, 360});
  PlaceWindowDefault(kCadPalette);
  const Rect placed = (**cad->strucRgn).rgnBBox;
  EXPECT_EQ(placed.right, kScreen.right);
  EXPECT_EQ(placed.top, desk.top);
  EXPECT_LT(placed.top, GlobalContent(kCadPalette).top) << "the window has a frame";
  EXPECT_EQ(ZMKXGetWindowLayer(cad), kFloatingWindowLayer);

  // The raster buffers of the cut part are sized by its port.
  const SolidStartupHooks start = GetSolidStartupHooks();
  const ModellerDatabaseHooks database = GetModellerDatabaseHooks();
  WireCutPartBuffers();
  Rect port{};
  const bool answered = GetSolidStartupHooks().mainPortRect && GetSolidStartupHooks().mainPortRect(&port);
  SetSolidStartupHooks(start);
  SetModellerDatabaseHooks(database);
  ASSERT_TRUE(answered);
  EXPECT_EQ(port.right - port.left, kScreen.right);
  EXPECT_EQ(port.bottom - port.top, kScreen.bottom - GetMBarHeight());
}

// A change of the main screen while a part is open (the geometry window's image is there):
// window 0 takes the new screen below the menu bar and the start-screen picture of the new size,
// which it shows once the part closes. The change is the platform's: the main device's bounds set
// anew, reported through the toolbox event hook as the program installs it.
TEST_F(WindowLayers, AScreenChangeGivesWindowZeroTheNewScreenAndThePictureOfItsSize) {
  const std::string pictures = root_ + "pictures/";
  std::filesystem::create_directories(pictures + "flavor");
  const auto bmp = [&](const char* name, int32_t width, int32_t height, uint32_t colour) {
    BmpImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width * height), colour);
    std::string error;
    EXPECT_TRUE(WriteBmp24File(pictures + name, image, &error)) << error;
  };
  bmp("flavor/1024.bmp", 30, 20, 0xFF0000);
  bmp("flavor/640.bmp", 12, 10, 0x00FF00);
  SetNoPartPictureFolder(pictures);
  UnregisterAppStep("RebuildShellWindows");
  WireShellWindows();
  ASSERT_TRUE(IsAppStepRegistered("RebuildShellWindows"));
  ZMKXSetEventHook(1, ToolboxEventHook, nullptr);

  ASSERT_TRUE(OpenMainBackgroundWindow());
  ASSERT_NE(NoPartPicture(), nullptr);
  EXPECT_EQ((**NoPartPicture()).picFrame.right - (**NoPartPicture()).picFrame.left, 30);
  ASSERT_TRUE(OpenGeometryWindow());
  const struct {
    Rect screen;
    int pictureWidth;
    uint32_t colour;
  } cases[] = {
      {{0, 0, 600, 800}, 12, 0x00FF00},
      {{0, 0, 1040, 1920}, 30, 0xFF0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.right);
    ZMKXSetMainDeviceBounds(&c.screen);
    const Rect desk{GetMBarHeight(), 0, c.screen.bottom, c.screen.right};
    const Rect content = GlobalContent(kMain);
    EXPECT_TRUE(EqualRect(&content, &desk));
    ASSERT_NE(NoPartPicture(), nullptr);
    const Rect frame = (**NoPartPicture()).picFrame;
    EXPECT_EQ(frame.right - frame.left, c.pictureWidth);
  }
  // The part closes: window 0 shows the last screen's picture centred, black around it.
  CloseGeoWindow();
  WindowPtr main = GetWindowOfNumber(kMain);
  ASSERT_TRUE(main->visible);
  const auto pixel = [&](int16_t h, int16_t v) {
    SetPort(main);
    RGBColor c{};
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  };
  const int16_t midH = 1920 / 2, midV = int16_t((1040 - GetMBarHeight()) / 2);
  EXPECT_EQ(pixel(midH, midV), 0xFF0000u);
  EXPECT_EQ(pixel(int16_t(midH - 16), midV), 0x000000u);
  EXPECT_EQ(pixel(10, 10), 0x000000u);

  ZMKXSetEventHook(1, nullptr, nullptr);
  UnregisterAppStep("RebuildShellWindows");
  UnregisterAppStep("PlaceShellWindows");
  SetNoPartPictureFolder("");
  // The palettes the screen changes made again go with their windows.
  for (int16_t n = 0; n < kWindowCount; ++n)
    if (gWindowTable[n].window && gWindowTable[n].ownerObject) CloseSlotWindow(n);
}

// The geometry window opens over window 0 (which it hides while it is there) and under the
// palettes; clicks on it, on a dialog and on the desk never bring either over a palette.
// The drawing opens behind every window already open, the dialogs among them, with window 0
// sent behind it and hidden; the palettes stay over both.
TEST_F(WindowLayers, TheGeometryWindowOpensBehindTheWindowsAlreadyOpen) {
  ASSERT_TRUE(OpenMainBackgroundWindow());
  Numbered(kActions, Rect{40, 1180, 400, 1280});
  Numbered(kCalculator, Rect{200, 1000, 500, 1240});
  ASSERT_EQ(Screen(), (std::vector<int16_t>{kActions, kCalculator, kMain}));
  ASSERT_TRUE(OpenGeometryWindow());
  EXPECT_EQ(Screen(), (std::vector<int16_t>{kActions, kCalculator, kGeo}));
  // The dialog stays the front window: the drawing takes no keys from it.
  EXPECT_EQ(GetWindowNumber(FrontWindow()), kCalculator);
  // Behind it in the window list, hidden: the start screen.
  WindowPtr main = GetWindowOfNumber(kMain);
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->visible);
  int geoPlace = -1, mainPlace = -1, n = 0;
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w), ++n) {
    if (w == GetWindowOfNumber(kGeo)) geoPlace = n;
    if (w == main) mainPlace = n;
  }
  ASSERT_GE(geoPlace, 0);
  EXPECT_GT(mainPlace, geoPlace);
}

TEST_F(WindowLayers, ThePalettesStayOverTheGeometryWindowWhateverIsClicked) {
  ASSERT_TRUE(OpenMainBackgroundWindow());
  Numbered(kActions, Rect{40, 1180, 400, 1280});
  Numbered(kMarkPalette, Rect{60, 0, 300, 120});
  Numbered(kTrash, Rect{984, 1240, 1024, 1280});
  ASSERT_TRUE(OpenGeometryWindow());
  const Rect geo = GlobalContent(kGeo);
  ASSERT_LT(geo.left, 120) << "the palette lies over the geometry window's left edge";
  EXPECT_EQ(Screen(), (std::vector<int16_t>{kTrash, kMarkPalette, kActions, kGeo}));
  EXPECT_FALSE(GetWindowOfNumber(kMain)->visible) << "the drawing hides the start screen";
  const Point overlap{int16_t(geo.top + 50), int16_t(geo.left + 20)};
  const Point onGeo{int16_t(geo.top + 50), int16_t(geo.left + 400)};
  ASSERT_EQ(Under(overlap), kMarkPalette);

  // A dialog over the geometry window and under the actions palette.
  Numbered(kCalculator, Rect{200, 1000, 500, 1240});
  const Point underActions{300, 1200};
  ASSERT_EQ(Under(underActions), kActions);

  const struct {
    const char* what;
    Point where;
    std::vector<int16_t> screen;
    int16_t front;
  } clicks[] = {
      {"a click on the geometry window", onGeo, {kTrash, kMarkPalette, kActions, kCalculator, kGeo}, kTrash},
      {"a click on the dialog", Point{300, 1050}, {kTrash, kMarkPalette, kActions, kCalculator, kGeo}, kCalculator},
      {"a click on the palette over the geometry window", overlap,
       {kMarkPalette, kTrash, kActions, kCalculator, kGeo}, kMarkPalette},
      {"the geometry window again", onGeo, {kTrash, kMarkPalette, kActions, kCalculator, kGeo}, kTrash},
  };
  for (const auto& c : clicks) {
    clicktest::ClickAt(c.where);
    EXPECT_EQ(Screen(), c.screen) << c.what;
    EXPECT_EQ(GetWindowNumber(FrontWindow()), c.front) << c.what;
    EXPECT_EQ(Under(overlap), kMarkPalette) << c.what;
    EXPECT_EQ(Under(underActions), kActions) << c.what;
  }

  // Without the drawing window 0 shows again, behind everything; a click on it raises nothing.
  CloseGeoWindow();
  ASSERT_TRUE(GetWindowOfNumber(kMain)->visible);
  const Point desk{600, 600};
  ASSERT_EQ(Under(desk), kMain);
  clicktest::ClickAt(desk);
  EXPECT_EQ(Screen().back(), kMain);
  EXPECT_EQ(Under(underActions), kActions);
  EXPECT_EQ(Under(Point{300, 1050}), kCalculator);
}

}  // namespace
