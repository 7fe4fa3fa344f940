/*
 * Runs the find and move dialogs of the tile lists, from opening to saving their values. Opening
 * one closes the dialog already in that window, builds a new object whose constructor loads the
 * defaults and sets up the items, and then places or shows it. ItemHit turns clicks into calls
 * that scroll the list or move a tile, and the destructors write the entered values back through
 * SaveValues. The move dialog also holds a current tile, which TileMoveToFollow and
 * TileMoveToRowClicked change from outside, provided the dialog belongs to the same list.
 */
#include "ui/framework/tile_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/tile_moves.h"

namespace {

// The pair of a list kind in the find dialog's defaults: tools, processes, operations.
int KindPair(int32_t list) {
  // List 3 reaches the third pair through the default, as would any unknown kind, so the index
  // stays within the three pairs.
  switch (list) {
    case 4: return 0;
    case 5: return 1;
    default: return 2;
  }
}

int16_t FindTitle(int32_t list) { return list == 4 ? 13 : list == 5 ? 14 : 15; }
int16_t MoveTitle(int32_t list) { return list == 4 ? 16 : list == 5 ? 17 : 18; }

void SetWindowTitleText(WindowPtr w, const std::string& text) {
  if (!w) return;
  // A Pascal string keeps its length in the first byte, so longer titles are cut to 255
  // characters.
  Str255 p{};
  const size_t n = std::min<size_t>(text.size(), 255);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, text.data(), n);
  SetWTitle(w, p);
}

// "^0" in a title stands for the tile number.
std::string WithNumber(int16_t index, int16_t number) {
  char buf[256];
  GetTileDialogString(index, buf);
  std::string s = buf;
  // Only the first "^0" is replaced, and a text without one is used unchanged. For tile 12, "Tile
  // ^0" becomes "Tile 12".
  const size_t at = s.find("^0");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(number));
  return s;
}

int16_t ItemNumber(int16_t window, int16_t item) {
  const double v = GetItemReal(window, item);
  // The value is clamped before the cast because converting an out-of-range double to int16_t is
  // undefined: 40000 gives 32767. Fractions are cut, so 2.9 gives 2.
  if (v < -32768 || v > 32767) return v < 0 ? int16_t(-32768) : int16_t(32767);
  return int16_t(v);
}

void SetItemNumber(int16_t window, int16_t item, int16_t value) {
  TKSetItemText(window, item, std::to_string(value).c_str());
}

template <typename T>
T* OpenDialogOf(int16_t window, int16_t resId) {
  // The resource id rules out another dialog using the same window number, and the cast confirms
  // the class; a failure of either gives null.
  CDlog* d = DialogObjectOf(window);
  return d && d->GetResId() == resId ? dynamic_cast<T*>(d) : nullptr;
}

}  // namespace

void GetTileDialogString(int16_t index, char* out256) { getlocalresstr(out256, kTileDialogStrings, index); }

// ---- CTileFind -------------------------------------------------------------------------------

CTileFind::CTileFind(int32_t list) : CDlog(kTileFindDialogId, kTileFindWindow, false), list_(list) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  // The struct starts with mode 1 and number 1 for each kind, which is what the dialog shows when
  // there are no defaults to load.
  TileFindDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  const int16_t* pair = d.pairs[KindPair(list)];
  int16_t mode = pair[0];
  // A stored mode is checked against the menu this list will have: 3 is valid only for list 3,
  // since the entry is deleted below for the others.
  if (mode < kTileFindLast || mode > kTileFindByTool || (list != 3 && mode == kTileFindByTool))
    mode = kTileFindLast;
  TKInitTextButton(true, s, kTileFindGo, 0);
  TKInitTextButton(true, s, kTileFindHidden, 0);
  TKSetItemVisible(s, kTileFindHidden, false);
  TKInitNumericEditText(true, s, kTileFindNumber, 0, kTKCheckPositiveWhole, 0, 0, 0, 0, nullptr, nullptr,
                        nullptr);
  TKInitPopUp(true, kTileFindMenuId, mode, s, kTileFindMode, 0, true);
  // Only the operations list is searched by tool.
  if (list != 3) {
    // The menu can be fetched only after the pop-up is set up, and the count test avoids deleting
    // an entry that isn't there.
    MenuHandle m = TKGetPopUpMenu(s, kTileFindMode);
    if (m && CountMItems(m) >= kTileFindByTool) DeleteMenuItem(m, kTileFindByTool);
  }
  SetItemNumber(s, kTileFindNumber, pair[1] > 0 ? pair[1] : int16_t(1));
  char title[256];
  GetTileDialogString(FindTitle(list), title);
  SetWindowTitleText(GetWindow(), title);
  SetDefaultItem(kTileFindGo);
  // This reads the pop-up and enables the number field, so it has to follow the set-up of both.
  UpdateNumberField();
}

// The base class destructor runs after this one, so the values are read while the dialog object is
// still whole; SaveValues does nothing if the window is gone.
CTileFind::~CTileFind() { SaveValues(); }

void CTileFind::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t s = GetWindowNumber();
  TileFindDefaults d;
  // The stored pairs are loaded first because the save writes all three; without this, saving for
  // one list kind would reset the other two.
  defaults->Load(&d, sizeof d);
  d.pairs[KindPair(list_)][0] = TKGetPopUpValue(s, kTileFindMode);
  d.pairs[KindPair(list_)][1] = ItemNumber(s, kTileFindNumber);
  defaults->Save(&d, sizeof d);
}

void CTileFind::UpdateNumberField() {
  const int16_t s = GetWindowNumber();
  const int16_t mode = TKGetPopUpValue(s, kTileFindMode);
  const bool open = mode == kTileFindByNumber || mode == kTileFindByTool;
  TKEnableItem(s, kTileFindNumber, open);
  if (open) SelectDialogItemTextSlot(s, kTileFindNumber);
}

