#pragma once
// The splitter bars' operations as the rest of the program calls them, over the one control
// (splitter_ctrl.h). The pane layout after a drag is the control's LayoutPanes; a moved pane is
// announced as notice 1048 and laid out by every bar that holds it.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/windows.h"

class CSplitterCtrl;

// Paints the bar in its face colour (the hot colour while the mouse is over it) and every
// crossing of two bars of its parent in that colour; alsoSiblings paints the parent's other bars
// first.
void PaintSplitterBar(CSplitterCtrl* bar, bool alsoSiblings);
// Lights the bar or puts it back; lighting a bar already lit does nothing.
void SetSplitterHot(CSplitterCtrl* bar, bool hot);
void RemoveSplitterPane(CSplitterCtrl* bar, WindowPtr pane);
// Takes the bar out of the list of bars and of the window map: 0, or -1 for a bar not listed.
int32_t UnregisterSplitterBar(CSplitterCtrl* bar);
// Every pane but skip put beside the bar; newRect (global), when given, is the area a pane left
// without room is parked in.
void LayoutSplitterPanes(CSplitterCtrl* bar, WindowPtr skip, const Rect* newRect);
