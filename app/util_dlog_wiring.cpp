#include "app/util_dlog_wiring.h"

#include "app/dialog_events.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "geometry/plane_geom.h"
#include "machine/machlist/machine_select.h"
#include "machine/simbridge/qsx_bridge.h"
#include "plugins/internal/util_op_access.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/callback_lists.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "plugins/script/dialogs_tour.h"
#include "exchange/text/engraving_defaults.h"
#include "services/log.h"
#include "ui/dialogs/engraving_dialog.h"
#include "ui/dialogs/util_dlog_layout.h"
#include "exchange/text/engraving.h"
#include "app/tile_lists.h"
#include "app/tile_moves.h"
#include "app/window_helpers.h"
#include "document/op_services.h"
#include "document/op_texts.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/qv_plugin.h"
#include "services/folders.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/dialogs/util_dlog_window.h"
#include "ui/framework/machine_popups.h"
#include "ui/framework/tooltips.h"
#include "toolkit/pictures/bitmap_pictures.h"
#include "platform/resources.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

void RefreshEveryTile() {
  const OpServiceHooks& h = GetOpServiceHooks();
  for (int16_t op = 1; h.refreshOpTile && op <= kMaxOps; ++op)
    if (GetOpStatus(op) != 0) h.refreshOpTile(op);
  for (int16_t n = 1; h.refreshProcessTile && n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0) h.refreshProcessTile(n);
}

void WireUtilDialog() {
  SetUtilOpAccessFactory([](bool processMode) {
    return processMode ? MakeUtilOpAccess(GetCurrentProcess(), false) : MakeUtilOpAccess(GetCurrentOp(), true);
  });
  UtilDlogHooks h;
  h.fillWorkPieces = [](int16_t w, int16_t item, int32_t current) { FillWorkPiecePopUp(w, item, current); };
  h.fillFlows = FillFlowPopUp;
  h.fillTurretGroups = FillTurretGroupPopUp;
  h.fillMachineModes = [](int16_t w, int16_t item) { FillAPIStringPopUp(w, item); };
  h.numberOfEntry = WorkPieceNumberOfEntry;
  h.workPieceChosen = [](int32_t wp) {
    if (wp >= 1) SetCurCSForWP(wp);
  };
  h.refreshAllTiles = RefreshEveryTile;
  h.inchPart = PartUnitsInches;
  h.modelName = [] { return std::filesystem::path(QSX::ModelPath()).filename().string(); };
  h.programFolder = [] {
    char folder[1024] = {};
    qv_GetFolderPath(20, folder, sizeof folder);
    return std::string(folder);
  };
  h.opText = [](int32_t op, int32_t which) {
    return which == 0 ? GetOpComment(int16_t(op)) : GetOpUtilText(which == 1, int16_t(op));
  };
  h.setOpText = [](int32_t op, int32_t which, const std::string& text) {
    if (which == 0)
      SetOpComment(text.c_str(), int16_t(op));
    else
      SetOpUtilText(text.c_str(), which == 1, int16_t(op));
  };
  SetUtilDlogHooks(h);
  // Moving process tiles renumbers the processes: the open dialog binds the current one again.
  TileMoveHooks moves = GetTileMoveHooks();
  moves.refreshUtilityDialog = RebindUtilDlog;
  SetTileMoveHooks(moves);
}

// The tile's picture, bitmap 9053 of the program's file. The tile list keeps only the pixel map,
// so its port lives for the run; the name's old bitmap goes first, since the setter refuses a name
// that has one.
void SetMillUtilityTileBitmap() {
  static CGrafPtr port = nullptr;
  if (!port && refnums.appRefNum > 0) {
    const int16_t saved = CurResFile();
    UseResFile(refnums.appRefNum);
    port = NewPortFromBitmapResource(kMillUtilityTileBitmap);
    UseResFile(saved);
  }
  qv_ClearCustomTileBitmap(kMillUtilityTileName);
  if (!port) {
    KvLogInfo("the mill utility tile has no picture: bitmap %d of the program is missing or unreadable",
               int(kMillUtilityTileBitmap));
    return;
  }
  qv_SetCustomTileBitmap(kMillUtilityTileName, GetPortPixMap(port));
}

}  // namespace

