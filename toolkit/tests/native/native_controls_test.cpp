/*
 * Checks the native controls by building hosted dialogs from templates in a scratch resource file,
 * attaching a control object to an item, then sending messages or running a pass and reading back
 * pixels, window states or shell requests. Dialog stores the template, creates the window and
 * leaves its host in host_, which Pixel reads, so a test must call Dialog before Pixel. The module
 * files and the logo's product query are shared state, which TearDown puts back. Drawing shows up
 * after a pass or an update, so the pixel checks come after one.
 */
#include "toolkit/native/native_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/oswin/dialog_templates.h"
#include "platform/oswin/native_controls.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"

namespace {

bool Silent() { return true; }

class NativeControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    SetMainDeviceDepth(32);
    InitWindows();
    OSWinResetForTests();
    OSWinSetSilentQuery(&Silent);
    file_ = std::make_unique<ScratchResFile>();
    // Both slots name the same scratch file, so a template or picture added through file_ during a
    // test is found whichever slot is searched.
    OSWinSetModuleFiles(file_->Ref(), file_->Ref());
  }
  // The module slots go to -1 before the scratch file is released, so they do not name a file that
  // is gone. The product query belongs to the class, not to a logo object: left set, it would
  // choose the picture in later tests too.
  void TearDown() override {
    OSWinResetForTests();
    OSWinSetModuleFiles(-1, -1);
    CLogoPicture::SetProductQuery(nullptr);
    file_.reset();
    InitWindows();
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }
  // A hosted dialog from a template with the given items, at (100, 60).
  HWND Dialog(std::vector<NativeDialogItem> items, int w = 200, int h = 140) {
    // A second call in one test stores its template under the same number 300 and moves host_ to
    // the new dialog, so Pixel then reads the newer one.
    NativeDialogTemplate t;
    t.width = w;
    t.height = h;
    t.style = WS_VISIBLE;
    t.items = std::move(items);
    file_->Add("NDLG", 300, EncodeNativeDialogTemplate(t));
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(300), nullptr, nullptr, 0);
    EXPECT_NE(dlg, nullptr);
    SetWindowPos(dlg, nullptr, 100, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    host_ = ZMKXCreateSubclassedWindow(dlg, 0, 0);
    EXPECT_NE(host_, nullptr);
    return dlg;
  }
  // Captures just enough of the host for the wanted pixel to be the last one, and returns it as
  // 0xRRGGBB. For (10, 24) the image is 11 x 25 and the index is (24 * 11 + 10) * 3 = 822, the
  // last three of 825 bytes. Needs host_ set and coordinates that are not negative.
  uint32_t Pixel(int x, int y) {
    const DecodedPNG img = xtest::PortRGB(host_, x + 1, y + 1);
    const size_t i = (size_t(y) * size_t(x + 1) + size_t(x)) * 3;
    return (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
  }
  std::unique_ptr<ScratchResFile> file_;
  WindowPtr host_ = nullptr;
};

// What the dialog shows where a control leaves its area unpainted or transparent.
constexpr uint32_t kFace = 0xF0F0F0;

// CreateBitmap copies the bits, so the vector may go when this returns.
HBITMAP Solid(int w, int h, uint32_t colour) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
  return CreateBitmap(w, h, 1, 32, px.data());
}

// Fitting 200 x 100 into 100 x 100 gives 100 x 50, and centring puts half of the 50 spare rows
// above it, hence top 25. With fit off, 50 x 20 keeps its size and centring moves it to (25, 40).
// A bitmap with no width or no height is refused, which also keeps the ratio from dividing by
// zero.
TEST_F(NativeControlsTest, TheFitKeepsTheAspectAndTheCentreSplitsTheSpareRoom) {
  struct Case {
    uint8_t fit, centre;
    int w, h, cw, ch;
    bool drawn;
    RECT want;
  } cases[] = {
      {1, 1, 200, 100, 100, 100, true, {0, 25, 100, 75}},
      {1, 0, 200, 100, 100, 100, true, {0, 0, 100, 50}},
      {1, 1, 100, 200, 100, 100, true, {25, 0, 75, 100}},
      {0, 1, 50, 20, 100, 100, true, {25, 40, 75, 60}},
      {0, 0, 50, 20, 100, 100, true, {0, 0, 50, 20}},
      {1, 1, 3, 2, 100, 100, true, {0, 17, 100, 83}},  // 100 * 2 / 3 = 66 high, (100 - 66) / 2 down
      {1, 1, 0, 100, 100, 100, false, {}},
      {1, 1, 100, 0, 100, 100, false, {}},
  };
  for (const Case& c : cases) {
    COSKBitmapStaticCtrl ctl(0, c.fit, c.centre);
    // Starts at -1, a value that no expected edge has, so an edge left unwritten fails the
    // comparison.
    RECT r{-1, -1, -1, -1};
    EXPECT_EQ(ctl.DestinationRect(c.w, c.h, c.cw, c.ch, &r), c.drawn) << c.w << "x" << c.h;
    if (!c.drawn) continue;
    EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.want.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.w << "x" << c.h;
  }
}

