#pragma once
// TABS items: a strip of tabs (numbered from 1) across the top of the item's area. The area is
// the item's rectangle, stored at the first measure; the tabs lie side by side, each the tab
// width plus the end piece (picture 161) wide, and only points above area top + tab height are
// in the strip.
//
// Item operations take (window number, item number) first; on an item that is not a TABS item
// they do nothing.
#include "platform/quickdraw.h"

#include <cstdint>

// Fills the area when it is still all zero and, outside native mode, the tab width and height
// when the width is still unmeasured (negative): the widest label (at least 30) plus 4, but the
// area's width less 30 when that plus 30 reaches the area's width; the height of picture 162.
// A missing label list is logged once, at that measure.
void TKMeasureTabs(int16_t window, int16_t item);
// True when the label list 'STR#' strId is in the files the labels are read from (the branch
// override file, then the language file).
bool TKHasTabLabels(int16_t strId);

int16_t TKGetSelectedTab(int16_t window, int16_t item);  // 0 for no TABS item
// Erases the strip (its top, tab height + 2 high), stores the selection and draws the strip
// again (TKRedrawTabs); the port, pen and foreground colour are kept.
void TKSetSelectedTab(int16_t window, int16_t item, int16_t tab);

// The first enabled tab whose rectangle holds a point in dialog coordinates; -1 for none and for
// a point at or below area top + tab height.
int16_t TKHitTab(int16_t window, int16_t item, Point pt);

// A click at a global point: chosen is 0 unless an enabled tab other than the selected one is
// under a point above the strip's tab height; that tab becomes selected and is chosen. current
// is the selected tab when the point is in the strip (left alone otherwise).
void TKTrackTabs(int16_t window, int16_t item, Point globalPt, int16_t* current, int16_t* chosen);
