#pragma once
// The orientation aids of the geometry window: the marker of the current coordinate system (two
// arrows with axis letters and the sign of the third axis), the axis crosses at the origins of
// work pieces and of shown coordinate systems, and the stock of each shown work piece (a box as
// a wireframe with its hidden edges in grey, or a cylinder). Marker shapes are given in pixels
// and turned into part units with the zoom, so they keep their screen size at any zoom while
// lying in the plane of the system they mark.
#include "platform/vecmat.h"

#include <cstdint>

// The part axis (0 X, 1 Y, 2 Z) that axis `axis` of CS `cs` lies along (its direction a unit
// part axis within 5e-5), 3 when none; CS 0 answers the axis itself.
int32_t GetCSAxisAlignment(int16_t cs, int32_t axis);
// The pick distance in pixels of the graphics preferences; the length of the axis crosses.
int32_t GetPickTolerance();

// The marker of the current CS at its origin, on the geometry window (not into its image: the
// deferred draws put it back on top after every copy).
void DrawCSMarker();
// Not while the window shows a cut-part render, nor with item 9 of the display toolbar 0.
bool ShouldDrawCSMarkers();
// Stock and origin cross of every shown work piece (and always of the current one).
void DrawWorkPieces();
// The small tripod of a CS shown in the CS list (display state 2).
void DrawMarkedCSCross(int16_t cs);

// The letter strokes of the marker, within 4 pixels of (h, v): 'X', 'Y', 'Z', 'H', 'V', '+' and
// '_'; other characters draw nothing.
void DrawMarkerLetter(char letter, int16_t h, int16_t v);
