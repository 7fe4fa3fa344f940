#pragma once
// The print manager of the toolbox layer: a printer that writes PDF documents.
//
// A job runs PrOpen ... PrClose. Between them every PrOpenDoc / PrCloseDoc pair adds its pages to
// one PDF file, which is written to a temporary name beside its target and renamed over it when
// PrClose ends a job without error; a failed job, or one without pages, leaves no file. The file
// goes to the folder the settings store names (key kPrintSettingsKey, value "OutputFolder"), by
// default $XDG_RUNTIME_DIR/korvanex-print/ (the working folder without XDG_RUNTIME_DIR), and is
// named after the job and a counter ("korvanex-1.pdf", ...). The log names every file written.
//
// The printing port PrOpenDoc returns is an offscreen colour port of the page rectangle. Its text
// calls (DrawString, DrawText, DrawChar) are recorded with the pen position, font, size, face and
// colour and not painted into its pixels; everything else paints as on any port. PrClosePage
// makes one PDF page at the paper's size: the port's pixels as an image placed at the printable
// area, then the recorded texts as real PDF text in the family the font renderer chooses for
// the port's font. With the job loop byte 1 (a spooled job) closed pages are kept until PrPicFile
// writes them; otherwise each page goes into the document when it closes.
//
// The style and job dialogs answer from the queue below first. With the queue empty they are
// shown through PrintDialogHooks, which the application fills, when the hooks say a dialog can
// show now; without hooks, or when no dialog can show (headless, a script running), they confirm
// with the record's own values.
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kPrintSettingsKey = "Software\\Marsk\\Korvanex_6_0\\Print";
constexpr const char* kPrintOutputFolderValue = "OutputFolder";

// The print record: a handle of kPrintRecordSize bytes, little-endian fields at these offsets.
constexpr int32_t kPrintRecordSize = 128;
using THPrint = Handle;

enum : int16_t { kPaperA4 = 0, kPaperLetter = 1 };
enum : int16_t { kPortrait = 0, kLandscape = 1 };
constexpr int16_t kPrintResolution = 150;  // pixels per inch of the printing port
constexpr int16_t kPrintRecordVersion = 3;

// Offsets of the fields in the 128-byte record.
enum PrintRecordOffset : int32_t {
  kPrVersionAt = 0,       // int16
  kPrVResAt = 4,          // int16 vertical resolution
  kPrHResAt = 6,          // int16 horizontal resolution
  kPrPageRectAt = 8,      // Rect (top, left, bottom, right): the printable area, origin 0, 0
  kPrPaperRectAt = 16,    // Rect: the paper relative to the page (negative top and left: margins)
  kPrPaperKindAt = 24,    // int16 kPaperA4 / kPaperLetter
  kPrOrientationAt = 26,  // int16 kPortrait / kLandscape
  kPrFirstPageAt = 62,    // int16
  kPrLastPageAt = 64,     // int16
  kPrCopiesAt = 66,       // int16
  kPrJobLoopAt = 68,      // uint8: 1 spools the job (PrPicFile prints it)
  kPrScaleHNumAt = 90,    // int16 print-scale factors of text windows: numerators ...
  kPrScaleVNumAt = 92,
  kPrScaleHDenAt = 94,    // ... and denominators
  kPrScaleVDenAt = 96,
};

// The record's fields as values.
struct PrintRecord {
  int16_t version = kPrintRecordVersion;
  int16_t vRes = kPrintResolution;
  int16_t hRes = kPrintResolution;
  Rect pageRect{};
  Rect paperRect{};
  int16_t paperKind = kPaperA4;
  int16_t orientation = kPortrait;
  int16_t firstPage = 1;
  int16_t lastPage = 9999;
  int16_t copies = 1;
  uint8_t jobLoop = 0;
  int16_t scaleHNum = 1, scaleVNum = 1, scaleHDen = 1, scaleVDen = 1;
};

// The codecs. Decode is false (and *out untouched) when fewer than kPrintRecordSize bytes are
// given; bytes not named above are kept by Encode when it writes over an existing record.
bool DecodePrintRecord(const uint8_t* bytes, size_t size, PrintRecord* out);
void EncodePrintRecord(const PrintRecord& rec, uint8_t* bytes /* kPrintRecordSize */);
// The same on a record handle; false for a null handle or one of another size.
bool ReadPrintRecord(THPrint h, PrintRecord* out);
bool WritePrintRecord(THPrint h, const PrintRecord& rec);

