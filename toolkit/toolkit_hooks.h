#pragma once
// What the toolkit needs of the shell, the journal and the script player, which lie above it:
// one record that the shell fills at start-up. An unset member does the least: nothing is
// recorded, stored or told, and a query answers "no" (or the value given with the member).
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

#include <cstdint>

struct ToolkitHooks {
  // ---- the shell's windows
  void (*closeWindowByNumber)(int16_t window) = nullptr;  // the window closer, CanClose first
  void (*selectWindowSlot)(int16_t window, int16_t mode) = nullptr;
  Rect (*windowFullRect)(int16_t window, bool global) = nullptr;  // unset: the port rectangle
  void (*uncollapseWindow)(int16_t window) = nullptr;
  void (*alignWindowTo)(int16_t anchor, int16_t window, int16_t mode) = nullptr;
  // The picture id of a palette or dialog item (variant 0 normal, 1 pressed); unset: -1.
  int16_t (*paletteItemPictId)(int16_t window, int16_t item, int16_t variant) = nullptr;

  // ---- window objects (drag, grow, positions)
  void (*journalWindowMove)(int16_t window, Point where) = nullptr;
  void (*saveDialogPosition)(int16_t resId, int16_t window) = nullptr;
  void (*saveWindowPosition)(int16_t resId, int16_t window) = nullptr;
  void (*noteParkedWindowMoved)(int16_t window) = nullptr;
  // The collapsed flag of an open window (no grow box is drawn); unset: not collapsed.
  bool (*isWindowCollapsed)(int16_t window) = nullptr;
  // A scroll of a window's content is in progress over that rectangle (on before, off after).
  void (*scrollInProgress)(bool on, const Rect* r) = nullptr;
  // The repeat delay of a held button: delay -1 once, else the repeat; true when the user
  // interrupted (unset: never interrupted, no wait).
  bool (*repeatDelay)(int32_t repeat) = nullptr;
  // Balloon help or the tooltip of a picture control: true when help was shown for it.
  bool (*showControlHelp)(int16_t window, int16_t item, Point centre, const Rect* r) = nullptr;

  // ---- dialogs (modal runs, statistics)
  bool (*isJournalRecording)() = nullptr;
  void (*recordJournalEvent)(const EventRecord* event) = nullptr;
  bool (*isScript)() = nullptr;
  // The script's next event for a modal loop; false when it has none now.
  bool (*scriptEvent)(EventRecord* event) = nullptr;
  void (*usageStatistic)(const char* what, const char* text) = nullptr;  // "Open Dialog", id
  // The filter a modal run passes to ModalDialog while a journal records or a script plays: it
  // records each event and never handles one (the script's events reach the loop through the
  // dialog manager's modal event source). Unset: no filter.
  ModalFilterProcPtr journalScriptEventFilter = nullptr;

  // ---- items and values
  // Diameter display: on while the open part is a lathe part showing diameters; the radius
  // override is the part's radius-values flag. Unset: off, and no override.
  bool (*diameterDisplay)() = nullptr;
  bool (*radiusOverride)() = nullptr;
  // The calculator reading of a numeric item's text into *value; false when the text is no
  // expression. Unset: the text is read with ParseNumberText.
  bool (*evaluateItemText)(int16_t window, int16_t item, double* value) = nullptr;
  // Tells the user why the value of an edit item was refused (the help balloon of the item);
  // unset: nothing is shown (the text is still selected and the check still fails).
  void (*editValueRejected)(int16_t window, int16_t item, int32_t checkCode, const char* message) = nullptr;

  // ---- slots and pictures
  // The window registry's UnparkIfParked: a parked window back from the park area. Unset: no
  // window is ever parked.
  void (*unparkIfParked)(int16_t window) = nullptr;
  // Whether the prompt window (30) may be brought forward: menu 12's second prompt option.
  // Unset: it is not.
  bool (*promptWindowSelectable)() = nullptr;
  // The open "images.rsc" and option (.OPT) files for the picture lookup. Unset: not open.
  int16_t (*imagesFile)() = nullptr;
  int16_t (*optionFile)() = nullptr;

  // ---- pop-up tracking
  // While a script plays: when the script's next line chooses for this pop-up item, true with
  // its entry (0: keep the selection); false, with that line played, for another item. Unset:
  // the script never chooses.
  bool (*scriptPopUpChoice)(int16_t item, int16_t* entry) = nullptr;
  // A pop-up choice for the journal (0 when nothing was chosen); it writes only while a journal
  // records. Unset: nothing is written.
  void (*journalPopUpChoice)(int16_t window, int16_t item, int16_t entry) = nullptr;
  // The plug-ins' items of a pop-up's menu: appended below a separator before the menu pops up,
  // and a choice among them handed over after it closed (true: taken, the pop-up counts as closed
  // without a choice). Unset: no plug-in item is added.
  void (*appendCustomMenuItems)(MenuHandle menu, int32_t menuId) = nullptr;
  bool (*dispatchCustomMenuChoice)(int32_t menuId, int32_t chosenItem) = nullptr;

  // ---- tab order and trace

  // ---- window frames
  // The oval window's renderer condition: OpenGL drawing is selected and the renderer's
  // window-shape flag is set. Unset: never.
  bool (*rendererShapesWindows)() = nullptr;

  // ---- splitter bars
  // After a bar laid its panes out: the OpenGL renderer's attached plug-in is told (the get-info
  // call with 8197 and 5). Unset: no plug-in is told.
  void (*splitterLayoutDone)(int32_t code, int32_t value) = nullptr;

  // ---- window registry and layout
  // Collapses a window to its title bar (width: the collapsed width, -1 the window's own) or
  // expands a collapsed one. Unset: nothing changes.
  void (*toggleCollapseWindow)(int16_t window, int16_t width) = nullptr;
  // The close a close command uses (palettes and fixed windows stay open). Unset: nothing closes.
  void (*closeFrontWindow)(int16_t window) = nullptr;
  // The number of bodies in the solid database. Unset: 0.
  int32_t (*bodyCount)() = nullptr;
  // The ideal rectangle (global) of the solid list windows 115 and 127; false when there is none
  // (unset: none). Their scroll bars re-placed after a zoom (list 0 also refreshes); unset: not.
  bool (*solidListIdealRect)(int16_t window, Rect* r) = nullptr;
  void (*placeSolidListScrollBars)(int16_t window, int16_t list) = nullptr;
};

void SetToolkitHooks(const ToolkitHooks& hooks);
const ToolkitHooks& GetToolkitHooks();
