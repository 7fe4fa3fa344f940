/*
 * Paints the tile lists of windows 3, 4 and 5, follows a tile drag from press to drop and draws
 * the toolbar's label. DrawTileList and DrawTile pass each row to the face callbacks set for its
 * window and lay highlights and marks over the result; the tiles just outside the page go into
 * offscreen edge images, whose rectangles are handed to a scroll step. DragTiles runs a drag in
 * one loop: TrackTileDrag handles its events, TrackTileDrop finds the target. Hover state is kept
 * in the TileList, bin and arrow timing in file-wide variables that ResetTileDropTracking clears
 * before a drag. InstallTileDrawing connects the painters to the list code's hooks.
 */
#include "app/tile_drawing.h"
#include "app/tile_list_windows.h"

#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "app/offscreen_ports.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "app/event_pending.h"
#include "app/update_brackets.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "app/globals.h"
#include "app/journal.h"
#include "app/script_wiring.h"
#include "machine/def/mach_queries.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/port_services.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "post/run/named_functions.h"
#include "services/font_resources.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "ui/wizards/summary_row.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Items 1 and 2 are the scroll arrows, so the first row on the page is item 3 and row n is item n
// + 2.
constexpr int16_t kFirstTileItem = 3;
constexpr int16_t kTileNumberFont = 26;

// Port, pen, colours and text settings put back on every way out.
class DrawScope {
 public:
  // The port is switched before the state is read, so the saved pen, colours and text settings are
  // those of the port about to be drawn in. A null port keeps the current one.
  explicit DrawScope(GrafPtr port) {
    GetPort(&saved_);
    if (port) SetPort(port);
    GetPenState(&pen_);
    GetForeColor(&fore_);
    GetBackColor(&back_);
    here_ = GetQDPort();
    if (here_) {
      font_ = here_->txFont;
      size_ = here_->txSize;
      mode_ = here_->txMode;
    }
  }
  ~DrawScope() {
    // The settings go back only while their own port is still current; otherwise they would be
    // written into some other port. The caller's port is set last, since the restoring calls act
    // on the current one.
    if (here_ && GetQDPort() == here_) {
      SetPenState(&pen_);
      RGBForeColor(&fore_);
      RGBBackColor(&back_);
      TextFont(font_);
      TextSize(size_);
      TextMode(mode_);
    }
    SetPort(saved_);
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  GrafPtr saved_ = nullptr;
  GrafPtr here_ = nullptr;
  PenState pen_{};
  RGBColor fore_{}, back_{};
  int16_t font_ = 0, size_ = 12, mode_ = srcOr;
};

// Widens each 8-bit channel to 16 bits by repeating the byte: 0xFF * 0x101 is 0xFFFF and 0x80
// becomes 0x8080, so full intensity stays full.
RGBColor Rgb(uint32_t rgb) {
  return RGBColor{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                  uint16_t((rgb & 0xFF) * 0x101)};
}
void Fore(uint32_t rgb) {
  const RGBColor c = Rgb(rgb);
  RGBForeColor(&c);
}
void ForeGrey(uint16_t level) {
  const RGBColor c{level, level, level};
  RGBForeColor(&c);
}

TileListProcs gProcs[3];  // windows 3, 4 and 5
TileListProcs gNoProcs;

// Null for a window outside 3 to 5; SetTileListProcs then ignores the call and GetTileListProcs
// hands out the empty set.
TileListProcs* ProcsOf(int32_t window) { return window >= 3 && window <= 5 ? &gProcs[window - 3] : nullptr; }

// Side 0 is the image above the page, side 1 the one below. An index outside the port table gives
// null, which callers take as a list without that edge image.
CGrafPtr EdgePort(const TileList& l, int side) {
  const int32_t i = l.edgePorts[side];
  return i >= 0 && i < kPaletteOffscreenPortCount ? gPaletteOffscreenPorts[i].port : nullptr;
}

// A tile item's rectangle: the dialog's own item (the toolkit's records of a list window's tile
// items carry none), else the toolkit's.
bool ItemRect(int16_t window, int16_t item, Rect* r) {
  WindowPtr w = GetWindowOfNumber(window);
  if (w && IsDialog(w) && item >= 1 && item <= CountDITL(w)) {
    int16_t kind = 0;
    Handle h = nullptr;
    GetDialogItem(w, item, &kind, &h, r);
    // An empty dialog rectangle counts as no answer and falls through to the toolkit's record.
    if (!EmptyRect(r)) return true;
  }
  return TKGetItemRect(window, item, r);
}

// Shared body of InvalTileRect and ValidTileRect. The inset leaves a border of frameWidth on every
// side untouched; a missing window or item rectangle makes the call do nothing.
void InvalOrValid(int16_t window, int16_t item, const TileFrameInset* inset, bool inval) {
  WindowPtr w = GetWindowOfNumber(window);
  Rect r{};
  if (!w || !ItemRect(window, item, &r)) return;
  if (inset) InsetRect(&r, inset->frameWidth, inset->frameWidth);
  DrawScope scope(w);
  if (inval)
    InvalRect(&r);
  else
    ValidRect(&r);
}

// A window without an accept callback accepts every index. A refused index draws nothing at all,
// so whatever was on the row before stays.
void DrawFace(const TileList& l, const Rect& r, int16_t index) {
  const TileListProcs& p = GetTileListProcs(l.window);
  if (p.accept && !p.accept(index)) return;
  if (p.face) p.face(r, index);
}

// ---- Drag frames ---------------------------------------------------------------------------

struct DragFrame {
  bool used = false;
  Rect r{};
};
// Frames used by ToggleDragFrames. A slot counts only while its used flag is set, so clearing the
// table is enough to forget them.
DragFrame gFrames[kDragFrameSlots];
// Null means that the frames are drawn in whatever port is current at the toggle.
GrafPtr gFramePort = nullptr;

// ---- Drop tracking state ---------------------------------------------------------------------

uint32_t gHoverStart = 0;
// Tick of the latest scroll step made during a drag; both the arrow itself and the area below the
// last tile measure their 10-tick pause from it.
uint32_t gLastArrowShown = 0;
// Lets the first scroll step through whatever the tick count is, since a zero gLastArrowShown is
// not a real time.
bool gArrowShownOnce = false;
bool gBinHilited = false;

// Acts on a change only, so it can be called on every mouse move without flicker. The XOR frames
// are taken off before the picture is drawn and put back after it; drawn straight over them, the
// picture would make the next toggle leave lines behind.
void BinHilite(bool on) {
  if (gBinHilited == on) return;
  gBinHilited = on;
  WindowPtr bin = GetWindowOfNumber(kTileBinWindow);
  Rect r{};
  if (!bin || !ItemRect(kTileBinWindow, 1, &r)) return;
  DrawScope scope(bin);
  ToggleDragFrames();
  DrawPictureInItem(kTileBinWindow, 1, GetPaletteItemPictID(kTileBinWindow, 1, on ? 1 : 0));
  ToggleDragFrames();
}

// Scrolls by one tile. The area is the union of the first and last row's items, with a page of 8
// items 3 and 10; a page size below 1 is treated as 1, and a last row without a rectangle leaves
// the first row alone as the area.
void ScrollOne(TileList& l, bool forward) {
  Rect listRect{}, top{}, bottom{};
  Rect first{}, last{};
  if (!ItemRect(int16_t(l.window), kFirstTileItem, &first)) return;
  if (!ItemRect(int16_t(l.window), int16_t(kFirstTileItem + std::max<int16_t>(l.pageSize, 1) - 1), &last))
    last = first;
  UnionRect(&first, &last, &listRect);
  top = TileListEdgeRect(l, 0);
  bottom = TileListEdgeRect(l, 1);
  if (forward)
    ScrollTileListDown(l, listRect, top, bottom);
  else
    ScrollTileListUp(l, listRect, top, bottom);
}

}  // namespace

