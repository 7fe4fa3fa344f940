#include "app/construction_inputs.h"

#include "platform/dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/coord_rows.h"

namespace {

double gEntryZ = 0;

// The coordinate row of prompt input 4, 6 or 8; -1 for another number.
int RowOf(int16_t field) {
  switch (field) {
    case 4: return 0;
    case 6: return 1;
    case 8: return 2;
    default: return -1;
  }
}

}  // namespace

double GetEntryZ() { return gEntryZ; }
void SetEntryZ(double z) { gEntryZ = z; }

bool ToolkitConstructionInputs::IsWindowOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

double ToolkitConstructionInputs::GetItemReal(int16_t window, int16_t item) {
  if (!IsWindowOpen(window)) return 0;
  const int32_t kind = TKGetItemKind(window, item);
  if (kind == kTKCheck || kind == kTKRadio) return TKGetItemValue(window, item) ? 1 : 0;
  return ::GetItemReal(window, item);
}

std::string ToolkitConstructionInputs::GetItemText(int16_t window, int16_t item) {
  if (!IsWindowOpen(window)) return {};
  char text[256] = {};
  TKGetItemText(window, item, text);
  return text;
}

bool ToolkitConstructionInputs::HasPanelPoint(int16_t field) {
  // The input's box ticked: its point is typed into the coordinate row that shows it.
  return RowOf(field) >= 0 && IsWindowOpen(kPromptWindow) && IsCoordRowOn(GetCoordRowsState(), field);
}

bool ToolkitConstructionInputs::GetPanelPoint(int16_t field, TPt3d& out) {
  if (!HasPanelPoint(field)) return false;
  // The row is the one the layout gave the input (the first ticked input takes the first row),
  // not the input's place in the palette.
  GetCoordRowPoint(GetCoordRowsState(), out, field);
  // The Z a point entry passes on is the one the next entries start from.
  gEntryZ = out.z;
  return true;
}

void ToolkitConstructionInputs::SelectFieldText(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(kPromptWindow); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

int16_t ToolkitConstructionInputs::CurrentField() {
  WindowPtr w = GetWindowOfNumber(kPromptWindow);
  if (!w || !IsDialog(w)) return 5;
  const int16_t item = int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
  return item > 0 ? item : 5;
}

void InstallToolkitConstructionInputs() {
  static ToolkitConstructionInputs inputs;
  SetConstructionInputs(&inputs);
}