void CTileFind::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  if (item == kTileFindMode) {
    // The tracking must come first, since the number field is opened or closed by the choice it
    // leaves in the pop-up.
    TKTrackPopUp(s, kTileFindMode, true, nullptr);
    UpdateNumberField();
    return;
  }
  if (item != kTileFindGo) return;
  int16_t tile = 1;
  switch (TKGetPopUpValue(s, kTileFindMode)) {
    // The same field is read as a tile number here and as a tool number in the next case.
    case kTileFindByNumber: tile = ItemNumber(s, kTileFindNumber); break;
    case kTileFindByTool:
      tile = FindOpTileByTool(list_, ItemNumber(s, kTileFindNumber));
      if (tile < 0) return;  // no operation uses that tool: the list stays as it is
      break;
    default: tile = FindLastTile(list_); break;
  }
  ScrollTileList(list_, tile);
}

// ---- CTileMoveTo -----------------------------------------------------------------------------

CTileMoveTo::CTileMoveTo(int32_t list, int16_t tile)
    : CDlog(kTileMoveToDialogId, kTileMoveToWindow, false), list_(list), tile_(tile) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  int16_t destination = 1;
  if (defaults) defaults->Load(&destination, sizeof destination);
  TKInitTextButton(true, s, kTileMoveGo, 0);
  TKInitNumericEditText(true, s, kTileMoveDestination, 0, kTKCheckPositiveWhole, 0, 0, 0, 0, nullptr,
                        nullptr, nullptr);
  TKInitStaticText(true, s, kTileMoveText, 0);
  TKInitTextButton(true, s, kTileMoveToEnd, 0);
  // A stored destination of 0 or less is shown as 1.
  SetItemNumber(s, kTileMoveDestination, destination > 0 ? destination : int16_t(1));
  SelectDialogItemTextSlot(s, kTileMoveDestination);
  SetDefaultItem(kTileMoveGo);
  Retitle();
}

CTileMoveTo::~CTileMoveTo() { SaveValues(); }

void CTileMoveTo::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t destination = ItemNumber(GetWindowNumber(), kTileMoveDestination);
  defaults->Save(&destination, sizeof destination);
}

void CTileMoveTo::Retitle() { SetWindowTitleText(GetWindow(), WithNumber(MoveTitle(list_), tile_)); }

void CTileMoveTo::SetCurrentTile(int16_t tile) {
  tile_ = tile;
  Retitle();
}

void CTileMoveTo::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  if (item == kTileMoveGo) {
    // This method doesn't assign tile_ itself; a new current tile arrives through SetCurrentTile,
    // and the title is rebuilt afterwards from whatever tile_ then holds.
    MoveTile(list_, tile_, ItemNumber(s, kTileMoveDestination));
    Retitle();
  } else if (item == kTileMoveToEnd) {
    const int16_t last = FindLastTile(list_);
    // One past the last tile means behind it: with 7 as the last tile, tile 3 is sent to 8. A tile
    // that is already last isn't moved.
    if (tile_ != last) MoveTile(list_, tile_, int16_t(last + 1));
  }
}

// ---- Opening and following ------------------------------------------------------------------

CTileFind* OpenTileFindDialog() { return OpenDialogOf<CTileFind>(kTileFindWindow, kTileFindDialogId); }
CTileMoveTo* OpenTileMoveToDialog() {
  return OpenDialogOf<CTileMoveTo>(kTileMoveToWindow, kTileMoveToDialogId);
}

void CloseTileDialog(int16_t window) {
  // The object is noted before the slot is closed. If the window still leads to the same pointer
  // afterwards, nobody has deleted it and it is deleted here; otherwise d may dangle and is only
  // compared, not used.
  CDlog* d = DialogObjectOf(window);
  CloseSlot(window);
  if (d && DialogObjectOf(window) == d) delete d;  // no shell took the window down
}

void OpenTileFind(int32_t list, int16_t row, bool place) {
  // The old dialog must go first, as both would use the same window number.
  CloseTileDialog(kTileFindWindow);
  if (!OpenNewDialog(new CTileFind(list))) return;
  if (place) PlaceDialogNearTile(kTileFindWindow, list, row);
  else if (WindowPtr w = GetWindowOfNumber(kTileFindWindow)) {
    SelectWindow(w);
    ShowWindow(w);
  }
}

void OpenTileMoveTo(int32_t list, int16_t tile, bool place) {
  CloseTileDialog(kTileMoveToWindow);
  if (!OpenNewDialog(new CTileMoveTo(list, tile))) return;
  const TileListState st = GetTileListState(list);
  // Rows count from 1 at the first visible tile: with tile 5 on top, tile 7 is in row 3.
  if (place) PlaceDialogNearTile(kTileMoveToWindow, list, int16_t(tile - st.firstVisible + 1));
  else if (WindowPtr w = GetWindowOfNumber(kTileMoveToWindow)) {
    SelectWindow(w);
    ShowWindow(w);
  }
}

void TileMoveToFollow(int32_t list, int16_t tile) {
  CTileMoveTo* d = OpenTileMoveToDialog();
  // A dialog opened for another list keeps its tile, since tile numbers mean something only within
  // their own list.
  if (d && d->List() == list) d->SetCurrentTile(tile);
}

void TileMoveToRowClicked(int32_t list, int16_t row) {
  CTileMoveTo* d = OpenTileMoveToDialog();
  if (!d || d->List() != list) return;
  const TileListState st = GetTileListState(list);
  // This reverses the row calculation in OpenTileMoveTo: with tile 5 on top, a click on row 3
  // selects tile 7.
  d->SetCurrentTile(int16_t(st.firstVisible + row - 1));
}
