#pragma once
// The spline editor command and what it, the entity context menu and deletion ask of the
// layers above the geometry database: hole features, solids, the plug-in host, the application
// shell, the user-attribute manager, the text module and menu manager, the cursor-position
// palette and the utility markers. Those layers fill the hooks at start-up; an empty hook gives the neutral
// answer: nothing done, false, 0.
#include "geometry/georef.h"

#include <cstdint>

struct MenuInfo;
using GeoMenuHandle = MenuInfo**;

// A plug-in's info entry: (request, a, b) -> result.
using PlugInInfoEntry = int32_t (*)(int32_t request, int64_t a, int64_t b);

struct GeoCommandHooks {
  // The shell's join/unjoin command over the selection (JoinSelectionCommand).
  void (*joinSelectionCommand)() = nullptr;
  // Plug-in host: the info entry of a loaded plug-in found by its file name, null when none.
  PlugInInfoEntry (*findPlugInEntry)(const char* name) = nullptr;
  // Hole features: an info value, the commands of their context menu, deletion of the hole
  // features built on an entity (points and circles of the current workgroup, solids) and of one
  // hole feature (with its data reloaded).
  int32_t (*holeInfo)(int32_t hole, int32_t info) = nullptr;
  void (*activateHoleCS)(int32_t hole) = nullptr;
  void (*reverseHole)(int32_t hole) = nullptr;  // also updates the hole editor and processes
  void (*openCompoundHoleEditor)(int32_t hole) = nullptr;
  void (*removeHoleFeaturesOn)(const GeoRef& ref) = nullptr;
  void (*deleteHoleFeature)(int32_t hole) = nullptr;
  // Solids of the current solid group: status 3 (deleted) is set here; type 1 is stock.
  bool (*setSolidStatus)(int32_t solid, int32_t status) = nullptr;
  int32_t (*solidType)(int32_t solid) = nullptr;
  // Application shell: an interactive tool in progress; the CS change command available.
  bool (*interactiveToolInProgress)() = nullptr;
  bool (*csChangeAvailable)() = nullptr;
  // Utility markers: whether they apply, and their commands at a window point (form 1 or 2).
  bool (*utilMarkersApply)() = nullptr;
  void (*utilMarkerCommand)(int32_t form, int32_t point) = nullptr;
  // User-attribute manager: available; its attribute editor (workgroup -1: the selection).
  bool (*attrManagerAvailable)() = nullptr;
  void (*openAttrEditor)(int32_t wg, int32_t packedId, int32_t flags) = nullptr;
  // Text module and menu manager: add their items to the context menu and set the remaining
  // states; handle an item first (true: handled).
  void (*textModuleBuildMenu)(GeoMenuHandle menu) = nullptr;
  void (*menuManagerBuildMenu)(GeoMenuHandle menu) = nullptr;
  bool (*textModuleHandleItem)(int16_t item, GeoMenuHandle menu) = nullptr;
  bool (*menuManagerHandleItem)(int16_t item, GeoMenuHandle menu) = nullptr;
  // Cursor-position palette (window 150): open, refreshed after a deletion, opened or brought
  // forward.
  bool (*cursorPaletteOpen)() = nullptr;
  void (*refreshCursorPalette)() = nullptr;
  void (*showCursorPalette)() = nullptr;
};
void SetGeoCommandHooks(const GeoCommandHooks& hooks);
const GeoCommandHooks& GetGeoCommandHooks();

// The spline editor plug-in: present when "CurveShaper.so" is loaded; opening sends it
// request 4099 with the flag. False when it is not there.
constexpr char kSplineEditorModule[] = "CurveShaper.so";
constexpr int32_t kSplineEditorRequest = 4099;
bool SplineEditorPresent();
bool OpenSplineEditor(bool flag);
