#include "app/selection_buttons.h"

#include "app/cam_palette.h"
#include "app/context/delete_geometry.h"
#include "app/globals.h"
#include "app/pending_calls.h"
#include "app/pick_handover.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "document/op_info.h"
#include "document/opcreate/creation_ready.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/partio/part_document.h"
#include "document/processes.h"
#include "document/undo/undo_seams.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "geometry/workgroups.h"
#include "platform/in_win_dialog.h"
#include "services/res_access.h"
#include "platform/windows.h"
#include "post/run/posting_bridge.h"
#include "services/plugin_registries.h"
#include "solids/dialogs/sweep_dialog.h"
#include "solids/selection/solid_list.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/draw/item_drawing.h"
#include "ui/dialogs/small_dialogs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/part/tool_list.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cam_pal.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

SelectionButtonHooks gHooks;

constexpr int16_t kActionsPalette = 2;
constexpr int16_t kListCommandPalette = 8;  // its item 1 deletes
constexpr int16_t kPostingItem = 7;          // of the actions palette
constexpr int16_t kCAMPaletteShownItem = 4;  // of the actions palette
constexpr int32_t kBusyToolState = 34;       // a palette tool runs: nothing may be deleted or applied

bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }
bool Exists(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
bool PartOpenNow() { return refnums.docRefNum > 0; }

int32_t GeoSelectionCount() { return GetGeoSelectList().Count(); }
int32_t SolidSelectionCount() { return GetSolidSelectList().Count(kSolidListAny); }

bool AnyToolSelected() {
  for (int32_t t = 1; t <= 999; ++t)
    if (GetToolListFlags(t) & 2) return true;
  return false;
}

bool AnyProcessSelected() {
  for (int16_t p = 1; p <= kMaxProcesses; ++p)
    if (GetProcessFlag(p) & 2) return true;
  return false;
}

bool AnyOperationSelected() { return GetFirstSelectedOp() > 0; }

// Whether the delete rule holds for the front work window (the busy state is applied after).
bool DeleteRule() {
  const int16_t front = gFrontWorkWindow;
  if (front == 23) return true;  // the calculator's materials
  if (!PartOpenNow()) return false;
  switch (front) {
    case 4: return AnyToolSelected();
    case 5: return AnyProcessSelected();
    case 3: return AnyOperationSelected();
    case 52: return GetWGListCount() > 1;
    case 57: return CanModifyCS(GetCurCS());
    case 201:
      return DialogObjectOf(201) && gHooks.syncChartCanDelete && gHooks.syncChartCanDelete() &&
             AnyOperationSelected();
    default: break;
  }
  if ((GeoSelectionCount() > 0 && IsDisplayBarItem5On()) || (SolidSelectionCount() > 0 && IsDisplayBarItem6On()))
    return true;
  if (SolidSelectionCount() > 0) return gHooks.selectedSolidFlagged && gHooks.selectedSolidFlagged();
  return false;
}

// The integer of an attribute value of 1, 2, 4 or 8 little-endian bytes; 0 for any other size.
int64_t AttrInteger(const std::vector<uint8_t>& v) {
  switch (v.size()) {
    case 1: return int8_t(v[0]);
    case 2: return int16_t(uint16_t(v[0] | v[1] << 8));
    case 4: return int32_t(uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24);
    case 8: {
      uint64_t x = 0;
      for (size_t i = 0; i < 8; ++i) x |= uint64_t(v[i]) << (8 * i);
      return int64_t(x);
    }
    default: return 0;
  }
}

char16_t Lower16(char16_t c) { return c < 128 ? char16_t(std::tolower(int(c))) : c; }

bool SameLabelIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower16(a[i]) != Lower16(b[i])) return false;
  return true;
}

// The attribute label of a selected mill process whose parameter block asks for the attribute
// to choose the CS (its value at block offset 53 is 2); false for any other process.
bool ProcessAttrLabel(int16_t process, std::u16string* label) {
  const auto info = std::make_unique<trOpInfo>();
  GetProcessOpInfo(info.get(), process);
  const auto* bytes = reinterpret_cast<const uint8_t*>(info.get());
  int32_t machineType = 0;
  std::memcpy(&machineType, bytes, 4);
  if (machineType != 0) return false;
  constexpr size_t kBlockBytes = 2617;
  const size_t block = GetMProcessType(process) == 4 ? 554 : 492;
  static_assert(554 + kBlockBytes <= sizeof(trOpInfo));
  int32_t mode = 0;
  std::memcpy(&mode, bytes + block + 53, 4);
  if (mode != 2) return false;
  label->clear();
  // A UTF-16 text to its terminator or the end of the block.
  for (size_t at = block + 2105; at + 1 < block + kBlockBytes; at += 2) {
    const char16_t c = char16_t(bytes[at] | bytes[at + 1] << 8);
    if (c == 0) break;
    label->push_back(c);
  }
  return true;
}

void TellProcessTab(ProcessTab tab) {
  if (gHooks.refreshProcessTab) gHooks.refreshProcessTab(tab);  // a tab that is not open says so
}

void SetDoItTitle(int16_t window, int16_t item, int16_t list, int16_t index) {
  SetItemTitleFromList(window, item, list, index);
}

