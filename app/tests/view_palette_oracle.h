#pragma once
// The view palette as the program's window shows it, built for the picture tests from the
// palette's own image files (the resource folder's PNGs), not from the program's drawing.
#include "app/tests/geo_window_top.h"
#include "app/tests/png_block.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/menus.h"
#include "platform/png_codec.h"

namespace palettetest {

// The palette (window 12) floats over the geometry window at its window resource's place: the
// content rectangle (30, 10)-(130, 110) in screen coordinates; its window (definition 0, variant
// 2) has no frame, so the ring of pixels around it shows what lies beneath. What it
// shows is built here from the palette's own image files, in the order the pictures are laid
// down: the background without a part (the program starts without one), the eight buttons in
// their normal pictures (the side and isometric buttons in the plain machine's), the ball, all
// through the palette mask's ink (the window's white elsewhere), and the drag handles on top.
// The indicator's black lines are the one thing not in the files: inside the ball a pixel may
// be black instead of the ball's.
inline constexpr int kPaletteLeft = 10, kPaletteTop = 30, kPaletteSize = 100;

struct PaletteImages {
  DecodedPNG back, mask, ball, buttons[8], handles[4];
  bool ok = true;
  PaletteImages() {
    const auto read = [&](const char* name, DecodedPNG* img) {
      std::string why;
      ok = ReadPNGFile((std::string(KV_RESOURCES_SOURCE "/images/palette/") + name).c_str(), img, &why) && ok;
    };
    read("back_plain_none.png", &back);
    read("palm.png", &mask);
    read("ball.png", &ball);
    const char* buttons_[8] = {"b0.png", "b1.png", "side_plain.png", "iso_plain.png",
                               "b4.png", "b5.png", "b6.png",         "b7.png"};
    for (int b = 0; b < 8; ++b) read(buttons_[b], &buttons[b]);
    const char* handles_[4] = {"handle5027.png", "handle5029.png", "handle5030.png", "handle5028.png"};
    for (int h = 0; h < 4; ++h) read(handles_[h], &handles[h]);
  }
};

inline uint32_t PixelOf(const DecodedPNG& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0xFF000000u;  // none
  const size_t i = 3 * (size_t(y) * size_t(img.width) + size_t(x));
  return (uint32_t(img.rgb[i]) << 16) | (uint32_t(img.rgb[i + 1]) << 8) | img.rgb[i + 2];
}

inline void SetPixel(DecodedPNG* img, int x, int y, uint32_t rgb) {
  const size_t i = 3 * (size_t(y) * size_t(img->width) + size_t(x));
  img->rgb[i] = uint8_t(rgb >> 16);
  img->rgb[i + 1] = uint8_t(rgb >> 8);
  img->rgb[i + 2] = uint8_t(rgb);
}

// The palette's pixel at palette-local (x, y); `indicator` says the ball's place, where the
// indicator may draw black.
inline uint32_t PalettePixel(const PaletteImages& p, int x, int y, bool* indicator) {
  struct R { int top, left, bottom, right; };
  const R handles[4] = {{24, 46, 29, 53}, {46, 24, 53, 29}, {46, 70, 53, 75}, {70, 46, 75, 53}};
  const R buttons[8] = {{0, 49, 33, 85},  {14, 64, 51, 99}, {49, 67, 85, 99}, {67, 48, 99, 84},
                        {65, 12, 99, 51}, {48, 0, 85, 32},  {13, 0, 51, 33},  {0, 15, 32, 51}};
  const R ball{27, 27, 73, 73};
  const auto in = [&](const R& r) { return y >= r.top && y < r.bottom && x >= r.left && x < r.right; };
  *indicator = false;
  for (int h = 0; h < 4; ++h)
    if (in(handles[h])) return PixelOf(p.handles[h], x - handles[h].left, y - handles[h].top);
  if (x >= 99 || y >= 99 || PixelOf(p.mask, x, y) != 0) return 0xFFFFFF;  // no ink: the window's white
  if (in(ball)) {
    *indicator = true;
    return PixelOf(p.ball, x - ball.left, y - ball.top);
  }
  for (int b = 7; b >= 0; --b)
    if (in(buttons[b])) return PixelOf(p.buttons[b], x - buttons[b].left, y - buttons[b].top);
  return PixelOf(p.back, x, y);
}

// What the window must show: the headless picture of the drawing (which has no palette: it is
// the geometry window's own image) with the palette laid over it, the drawing showing around it
// (the palette's window has no frame). Black pixels
// of the shown picture in the ball are taken as the indicator's; `mismatch` counts the palette
// pixels that are neither.
inline DecodedPNG WithPalette(const DecodedPNG& drawing, const DecodedPNG& shown, size_t* mismatch) {
  static const PaletteImages images;
  EXPECT_TRUE(images.ok) << "the palette's image files cannot be read";
  DecodedPNG out = drawing;
  *mismatch = 0;
  for (int y = -1; y <= kPaletteSize; ++y)
    for (int x = -1; x <= kPaletteSize; ++x) {
      const int sx = kPaletteLeft + x, sy = kPaletteTop - kGeoWindowTop + y;
      if (sx < 0 || sy < 0 || sx >= out.width || sy >= out.height) continue;
      const bool frame = x < 0 || y < 0 || x == kPaletteSize || y == kPaletteSize;
      bool indicator = false;
      uint32_t want = frame ? PixelOf(drawing, sx, sy) : PalettePixel(images, x, y, &indicator);
      const uint32_t got = PixelOf(shown, sx, sy);
      if (indicator && got == 0) want = 0;
      if (got != want) ++*mismatch;
      SetPixel(&out, sx, sy, want);
    }
  return out;
}

// The tool list (window 4) floats over the drawing as well: its window stands at the screen's
// left edge from below the menu bar down past the screen's bottom, 61 pixels wide, so on a screen
// of the geometry window's size ("-size") it covers the content's first 61 columns, every row.
// Its tiles are drawn from the tools, so its pixels come from the program's own picture of the
// whole screen ("-shot") of a headless run in the same state: the screen the X window must show.
inline constexpr int kToolListWidth = 61;

// The geometry window's content in such a whole-screen picture: the block under the menu bar
// strip and the toolbar, the drawing's size.
inline DecodedPNG ContentOfScreen(const DecodedPNG& screen, const DecodedPNG& drawing) {
  return shottest::Block(screen, 0, kGeoWindowTop, drawing.width, drawing.height);
}

// What the window must show with every floating window over it: the drawing, the tool list's
// columns from `content` (ContentOfScreen), and the palette over both from its own image files
// (WithPalette: the palette stands in front of the list, its frameless ring showing the list or
// the drawing beneath).
inline DecodedPNG WithFloatingWindows(const DecodedPNG& drawing, const DecodedPNG& content, const DecodedPNG& shown,
                                      size_t* mismatch) {
  DecodedPNG under = drawing;
  if (content.width == drawing.width && content.height == drawing.height)
    for (int y = 0; y < drawing.height; ++y)
      for (int x = 0; x < kToolListWidth && x < drawing.width; ++x) SetPixel(&under, x, y, PixelOf(content, x, y));
  else
    ADD_FAILURE() << "the screen's content is " << content.width << " x " << content.height << ", the drawing "
                  << drawing.width << " x " << drawing.height;
  return WithPalette(under, shown, mismatch);
}

// Whether the tool list stands in the content's first columns (below the palette): its pixels
// are not all those of `drawing`, a picture without the list, and they are the list's tiles with
// their numbers, not one plain colour (a list window that was never drawn). Empty when it does;
// else why not.
inline std::string ToolListShownWhy(const DecodedPNG& content, const DecodedPNG& drawing) {
  size_t listOwn = 0;
  std::set<uint32_t> colours;
  for (int y = 0; y < drawing.height; ++y)
    for (int x = 0; x < kToolListWidth && x < drawing.width; ++x) {
      const int px = x - kPaletteLeft, py = y + kGeoWindowTop - kPaletteTop;
      if (px >= -1 && px <= kPaletteSize && py >= -1 && py <= kPaletteSize) continue;
      if (PixelOf(content, x, y) != PixelOf(drawing, x, y)) ++listOwn;
      colours.insert(PixelOf(content, x, y));
    }
  if (listOwn == 0) return "the tool list's columns show the drawing, no list; ";
  if (colours.size() < 3) return "the tool list's columns hold " + std::to_string(colours.size()) + " colours, no tiles; ";
  return "";
}

// Whether the headless screen's content shows the floating windows where they stand: the
// palette's pixels its pictures and the tool list there with its tiles (ToolListShownWhy). For a
// screen whose drawing is another than the window's (the X run's viewports are not made
// headless), of which only the list's pixels are taken. Empty when it does; else why not.
inline std::string ScreenShowsTheFloatingWindows(const DecodedPNG& content, const DecodedPNG& drawing) {
  if (content.width != drawing.width || content.height != drawing.height || content.rgb.empty())
    return "the screen has no content block of the drawing's size";
  size_t paletteOff = 0;
  WithPalette(content, content, &paletteOff);
  std::string why;
  if (paletteOff) why += std::to_string(paletteOff) + " palette pixels are not its pictures; ";
  return why + ToolListShownWhy(content, drawing);
}

// Whether the headless screen's content is the drawing with the floating windows over it: the
// drawing's own pixels beside the tool list and the palette, the palette's pixels its pictures,
// and the list there with its tiles (ToolListShownWhy). Empty when it is; else why not.
inline std::string ScreenShowsTheDrawingUnderTheFloatingWindows(const DecodedPNG& content, const DecodedPNG& drawing) {
  if (content.width != drawing.width || content.height != drawing.height || content.rgb.empty())
    return "the screen has no content block of the drawing's size";
  size_t paletteOff = 0, drawingOff = 0;
  const DecodedPNG want = WithFloatingWindows(drawing, content, content, &paletteOff);
  for (int y = 0; y < drawing.height; ++y)
    for (int x = 0; x < drawing.width; ++x)
      if (PixelOf(want, x, y) != PixelOf(content, x, y)) ++drawingOff;
  std::string why;
  if (paletteOff) why += std::to_string(paletteOff) + " palette pixels are not its pictures; ";
  if (drawingOff) why += std::to_string(drawingOff) + " pixels beside the floating windows are not the drawing's; ";
  return why + ToolListShownWhy(content, drawing);
}

// Whether two pictures agree everywhere but on the palette and its frame.
inline bool SameOutsidePalette(const DecodedPNG& a, const DecodedPNG& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const int px = x - kPaletteLeft, py = y + kGeoWindowTop - kPaletteTop;
      if (px >= -1 && px <= kPaletteSize && py >= -1 && py <= kPaletteSize) continue;
      if (PixelOf(a, x, y) != PixelOf(b, x, y)) return false;
    }
  return true;
}

}  // namespace palettetest
