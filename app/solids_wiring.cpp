#include "app/solids_wiring.h"

#include <cstring>

#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/event_pending.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/georef.h"
#include "solids/build/solid_booleans.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "exchange/exchange_readers.h"
#include "exchange/step/step_import.h"
#include "solids/build/solid_copies.h"
#include "solids/exchange/import_command.h"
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
  if (gNextMenuCommand) gNextMenuCommand(name, command);
}
}  // namespace

void WireSolids() {
  // Foreign files: the Import command, their opening as new parts and the readers above solids.
  InstallExchangeReaders();
  InstallStepImport();
  SetForeignFileOpener(OpenForeignFileAsNew);
  EventPendingHooks events = GetEventPendingHooks();
  if (events.menuCommand != ImportMenuCommand) gNextMenuCommand = events.menuCommand;
  events.menuCommand = ImportMenuCommand;
  SetEventPendingHooks(events);
  // An import into a part made for the file lets the window updates through before it reads.
  RegisterPartFlowStep("ProcessPendingUpdates", [] {
    ProcessPendingUpdates();
    return true;
  });

  InstallBodyBag();
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.displayBarSolidsOn = IsDisplayBarItem6And7On;
  SetBodyBagViewHooks(bag);
  InstallSolidCopies();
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
