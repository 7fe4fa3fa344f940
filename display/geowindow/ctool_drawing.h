#pragma once
// The geometry window's side of the interaction tools (services/ctool.h): the projection of a
// tool's world point, the window's port, its off-screen mirror, the redraw of an icon's
// rectangle and the drawing section of a selection.
#include "platform/quickdraw.h"

// Redraws a rectangle of the geometry window (window coordinates) from its current drawing: the
// off-screen image (or the render image) when it is valid, else the rectangle is invalidated so
// that the next repaint draws it. Icons are never in that drawing, so none is left in the
// rectangle. flag: also mark the rectangle valid afterwards (nothing pending for it).
void RedrawGeoRect(const Rect& r, bool flag);

// Fills the tools' drawing services with the functions above and the view's projection.
void InstallCToolDrawing();
