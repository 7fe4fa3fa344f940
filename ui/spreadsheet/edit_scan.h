#pragma once
// Re-solving the rows around a changed row of the shape spreadsheet: the range the change reaches
// (between the anchor rows before and after it), the old geometry of those rows deleted while the
// points where the range meets the unchanged shape are kept, the rows solved again one after
// another and linked to their unchanged neighbours, and the new entities given the numbers of the
// entities they replace.
#include "geometry/georef.h"

#include <cstdint>

constexpr int16_t kScanRowIncomplete = -32000;  // 0x8300: nothing changed
constexpr int16_t kScanErrorShown = -31990;     // 0x830A: a solving error was shown at its row

// The edit scan from row a (b: the row whose entity leaves the selection with clearSelection):
// 0 when the scan ran (also when a row waits for a pick: scan-pending flag 0 is then set),
// kScanRowIncomplete when row a is not complete, kScanErrorShown when a row failed and its error
// was shown. Nothing happens, and 0 is answered, while a snapshot of the sheet is replayed.
int16_t ScanSpreadRows(int16_t a, int16_t b, bool clearSelection);

// A row met from its other side after its edit (a line row turned by 180 degrees, an arc row of
// the other sense, compared with the row as it was when the edit was announced) has its side of
// eLEFT or eRIGHT swapped: 0. Any other row keeps its side: -1.
int16_t FlipSideOnReversal(int16_t row);

// The points at which the last scan's range met the rows before and after it.
GeoRef GetScanStartAnchor();
GeoRef GetScanEndAnchor();
