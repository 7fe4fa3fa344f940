#include "display/geowindow/hole_display.h"

#include "display/geowindow/display_options.h"
#include "toolpaths/holes/hole_tables.h"

void InstallHoleFeatureDisplay() {
  HoleDisplayHooks hooks;
  hooks.solidsShown = &IsDisplayBarItem6On;
  hooks.holeFeaturesShown = &IsDisplayBarItem23On;
  SetHoleDisplayHooks(hooks);
}
