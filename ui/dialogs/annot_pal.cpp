/*
 * Runs a palette of annotation tools in which a click leaves at most one switch on. ItemHit clears
 * the old switch, turns on the new one and calls StartAnnotationTool, which passes the item to the
 * installed command; RestartAnnotationTool does the same for the switch already on. Closing the
 * palette ends text editing and turns off its switch in window 2.
 */
#include "ui/dialogs/annot_pal.h"

#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/framework/annot_text_edit.h"
#include "ui/framework/display_toolbar.h"

namespace {

AnnotationCommandProc gCommand = nullptr;
void (*gCamRefresh)() = nullptr;

constexpr int16_t kActionsWindow = 2;
constexpr int16_t kActionsAnnotItem = 14;

bool On(int16_t item) { return TKGetItemValue(kAnnotPalWindow, item) != 0; }

}  // namespace

void SetAnnotationCommand(AnnotationCommandProc proc) { gCommand = proc; }
void SetAnnotPalCamRefresh(void (*refresh)()) { gCamRefresh = refresh; }

CAnnotPal::CAnnotPal() : CDlog(kAnnotPalDialog, kAnnotPalWindow, false) {
  if (!window) return;
  ZMKXSetToolbarMode(window, true);
  for (int16_t item = 1; item <= kAnnotPalItems; ++item) TKInitPictureCOCO(true, false, kAnnotPalWindow, item, 5, true);
}

CAnnotPal::~CAnnotPal() {
  if (GetWindowOfNumber(kActionsWindow) && TKGetItemValue(kActionsWindow, kActionsAnnotItem) != 0)
    TKTogglePictItem(kActionsWindow, kActionsAnnotItem);
  EndAnnotTextEdit();
}

void CAnnotPal::ItemHit(int16_t item, EventRecord&) {
  if (item < 1 || item > kAnnotPalItems) return;
  bool wasOn = false;
  // The sweep covers the clicked item too. With 3 on, a click on 5 turns 3 off and starts 5; a
  // click on 3 just turns it off.
  for (int16_t i = 1; i <= kAnnotPalItems; ++i) {
    if (!On(i)) continue;
    if (i == item) wasOn = true;
    TKTogglePictItem(kAnnotPalWindow, i);
    // Leaving item 1 ends its text edit and drops text from the selection, even when no other tool
    // follows.
    if (i == 1) {
      EndAnnotTextEdit();
      GetGeoSelectList().RemoveAllOfKind(kGeoText, true);
    }
  }
  if (wasOn) return;
  TKTogglePictItem(kAnnotPalWindow, item);
  // Read again, so the tool starts only if the toggle took effect.
  if (On(item)) StartAnnotationTool(item);
}

void CAnnotPal::Drag(Point where) {
  WindowPtr win = GetWindow();
  if (!win) return;
  Rect before{}, after{};
  if (win->contRgn && *win->contRgn) before = (**win->contRgn).rgnBBox;
  CDlog::Drag(where);
  if (win->contRgn && *win->contRgn) after = (**win->contRgn).rgnBBox;
  // The distance really moved, taken after the base class drag: left 100 to 130 and top 50 to 45
  // give 30 and -5. Without a content region both are 0 and attached windows stay.
  const int16_t dh = int16_t(after.left - before.left), dv = int16_t(after.top - before.top);
  const CADPalHooks& h = GetCADPalHooks();
  if ((dh || dv) && h.attachedWindowsFollow && h.attachedWindowsFollow() && h.moveAttachedWindows)
    h.moveAttachedWindows(GetWindowNumber(), dh, dv);
}

int16_t CAnnotPal::GetItemPictID(int16_t item, int16_t variant) {
  if (item < 1 || item > kAnnotPalItems) return -1;
  return int16_t(kAnnotPalPicture + item + (variant == 1 ? 100 : 0));
}

bool OpenAnnotPalette() {
  if (WindowPtr w = GetWindowOfNumber(kAnnotPalWindow)) {
    SelectWindow(w);
    return true;
  }
  return OpenNewDialog(new CAnnotPal());
}

void StartAnnotationTool(int16_t item) {
  TurnOnDisplayBarItem14();
  // Item 1 sends no command; it gets just the toolbar switch and the refresh.
  if (item >= 2 && item <= kAnnotPalItems && gCommand) gCommand(item);
  if (gCamRefresh) gCamRefresh();
}

bool RestartAnnotationTool() {
  if (!GetWindowOfNumber(kAnnotPalWindow)) return false;
  for (int16_t item = 1; item <= kAnnotPalItems; ++item) {
    if (On(item)) {
      StartAnnotationTool(item);
      return true;
    }
  }
  return false;
}
