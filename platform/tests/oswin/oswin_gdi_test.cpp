#include "platform/tests/oswin/oswin_fixture.h"
#include "platform/tests/support/golden_png.h"
#include "platform/tests/support/screen_pixels.h"

using namespace oswintest;

namespace {

constexpr COLORREF kMagenta = RGB(242, 8, 132);

// A 4 x 2 picture: red, green, blue, white over magenta, black, magenta, yellow.
HBITMAP SmallPicture() {
  const uint32_t px[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xF20884, 0x000000, 0xF20884, 0xFFFF00};
  return CreateBitmap(4, 2, 1, 32, px);
}

// Draws a picture with its magenta pixels left out, as the bitmap statics do: a mask from the
// colour, then invert, and, invert over a copy of the destination.
void DrawMasked(HDC dc, int x, int y, int w, int h, HBITMAP picture) {
  BITMAP bm;
  GetObjectA(picture, sizeof bm, &bm);
  HDC image = CreateCompatibleDC(dc);
  HGDIOBJ oldImage = SelectObject(image, picture);
  HDC maskDC = CreateCompatibleDC(dc);
  HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  SetBkColor(image, kMagenta);
  BitBlt(maskDC, 0, 0, bm.bmWidth, bm.bmHeight, image, 0, 0, SRCCOPY);
  HDC work = CreateCompatibleDC(dc);
  HBITMAP workBits = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldWork = SelectObject(work, workBits);
  BitBlt(work, 0, 0, w, h, dc, x, y, SRCCOPY);
  const COLORREF oldBk = SetBkColor(work, RGB(255, 255, 255));
  const COLORREF oldText = SetTextColor(work, RGB(0, 0, 0));
  StretchBlt(work, 0, 0, w, h, image, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
  StretchBlt(work, 0, 0, w, h, maskDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCAND);
  StretchBlt(work, 0, 0, w, h, image, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
  SetBkColor(work, oldBk);
  SetTextColor(work, oldText);
  BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY);
  SelectObject(work, oldWork);
  DeleteObject(workBits);
  DeleteDC(work);
  SelectObject(maskDC, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDC);
  SelectObject(image, oldImage);
  DeleteDC(image);
}

LRESULT PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT all;
  GetClientRect(h, &all);
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 30, 18, 46};
  FillRect(dc, &r, red);
  DeleteObject(red);
  LOGFONTA lf{};
  lf.lfHeight = -12;
  lf.lfUnderline = 1;
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 255));
  TextOutA(dc, 2, 2, "Link", 4);
  RECT box{40, 30, 94, 46};
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, "Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  HBITMAP pic = SmallPicture();
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, pic);
  StretchBlt(dc, 40, 2, 16, 8, mem, 0, 0, 4, 2, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DrawMasked(dc, 60, 2, 16, 8, pic);
  DeleteObject(pic);
  PatBlt(dc, 2, 50, 16, 4, DSTINVERT);
  EndPaint(h, &ps);
  return 0;
}

class OSWinGdiTest : public OSWinTest {
 protected:
  void SetUp() override {
    OSWinTest::SetUp();
    SetMainDeviceDepth(32);
    top_ = CreateWindowExA(0, "KVNativeWindow", "Paint", WS_VISIBLE, 40, 60, 96, 64, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintingProc));
    host_ = ZMKXCreateSubclassedWindow(top_, 0, 0);
    ASSERT_NE(host_, nullptr);
    InvalidateRect(top_, nullptr, TRUE);
    OSWinRunPass();
    img_ = xtest::PortRGB(host_, 96, 64);
  }
  uint32_t At(int x, int y) const {
    const size_t i = (size_t(y) * 96 + size_t(x)) * 3;
    return (uint32_t(img_.rgb[i]) << 16) | (uint32_t(img_.rgb[i + 1]) << 8) | img_.rgb[i + 2];
  }
  HWND top_ = nullptr;
  WindowPtr host_ = nullptr;
  DecodedPNG img_;
};

