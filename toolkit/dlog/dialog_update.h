#pragma once
// The bracket around the toolbox's drawing of a dialog's items in an update: between
// TKUpdateBegin and TKUpdateEnd the dialog's port is current and drawing is clipped to what the
// update has to draw (the window's update region, local), so that the items and the extras the
// window draws around them touch nothing else. The update region itself is left for the
// window's own update (BeginUpdate/EndUpdate), which runs after the bracket.
#include <cstdint>

// Nothing for a window number without a dialog. Brackets do not nest per window: a second
// begin for the same window before its end is ignored.
void TKUpdateBegin(int16_t window);
// The port and clip as they were before TKUpdateBegin; flags is reserved (0).
void TKUpdateEnd(int16_t window, int32_t flags);
// True between TKUpdateBegin and TKUpdateEnd of the window.
bool TKInUpdate(int16_t window);
// The whole dialog is to be drawn again: its port rectangle joins the update region.
void RepaintWholeDialog(int16_t window);
