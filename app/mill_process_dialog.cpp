#include "app/mill_process_dialog.h"

#include <string>

#include "app/cam_palette.h"
#include "app/context/delete_selected.h"
#include "app/redo_all.h"
#include "app/tile_lists.h"
#include "app/window_table.h"
#include "document/defaults/process_sections.h"
#include "document/feat_heights.h"
#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/process_tab_group.h"
#include "ui/framework/shell_updates.h"
#include "ui/processdlg/entry_palettes.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/proc_popups.h"
#include "ui/processdlg/proc_tab_values.h"
#include "ui/processdlg/tab_marks.h"

namespace {

constexpr int32_t kMillKinds = 5;
constexpr int16_t kShellAlerts = 911;
constexpr int16_t kToolNotReadyAlert = 57;
constexpr int16_t kRepairFailedAlert = 86;
constexpr int16_t kProcessListWindow = 5;

constexpr OpInfoField<int32_t> kPocketStyle{3346};
constexpr OpInfoField<int32_t> kSurfaceStyle{492};
constexpr OpInfoField<int16_t> kStepStyle{3201};
constexpr OpInfoField<double> kStep{3185};
constexpr OpInfoField<double> kStepFactor{3193};

MillDialogBuilder gBuilders[kMillKinds] = {};
MillDefaultsLoader gLoader = nullptr;

void Load(trOpInfo& info, int16_t section) {
  if (gLoader) gLoader(info, section);
  else LoadProcessDefaults(info, section);
}

int16_t PocketStyleSection(const trOpInfo& info) {
  const int32_t style = info.get(kPocketStyle);
  return style == 3 ? 6 : style == 2 ? 5 : 4;
}

int16_t SurfaceStyleSection(const trOpInfo& info) {
  const int32_t style = info.get(kSurfaceStyle);
  return style == 3 ? 24 : style == 2 ? 23 : 22;
}

// A step set as a share of the tool (style 2 and above) follows the tool's radius; a single cut
// (style 1) takes the record's whole depth as its step. Answers whether the record is to be
// stored for a tool assigned (styles 2 and above only).
bool ApplyStepRule(trOpInfo& info, int32_t tool) {
  const int16_t style = info.get(kStepStyle);
  if (style == 1) {
    UpdateSingleCutDepth(info);
    return false;
  }
  if (style < 2) return false;
  const double radius = GetMTlRad(tool);
  info.set(kStep, radius * info.get(kStepFactor));
  CalcNumCuts(info, radius);
  return true;
}

void NewProcessAdjustments(trOpInfo& info) {
  ResetNewProcessOptions(info);
  ClearNewProcessFields(info);
}

// The record by kind and mode; true when it is to be stored.
bool Prepare(trOpInfo& info, int32_t kind, int16_t mode, bool kindChanged, int32_t tool) {
  const bool fresh = mode == 0, changed = mode == 2 && kindChanged;
  switch (kind) {
    case 0:
    case 3:
      if (!fresh && !changed) return false;
      Load(info, int16_t(kind));
      if (fresh && kind == 0) NewProcessAdjustments(info);
      return true;
    case 1:
    case 2:
      if (mode == 1) return ApplyStepRule(info, tool);
      if (!fresh && !changed) return false;
      Load(info, int16_t(kind));
      if (kind == 2) Load(info, PocketStyleSection(info));
      if (fresh) {
        CalcNumCuts(info, GetMTlRad(tool));
        NewProcessAdjustments(info);
      } else {
        ApplyStepRule(info, tool);
      }
      return true;
    case 4:
      if (!fresh && !changed) return false;
      Load(info, 17);
      Load(info, SurfaceStyleSection(info));
      if (fresh) NewProcessAdjustments(info);
      return true;
    default:
      return false;
  }
}

bool SharesHeights(int32_t kind) { return kind == 1 || kind == 2 || kind == 4; }

// A new contour, pocket or surface process starts from the heights, the CS choice and the
// workgroup of the first other selected process of those kinds, so that the processes of one
// feature line up without retyping them; the rest of the record keeps its defaults.
void TakeSharedValues(trOpInfo& info, int16_t process) {
  if (info.machineType() != 0 || !SharesHeights(info.kind())) return;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (n == process || GetProcessStatus(n) != 2 || GetProcessMachineType(n) != 0) continue;
    const trOpInfo other = ProcessOpInfo(n);
    if (!SharesHeights(other.kind())) continue;
    trFeatHeights h{};
    GetFeatHeights(&h, other);
    PutFeatHeights(info, h);
    info.set(OpInfoMill::WorkgroupField(info), other.get(OpInfoMill::WorkgroupField(other)));
    info.set(OpInfoMill::kRebuildFromWG, other.get(OpInfoMill::kRebuildFromWG));
    return;
  }
}

// The kind's dialog, unless dialogs are suppressed or a custom type shows its own.
void OpenPreparedDialog(int16_t process, int32_t kind, int16_t mode) {
  if (DialogsSuppressed() || CustomTypeTakesProcessDialog(process)) return;
  MillDialogBuilder builder = GetMillDialogBuilder(kind);
  if (!builder) {
    KvLogInfo("OpenMillProcessDialog: no dialog for process %d of kind %d", int(process), int(kind));
    return;
  }
  builder(process, mode);
}