// The rectangle is in the offscreen image's own coordinates, not the window's. It is empty for
// another side or a list without that image.
Rect TileListEdgeRect(const TileList& list, int side) {
  if (side != 0 && side != 1) return Rect{};
  CGrafPtr e = EdgePort(list, side);
  return e ? e->portRect : Rect{};
}

// ---- Items ---------------------------------------------------------------------------------

void InvalTileRect(int16_t window, int16_t item, const TileFrameInset* inset) {
  InvalOrValid(window, item, inset, true);
}
void ValidTileRect(int16_t window, int16_t item, const TileFrameInset* inset) {
  InvalOrValid(window, item, inset, false);
}

// With firstVisible 5 and pageSize 8 the indexes 5 to 12 are visible. The list's count is not
// looked at, so empty rows after the last tile are visible too.
bool IsTileVisible(const TileList& l, int16_t index) {
  return index >= l.firstVisible && index < l.firstVisible + l.pageSize;
}

// A visible tile is only invalidated and gets painted with the next update. One off the page is
// drawn at once, because no window update would reach its edge image; DrawTile ignores it when it
// is not next to the page.
void RefreshTile(TileList& l, int16_t index) {
  if (!IsTileVisible(l, index)) {
    DrawTile(l, index);
    return;
  }
  InvalTileRect(int16_t(l.window), TileIndexToRow(l, index, false), nullptr);
}

// Keeps the size of inner and uses only the position of outer. Odd remainders are cut: a width of
// 35 in 40 starts 2 from the left and leaves 3 on the right.
Rect CenterRectIn(const Rect& outer, const Rect& inner) {
  const int16_t w = int16_t(inner.right - inner.left), h = int16_t(inner.bottom - inner.top);
  const int16_t left = int16_t(outer.left + (outer.right - outer.left - w) / 2);
  const int16_t top = int16_t(outer.top + (outer.bottom - outer.top - h) / 2);
  return Rect{top, left, int16_t(top + h), int16_t(left + w)};
}

// ---- Faces ---------------------------------------------------------------------------------

void SetTileListProcs(int32_t window, const TileListProcs& procs) {
  if (TileListProcs* p = ProcsOf(window)) *p = procs;
}
// The reference is to the stored entry itself, so a later SetTileListProcs for the window shows
// through it.
const TileListProcs& GetTileListProcs(int32_t window) {
  const TileListProcs* p = ProcsOf(window);
  return p ? *p : gNoProcs;
}

// Sends a tile to where it belongs and returns the index just after the page. With firstVisible 5
// and pageSize 8, tile 4 goes into the upper edge image, 5 to 12 into the window, 13 into the
// lower image, and the call returns 13; other indexes draw nothing.
int16_t DrawTile(TileList& l, int16_t index) {
  const int16_t end = int16_t(l.firstVisible + l.pageSize);
  // A silent run (batch, scripted tests) draws tiles only for the test harness that registered
  // its post callback.
  if (qvi_GetSilent() != 0 && !FindPostCallBacks(kTileTestInitCallback)) return end;
  if (IsTileVisible(l, index)) {
    WindowPtr w = GetWindowOfNumber(int16_t(l.window));
    Rect r{};
    if (w && ItemRect(int16_t(l.window), TileIndexToRow(l, index, false), &r)) {
      DrawScope scope(w);
      DrawFace(l, r, index);
    }
  } else if (index == l.firstVisible - 1) {
    if (CGrafPtr e = EdgePort(l, 0)) DrawTileIntoEdgeWindow(index, l, e);
  } else if (index == end) {
    if (CGrafPtr e = EdgePort(l, 1)) DrawTileIntoEdgeWindow(index, l, e);
  }
  return end;
}

void DrawTileIntoEdgeWindow(int16_t index, TileList& l, CGrafPtr edge) {
  // An index outside 1 to count leaves the image as it was, so at either end of the list the edge
  // may still hold an earlier tile.
  if (!edge || index < 1 || index > l.count) return;
  DrawScope scope(edge);
  const Rect port = edge->portRect;
  if (ZMKXGetNativeMode()) {
    const RGBColor bg = ZmkColor(11);
    RGBBackColor(&bg);
    EraseRect(&port);
  }
  if (Handle h = GetResource(FourCC("PICT"), TileEdgePictID())) {
    PicHandle pic = reinterpret_cast<PicHandle>(h);
    Rect frame = (**pic).picFrame;
    // A picture's frame need not start at zero, so it is moved to the port's corner at its own
    // size.
    OffsetRect(&frame, int16_t(port.left - frame.left), int16_t(port.top - frame.top));
    DrawPicture(pic, &frame);
  }
  ForeColor(blackColor);
  PenNormal();
  MoveTo(int16_t(port.right - 2), port.top);
  LineTo(int16_t(port.right - 2), int16_t(port.bottom - 1));
  // The tile's rectangle is that of the first tile item, moved to the top of the image.
  Rect tile{};
  if (!ItemRect(int16_t(l.window), kFirstTileItem, &tile)) tile = port;
  // Only the vertical place changes; the tile keeps the horizontal offset it has in the window, so
  // the image lines up with the rows when it slides in.
  OffsetRect(&tile, 0, int16_t(port.top - tile.top));
  DrawTileNumber(index, Point{tile.top, port.left});
  DrawFace(l, tile, index);
  // The selection frame comes after the face, which would otherwise paint over it.
  if (GetTileFlags(l, index) & kTileSelected) HiliteTile(tile, false, false);
}

// Brings both edge images up to date with the tiles now next to the page. It has to follow a
// change of firstVisible, because the images are picked by index and not by content.
int32_t DrawTileListNeighbours(TileList& l) {
  DrawTile(l, int16_t(l.firstVisible - 1));
  return DrawTile(l, int16_t(l.firstVisible + l.pageSize));
}

