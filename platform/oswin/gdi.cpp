// Device contexts, brushes, bitmaps and fonts of the native-window layer.
#include "platform/bmp_image.h"
#include "platform/memory.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/oswin/oswin_internal.h"
#include "platform/quickdraw_internal.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// One type serves two kinds of context. A window context draws on its host's port, shifted by
// origin; a memory context draws into its bitmap and ignores origin. A window context without a
// port is still valid: it draws nothing but can measure text.
struct OSDC {
  HWND window = nullptr;     // window contexts
  GrafPtr port = nullptr;    // the host's port (window contexts)
  POINT origin{};            // the window's client (0, 0) in the port's local coordinates
  // Left and top are inside, right and bottom outside, so the initial empty rectangle rejects
  // every pixel.
  RECT clip{};               // in the context's own coordinates
  bool memory = false;
  HBITMAP bitmap = nullptr;  // memory contexts
  HBRUSH brush = nullptr;
  // Null stands for DefaultFont.
  HFONT font = nullptr;
  COLORREF text = 0;
  COLORREF back = 0xFFFFFF;
  int32_t bkMode = OPAQUE;
  int32_t stretchMode = BLACKONWHITE;
  struct Saved {
    RECT clip;
    HBRUSH brush;
    HFONT font;
    HBITMAP bitmap;
    COLORREF text, back;
    int32_t bkMode, stretchMode;
  };
  std::vector<Saved> saved;
};

