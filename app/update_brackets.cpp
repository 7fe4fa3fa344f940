/*
 * Repaints the special contents of certain windows around their ordinary update. UpdateBracket is
 * called twice: with begin before BeginUpdate, while the window's update region is still intact,
 * and without it after EndUpdate. For most windows the first call copies that region or notes
 * which items it touches, and the second draws from this through gHooks and frees the copy. The
 * state lives in one record per window between the two calls, so they must come in pairs and in
 * this order.
 */
#include "app/update_brackets.h"

#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "app/window_table.h"

#include <array>

namespace {

UpdateBracketHooks gHooks;
// Counts the copies made so far; freeing one does not lower it.
int32_t gCopies = 0;

// One copy per bracket, kept between its two calls.
struct BracketState {
  RgnHandle copy = nullptr;
  // Set by the begin call when the end call has something to draw.
  bool active = false;
  // Used for window 23 alone: which of its items 5, 7 and 9 need redrawing.
  std::array<bool, 3> items{};
};
BracketState gTiles[3];  // windows 3, 4, 5
BracketState gSpreadsheet, gMaterials, gControls, gRowEditor86, gRowEditor87;
BracketState gSolid[4];  // 105, 106, 116, 152

// The record owns its copy. Clearing the handle makes a second call harmless.
void Dispose(BracketState& s) {
  if (s.copy) DisposeRgn(s.copy);
  s.copy = nullptr;
}

// A copy of the window's update region (global); with local, moved into the window's local
// coordinates for the list manager.
void SaveRegion(BracketState& s, int16_t n, bool local) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  // Frees a copy left by a begin whose end never came, which would otherwise leak.
  Dispose(s);
  s.copy = NewRgn();
  // Must happen before BeginUpdate, which empties the update region.
  CopyRgn(w->updateRgn, s.copy);
  if (local) RgnToWindowLocal(n, s.copy);
  ++gCopies;
}

// Puts the copy back as the window's update region and lets draw redraw it inside an update of
// its own, so that the redraw is limited to what needed it and the region is emptied after.
template <typename Draw>
void RedrawRestored(BracketState& s, int16_t n, Draw draw) {
  WindowPtr w = GetWindowOfNumber(n);
  // The window is looked up again because it may have closed since the begin call; the copy is
  // freed below either way.
  if (w && s.copy) {
    CopyRgn(s.copy, w->updateRgn);
    BeginUpdate(w);
    draw();
    EndUpdate(w);
  }
  Dispose(s);
}

void FrameContent(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  // Colour and pen belong to the current port, so they are saved after the switch to this window
  // and put back before the switch away from it.
  RGBColor fg{};
  GetForeColor(&fg);
  PenState pen{};
  GetPenState(&pen);
  PenNormal();
  const RGBColor face = ZmkColor(13);
  RGBForeColor(&face);
  FrameRect(&w->portRect);
  SetPenState(&pen);
  RGBForeColor(&fg);
  SetPort(saved);
}

void GrowBox(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return;
  if (n == 86 || n == 115 || n == 127) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    const Rect r = w->portRect;
    // The 16 by 16 corner: a port rectangle ending at bottom 200, right 300 gives top 184, left
    // 284, bottom 200, right 300.
    const Rect box{int16_t(r.bottom - 16), int16_t(r.right - 16), r.bottom, r.right};
    EraseRect(&box);
    SetPort(saved);
  }
  if (gHooks.drawGrowIcon) gHooks.drawGrowIcon(n);
}

void RedrawList(int16_t n, int16_t item, bool frame, RgnHandle rgn) {
  if (gHooks.redrawList) gHooks.redrawList(n, item, frame, rgn);
}

// Takes windows 3 to 5 only, since n - 3 indexes gTiles.
void TileListBracket(int16_t n, bool begin) {
  BracketState& s = gTiles[n - 3];
  if (begin) {
    SaveRegion(s, n, false);
    FrameContent(n);
    if (n == 3 && gHooks.drawSummaryTable) gHooks.drawSummaryTable();
    return;
  }
  RedrawRestored(s, n, [n] {
    const TileListHooks& tiles = GetTileListHooks();
    if (tiles.drawTileList) tiles.drawTileList(n);
  });
  // Runs after the inner update has ended, so the frame is drawn whole and not just where the
  // window needed it.
  FrameContent(n);
  if (n == 3 && gHooks.drawSummaryTable) gHooks.drawSummaryTable();
}

void SpreadsheetBracket(bool begin) {
  constexpr int16_t n = 7;
  BracketState& s = gSpreadsheet;
  if (begin) {
    s.active = true;
    SaveRegion(s, n, true);
    return;
  }
  // An end without its begin draws nothing.
  if (!s.active) return;
  s.active = false;
  RedrawList(n, 2, false, s.copy);
  GrowBox(n);
  // The list redraw borrows the copy, so it is freed only afterwards.
  Dispose(s);
  Rect cell{};
  WindowPtr w = GetWindowOfNumber(n);
  if (w && gHooks.editedTextCell && gHooks.editedTextCell(&cell)) {
    InsetRect(&cell, 2, 2);
    // Keeps the text 18 pixels off the window's right edge. In a port ending at 400, a cell from
    // 300 to 390 is first inset to 302 to 388, then cut to 382.
    if (cell.right > w->portRect.right - 18) cell.right = int16_t(w->portRect.right - 18);
    Rect list{};
    Rect clip{};
    // The text is redrawn only where the cell lies within the list; a cell scrolled fully out of
    // it gives no intersection and is skipped.
    if (TKGetItemRect(n, 2, &list) && SectRect(&cell, &list, &clip) && gHooks.redrawCellText)
      gHooks.redrawCellText(clip);
  }
  if (gHooks.refreshSpreadsheetRow) gHooks.refreshSpreadsheetRow();
}

