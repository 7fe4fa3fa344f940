#pragma once
// Small port utilities: bit copies in plain black on white, the bounds of a port and of the
// screen, the colours of the program's windows, and the standard file dialogs framed in the
// dialog colour. All work on the current port unless a port is given.
#include "platform/file_dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

// CopyBits between the two ports' pixels with the current port's foreground black and
// background white for the copy (so black and white pixels land as black and white whatever
// colours the port draws in); the port's colours are put back afterwards. Null ports: nothing.
void CopyBitsNormColors(GrafPtr srcPort, GrafPtr dstPort, const Rect* srcRect,
                        const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// CopyMask between the three ports' pixels.
void CopyMaskBits(GrafPtr srcPort, GrafPtr maskPort, GrafPtr dstPort, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect);

// A black-and-white port (0xC000 of portBits.rowBytes clear): the bounds of its bit map. A colour
// port: its port rectangle when windows are native, else the bounds of its pixel map.
// A null port gives the empty rectangle.
Rect GetPortBoundsRect(GrafPtr port);
void GetMainDeviceBounds(Rect* bounds);  // (0, 0, 0, 0) without a device

// The program keeps its windows in a table by number, above this layer: the table's owner
// installs the lookup at start-up. Without it (or for a number with no window) SetWindowColors
// does nothing.
using WindowNumberLookup = WindowPtr (*)(int16_t windowNumber);
void SetWindowNumberLookup(WindowNumberLookup lookup);
// The window of a window-table number through the installed lookup; null without one.
WindowPtr LookupWindowNumber(int16_t windowNumber);

// Background and foreground of a window by number: 115 white on black, 127 and 129 black on
// white, any other the interface colours 15 on 11. The current port is kept.
void SetWindowColors(int16_t windowNumber);

// The standard file dialogs with the window-manager port's background in the dialog grey while
// they run; the background is put back afterwards.
void ColorSFGetFile(Point where, ConstStr255Param prompt, FileFilterProcPtr fileFilter,
                    int16_t numTypes, ConstSFTypeListPtr typeList, DlgHookProcPtr dlgHook,
                    SFReply* reply, int16_t dlgID, ModalFilterProcPtr filterProc);
void ColorSFPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                    DlgHookProcPtr dlgHook, SFReply* reply, int16_t dlgID,
                    ModalFilterProcPtr filterProc);
constexpr int16_t kStdPutDialogID = -3999;
// The put dialog of the standard layout (kStdPutDialogID), without a modal filter.
void ColorSFPutFileStd(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                       DlgHookProcPtr dlgHook, SFReply* reply);

// The program's own conversion of a one-bit image into a region: every horizontal run of 0
// pixels becomes a one-row rectangle, rows and pixels counted from 0 whatever the bounds' top
// and left. Rows: the bounds' bottom; pixels a row: the bounds' right, never more than rowBytes
// x 8. rowBytes, bottom or right at 0 or below leave the region empty. Runs are united in
// batches of kBitMapRunBatch, so an image of any number of runs converts whole. Always 0.
constexpr int32_t kBitMapRunBatch = 1000;
OSErr BitMapRunsToRegion(RgnHandle rgn, const BitMap* bm);