void DrawTileNumber(int32_t number, Point origin) {
  GrafPtr port = GetQDPort();
  if (!port) return;
  const int16_t savedMode = port->txMode;
  // The colour is read before the first ForeColor below, as it is put back at the end.
  const RGBColor savedFore = [] {
    RGBColor c;
    GetForeColor(&c);
    return c;
  }();
  FontRec font{0, 10};
  GetFontRes(&font, kTileNumberFont);
  TextFont(font.font);
  // One point smaller than the font resource asks for.
  TextSize(int16_t(font.size - 1));
  TextMode(srcOr);
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(number));
  std::string s = text;
  const int16_t h = origin.h, v = origin.v;
  // A white copy one pixel right and down, then the black text over it, so the number stays
  // readable on any background.
  auto drawTwice = [](const std::string& str, int16_t blackH, int16_t blackV) {
    ForeColor(whiteColor);
    MoveTo(int16_t(blackH + 1), int16_t(blackV + 1));
    DrawText(str.data(), 0, int16_t(str.size()));
    ForeColor(blackColor);
    MoveTo(blackH, blackV);
    DrawText(str.data(), 0, int16_t(str.size()));
  };
  if (s.size() <= 2) {
    // Both lengths share the baseline v + 20 and are centred roughly by their start: 7 begins at h
    // + 5, 42 at h + 3.
    drawTwice(s, int16_t(h + (s.size() == 1 ? 5 : 3)), int16_t(v + 20));
  } else {
    // Three digits do not fit across and are stacked, on baselines v + 12, v + 20 and v + 28.
    // Longer numbers show their last three digits: 1234 is drawn as 2, 3, 4.
    if (s.size() > 3) s = s.substr(s.size() - 3);
    for (size_t i = 0; i < 3; ++i) drawTwice(s.substr(i, 1), int16_t(h + 6), int16_t(v + 12 + 8 * int(i)));
  }
  // Font and size are set to fixed values here, not to the caller's. DrawTileList and
  // DrawTileIntoEdgeWindow get theirs back through their own DrawScope.
  TextFont(0);
  TextSize(12);
  TextMode(savedMode);
  RGBForeColor(&savedFore);
}

// With eraseFirst the background, the arrows and the row numbers are painted as well; without it
// only faces, highlights and marks go over what is there.
void DrawTileList(TileList& l, bool eraseFirst) {
  WindowPtr w = GetWindowOfNumber(int16_t(l.window));
  if (!w) return;
  DrawScope scope(w);
  PicHandle background = reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), TileEdgePictID()));
  Rect frame{};
  if (background && *background) frame = (**background).picFrame;
  const int16_t picW = int16_t(frame.right - frame.left), picH = int16_t(frame.bottom - frame.top);
  // The window's own background, laid out for its tile count (app/tile_list_windows.h).
  if (PicHandle own = TileListBackground(l.window); eraseFirst && own) {
    const Rect all = w->portRect;
    DrawPicture(own, &all);
    // The background covers the arrows: they are drawn again over it, as their buttons look now.
    TKDrawPictButton(int16_t(l.window), 1);
    TKDrawPictButton(int16_t(l.window), 2);
  }
  // Top of the current row's background strip and number. It advances in the loop header, so a
  // hidden row skipped by continue still takes up its height and the rows after it stay in place.
  int16_t d = 19;
  for (int16_t e = l.firstVisible; e < l.firstVisible + l.pageSize; ++e, d = int16_t(d + kTileRowHeight)) {
    // With false TileIndexToRow gives the row's dialog item, with true (below) the number of its
    // mark region.
    const int16_t item = TileIndexToRow(l, e, false);
    // A row hidden in the toolkit's records is not drawn; a window without records hides none.
    if (TKItemRec(int16_t(l.window), item) && !TKIsItemVisible(int16_t(l.window), item)) continue;
    Rect r{};
    const bool hasRect = ItemRect(int16_t(l.window), item, &r);
    if (eraseFirst && background) {
      // The strip starts at the window's left edge and has the picture's size, so it also covers
      // the number column beside the tile item.
      const Rect row{d, 0, int16_t(d + picH), picW};
      const RGBColor bg = ZmkColor(11);
      RGBBackColor(&bg);
      EraseRect(&row);
      DrawPicture(background, &row);
    }
    const TileListProcs& p = GetTileListProcs(l.window);
    // False for a row after the last tile and for an index the accept callback refuses; both are
    // treated as empty slots.
    const bool content = e >= 1 && e <= l.count && (!p.accept || p.accept(e));
    if (content && hasRect && p.face) p.face(r, e);
    const uint8_t flags = GetTileFlags(l, e);
    // A selected empty slot is filled with the highlight colour, while a real tile gets a frame so
    // that its face stays visible.
    if ((flags & kTileSelected) && hasRect) HiliteTile(r, !content, false);
    if (flags & kTileMarked) {
      const int16_t row = TileIndexToRow(l, e, true);
      // Mark rows count from 1 and the region table from 0. The limit keeps the index inside the
      // table when a page has more rows than there are regions.
      if (row >= 1 && row <= kTileRowRegions) HiliteRegion(GetTileRegionB(row - 1));
    }
    if (eraseFirst) DrawTileNumber(e, Point{d, 0});
  }
  // The insertion mark and the summary row belong to the operation list alone. The mark goes on
  // after all rows, whose backgrounds would cover it.
  if (l.window == 3) {
    DrawOpListInsertion(l);
    RedrawSummaryRow();
  }
  EndTileListRedraw(l);
}

namespace {

// Set while EraseOpListInsertion repaints the list. DrawTileList ends by drawing the mark, which
// would put back the very mark being erased.
bool gErasingMark = false;

// The place of a mark in the list window: the row's mark region between tiles, the slot's item
// rectangle inset by 1 on an empty slot; false outside the visible rows.
bool MarkPlace(const TileList& l, int16_t mode, int16_t position, RgnHandle* rgn, Rect* rect) {
  if (mode == 1) {
    const int16_t row = TileIndexToRow(l, position, true);
    // A page of n rows has n + 1 gaps, counting the ones above the first and below the last tile:
    // with pageSize 8, rows 1 to 9 are allowed.
    if (row < 1 || row > l.pageSize + 1 || row > kTileRowRegions) return false;
    *rgn = GetTileRegionB(row - 1);
    return *rgn != nullptr;
  }
  if (mode == 2) {
    if (!IsTileVisible(l, position)) return false;
    if (!ItemRect(int16_t(l.window), TileIndexToRow(l, position, false), rect)) return false;
    InsetRect(rect, 1, 1);
    return true;
  }
  return false;
}

}  // namespace

void DrawOpListInsertion(TileList& l) {
  if (gErasingMark) return;
  const OpListInsertionMark& m = GetOpListInsertionMark();
  // A mark of mode 2 stands on an empty slot. Once the operation there has a stored status the
  // slot is taken, so the mark is dropped instead of being drawn over a tile.
  if (m.mode == 2 && GetOpStoredStatus(m.position) != 0) {
    SetOpListInsertion(0, -1);
    return;
  }
  WindowPtr w = GetWindowOfNumber(int16_t(l.window));
  RgnHandle rgn = nullptr;
  Rect r{};
  if (!w || !MarkPlace(l, m.mode, m.position, &rgn, &r)) return;
  DrawScope scope(w);
  RGBForeColor(&kOpListMarkColour);
  // A gap is filled and outlined in black; an empty slot is just filled, one pixel inside its
  // item.
  if (m.mode == 1) {
    PaintRgn(rgn);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    FrameRgn(rgn);
  } else {
    PaintRect(&r);
  }
}

