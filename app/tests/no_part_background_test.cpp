// The main window's background without a part: the picture chosen by the screen's size from the
// flavor files or the program's pictures, drawn centred in window 0, or the start-screen
// module's drawing when a whole module is there.
#include "app/no_part_background.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/bmp_image.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/uistate/start_screen.h"

namespace {

namespace fs = std::filesystem;
using shelltest::ShellWindowTest;

int16_t gImages = -1;

uint32_t PixelAt(WindowPtr w, int16_t h, int16_t v) {
  SetPort(w);
  RGBColor c{};
  GetCPixel(h, v, &c);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

class NoPartBackground : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks toolkit = savedToolkit_;
    toolkit.imagesFile = [] { return gImages; };
    SetToolkitHooks(toolkit);
    savedScreen_ = (**GetMainDevice()).gdRect;
    fs::create_directories(program_ + "flavor");
    SetStartScreenModuleFolder(program_);
    UnloadStartScreenModule(GetStartScreenModule());
    // A picture another test's window 0 loaded is not this test's.
    ReleaseNoPartPicture();
  }
  void TearDown() override {
    UnloadStartScreenModule(GetStartScreenModule());
    SetStartScreenModuleFolder("");
    ReleaseNoPartPicture();
    (**GetMainDevice()).gdRect = savedScreen_;
    SetToolkitHooks(savedToolkit_);
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    ShellWindowTest::TearDown();
  }
  static void SetScreen(int16_t width, int16_t height) {
    (**GetMainDevice()).gdRect = Rect{0, 0, height, width};
  }
  void WriteBmp(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    BmpImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width * height), colour);
    std::string error;
    ASSERT_TRUE(WriteBmp24File(program_ + name, image, &error)) << error;
  }
  static Rect Frame(PicHandle pic) { return (**pic).picFrame; }
  ToolkitHooks savedToolkit_;
  Rect savedScreen_{};
};

TEST(NoPartPictureChoice, TheSmallFileWhenTheRightEdgeIsCloserTo640) {
  struct Case {
    int32_t right, bottom;
    const char* file;
  };
  for (const Case& c : {Case{1920, 1040, "flavor/1024.bmp"}, Case{800, 600, "flavor/640.bmp"},
                        Case{1280, 1024, "flavor/1024.bmp"}, Case{640, 1024, "flavor/1024.bmp"},
                        Case{641, 1024, "flavor/1024.bmp"}, Case{640, 1023, "flavor/640.bmp"}}) {
    SCOPED_TRACE(std::to_string(c.right) + " x " + std::to_string(c.bottom));
    EXPECT_EQ(NoPartPictureFile(c.right, c.bottom), c.file);
  }
}

TEST_F(NoPartBackground, TheFileOfTheScreenSizeElseThePicturesInTurn) {
  SetScreen(1920, 1040);
  WriteBmp("flavor/1024.bmp", 30, 20, 0xFF0000);
  WriteBmp("flavor/640.bmp", 12, 10, 0x00FF00);
  PicHandle pic = LoadNoPartPicture();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(Frame(pic).right - Frame(pic).left, 30);
  EXPECT_EQ(Frame(pic).bottom - Frame(pic).top, 20);

  SetScreen(800, 600);
  pic = LoadNoPartPicture();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(Frame(pic).right - Frame(pic).left, 12);

  // A large file cut short counts as missing: 'PICT' 998 of the program's pictures.
  SetScreen(1920, 1040);
  {
    std::ifstream in(program_ + "flavor/1024.bmp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.resize(bytes.size() - 7);
    std::ofstream(program_ + "flavor/1024.bmp", std::ios::binary | std::ios::trunc) << bytes;
  }
  pic = LoadNoPartPicture();
  ASSERT_NE(pic, nullptr);
  PicHandle resource = GetPictFromResFiles(998);
  ASSERT_NE(resource, nullptr);
  // A copy of the resource, byte for byte.
  ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), GetHandleSize(reinterpret_cast<Handle>(resource)));
  EXPECT_EQ(std::memcmp(*pic, *resource, size_t(GetHandleSize(reinterpret_cast<Handle>(pic)))), 0);
  EXPECT_EQ(Frame(pic).right - Frame(pic).left, 480);

  // A missing small file goes to 'PICT' 1000, which the program does not have: no picture.
  fs::remove(program_ + "flavor/640.bmp");
  SetScreen(800, 600);
  ASSERT_EQ(GetPictFromResFiles(1000), nullptr);
  EXPECT_EQ(LoadNoPartPicture(), nullptr);
}

