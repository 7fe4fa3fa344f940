#include "app/lathe_process_dialog.h"

#include <string>

#include "app/cam_palette.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "app/lathedlg/thread_drill_dialogs.h"
#include "app/redo_all.h"
#include "app/tile_lists.h"
#include "app/tile_titles.h"
#include "app/window_table.h"
#include "display/geowindow/display_services.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/log.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/processdlg/proc_popups.h"

namespace {

constexpr int16_t kShellAlerts = 911;
constexpr int16_t kRepairFailedAlert = 86;
constexpr int16_t kNoDevicesAlert = 80;
constexpr int16_t kProcessListWindow = 5;
constexpr int16_t kUtilityWindow = 208;
constexpr int16_t kContourModule = 0;
constexpr int32_t kModuleOpen = 2;
// The lathe dialogs share one saved position (slot 0 is the mill process dialog's).
constexpr int kLatheDlogPosSlot = 1;

constexpr int16_t kContourDefaults = 7;
constexpr int16_t kUtilityDefaults = 26;
constexpr int32_t kThreadChainFlag = 426;

enum LatheKind : int32_t { kContour = 0, kRough = 1, kThread = 2, kDrill = 3, kUtility = 4 };

LatheDefaultsAccess gAccess;
LatheUtilityHooks gUtility;

void Load(trOpInfo& info, int16_t section) {
  if (gAccess.load) gAccess.load(info, section);
  else LoadProcessDefaults(info, section);
}

void Save(const trOpInfo& info, int16_t section) {
  if (gAccess.save) gAccess.save(info, section);
  else SaveProcessDefaults(info, section);
}

void RebuildMarkers() {
  if (const auto rebuild = GetProcMarkerHooks().rebuildUtilMarkers) rebuild();
}

// The record by kind and mode; true when it is to be stored.
bool Prepare(trOpInfo& info, int32_t kind, int16_t mode, int32_t previousKind) {
  const bool fresh = mode == 0, changed = mode == 2 && previousKind != kind;
  switch (kind) {
    case kContour:
    case kRough:
      if (mode == 1 || mode == 3) {
        // The process as it stands is what the next new one of the lathe starts from.
        Save(info, kLathePositionDefaults);
        return false;
      }
      if (!fresh && !changed) return false;
      // The record's lathe conversion is the sections' own: each fixes up what it loads
      // (LoadProcessDefaults), and a new lathe process carries no flags of its own beyond them.
      Load(info, kind == kContour ? kContourDefaults : kRoughDefaults);
      Load(info, kRoughSecondDefaults);
      if (changed && previousKind == (kind == kContour ? kRough : kContour)) RebuildMarkers();
      return true;
    case kThread:
      if (!fresh && !changed) return false;
      Load(info, kThreadDefaults);
      if (fresh) {
        info.bytes[kThreadChainFlag] = 0;
        SetThreadLeadResetFlag(true);
      }
      return true;
    case kDrill:
      if (!fresh && !changed) return false;
      Load(info, kDrillDefaults);
      return true;
    case kUtility:
      if (!fresh && !changed) return false;
      Load(info, kUtilityDefaults);
      return true;
    default:
      return false;
  }
}

// Window `window` from its dialog resource when it is not open; false when it cannot be made.
bool OpenDialogWindow(int16_t dlog, int16_t window) {
  if (GetWindowOfNumber(window)) return true;
  if (NewDlogWindow(dlog, window)) return true;
  KvLogInfo("OpenLatheProcessDialog: dialog %d could not be made", int(dlog));
  return false;
}

void PlaceDialogWindow(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  if (!AlignToDlogPos(w, kLatheDlogPosSlot)) MarkDlogPos(w, kLatheDlogPosSlot);
  SelectWindow(w);
}

void OpenUtilityDialog(int16_t process) {
  CloseWindowByNumber(kUtilityWindow);
  if (!gUtility.available || !gUtility.available()) {
    KvLogInfo("OpenLatheProcessDialog: no machine utility dialog and no MachineModelMgr.so for process %d",
              int(process));
    return;
  }
  if (gUtility.open && gUtility.open(process)) return;
  CloseWindowByNumber(kUtilityWindow);
  OK_Alert(kShellAlerts, kNoDevicesAlert);
}

void OpenKindDialog(int16_t process, int32_t kind, int16_t mode) {
  SetLatheDialogProcess(process);
  switch (kind) {
    case kContour:
      if (!CallDlogModule(kContourModule, kModuleOpen, process, 0))
        KvLogInfo("OpenLatheProcessDialog: no lathe contour dialog module for process %d", int(process));
      return;
    case kRough:
      if (!OpenDialogWindow(142, kLatheRoughWindow)) return;
      SetUpLatheRoughDialog(-1);
      PlaceDialogWindow(kLatheRoughWindow);
      break;
    case kThread:
      if (!OpenDialogWindow(143, kLatheThreadWindow)) return;
      SetUpLatheThreadDialog();
      PlaceDialogWindow(kLatheThreadWindow);
      break;
    case kDrill:
      if (!OpenDialogWindow(140, kLatheDrillWindow)) return;
      // Opened as it stands the record keeps its cycle; a new or changed one follows the tool.
      SetUpLatheDrillDialog(mode == 3);
      PlaceDialogWindow(kLatheDrillWindow);
      break;
    case kUtility:
      OpenUtilityDialog(process);
      return;
    default:
      return;
  }
  RetitleProcessDialog(process);
}

}  // namespace

void SetLatheDefaultsAccess(const LatheDefaultsAccess& access) { gAccess = access; }
void SetLatheUtilityHooks(const LatheUtilityHooks& hooks) { gUtility = hooks; }

void OpenLatheProcessDialog(int16_t process, int16_t mode, int16_t previousKind) {
  if (GetProcessStatus(process) != 2) return;
  TileList& list = GetTileList(kProcessListWindow);
  ClickTileRow(list, TileIndexToRow(list, process, false), false, false);
  CloseProcessDialogs(process);
  SetCurrentProcess(process);
  if (!RepairProcessErrors(process)) {
    SetCurrentProcess(0);
    OK_Alert(kShellAlerts, kRepairFailedAlert);
    return;
  }
  if (mode == 0) SelectTurningCS();
  ProcessRecord record{};
  if (!GetProcessRecord(&record, process)) return;
  trOpInfo info = record.info;
  const int32_t kind = info.kind();
  if (mode == 0 || (mode == 2 && previousKind != kind)) {
    info.setCustomName("");
    SetProcessCustomData(process, 0, nullptr);
  }
  if (Prepare(info, kind, mode, previousKind)) SetProcessOpInfo(process, info);
  else if (mode == 0 || mode == 2) SetProcessOpInfo(process, info);  // the custom type cleared
  if (!DialogsSuppressed() && !CustomTypeTakesProcessDialog(process)) OpenKindDialog(process, kind, mode);
  // Whatever dialog shows the process now shows the material items of its record.
  RefreshMaterialDisplay();
}

void InstallLatheProcessDialogs() { SetProcessDialogOpener(true, OpenLatheProcessDialog); }
