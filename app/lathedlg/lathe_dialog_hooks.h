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
