/*
 * Fills two palette windows that are already open, one from the current workgroup's record and one
 * from the current coordinate-system number. Each builder returns at once if its window is closed,
 * hides its unused items, applies the shared edit font, sets its contents and shows the window
 * last. Building the workgroup palette can also change the workgroup record.
 */
#include "ui/processdlg/geo_palettes.h"

#include <cstdio>
#include <cstring>

#include "document/op_rotary.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/tab_item_rules.h"

namespace {

constexpr int16_t kCSTitleList = 14;
constexpr int16_t kCSTitleEntry = 32;

void SetEditFont(int16_t window) {
  FontRec font{0, 0};
  GetFontRes(&font, kWGPaletteFontRecord);
  SetDlogEditFont(window, font.font, font.size, false);
}

}  // namespace

void BuildWGPalette() {
  constexpr int16_t w = kWGPaletteWindow;
  if (!GetWindowOfNumber(w)) return;
  const int16_t wg = GetCurWG();
  WGRec* rec = GetWGRec(wg);
  if (!rec) return;
  for (int16_t item : {1, 2, 3}) TKSetItemVisible(w, item, false);
  SetEditFont(w);
  TKInitRadio(true, 1, rec->role == 1, w, 4, 0);
  TKInitRadio(true, 1, rec->role == 0, w, 5, 0);
  // The workgroup's own settings, as the palette's handlers store them.
  TKInitRadio(true, 2, rec->info3 != 0, w, 6, 0);
  TKInitRadio(true, 2, rec->info3 == 0, w, 7, 0);
  // Items 8 to 10 stand for info1 values 0 to 2, so a value of 2 turns on item 10.
  for (int16_t i = 0; i < 3; ++i) TKInitRadio(true, 3, rec->info1 == i, w, int16_t(8 + i), 0);
  const bool axisOption = UseMachineAxisOption();
  // Cleared in the record itself, and before check 11 is set from it, so the hidden check and the
  // record both read 0.
  if (!axisOption) rec->info2 = 0;
  TKInitCheck(true, rec->info2 != 0 ? 1 : 0, w, 11, 0);
  TKSetItemVisible(w, 11, axisOption);
  TKInitCheck(true, 0, w, 12, 0);
  TKSetItemVisible(w, 12, false);
  const int16_t wp = GetWGWorkpiece(wg);
  TKInitPopUp(true, kWGWorkPieceMenu, 1, w, 13, 0, true);
  FillWorkPiecePopUp(w, 13, wp);
  const bool pieces = GetWPCount() >= 2;
  TKSetItemVisible(w, 13, pieces);
  TKSetItemVisible(w, 14, pieces);
  UpdateWGWindowItems();
  SetTab58Items(wp);
  ShowWindowSlot(w, true);
}

void BuildCSPalette() {
  constexpr int16_t w = kCSPaletteWindow;
  WindowPtr win = GetWindowOfNumber(w);
  if (!win) return;
  for (int16_t item : {1, 2, 3}) TKSetItemVisible(w, item, false);
  SetEditFont(w);
  char prefix[256] = {};
  getlocalresstr(prefix, kCSTitleList, kCSTitleEntry);
  char title[300];
  std::snprintf(title, sizeof title, "%s%d", prefix, int(GetCurCS()));
  Str255 p{};
  // A Pascal string's length must fit in one byte. A 255-character prefix followed by "12" makes
  // 257 characters and is cut to 255.
  const size_t n = std::strlen(title) > 255 ? 255 : std::strlen(title);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, title, n);
  SetWTitle(win, p);
  ShowWindowSlot(w, true);
}
