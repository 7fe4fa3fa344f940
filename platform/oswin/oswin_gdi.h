#pragma once
// Device contexts of the native-window layer. A window's context draws into the toolbox port of
// the window that hosts it (clipped to the window, its ancestors and, between BeginPaint and
// EndPaint, to what was invalid); a memory context draws into the bitmap selected into it.
// Bitmaps are 32-bit (0x00RRGGBB) or monochrome. Copies between depths follow the usual rule:
// colour to monochrome gives white (1) where the source has the source context's background
// colour and black elsewhere; monochrome to colour gives the destination context's text colour
// for black and its background colour for white. Text is drawn by the toolbox's text calls
// (the font renderer); fonts name no face: fixed pitch takes the monospace family, everything
// else the system font. Palettes are not used: the halftone calls do nothing.
//
// Not here: pens and lines, regions, paths, world transforms, mapping modes, fonts by face name,
// raster operations other than those named below.
#include "platform/oswin/oswin.h"

#include <vector>

constexpr int32_t LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;  // negative: the character height in pixels; positive: the cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;  // 700 and above: bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;  // FIXED_PITCH (1) in the low bits: the monospace family
  char lfFaceName[LF_FACESIZE];
};
// The objects behind the handles (members are the layer's own business).
struct OSGdiObject {
  enum Kind { kBrush, kBitmap, kFont, kPalette } kind;
  bool stock = false;
  int32_t selectedIn = 0;  // contexts holding it
  explicit OSGdiObject(Kind k) : kind(k) {}
  virtual ~OSGdiObject() = default;
};

struct OSBitmap : OSGdiObject {
  int32_t width = 0, height = 0;
  int32_t bpp = 32;             // 1 or 32
  std::vector<uint32_t> px;     // 0x00RRGGBB; monochrome holds 0 or 0xFFFFFF
  OSBitmap() : OSGdiObject(kBitmap) {}
};

struct OSBrush : OSGdiObject {
  COLORREF color = 0;
  bool null = false;
  OSBitmap pattern;  // empty unless a pattern brush
  OSBrush() : OSGdiObject(kBrush) {}
};

struct OSFont : OSGdiObject {
  LOGFONTA lf{};
  OSFont() : OSGdiObject(kFont) {}
};

struct OSPalette : OSGdiObject {
  OSPalette() : OSGdiObject(kPalette) {}
};

struct OSDC;
using HGDIOBJ = OSGdiObject*;
using HBRUSH = OSBrush*;
using HBITMAP = OSBitmap*;
using HFONT = OSFont*;
using HPALETTE = OSPalette*;
using HDC = OSDC*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

enum : LONG { FW_NORMAL = 400, FW_BOLD = 700 };
enum : BYTE { FIXED_PITCH = 1 };

// System colours (ours: a plain light look).
enum : int32_t {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_WINDOWTEXT = 8,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26,
  COLOR_3DFACE = COLOR_BTNFACE,
  COLOR_3DSHADOW = COLOR_BTNSHADOW,
  COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT,
};
constexpr int32_t kSysColorCount = 31;

// Raster operations.
enum : DWORD {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008,
  PATCOPY = 0x00F00021,
  PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};
enum : int32_t { TRANSPARENT = 1, OPAQUE = 2 };
enum : int32_t { BLACKONWHITE = 1, COLORONCOLOR = 3, HALFTONE = 4 };
enum : UINT {
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_EXPANDTABS = 0x0040,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_END_ELLIPSIS = 0x8000,
};
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

COLORREF GetSysColor(int32_t index);  // black for an unknown index
HBRUSH GetSysColorBrush(int32_t index);  // a stock brush: DeleteObject leaves it
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the bitmap is copied
// planes 1; bitsPerPixel 1 or 32 (bits: rows of whole 16-bit words for 1, 0x00RRGGBB words for
// 32, top row first; null: all zero). Null for any other depth or an empty size.
HBITMAP CreateBitmap(int32_t width, int32_t height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);  // 32-bit
// The module's bitmap resource ('BMP ', by number only) as a 32-bit bitmap; null when it is
// missing or is neither of the forms DecodeBitmapResource (platform/bmp_image.h) reads.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
HFONT CreateFontIndirectA(const LOGFONTA* lf);
BOOL DeleteObject(HGDIOBJ object);  // FALSE for a stock object or one selected into a context
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the previous one of that kind
HGDIOBJ GetStockObject(int32_t index);  // WHITE_BRUSH 0, BLACK_BRUSH 4, NULL_BRUSH 5, DEFAULT_GUI_FONT 17
enum : int32_t { WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, DEFAULT_GUI_FONT = 17 };
// A bitmap's size and depth.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out);  // BITMAP or LOGFONTA; bytes written
// The 0x00RRGGBB value of a bitmap's pixel (monochrome: 0 or 0xFFFFFF); 0 outside it.
uint32_t OSWinBitmapPixel(HBITMAP bitmap, int32_t x, int32_t y);

HDC GetDC(HWND hWnd);
int32_t ReleaseDC(HWND hWnd, HDC dc);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps);
HDC CreateCompatibleDC(HDC dc);  // a memory context with a 1 x 1 monochrome bitmap
BOOL DeleteDC(HDC dc);
int32_t SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int32_t saved);
int32_t IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

int32_t FillRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, DWORD rop);
BOOL BitBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t sx, int32_t sy, DWORD rop);
BOOL StretchBlt(HDC dst, int32_t x, int32_t y, int32_t width, int32_t height, HDC src, int32_t sx, int32_t sy,
                int32_t sw, int32_t sh, DWORD rop);
int32_t SetStretchBltMode(HDC dc, int32_t mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int32_t SetBkMode(HDC dc, int32_t mode);
COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF color);
COLORREF GetPixel(HDC dc, int32_t x, int32_t y);
// Text: the top of the line at y (its ascent below it). With OPAQUE the text's box takes the
// background colour first.
BOOL TextOutA(HDC dc, int32_t x, int32_t y, LPCSTR text, int32_t count);
// Lines split at line feeds (a carriage return before one belongs to it); DT_WORDBREAK also at
// spaces to fit the width. The height of the text; DT_CALCRECT only measures, into the rectangle.
int32_t DrawTextA(HDC dc, LPCSTR text, int32_t count, RECT* r, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int32_t count, SIZE* size);
// DT_EXPANDTABS: a tab stands for eight spaces. DT_END_ELLIPSIS: a line wider than the rectangle
// is cut and ends in "..." (the text itself stays as it is). DT_NOPREFIX is the only behaviour:
// an ampersand is never taken as a mnemonic mark.

// A 3-D edge: EDGE_RAISED is a light outer top-left and dark outer bottom-right with an inner
// pair one pixel in; BF_RECT draws all four sides.
enum : UINT { BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8 };
enum : UINT { EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER };
enum : UINT { BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8, BF_RECT = 0xF };
BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags);
// The font the program's owner-drawn native controls share: the system font with characters of
// `size` pixels (its LOGFONTA height is -size), weight 0 meaning normal; made once per argument
// set and kept for the life of the process (DeleteObject leaves it). variant: 0, the only one.
HFONT OSKGetCachedSystemFont(int32_t variant, int32_t size, int32_t weight, int32_t italic, int32_t underline);

HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
