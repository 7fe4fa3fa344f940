#pragma once
// The item rules of the lathe drilling dialog (window 71) and the lathe threading dialog (70), the part option's effect on the lathe
// dialogs and the lathe tool values the lathe dialogs and the tool-dialog host ask for. The
// windows have no dialog class: the program's item-hit dispatch for class-less windows hands
// their hits to LatheDrillItemHit and LatheThreadItemHit.
#include <cstdint>

// Window 71's item hits: the cycle radios and menu, the custom cycle's own dialog, the checks and
// radios whose rules show or enable other items. Items outside 1 to 75 are ignored.
void LatheDrillItemHit(int16_t item);
// Window 71's rules from the part option, check 74, radio 60 and the process tool's mill kind.
void RefreshLatheDrillItems();
// Window 70's (lathe threading) item hits and its rules: the part option's check 90 with the
// retract item 75, the depth radios' items and the profile source's items.
void LatheThreadItemHit(int16_t item);
void RefreshLatheThreadItems();

// Window 77's (roughing options) item hits, and the roughing window's items 36 and 38, which the
// record's level mode (+483) and turning-levels flag (+437) enable.
void LatheRoughOptionsItemHit(int16_t item);
void RefreshLatheRoughLevelItems();

// The clearance, peck and retract items of window 71 for a cycle, and the label texts.
void ApplyLatheDrillCycleRules(int32_t cycle);

// Window 69's (lathe roughing) item hits and its rules: the cut side's position items, the
// pattern shift, check 69's options, the hole diagram's presentation and the groove tool's
// finish items; fromFocus: the rules run for a radio of the pattern shift, which keeps the text
// selected by the cut side.
void LatheRoughItemHit(int16_t item);
void RefreshLatheRoughItems(bool fromFocus);
// The rules E, L, N and the level items as the window opens: items are shown and enabled, no
// item is turned on or off and nothing is stored.
void ApplyLatheRoughRulesAtSetUp();
// The roughing method radios' items (24, 109 and 25).
void RefreshLatheRoughMethodItems();
// The lookup labels of check 49 in inch and metric parts.
void RefreshLatheRoughLabels();
// Items 79, 105, 107 and 108 by the record's options.
void RefreshLatheRoughOptionItems();
// The part's automatic clearances changed: the first open window of 69, 70 and 71 drops its
// automatic check when the part no longer offers it and runs its rules again.
void RefreshLatheDialogsForPartOption();
// The material database switch of the lathe windows (69 item 50, 70 item 76, 71 item 54).
void ToggleLatheMaterialSwitch(int16_t window, int16_t item);
// The diagram of windows 69 (item 23) and 70 (item 28): in native mode a background picture
// behind the window's other items, otherwise a picture switch.
void PresentLatheDialogPicture(int16_t window, int16_t item);