namespace oswin {
namespace {

// A COLORREF has red in its low byte while stored pixels have it in bits 16 to 23: RGB(1, 2, 3) is
// 0x030201 and becomes 0x010203. Colours must pass through here before they are compared with
// pixels.
uint32_t ToRGB(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
COLORREF FromRGB(uint32_t v) { return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

// Indexed directly by the COLOR_ constants, so the order of the entries matters.
const COLORREF kSysColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(58, 110, 165),  RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240)};

// The shared bitmap a new memory context holds until another is selected. Being stock, it is
// refused by DeleteObject.
OSBitmap& DefaultMonoBitmap() {
  static OSBitmap* b = [] {
    auto* m = new OSBitmap;
    m->stock = true;
    m->width = m->height = 1;
    m->bpp = 1;
    m->px.assign(1, 0);
    return m;
  }();
  return *b;
}

OSFont& DefaultFont() {
  static OSFont* f = [] {
    auto* font = new OSFont;
    font->stock = true;
    font->lf.lfHeight = -12;
    font->lf.lfWeight = FW_NORMAL;
    return font;
  }();
  return *f;
}

// Intersects two half-open rectangles; ones that merely touch do not meet. The result is built in
// a local first, so out may be the same object as a or b, as callers that narrow a clip in place
// rely on. An empty result is written as all zeros.
bool Meet(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

// Pixel access in the context's own coordinates, clipped.
struct Pixels {
  HDC dc;
  qdi::PixTarget t{};
  bool ok = false;
  // ok stays false when the context has no bitmap or no usable port. Inside and Put then refuse
  // every pixel, but Get does not test ok, so callers check ok or Inside before reading.
  explicit Pixels(HDC d) : dc(d) {
    if (dc->memory) {
      ok = dc->bitmap != nullptr;
    } else if (dc->port && dc->port->portPixMap && *dc->port->portPixMap) {
      t = qdi::TargetOf(**dc->port->portPixMap);
      ok = t.valid();
    }
  }
  bool Inside(int32_t x, int32_t y) const {
    return ok && x >= dc->clip.left && x < dc->clip.right && y >= dc->clip.top && y < dc->clip.bottom;
  }
  // Reads ignore the clip, which limits writing only. Outside the bitmap or port the answer is
  // white, so a blit reaching past its source picks up white there.
  uint32_t Get(int32_t x, int32_t y) const {
    if (dc->memory) {
      const OSBitmap& b = *dc->bitmap;
      if (x < 0 || y < 0 || x >= b.width || y >= b.height) return 0xFFFFFF;
      return b.px[size_t(y) * size_t(b.width) + size_t(x)];
    }
    // Adding origin gives the port's local coordinate, and taking off the bounds gives the pixel
    // index: x 5 with origin 20 and a left bound of -10 is column 35.
    const int32_t px = x + dc->origin.x - t.bounds.left, py = y + dc->origin.y - t.bounds.top;
    if (px < 0 || py < 0 || px >= t.width || py >= t.height) return 0xFFFFFF;
    return qdi::ReadRGB(t, px, py);
  }
  void Put(int32_t x, int32_t y, uint32_t v) const {
    if (!Inside(x, y)) return;
    if (dc->memory) {
      OSBitmap& b = *dc->bitmap;
      if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
      if (b.bpp == 1) v = v == 0xFFFFFF ? 0xFFFFFF : 0;  // only white stays white
      b.px[size_t(y) * size_t(b.width) + size_t(x)] = v;
      return;
    }
    const int32_t px = x + dc->origin.x - t.bounds.left, py = y + dc->origin.y - t.bounds.top;
    if (px < 0 || py < 0 || px >= t.width || py >= t.height) return;
    qdi::WriteRGB(t, px, py, v);
  }
};

// A pattern takes precedence over the solid colour and is tiled from the context's (0, 0), so
// neighbouring fills join without a seam.
uint32_t BrushPixel(HBRUSH b, int32_t x, int32_t y) {
  if (!b->pattern.px.empty()) {
    const OSBitmap& p = b->pattern;
    // The second modulo keeps negative coordinates in range: for x -1 and width 8, -1 % 8 is -1,
    // plus 8 is 7, and 7 % 8 stays 7.
    const int32_t px = ((x % p.width) + p.width) % p.width, py = ((y % p.height) + p.height) % p.height;
    return p.px[size_t(py) * size_t(p.width) + size_t(px)];
  }
  return ToRGB(b->color);
}

bool IsMono(HDC dc) { return dc->memory && dc->bitmap && dc->bitmap->bpp == 1; }

// The font of a context as the toolbox's text calls take it.
void ApplyFont(HDC dc) {
  const LOGFONTA& lf = (dc->font ? dc->font : &DefaultFont())->lf;
  // The low two bits of lfPitchAndFamily hold the pitch, and that alone picks the font number; the
  // face name is not consulted.
  TextFont((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 4 : 0);
  // Either sign of the height is taken as the size, so -12 and 12 both give 12. Zero also gives
  // 12, and larger values stop at 127.
  int32_t size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  TextSize(int16_t(std::clamp(size == 0 ? 12 : size, 1, 127)));
  int16_t face = 0;
  // Text has only plain and bold, so the weight is a threshold: 600 draws plain, 700 and above
  // draw bold.
  if (lf.lfWeight >= FW_BOLD) face |= bold;
  if (lf.lfItalic) face |= italic;
  if (lf.lfUnderline) face |= underline;
  TextFace(face);
}

// Runs text drawing on a port that shows the context's pixels: the host's port itself, or for a
// memory context a scratch port holding a copy of its bitmap, copied back afterwards.
template <typename F>
void OnTextPort(HDC dc, F&& draw) {
  // draw receives the offset to add to context coordinates: the window's origin on a host port,
  // zero on a scratch port. It is not called when no scratch port can be made or a memory context
  // has no bitmap, so results captured by reference need a starting value.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  if (!dc->memory && !dc->port) {
    // A window that is not hosted draws nowhere, but its text still measures.
    Rect one{0, 0, 1, 1};
    CGrafPtr scratch = NewOffscreenPort(&one, 32);
    if (!scratch) return;
    SetPort(scratch);
    draw(0, 0);
    SetPort(saved);
    DisposeOffscreenPort(scratch);
  } else if (!dc->memory) {
    SetPort(dc->port);
    // The port belongs to the host window and others draw on it too, so its clip is saved here and
    // put back after the text.
    RgnHandle oldClip = NewRgn();
    GetClip(oldClip);
    // A toolbox Rect runs top, left, bottom, right, unlike RECT, and is in port coordinates, hence
    // the origin added to each side.
    Rect c{int16_t(dc->clip.top + dc->origin.y), int16_t(dc->clip.left + dc->origin.x),
           int16_t(dc->clip.bottom + dc->origin.y), int16_t(dc->clip.right + dc->origin.x)};
    ClipRect(&c);
    draw(dc->origin.x, dc->origin.y);
    SetClip(oldClip);
    DisposeRgn(oldClip);
  } else if (dc->bitmap) {
    OSBitmap& b = *dc->bitmap;
    Rect r{0, 0, int16_t(b.height), int16_t(b.width)};
    CGrafPtr scratch = NewOffscreenPort(&r, 32);
    if (!scratch) return;
    qdi::PixTarget t = qdi::TargetOf(**scratch->portPixMap);
    // The whole bitmap is copied in first because the whole port is copied back; without this,
    // pixels the text does not touch would be lost.
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x) qdi::WriteRGB(t, x, y, b.px[size_t(y) * size_t(b.width) + size_t(x)]);
    SetPort(scratch);
    Rect c{int16_t(dc->clip.top), int16_t(dc->clip.left), int16_t(dc->clip.bottom), int16_t(dc->clip.right)};
    ClipRect(&c);
    draw(0, 0);
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x) {
        uint32_t v = qdi::ReadRGB(t, x, y);
        // These pixels are stored without going through Pixels::Put, so its one-bit rule, white or
        // else black, is applied here as well.
        if (b.bpp == 1) v = v == 0xFFFFFF ? 0xFFFFFF : 0;
        b.px[size_t(y) * size_t(b.width) + size_t(x)] = v;
      }
    // Puts the caller's port back before the scratch port is disposed of, so the current port does
    // not point at freed memory.
    SetPort(saved);
    DisposeOffscreenPort(scratch);
  }
  if (saved) SetPort(saved);
}

void FillArea(HDC dc, const RECT& r, HBRUSH brush) {
  if (!brush || brush->null) return;
  Pixels p(dc);
  if (!p.ok) return;
  RECT a;
  if (!Meet(r, dc->clip, &a)) return;
  for (int32_t y = a.top; y < a.bottom; ++y)
    for (int32_t x = a.left; x < a.right; ++x) p.Put(x, y, BrushPixel(brush, x, y));
}

// Combines source, destination and pattern pixels held as 0xRRGGBB. The masks clear the top byte
// that ~ would set, since white is recognised by comparing with exactly 0xFFFFFF. An operation not
// listed leaves the destination as it is.
uint32_t Rop(DWORD rop, uint32_t s, uint32_t d, uint32_t pat) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return (s ^ d) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case PATCOPY: return pat;
    case PATINVERT: return (pat ^ d) & 0xFFFFFF;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return d;
  }
}

}  // namespace

