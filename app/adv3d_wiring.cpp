#include "app/adv3d_wiring.h"

#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"

void WireAdv3DEngine() {
  Adv3DHostHooks hooks;
  hooks.closeWindow = CloseWindowByNumber;
  SetAdv3DHostHooks(hooks);
  // A missing or failing engine never ends start-up: the program runs on without it.
  RegisterAppStep("LoadAdvanced3DEngine", [] {
    LoadAdv3DModule();
    return true;
  });
  RegisterAppStep("UnloadAdvanced3DEngine", [] {
    UnloadAdv3DModule();
    return true;
  });
}
