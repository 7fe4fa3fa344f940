#pragma once
// The page-setup and print commands: one print record for the installation, kept as 'PRNT' 0 in
// the defaults file, and the four things that can be printed. Documents go through the print
// manager (platform/print/print_manager.h), which writes them as PDF files.
#include "platform/print/print_manager.h"

#include <cstdint>

constexpr int16_t kPrintRecordResId = 0;
enum : int16_t {
  kPrintOperationText = 1,  // the text of window 55
  kPrintWorkgroupText = 2,  // the text of window 53
  kPrintNCFile = 3,         // the NC program of the last posting run
  kPrintGeometryWindow = 4,
};
constexpr int16_t kNCPrintFontRes = 30;  // 'fntr' of the prompt file: the NC text's font and size

// The print record of the defaults file, made with PrintDefault and added when missing. A record
// of another size than the print manager's is replaced by a default one (the log says so). Null
// only without memory. Without a defaults file a record of the run stands in.
THPrint GetPrintRecord();

void DoPageSetup();
void DoPrint(int16_t kind);
// Called between the job dialog and the closing of the printer.
void PrintPostOutputFile(THPrint hPrint);
// The NC text's page layout: lines per page (the page height over the line height) and the
// step from one line's baseline to the next. A font of no height, or one taller than the page,
// still prints one line a page, each a pixel lower at least.
struct NCPageLayout {
  int32_t linesPerPage = 1;
  int32_t lineStep = 1;
};
NCPageLayout NCPrintLayout(int32_t pageHeight, int32_t lineHeight);
void PrintGeometryWindow(THPrint hPrint);
// Menu 20: a save dialog, then the text of window 53 (item 1, ".wgs") or 55 (item 2, ".ops").
void WriteTextListing(int16_t item);
