#pragma once
// The geometry window's own click, after every other consumer of window 9 has passed on it:
// the entity under the cursor is picked and, by the click's flags, selected or deselected,
// taken as a solid, face or edge into the solid selection, given a context menu, or only
// returned (interrogation, a field that waits for an entity); every palette that follows the
// selection is refreshed afterwards.
//
// The layers this click reaches that live elsewhere (the utility markers, the solid layer's
// context and face handling, the process and solid dialogs, the tab-order editor, the
// mouse-position palette) are reached through GeoClickHooks; an empty hook does nothing and
// answers the neutral value beside it.
#include "geometry/georef.h"
#include "platform/events.h"
#include "platform/quickdraw.h"

#include <cstdint>

// The kinds a click wants: points, lines, circles, curves and hole features; toolpaths too
// with the CAM palette open for a query or context click; solid faces and edges with solids.
inline constexpr uint32_t kGeoClickKinds = 0x100F;
inline constexpr uint32_t kGeoClickToolpathKinds = 0x140F;
inline constexpr uint32_t kGeoClickSolidKinds = 0xF0;
// The construction palette's candidate-pick state and its window.
inline constexpr int32_t kCandidatePickState = 34;
inline constexpr int16_t kCandidateWindow = 15;
// The interrogation windows a click on nothing closes.
inline constexpr int16_t kInterrogationWindowA = 218;
inline constexpr int16_t kInterrogationWindowB = 219;

struct GeoClickFlags {
  bool extend = false;    // keep the selection and add to it (shift-click)
  bool second = false;    // the second selection flag (chains, face attributes)
  bool query = false;     // pick without changing the selection
  bool markers = false;   // meant for the utility markers
  bool context = false;   // open the picked entity's context menu
  bool solids = false;    // solid faces and edges may be picked
  bool pickOnly = false;  // return the pick, change nothing
  bool select = false;    // update the selection with the pick
};

struct GeoClickHooks {
  bool (*camPaletteOpen)() = nullptr;  // empty: window 2 is open
  // The utility markers: whether they apply, whether shapes exist, the marker pick; the
  // shape display invalidated.
  bool (*utilityMarkersApply)() = nullptr;
  bool (*markerShapesExist)() = nullptr;
  void (*markerPick)(Point local) = nullptr;
  void (*invalidateMarkerShapes)() = nullptr;
  // The selected-shape list exists with its marker record active (keeps windows 218 and 219).
  bool (*selectedShapesActive)() = nullptr;
  void (*rebuildSelectedShapes)(Point local) = nullptr;
  // The chain markers' first look at a mouse-down (not while the keyboard mode is on), and the
  // arrows and circles round the start-entity marker when nothing else took the click; true when
  // taken.
  bool (*markerMouseDown)(Point local, bool doubleClick, bool contextClick) = nullptr;
  bool (*markerChoiceClick)(Point local) = nullptr;
  // The pick listeners of the window layer (told unless extend).
  void (*pickListeners)(const GeoRef& ref, bool extend) = nullptr;
  // The solid layer's context handling at the click: of a whole solid or one of its edges (edge 0
  // for the solid), and of a face. WireGeoClick fills them with the solid and edge menus.
  void (*solidContext)(const GeoRef& solid, int32_t edge, Point local) = nullptr;
  void (*faceContext)(const GeoRef& solid, int32_t face, Point local) = nullptr;
  // The face-attribute layer: it takes a face picked with the second flag, and while its
  // picking is on it keeps the solid selection of a plain click.
  void (*faceAttributePick)(const GeoRef& solid, int32_t face) = nullptr;
  bool (*faceAttributeKeepsSelection)() = nullptr;
  // A toolpath element (operation, element) turned into a geometry reference; empty: none.
  GeoRef (*toolpathElementRef)(int32_t op, int32_t element) = nullptr;
  // The context menu of window 9 at the global point; empty: the program's context menu.
  void (*contextMenu)(Point global) = nullptr;
  // Every hole-feature selection cleared.
  void (*clearHoleSelection)() = nullptr;
  // The refreshes that belong to other windows: the solid palette, the transform palette's
  // do-it button, the process dialog's items, the blending and sweep dialogs, the solid
  // attribute panel, the tab-order editor and the mouse-position palette.
  void (*refreshSolidPalette)() = nullptr;
  void (*refreshTransformDoIt)() = nullptr;
  void (*refreshProcessDialog)() = nullptr;
  void (*refreshBlendSweepDialogs)() = nullptr;
  void (*refreshSolidAttributes)() = nullptr;
  void (*tabOrderPicked)(const GeoRef& ref) = nullptr;
  void (*mousePositionPicked)(const GeoRef& ref, Point local) = nullptr;
  // The shape spreadsheet's look at a selecting pick of geometry (its row shown; with
  // wholeShape, a double click, the entity's shape taken into the sheet).
  void (*sheetPick)(const GeoRef& ref, bool wholeShape) = nullptr;
};
void SetGeoClickHooks(const GeoClickHooks& hooks);
const GeoClickHooks& GetGeoClickHooks();

