/*
 * Implements window controls that paint or manage themselves by handling messages: a text link, a
 * picture box, a logo, a tab control that shows and hides page windows, and a dialog that keeps a
 * content window fitted. The link and the logo do their setup lazily on painting, so their state
 * depends on the first WM_PAINT. The logo takes its pixels from the PNG loader, which reads a
 * resource and builds a new GDI bitmap on request. GDI objects kept in members are released by
 * their controls, while page and content windows are only moved, shown, hidden or enabled here.
 */
#include "toolkit/native/native_controls.h"

#include <cmath>
#include <cstring>

#include "platform/memory.h"
#include "platform/oswin/native_controls.h"
#include "platform/png_codec.h"
#include "platform/resources.h"

// ---- Hyperlink ----

COSKHyperlinkCtrl::COSKHyperlinkCtrl() {
  handCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_HAND));
  if (!handCursor_) handCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_CROSS));
  arrowCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_ARROW));
}

COSKHyperlinkCtrl::~COSKHyperlinkCtrl() {
  if (font_) DeleteObject(font_);
}

void COSKHyperlinkCtrl::OnSubClassWindow() {
  // A static control without SS_NOTIFY lets the mouse fall through to its parent, so the link
  // would get no moves or clicks.
  SetWindowLongPtrA(hwnd_, GWL_STYLE, GetWindowLongPtrA(hwnd_, GWL_STYLE) | SS_NOTIFY);
  char text[256] = {};
  GetWindowTextA(hwnd_, text, sizeof text);
  // The label is a copy taken once, cut at 255 characters; dropping the measured flag makes the
  // extent follow the new text.
  label_ = text;
  extentMeasured_ = 0;
}

// False until MeasureExtent has succeeded, so callers measure first. The right and bottom edges
// are outside: with a width of 80, x = 79 hits and x = 80 does not.
bool COSKHyperlinkCtrl::IsInText(POINT pt) const {
  return extentMeasured_ && pt.x >= 0 && pt.x < extentWidth_ && pt.y >= 0 && pt.y < extentHeight_;
}

// Builds an underlined copy of the parent's font. The flag is set only on success, so a paint that
// finds no parent font leaves the next paint free to try again.
void COSKHyperlinkCtrl::MakeFont() {
  if (fontCreated_) return;
  HWND parent = GetParent(hwnd_);
  auto* parentFont = reinterpret_cast<HGDIOBJ>(parent ? SendMessageA(parent, WM_GETFONT, 0, 0) : 0);
  if (!parentFont) return;  // without the parent's font the link keeps the context's own
  LOGFONTA lf{};
  if (GetObjectA(parentFont, sizeof lf, &lf) != int32_t(sizeof lf)) return;
  lf.lfUnderline = 1;
  font_ = CreateFontIndirectA(&lf);
  fontCreated_ = font_ ? 1 : 0;
}

// Needs the font that WM_PAINT creates; before that nothing is measured and the link reacts to no
// click. The result is kept until the control is subclassed again.
void COSKHyperlinkCtrl::MeasureExtent() {
  if (extentMeasured_ || !font_) return;
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, font_);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc, label_.data(), int32_t(label_.size()), &s);
  // The font must leave the context before the context is released, as font_ is used again for
  // painting.
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  extentWidth_ = s.cx;
  extentHeight_ = s.cy;
  extentMeasured_ = 1;
}

LRESULT COSKHyperlinkCtrl::WindowProc(UINT msg, WPARAM, LPARAM lParam) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT: {
      MakeFont();
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 255));
      TextOutA(dc, 0, 0, label_.data(), int32_t(label_.size()));
      if (old) SelectObject(dc, old);
      EndPaint(hwnd_, &ps);
      return 1;
    }
    case WM_MOUSEMOVE:
      if (!tracking_) {
        // TrackMouseEvent reports one leave and then stops, so WM_MOUSELEAVE clears tracking_ and
        // the next entry arms it again. The move that arms it does not set the cursor; later moves
        // do.
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd_, 0};
        TrackMouseEvent(&tme);
        tracking_ = 1;
      } else {
        MeasureExtent();
        SetCursor(IsInText(pt) ? handCursor_ : arrowCursor_);
      }
      return 0;
    case WM_LBUTTONDOWN:
      MeasureExtent();
      if (IsInText(pt)) ShellExecuteA(nullptr, "open", url_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = 0;
      SetCursor(arrowCursor_);
      return 0;
    case WM_DESTROY:
      if (font_) DeleteObject(font_);
      // Clearing the handle keeps the destructor from deleting the font twice, and clearing the
      // flag lets MakeFont build a new one.
      font_ = nullptr;
      fontCreated_ = 0;
      return 0;
    default:
      return 0;
  }
}