int32_t MillUtilityTileCallback(int32_t request, void* data, void*) {
  if (request == kCamPalTileToolTip || request == kCamPalTileBalloon) {
    if (!data) return 0;
    // The tile's name from the tooltip file; the balloon's text from the prompt file, whose
    // string 0 stands in when the tile's own is missing. The palette clears the buffer.
    std::string text;
    if (request == kCamPalTileToolTip) {
      const auto tips = GetTooltipHooks().tooltipFile;
      Get1StringInFile(tips ? tips() : int16_t(-1), int16_t(kMillUtilityTileText), &text);
    } else if (!Get1StringInFile(refnums.promptRefNum, kMillUtilityTileBalloon, &text)) {
      Get1StringInFile(refnums.promptRefNum, 0, &text);
    }
    // A counted string holds at most 255 characters: it fits either buffer with its zero.
    std::memcpy(data, text.c_str(), text.size() + 1);
    return 0;
  }
  if (request == kCamPalTileHelpID) {
    if (data) *static_cast<int32_t*>(data) = kMillUtilityTileText;
    return 0;
  }
  if (request != kCamPalTileDrop) return 0;
  // The tile dropped on a process slot: a lathe utility process there for that slot's tool.
  const int16_t process = int16_t(reinterpret_cast<intptr_t>(data));
  if (process < 1 || process > kMaxProcesses) return 0;
  const int16_t tool = GetProcessStatus(process) != 0 ? GetProcessTool(process) : int16_t(0);
  if (qv_CreateLUtilityProcess(process, tool) != 0) return 0;
  SetCurrentProcess(process);
  OpenUtilityProcessDialog(process);
  // A new process may change which creation routine the list as a whole goes to.
  SetProcessListClassCache(-1);
  GetProcessListClass();
  if (const auto update = GetTileListHooks().updateCAMPaletteItems) update();
  return 0;
}

void WireUtilAndEngravingDialogs() {
  WireUtilDialog();
  // After the machine-simulation module had its chance: the types it registered keep its own
  // layouts, every other utility type gets the standard one.
  RegisterAppStep("RegisterStdUtilOpTypes", [] {
    const int32_t made = RegisterStdUtilOpDescriptors();
    KvLogInfo("utility types: %d standard layouts registered", made);
    return true;
  });
  RegisterEngravingDefaults();

  // Window 96 right after it is made: its items, the fonts and the stored defaults.
  WindowOpenCommandHooks open = GetWindowOpenCommandHooks();
  open.fillFontMenu = [](int16_t) { SetupEngravingDialog(true); };
  SetWindowOpenCommandHooks(open);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  openers.loadEngravingFonts = [] { FillFontPopup(kEngravingDialogWindow, kEngravingFontItem); };
  SetWindowOpenerHooks(openers);
  EngravingDialogHooks engraving;
  engraving.makeEngraving = [] { return BuildEngravingText(); };
  SetEngravingDialogHooks(engraving);
  // The mill utility tile of a machine with a lathe side, put back after every machine change
  // at the end of the mill row of the CAM palette's custom tiles.
  MachineChangeHooks machine = GetMachineChangeHooks();
  machine.insertMillUtilityTile = []() -> int32_t {
    const int32_t index = CamPalInsertCustomProc(kCamPalMillRow, CamPalGetCustomProcCount(kCamPalMillRow),
                                                 kMillUtilityTileName, MillUtilityTileCallback, nullptr, 1);
    if (index >= 0) {
      SetMillUtilityTileBitmap();
      if (const auto update = GetTileListHooks().updateCAMPaletteItems) update();
    }
    return index;
  };
  machine.removeMillUtilityTile = [](int32_t n) { CamPalDeleteCustomProc(kCamPalMillRow, n); };
  SetMachineChangeHooks(machine);
  // The window's picture buttons follow the stored writing direction and line order.
  WindowHelperHooks helpers = GetWindowHelperHooks();
  helpers.engravingFontKind = [] {
    EngravingParams p{};
    return GetStoredEngravingRecord(&p) ? p.direction : int32_t(0);
  };
  helpers.engravingFlag = [] {
    EngravingParams p{};
    return GetStoredEngravingRecord(&p) && p.lineOrder != 0;
  };
  SetWindowHelperHooks(helpers);
  // The dialogs tour opens the engraving window as the CAD palette's shape tool does.
  RegisterTourStep("EngravingDialog", [](int32_t) { ToggleEngravWindow(); });
  // Window 96 has no dialog object: its clicks and edits reach the one item handler.
  RegisterDialogItemHitHandler(kEngravingDialogWindow, [](EventRecord* e, int16_t, int16_t item) {
    EngravingItemHit(item, e ? int16_t(e->modifiers) : int16_t(0));
  });
}

bool OpenUtilityProcessDialog(int16_t process) {
  CloseWindowByNumber(int16_t(QSX::kUtilDialogWindow));
  if (!PrimaryModifierDown()) return QSX::ShowUtilDlog(process, PartUnitsInches()) == 0;
  // The dialog works on the current process.
  SetCurrentProcess(process);
  std::unique_ptr<UtilOpAccess> access = MakeUtilOpAccess(process, false);
  if (!access) {
    CloseWindowByNumber(int16_t(QSX::kUtilDialogWindow));
    OK_Alert(911, 80);
    return false;
  }
  return OpenUtilDlog(std::move(access), process) != nullptr;
}
