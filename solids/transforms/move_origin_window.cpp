/*
 * Runs the dialog that moves a work piece's origin to a typed point. OpenMoveOriginWindow builds
 * the window or brings the open one forward; the constructor picks the layout by the number of
 * work pieces, sets up the items and then shows the stored defaults. Clicks pass through ItemHit
 * to HandleMoveOriginItem, which reads the items back, stores them as defaults and hands the point
 * to MovePartOriginCommand. The window slot is the shared state through which the functions
 * outside the class find the dialog.
 */
#include "solids/transforms/move_origin_window.h"

#include <string>

#include "geometry/axis_labels.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "platform/menus.h"
#include "platform/window_slots.h"
#include "solids/transforms/move_origin.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kValueItems[3][2] = {{kMoveOriginX, 8}, {kMoveOriginY, 9}, {kMoveOriginZ, 10}};
constexpr int16_t kLetterItems[3] = {3, 5, 7};

// A count below 1 is taken as 1, so the dialog then opens in its single-piece layout.
int32_t WorkpieceCount() {
  const int32_t n = GetWPCount();
  return n < 1 ? 1 : n;
}

// On a lathe part the letters are the first work piece's axis labels (a lathe's X may be a
// diameter, its Z the spindle axis).
void ShowAxisLetters(int16_t w) {
  if (!LathePart()) return;
  EnsureMachineCSs();
  const int16_t cs = WPStdCS(1, kStdXY);
  for (int k = 0; k < 3; ++k) {
    unsigned char label[256] = {};
    int32_t sign = 0, row = 0;
    GetAxisLabelStr(label, cs, k, false, &sign, &row);
    // The label is length-prefixed: byte 0 holds the length and the text starts at byte 1, so the
    // bytes 1, 'X' give "X".
    const std::string text(reinterpret_cast<const char*>(label + 1), label[0]);
    if (!text.empty()) TKSetItemTextC(w, kLetterItems[k], text.c_str());
  }
}

}  // namespace

CMoveOriginWindow::CMoveOriginWindow(int32_t workpieces)
    : CDlog(workpieces >= 2 ? kMoveOriginDialogPieces : kMoveOriginDialog, kMoveOriginWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = GetWindowNumber();
  TKInitTextButton(true, s, kMoveOriginDoIt, 0);
  for (const auto& v : kValueItems)
    TKInitNumericEditText(true, s, v[0], v[1], kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t t : kLetterItems) TKInitStaticText(true, s, t, 0);
  ShowAxisLetters(s);
  if (workpieces >= 2) {
    TKInitPopUp(true, kMoveOriginMenu, 1, s, kMoveOriginWorkpiece, 0, true);
    // The menu is emptied first because HandleMoveOriginItem uses the pop-up's value directly as
    // the work piece number: entry 1 has to be work piece 1, entry 2 work piece 2 and so on.
    // Unnamed pieces still get an entry for that reason.
    if (MenuHandle m = TKGetPopUpMenu(s, kMoveOriginWorkpiece)) {
      while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
      for (int32_t wp = 1; wp <= workpieces; ++wp) {
        std::string name;
        if (!GetWPName(wp, &name) || name.empty()) name = "Work piece " + std::to_string(wp);
        TKAppendPopUpItem(s, kMoveOriginWorkpiece, name.c_str());
      }
      TKSetPopUpValue(s, kMoveOriginWorkpiece, 1, false);
    }
  }
  ShowDlogDefaults(s);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kMoveOriginX, 0, 32767);
  SetDefaultItem(kMoveOriginDoIt);
}

CMoveOriginWindow::~CMoveOriginWindow() {
  if (HasWindow()) ChangedDefaults(GetWindowNumber());
}

void CMoveOriginWindow::ItemHit(int16_t item, EventRecord&) { HandleMoveOriginItem(item); }

CMoveOriginWindow* OpenMoveOriginWindowObject() {
  return dynamic_cast<CMoveOriginWindow*>(DialogObjectOf(kMoveOriginWindow));
}

void CloseMoveOriginWindow() {
  CDlog* d = DialogObjectOf(kMoveOriginWindow);
  if (!d) return;
  CloseSlot(kMoveOriginWindow);
  // CloseSlot may already have deleted the dialog, so d is compared with the slot before use;
  // deleting it without this test could free it twice.
  if (DialogObjectOf(kMoveOriginWindow) == d) {
    delete d;  // no shell took the window down
    SetSlot(kMoveOriginWindow, nullptr, nullptr);
  }
}

void OpenMoveOriginWindow() {
  if (OpenMoveOriginWindowObject()) {
    SelectSlot(kMoveOriginWindow, 1);
    return;
  }
  OpenNewDialog(new CMoveOriginWindow(WorkpieceCount()));
}

void HandleMoveOriginItem(int16_t item) {
  constexpr int16_t w = kMoveOriginWindow;
  if (!OpenMoveOriginWindowObject()) return;
  if (item == kMoveOriginDoIt) {
    const TPt3d v{GetItemReal(w, kMoveOriginX), GetItemReal(w, kMoveOriginY), GetItemReal(w, kMoveOriginZ)};
    int32_t wp = 1;
    // The single-piece layout has no pop-up at this item, so wp stays 1 there; a choice that no
    // longer exists also falls back to 1.
    if (TKGetItemKind(w, kMoveOriginWorkpiece) == kTKPopUp) {
      const int16_t chosen = TKGetPopUpValue(w, kMoveOriginWorkpiece);
      if (chosen >= 1 && WPExists(chosen)) wp = chosen;
    }
    ChangedDefaults(w);
    MovePartOriginCommand(v, wp);
    return;
  }
  if (item == kMoveOriginWorkpiece && TKGetItemKind(w, item) == kTKPopUp) TKTrackPopUp(w, item, true, nullptr);
}
