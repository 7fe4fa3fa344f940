#pragma once
// Work on offscreen images beside the port layer (NewOffscreenPort, platform/quickdraw.h; the
// program's worlds are opened and closed through services/offscreen_ports.h): the row size of an
// image, a scaled copy between two images, and a one-bit mask of an indexed image.
//
// Rectangles are in each port's own coordinates (its pixel map's bounds). What reaches outside a
// port is left out: only source pixels inside the source image are read and only destination
// pixels inside the destination image are written; a rectangle with nothing inside copies
// nothing.
#include "platform/quickdraw.h"

#include <cstdint>

// ((pixel size x width + 31) >> 3) with the two low bits cleared, width being right - left.
int32_t RowBytesFor(const Rect& r, int16_t pixelSize);

// An offscreen port as NewOffscreenPort makes it, with rows rowBytes apart (0: the port layer's
// narrowest even rows). Null (QDError pixmapTooDeepErr) for rows narrower than the rectangle's
// pixels, odd, not whole words at 32 bits or over 0x3FFE bytes; otherwise as NewOffscreenPort.
CGrafPtr NewOffscreenPortRows(const Rect* r, int16_t depth, int32_t rowBytes);

// A direct-colour destination (pixel size 9 or more) takes the toolbox copy of the rectangles.
// An indexed one is built through a colour buffer of the destination rectangle, first all the
// colour of index 0: each source pixel (row i, column j of srcRect) goes to the nearest
// destination row i * H / h and column j * W / w (later pixels win), and every destination
// pixel then takes the index nearest its buffer colour. Pixels no source pixel reached keep
// index 0's colour.
void CopyOffscreenScaled(CGrafPtr source, CGrafPtr destination, const Rect& srcRect, const Rect& dstRect);

// Writes into the one-bit mask port, from maskOrigin on, a bit per pixel of srcRect of the
// 8-bit source: 0 where the pixel is index, 1 elsewhere. Each source row starts a new mask row.
void MaskFromIndex(CGrafPtr source, CGrafPtr mask, const Rect& srcRect, Point maskOrigin, uint8_t index);
