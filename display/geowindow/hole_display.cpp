#include "display/geowindow/hole_display.h"

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/hole_drawing.h"
#include "display/picking/hole_picks.h"
#include "toolpaths/holes/hole_tables.h"

namespace {
// The list the pass runs at its end, before its image goes to the window.
constexpr int32_t kPassEndList = 8;
}  // namespace

void InstallHoleFeatureDisplay() {
  HoleDisplayHooks hooks = GetHoleDisplayHooks();
  hooks.solidsShown = &IsDisplayBarItem6On;
  hooks.holeFeaturesShown = &IsDisplayBarItem23On;
  SetHoleDisplayHooks(hooks);
  if (!HasDrawCallback(kPassEndList, &DrawAllHoleFeatures)) AddDrawCallback(kPassEndList, &DrawAllHoleFeatures);
  InstallHoleFeaturePicks();
}