CProcDlog* FrameDialog() { return dynamic_cast<CProcDlog*>(DialogObjectOf(kProcDlogWindow)); }

void ShowTabPage(int32_t type, int16_t tab, bool flag) {
  if (type == 0 || type == 3) {
    if (CProcDlog* d = FrameDialog()) d->ShowTab(tab);
  }
  (void)flag;
}

void TabStripClick(int32_t type, Point where, bool reselect) {
  if (type == 0 || type == 3) {
    if (CProcDlog* d = FrameDialog()) d->TrackTabClick(where, reselect);
  }
}

// The tab pages lie under the bar: its measured height, and its own inset in the window.
int16_t StripHeight(int16_t main) {
  const DlogItemRec* r = TKItemRec(main, kProcTabBarItem);
  return r && r->kind == kTKTabs && r->data.tabs.tabHeight > 0 ? r->data.tabs.tabHeight : int16_t(0);
}

int16_t PageInset(int16_t main) {
  const DlogItemRec* r = TKItemRec(main, kProcTabBarItem);
  return r && r->kind == kTKTabs && r->rect.left > 0 ? r->rect.left : int16_t(0);
}

}  // namespace

void RegisterMillDialogBuilder(int32_t kind, MillDialogBuilder builder) {
  if (kind >= 0 && kind < kMillKinds) gBuilders[kind] = builder;
}

MillDialogBuilder GetMillDialogBuilder(int32_t kind) {
  return kind >= 0 && kind < kMillKinds ? gBuilders[kind] : nullptr;
}

void SetMillDefaultsLoader(MillDefaultsLoader loader) { gLoader = loader; }

void OpenMillProcessDialog(int16_t process, int16_t mode, int16_t previousKind) {
  const int32_t status = GetProcessStatus(process);
  if (status != 2) {
    // A defined process whose tool is not ready is told; anything else opens nothing.
    if (status == 1 && GetMProcessType(process) != 5 && GetToolStatus(GetProcessTool(process)) == 1)
      OK_Alert(kShellAlerts, kToolNotReadyAlert);
    return;
  }
  TileList& list = GetTileList(kProcessListWindow);
  ClickTileRow(list, TileIndexToRow(list, process, false), false, false);
  // The entry palettes edit the current process's entry block: another process's dialog closes
  // them.
  if (GetCurrentProcess() != process) CloseEntryPalettes();
  CloseProcessDialogs(process);
  SetCurrentProcess(process);
  if (!RepairProcessErrors(process)) {
    SetCurrentProcess(0);
    OK_Alert(kShellAlerts, kRepairFailedAlert);
    return;
  }
  ProcessRecord record{};
  if (!GetProcessRecord(&record, process)) return;
  trOpInfo info = record.info;
  const int32_t kind = info.kind();
  const bool kindChanged = previousKind != kind;
  if (mode == 0 || (mode == 2 && kindChanged)) {
    info.setCustomName("");
    SetProcessCustomData(process, 0, nullptr);
  }
  if (Prepare(info, kind, mode, kindChanged, record.tool)) {
    if (mode == 0 || (mode == 2 && kindChanged)) TakeSharedValues(info, process);
    SetProcessOpInfo(process, info);
    if (mode == 0) SetCSFromProcessTool(process);
  }
  OpenPreparedDialog(process, kind, mode);
  RefreshMaterialDisplay();
}

void InstallMillProcessDialogs() {
  SetProcessDialogOpener(false, OpenMillProcessDialog);
  ProcessTabHooks tabs = GetProcessTabHooks();
  tabs.hasDialogObject = [](int16_t main) { return DialogObjectOf(main) != nullptr; };
  tabs.currentTab = [](int16_t main) {
    const int16_t tab = TKGetSelectedTab(main, kProcTabBarItem);
    return tab > 0 ? tab : int16_t(0);
  };
  tabs.storedStripHeight = StripHeight;
  tabs.pageInset = PageInset;
  tabs.showTabPage = ShowTabPage;
  tabs.tabStripClick = TabStripClick;
  SetProcessTabHooks(tabs);
  ProcDlogHooks frame;
  frame.updateCAMPaletteItems = [] {
    if (auto update = GetTileListHooks().updateCAMPaletteItems) update();
  };
  frame.enableMaterialDBItems = EnableMaterialItems;
  SetProcDlogHooks(frame);
  DeleteSelectedHooks deleted = GetDeleteSelectedHooks();
  deleted.updateProcDlogItems = UpdateProcDlogItems;
  SetDeleteSelectedHooks(deleted);
  ProcessOptionHooks options = GetProcessOptionHooks();
  options.initCSPopUp = [](int16_t window, int16_t item, int16_t menu) { InitCSPopUp(window, item, menu); };
  options.doCSPopUp = DoCSPopUp;
  SetProcessOptionHooks(options);
  RegisterProcTabItemHandlers();
  OptionPaletteHooks palettes = GetOptionPaletteHooks();
  palettes.adoptChainCSAndRedraw = AdoptChainCSAndRedraw;
  SetOptionPaletteHooks(palettes);
}
