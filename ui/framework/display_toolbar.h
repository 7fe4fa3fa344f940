#pragma once
// The display-options toolbar (window 121, dialog 13098), docked under the menu bar between
// window 4 on the left and the actions palette (window 2) on the right. Its picture switches
// choose what the geometry window shows and what can be picked; items 7 and 9 are four-state
// buttons; item 1 is the progress strip, item 2 the status line over it and item 10 the STOP
// button. The switches are the toolbar's stored defaults (the 20-byte record 'EngV' 121
// "Toolbar.Eng" of the defaults file, document/defaults/dlog_records.h, shown and stored by the
// procedures registered for window 121), so the choices persist from one run to the next;
// every change is also written to the display options
// (display/geowindow/display_options.h), which the drawing code reads.
//
// What a click does beyond the toolbar goes through DisplayToolbarHooks, which the shell fills;
// an empty hook does nothing and answers false or 0.
#include <cstdint>

#include "platform/events.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kToolbarWindow = 121;
constexpr int16_t kToolbarDialog = 13098;
constexpr int16_t kToolbarItems = 23;
constexpr int16_t kToolbarProgressItem = 1;
constexpr int16_t kToolbarStatusItem = 2;
constexpr int16_t kToolbarStopItem = 10;
// Pictures: a disabled item shows 31300, any other 31300 + its number, the pressed look + 100.
constexpr int16_t kToolbarPictBase = 31300;
constexpr int16_t kProgressStripPict = 10506;
constexpr int16_t kProgressEndPict = 10505;
// Below this width the switches that do not fit before the STOP button take a second row.
constexpr int16_t kToolbarTwoRowWidth = 640;

struct DisplayToolbarHooks {
  bool (*partOpen)() = nullptr;
  // The CAM palette's Do-It buttons and the palettes' delete button.
  void (*refreshDoItButtons)() = nullptr;
  void (*refreshDeleteButton)() = nullptr;
  // The geometry window after a change that shows or hides something: invalidated when the
  // viewport layout shows it, else refreshed. Empty: nothing is redrawn.
  void (*redrawGeoWindow)() = nullptr;
  // Item 6: the profiler's draw callback reinstalled and the hole data reloaded.
  void (*solidsShownChanged)() = nullptr;
  // Item 7: the machine simulation's solid style.
  void (*setSimSolidStyle)(int32_t state) = nullptr;
  // The check mark of a command of menu 4 (51 for item 8).
  void (*checkViewCommand)(int32_t command, bool on) = nullptr;
  void (*updateViewMenu)() = nullptr;
  // Item 11 off: the face and edge selection of the solid list and the blending dialog's.
  void (*clearFaceEdgeSelection)() = nullptr;
  // Item 14: annotation text editing ended before the display flag flips.
  void (*endAnnotationEditing)() = nullptr;
  // Item 15: the machine axis letters rewritten (UpdateAxisLabels 375).
  void (*updateAxisLabels)() = nullptr;
  bool (*useMachineAxisOption)() = nullptr;
  // Item 16: the profiler started (true) or stopped; its mode 1 to 3 chooses the picture.
  void (*switchProfiler)(bool on) = nullptr;
  int32_t (*profilerMode)() = nullptr;
  // Item 19: the pre-selection highlight; whether one is possible.
  void (*setPreSelection)(bool on) = nullptr;
  bool (*preSelectionPossible)() = nullptr;
  // Item 20: the multiple viewports switched on (true) or off.
  void (*switchViewports)(bool on) = nullptr;
  // Item 21: the user-attribute colour display; its mode 0, 1 or other chooses the picture.
  void (*switchAttributeColours)(bool on) = nullptr;
  int32_t (*attributeColourMode)() = nullptr;
  // Item 22: context help; the pointer mode sets the switch through SetDisplayBarItem22.
  bool (*contextHelpAvailable)() = nullptr;
  void (*startContextHelp)() = nullptr;
  // Item 23's display flag (ToggleDisplayBarItem23).
  void (*toggleItem23)() = nullptr;
  // Item 18 needs OpenGL drawing.
  bool (*openGLInUse)() = nullptr;
  // A shown viewport with its own setting 3 (geometry) or 5 (solids) keeps its selection.
  bool (*viewportKeepsSelection)(int32_t setting) = nullptr;
  // The sweep profiles' selection handles and the utility markers kept with the geometry
  // selection.
  void (*saveSweepSelections)() = nullptr;
  void (*restoreSweepSelections)() = nullptr;
  void (*saveMarkers)() = nullptr;
  void (*restoreMarkers)() = nullptr;
  // The STOP press's operation event; empty: event 38 with 900 to the operation callbacks.
  void (*stopEvent)() = nullptr;
  // Waits for the given ticks (the pressed STOP button, the end of a short progress run).
  void (*delayTicks)(int32_t ticks) = nullptr;
};
void SetDisplayToolbarHooks(const DisplayToolbarHooks& hooks);
const DisplayToolbarHooks& GetDisplayToolbarHooks();

