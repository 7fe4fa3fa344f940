#pragma once
// Speeds and feeds in the process dialogs: the lookup buttons beside a dialog's speed and feed
// items, the machining calculator's Apply buttons (window 23, items 3 and 19) and the titles of
// its New and Edit buttons. The values come from the material database (the built-in cutting
// data or a plug-in's database) and are converted by tools/material/speeds_feeds.h.
#include <cstdint>
#include <string>

#include "platform/quickdraw.h"

#include "tools/material/material_edit.h"

constexpr int16_t kCalculatorWindow = 23;
constexpr int16_t kMaterialEditorWindow = 46;

// Writes the value into the speed item (or the feed item of kind 2 or 3) of the open dialog of
// the current process and tells the dialog the item changed, as a typed value would. Mill items
// are written only while the process tab window (132) is open, lathe items while their dialog
// is. Nothing for a kind the process's dialog has no item for.
void SetProcessSpeedItem(double rpm);
void SetProcessFeedItem(int32_t kind, double feed);

// The cutting-data row the calculator shows, or, while it is not up, the row of the remembered
// selection (by default the part's material, its best row for the current process): the row's
// text, its surface speed (characters 43 to 47) and its chip load (48 to 53), stored in inches,
// given in the part's units (metric: speed * 0.3048 m/min, chip load * 25.4 mm). False without
// an open material database or a row.
bool ReadCalculatorRecommendation(std::string* text, double* surfaceSpeed, double* chipLoad);
// The selection ReadCalculatorRecommendation reads while the calculator is not up: the window's
// list clicks remember theirs; Forget goes back to the part's material.
void RememberCalculatorSelection(const MaterialSelection& selection);
void ForgetCalculatorSelection();

// A process dialog's lookup button: the spindle speed or a feed that the material database
// recommends for the current process is written into its item. 1 when the item is a lookup
// button of the current process's dialog (whether or not a value could be had), else 0.
uint8_t HandleMaterialLookupItem(int16_t item);

// The calculator's Apply buttons: the spindle speed of the surface speed in item 13, and the
// feed of that speed and the chip load in item 16. Operation events 33 and 34 let a plug-in take
// the value (a record starting with the rpm or the feed); otherwise it is written into the open
// process dialog (the mill feed into both feed items of the dialog, thread milling's one).
void ApplyCalculatorSpeed();
void ApplyCalculatorFeed();

// The New and Edit buttons (items 1 and 2 of window 23) named for the selection level: texts
// 3 and 6 of string list 50 with a family selected, 2 and 5 with an alloy, 1 and 4 with a row;
// unchanged with nothing selected.
void SetCalculatorButtonTitles(const MaterialSelection& selection);

// What the calculator window needs of the material window's own lists and editor ("Cutting
// data"); unset members do nothing.
struct CalculatorWindowHooks {
  // Lists 7 and 9 refilled for the family or alloy chosen in list 5 or 7.
  void (*showMaterialSelection)(const MaterialSelection& selection) = nullptr;
  // Item 4: the action on the selected entry.
  void (*actOnSelection)(const MaterialSelection& selection) = nullptr;
  // The New button: the entry the selection's level asks for made in the database and the three
  // lists filled again with it selected; false when nothing was made.
  bool (*newMaterialEntry)(const MaterialSelection& selection) = nullptr;
  // The editor (window 46) filled from the selection, and its row committed.
  void (*fillMaterialEditor)(const MaterialSelection& selection, int16_t mode) = nullptr;
  void (*commitMaterialEditor)() = nullptr;
  // The editor rebuilt for the entry chosen in its pop-up 7 or 15 (from 0).
  void (*rebuildMaterialEditor)(int16_t item, int16_t entry, const MaterialSelection& selection) = nullptr;
  void (*markMaterialDBChanged)() = nullptr;
  void (*updateDeleteButton)() = nullptr;  // the shell's delete button
};
void SetCalculatorWindowHooks(const CalculatorWindowHooks& hooks);

// The selection the calculator's lists hold (families in list 5, alloys in 7, rows in 9).
MaterialSelection CalculatorSelection();

// A hit on an item of the calculator window (23): New makes the entry for the selection and
// opens the editor on it (a beep, and no editor, when it cannot be made), Edit opens the editor
// on the selection, the Apply buttons write the speed (3) and the feed (19) into the open process
// dialog, the list clicks (5, 7, 9) choose the family, alloy and row (a double click acts as
// New). Nothing, with an alert, while no material database is open. `click` is global.
void HandleCalculatorItem(int16_t item, Point click);
// The material editor (window 46, dialog 29) for a new entry (mode 1) or the selected one (2):
// brought to the front when open, else opened and filled from the selection; titled for the
// mode and the selection level.
void OpenMaterialEditor(int16_t mode);
// A hit on an item of the editor: only its pop-ups 7 and 15 act.
void HandleMaterialEditorItem(int16_t item);