TEST_F(NativeControlsTest, AWideBitmapIsDrawnHalfHighAndCentredWithItsMagentaClear) {
  // The item is 100 x 100, so the 200 x 100 bitmap lands on rows 25 to 74; the checks take the
  // rows on both sides of each edge. Source column 100, where the magenta begins, falls on column
  // 50, so 49 and 51 are read and the seam itself is left out.
  HWND dlg = Dialog({{"Static", 1078, "", RECT{0, 0, 100, 100}, WS_VISIBLE}});
  COSKBitmapStaticCtrl ctl(1, 1, 1);
  ctl.Attach(GetDlgItem(dlg, 1078));
  // Red, with its right half magenta: that half shows the face colour.
  std::vector<uint32_t> px(200 * 100, 0xFF0000);
  for (int y = 0; y < 100; ++y)
    for (int x = 100; x < 200; ++x) px[size_t(y) * 200 + size_t(x)] = 0xF20884;
  ctl.SetBitmap(CreateBitmap(200, 100, 1, 32, px.data()));
  OSWinRunPass();
  EXPECT_EQ(Pixel(10, 24), kFace);
  EXPECT_EQ(Pixel(10, 25), 0xFF0000u);
  EXPECT_EQ(Pixel(10, 74), 0xFF0000u);
  EXPECT_EQ(Pixel(10, 75), kFace);
  EXPECT_EQ(Pixel(49, 50), 0xFF0000u);
  EXPECT_EQ(Pixel(51, 50), kFace);  // transparent
}

TEST_F(NativeControlsTest, WithoutTransparencyTheBitmapIsCopiedAsItIs) {
  HWND dlg = Dialog({{"Static", 1078, "", RECT{0, 0, 100, 100}, WS_VISIBLE}});
  // The first argument switches transparency off, so the colour that was clear in the test above
  // must now appear. With centring off the 100 x 50 result starts at row 0: row 10 is inside it
  // and row 60 below it.
  COSKBitmapStaticCtrl ctl(0, 1, 0);
  ctl.Attach(GetDlgItem(dlg, 1078));
  ctl.SetBitmap(Solid(200, 100, 0xF20884));
  OSWinRunPass();
  EXPECT_EQ(Pixel(10, 10), 0xF20884u);
  EXPECT_EQ(Pixel(10, 60), kFace);
}

