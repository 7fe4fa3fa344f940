#pragma once
// Speeds and feeds in the process dialogs: the lookup buttons beside a dialog's speed and feed
// items, the machining calculator's Apply buttons (window 23, items 3 and 19) and the titles of
// its New and Edit buttons. The values come from the material database (the built-in cutting
// data or a plug-in's database) and are converted by tools/material/speeds_feeds.h.
#include <cstdint>
#include <string>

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
