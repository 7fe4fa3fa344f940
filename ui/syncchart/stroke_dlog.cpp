/*
 * Runs the dialog that edits the stroke options and values of the operations in one sync.
 * OpenStrokeDialog fills the slots through AddStrokeOp and then calls Open, which lays out one row
 * per filled slot. ItemHit finds an operation by its place in ListedOps, so that order and the
 * order of the rows must stay the same.
 */
#include "ui/syncchart/stroke_dlog.h"

#include <cstdio>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/syncchart/sync_item_list.h"

namespace {

std::string FlowString(int16_t n) {
  char buf[256];
  getlocalresstr(buf, kFlowTextStrings, n);
  return buf;
}

bool IsLatheThreading(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  trOpInfo info{};
  GetOpInfo(&info, op);
  return info.machineType() == 1 && info.kind() == 2;
}

}  // namespace

CStrokeDlog::CStrokeDlog(int32_t syncId) : CDlog(kStrokeDialog, kStrokeDialogWindow, false), syncId_(syncId) {
  // A negative value marks a free slot; AddStrokeOp, ListedOps and Open test for it.
  for (int16_t& s : slots_) s = -1;
}

CStrokeDlog::~CStrokeDlog() = default;

void CStrokeDlog::AddStrokeOp(int32_t flowIndex, int16_t op) {
  if (flowIndex < 0 || flowIndex >= kStrokeSlots) {
    KvLogInfo("Stroke sync %d: flow %d is past the dialog's ten flows; its operation %d is not listed",
              int(syncId_), int(flowIndex + 1), int(op));
    return;
  }
  // A second operation for the same flow replaces the first without being counted, so count_ stays
  // equal to the number of rows.
  if (slots_[flowIndex] < 0) ++count_;
  slots_[flowIndex] = op;
}

std::vector<int16_t> CStrokeDlog::ListedOps() const {
  std::vector<int16_t> out;
  for (int16_t s : slots_)
    if (s >= 0) out.push_back(s);
  return out;
}

void CStrokeDlog::Open() {
  if (!HasWindow()) return;
  const int16_t w = kStrokeDialogWindow;
  const std::vector<int16_t> ops = ListedOps();
  // Both check boxes start from the first listed operation, since ItemHit sets an option for the
  // whole list at once.
  TKInitCheck(true, ops.empty() ? 0 : (GetOpStrokeSyncOptA(ops[0]) != 0 ? 1 : 0), w, kOptionAItem, 0);
  TKInitCheck(true, ops.empty() ? 0 : (GetOpStrokeSyncOptB(ops[0]) != 0 ? 1 : 0), w, kOptionBItem, 0);
  bool threading = false;
  int16_t k = 0;
  for (int32_t f = 0; f < kStrokeSlots; ++f) {
    const int16_t op = slots_[f];
    if (op < 0) continue;
    threading = threading || IsLatheThreading(op);
    // Rows are packed: k counts filled slots while f keeps the flow. With only flows 0 and 2
    // filled, the second row has k = 1, value item 8, label item 10, note item 36 and the number 3
    // in its label.
    const int16_t field = int16_t(kFirstValueItem + 3 * k);
    TKInitNumericEditText(true, w, field, int16_t(field + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(false, w, int16_t(field + 2), 0);
    TKInitStaticText(false, w, int16_t(kFirstNoteItem + k), 0);
    char label[600];
    std::snprintf(label, sizeof label, "%s %d %s", FlowString(1).c_str(), int(f + 1), FlowString(2).c_str());
    TKSetItemText(w, int16_t(field + 2), label);
    char note[32];
    std::snprintf(note, sizeof note, "%d", int(op));
    TKSetItemText(w, int16_t(kFirstNoteItem + k), note);
    SetItemReal(w, field, GetOpStrokeSyncValue(op));  // the part's places: 5 inch, 3 metric
    ++k;
  }
  // The rows past the listed operations are not shown.
  for (int16_t r = k; r < kStrokeSlots; ++r) {
    for (int16_t item = int16_t(kFirstValueItem + 3 * r); item < kFirstValueItem + 3 * r + 3; ++item)
      TKSetItemVisible(w, item, false);
    TKSetItemVisible(w, int16_t(kFirstNoteItem + r), false);
  }
  TKEnableItem(w, kOptionBItem, !threading);
  if (k > 0) SelectDialogItemText(window, kFirstValueItem, 0, 32767);
  const int16_t width = int16_t(window->portRect.right - window->portRect.left);
  // Each row takes 24 pixels and the rest of the dialog 82, so three operations give a height of
  // 154.
  SetSize(width, int16_t(24 * count_ + 82));
  CDlog::Open();
}

void CStrokeDlog::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = kStrokeDialogWindow;
  const std::vector<int16_t> ops = ListedOps();
  if (item == kOptionAItem || item == kOptionBItem) {
    if (!TKIsItemEnabled(w, item)) return;
    const int32_t on = TKToggleCheck(w, item);
    for (int16_t op : ops) {
      if (item == kOptionAItem) SetOpStrokeSyncOptA(op, on);
      else SetOpStrokeSyncOptB(op, on);
    }
    return;
  }
  // Only the first of a row's three items holds a value: item 11 gives (11 - 5) / 3 = row 2.
  if (item >= kFirstValueItem && item <= kFirstValueItem + 3 * (kStrokeSlots - 1) && (item - kFirstValueItem) % 3 == 0) {
    const size_t row = size_t((item - kFirstValueItem) / 3);
    if (row < ops.size()) SetOpStrokeSyncValue(ops[row], GetItemReal(w, item));
  }
}

bool OpenStrokeDialog(int32_t syncId, const std::vector<std::pair<int32_t, int16_t>>& ops) {
  if (GetWindowOfNumber(kStrokeDialogWindow)) CloseSlotWindow(kStrokeDialogWindow);
  auto* d = new CStrokeDlog(syncId);
  if (!d->HasWindow()) {
    KvLogInfo("The stroke sync dialog (%d) could not be opened", int(kStrokeDialog));
    delete d;
    return false;
  }
  // The slots must be filled before Open, which reads them to build the rows and the height.
  for (const auto& [flow, op] : ops) d->AddStrokeOp(flow, op);
  d->Open();
  return true;
}