// ---- Bitmap static ----

COSKBitmapStaticCtrl::COSKBitmapStaticCtrl(uint8_t transparent, uint8_t fit, uint8_t centre)
    : transparent_(transparent), fit_(fit), centre_(centre) {}

COSKBitmapStaticCtrl::~COSKBitmapStaticCtrl() {
  if (bitmap_) DeleteObject(bitmap_);
}

// Takes ownership of the bitmap: the previous one is deleted here and the last one by the
// destructor. Passing the current handle again only repaints, since deleting it would leave
// bitmap_ dead.
void COSKBitmapStaticCtrl::SetBitmap(HBITMAP bitmap) {
  if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

bool COSKBitmapStaticCtrl::DestinationRect(int32_t w, int32_t h, int32_t cw, int32_t ch, RECT* out) const {
  // A picture with an empty side has no aspect ratio to keep.
  if (w <= 0 || h <= 0) return false;
  int32_t dw = w, dh = h;
  if (fit_) {
    // Fits to the width first, then to the height if that is too tall. A 200 x 100 picture in a
    // 100 x 40 client gives 100 x 50, then 80 x 40, centred at x = 10, y = 0. The 64-bit products
    // keep large sizes from overflowing before the division.
    dh = int32_t(int64_t(cw) * h / w);
    dw = cw;
    if (dh > ch) {
      dw = int32_t(int64_t(ch) * w / h);
      dh = ch;
    }
  }
  int32_t x = 0, y = 0;
  if (centre_) {
    x = (cw - dw) / 2;
    y = (ch - dh) / 2;
  }
  *out = RECT{x, y, x + dw, y + dh};
  return true;
}

LRESULT COSKBitmapStaticCtrl::WindowProc(UINT msg, WPARAM, LPARAM) {
  if (msg == WM_SIZE) {
    // Fitting and centring depend on the client size, so the whole picture has to be drawn again.
    Invalidate(true);
    return 0;
  }
  if (msg != WM_PAINT) return 0;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (bitmap_) {
    RECT client;
    GetClientRect(hwnd_, &client);
    // Without fitting, a picture may be larger than the client, and centring then gives it a
    // negative origin.
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    BITMAP bm{};
    GetObjectA(bitmap_, sizeof bm, &bm);
    RECT d;
    if (DestinationRect(bm.bmWidth, bm.bmHeight, client.right, client.bottom, &d)) {
      HPALETTE palette = CreateHalftonePalette(dc);
      HPALETTE oldPalette = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
      const int32_t w = d.right - d.left, h = d.bottom - d.top;
      HDC image = CreateCompatibleDC(dc);
      HGDIOBJ oldImage = SelectObject(image, bitmap_);
      SetStretchBltMode(dc, HALFTONE);
      if (!transparent_) {
        StretchBlt(dc, d.left, d.top, w, h, image, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
      } else {
        // The mask: 1 where the picture has the transparent colour.
        HDC maskDC = CreateCompatibleDC(dc);
        HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
        HGDIOBJ oldMask = SelectObject(maskDC, mask);
        // Copying colour to a monochrome bitmap turns pixels equal to the source's background
        // colour into 1 and the others into 0, so this must precede the BitBlt.
        SetBkColor(image, transparentColour_);
        BitBlt(maskDC, 0, 0, bm.bmWidth, bm.bmHeight, image, 0, 0, SRCCOPY);
        HDC work = CreateCompatibleDC(dc);
        HBITMAP workBits = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ oldWork = SelectObject(work, workBits);
        // The work bitmap starts with what is already on screen, so transparent pixels can show it
        // and the window gets the finished picture in one copy.
        BitBlt(work, 0, 0, w, h, dc, d.left, d.top, SRCCOPY);
        // These colours decide how mask bits expand: 1 becomes white and keeps the pixel under
        // SRCAND, 0 becomes black and clears it.
        const COLORREF oldBk = SetBkColor(work, RGB(255, 255, 255));
        const COLORREF oldText = SetTextColor(work, RGB(0, 0, 0));
        // XOR, AND, XOR. With background 0x0F and picture 0x33, the first step gives 0x3C. A
        // transparent pixel keeps it and returns to 0x0F; an opaque one is cleared to 0 and
        // becomes 0x33.
        StretchBlt(work, 0, 0, w, h, image, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
        StretchBlt(work, 0, 0, w, h, maskDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCAND);
        StretchBlt(work, 0, 0, w, h, image, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
        SetBkColor(work, oldBk);
        SetTextColor(work, oldText);
        BitBlt(dc, d.left, d.top, w, h, work, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while selected, so the old one goes back in first.
        SelectObject(work, oldWork);
        DeleteObject(workBits);
        DeleteDC(work);
        SelectObject(maskDC, oldMask);
        DeleteObject(mask);
        DeleteDC(maskDC);
      }
      SelectObject(image, oldImage);
      DeleteDC(image);
      SelectPalette(dc, oldPalette, FALSE);
    }
  }
  EndPaint(hwnd_, &ps);
  return 1;
}

// ---- PNG resource ----

bool CGdiplusResBitmap::Load(LPCSTR name, LPCSTR type, HMODULE module) {
  // Clearing first means a failed load leaves the object empty instead of holding the previous
  // picture.
  Empty();
  if (!name || !IS_INTRESOURCE(name) || !type) return false;
  // The type becomes a four-character code padded with spaces, so "PNG" is looked up as "PNG " and
  // longer names are cut after four characters.
  char four[5] = {' ', ' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < 4 && type[i]; ++i) four[i] = type[i];
  const ResType rt = FourCC(four);
  const int16_t file = OSWinModuleResourceFile(module);
  const int16_t saved = CurResFile();
  Handle h = nullptr;
  if (file >= 0) {
    // The current resource file is global state. Get1Resource searches only that file, so it is
    // switched for this one call and put back whether or not the resource is found.
    UseResFile(file);
    h = Get1Resource(rt, int16_t(reinterpret_cast<uintptr_t>(name)));
    UseResFile(saved);
  }
  if (!h || !*h) return false;
  const size_t size = size_t(GetHandleSize(h));
  if (size == 0) {
    ReleaseResource(h);
    return false;
  }
  // The bytes are copied because the handle's data must not be used after ReleaseResource.
  block_.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + size);
  ReleaseResource(h);
  DecodedPNG img;
  if (!DecodePNG(block_.data(), block_.size(), &img) || img.width <= 0 || img.height <= 0) {
    Empty();
    return false;
  }
  width_ = img.width;
  height_ = img.height;
  rgb_ = std::move(img.rgb);
  loaded_ = true;
  return true;
}

void CGdiplusResBitmap::Empty() {
  block_.clear();
  rgb_.clear();
  width_ = height_ = 0;
  loaded_ = false;
}

// Each call creates a new bitmap that the caller must delete; null when nothing is loaded.
HBITMAP CGdiplusResBitmap::MakeBitmap() const {
  if (!loaded_) return nullptr;
  std::vector<uint32_t> px(size_t(width_) * size_t(height_));
  // Packs RGB bytes into 0x00RRGGBB, the 32-bit layout GDI expects: 0x12, 0x34, 0x56 become
  // 0x00123456.
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = (uint32_t(rgb_[3 * i]) << 16) | (uint32_t(rgb_[3 * i + 1]) << 8) | rgb_[3 * i + 2];
  return CreateBitmap(width_, height_, 1, 32, px.data());
}

// ---- Logo ----

namespace {
// Shared by all logo controls and read once per control at its first paint, so a query set later
// does not change a logo already loaded.
int32_t (*gProductQuery)() = nullptr;
}

void CLogoPicture::SetProductQuery(int32_t (*query)()) { gProductQuery = query; }

CLogoPicture::CLogoPicture() : COSKBitmapStaticCtrl(1, 1, 1) {
  gdiplusToken_ = 1;  // the picture library needs no start here
}

CLogoPicture::~CLogoPicture() {
  picture_.Empty();
  gdiplusToken_ = 0;
}

void CLogoPicture::LoadLogo() {
  if (loaded_) return;
  // Set before the attempt, so a failed load is not repeated on every paint.
  loaded_ = 1;
  const int32_t id = (gProductQuery && gProductQuery() == 1) ? kOtherProductLogoResource : kLogoResource;
  picture_.Load(id, "PNG", GetModuleHandleA(nullptr));
}

// Painting uses picture_ rather than the base's bitmap_; other messages go to the base, which
// still repaints on WM_SIZE.
LRESULT CLogoPicture::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return COSKBitmapStaticCtrl::WindowProc(msg, wParam, lParam);
  LoadLogo();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (picture_.IsLoaded()) {
    RECT client;
    GetClientRect(hwnd_, &client);
    const double pw = picture_.Width(), ph = picture_.Height();
    // A 400 x 100 picture in a 200 x 100 client becomes 200 x 50 and is drawn at y = 25.
    double w = client.right, h = client.right * ph / pw;
    if (h > client.bottom) {
      h = client.bottom;
      w = client.bottom * pw / ph;
    }
    const int32_t x = int32_t((client.right - w) / 2), y = int32_t((client.bottom - h) / 2);
    if (HBITMAP bm = picture_.MakeBitmap()) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, bm);
      StretchBlt(dc, x, y, int32_t(std::lround(w)), int32_t(std::lround(h)), mem, 0, 0, picture_.Width(),
                 picture_.Height(), SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(bm);
    }
  }
  // Reached without a picture too: the BeginPaint and EndPaint pair validates the window, or
  // WM_PAINT would keep coming.
  EndPaint(hwnd_, &ps);
  return 1;
}

// ---- Tab control ----

CSTabCtrl::~CSTabCtrl() { pages_.clear(); }

bool CSTabCtrl::InsertItem(int32_t index, const char* text) {
  TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(text ? text : ""), 0, -1, 0};
  SendMessageA(hwnd_, TCM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  return true;
}

// The tab must already exist. The window is sized to the display area once, in the tab control's
// client coordinates, and stays hidden until SwitchPages runs, even when its tab is the selected
// one.
bool CSTabCtrl::AddTabWindow(HWND window, int32_t tab) {
  if (tab < 0 || tab >= int32_t(SendMessageA(hwnd_, TCM_GETITEMCOUNT, 0, 0))) return false;
  RECT r;
  GetClientRect(hwnd_, &r);
  SendMessageA(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  auto& list = pages_[tab];
  if (!list) list = std::make_unique<std::list<HWND>>();
  list->push_back(window);
  ShowWindow(window, SW_HIDE);
  return true;
}

// Reads the selection from the control and remembers it in current_ for the next hide. Hiding
// comes before showing, so when both are the same tab its windows end up visible.
void CSTabCtrl::SwitchPages() {
  const int32_t selected = int32_t(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0));
  auto it = pages_.find(current_);
  if (it != pages_.end() && it->second)
    for (HWND w : *it->second) ShowWindow(w, SW_HIDE);
  it = pages_.find(selected);
  if (it != pages_.end() && it->second)
    for (HWND w : *it->second) ShowWindow(w, SW_SHOW);
  current_ = selected;
}

int32_t CSTabCtrl::SetCurSel(int32_t tab) {
  const int32_t previous = int32_t(SendMessageA(hwnd_, TCM_SETCURSEL, WPARAM(tab), 0));
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages must be switched here.
  SwitchPages();
  return previous;
}

LRESULT CSTabCtrl::OnNotifyReflect(NMHDR* nmhdr, bool& handled) {
  if (nmhdr && nmhdr->code == TCN_SELCHANGE) SwitchPages();
  handled = false;
  return 0;
}

LRESULT CSTabCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_ENABLE) {
    const int32_t n = int32_t(SendMessageA(hwnd_, TCM_GETITEMCOUNT, 0, 0));
    for (int32_t t = 0; t < n; ++t) {
      auto it = pages_.find(t);
      if (it == pages_.end() || !it->second) continue;
      // Page windows on hidden tabs follow the enabled state too, so they are right when their tab
      // is selected later.
      for (HWND w : *it->second) EnableWindow(w, wParam ? TRUE : FALSE);
    }
  } else if (msg == WM_DESTROY) {
    // Drops the handles only; no page window is destroyed here.
    pages_.clear();
  }
  return 0;
}

// ---- General dialog ----

HWND CGeneralDialog::Create(HWND parent) {
  // The result of the creation call is not used: hwnd_ has to be set through DlogProc, which
  // receives this object as the creation parameter. With a window already there, the call just
  // shows it again.
  if (!hwnd_)
    CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId_), parent ? parent : GetDesktopWindow(),
                       &DlogProc, reinterpret_cast<LPARAM>(this));
  if (hwnd_) ShowWindow(hwnd_, SW_SHOW);
  return hwnd_;
}

LRESULT CGeneralDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (content_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        ::MoveWindow(content_, 0, 0, r.right, r.bottom, TRUE);
      }
      break;
    case WM_SHOWWINDOW:
      if (content_) ShowWindow(content_, wParam ? SW_SHOW : SW_HIDE);
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // The notification is read as the larger request structure only once its code matches; both
      // answer fields are then zeroed in the sender's own structure.
      if (nm && nm->code == kZMKXWrappedWindowRequestCode) {
        auto* request = reinterpret_cast<ZMKXWrappedWindowRequest*>(lParam);
        request->result = 0;
        request->extra = 0;
      }
      break;
    }
    default:
      break;
  }
  return 0;
}