// Status of the last print call: 0 none; these otherwise.
enum : int16_t {
  kPrNoErr = 0,
  kPrIOAbort = -27,    // the document could not be written (the folder, the disk, the PDF writer)
  kPrMemFull = -108,
  kPrBadRecord = -50,  // a null handle or a record of another size
  kPrNotOpen = -51,    // a call that needs PrOpen (or an open document / page) without it
  kPrAbort = 128,      // the job was given up (PrSetError)
};
int16_t PrError();
void PrSetError(int16_t err);

void PrOpen();
void PrClose();
// A4 portrait at kPrintResolution, margins of kPrintMargin pixels, pages 1 to 9999, one copy,
// loop byte 0, every print-scale factor 1. The handle is made kPrintRecordSize bytes.
constexpr int16_t kPrintMargin = 36;
void PrintDefault(THPrint hPrint);
// Makes the record consistent (resolution, page and paper rectangles of its paper and
// orientation, copies and pages at least 1, scale factors of 0 as 1); true when it changed.
bool PrValidate(THPrint hPrint);
// The dialogs: true when confirmed (the record then holds the answer).
bool PrStlDialog(THPrint hPrint);
bool PrJobDialog(THPrint hPrint);

GrafPtr PrOpenDoc(THPrint hPrint, void* pPrPort = nullptr, void* pIOBuf = nullptr);
void PrCloseDoc(GrafPtr printPort);
// Starts a page: the port is erased white and its recorded texts forgotten. pPageFrame unused.
void PrOpenPage(GrafPtr printPort, Rect* pPageFrame = nullptr);
void PrClosePage(GrafPtr printPort);
// Writes the spooled pages of the job into its document.
void PrPicFile(THPrint hPrint, void* pPrPort = nullptr, void* pIOBuf = nullptr, void* pDevBuf = nullptr,
               void* prStatus = nullptr);

// The printable area's height and width in port units (pixels); 0 for a bad record.
int16_t OSKprGetPageHieght(THPrint hPrint);
int16_t OSKprGetPageWidth(THPrint hPrint);
// Copies the source port's image into the current page, scaled to fit the printable area with
// its aspect kept, at the top-left. Modes: 0 the colours as they are; 1 every pixel except the
// background black (black pixels stay white paper); 2 in grey (luminance).
void OSKprCopyBits(CGrafPtr srcPort, int16_t mode);
// The printing port's device context: the port itself while a page is open, else null.
void* OSKGetDeviceContext(GrafPtr printPort);

// The job's name, the first part of its file's name ("korvanex" until set; the characters
// outside [A-Za-z0-9_-] become '_').
void OSKprSetJobName(const char* name);

// ---- the dialogs --------------------------------------------------------------------------
struct PrintDialogHooks {
  bool (*canShow)() = nullptr;               // false: the record's values are confirmed
  bool (*styleDialog)(THPrint h) = nullptr;  // true when confirmed
  bool (*jobDialog)(THPrint h) = nullptr;
};
void SetPrintDialogHooks(const PrintDialogHooks& hooks);

// Queued answers, used in order by whichever dialog comes next. A job answer sets the first
// page, last page and copies; a style answer the paper and orientation.
void QueuePrintJobAnswer(int16_t firstPage, int16_t lastPage, int16_t copies);
void QueuePrintStyleAnswer(int16_t paperKind, int16_t orientation);
void QueuePrintCancel();
void ClearPrintQueue();

// ---- what was printed (for tests and the log) ---------------------------------------------
struct PrintedText {
  int32_t h = 0, v = 0;  // pen position (baseline) in page pixels
  std::string family;    // the family the font renderer chose for the port's font
  int16_t size = 12;     // pixels
  uint8_t face = 0;
  uint32_t rgb = 0;      // 0xRRGGBB
  std::string utf8;
};
struct PrintedPage {
  int32_t width = 0, height = 0;  // printable area, pixels
  std::vector<uint32_t> rgb;      // 0xRRGGBB, rows top to bottom
  std::vector<PrintedText> texts;
  uint32_t PixelAt(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};
// The pages written into documents since ClearPrintRecords, in order, and the files written.
const std::vector<PrintedPage>& PrintedPages();
const std::vector<std::string>& PrintedFiles();
void ClearPrintRecords();
// The folder documents go to now (created when missing); empty when it cannot be made.
std::string PrintOutputFolder();