// A gap mark at the edge of the page has to go before the pixels move, or the scroll would carry
// its image along. With firstVisible 5 and pageSize 8 these are positions 5 and 13; marks further
// in and marks on a slot are left alone.
void EraseInsertionBeforeScroll(int16_t arrow) {
  const OpListInsertionMark& m = GetOpListInsertionMark();
  if (m.mode != 1) return;
  const TileList& l = GetTileList(3);
  // The list already stands at its top, so the up arrow moves nothing and the mark can stay.
  if (arrow == 1 && l.firstVisible == 1) return;
  if (m.position == l.firstVisible || m.position == l.firstVisible + l.pageSize)
    EraseOpListInsertion(m.mode, m.position);
}

// A gap mark invalidates through InvalTile, a slot mark refreshes its tile. Any other mode, such
// as 0 for no mark, does nothing.
void InvalOpListInsertion(int16_t mode, int16_t position) {
  TileList& l = GetTileList(3);
  if (mode == 1) InvalTile(l, position, true, false);
  else if (mode == 2) RefreshTile(l, position);
}

// Repaints the whole list with the clip narrowed to the mark's place, so only the pixels under the
// mark change. The list is drawn immediately and not left to an update.
void EraseOpListInsertion(int16_t mode, int16_t position) {
  TileList& l = GetTileList(3);
  WindowPtr w = GetWindowOfNumber(3);
  RgnHandle rgn = nullptr;
  Rect r{};
  if (!w || !MarkPlace(l, mode, position, &rgn, &r)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // A copy of the window's clip, put back before it is disposed of. DrawScope does not save the
  // clip, so it has to be handled here.
  RgnHandle clip = NewRgn();
  GetClip(clip);
  if (mode == 1) {
    SetClip(rgn);
  } else {
    // Undoes the one-pixel inset of MarkPlace, so that the border of the slot is repainted as
    // well.
    InsetRect(&r, -1, -1);
    ClipRect(&r);
  }
  // The place takes the palette's light grey again (what the gaps and empty slots show), then
  // the tiles over it are drawn.
  {
    DrawScope scope(w);
    const RGBColor grey{kPaletteLightGrey, kPaletteLightGrey, kPaletteLightGrey};
    RGBForeColor(&grey);
    if (mode == 1) PaintRgn(rgn);
    else PaintRect(&r);
  }
  // The flag must surround the whole redraw and be cleared right after it; left on, it would stop
  // the mark from being drawn again.
  gErasingMark = true;
  DrawTileList(l, true);
  gErasingMark = false;
  SetClip(clip);
  DisposeRgn(clip);
  SetPort(saved);
}

void InitTileButtonItem(TileButtonKind kind, const Rect& tile, int16_t pictId, int32_t number,
                        TileButtonItem* item, int16_t defaultPictId) {
  if (!item) return;
  item->enabled = true;
  item->hilite = false;
  item->face = RGBColor{kPaletteLightGrey, kPaletteLightGrey, kPaletteLightGrey};
  item->value = number;
  item->rect = tile;
  // The default replaces a negative picture number for operations only. Tools and processes keep
  // the negative value, and it then counts as not full size below.
  if (kind == TileButtonKind::kOperation && pictId < 0) pictId = defaultPictId;
  item->pictId = pictId;
  bool fullSize = false;
  if (pictId >= 0) {
    if (PicHandle pic = reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), pictId)); pic && *pic) {
      const Rect f = (**pic).picFrame;
      // A 35 by 33 picture fills the button and keeps the tile's top. A missing picture or any
      // other size leaves this false.
      fullSize = f.right - f.left == 35 && f.bottom - f.top == 33;
    }
  }
  const bool posIds = NeedsToolPosIDs();
  switch (kind) {
    case TileButtonKind::kTool:
    case TileButtonKind::kProcess:
      // A smaller picture moves the top down to make room above it: a tile top of 100 becomes 112
      // for a tool and 115 for a process.
      if (!fullSize) item->rect.top = int16_t(item->rect.top + (kind == TileButtonKind::kTool ? 12 : 15));
      if (posIds) item->rect.bottom = int16_t(item->rect.bottom - 2);
      break;
    case TileButtonKind::kOperation:
      // Operations give up 8 pixels at the bottom whatever the picture, and 17 in all when
      // position IDs are needed.
      item->rect.bottom = int16_t(item->rect.bottom - 8);
      if (posIds) item->rect.bottom = int16_t(item->rect.bottom - 9);
      break;
  }
}

// ---- Marks and highlights -------------------------------------------------------------------

void DrawInvalidMark(const Rect& t) {
  // The 3 by 3 pen hangs right of and below its point, so the far ends are one pixel shorter to
  // keep the cross centred. Around (50, 40) the first stroke runs from (38, 33) to (61, 46).
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  const int16_t cx = int16_t((t.left + t.right) / 2), cy = int16_t((t.top + t.bottom) / 2);
  Fore(0xFF0000);
  PenNormal();
  PenSize(3, 3);
  MoveTo(int16_t(cx - 12), int16_t(cy - 7));
  LineTo(int16_t(cx + 11), int16_t(cy + 6));
  MoveTo(int16_t(cx - 12), int16_t(cy + 6));
  LineTo(int16_t(cx + 11), int16_t(cy - 7));
  SetPenState(&pen);
  RGBForeColor(&fore);
}

