#pragma once
// The window events after the event loop has found the window and the part under the mouse:
// clicks in a window's content, drags of its title bar, the size box, updates and activations.
//
// One dispatcher for each (DoContentClick, DoDragWindow, DoGrowWindow, DoUpdate, DoActivate).
// What a window does with its own clicks, content and size box is registered by the window's
// owner under its window number; the dispatcher decides when a window gets them (in front or
// brought forward first, the geometry window's consumers in their fixed order).
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

// ---- Registries ---------------------------------------------------------------------------------
// A click handler answers true when it took the click (nothing after it sees it).
using ContentClickHandler = bool (*)(EventRecord* event, int16_t windowNumber);
// Handlers under this number see the click of every window before the window's own handlers and
// before the window is brought forward (the context menus).
constexpr int16_t kEveryWindowClick = -1;

// The geometry window's consumers in the order a click is offered to them; several may share a
// step, in the order they were registered.
enum GeoClickStep : int16_t {
  kGeoClickFirst = 0,           // looks at every click and takes none (the pick memory's reset)
  kGeoClickCutPartDrag = 1,     // the view drag while the cut part is rendered
  kGeoClickManipulator = 2,     // the drag manipulator (the free-hand gizmo)
  kGeoClickAreaSelection = 3,
  kGeoClickPickingDialogs = 4,  // blending and sweep dialogs, the utility-marker module
  kGeoClickPreSelection = 5,    // the pre-selection highlight, then the interaction tool
  kGeoClickAnnotPlacement = 6,  // the annotation palette's placement and its texts
  kGeoClickMarkers = 7,         // profile markers, profiler depth, the CS axes, selection drag
  kGeoClickToolSet = 8,
  kGeoClickTrackDrag = 9,       // TrackContentDrag, the view drag, the profiler click
  kGeoClickTwoPoint = 10,       // tool states 3 and 15
  kGeoClickEntityPick = 11,     // the entity pick and its context menu
  kGeoClickDimensions = 12,     // a dimension grabbed by its part
};

// Registers a click handler of a window (or of every window); the same handler twice for one
// window is kept once. For window 9, step orders the handlers; other windows keep the order of
// registration.
void RegisterContentClickHandler(int16_t windowNumber, ContentClickHandler handler,
                                 int16_t step = kGeoClickEntityPick);
void UnregisterContentClickHandler(int16_t windowNumber, ContentClickHandler handler);
// The handlers of that window in order until one takes the click; true when one did.
bool RunContentClickHandlers(EventRecord* event, int16_t windowNumber);

// A window's content drawer, called between BeginUpdate and EndUpdate (afterUpdate: after
// EndUpdate, for the viewports, which draw their whole view). True when it drew.
using WindowContentDrawer = bool (*)(WindowPtr window, int16_t windowNumber);
void RegisterWindowContentDrawer(int16_t windowNumber, WindowContentDrawer drawer, bool afterUpdate = false);
// A window's own resizing (the tile lists' sizing edges): true when it took the press.
using WindowGrowHandler = bool (*)(WindowPtr window, int16_t windowNumber, Point where);
void RegisterWindowGrowHandler(int16_t windowNumber, WindowGrowHandler handler);
// Every registration gone (tests).
void ClearWindowClickRegistries();

// What other subsystems answer; an empty hook gives the neutral answer beside it.
struct WindowClickHooks {
  bool (*pickingKeepsFocus)() = nullptr;         // the picking layer keeps the focus; empty: no
  bool (*utilityMarkersOpen)() = nullptr;        // the utility-marker module's window; empty: no
  void (*commitMaterialEditor)() = nullptr;      // window 46's edits; empty: nothing
  bool (*isInchPart)() = nullptr;                // empty: the open part's own unit flag
  int16_t (*cadPaletteDlogId)() = nullptr;       // window 10's DLOG; empty: 4
  void (*contextMenu)(Point where, int16_t windowNumber) = nullptr;  // a control-click on a title
  void (*textListHighlight)(int16_t windowNumber, bool on) = nullptr;  // windows 53 to 55
  void (*tooltipsActivated)(int16_t windowNumber) = nullptr;
  // The prompt palettes re-placed after a move in native mode (windows 10, 11, 13).
  void (*placePromptPalette)(int16_t windowNumber) = nullptr;
  // Wizard pages: every activation is told to the wizards, so that a page refreshes its lists.
  void (*wizardWindowActivated)(int16_t windowNumber) = nullptr;
  // The hole wizard's build page (window 181, when open) brings its items that follow the
  // process and operation selections up to date after every click in the operation or process
  // list and after every drop on a process row; empty: nothing.
  void (*refreshBuildPage)() = nullptr;
  // The path display layer's redraw-after-move flag: a moved window is then drawn again whole;
  // empty: off.
  bool (*pathRedrawAfterMove)() = nullptr;
};
void SetWindowClickHooks(const WindowClickHooks& hooks);
const WindowClickHooks& GetWindowClickHooks();