// ---- Wiring links --------------------------------------------------------------------------------

void SetInWinDialog(bool on) { bInWinDialog = on; }

void RefreshAfterSelection() {
  UpdateSelectionPalettes();
  NotifySelectionChanged();
}

// After geometry was deleted or connected: the pages and the Do-It buttons follow what is left.
void RefreshPalettesAfterEdit() {
  UpdateSelectionPalettes();
  UpdateCAMPaletteItems();
  // The sweep dialogs: the rail markers whose entity went are taken away.
  RemoveInvalidSweepRails();
}

}  // namespace

void SetSelectionButtonHooks(const SelectionButtonHooks& hooks) { gHooks = hooks; }
const SelectionButtonHooks& GetSelectionButtonHooks() { return gHooks; }

// ---- The selection changed ------------------------------------------------------------------------

void NotifySelectionChanged() {
  const bool g = AnyGeoSelected(0);
  CallSelectionCallbacks(0, nullptr);
  for (int16_t w : {int16_t(45), int16_t(99)})
    if (Exists(w)) TKEnableItem(w, 1, g);
  ToolStatePick(false, GeoRef{-1, 11}, false, false, nullptr, -1, -1);
  if ((gPaletteToolKind == 11 || gPaletteToolKind == 12) && On(kActionsPalette, 2)) {
    if (CCADPal* palette = OpenCADPal()) {
      UpdateCADPalEnabling();
      if (!ZMKXGetNativeMode()) DrawCADSubPaletteImage(palette, 12);
    }
  }
  if (gHooks.updateSolidPaletteItem) gHooks.updateSolidPaletteItem();
  UpdateProcessTabsFromSelection();
  if (gHooks.updateProcDlogItems) gHooks.updateProcDlogItems();
  // Segment-spline dialog: its OK follows what the selection holds while it is open.
  RefreshSegSplineOK();
}

void UpdateProcessTabsFromSelection() {
  const int16_t current = GetCurrentProcess();
  if (current != 0 && GetProcessMachineType(current) == 0) {
    switch (GetMProcessType(current)) {
      case 0:
        TellProcessTab(ProcessTab::kMainDrill);
        TellProcessTab(ProcessTab::kHoleFeature);
        TellProcessTab(ProcessTab::kMillFeature);
        break;
      case 1:
        TellProcessTab(ProcessTab::kMillFeature);
        TellProcessTab(ProcessTab::kContourMain);
        break;
      case 2:
        TellProcessTab(ProcessTab::kMillFeature);
        TellProcessTab(ProcessTab::kPocketMain);
        break;
      case 4: {
        TellProcessTab(ProcessTab::kMillFeature);
        const std::string type = ProcessOpInfo(current).customName();
        NamedCallbackProc proc = nullptr;
        if (type == "ZA-5RORI" && qv_GetNamedCallback("cbSelChange5AxisDrill", &proc) == 0 && proc)
          reinterpret_cast<void (*)()>(proc)();
        break;
      }
      default: break;
    }
  }
  SetCSFromFeatureAttribute();
}

void SetCSFromFeatureAttribute() {
  if (!gHooks.selectedAttrFeatures) return;
  const std::vector<int32_t> features = gHooks.selectedAttrFeatures();
  if (features.size() != 1) return;
  const std::vector<FeatureUserAttr> attrs =
      gHooks.featureUserAttrs ? gHooks.featureUserAttrs(features[0]) : std::vector<FeatureUserAttr>{};
  const std::vector<GlobalAttrDef> defs = gHooks.globalAttrs ? gHooks.globalAttrs(4) : std::vector<GlobalAttrDef>{};
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    std::u16string label;
    if (!ProcessAttrLabel(p, &label)) continue;
    for (const FeatureUserAttr& a : attrs) {
      if (a.type != 3) continue;
      for (const GlobalAttrDef& d : defs) {
        if (d.name != a.name || !SameLabelIgnoringCase(d.label, label)) continue;
        const int16_t cs = int16_t(AttrInteger(a.value) & 0xFFFF);
        if (!IsValidCS(cs)) continue;
        SetCurOpCS(uint16_t(cs));
        SetCurPathCS(uint16_t(cs));
        return;
      }
    }
  }
}

// ---- The selection palettes --------------------------------------------------------------------

void UpdateSelectionPalettes() {
  for (int16_t w = 31; w <= 36; ++w) UpdateSelectionButtons(w);
  if (Exists(16)) UpdateScaleItems();
  for (int16_t w : {int16_t(220), int16_t(221)})
    if (Exists(w)) UpdateSelectionButtons(w);
  if (Exists(26))
    if (CDlog* editor = DialogObjectOf(26)) editor->Refresh();
}