// The resource's handle goes with its file; the background drawn after the file closed (a
// part closed later, the screen drawn again) still shows the picture.
TEST_F(NoPartBackground, TheResourcePictureIsStillDrawnAfterItsFileClosed) {
  SetScreen(1920, 1040);  // the large file, which is not there: 'PICT' 998
  PicHandle pic = LoadNoPartPicture();
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(Frame(pic).right - Frame(pic).left, 480);
  CloseResFile(gImages);
  gImages = -1;
  ASSERT_EQ(GetPictFromResFiles(998), nullptr);
  WindowPtr w = Open(0, Rect{40, 0, 540, 600});
  DrawNoPartBackground();
  // The 600 x 500 window: the 480 x 300 picture from (60, 100); its first row is not black.
  int drawn = 0;
  for (int16_t h = 60; h < 540; ++h) drawn += PixelAt(w, h, 100) != 0x000000u ? 1 : 0;
  EXPECT_GT(drawn, 400);
  EXPECT_EQ(PixelAt(w, 59, 100), 0x000000u);
  EXPECT_EQ(PixelAt(w, 10, 10), 0x000000u);
}

TEST_F(NoPartBackground, ThePictureIsDrawnCentredInWindowZero) {
  SetScreen(800, 600);
  WriteBmp("flavor/640.bmp", 40, 20, 0x3366CC);
  ASSERT_NE(LoadNoPartPicture(), nullptr);
  WindowPtr w = Open(0, Rect{40, 0, 140, 200});
  DrawNoPartBackground();
  // The 200 x 100 window: the picture from (80, 40) to (120, 60), painted black around it.
  EXPECT_EQ(PixelAt(w, 80, 40), 0x3366CCu);
  EXPECT_EQ(PixelAt(w, 119, 59), 0x3366CCu);
  EXPECT_EQ(PixelAt(w, 79, 40), 0x000000u);
  EXPECT_EQ(PixelAt(w, 120, 59), 0x000000u);
  EXPECT_EQ(PixelAt(w, 100, 60), 0x000000u);
  EXPECT_EQ(PixelAt(w, 0, 0), 0x000000u);
}

TEST_F(NoPartBackground, AWholeModuleDrawsAndOneLackingEndSplashIsTriedAtTheNextDrawing) {
  SetScreen(800, 600);
  WriteBmp("flavor/640.bmp", 40, 20, 0x3366CC);
  ASSERT_NE(LoadNoPartPicture(), nullptr);
  WindowPtr w = Open(0, Rect{40, 0, 140, 200});
  fs::copy_file(KV_FAKE_START_SCREEN_NO_END, program_ + kStartScreenModuleName);
  DrawNoPartBackground();
  EXPECT_EQ(GetStartScreenModule().module, nullptr);
  EXPECT_EQ(PixelAt(w, 100, 50), 0x3366CCu);

  // The whole module in its place: the next drawing loads it and leaves the window to it.
  fs::remove(program_ + kStartScreenModuleName);
  fs::copy_file(KV_FAKE_START_SCREEN, program_ + kStartScreenModuleName);
  SetPort(w);
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  Rect all = w->portRect;
  PaintRect(&all);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  DrawNoPartBackground();
  ASSERT_NE(GetStartScreenModule().module, nullptr);
  auto draws = ModuleEntry<int (*)()>(GetStartScreenModule().module, "FakeStartScreenDraws");
  ASSERT_NE(draws, nullptr);
  EXPECT_EQ(draws(), 1);
  EXPECT_EQ(PixelAt(w, 100, 50), 0xFFFFFFu);
}

TEST_F(NoPartBackground, TheStartUpStepDrawsTheBackground) {
  UnregisterAppStep("ShowStartScreenBackground");
  WireNoPartBackground();
  ASSERT_TRUE(IsAppStepRegistered("ShowStartScreenBackground"));
  SetScreen(800, 600);
  WriteBmp("flavor/640.bmp", 40, 20, 0x3366CC);
  WindowPtr w = Open(0, Rect{40, 0, 140, 200});
  EXPECT_TRUE(RunAppStep("ShowStartScreenBackground", false));
  EXPECT_EQ(PixelAt(w, 100, 50), 0x3366CCu);
  UnregisterAppStep("ShowStartScreenBackground");
}

}  // namespace
