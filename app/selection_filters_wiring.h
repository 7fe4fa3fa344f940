#pragma once
// The selection filters, the absolute moves and the debug dialog in the program: the Select and
// Deselect submenus' By Depth, By Comment and By Diameter Range items, the Geometry menu's
// Absolute Rotate and Absolute Translate, the transform palette's absolute radios, the
// Diagnostics menu's Debug Values item and the tour's absolute-move steps.
#include <cstdint>

void WireSelectionFilters();

// The Diagnostics menu's item that opens the debug dialog.
constexpr int16_t kDiagnosticsMenu = 138, kDebugValuesItem = 18;