// The click at the packed local point (h high, v low). out is set to the pick (none when
// nothing was picked), subId (may be null) to the face, edge or wire id of a solid pick, else 0.
// True when something was picked.
bool GeoWindowClick(GeoRef* out, int32_t* subId, uint32_t packedPoint, const GeoClickFlags& flags);

// The selection follows a pick: in the candidate state the target selection, otherwise the
// geometry selection (with the CAM palette open, by the current selection mode).
void SelectPickedGeo(const GeoRef& ref, bool picked, bool extend, bool second, uint32_t packedPoint);
// The solid selection follows a pick of a solid (subId 0) or one of its faces.
void SelectPickedSolid(const GeoRef& solid, int32_t subId, uint32_t packedPoint, bool extend, bool second,
                       bool context);

// The control-click of window 9 at the local point: the click with the context flag (extend
// from shift), so that the picked entity's menu opens while picking of its kind is on and a
// solid, face or edge gets the solid layer's menus; after a face's menu the face is handed to
// the face pick mode the menu chose (SelectFacesByRule), placed on (PlaceSolidOnFace) or
// selected alone. True when something was picked (the click is then used, menu or not).
bool GeoContextClick(Point local, bool extend);

// Window 9's handler at the entity-pick step: the event's modifiers give the flags (the primary
// modifier extends, the secondary is the second flag, option alone queries); a query or a pick
// while a palette tool is active goes on to the tool or the waiting field; a query on no entity
// gives its position to the front window's focused field when that takes positions
// (DeliverPositionPick; the click then counts as handled). Control-clicks are left to the
// context-menu routing. A double click on a solid edge selects it with its chain.
bool GeoEntityClick(EventRecord* event, int16_t windowNumber);

// The entity under the local point of the geometry window, picked as a click picks (the
// configured aperture; points, lines, circles, curves and hole features, tool paths too while the
// CAM palette is open; each kind only while its picking is shown), the entity picked before kept
// while it is still there. With showMenu the geometry window's context menu opens at the point
// for that entity. True when something was picked; nothing opens otherwise.
bool PickWithContextMenu(Point local, bool showMenu);

// The keyboard's context-menu keys: the Menu key, and F10 with shift (the function-key character
// with its key code).
inline constexpr uint8_t kFunctionKeyChar = 0x10, kMenuKeyCode = 0x6E, kF10KeyCode = 0x6D;
bool IsContextMenuKey(const EventRecord& event);
// A context-menu key with the mouse over the geometry window's content: the context menu of the
// entity under the mouse (PickWithContextMenu). False, and nothing done, when the mouse is not
// over the content of an open, shown window 9; true otherwise, picked or not.
bool ContextMenuAtMouse();

// A point of the geometry window's content in screen coordinates (where its menus open); the
// point as it is while the window is not there.
Point GeoWindowToGlobal(Point local);

// Registers GeoEntityClick at window 9's entity-pick step; before the context menus' wiring.
void WireGeoClick();