void DrawCornerFlag(const Rect& t, bool upper, int16_t code) {
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  const int16_t left = int16_t(t.left + 4);
  // Both places leave four pixels to the tile's edge: the lower square is 3 high, so it starts 7
  // above the bottom.
  const int16_t top = upper ? int16_t(t.top + 4) : int16_t(t.bottom - 7);
  const Rect flag{top, left, int16_t(top + 3), int16_t(left + 3)};
  // The bevel: a white row and column above and left of the square, black below and right.
  ForeColor(whiteColor);
  MoveTo(int16_t(left - 1), int16_t(top - 1));
  LineTo(int16_t(left + 3), int16_t(top - 1));
  MoveTo(int16_t(left - 1), int16_t(top - 1));
  LineTo(int16_t(left - 1), int16_t(top + 3));
  ForeColor(blackColor);
  MoveTo(int16_t(left), int16_t(top + 3));
  LineTo(int16_t(left + 3), int16_t(top + 3));
  MoveTo(int16_t(left + 3), int16_t(top));
  LineTo(int16_t(left + 3), int16_t(top + 3));
  // Codes 2, 3 and 4 give red, green and blue; any other code falls back to grey instead of
  // leaving the square out.
  switch (code) {
    case 2: Fore(0xFF0000); break;
    case 3: Fore(0x00FF00); break;
    case 4: Fore(0x0000FF); break;
    default: ForeGrey(kTileFlagGrey); break;
  }
  PaintRect(&flag);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

// A black bar with a white nick, two pixels wide and one high, in the middle of its top edge. For
// left 10 and right 20 the middle is 15 and the nick covers 14 to 16.
void DrawNotchMark(const Rect& r) {
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  ForeColor(blackColor);
  PaintRect(&r);
  const int16_t mid = int16_t((r.left + r.right) / 2);
  const Rect bump{r.top, int16_t(mid - 1), int16_t(r.top + 1), int16_t(mid + 1)};
  ForeColor(whiteColor);
  PaintRect(&bump);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

// The filled form covers what is under it and suits empty rows and drop targets; the frame leaves
// the face readable. The alternate colour matters for the filled form only.
void HiliteTile(const Rect& r, bool filled, bool alternate) {
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  Rect in = r;
  if (filled) {
    // One pixel of the item's border is left free all round, so the fill does not touch the
    // neighbouring rows.
    InsetRect(&in, 1, 1);
    Fore(alternate ? kTileHiliteAltRGB : kTileHiliteRGB);
    PaintRect(&in);
  } else {
    InsetRect(&in, 2, 2);
    // Dark above and left, light below and right: the toolkit's two-colour frame.
    ForeColor(blackColor);
    MoveTo(in.left, int16_t(in.bottom - 1));
    LineTo(in.left, in.top);
    LineTo(int16_t(in.right - 1), in.top);
    ForeColor(whiteColor);
    MoveTo(int16_t(in.right - 1), int16_t(in.top + 1));
    LineTo(int16_t(in.right - 1), int16_t(in.bottom - 1));
    LineTo(int16_t(in.left + 1), int16_t(in.bottom - 1));
  }
  SetPenState(&pen);
  RGBForeColor(&fore);
}

// Marks a gap between tiles in blue, both for a marked row and for the region under the pointer in
// a drag. UnhiliteDropRegion takes it off again.
void HiliteRegion(RgnHandle rgn) {
  if (!rgn) return;
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  Fore(0x0000FF);
  PaintRgn(rgn);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

// ---- Drag frames ---------------------------------------------------------------------------

void ClearDragFrames() {
  for (DragFrame& f : gFrames) f = DragFrame{};
}

// Takes the first free slot. False means that all kDragFrameSlots are in use and the rectangle was
// not kept.
bool AddDragFrame(const Rect& r) {
  for (DragFrame& f : gFrames)
    if (!f.used) {
      f.used = true;
      f.r = r;
      return true;
    }
  return false;
}

int CountDragFrames() {
  int n = 0;
  for (const DragFrame& f : gFrames) n += f.used ? 1 : 0;
  return n;
}

void SetDragFramePort(GrafPtr port) { gFramePort = port; }

// XOR drawing: a second call with the same frames and port removes what the first one drew. Calls
// must therefore come in pairs around other painting, with neither the slots nor the port changed
// in between.
void ToggleDragFrames() {
  GrafPtr port = gFramePort ? gFramePort : GetQDPort();
  if (!port) return;
  DrawScope scope(port);
  PenNormal();
  PenMode(patXor);
  ForeColor(blackColor);
  for (const DragFrame& f : gFrames)
    if (f.used) FrameRect(&f.r);
}

// ---- Drop tracking --------------------------------------------------------------------------

void ResetTileDropTracking() {
  // Only the records are reset and nothing is redrawn, so it belongs before a drag and not in the
  // middle of one.
  gHoverStart = 0;
  gLastArrowShown = 0;
  gArrowShownOnce = false;
  gBinHilited = false;
}

// hoveredTile holds an item number, not a tile index, and -1 for none. The highlight disappears by
// invalidating the item, so the tile comes back with the next update.
void ClearTileHover(TileList& l) {
  if (l.hoveredTile < 0) return;
  const int16_t item = l.hoveredTile;
  l.hoveredTile = -1;
  InvalTileRect(int16_t(l.window), item, nullptr);
}

// Valid numbers run from 1 to dropRegions - 1 and are stored from 0: with dropRegions 10, regions
// 1 to 9 are entries 0 to 8.
RgnHandle TileDropRegion(const TileList& l, int16_t region) {
  return region >= 1 && region < l.dropRegions ? GetTileRegionB(region - 1) : nullptr;
}

void UnhiliteDropRegion(RgnHandle rgn) {
  if (!rgn) return;
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  // The same light grey that EraseOpListInsertion uses for the gaps, so the region blends into the
  // palette again.
  ForeGrey(kPaletteLightGrey);
  PaintRgn(rgn);
  SetPenState(&pen);
  ForeColor(blackColor);
}

void ClearRegionHover(TileList& l) {
  if (l.hoveredRegion < 0) return;
  const int16_t region = l.hoveredRegion;
  // Forgotten before the window is checked, so the field is cleared even when there is nothing to
  // repaint.
  l.hoveredRegion = -1;
  RgnHandle rgn = TileDropRegion(l, region);
  WindowPtr w = GetWindowOfNumber(int16_t(l.window));
  if (!rgn || !w) return;
  DrawScope scope(w);
  ToggleDragFrames();
  UnhiliteDropRegion(rgn);
  ToggleDragFrames();
}

// Makes one scroll step for the arrow under the pointer and shows it pressed. It may be called on
// every move: within 10 ticks of the last step it returns without doing anything.
void ShowArrowPicture(TileList& l, int16_t item) {
  const uint32_t now = CurrentTicks();
  // The unsigned difference stays right when the tick counter wraps round.
  if (gArrowShownOnce && now - gLastArrowShown <= 10) return;
  gArrowShownOnce = true;
  gLastArrowShown = now;
  const int16_t window = int16_t(l.window);
  if (GetFrontWindowSlot() != window) SetFrontWindowSlot(window);
  DrawPictureInItem(window, item, GetPaletteItemPictID(window, item, 1));
  ScrollOne(l, item == 2);
  // The regions now stand beside other tiles: their looks are redrawn with the window.
  if (WindowPtr w = GetWindowOfNumber(window)) {
    DrawScope scope(w);
    for (int16_t i = 1; i < l.dropRegions; ++i)
      if (RgnHandle rgn = TileDropRegion(l, i)) InvalRgn(rgn);
  }
  // Remembers the pressed arrow. TrackTileDrop then skips its starting delay, and
  // RestoreArrowPicture knows which picture to put back.
  l.arrowState = item;
}

void RestoreArrowPicture(TileList& l) {
  // A negative arrowState means that no arrow is shown pressed, so repeated calls cost nothing.
  if (l.arrowState < 0) return;
  ToggleDragFrames();
  DrawPictureInItem(int16_t(l.window), l.arrowState, GetPaletteItemPictID(int16_t(l.window), l.arrowState, 0));
  ToggleDragFrames();
  l.arrowState = -1;
}

namespace {
bool PtInItem(int16_t window, int16_t item, Point local) {
  Rect r{};
  return ItemRect(window, item, &r) && PtInRect(local, &r);
}
}  // namespace

// Finds what lies under a global point. The result is -1 for nothing, 0 for an arrow or the space
// below the last tile, the item number for a tile and the region number + 2 for a gap. Region 3
// and tile item 5 both give 5, so the caller needs inRegion to tell them apart. With tracking
// false nothing is painted or scrolled, but the hover fields are still set.
int32_t TrackTileDrop(Point global, TileList& l, int16_t window, bool tracking, bool* inRegion,
                      bool* inBin, bool* onArrow) {
  bool regionHit = false, binHit = false, arrowHit = false;
  WindowPtr w = GetWindowOfNumber(window);
  int32_t result = -1;
  bool decided = false;
  Point local = global;
  if (w) {
    DrawScope scope(w);
    GlobalToLocal(&local);
  }
  // One number serves as item and as drop region: for pageSize 8 it runs over items 1 to 10 and
  // the regions among them. The first hit ends the search.
  for (int16_t i = 1; w && i <= l.pageSize + 2 && !decided; ++i) {
    Rect r{};
    const bool hasItem = ItemRect(window, i, &r);
    if (hasItem && PtInRect(local, &r)) {
      decided = true;
      if (i > 2) {
        if (tracking) {
          BinHilite(false);
          // Painted only when the pointer enters another tile; the old highlight is cleared first,
          // as hoveredTile still names it.
          if (l.hoveredTile != i) {
            ClearTileHover(l);
            DrawScope scope(w);
            ToggleDragFrames();
            HiliteTile(r, true, false);
            ToggleDragFrames();
          }
          ClearRegionHover(l);
        }
        l.hoveredTile = i;
        result = i;
        continue;
      }
      arrowHit = true;
      // The region and outside branches set scrollPending, so arriving on an arrow from there
      // restarts the delay, while staying on it lets the time run.
      if (l.scrollPending) {
        gHoverStart = CurrentTicks();
        l.scrollPending = 0;
      }
      result = 0;
      if (!tracking) continue;
      BinHilite(false);
      // A pointer just passing over an arrow does not scroll: entered at tick 1000, the first step
      // comes at 1021 at the earliest. Once the arrow is shown pressed the wait is skipped and
      // ShowArrowPicture sets the pace.
      if (l.arrowState < 0 && CurrentTicks() - gHoverStart < 21) continue;
      ClearTileHover(l);
      ClearRegionHover(l);
      ToggleDragFrames();
      ShowArrowPicture(l, i);
      ToggleDragFrames();
      continue;
    }
    // Beside the items: the drop region of this number, when the window has one.
    if (RgnHandle rgn = TileDropRegion(l, i); rgn && PtInRgn(local, rgn)) {
      decided = true;
      if (tracking) {
        BinHilite(false);
        l.scrollPending = 1;
        RestoreArrowPicture(l);
        if (l.hoveredRegion != i) {
          ClearRegionHover(l);
          DrawScope scope(w);
          ToggleDragFrames();
          HiliteRegion(rgn);
          ToggleDragFrames();
        }
        ClearTileHover(l);
      }
      l.hoveredRegion = i;
      regionHit = true;
      result = i + 2;
      continue;
    }
    // Tested with the last item only, whose bottom edge marks the end of the rows. The arrows are
    // excluded so that they keep their own handling even when they lie below the list.
    if (hasItem && i == l.pageSize + 2 && local.v >= r.bottom && local.h >= r.left && local.h < r.right &&
        PtInRect(local, &w->portRect) && !PtInItem(window, 1, local) && !PtInItem(window, 2, local)) {
      // Below the last tile: the scrolling an arrow started goes on, a tile at most every 10
      // ticks, with the arrow's own pictures.
      decided = true;
      result = 0;
      // This area never starts a scroll: arrowState must already name an arrow, which also gives
      // the direction.
      if (tracking && l.arrowState >= 1 && CurrentTicks() - gLastArrowShown > 10) {
        gLastArrowShown = CurrentTicks();
        const bool posIds = NeedsToolPosIDs();
        const int16_t up = posIds ? 155 : 147;
        ToggleDragFrames();
        DrawPictureInItem(window, l.arrowState, int16_t(l.arrowState == 1 ? up : up + 1));
        ToggleDragFrames();
        ScrollOne(l, l.arrowState == 2);
      }
    }
  }
  // The pointer is on no item, region or space below: an arrow is released, the highlights go, and
  // the next arrow has to be waited for afresh.
  if (!decided) {
    if (tracking) {
      l.scrollPending = 1;
      RestoreArrowPicture(l);
      ClearTileHover(l);
      ClearRegionHover(l);
    }
    if (window != 13) {
      Rect bin{};
      if (GetWindowOfNumber(kTileBinWindow) && ItemRect(kTileBinWindow, 1, &bin)) {
        // The bin lies in another window, so it is compared in global coordinates and not with the
        // local point.
        Rect g = GetItemGlobalRect(kTileBinWindow, 1);
        binHit = PtInRect(global, &g);
      }
      if (tracking) BinHilite(binHit);
    }
    result = -1;
  }
  if (inRegion) *inRegion = regionHit;
  if (inBin) *inBin = binHit;
  if (onArrow) *onArrow = arrowHit;
  return result;
}

void TrackTileDrag(int16_t event, Point pt, TileDragRecord& d) {
  if (!d.list) return;
  TileList& l = *d.list;
  const bool toolList = l.window == 4;
  if (event == kTileDragStart) {
    for (int16_t t : d.tiles) {
      // The mark is set for every dragged tile, including those scrolled off the page; the end of
      // the drag removes it from the same list of tiles.
      SetTileFlags(l, t, uint8_t(GetTileFlags(l, t) | kTileMarked));
      if (!toolList) DrawTile(l, t);
    }
    ToggleDragFrames();
    d.framesShown = true;
    return;
  }
  if (event == kTileDragMove) {
    d.samePoint = pt.h == d.lastPoint.h && pt.v == d.lastPoint.v;
    // Stays set once the mouse has moved or more than 5 ticks have gone by since the press.
    if (!d.cursorSet && (!d.samePoint || CurrentTicks() - d.startTick > 5)) d.cursorSet = true;
    if (d.samePoint) return;
    d.lastPoint = pt;
    d.result = -1;
    ZMKXManageDragDrawState(false);
    // Runs on the first real move only, as framesShown is cleared here. The frames must be toggled
    // off before the tiles under them are repainted.
    if (d.framesShown) {
      ToggleDragFrames();
      d.framesShown = false;
      for (int16_t t : d.tiles)
        if (!toolList) DrawTile(l, t);
    }
    if (l.window != 13) d.result = TrackTileDrop(pt, l, int16_t(l.window), true, nullptr, &d.inBin, &d.onArrow);
    // The second list is asked only when the first gave nothing. An arrow counts as a hit with its
    // 0, so one point never works on both lists.
    if (d.result < 0 && d.secondList && l.window != 3)
      d.result = TrackTileDrop(pt, *d.secondList, int16_t(d.secondList->window), true, nullptr, &d.inBin,
                               &d.onArrow);
    ZMKXManageDragDrawState(true);
    return;
  }
  if (event == kTileDragEnd || event == kTileDragCancel) {
    if (l.window == 13) return;
    for (int16_t t : d.tiles) {
      // The flag is cleared before DrawTile so that the tile is drawn in its new state.
      SetTileFlags(l, t, uint8_t(GetTileFlags(l, t) & ~kTileMarked));
      DrawTile(l, t);
      // DrawTile paints just the face of a tile on the page, so the selection frame has to be
      // added again.
      if (IsTileVisible(l, t) && (GetTileFlags(l, t) & kTileSelected)) {
        Rect r{};
        if (WindowPtr w = GetWindowOfNumber(int16_t(l.window));
            w && ItemRect(int16_t(l.window), TileIndexToRow(l, t, false), &r)) {
          DrawScope scope(w);
          HiliteTile(r, false, false);
        }
      }
    }
  }
}

namespace {
TileDragHooks gDragHooks;
}  // namespace

void SetTileDragHooks(const TileDragHooks& hooks) { gDragHooks = hooks; }
const TileDragHooks& GetTileDragHooks() { return gDragHooks; }

// Follows the mouse until the button comes up and returns the drop target as TrackTileDrop gives
// it, or -1. A drop on the process list is reported through moved and otherTarget instead. Acting
// on the target is left to the caller, apart from a drop on the bin, which calls the delete hook
// here. Each of the three output pointers may be null.
int32_t DragTiles(TileList& l, Point mouse, int16_t clicked, bool* moved, bool* inRegion, int32_t* otherTarget) {
  if (moved) *moved = false;
  if (inRegion) *inRegion = false;
  if (otherTarget) *otherTarget = -1;
  const int16_t window = int16_t(l.window);
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return -1;
  // 1. The frames: the clicked tile of window 13, else every visible selected tile.
  ClearDragFrames();
  TileDragRecord drag;
  drag.list = &l;
  TileList& processes = GetTileList(5);
  // Tiles of windows 4 and 13 can also be dropped on window 5, provided that window exists.
  if ((window == 4 || window == 13) && GetWindowOfNumber(5)) drag.secondList = &processes;
  if (window == 13) {
    if (clicked >= 1) {
      // clicked counts tiles from 1 while their items start at 3, hence the 2 added.
      const Rect r = GetItemGlobalRect(13, int16_t(clicked + 2));
      AddDragFrame(r);
      drag.frames.push_back(r);
      Rect local{};
      if (ItemRect(13, int16_t(clicked + 2), &local)) {
        DrawScope scope(w);
        HiliteTile(local, false, false);
      }
    }
    drag.tiles.push_back(clicked >= 1 ? clicked : int16_t(1));
  } else {
    for (int16_t e = l.firstVisible; e < l.firstVisible + l.pageSize && e <= l.count; ++e) {
      if (!(GetTileFlags(l, e) & kTileSelected)) continue;
      const Rect r = GetItemGlobalRect(window, TileIndexToRow(l, e, false));
      // Frames beyond the free slots are dropped without ending the loop.
      if (AddDragFrame(r)) drag.frames.push_back(r);
    }
    // Unlike the frames, the dragged tiles include selected ones that are scrolled out of sight.
    for (int16_t e = 1; e <= l.count; ++e)
      if (GetTileFlags(l, e) & kTileSelected) drag.tiles.push_back(e);
  }
  // 2. Shown and hidden again in XOR (not for windows 4 and 13); the drag carries its own copy.
  if (window != 4 && window != 13) {
    ToggleDragFrames();
    ToggleDragFrames();
  }
  ClearDragFrames();
  // 3. The rectangle drag: the mouse followed while the button is down.
  ResetTileDropTracking();
  drag.startTick = CurrentTicks();
  // No real mouse position has this value, so the first move event is never taken for a repeat of
  // the last point.
  drag.lastPoint = Point{-32768, -32768};
  TrackTileDrag(kTileDragStart, mouse, drag);
  // GetMouse answers in the current port's coordinates, so the list's window must be the port both
  // for reading and for converting the point.
  auto mouseNow = [w] {
    Point p{};
    DrawScope scope(w);
    GetMouse(&p);
    LocalToGlobal(&p);
    return p;
  };
  // The button's test is the journal's while one records (it writes the release) and the
  // script's while one plays (its mouse-up line gives the release, local to the list's window).
  constexpr int16_t kNoPoint = -32768;
  Point scripted{kNoPoint, kNoPoint};
  while (ScriptStillDown(&scripted, window)) TrackTileDrag(kTileDragMove, mouseNow(), drag);
  Point at = mouseNow();  // where the button came up
  // A script that supplied the release changed at least one coordinate. Its point is local to the
  // list's window and replaces the real mouse position.
  if (scripted.h != kNoPoint || scripted.v != kNoPoint) {
    DrawScope scope(w);
    at = scripted;
    LocalToGlobal(&at);
  }
  TrackTileDrag(kTileDragEnd, at, drag);
  // 4. The drop.
  bool region = false, bin = false, arrow = false;
  // The target is worked out again at the release point without tracking, because the last move
  // may have been somewhere else.
  int32_t result = TrackTileDrop(at, l, window, false, &region, &bin, &arrow);
  // Window 13 is a source only; its own tiles are no target.
  if (window == 13) result = -1;
  if (bin && window != 13 && gDragHooks.deleteSelected) gDragHooks.deleteSelected(window);
  if (result < 0 && (window == 4 || window == 13) && drag.secondList) {
    bool otherRegion = false, otherBin = false, otherArrow = false;
    const int32_t other = TrackTileDrop(at, processes, 5, false, &otherRegion, &otherBin, &otherArrow);
    // Greater than 0 leaves out the process list's arrows and the space below its tiles, which
    // give 0.
    if (other > 0) {
      if (moved) *moved = true;
      if (otherTarget) *otherTarget = other;
      region = otherRegion;
    }
    ClearTileHover(processes);
    ClearRegionHover(processes);
    RestoreArrowPicture(processes);
  }
  // The passes above set the hover fields even without tracking, so the clearing must come after
  // them.
  ClearTileHover(l);
  ClearRegionHover(l);
  RestoreArrowPicture(l);
  if (inRegion) *inRegion = region;
  // 5. The journal, or the scripts.
  if (IsJournalRecording()) {
    // While the journal records, only the recording hook gets the drop; the scripts are notified
    // in the other case. Either hook may be unset.
    if (gDragHooks.recordDrop) gDragHooks.recordDrop(window, result);
  } else if (gDragHooks.notifyScripts) {
    gDragHooks.notifyScripts(window, result);
  }
  return result;
}

// ---- The shift animation ---------------------------------------------------------------------

namespace {
// Shows a step on the screen and returns true when the slide should be paced. While it is null the
// steps follow each other without waiting.
bool (*gAnimationPresenter)() = nullptr;
}  // namespace

void SetTileAnimationPresenter(bool (*present)()) { gAnimationPresenter = present; }

int16_t TileFramePictID() { return NeedsToolPosIDs() ? 10101 : 10001; }

int16_t TileFrameHeight() {
  Handle pic = GetResource(FourCC("PICT"), TileFramePictID());
  // A missing picture or one without a positive height falls back to the fixed row height, so the
  // result can be used as a step count.
  if (!pic || !*pic) return kTileRowHeight;
  const Rect frame = (*reinterpret_cast<PicHandle>(pic))->picFrame;
  const int16_t h = int16_t(frame.bottom - frame.top);
  return h > 0 ? h : kTileRowHeight;
}

// Covers the items of the tiles from low to high as far as they are on the page. With firstVisible
// 5 and pageSize 8, the range 2 to 20 gives rows 5 to 12; a range off the page gives an empty
// rectangle.
Rect VisibleRowsRect(const TileList& l, int16_t low, int16_t high) {
  Rect all{};
  const int16_t first = std::max(low, l.firstVisible);
  const int16_t last = std::min<int16_t>(high, int16_t(l.firstVisible + l.pageSize - 1));
  for (int16_t i = first; i <= last; ++i) {
    Rect r{};
    if (!ItemRect(int16_t(l.window), TileIndexToRow(l, i, false), &r) || EmptyRect(&r)) continue;
    // The first rectangle is copied and not joined, so the zeroed start value takes no part in the
    // union.
    if (EmptyRect(&all))
      all = r;
    else
      UnionRect(&all, &r, &all);
  }
  return all;
}

// Slides the pixels by one tile height in total, either in steps of one pixel or in a single jump:
// a height of 44 means 44 steps of 1 or one step of 44. The wait comes between steps and not after
// the last.
void AnimateTileScroll(TileList& l, const Rect& rect, bool up, bool oneStep) {
  WindowPtr w = GetWindowOfNumber(int16_t(l.window));
  if (!w || EmptyRect(&rect)) return;
  const int16_t height = TileFrameHeight();
  const int16_t steps = oneStep ? int16_t(1) : height;
  const int16_t by = oneStep ? height : int16_t(1);
  uint32_t tick = CurrentTicks();
  for (int16_t i = 0; i < steps; ++i) {
    {
      DrawScope scope(w);
      ScrollRect(&rect, 0, up ? int16_t(-by) : by, nullptr);
    }
    // Each step stays on the screen for one tick; without a screen the slide is not paced. A
    // clock that stands still (a test's) holds a step no longer than a few ticks' time.
    if (gAnimationPresenter && gAnimationPresenter() && i + 1 < steps) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      while (CurrentTicks() == tick && std::chrono::steady_clock::now() < limit) {
      }
      tick = CurrentTicks();
    }
  }
  {
    DrawScope scope(w);
    // ScrollRect gets no region to report the uncovered part in, so the whole area is invalidated
    // and the next update draws the real tiles.
    InvalRect(&rect);
  }
  DrawTileListNeighbours(l);
}

void InstallTileDrawing() {
  // Starts from the hooks already installed, so those not replaced here keep working.
  TileListHooks hooks = GetTileListHooks();
  hooks.drawTile = [](int32_t window, int16_t index, int16_t item, bool selected, bool) {
    TileList& l = GetTileList(window);
    WindowPtr w = GetWindowOfNumber(int16_t(window));
    Rect r{};
    if (!w || !ItemRect(int16_t(window), item, &r)) return;
    DrawScope scope(w);
    // The item is cleared first, because DrawFace leaves the row untouched when the index is
    // refused.
    EraseRect(&r);
    DrawFace(l, r, index);
    if (selected) HiliteTile(r, false, false);
  };
  hooks.drawTileListNeighbours = [](int32_t window) { return DrawTileListNeighbours(GetTileList(window)); };
  hooks.drawTileList = [](int32_t window) { DrawTileList(GetTileList(window), true); };
  SetTileListHooks(hooks);
  OpListInsertionHooks mark;
  mark.erase = EraseOpListInsertion;
  mark.invalidate = InvalOpListInsertion;
  SetOpListInsertionHooks(mark);
}

// ---- The palette label ----------------------------------------------------------------------

namespace {
PaletteLabelHooks gLabelHooks;
constexpr int16_t kToolbarWindow = 121;
constexpr int16_t kLabelFont = 22;
}  // namespace

void SetPaletteLabelHooks(const PaletteLabelHooks& hooks) { gLabelHooks = hooks; }

// The font size s sets the height, s + 2. With top 0, right 1000 and s 9, the view set label spans
// 976 to 1000 across and 3 to 14 down, the workgroup label 920 to 976 and 15 to 26, the third 920
// to 976 and 3 to 14. viewSet wins when both flags are set.
Rect CSWGLabelRect(bool workgroup, bool viewSet, int16_t s) {
  const Rect full = GetWindowFullRect(kToolbarWindow, false);
  const int16_t t = full.top, r = full.right;
  if (viewSet) return Rect{int16_t(t + 3), int16_t(r - 24), int16_t(t + s + 5), r};
  if (workgroup) return Rect{int16_t(t + 15), int16_t(r - 80), int16_t(t + s + 17), int16_t(r - 24)};
  return Rect{int16_t(t + 3), int16_t(r - 80), int16_t(t + s + 5), int16_t(r - 24)};
}

void DrawCSWGLabel(bool workgroup, bool onlyWhenNeeded, bool viewSet) {
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  if (!w) return;
  std::string text;
  if (viewSet) {
    text = "VS" + std::to_string(gLabelHooks.activeViewSet ? gLabelHooks.activeViewSet() : 0);
  } else if (workgroup) {
    // Without the hook the label counts as enabled.
    if (gLabelHooks.workgroupLabelEnabled && !gLabelHooks.workgroupLabelEnabled()) return;
    char item[256] = {};
    getindstring(item, 25, 14);
    text = std::string(item) + std::to_string(GetCurWG());
  } else {
    char item[256] = {};
    getindstring(item, 25, 15);
    text = std::string(item) + std::to_string(GetCurCS());
  }
  DrawScope scope(w);
  FontRec font{0, 9};
  GetFontRes(&font, kLabelFont);
  TextFont(font.font);
  TextSize(font.size);
  // The font must be known by now, as its size decides how tall the label's area is.
  const Rect r = CSWGLabelRect(workgroup, viewSet, font.size);
  if (onlyWhenNeeded && !ItemNeedsUpdate(kToolbarWindow, r, 0)) return;
  // Erased before the test for an open part, so that without a part the old text disappears and
  // nothing replaces it.
  EraseRect(&r);
  if (!IsPartOpen()) return;
  ForeColor(blackColor);
  TextMode(srcOr);
  MoveTo(r.left, int16_t(r.bottom - 1));
  DrawText(text.data(), 0, int16_t(text.size()));
}

