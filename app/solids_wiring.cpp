#include "app/solids_wiring.h"

#include "app/startup_hooks.h"
#include "display/geowindow/display_options.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/body_bag.h"

void WireSolids() {
  InstallBodyBag();
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.displayBarSolidsOn = IsDisplayBarItem6And7On;
  SetBodyBagViewHooks(bag);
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
