#include "app/solids_wiring.h"

#include "app/startup_hooks.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/georef.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_copies.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/body_bag.h"

void WireSolids() {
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