TEST_F(OSWinGdiTest, TheHostedWindowsPaintingLandsInItsToolboxPort) {
  const std::string dir = std::string(getenv("KV_TEST_DATA") ? getenv("KV_TEST_DATA") : "platform/tests/data");
  const std::string diff =
      kvtest::CompareImageWithGolden(img_, dir + "/oswin/paint.png", "oswin paint", "/tmp/oswin_paint_drawn.png");
  EXPECT_TRUE(diff.empty()) << diff;
}

TEST_F(OSWinGdiTest, FillsCopiesAndTheMaskAgainstTheirColours) {
  EXPECT_EQ(At(0, 0), 0xF0F0F0u);      // the button face
  EXPECT_EQ(At(10, 38), 0xFF0000u);    // the red square
  EXPECT_EQ(At(18, 38), 0xF0F0F0u);    // the square's right edge is open
  // Stretched four times each way: each source pixel covers a 4 x 4 block.
  const uint32_t row0[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const uint32_t row1[4] = {0xF20884, 0x000000, 0xF20884, 0xFFFF00};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(At(40 + 4 * i + 1, 2 + 1), row0[i]) << i;
    EXPECT_EQ(At(40 + 4 * i + 2, 2 + 6), row1[i]) << i;
    // Masked: magenta shows what was under it, every other colour arrives as it is.
    EXPECT_EQ(At(60 + 4 * i + 1, 2 + 1), row0[i]) << i;
    EXPECT_EQ(At(60 + 4 * i + 2, 2 + 6), row1[i] == 0xF20884 ? 0xF0F0F0u : row1[i]) << i;
  }
  EXPECT_EQ(At(5, 51), 0x0F0F0Fu);     // the inverted strip
  // The blue text lies in its line, left of the pictures (which hold blue pixels of their own).
  int blue = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 40; ++x)
      if (At(x, y) == 0x0000FF) {
        ++blue;
        EXPECT_LT(y, 20);
      }
  EXPECT_GT(blue, 20);
}

TEST_F(OSWinGdiTest, AChildIsClippedToItselfAndPaintsOverItsParent) {
  HWND child = CreateWindowExA(0, "KVNativeWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top_,
                               reinterpret_cast<HMENU>(intptr_t(3)), nullptr, nullptr);
  HDC dc = GetDC(child);
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  RECT huge{-100, -100, 200, 200};
  FillRect(dc, &huge, green);
  DeleteObject(green);
  ReleaseDC(child, dc);
  img_ = xtest::PortRGB(host_, 96, 64);
  EXPECT_EQ(At(10, 10), 0x00C800u);
  EXPECT_EQ(At(29, 29), 0x00C800u);
  EXPECT_EQ(At(30, 30), 0xF0F0F0u);
  EXPECT_EQ(At(9, 25), 0xF0F0F0u);
  // A repaint of the parent is followed by the child's, which covers it again.
  InvalidateRect(top_, nullptr, TRUE);
  OSWinRunPass();
  img_ = xtest::PortRGB(host_, 96, 64);
  EXPECT_EQ(At(25, 25), 0xF0F0F0u);  // the plain class erases with nothing: the parent's fill stays
  EXPECT_EQ(At(10, 38), 0xFF0000u);
}

TEST(OSWinGdiObjects, BitmapsBrushesAndContextsKeepTheirRules) {
  EXPECT_EQ(CreateBitmap(0, 5, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(5, 5, 1, 8, nullptr), nullptr);
  const uint8_t mono[4] = {0x80, 0x00, 0x40, 0x00};  // two rows of one 16-bit word
  HBITMAP m = CreateBitmap(2, 2, 1, 1, mono);
  EXPECT_EQ(OSWinBitmapPixel(m, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(OSWinBitmapPixel(m, 1, 0), 0u);
  EXPECT_EQ(OSWinBitmapPixel(m, 1, 1), 0xFFFFFFu);
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  EXPECT_NE(SelectObject(a, m), nullptr);
  EXPECT_EQ(SelectObject(b, m), nullptr);  // one context at a time
  EXPECT_FALSE(DeleteObject(m));           // still selected
  EXPECT_FALSE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
  DeleteDC(a);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(m));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(999), 0u);
}

}  // namespace
