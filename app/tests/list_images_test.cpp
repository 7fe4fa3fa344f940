// The list views' images, bitmap 127 of the program's resources, as a list view takes them:
// compared pixel by pixel with the PNG they were compiled from, decoded on its own.
#include "platform/oswin/native_controls.h"
#include "platform/oswin/oswin.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);

class ListImages : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    OSWinResetForTests();
    file_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(file_, 0);
    OSWinSetModuleFiles(file_, -1);
  }
  void TearDown() override {
    OSWinResetForTests();
    OSWinSetModuleFiles(-1, -1);
    if (file_ > 0) CloseResFile(file_);
    QDShutdown();
  }
  int16_t file_ = -1;
};

TEST_F(ListImages, EightMaskedImagesReachAListViewsImageList) {
  DecodedPNG png;
  // The source tree's file (the test data folder is app/tests/data, which need not exist).
  const std::filesystem::path top = std::filesystem::path(KV_TEST_DATA).parent_path().parent_path().parent_path();
  const std::string source = (top / "resources/kvmain/list_images/list_images.png").string();
  ASSERT_TRUE(ReadPNGFile(source.c_str(), &png));
  ASSERT_EQ(png.width, 8 * 16);
  ASSERT_EQ(png.height, 16);

  HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(127));
  ASSERT_NE(strip, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObjectA(strip, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 128);
  EXPECT_EQ(bm.bmHeight, 16);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 8, 0);
  EXPECT_EQ(ImageList_AddMasked(images, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(images), 8);
  DeleteObject(strip);  // the list keeps its own copy

  HWND list = CreateWindowExA(0, "SysListView32", "", WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);

  // Each image drawn over green: magenta pixels of the source let the green through, every other
  // one is the source's colour; each image has both kinds.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  HBRUSH green = CreateSolidBrush(kGreen);
  const RECT all{0, 0, 16, 16};
  for (int k = 0; k < 8; ++k) {
    FillRect(dc, &all, green);
    ASSERT_TRUE(ImageList_Draw(images, k, dc, 0, 0, 0));
    int clear = 0, shown = 0, wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &png.rgb[3 * size_t(y * png.width + k * 16 + x)];
        const uint32_t want = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        const bool transparent = want == 0xFF00FFu;
        (transparent ? clear : shown)++;
        if (OSWinBitmapPixel(target, x, y) != (transparent ? 0x00FF00u : want)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "image " << k;
    EXPECT_GT(clear, 0) << "image " << k;
    EXPECT_GT(shown, 0) << "image " << k;
  }
  EXPECT_FALSE(ImageList_Draw(images, 8, dc, 0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(green);
  DeleteObject(target);
  DestroyWindow(list);
  ImageList_Destroy(images);
}

// A number without a bitmap, and a name instead of a number, give none.
TEST_F(ListImages, AMissingBitmapGivesNone) {
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(126)), nullptr);
  EXPECT_EQ(LoadBitmapA(GetModuleHandleA(nullptr), "list images"), nullptr);
}

}  // namespace