// An index outside the table gives black.
COLORREF SysColor(int32_t index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

// Finds where h lies on its host's port: origin is h's corner there, and clip is the part its
// ancestors leave visible, in h's own coordinates. False means there is no valid host window to
// draw on.
bool SurfaceOf(HWND h, GrafPtr* port, POINT* origin, RECT* clip) {
  HWND top = TopLevelOf(h);
  WindowRecord* host = top ? (top->host ? top->host : top->standsFor) : nullptr;
  if (!host || !IsValidWindowPtr(host)) return false;
  *port = reinterpret_cast<GrafPtr>(host);
  POINT o{0, 0};
  RECT visible{0, 0, 0, 0};
  GetClientRect(top, &visible);  // in the top-level's client coordinates
  // Walk down from the top-level: every ancestor clips.
  std::vector<HWND> chain;
  for (HWND w = h; w && w != top; w = w->parent) chain.push_back(w);
  // The chain was gathered from h upwards, so it is walked backwards. With a child at left 10 and
  // width 30, and in it a grandchild at left 5 and width 50, the origin reaches 15, the visible
  // part is 15 to 40, and the clip becomes 0 to 25.
  for (size_t i = chain.size(); i-- > 0;) {
    HWND w = chain[i];
    o.x += w->rect.left;
    o.y += w->rect.top;
    RECT wr{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    // Once the visible part is empty it stays empty, because the all-zero rectangle meets nothing
    // further down.
    Meet(visible, wr, &visible);
  }
  *origin = o;
  *clip = RECT{visible.left - o.x, visible.top - o.y, visible.right - o.x, visible.bottom - o.y};
  // A fully hidden window still succeeds with an empty clip: it draws nothing, yet its context has
  // a port to measure text on.
  return true;
}

}  // namespace oswin

using namespace oswin;

COLORREF GetSysColor(int32_t index) { return SysColor(index); }

// Each brush is made on first use and kept. The stock mark stops DeleteObject from freeing it, so
// callers may share the pointer.
HBRUSH GetSysColorBrush(int32_t index) {
  static OSBrush* brushes[kSysColorCount] = {};
  if (index < 0 || index >= kSysColorCount) return nullptr;
  if (!brushes[index]) {
    brushes[index] = new OSBrush;
    brushes[index]->stock = true;
    brushes[index]->color = kSysColors[index];
  }
  return brushes[index];
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = new OSBrush;
  b->color = color & 0xFFFFFF;
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
  auto* b = new OSBrush;
  b->pattern.width = bitmap->width;
  b->pattern.height = bitmap->height;
  b->pattern.bpp = bitmap->bpp;
  // The pixels are copied, so the bitmap may be changed or deleted while the brush lives on.
  b->pattern.px = bitmap->px;
  return b;
}

HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bpp, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1 || (bpp != 1 && bpp != 32)) return nullptr;
  // The product is taken in 64 bits because two large sides would overflow 32. The limit is
  // 67,108,864 pixels: 8192 by 8192 just passes.
  if (int64_t(width) * height > (int64_t(1) << 26)) return nullptr;
  auto* b = new OSBitmap;
  b->width = width;
  b->height = height;
  b->bpp = int32_t(bpp);
  b->px.assign(size_t(width) * size_t(height), 0);
  if (bits) {
    if (bpp == 32) {
      const uint8_t* src = static_cast<const uint8_t*>(bits);
      for (size_t i = 0; i < b->px.size(); ++i) {
        uint32_t v;
        // Copied bytewise because the caller's bits need not be aligned for a 32-bit read; the
        // mask then drops the unused top byte.
        std::memcpy(&v, src + i * 4, 4);
        b->px[i] = v & 0xFFFFFF;
      }
    } else {
      // One-bit rows are padded to 16 bits: a width of 16 takes 2 bytes and a width of 17 takes 4.
      const size_t rowBytes = size_t((width + 15) / 16) * 2;
      const uint8_t* src = static_cast<const uint8_t*>(bits);
      // The highest bit of a byte is its leftmost pixel: x 10 is in byte 1, shifted down by 5. A
      // set bit becomes white and a clear one black.
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          b->px[size_t(y) * size_t(width) + size_t(x)] =
              ((src[size_t(y) * rowBytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
    }
  }
  return b;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name)) return nullptr;  // bitmaps are found by number only
  const int16_t id = int16_t(reinterpret_cast<uintptr_t>(name));
  const int16_t saved = CurResFile();
  Handle data = nullptr;
  if (ModuleResFile() >= 0) {
    UseResFile(ModuleResFile());
    data = Get1Resource(FourCC("BMP "), id);
    UseResFile(saved);
  } else {
    data = GetResource(FourCC("BMP "), id);
  }
  if (!data || !*data) return nullptr;
  BmpImage image;
  HBITMAP b = nullptr;
  // CreateBitmap copies the decoded pixels, so the image and the resource can both go afterwards.
  // When decoding fails the resource is still released and the result is null.
  if (DecodeBitmapResource(reinterpret_cast<const uint8_t*>(*data), size_t(GetHandleSize(data)), &image, nullptr))
    b = CreateBitmap(image.width, image.height, 1, 32, image.pixels.data());
  ReleaseResource(data);
  return b;
}