TEST_F(NativeControlsTest, AHyperlinkOpensOnlyFromAClickOnItsText) {
  HWND dlg = Dialog({{"Static", 1035, "support@korvanex.example", RECT{10, 10, 190, 30}, WS_VISIBLE}});
  COSKHyperlinkCtrl link;
  link.Attach(GetDlgItem(dlg, 1035));
  // The target is kept apart from the label: the label stays the item's own text after this call.
  link.SetURL("mailto:support@korvanex.example");
  EXPECT_EQ(link.GetLabel(), "support@korvanex.example");
  // The template asked for WS_VISIBLE alone, so this bit was added by the control.
  EXPECT_TRUE(GetWindowLongPtrA(link.GetSafeHwnd(), GWL_STYLE) & SS_NOTIFY);
  OSWinRunPass();  // the first paint makes the underlined font
  HWND h = link.GetSafeHwnd();
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
  ASSERT_EQ(OSWinShellRequestCount(), 1);
  EXPECT_STREQ(OSWinShellRequest(0).target, "mailto:support@korvanex.example");
  EXPECT_STREQ(OSWinShellRequest(0).verb, "open");
  // The width of the text, measured in the parent's font underlined.
  HDC dc = GetDC(h);
  LOGFONTA lf{};
  // The width must be measured with the font the link draws with, so the dialog's font is copied
  // and underlined here. A guessed width would put the two edge clicks below on the wrong side.
  GetObjectA(reinterpret_cast<HGDIOBJ>(SendMessageA(dlg, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  lf.lfUnderline = 1;
  HFONT f = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  const std::string label = link.GetLabel();
  GetTextExtentPoint32A(dc, label.data(), int32_t(label.size()), &s);
  // The old font goes back first, because a font must not be deleted while a device context has it
  // selected.
  SelectObject(dc, old);
  DeleteObject(f);
  ReleaseDC(h, dc);
  ASSERT_GT(s.cx, 0);
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.cx, 0));  // one pixel right of the text
  EXPECT_EQ(OSWinShellRequestCount(), 1);
  // The last pixel inside the text in both directions. The right and bottom edges are exclusive: x
  // = s.cx misses, x = s.cx - 1 opens the target again.
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.cx - 1, s.cy - 1));
  EXPECT_EQ(OSWinShellRequestCount(), 2);
  // The label is drawn in blue.
  int blue = 0;
  // The 200 x 40 capture takes in the whole item, which ends at (190, 30). Pixels of pure blue are
  // counted, so blended glyph edges do not add to the number.
  const DecodedPNG img = xtest::PortRGB(host_, 200, 40);
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    if (img.rgb[i] == 0 && img.rgb[i + 1] == 0 && img.rgb[i + 2] == 255) ++blue;
  EXPECT_GT(blue, 20);
}

// Compares the whole record byte by byte. Clearing it first gives any byte the call leaves alone a
// known value.
bool CursorIs(const Cursor& want) {
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  return std::memcmp(&now, &want, sizeof now) == 0;
}

TEST_F(NativeControlsTest, OverItsTextTheHyperlinkShowsTheCrossAndTheArrowElsewhere) {
  HWND dlg = Dialog({{"Static", 1074, "https://korvanex.example", RECT{10, 10, 190, 30}, WS_VISIBLE}});
  COSKHyperlinkCtrl link;
  link.Attach(GetDlgItem(dlg, 1074));
  OSWinRunPass();
  HWND h = link.GetSafeHwnd();
  // A known starting cursor, so that the first check proves the first move changed nothing.
  SetCursor(GetArrowCursor());
  // The first move only asks for the leave notice.
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  EXPECT_TRUE(CursorIs(*GetArrowCursor()));
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  EXPECT_TRUE(CursorIs(**GetCursor(crossCursor)));  // the toolbox has no hand
  // The item is 180 wide, so 179 is its last column: still inside the control but to the right of
  // the text.
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(179, 1));
  EXPECT_TRUE(CursorIs(*GetArrowCursor()));
  // Brings the cross back first; without this move the arrow would already be showing and the
  // leave notice would prove nothing.
  SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  SendMessageA(h, WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(CursorIs(*GetArrowCursor()));
}

