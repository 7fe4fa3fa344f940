/*
 * Turns clicks on the palette's three check boxes into a packed set of typed coordinate rows.
 * HandleCoordRowCheck flips a box, SetCoordRowFromCheck copies its value into the state and has
 * LayOutCoordRows assign the display rows, then FitCoordRowsWindow sizes the palette to the number
 * of ticked boxes. Reading a point goes from a check box to its display row and from there to that
 * row's three fields. Clicks work on the one shared state, while functions with a state parameter
 * use the caller's.
 */
#include "ui/dialogs/coord_rows.h"

#include <cstring>

#include "geometry/axis_labels.h"
#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/prompt_palettes.h"

namespace {

constexpr int16_t kPalette = 11, kGeoPalette = 10, kGeoWindow = 9;
constexpr int16_t kChecks[3] = {4, 6, 8};
// Indexed by the number of ticked boxes: the item whose bottom edge ends the window, so two typed
// inputs use item 43.
constexpr int16_t kBottomItems[4] = {8, 33, 43, 53};
constexpr int32_t kNoCaptionState = 23;

CoordRowsState gState;
CoordRowsHooks gHooks;

void SelectFieldText(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(kPalette)) SelectDialogItemText(w, item, 0, 32767);
}

}  // namespace

void SetCoordRowsHooks(const CoordRowsHooks& hooks) { gHooks = hooks; }

void CopyCoordRowsTemplate(CoordRowsState& state, const PromptRecord& rec) {
  std::memcpy(state.rowTemplate, &rec, kCoordRowsTemplateSize);
  for (CoordRowSlot& r : state.rows) r = CoordRowSlot{0, -1};
}

CoordRowsState& GetCoordRowsState() { return gState; }

int32_t CoordRowInput(int16_t checkItem) {
  for (int32_t i = 0; i < 3; ++i)
    if (kChecks[i] == checkItem) return i;
  return -1;
}

// The on/off byte of input i lives in display-row entry i; the row assignment in the entry of
// the display row.
bool IsCoordRowOn(const CoordRowsState& state, int16_t checkItem) {
  const int32_t i = CoordRowInput(checkItem);
  return i >= 0 && state.rows[i].on != 0;
}

int32_t CoordRowOf(const CoordRowsState& state, int16_t checkItem) {
  for (int32_t r = 0; r < 3; ++r)
    if (state.rows[r].input == checkItem) return r;
  return -1;
}

void GetCoordRowPoint(const CoordRowsState& state, TPt3d& out, int16_t checkItem) {
  out = TPt3d{};
  const int32_t r = CoordRowOf(state, checkItem);
  if (r >= 0) {
    double v[3] = {};
    for (int32_t a = 0; a < 3; ++a) {
      // As typed: a diameter field's text is the diameter, converted below with the point.
      char text[256] = {};
      TKGetItemTextN(kPalette, CoordRowField(r, a), text, int32_t(sizeof text));
      unsigned char p[256];
      p[0] = uint8_t(std::strlen(text));
      std::memcpy(p + 1, text, p[0]);
      ParseNumberText(p, &v[a], -1);
    }
    out = TPt3d{v[0], v[1], v[2]};
  }
  AdaptPointToCS(out);
}

void SetCoordRowFromCheck(CoordRowsState& state, int16_t checkItem) {
  const int32_t i = CoordRowInput(checkItem);
  if (i < 0) return;
  state.rows[i].on = TKGetItemValue(kPalette, checkItem) ? 1 : 0;
  LayOutCoordRows(state);
}

void LayOutCoordRows(CoordRowsState& state) {
  // Rows are handed out from the top without gaps, in input order. With boxes 4 and 8 ticked, row
  // 0 shows 4 and row 1 shows 8, captioned from byte 266 * 2 + 5 = 537, and the selection ends in
  // field 41. Only the row assignments are cleared here: the on bytes belong to inputs, not rows,
  // and must survive.
  for (CoordRowSlot& r : state.rows) r.input = -1;
  const int32_t creation = gHooks.creationState ? gHooks.creationState() : 40;
  int32_t row = 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!state.rows[i].on) continue;
    state.rows[row].input = kChecks[i];
    SelectFieldText(CoordRowField(row, 0));
    if (creation != kNoCaptionState) {
      const uint8_t* caption = state.rowTemplate + 266 * i + 5;
      char text[256];
      std::memcpy(text, caption + 1, caption[0]);
      text[caption[0]] = 0;
      TKSetItemText(kPalette, CoordRowCaption(row), text);
    }
    ++row;
  }
  SelectFieldText(row > 0 ? CoordRowField(row - 1, 0) : int16_t(5));
}

void FitCoordRowsWindow(CoordRowsState& state) {
  WindowPtr w = GetWindowOfNumber(kPalette);
  if (!w) return;
  int32_t on = 0;
  for (int32_t i = 0; i < 3; ++i) on += state.rows[i].on ? 1 : 0;
  const Rect item = TKGetItemRecRect(kPalette, kBottomItems[on]);
  SizeWindow(w, int16_t(w->portRect.right - w->portRect.left), int16_t(item.bottom + 3), true);
  if (ZMKXGetNativeMode()) return;
  if (gHooks.promptsShown && gHooks.promptsShown()) PlacePromptWindow(kPalette, false);
  const Rect pal = GetWindowFullGlobalRect(kPalette);
  const Rect geo = GetWindowFullGlobalRect(kGeoWindow);
  if (!GetWindowOfNumber(kGeoWindow)) return;
  // Only what reaches more than 16 below the geometry window counts: bottoms of 700 and 650 give
  // an excess of 34, and windows 10 and 11 both move up by 34.
  const int32_t excess = int32_t(pal.bottom) - (geo.bottom + 16);
  if (excess <= 0) return;
  for (int16_t n : {kGeoPalette, kPalette}) {
    WindowPtr win = GetWindowOfNumber(n);
    if (!win) continue;
    const Rect g = GetWindowFullGlobalRect(n);
    MoveWindow(win, g.left, int16_t(g.top - excess), false);
    if (gHooks.savePosition) gHooks.savePosition(n);
  }
  if (gHooks.promptsShown && gHooks.promptsShown()) PlacePromptWindow(kPalette, false);
}

void HandleCoordRowCheck(int16_t checkItem) {
  const int32_t i = CoordRowInput(checkItem);
  if (i < 0 || !GetWindowOfNumber(kPalette)) return;
  const bool on = !TKGetItemValue(kPalette, checkItem);
  TKSetItemValue(kPalette, checkItem, on ? 1 : 0, true);
  TKSetItemVisible(kPalette, int16_t(checkItem + 1), !on);
  // The state rereads the box from the palette, so the new value must already be set; the fit then
  // counts the updated on bytes.
  SetCoordRowFromCheck(gState, checkItem);
  FitCoordRowsWindow(gState);
}