// The context is not consulted: the result has 32 bits per pixel and starts black, whatever is
// selected there.
HBITMAP CreateCompatibleBitmap(HDC, int32_t width, int32_t height) {
  return CreateBitmap(width, height, 1, 32, nullptr);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new OSFont;
  f->lf = *lf;
  // The caller's face name may fill the whole array, so the last byte is forced to end it.
  f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return f;
}

// A stock object, or one still selected in a context, is refused. Callers select the previous
// object back first and delete afterwards.
BOOL DeleteObject(HGDIOBJ object) {
  if (!object || object->stock || object->selectedIn > 0) return FALSE;
  delete object;
  return TRUE;
}

HGDIOBJ GetStockObject(int32_t index) {
  static OSBrush white, black, none;
  static bool made = false;
  if (!made) {
    made = true;
    white.stock = black.stock = none.stock = true;
    white.color = 0xFFFFFF;
    black.color = 0;
    none.null = true;
  }
  switch (index) {
    case WHITE_BRUSH: return &white;
    case BLACK_BRUSH: return &black;
    case NULL_BRUSH: return &none;
    case DEFAULT_GUI_FONT: return &DefaultFont();
    default: return nullptr;
  }
}

// Returns the number of bytes written, or 0 when the buffer is too small for the structure or the
// object is neither a bitmap nor a font.
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out) {
  if (!object || !out) return 0;
  if (object->kind == OSGdiObject::kBitmap && size >= int32_t(sizeof(BITMAP))) {
    const auto* b = static_cast<OSBitmap*>(object);
    // The fourth field is the row size in bytes: a one-bit bitmap 17 wide gives 4, a 32-bit one 10
    // wide gives 40. The bits pointer stays null, so pixels cannot be reached this way.
    BITMAP bm{0, b->width, b->height, b->bpp == 1 ? (b->width + 15) / 16 * 2 : b->width * 4, 1, WORD(b->bpp), nullptr};
    std::memcpy(out, &bm, sizeof bm);
    return int32_t(sizeof bm);
  }
  if (object->kind == OSGdiObject::kFont && size >= int32_t(sizeof(LOGFONTA))) {
    std::memcpy(out, &static_cast<OSFont*>(object)->lf, sizeof(LOGFONTA));
    return int32_t(sizeof(LOGFONTA));
  }
  return 0;
}

// Out of range gives 0, unlike Pixels::Get, which gives white.
uint32_t OSWinBitmapPixel(HBITMAP b, int32_t x, int32_t y) {
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0;
  return b->px[size_t(y) * size_t(b->width) + size_t(x)];
}

namespace {
HDC MakeWindowDC(HWND h) {
  if (!IsWindow(h)) return nullptr;
  auto* dc = new OSDC;
  dc->window = h;
  GrafPtr port = nullptr;
  POINT origin{};
  RECT clip{};
  // On failure the context keeps a null port and an empty clip, so the caller still gets a handle
  // whose drawing calls have no effect.
  if (SurfaceOf(h, &port, &origin, &clip)) {
    dc->port = port;
    dc->origin = origin;
    dc->clip = clip;
  }
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  dc->font = h->font ? static_cast<HFONT>(h->font) : nullptr;
  return dc;
}

void Release(HDC dc) {
  if (!dc) return;
  // The clamp at zero is needed because a context starts out with objects that were put in place
  // without being counted.
  if (dc->brush) dc->brush->selectedIn = std::max(0, dc->brush->selectedIn - 1);
  if (dc->font) dc->font->selectedIn = std::max(0, dc->font->selectedIn - 1);
  if (dc->bitmap) dc->bitmap->selectedIn = std::max(0, dc->bitmap->selectedIn - 1);
  delete dc;
}
}  // namespace

HDC GetDC(HWND h) { return MakeWindowDC(h); }

