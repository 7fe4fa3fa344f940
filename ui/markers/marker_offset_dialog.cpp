/*
 * Both offset dialogs share one class: the constructor fills the value field from the saved
 * defaults, Apply reads it back, and the mode decides who receives the number. Mode 0 sends it to
 * the profiler by window number; the other mode goes through the marker context kind to
 * ApplyMarkerOffset. Opening reuses the dialog already in the window unless its mode differs, and
 * then has the current offset filled in. The hooks installed at the end let the profiler query,
 * fill and open these dialogs.
 */
#include "ui/markers/marker_offset_dialog.h"

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/window_slots.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/markers/marker_interaction.h"
#include "ui/markers/util_markers.h"

namespace {

constexpr int16_t kApplyItem = 1, kLabelItem = 2, kValueItem = 3;

}  // namespace

MarkerOffsetDlog::MarkerOffsetDlog(int16_t dialogId, int16_t window, uint8_t mode)
    : CDlog(dialogId, window, false), mode_(mode) {
  // The base class can leave the object without a window, and then there are no items to set up;
  // the destructor and the value methods make the same test.
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitTextButton(true, w, kApplyItem, 0);
  TKInitStaticText(true, w, kLabelItem, 0);
  TKInitNumericEditText(true, w, kValueItem, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // Zero is what the field shows when the dialog has no defaults record.
  double offset = 0;
  if (defaults) defaults->Load(&offset, sizeof offset);
  SetItemReal(w, kValueItem, offset);
  SelectDialogItemText(GetWindow(), kValueItem, 0, 32767);
  SetDefaultItem(kApplyItem);
  ShowWindowSlot(w, true);
}

// Saves what the field holds at closing, so a typed value is kept for the next opening even if it
// was never applied.
MarkerOffsetDlog::~MarkerOffsetDlog() {
  if (HasWindow()) SaveValues();
}

void MarkerOffsetDlog::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const double offset = GetItemReal(GetWindowNumber(), kValueItem);
  defaults->Save(&offset, sizeof offset);
}

void MarkerOffsetDlog::SetMarkerOffsetValue(double value) {
  if (!HasWindow()) return;
  SetItemReal(GetWindowNumber(), kValueItem, value);
  SaveValues();
}

void MarkerOffsetDlog::Apply(int16_t item, const EventRecord& event, bool start) {
  // Tab moves between the items; it never applies.
  if ((event.what == keyDown || event.what == autoKey) && (event.message & 0xFF) == '\t') return;
  const double value = GetItemReal(GetWindowNumber(), kValueItem);
  if (item != kApplyItem) return;
  if (mode_ == 0) {
    SetMarkerOffsetFromDialog(GetWindowNumber(), value);
    return;
  }
  // ApplyMarkerOffset takes no slot; it reads the context kind to choose the start or end point,
  // so the kind must be set first.
  SetMarkerContextKind(start ? kStartPointMarker : kEndPointMarker);
  ApplyMarkerOffset(value);
}

// Null both when the window has no dialog object and when its dialog is of another class.
MarkerOffsetDlog* MarkerOffsetDialogOf(int16_t window) {
  return dynamic_cast<MarkerOffsetDlog*>(DialogObjectOf(window));
}

void OpenMarkerOffsetDialog(bool start, uint8_t mode) {
  const int16_t window = start ? kStartOffsetWindow : kEndOffsetWindow;
  MarkerOffsetDlog* open = MarkerOffsetDialogOf(window);
  // The mode is fixed at construction, so a dialog open in the other mode can't be converted: it
  // is closed and a new one is made below.
  if (open != nullptr && open->mode() != mode) {
    CloseSlotWindow(window);
    open = nullptr;
  }
  if (open != nullptr) {
    SelectSlot(window, 1);
  } else {
    MarkerOffsetDlog* d = start ? static_cast<MarkerOffsetDlog*>(new MarkerOffsetSP(mode))
                                : static_cast<MarkerOffsetDlog*>(new MarkerOffsetEP(mode));
    if (!OpenNewDialog(d)) return;
  }
  if (mode == 0) {
    ShowMarkerOffset(window, nullptr);
    return;
  }
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  const int32_t slot = start ? kStartPointMarker : kEndPointMarker;
  // Without a marker entry the field keeps the value it already had.
  if (e != nullptr) UpdateOffsetDialog(slot, MarkerScreenPoint(e->slot[slot].position), true);
}

void SetMarkerOffsetValue(bool start, double value) {
  if (MarkerOffsetDlog* d = MarkerOffsetDialogOf(start ? kStartOffsetWindow : kEndOffsetWindow))
    d->SetMarkerOffsetValue(value);
}

void InstallMarkerOffsetViewHooks() {
  MarkerViewHooks view = GetMarkerViewHooks();
  // Only a mode 0 dialog counts as open here; a chain marker dialog in the same window is reported
  // as closed.
  view.offsetDialogOpen = [](int16_t window) {
    const MarkerOffsetDlog* d = MarkerOffsetDialogOf(window);
    return d != nullptr && d->mode() == 0;
  };
  view.showOffset = [](int16_t window, double value) {
    if (MarkerOffsetDlog* d = MarkerOffsetDialogOf(window)) d->SetMarkerOffsetValue(value);
  };
  view.openOffsetDialog = [](int16_t window) { OpenMarkerOffsetDialog(window == kStartOffsetWindow, 0); };
  SetMarkerViewHooks(view);
}