class CToolbar : public CDlog {
 public:
  CToolbar();
  ~CToolbar() override;
  bool Click(EventRecord& event) override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
};

// Opens the toolbar in window 121 when it is not open: sized to the main screen's width less
// the widths of windows 4 and 2, placed at window 4's width, its items set up and shown. False
// when the dialog cannot be made.
bool OpenToolbar();
// The open toolbar sized to the main screen's width less the widths of windows 4 and 2 and `gap`
// pixels (its height kept) and moved under the menu bar at window 4's width. Nothing when it is
// not open.
void DockToolbar(int16_t gap);
bool IsToolbarOpen();
void InitToolbarItems();
// The enabling by the open part, the machine-axis option, context help, OpenGL and the
// pre-selection (start-up, part open and close, OpenGL choice).
void RefreshToolbarItems();
// The click on an item (also from the menus, the plug-in API and the Parts that turn items on).
void HandleDisplayBarItem(int16_t item);
int16_t GetToolbarItemPict(int16_t item);
// The toolbar's item values from and into its stored record, through ShowDlogDefaults and
// ChangedDefaults of window 121; ShowToolbarDefaults answers 0, or resNotFound when no record
// could be read or made. A block left by an earlier run in the toolbar's old per-item form is
// read into the record's layout first.
int32_t ShowToolbarDefaults();
void ChangedToolbarDefaults();

// Setters of other subsystems.
void ToggleDisplayBarItem5();
void TurnOnDisplayBarItem4();
void TurnOnDisplayBarItem6();
void TurnOnDisplayBarItem11();
void TurnOnDisplayBarItem14();
void TurnOnDisplayBarItem23();
void TurnOffDisplayBarItem15();
void SetDisplayBarItem19(bool on);
void SetDisplayBarItem22(bool on);
void SyncToolbarWithSelection();

// Selection keeping while geometry (item 5) or solids (items 6 and 7) are hidden.
void HideGeometrySelection();
void RestoreGeometrySelection();
void HideSolidSelection();
void RestoreSolidSelection();
void SaveSweepSelections();
void RestoreSweepSelections();
void DiscardSavedGeometrySelection();
void DiscardSavedSolidSelection();
bool HasSavedGeometrySelection();
bool HasSavedSolidSelection();

// ---- Status line, progress strip and STOP ---------------------------------------------------
// A point (global) on the STOP button: the button is drawn pressed for 5 ticks, the system
// beeps, the usage row "STOP Pressed" is recorded and operation event 38 is sent; true. False,
// with nothing done, for any other point or without the toolbar.
bool CheckToolbarStop(Point where);
// The parts of it that the stop poll of the services runs itself.
bool ToolbarStopContains(Point where);
void PressToolbarStop();
// At most 255 characters, trailing colons removed; nothing in silent mode, for no text or
// without the toolbar, and the same text again redraws nothing.
void SetToolbarMessage(const char* text);
// fraction 0 starts a run, (0, 1) advances the strip, 1 or more ends the run, below 0 shows the
// end picture at once.
void ShowToolbarProgress(const char* message, double fraction, bool clearMessage, bool noDelay);
// The start tick of the run (-1 after a long run ended with a beep) and the strip's drawn width.
int32_t ToolbarProgressStart();
int16_t ToolbarProgressWidth();
// 2 while the toolbar with its STOP button is up, else 0.
int16_t ToolbarViewBarMode();

// Fills the stop poll's, the progress display's and the status message's hooks from the
// toolbar.
void InstallToolbarServices();
// Forgets the toolbar's process state (the saved selections, the progress run); tests.
void ResetToolbarState();