// Memory contexts are turned away here and window contexts in DeleteDC, so each kind has its own
// way to be freed.
int32_t ReleaseDC(HWND, HDC dc) {
  if (!dc || dc->memory) return 0;
  Release(dc);
  return 1;
}

// Gives a context limited to the invalid area, or to the whole client area when nothing is
// invalid, and has the background erased through that same context if that is pending.
HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  if (!IsWindow(h)) return nullptr;
  HDC dc = MakeWindowDC(h);
  RECT area;
  if (h->invalid)
    area = h->invalidRect;
  else
    GetClientRect(h, &area);
  // Must precede the erase message, so that erasing stays within the area being repainted.
  Meet(dc->clip, area, &dc->clip);
  const bool erase = h->erase;
  // Both flags are cleared before the message is sent, so an invalidation made by its handler is
  // kept for the next paint.
  h->invalid = false;
  h->erase = false;
  if (erase) SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (ps) {
    ps->hdc = dc;
    ps->fErase = erase ? FALSE : TRUE;
    ps->rcPaint = dc->clip;
  }
  return dc;
}

// Only frees the context; the window was already marked valid in BeginPaint.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  Release(ps->hdc);
  return TRUE;
}

HDC CreateCompatibleDC(HDC) {
  auto* dc = new OSDC;
  dc->memory = true;
  dc->bitmap = &DefaultMonoBitmap();
  // Matches the 1 by 1 default bitmap, so drawing elsewhere is dropped until SelectObject brings
  // in a bitmap and its clip.
  dc->clip = RECT{0, 0, 1, 1};
  dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!dc || !dc->memory) return FALSE;
  Release(dc);
  return TRUE;
}

// Returns the depth after the push, 1 for the first save, which is the level RestoreDC takes to
// come back to this state.
int32_t SaveDC(HDC dc) {
  if (!dc) return 0;
  dc->saved.push_back({dc->clip, dc->brush, dc->font, dc->bitmap, dc->text, dc->back, dc->bkMode, dc->stretchMode});
  return int32_t(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int32_t level) {
  if (!dc || dc->saved.empty()) return FALSE;
  // With three states saved, -1 gives index 2, the latest, and level 1 gives index 0, the first.
  // Level 0 wraps to a huge index, which the next check rejects.
  size_t keep = level < 0 ? dc->saved.size() - std::min<size_t>(dc->saved.size(), size_t(-level))
                          : size_t(level) - 1;
  if (keep >= dc->saved.size()) return FALSE;
  const OSDC::Saved s = dc->saved[keep];
  // Drops the restored state together with those saved after it, so a level can be restored once.
  dc->saved.resize(keep);
  SelectObject(dc, s.brush);
  if (s.font) SelectObject(dc, s.font);
  if (s.bitmap && dc->memory) SelectObject(dc, s.bitmap);
  // Has to follow the SelectObject calls, because selecting a bitmap resets the clip to the whole
  // bitmap.
  dc->clip = s.clip;
  dc->text = s.text;
  dc->back = s.back;
  dc->bkMode = s.bkMode;
  dc->stretchMode = s.stretchMode;
  return TRUE;
}

// The clip can only shrink here; RestoreDC brings a saved wider one back.
int32_t IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!dc) return 0;
  return Meet(dc->clip, RECT{left, top, right, bottom}, &dc->clip) ? 2 : 1;  // simple or null region
}

// Swaps one object into the slot for its kind and returns the one it replaces, for the caller to
// select back later. The use counts that DeleteObject tests move along with the swap.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  HGDIOBJ old = nullptr;
  switch (object->kind) {
    case OSGdiObject::kBrush:
      old = dc->brush;
      dc->brush = static_cast<HBRUSH>(object);
      break;
    case OSGdiObject::kFont:
      // A null font is reported as DefaultFont, since a null result would read as failure and
      // could not be selected back.
      old = dc->font ? static_cast<HGDIOBJ>(dc->font) : &DefaultFont();
      dc->font = static_cast<HFONT>(object);
      break;
    case OSGdiObject::kBitmap: {
      if (!dc->memory) return nullptr;
      auto* b = static_cast<OSBitmap*>(object);
      if (b->selectedIn > 0 && b != dc->bitmap) return nullptr;  // one context at a time
      old = dc->bitmap;
      dc->bitmap = b;
      // The clip follows the new bitmap's size, which also discards earlier narrowing by
      // IntersectClipRect.
      dc->clip = RECT{0, 0, b->width, b->height};
      break;
    }
    case OSGdiObject::kPalette:
      return object;
  }
  // Lowering the old count before raising the new one leaves the count at 1 when the sole context
  // holding an object selects it again.
  if (old) old->selectedIn = std::max(0, old->selectedIn - 1);
  object->selectedIn += 1;
  return old;
}

int32_t FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!dc || !r || !brush) return 0;
  FillArea(dc, *r, brush);
  return 1;
}

