// Stand-in bodies of dialog-item calls whose own bodies come with the items' set-up
// (toolkit/items/dlog_items.cpp). They are weak: the real definitions replace them when both are
// linked, and this file goes when they are.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/table/window_table.h"

#include <cstdint>

struct ButtonPictEntry {
  WindowPtr dialog;
  int16_t item;
  Rect rect;
  int16_t normalPict;
  int16_t pressedPict;
  int16_t state;
};

ControlHandle TKGetItemControl(int16_t window, int16_t item);
void TKInitFrame(bool enabled, int16_t window, int16_t item, int16_t helpId);
void TKInitDiameterFrame(bool enabled, int16_t window, int16_t item);
int16_t TKFindButtonPict(int16_t window, int16_t item);
int16_t TKButtonPictCount();
ButtonPictEntry* TKButtonPictAt(int16_t index);

namespace {
void SetUpFrame(bool enabled, int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 1) return;
  r->kind = kTKFrame;
  r->enabled = enabled;
  r->rect = Rect{};
  r->helpId = -1;
}
}  // namespace

// The control a control-kind item owns: its dialog item's handle when that is a live control.
__attribute__((weak)) ControlHandle TKGetItemControl(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 1) return nullptr;
  if (r->kind != kTKButton && r->kind != kTKTextButton && r->kind != kTKCheck && r->kind != kTKRadio)
    return nullptr;
  DialogPtr d = GetWindowOfNumber(window);
  if (!d || !IsDialog(d) || item > CountDITL(d)) return nullptr;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box;
  GetDialogItem(d, item, &type, &h, &box);
  auto c = reinterpret_cast<ControlHandle>(h);
  return (type & 0x7F) != userItem && IsValidControlHandle(c) ? c : nullptr;
}
__attribute__((weak)) void TKInitFrame(bool enabled, int16_t window, int16_t item, int16_t) {
  SetUpFrame(enabled, window, item);
}
__attribute__((weak)) void TKInitDiameterFrame(bool enabled, int16_t window, int16_t item) {
  SetUpFrame(enabled, window, item);
}
__attribute__((weak)) int16_t TKFindButtonPict(int16_t, int16_t) { return 0; }
__attribute__((weak)) int16_t TKButtonPictCount() { return 0; }
__attribute__((weak)) ButtonPictEntry* TKButtonPictAt(int16_t) { return nullptr; }
