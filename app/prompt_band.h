#pragma once
// The prompt window's live readout (items 19 and 20 of window 11: the mouse position in the
// current CS, on the grid) and the rubber band of a two-point construction: an exclusive-or line
// in the geometry window from the construction's anchor to the mouse, erased by drawing it again.
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

// The construction in progress sets the anchor (null: none). Without an anchor no band is drawn
// and the last end point is forgotten.
void SetRubberBandAnchor(const TPt3d* anchor);
bool RubberBandAnchorSet();
// The next redraw does not erase the last line: a full repaint of the geometry window has
// already removed it. Every full repaint counts by itself as well (the window's repaint count).
void SetRubberBandSkipErase();
// The last end point drawn (h = -32000: none).
Point RubberBandLastEnd();

// Readout only.
void RedrawRubberBand3();
// Readout and band; with draw false the old line is erased and no new one is drawn.
void RedrawRubberBand15(bool draw);

// The idle pass's step over the geometry window in interaction states 3 and 15 (the caller
// shows cursor 1006 then): the readout and band redrawn when the mouse (any fixed frame) moved
// since the last pass, or force is set. False, and nothing done, in any other state.
bool PromptBandIdleStep(Point mouse, bool force);

// A press in the geometry window in states 3 and 15: its position (as the readout shows the
// mouse) goes into items 19 and 20 and the construction runs: state 3 makes a point there, state
// 15 the chain's next point and line, whose band then runs from it. False, and nothing done, in
// any other state or without the prompt window.
bool PromptPointClick(EventRecord* event, int16_t windowNumber);
