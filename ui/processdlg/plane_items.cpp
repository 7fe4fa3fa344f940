/*
 * Writes the plane names of a coordinate system into dialog item titles and sets the look of
 * numeric items for diameter or plain values. Each exported call looks its window up by number
 * first and leaves a closed one alone, so callers may call at any moment. The titles are joined
 * from localised string pieces around GetCSPlaneName. UpdateDiameterItems works out one item kind
 * from the current operation's coordinate system and spreads it over a table of windows, with the
 * construction window handled apart because its items depend on its mode.
 */
#include "ui/processdlg/plane_items.h"

#include <string>

#include "document/op_rotary.h"
#include "services/alerts.h"
#include "toolkit/table/window_table.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

namespace {

constexpr int16_t kAllWindows = 375;
constexpr int16_t kConstructionWindow = 11;
constexpr int16_t kPageWindow = 132;

std::string Text(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

bool Open(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// An item that the window does not have is skipped, so a title can be offered without knowing how
// the dialog was built.
void Title(int16_t window, int16_t item, const std::string& text) {
  if (TKItemRec(window, item)) TKSetItemTitle(window, item, text.c_str());
}

struct DiameterRow {
  int16_t window;
  std::initializer_list<int16_t> plain;
  std::initializer_list<int16_t> byCS;
};

// Items the window lacks are passed over one by one; the rest of the list still gets the kind.
void SetKinds(int16_t window, std::initializer_list<int16_t> items, int32_t kind) {
  for (int16_t item : items)
    if (TKItemRec(window, item)) TKSetItemKind(window, item, kind);
}

void UpdateConstructionWindow(int32_t k) {
  const int16_t w = kConstructionWindow;
  const int16_t mode = PromptWindowMode();
  // The casts are needed: auto would otherwise deduce a list of int, which does not convert to the
  // int16_t list SetKinds takes.
  const auto common = {int16_t(31), int16_t(37), int16_t(41), int16_t(47), int16_t(51), int16_t(57)};
  switch (mode) {
    case 0:
      SetKinds(w, {5, 9, 31, 37, 41, 47, 51, 57}, kTKNumericEditText);
      SetKinds(w, {7, 34, 44, 54}, k);
      break;
    case 3:
    case 15:
      SetKinds(w, common, kTKNumericEditText);
      SetKinds(w, {19}, 12);
      SetKinds(w, {20}, k == kTKRadDiaNumericEditText ? kTKRadDiaStaticText : 12);
      SetKinds(w, {34, 44, 54}, k);
      break;
    case 14: {
      SetKinds(w, common, kTKNumericEditText);
      SetKinds(w, {34, 44, 54}, k);
      const bool plain = PromptSettingsByte56();
      SetKinds(w, {7}, plain ? int32_t(kTKNumericEditText) : k);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void SetPlaneLabel(int16_t cs, int16_t window, int16_t item) {
  if (!Open(window) || item <= 0) return;
  Title(window, item, Text(0, 24) + " " + GetCSPlaneName(cs) + " " + Text(0, 25));
}

void SetPlaneValueLabels(int16_t cs, int16_t window, int16_t itemA, int16_t itemB) {
  if (!Open(window)) return;
  const std::string plane = GetCSPlaneName(cs), tail = Text(5, 45);
  if (itemA > 0) Title(window, itemA, Text(5, 43) + " " + plane + " " + tail);
  if (itemB > 0) Title(window, itemB, Text(5, 44) + " " + plane + " " + tail);
}

void SetLiveToolingPlaneTexts() {
  if (!HasLiveTooling() || !Open(kPageWindow)) return;
  const std::string plane = GetCSPlaneName(int16_t(GetCurOpCS()));
  Title(kPageWindow, 45, Text(0, 21) + " " + plane);
  Title(kPageWindow, 46, Text(0, 22) + " " + plane);
}

void UpdateRotaryPlaneItems(int16_t window) {
  if (!Open(window)) return;
  const bool one = TKGetItemValue(window, 1) != 0, two = TKGetItemValue(window, 2) != 0;
  // The axis question is asked only for a lathe part. In any other part axisPlane is false, so the
  // radios drive items 13 and 14, never 55 and 56.
  const bool axisPlane = LathePart() && WPAxisLiesInCSPlane(int16_t(GetCurOpCS()));
  TKSetItemVisible(window, 55, axisPlane && one);
  TKSetItemVisible(window, 56, axisPlane && two);
  TKSetItemVisible(window, 13, !axisPlane && one);
  TKSetItemVisible(window, 14, !axisPlane && two);
  SetLiveToolingPlaneTexts();
}

void UpdateDiameterItems(int16_t window) {
  if (!LathePart()) return;
  const int16_t cs = int16_t(GetCurOpCS());
  // Wrapping overrides the diameter look: a diameter CS with active wrapping gives the plain kind,
  // just as a CS that is no diameter CS does.
  const int32_t k = IsDiameterCS(cs) && !IsWrapActive(cs) ? kTKRadDiaNumericEditText : kTKNumericEditText;
  static const DiameterRow kRows[] = {{33, {3, 7}, {5}},          {34, {2}, {4}},        {36, {2, 6}, {4}},
                                      {97, {2, 8, 15}, {5, 11}}, {98, {10, 17}, {13}}, {28, {3, 11, 15, 19}, {5, 9, 17}}};
  const bool all = window == kAllWindows;
  if ((all || window == kConstructionWindow) && Open(kConstructionWindow)) UpdateConstructionWindow(k);
  for (const DiameterRow& row : kRows) {
    // Window 33 matches its own row alone, 375 matches the whole table, and a number that is in
    // neither place changes nothing. Closed windows are skipped one at a time, so one closed
    // window does not stop the others.
    if (!(all || window == row.window) || !Open(row.window)) continue;
    SetKinds(row.window, row.plain, kTKNumericEditText);
    SetKinds(row.window, row.byCS, k);
  }
}