// ---- Dispatchers ---------------------------------------------------------------------------------
void DoContentClick(EventRecord* event, int16_t windowNumber);
void DoDragWindow(EventRecord* event, int16_t windowNumber);
void DoGrowWindow(EventRecord* event, int16_t windowNumber);
// The forms without an event (a plain press at the point, now).
void DoDragWindow(WindowPtr window, int16_t windowNumber, Point where);
void DoGrowWindow(WindowPtr window, int16_t windowNumber, Point where);
// Window updates: the window's bracket, BeginUpdate, its content, EndUpdate, the bracket. A window
// outside the table only has its update region emptied, so it never reports it again.
void DoUpdate(WindowPtr window);
void DrawWindowContent(WindowPtr window);
void DoActivate(WindowPtr window);
// Windows whose clicks do not make them the work window: the main window, the palettes and the
// picture windows beside them (the list command palette's delete button acts on the work window).
bool KeepsFrontWorkWindow(int16_t windowNumber);
// The front window becomes the front work window; a construction palette in front is selected
// again, anything else gives the geometry window the work and window 8 the front.
void ActivateFrontWindow();

// Whether the click is the second of a double click (within the double-click time and two
// pixels of the click before it); a replayed click keeps the answer of its first delivery.
bool IsDoubleClick(const EventRecord& event);
void ForgetLastClick();

// ---- Positions -----------------------------------------------------------------------------------
// Stores the window's bounds in its resource (the table of DLOG and WIND ids by window number),
// then lets the windows attached to it follow.
void SaveWindowPosition(int16_t windowNumber);
// The DLOG a window stores its bounds in: 0 for none (a metric part's window 23, windows
// without an entry).
int16_t WindowPositionDlog(int16_t windowNumber);
// Moves the stored rectangle of DLOG b, keeping its size, to the top-left corner of DLOG a's (as
// AlignWindowTo places the windows).
void AlignStoredDialog(int16_t dlogA, int16_t dlogB);
// Palette snapping: a palette moved by a drag lands on the grid (off by default, grid 8).
void SetPaletteSnapping(bool on, int16_t grid);
bool IsPaletteSnapping();
// Moves the window to the nearest grid point of its global top-left; offset is the drag's move.
void SnapPalettePosition(int16_t windowNumber, Point offset);

// ---- Small operations ---------------------------------------------------------------------------
// The size box of the open, not collapsed list windows 7, 86, 115 and 127.
void DrawListGrowIcon(int16_t windowNumber);
// Window 10 only: its prompt window (11), else 99, else 45, is selected.
void BringPromptForward(int16_t windowNumber);
// While the button is down: the event-kind callbacks 3 with every new point, 4 after a move.
// False when the first kind-3 call answers 0 (the drag is cancelled) or the button was already up.
bool TrackContentDrag(int16_t windowNumber, EventRecord* event);
void FrameConstructionItem(int16_t current);
void UpdatePromptOKItems();
void CloseTransformWindows();
// With CAD palette tool kind 4, the palette item of the closing window is released.
void ReleaseToolKind4Item(int16_t closingWindow);

// The tile-drag flag: set by a click that brings a window forward, cleared by a double click in
// a native subclassed window (the tile drag reads it).
uint8_t GetTileDragFlag();
void SetTileDragFlag(uint8_t on);

// The window under the last FindWindowNumber that was not in the window table (null when the
// last one was), for the idle pass's diagnostic.
WindowPtr LastWindowOutsideTable();
void NoteWindowOutsideTable(WindowPtr window);

// The click the tile lists take (windows 3, 4 and 5): the row under the point is selected, the
// primary modifier extends and the secondary toggles. True when a row or a row region took it.
bool TileListContentClick(EventRecord* event, int16_t windowNumber);

// Installs the dispatchers' own handlers (the tile lists); after the window owners' wiring.
void WireWindowClicks();