void MaterialsBracket(bool begin) {
  constexpr int16_t n = 23;
  static constexpr int16_t kItems[] = {5, 7, 9};
  BracketState& s = gMaterials;
  if (begin) {
    bool any = false;
    for (size_t k = 0; k < 3; ++k) {
      Rect r{};
      s.items[k] = TKGetItemRect(n, kItems[k], &r) && ItemNeedsUpdate(n, r, 6);
      any = any || s.items[k];
    }
    // One copy serves all three items, and none is made when the update touches none of them.
    if (any) SaveRegion(s, n, true);
    return;
  }
  for (size_t k = 0; k < 3; ++k) {
    if (s.items[k]) RedrawList(n, kItems[k], true, s.copy);
    s.items[k] = false;
  }
  Dispose(s);
}

void ControlsBracket(bool begin) {
  constexpr int16_t n = 27;
  BracketState& s = gControls;
  if (begin) {
    s.active = false;
    // Either item is enough to have the controls drawn. Only the flag is carried to the end call,
    // as this drawing takes no region.
    for (int16_t item : {int16_t(2), int16_t(3)}) {
      Rect r{};
      if (TKGetItemRect(n, item, &r) && ItemNeedsUpdate(n, r, 3)) s.active = true;
    }
    return;
  }
  if (s.active && gHooks.drawControls) gHooks.drawControls(n);
  s.active = false;
}

void RowEditorBracket(int16_t n, bool begin) {
  const int16_t item = n == 86 ? 2 : 1;
  // Each window has its own record, so an update of one cannot overwrite the saved region of the
  // other.
  BracketState& s = n == 86 ? gRowEditor86 : gRowEditor87;
  if (begin) {
    Rect r{};
    s.active = TKGetItemRect(n, item, &r) && ItemNeedsUpdate(n, r, 6);
    if (s.active) SaveRegion(s, n, true);
    return;
  }
  if (!s.active) return;
  s.active = false;
  if (gHooks.setEditFont) gHooks.setEditFont(n, 9);
  RedrawList(n, item, false, s.copy);
  GrowBox(n);
  Dispose(s);
  // Comes last, so that the cell being edited is drawn over the freshly redrawn list.
  if (gHooks.redrawCellEdit) gHooks.redrawCellEdit(n, item);
}

// The result indexes gSolid, so -1 must not reach it: UpdateBracket asks only for these four
// windows. Another window needs a case in both switches and a larger array.
int SolidIndex(int16_t n) {
  switch (n) {
    case 105: return 0;
    case 106: return 1;
    case 116: return 2;
    case 152: return 3;
    default: return -1;
  }
}

}  // namespace

// Replaces the whole set; to change one hook, start from a copy of GetUpdateBracketHooks.
void SetUpdateBracketHooks(const UpdateBracketHooks& hooks) { gHooks = hooks; }
const UpdateBracketHooks& GetUpdateBracketHooks() { return gHooks; }
int32_t UpdateBracketRegionCopies() { return gCopies; }

// The rectangle is in the window's local coordinates and the update region in global ones, hence
// the conversion with the window's port current. Kind 6 also counts a margin of 4 pixels: left
// 100, right 200 is tested as 96 to 204. Ask before BeginUpdate, while the region still holds what
// needs redrawing.
bool ItemNeedsUpdate(int16_t n, const Rect& r, int16_t kind) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return false;
  Rect local = r;
  if (kind == 6) InsetRect(&local, -4, -4);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  Rect global = local;
  RectLocalToGlobal(&global);
  SetPort(saved);
  return RectInRgn(&global, w->updateRgn);
}

void UpdateBracket(int16_t n, bool begin) {
  switch (n) {
    case 3:
    case 4:
    case 5: TileListBracket(n, begin); return;
    case 7: SpreadsheetBracket(begin); return;
    case 23: MaterialsBracket(begin); return;
    case 27: ControlsBracket(begin); return;
    case 86:
    case 87: RowEditorBracket(n, begin); return;
    case 105:
    case 106:
    case 116:
    case 152: {
      BracketState& s = gSolid[SolidIndex(n)];
      if (begin) {
        SaveRegion(s, n, false);
        return;
      }
      RedrawRestored(s, n, [n] {
        if (gHooks.redrawSolidView) gHooks.redrawSolidView(n);
      });
      return;
    }
    case 115:
      if (begin) return;
      if (gHooks.solidDrawBracket) gHooks.solidDrawBracket(n, true);
      if (gHooks.redrawSolidIcons) {
        WindowPtr w = GetWindowOfNumber(n);
        gHooks.redrawSolidIcons(n, w ? w->updateRgn : nullptr);
      }
      if (gHooks.solidDrawBracket) gHooks.solidDrawBracket(n, false);
      GrowBox(n);
      return;
    case 127:
      if (begin) return;
      if (gHooks.redrawSolidContent) gHooks.redrawSolidContent(n);
      GrowBox(n);
      return;
    case 102:
      if (!begin && gHooks.drawColourSwatch) gHooks.drawColourSwatch();
      return;
    // The hook gets both calls and tells them apart by begin.
    case 162:
      if (gHooks.refreshShortcutList) gHooks.refreshShortcutList(begin);
      return;
    default: return;
  }
}

void ShellDoUpdate(WindowPtr w) {
  if (!IsValidWindowPtr(w)) return;
  const int16_t n = GetWindowNumber(w);
  UpdateBracket(n, true);
  // Nothing is drawn between these two; the pair clears the update region so that the window stops
  // asking for updates, and the bracket's end call does the drawing.
  BeginUpdate(w);
  EndUpdate(w);
  UpdateBracket(n, false);
}