// The parent here is a plain window instead of a dialog. The same click at (0, 0) opens the link
// in the dialog test, but with no parent font there is no text area, so even the origin counts as
// outside.
TEST_F(NativeControlsTest, AHyperlinkWithoutAParentFontNeverReacts) {
  HWND top = CreateWindowExA(0, "KVNativeWindow", "", WS_VISIBLE, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
  HWND st = CreateWindowExA(0, "Static", "web", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
  COSKHyperlinkCtrl link;
  link.Attach(st);
  link.SetURL("https://korvanex.example");
  UpdateWindow(top);
  SendMessageA(st, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
  EXPECT_EQ(OSWinShellRequestCount(), 0);
  EXPECT_FALSE(link.IsInText(POINT{0, 0}));
}

TEST_F(NativeControlsTest, TabWindowsAreShownAndHiddenByTheirTabs) {
  HWND dlg = Dialog({{"SysTabControl32", 1000, "", RECT{0, 0, 200, 140}, WS_VISIBLE}});
  CSTabCtrl tabs;
  HWND tc = GetDlgItem(dlg, 1000);
  tabs.Attach(tc);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(tabs.InsertItem(i, ("T" + std::to_string(i)).c_str()));
  auto page = [&](int id) {
    return CreateWindowExA(0, "KVNativeWindow", "", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, tc,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  };
  // Two pages for tab 0, one for tab 1 and none for tab 2; extra is the one that must be refused.
  HWND a0 = page(10), b0 = page(11), p1 = page(12), extra = page(13);
  EXPECT_TRUE(tabs.AddTabWindow(a0, 0));
  EXPECT_TRUE(tabs.AddTabWindow(b0, 0));
  EXPECT_TRUE(tabs.AddTabWindow(p1, 1));
  // An index equal to the count is refused and the window stays where it was.
  EXPECT_FALSE(tabs.AddTabWindow(extra, 3));
  RECT r;
  GetWindowRect(extra, &r);
  POINT o{1, 1};
  ClientToScreen(tc, &o);
  EXPECT_EQ(r.left, o.x);
  EXPECT_TRUE(IsWindowVisible(extra));
  // Added windows go onto the display area, hidden.
  GetWindowRect(a0, &r);
  // The display area starts 2 pixels in from the left and 2 below the tab row. With the same
  // margin on the right, the 200 wide control leaves 200 - 2 - 2 = 196 for a page.
  POINT d{2, kTabRowHeight + 2};
  ClientToScreen(tc, &d);
  EXPECT_EQ(r.left, d.x);
  EXPECT_EQ(r.top, d.y);
  EXPECT_EQ(r.right - r.left, 196);
  EXPECT_FALSE(IsWindowVisible(a0));
  EXPECT_EQ(tabs.GetCurrentTab(), -1);
  tabs.SetCurSel(0);
  EXPECT_TRUE(IsWindowVisible(a0));
  EXPECT_TRUE(IsWindowVisible(b0));
  ShowWindow(p1, SW_SHOW);  // shown by hand
  // SetCurSel returns the tab that was selected before, here 0. A change hides the windows of the
  // old tab and shows those of the new one, and touches no others.
  EXPECT_EQ(tabs.SetCurSel(2), 0);
  EXPECT_FALSE(IsWindowVisible(a0));
  EXPECT_FALSE(IsWindowVisible(b0));
  EXPECT_TRUE(IsWindowVisible(p1));  // not the previous tab's: left alone
  // A click on a tab reaches the pages through the reflected notice.
  ShowWindow(p1, SW_HIDE);
  // Tab widths depend on their text, so the loop clicks along the row in steps of 4 until tab 1 is
  // current. It starts on tab 2, and p1 was hidden above, so its showing again comes from the
  // click.
  for (int x = 2; x < 200 && tabs.GetCurrentTab() != 1; x += 4) {
    SendMessageA(tc, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 8));
  }
  EXPECT_EQ(tabs.GetCurrentTab(), 1);
  EXPECT_TRUE(IsWindowVisible(p1));
  // Disabling the tab control passes on to its added pages, hidden ones included. The refused
  // window is a child of the same control but was not added, so it stays enabled.
  EnableWindow(tc, FALSE);
  EXPECT_FALSE(IsWindowEnabled(a0));
  EXPECT_FALSE(IsWindowEnabled(p1));
  EXPECT_TRUE(IsWindowEnabled(extra));
}

TEST_F(NativeControlsTest, ALogoWithoutItsResourcePaintsNothing) {
  HWND dlg = Dialog({{"Static", 1078, "", RECT{0, 0, 100, 40}, WS_VISIBLE}});
  // Something under the logo that a paint would cover.
  HDC dc = GetDC(GetDlgItem(dlg, 1078));
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  RECT all{0, 0, 100, 40};
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(GetDlgItem(dlg, 1078), dc);
  CLogoPicture logo;
  logo.Attach(GetDlgItem(dlg, 1078));
  // FALSE leaves the background unerased. The green can then vanish only if the logo itself
  // paints, and 200 is the 0xC8 in the expected pixel.
  InvalidateRect(logo.GetSafeHwnd(), nullptr, FALSE);
  UpdateWindow(logo.GetSafeHwnd());
  EXPECT_FALSE(logo.IsLogoLoaded());
  EXPECT_EQ(Pixel(50, 20), 0x00C800u);
}

std::vector<uint8_t> PngOf(int w, int h, uint32_t colour) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
  return EncodePNG(w, h, reinterpret_cast<const uint8_t*>(px.data()));
}

// Answer 1 selects resource 9057; with no query set the logo takes 9056.
int32_t OtherProduct() { return 1; }

TEST_F(NativeControlsTest, TheLogoIsDrawnFittedAndCentredFromItsProductsResource) {
  // Resource types have four characters, hence the space after PNG.
  file_->Add("PNG ", 9056, PngOf(40, 10, 0x0000FF));
  file_->Add("PNG ", 9057, PngOf(40, 10, 0x00FF00));
  HWND dlg = Dialog({{"Static", 1078, "", RECT{0, 0, 100, 40}, WS_VISIBLE}});
  {
    CLogoPicture logo;
    logo.Attach(GetDlgItem(dlg, 1078));
    InvalidateRect(logo.GetSafeHwnd(), nullptr, TRUE);
    OSWinRunPass();
    EXPECT_TRUE(logo.IsLogoLoaded());
    // 40 x 10 in 100 x 40: 100 x 25, 7 pixels down.
    EXPECT_EQ(Pixel(50, 6), kFace);
    // Rows 7 to 31 are the 25 rows of the scaled picture, so 6 and 32 are the first ones outside
    // it.
    EXPECT_EQ(Pixel(50, 7), 0x0000FFu);
    EXPECT_EQ(Pixel(99, 31), 0x0000FFu);
    EXPECT_EQ(Pixel(50, 32), kFace);
    logo.Detach();
  }
  // Must be set before the second logo loads its picture, which the pass below relies on.
  CLogoPicture::SetProductQuery(&OtherProduct);
  HWND dlg2 = Dialog({{"Static", 1078, "", RECT{0, 0, 100, 40}, WS_VISIBLE}});
  CLogoPicture other;
  other.Attach(GetDlgItem(dlg2, 1078));
  OSWinRunPass();
  EXPECT_EQ(Pixel(50, 20), 0x00FF00u);
  // A damaged resource loads nothing.
  CGdiplusResBitmap bad;
  // Seven bytes, too short even for the eight of a PNG signature. A damaged resource and an absent
  // one give the same answer, and the object stays unloaded.
  file_->Add("PNG ", 9100, std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  EXPECT_FALSE(bad.Load(9100, "PNG", nullptr));
  EXPECT_FALSE(bad.Load(9999, "PNG", nullptr));
  EXPECT_FALSE(bad.IsLoaded());
}

TEST_F(NativeControlsTest, AGeneralDialogKeepsItsContentOnItsClientArea) {
  NativeDialogTemplate t;
  t.width = 120;
  t.height = 80;
  // The template leaves out WS_VISIBLE, so the page being visible after Create is the work of
  // Create.
  t.style = WS_CHILD;
  t.items.push_back({"Edit", 1032, "", RECT{0, 0, 10, 10}, WS_VISIBLE | ES_MULTILINE});
  file_->Add("NDLG", 9043, EncodeNativeDialogTemplate(t));
  HWND parent = CreateWindowExA(0, "KVNativeWindow", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  CGeneralDialog page(9043);
  HWND h = page.Create(parent);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(page.Create(parent), h);  // made once
  EXPECT_TRUE(IsWindowVisible(h));
  page.SetContentWindow(GetDlgItem(h, 1032));
  // The content starts at 10 x 10 and must follow the page to 150 x 90.
  MoveWindow(h, 0, 0, 150, 90, TRUE);
  RECT r;
  GetClientRect(page.GetContentWindow(), &r);
  EXPECT_EQ(r.right, 150);
  EXPECT_EQ(r.bottom, 90);
  ShowWindow(h, SW_HIDE);
  // Reads the content's own style bit. IsWindowVisible would say no just because the parent is
  // hidden, and would not show that the content was hidden too.
  EXPECT_FALSE(GetWindowLongPtrA(page.GetContentWindow(), GWL_STYLE) & WS_VISIBLE);
  ZMKXWrappedWindowRequest request{};
  request.hdr = NMHDR{h, 0, kZMKXWrappedWindowRequestCode};
  // Both answers start with values other than zero, so the zeros found afterwards must have been
  // written by the page.
  request.result = 7;
  request.extra = 9;
  SendMessageA(h, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
  const int32_t result = request.result;  // copies: the record is packed
  const int64_t extra = request.extra;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(extra, 0);
}

}  // namespace
