#pragma once
// Deleting the selected geometry entities and solids of the current workgroup as one undoable
// step: the Delete command with the geometry window as the front work window, the Edit menu's
// Cut, and the contour comparison runs all delete through DeleteSelectedGeometry.
//
// Many entities must not redraw the screen one by one for long: while less than 120 ticks have
// passed since the deletion started, each deleted entity's screen area is invalidated on its
// own; after that the geometry window is repainted once at the end.
#include "geometry/georef.h"

#include <cstdint>

constexpr uint32_t kDeletionTickBudget = 120;

void DeleteSelectedGeometry();

// What the deletion reaches above the geometry store. An unset hook does the least: the tick
// clock is TickCount, an entity or a solid's box is invalidated through the geometry window,
// the repaint is RefreshGeoWindow, and no sweep dialog or solid palette is told. An open shape
// spreadsheet is emptied to one fresh row.
struct DeleteGeometryHooks {
  uint32_t (*tickCount)() = nullptr;
  void (*invalEntity)(const GeoRef& ref) = nullptr;
  void (*invalSolidBox)(int32_t solid) = nullptr;
  void (*repaintGeoWindow)() = nullptr;
  // The solid info text of the solid list is being edited: nothing is deleted.
  bool (*solidInfoEditing)() = nullptr;
  // The palettes that follow the selection (UpdateSelectionPalettes, UpdateCAMPaletteItems,
  // the solid palette state, the sweep dialogs' body lists, the solid list window).
  void (*refreshSelectionPalettes)() = nullptr;
  void (*refreshSolidListWindow)() = nullptr;
};
void SetDeleteGeometryHooks(const DeleteGeometryHooks& hooks);
const DeleteGeometryHooks& GetDeleteGeometryHooks();