BOOL PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop) {
  if (!dc) return FALSE;
  // A negative extent reaches back from the start: x 10 with width -4 covers columns 6 to 9.
  if (width < 0) { x += width; width = -width; }
  if (height < 0) { y += height; height = -height; }
  Pixels p(dc);
  if (!p.ok) return FALSE;
  RECT a;
  if (!Meet(RECT{x, y, x + width, y + height}, dc->clip, &a)) return TRUE;
  HBRUSH brush = dc->brush;
  for (int32_t yy = a.top; yy < a.bottom; ++yy)
    for (int32_t xx = a.left; xx < a.right; ++xx) {
      // A null brush counts as a black pattern. There is no source here, so Rop is given 0 for it.
      const uint32_t pat = brush && !brush->null ? BrushPixel(brush, xx, yy) : 0;
      p.Put(xx, yy, Rop(rop, 0, p.Get(xx, yy), pat));
    }
  return TRUE;
}

// Works in two passes: the first samples and converts source pixels into out, the second combines
// them with the destination inside its clip. Opposite signs of width and sw, or of height and sh,
// mirror the picture.
BOOL StretchBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t sx, int32_t sy,
                int32_t sw, int32_t sh, DWORD rop) {
  if (!dst || !src || width == 0 || height == 0 || sw == 0 || sh == 0) return FALSE;
  Pixels d(dst), s(src);
  if (!d.ok || !s.ok) return FALSE;
  const bool srcMono = IsMono(src), dstMono = IsMono(dst);
  const uint32_t srcBack = ToRGB(src->back);
  const uint32_t dstText = ToRGB(dst->text), dstBack = ToRGB(dst->back);
  // Read the source first: source and destination may be the same context.
  std::vector<uint32_t> out(size_t(std::abs(width)) * size_t(std::abs(height)));
  const int32_t aw = std::abs(width), ah = std::abs(height);
  for (int32_t j = 0; j < ah; ++j)
    for (int32_t i = 0; i < aw; ++i) {
      // Nearest source pixel of the destination pixel's centre.
      const int32_t ii = width < 0 ? aw - 1 - i : i, jj = height < 0 ? ah - 1 - j : j;
      // Stretching 2 source pixels to 4 gives offsets 2/8, 6/8, 10/8 and 14/8, that is 0, 0, 1, 1.
      // A negative sw counts back from sx, where the extra -1 is needed: sx 2 with sw -2 over 2
      // pixels reads columns 1 and 0.
      const int32_t px = sx + int32_t((int64_t(2 * ii + 1) * sw) / (2 * int64_t(aw))) - (sw < 0 ? 1 : 0);
      const int32_t py = sy + int32_t((int64_t(2 * jj + 1) * sh) / (2 * int64_t(ah))) - (sh < 0 ? 1 : 0);
      uint32_t v = s.Get(px, py);
      // Going to one bit, pixels equal to the source's background colour turn white and the rest
      // black, which is how callers make a mask. Going from one bit to colour, black takes the
      // destination's text colour and white its background colour.
      if (!srcMono && dstMono)
        v = v == srcBack ? 0xFFFFFF : 0;
      else if (srcMono && !dstMono)
        v = v == 0 ? dstText : dstBack;
      out[size_t(j) * size_t(aw) + size_t(i)] = v;
    }
  const int32_t left = width < 0 ? x + width : x, top = height < 0 ? y + height : y;
  HBRUSH brush = dst->brush;
  for (int32_t j = 0; j < ah; ++j)
    for (int32_t i = 0; i < aw; ++i) {
      const int32_t xx = left + i, yy = top + j;
      if (!d.Inside(xx, yy)) continue;
      const uint32_t pat = brush && !brush->null ? BrushPixel(brush, xx, yy) : 0;
      d.Put(xx, yy, Rop(rop, out[size_t(j) * size_t(aw) + size_t(i)], d.Get(xx, yy), pat));
    }
  return TRUE;
}

BOOL BitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t sx, int32_t sy, DWORD rop) {
  // These operations use no source, so src may be null for them.
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
    return PatBlt(dst, x, y, width, height, rop);
  // With equal extents the sampling is one to one, and for negative ones the two mirrorings cancel
  // out.
  return StretchBlt(dst, x, y, width, height, src, sx, sy, width, height, rop);
}

int32_t SetStretchBltMode(HDC dc, int32_t mode) {
  if (!dc) return 0;
  const int32_t old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  const COLORREF old = dc->text;
  dc->text = c & 0xFFFFFF;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  const COLORREF old = dc->back;
  dc->back = c & 0xFFFFFF;
  return old;
}

COLORREF GetTextColor(HDC dc) { return dc ? dc->text : CLR_INVALID; }
COLORREF GetBkColor(HDC dc) { return dc ? dc->back : CLR_INVALID; }

