#pragma once
// The geometry window's side of the hole features: the hole tables' visibility rules read the
// display toolbar's items 6 (solids) and 23 (hole features) through this; every pass ends with
// the visible hole features drawn, and a pick finds them by their axes.
void InstallHoleFeatureDisplay();
