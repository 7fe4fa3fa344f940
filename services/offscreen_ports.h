#pragma once
// Off-screen ports the program keeps in records of its own: the palettes' array of 120 (the
// view bar, the summary sheet, printing and the interaction tools' pictures use the same calls),
// closed all together at shutdown. The array lives here, below every area that draws from it,
// so that the tool pictures of the solid dialogs and of the geometry window share one table.
#include "platform/quickdraw.h"

#include <cstdint>

struct OffscreenPortRec {
  bool colour;     // a colour port owns a pixel map; a black-and-white one a one-bit bitmap
  CGrafPtr port;   // null while closed
};

// Closes what the record holds, then opens a port for the rectangle: colour ports are as deep
// as the main device (8 bits with eightBit), black-and-white ones one bit; rows are
// RowBytesFor (platform/offscreen_worlds.h) apart, whole 32-bit words. The clip region is
// the rectangle, which is erased. The current port is left as it was. noErr, or the drawing
// core's error (the record is then closed).
OSErr OpenOffscreenPort(OffscreenPortRec* rec, const Rect* r, bool colour, bool pixMapFlag,
                        bool eightBit);
// Frees the port with its pixels (a colour port's pixel map and colour table, a black-and-white
// port's bitmap) and clears the record; a closed record stays closed. A current port that was
// the freed one becomes the window manager's port.
void DisposeOffscreen(OffscreenPortRec* rec);
// The same, under the name the palettes, the view bar and printing call it by.
void CloseOffscreenPort(OffscreenPortRec* rec);

constexpr int kPaletteOffscreenPortCount = 120;
extern OffscreenPortRec gPaletteOffscreenPorts[kPaletteOffscreenPortCount];