int32_t SetBkMode(HDC dc, int32_t mode) {
  // 0 is the failure answer; it cannot be mistaken for an old mode, as both accepted modes are
  // nonzero.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int32_t old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF c) {
  if (!dc) return CLR_INVALID;
  Pixels p(dc);
  if (!p.Inside(x, y)) return CLR_INVALID;
  p.Put(x, y, ToRGB(c));
  // Reads the pixel back, so the answer is the colour really stored: on a one-bit bitmap anything
  // but white comes back black.
  return FromRGB(p.Get(x, y));
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
  if (!dc) return CLR_INVALID;
  Pixels p(dc);
  if (!p.Inside(x, y)) return CLR_INVALID;
  return FromRGB(p.Get(x, y));
}

namespace {
struct LineMetrics {
  int32_t ascent = 0, height = 0;
};

LineMetrics MeasureFont(HDC dc) {
  LineMetrics m;
  OnTextPort(dc, [&](int32_t, int32_t) {
    ApplyFont(dc);
    FontInfo fi{};
    GetFontInfo(&fi);
    m.ascent = fi.ascent;
    // Leading is left out, so the lines DrawTextA stacks by this height have no extra gap.
    m.height = fi.ascent + fi.descent;
  });
  return m;
}

int32_t MeasureWidth(HDC dc, const char* text, int32_t count) {
  int32_t w = 0;
  OnTextPort(dc, [&](int32_t, int32_t) {
    ApplyFont(dc);
    for (int32_t at = 0; at < count; at += 32000) w += TextWidth(text, int16_t(at), int16_t(std::min(32000, count - at)));
  });
  return w;
}

// Draws one line with y as its top. In OPAQUE mode the cell behind the text is filled first, since
// the glyphs would be covered if the fill came later.
void DrawLine(HDC dc, int32_t x, int32_t y, const char* text, int32_t count) {
  if (count <= 0) return;
  const LineMetrics m = MeasureFont(dc);
  if (dc->bkMode == OPAQUE) {
    const int32_t w = MeasureWidth(dc, text, count);
    HBRUSH b = CreateSolidBrush(dc->back);
    FillArea(dc, RECT{x, y, x + w, y + m.height}, b);
    DeleteObject(b);
  }
  OnTextPort(dc, [&](int32_t ox, int32_t oy) {
    ApplyFont(dc);
    // Widens 8-bit channels to 16 bits so that the ends match: 255 * 257 is 65535, and 0x80
    // becomes 0x8080.
    RGBColor fg{uint16_t(GetRValue(dc->text) * 257), uint16_t(GetGValue(dc->text) * 257),
                uint16_t(GetBValue(dc->text) * 257)};
    RGBForeColor(&fg);
    // srcOr paints the glyph pixels only and leaves what lies between them, be it the fill above
    // or the old picture.
    TextMode(srcOr);
    // The toolbox draws from the baseline, hence the ascent added to the top of the line.
    MoveTo(int16_t(ox + x), int16_t(oy + y + m.ascent));
    DrawText(text, 0, int16_t(std::min(count, 32000)));
  });
}
}  // namespace

BOOL TextOutA(HDC dc, int32_t x, int32_t y, LPCSTR text, int32_t count) {
  if (!dc || !text || count < 0) return FALSE;
  DrawLine(dc, x, y, text, count);
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int32_t count, SIZE* size) {
  if (!dc || !text || count < 0 || !size) return FALSE;
  size->cx = MeasureWidth(dc, text, count);
  // The height is that of one line of the font, whatever the text holds; line feeds do not add to
  // it.
  size->cy = MeasureFont(dc).height;
  return TRUE;
}

