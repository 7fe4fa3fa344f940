#include "app/solids_wiring.h"

#include <cstring>

#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "app/event_pending.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/georef.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/build/solid_booleans.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "exchange/exchange_readers.h"
#include "exchange/exchange_writers.h"
#include "exchange/step/step_import.h"
#include "solids/build/solid_copies.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/exchange/body_database.h"
#include "solids/exchange/export_command.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_progress.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialog_items.h"
#include "platform/window_slots.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/body_bag.h"

namespace {
void (*gNextMenuCommand)(const char*, int32_t) = nullptr;
// File command 11, by its name; every other named command goes on down the chain.
void ImportMenuCommand(const char* name, int32_t command) {
  if (name && std::strcmp(name, "ImportFile") == 0) {
    DoImportCommand();
    return;
  }
  if (name && std::strcmp(name, "ExportFile") == 0) {  // File command 12
    DoExportCommand();
    return;
  }
  if (gNextMenuCommand) gNextMenuCommand(name, command);
}

// The status window of an import, entered in the window table while it is open.
void ImportProgressOpened(int16_t number, WindowPtr window, int16_t dialogId, int16_t resFile) {
  if (number < 0 || number >= kWindowCount) return;
  gWindowTable[number].window = window;
  gWindowTable[number].dialogId = dialogId;
  gWindowTable[number].resFile = resFile;
}
void ImportProgressClosed(int16_t number) {
  if (number < 0 || number >= kWindowCount) return;
  gWindowTable[number].window = nullptr;
  gWindowTable[number].dialogId = -1;
  gWindowTable[number].resFile = -1;
}

// Every window, visible or not, is drawn afresh: an import can touch what any of them shows.
void InvalidateAllWindows() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
    Rect bounds{};
    GetPortBounds(GetWindowPort(w), &bounds);
    InvalWindowRect(w, &bounds);
  }
}
}  // namespace

// The profiler's draw callback through the geometry window's list 0.
int32_t (*gProfilerDraw)() = nullptr;
int32_t ProfilerDrawTrampoline(void*) { return gProfilerDraw ? gProfilerDraw() : 0; }

void WireProfiler() {
  ProfilerDisplayHooks h;
  h.partOpen = IsGeoPartOpen;
  h.stockZRange = [](int32_t wp, int16_t cs, double* bottom, double* top) {
    CBox3d box;
    if (!GetWPStockBox(wp, cs, box) || box.IsEmpty()) return false;
    *bottom = box.min.z, *top = box.max.z;
    return true;
  };
  h.addDrawCallback = [](int32_t (*proc)()) {
    gProfilerDraw = proc;
    AddDrawCallback(0, ProfilerDrawTrampoline);
  };
  h.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  h.redrawGeoWindow = [] { RedrawGeoWindow(9, true, false); };
  // The viewports' display states are not kept yet: every view shows the profiles.
  h.anyViewShowsProfiles = [] { return true; };
  h.setButton = [](int16_t picture, bool value) {
    if (!SlotWindow(121)) return;
    TKSetItemPicture(121, 16, picture);
    TKSetItemValue(121, 16, value ? 1 : 0);
  };
  h.closeDepthDialog = [] {
    if (SlotWindow(334)) CloseSlot(334);
  };
  SetProfilerDisplayHooks(h);
  InstallProfiler();
  InstallProfileComputation();
}

void WireSolids() {
  // Foreign files: the Import command, their opening as new parts and the readers above solids.
  InstallExchangeReaders();
  InstallExchangeWriters();
  InstallStepImport();
  SetForeignFileOpener(OpenForeignFileAsNew);
  // The Open dialog lists the built-in import kinds and opens a chosen one through the importer.
  SetOpenDialogImportHooks({DescribeImportKindFilter, OpenFileOfKindAsNew});
  EventPendingHooks events = GetEventPendingHooks();
  if (events.menuCommand != ImportMenuCommand) gNextMenuCommand = events.menuCommand;
  events.menuCommand = ImportMenuCommand;
  SetEventPendingHooks(events);
  // An import into a part made for the file lets the window updates through before it reads.
  RegisterPartFlowStep("ProcessPendingUpdates", [] {
    ProcessPendingUpdates();
    return true;
  });
  // After the geometry window's own refresh; the feature colours have no display state yet.
  RegisterPartFlowStep("RefreshAfterImport", [] {
    InvalidateAllWindows();
    return true;
  });
  SetImportProgressWindowHooks({&ImportProgressOpened, &ImportProgressClosed});

  InstallBodyBag();
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.displayBarSolidsOn = IsDisplayBarItem6And7On;
  SetBodyBagViewHooks(bag);
  InstallSolidCopies();
  InstallBodyDatabaseCheck();
  SolidOpViewHooks view;
  view.drawSolid = [](int32_t solid, int32_t mode) {
    DrawGeoEntity(MakeGeoRef(solid, kGeoSolid), false, mode);
  };
  view.userInterruptEnabled = [] {
    // The window keeps the mode behind a setter only: read it by putting it back.
    const int32_t on = SetUserInterruptEnabled(0);
    SetUserInterruptEnabled(on);
    return on != 0;
  };
  SetSolidOpViewHooks(view);
  // The blend dialog: the solid table's status changes, the operations' marker clearing and the
  // undo states' markers reach it.
  InstallBlendDialog();
  WireProfiler();
  // A missing module is no reason to stop: the program runs without solids.
  RegisterAppStep("LoadSolidModeller", [] {
    LoadModellerLibrary();
    return true;
  });
  RegisterAppStep("InitSolids", [] {
    InitSolids();
    return true;
  });
  RegisterAppStep("ShutDownSolidModeller", [] {
    UnloadModeller();
    return true;
  });
  // The current selection of faces and edges lives for the whole run.
  RegisterAppStep("CreateSolidSelectList", [] {
    CreateSolidSelectList();
    return true;
  });
  RegisterAppStep("InitGraphicsPrefs", [] {
    InitGraphicsPrefs();
    return true;
  });
}