// ---- The calculator's display of a cutting-data row (window 23) ----
//
// The entry of string list 5 that labels the feed item (17) for a row's class (its operation
// kind, 0 to 11). The row's feed is a chip load per tooth for the milling classes and a feed per
// revolution for the others, as the row list marks them: on a mill part the classes the other
// units serve (MaterialClassUsesAltUnits) are per tooth; a lathe part feeds per revolution but
// for the milling classes 3, 4 and 5 (cut with live tools). Entries 14 and 15 give the inch
// labels (per tooth, per revolution), 19 and 32 the metric ones.
int16_t CalculatorFeedLabelEntry(int32_t classCode);
// Items 20 and 21 hidden, item 14 labelled text 17 (inch part) or 18 (metric part) of string
// list 5 and item 17 with the feed label of the class.
void ShowMaterialUnits(int32_t classCode);
// One row of the cutting data, as its record's text: the units of its class (the decimal text at
// character 22), item 22 the units text in mode 2 (empty otherwise). While a process dialog that
// takes speeds is open (a lathe part's 69, 70 or 71, or 131 with live tooling; a mill part's 131)
// or the current process's custom operation answers event 35 with 1, its surface speed and chip
// load go into items 13 and 16 in the part's units (metric: * 0.3048 and * 25.4), the chip load
// with 5 decimals.
void ShowMaterialRow(const std::string& rowText, const std::string& unitsText, int16_t mode);
// The row the calculator's lists select (an alloy without a chosen row shows its first row; a
// family without a chosen alloy its first alloy's), with the row's comment as units text at the
// row level; the editor (window 46) is filled again when it is open. False, nothing shown, with
// no database or no such row.
bool ShowSelectedCuttingRow();
// The material editor's title (window 46): text 3 (mode 1, new) or 6 (mode 2, edit) of string
// list 50 at the family level, one less at the alloy level, two less at the row level; nothing
// with nothing selected or the editor closed.
void SetCalculatorTitle(int16_t mode);
// Item 24 shows the chosen alloy's note while list 7 has a selection, and is hidden otherwise.
void ShowMaterialSelection();

// ---- The calculator's lists and its material editor (windows 23 and 46) ----
//
// The family list (5) holds the database's families, the alloy list (7) the alloys of a family,
// the row list (9) one blank cell per row of an alloy, drawn by its list definition from the
// alloy's rows, which the list keeps as its user handle. Each fill clears the list's selection;
// nothing while window 23 is not open.
void FillFamilyList();
void FillAlloyList(int16_t family);
void FillRowList(int16_t family, int16_t alloy);
// The lists below a choice: a family chosen (or none, which selects family 0) fills the alloy
// list and empties the row list; an alloy chosen fills the row list.
void ShowMaterialLists(const MaterialSelection& selection);
// The editor's items from the selected family, alloy and row (the default entry's names and row
// for what is not selected) with the row's comment, laid out for the selection level; the edit
// is pending from then on.
void FillMaterialEditor(const MaterialSelection& selection);
// The editor's values go into the database when an edit is pending (the selected row replaced,
// else the alloy or the family renamed); the lists are filled again with the changed entry
// selected and shown. False when nothing was changed.
bool CommitMaterialEditor();
// The three lists filled for a selection, each selecting its entry of it, with the buttons'
// titles, the alloy's note and the selected row shown; the selection is remembered.
void ShowCalculatorSelection(const MaterialSelection& selection);
// The editor laid out again after a choice in its kind pop-up (7: `entry` the kind) or its tool
// material pop-up (15: the kind stays), for the selection level.
void RebuildMaterialEditor(int16_t item, int16_t entry, const MaterialSelection& selection);

// The calculator's items as the toolkit keeps them, once dialog 28 is open in window 23: the
// edit font of font record 7, the text buttons 1 to 4 and 19, the surface speed (13) and chip
// load (16) as numbers, the alloy comment (24) as text, the diameter (28) as a number, the
// family, alloy and row lists (5, 7, 9; the rows drawn by list definition 2), the strips above
// them (6, 8, 10) and the database's own item (27) as generic items, the labels and the frame.
// False when window 23 is not open.
bool SetUpMaterialWindow();
// The editor's items, once dialog 29 is open in window 46: names, hardness, label and comment as
// texts (1, 4, 9, 12, 33), depth, diameter, speed and chip load as numbers (18, 21, 24, 27),
// the kind and tool-material pop-ups (7 of menu 17, 15 of menu 35), the labels and the frame;
// in a metric part the speed and chip-load units are texts 18 and 19 of string list 5. False
// when window 46 is not open.
bool SetUpMaterialEditor();