void UpdateSelectionButtons(int16_t window) {
  if (!Exists(window)) return;
  const bool busy = gPaletteToolState == kBusyToolState;
  const bool geo = !busy && GeoSelectionCount() > 0;
  const bool any = !busy && (geo || SolidSelectionCount() > 0);
  const bool freeOpen = Exists(31);
  switch (window) {
    case 31:
      TKEnableItem(31, 1, (!On(31, 6) ? any : geo) || On(31, 10));
      TKEnableItem(31, 6, geo || On(31, 10));
      return;
    case 32: TKEnableItem(32, 1, (any && !freeOpen) || On(32, 5)); return;
    case 33:
      TKEnableItem(33, 1, (any && (On(33, 2) || On(33, 4) || On(33, 6)) && !freeOpen) || On(33, 14));
      return;
    case 34: TKEnableItem(34, 1, (any && !freeOpen) || On(34, 16)); return;
    case 35: TKEnableItem(35, 1, (geo && !freeOpen) || On(35, 13)); return;
    case 36: TKEnableItem(36, 1, (any && !freeOpen) || On(36, 14)); return;
    case 220:
    case 221:
      if (CDlog* d = DialogObjectOf(window)) d->Slot23(any ? 1 : 0);
      return;
    default: TKEnableItem(window, 1, any && !freeOpen); return;
  }
}

void UpdateDeleteButton() {
  if (!Exists(kListCommandPalette)) return;
  const bool rule = DeleteRule();
  const bool enabled = rule && gPaletteToolState != kBusyToolState;
  const bool was = TKIsItemEnabled(kListCommandPalette, 1);
  TKEnableItem(kListCommandPalette, 1, enabled);
  // The picture button keeps its look until it is drawn again: dimmed or not, it is redrawn
  // when its state changed.
  if (was != enabled) TKInvalItem(kListCommandPalette, 1, 0, 0);
}

// ---- The CAM palette and posting -----------------------------------------------------------------

void UpdateCAMPaletteItems() {
  if (!On(kActionsPalette, kCAMPaletteShownItem)) return;
  UpdateDoItButton(1, false);
  UpdateDoItButton(2, true);
}

void UpdateDoItButton(int16_t item, bool needsOp) {
  bool enabled = GetDoItBlockReason() == 0 && qvi_GetFrankenDev() == 0;
  if (needsOp) enabled = enabled && GetFirstSelectedOp() > 0;
  enabled = enabled && !qv_IsOpModifierDlogOpen();
  const bool was = TKIsItemEnabled(kCAMPaletteWindow, item);
  TKEnableItem(kCAMPaletteWindow, item, enabled);
  if (was == enabled || !CurrentCAMPal()) return;
  if (WindowPtr w = GetWindowOfNumber(kCAMPaletteWindow)) {
    const Rect r = CamPalItemRect(item);
    InvalWindowRect(w, &r);
  }
}

void UpdatePostButton() {
  const bool can = PartCanPost();
  if (!can && On(kActionsPalette, kPostingItem)) {
    TKTogglePictItem(kActionsPalette, kPostingItem);
    ClosePostDialog();
  }
  TKEnableItem(kActionsPalette, kPostingItem, can);
  CheckPostability();
}

void ShowDoItIdle(int16_t window) {
  if (!Exists(window)) return;
  if (TKGetItemKind(window, 1) == kTKTextButton) {
    SetDoItTitle(window, 1, 25, 9);
  } else if (window == kCAMPaletteWindow) {
    const int16_t item = int16_t(GetDoItItem());
    SetDoItTitle(window, item, 25, item == 2 ? 10 : 9);
  } else {
    TKSetItemPicture(window, 1, GetPaletteItemPictID(window, 1, 0), true);
  }
}

void ShowDoItBusy(int16_t window) {
  if (!Exists(window)) return;
  if (TKGetItemKind(window, 1) == kTKTextButton) {
    SetDoItTitle(window, 1, 10, 6);
  } else if (window == kCAMPaletteWindow) {
    SetDoItTitle(window, int16_t(GetDoItItem()), 25, 11);
  } else {
    TKSetItemPicture(window, 1, GetPaletteItemPictID(window, 1, 0), true);
  }
}

// ---- Wiring ----------------------------------------------------------------------------------------

void WireSelectionButtons() {
  WindowTableHooks table = GetWindowTableHooks();
  table.updateDeleteButton = UpdateDeleteButton;
  SetWindowTableHooks(table);

  UtilityWindowHooks utility = GetUtilityWindowHooks();
  utility.selectionRefresh = RefreshAfterSelection;
  utility.refreshSelectionButtons = UpdateSelectionPalettes;
  SetUtilityWindowHooks(utility);

  DeleteGeometryHooks deleted = GetDeleteGeometryHooks();
  deleted.refreshSelectionPalettes = RefreshPalettesAfterEdit;
  SetDeleteGeometryHooks(deleted);

  // An undo swap asks for these two by name.
  SetUndoRefreshHandler("UpdateDeleteButton", [](int32_t, int32_t) { UpdateDeleteButton(); });
  SetUndoRefreshHandler("UpdateCAMPaletteItems", [](int32_t, int32_t) { UpdateCAMPaletteItems(); });

  PartDocHooks doc = GetPartDocHooks();
  doc.setInWinDialog = SetInWinDialog;
  SetPartDocHooks(doc);
  OpServiceHooks ops = GetOpServiceHooks();
  ops.setInWinDialog = SetInWinDialog;
  SetOpServiceHooks(ops);
}