// Splits the text into lines, then either reports their size or draws them. Both paths use the
// same split, so a rectangle from DT_CALCRECT suits a later drawing at the same width. Returns the
// height of all the lines.
int32_t DrawTextA(HDC dc, LPCSTR text, int32_t count, RECT* r, UINT format) {
  if (!dc || !text || !r) return 0;
  std::string all = count < 0 ? std::string(text) : std::string(text, size_t(count));
  // Each tab becomes eight spaces wherever it stands; there are no tab stops to align to.
  if (format & DT_EXPANDTABS)
    for (size_t t = all.find('\t'); t != std::string::npos; t = all.find('\t', t)) all.replace(t, 1, "        ");
  const LineMetrics m = MeasureFont(dc);
  const int32_t width = r->right - r->left;
  // Lines: at line feeds, and with word breaks where the next word would not fit.
  std::vector<std::string> lines;
  auto addParagraph = [&](std::string p) {
    // Drops the carriage return left by a CR LF pair, so both kinds of line ending split alike.
    if (!p.empty() && p.back() == '\r') p.pop_back();
    if (!(format & DT_WORDBREAK)) {
      lines.push_back(p);
      return;
    }
    std::string line;
    size_t i = 0;
    // Running up to and including the end gives a text ending in a space one more, empty word,
    // which keeps that space on the line.
    while (i <= p.size()) {
      size_t j = p.find(' ', i);
      if (j == std::string::npos) j = p.size();
      std::string word = p.substr(i, j - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // A break is made only when the line already has something on it, so a word wider than the
      // rectangle gets its own line and is not split. With room for five equal letters, "aaa bbb"
      // becomes two lines.
      if (!line.empty() && MeasureWidth(dc, candidate.data(), int32_t(candidate.size())) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = j + 1;
    }
    lines.push_back(line);
  };
  if (format & DT_SINGLELINE) {
    addParagraph(all);
  } else {
    size_t start = 0;
    for (;;) {
      size_t nl = all.find('\n', start);
      addParagraph(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  const int32_t total = int32_t(lines.size()) * m.height;
  // Only measures: the right and bottom edges move to fit the lines, the left and top stay, and
  // nothing is drawn.
  if (format & DT_CALCRECT) {
    int32_t widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, MeasureWidth(dc, l.data(), int32_t(l.size())));
    r->right = r->left + widest;
    r->bottom = r->top + total;
    return total;
  }
  int32_t y = r->top;
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to a single line only; several lines start at the top.
    if (format & DT_VCENTER) y = r->top + (r->bottom - r->top - m.height) / 2;
    if (format & DT_BOTTOM) y = r->bottom - m.height;
  }
  // The clip is narrowed to the rectangle for the drawing below and put back at the end, so the
  // caller's clip is unchanged.
  const RECT keep = dc->clip;
  Meet(dc->clip, *r, &dc->clip);
  for (std::string l : lines) {
    if ((format & DT_END_ELLIPSIS) && MeasureWidth(dc, l.data(), int32_t(l.size())) > width) {
      // The longest start that leaves room for the dots.
      while (!l.empty() && MeasureWidth(dc, (l + "...").data(), int32_t(l.size() + 3)) > width) l.pop_back();
      l += "...";
    }
    const int32_t w = MeasureWidth(dc, l.data(), int32_t(l.size()));
    int32_t x = r->left;
    if (format & DT_CENTER) x = r->left + (width - w) / 2;
    if (format & DT_RIGHT) x = r->right - w;
    DrawLine(dc, x, y, l.data(), int32_t(l.size()));
    y += m.height;
  }
  dc->clip = keep;
  return total;
}

BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags) {
  if (!dc || !r) return FALSE;
  // Draws one ring, a pixel thick, on the sides that flags select. Right and bottom come last, so
  // where they meet top or left the corner pixel takes the bottomRight colour.
  auto side = [&](const RECT& box, COLORREF topLeft, COLORREF bottomRight) {
    HBRUSH a = CreateSolidBrush(topLeft), b = CreateSolidBrush(bottomRight);
    const RECT top{box.left, box.top, box.right, box.top + 1}, left{box.left, box.top, box.left + 1, box.bottom};
    const RECT right{box.right - 1, box.top, box.right, box.bottom}, bottom{box.left, box.bottom - 1, box.right, box.bottom};
    if (flags & BF_TOP) FillRect(dc, &top, a);
    if (flags & BF_LEFT) FillRect(dc, &left, a);
    if (flags & BF_RIGHT) FillRect(dc, &right, b);
    if (flags & BF_BOTTOM) FillRect(dc, &bottom, b);
    DeleteObject(a);
    DeleteObject(b);
  };
  RECT box = *r;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    const bool raised = (edge & BDR_RAISEDOUTER) != 0;
    side(box, SysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW), SysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
    // The inner ring moves in by a pixel only if an outer ring was drawn; otherwise it lies on the
    // rectangle's own border.
    box = RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    const bool raised = (edge & BDR_RAISEDINNER) != 0;
    side(box, SysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW), SysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
  }
  return TRUE;
}

// Returns the same font for the same five arguments. The arguments are compared as given, before
// defaults are filled in, so size 0 and size 12 have separate entries.
HFONT OSKGetCachedSystemFont(int32_t variant, int32_t size, int32_t weight, int32_t italic, int32_t underline) {
  struct Made {
    int32_t key[5];
    HFONT font;
  };
  static std::vector<Made>* made = new std::vector<Made>;  // for the life of the process
  for (const Made& m : *made)
    if (m.key[0] == variant && m.key[1] == size && m.key[2] == weight && m.key[3] == italic && m.key[4] == underline)
      return m.font;
  LOGFONTA lf{};
  // The size is stored as a negative height, whichever sign it came with; zero becomes 12.
  lf.lfHeight = -std::abs(size ? size : 12);
  lf.lfWeight = weight ? weight : FW_NORMAL;
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  HFONT f = CreateFontIndirectA(&lf);
  if (f) {
    f->stock = true;  // shared: DeleteObject leaves it
    made->push_back(Made{{variant, size, weight, italic, underline}, f});
  }
  return f;
}

HPALETTE CreateHalftonePalette(HDC) {
  // One shared palette serves every call, and its stock mark makes DeleteObject refuse it.
  static OSPalette palette;
  palette.stock = true;
  return &palette;
}
// Pixels hold full colours here, so a palette has no effect on drawing: the one given is handed
// straight back.
HPALETTE SelectPalette(HDC, HPALETTE palette, BOOL) { return palette; }
UINT RealizePalette(HDC) { return 0; }
