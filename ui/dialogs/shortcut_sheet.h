#pragma once
// The printed keyboard shortcut reference: all twelve categories on one sheet, laid out in
// points from the frame of the sheet's picture ('PICT' 888) and scaled to the printer by the
// print record's factors. The print record is the installation's 'PRNT' 0 of the defaults file.
#include "platform/print/print_manager.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>

constexpr int16_t kShortcutSheetPict = 888;

// The print job of the Print button: the record, the job dialog, one sheet per copy.
void RunShortcutPrintJob();
// Draws the sheet in one document; the print manager's error code.
int16_t PrintShortcutSheet(THPrint hPrint);
// A text block: lines broken to the rectangle's width, each drawn with its part up to its first
// colon in bold.
void DrawSheetTextBlock(THPrint hPrint, const std::string& text, const Rect& r);
void DrawSheetLegend(THPrint hPrint, const Rect& r);
// A distance in points as printer pixels: the record's horizontal or vertical factors.
int16_t ScaleToPrinterX(THPrint hPrint, int16_t d);
int16_t ScaleToPrinterY(THPrint hPrint, int16_t d);
