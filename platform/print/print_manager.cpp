// The print manager: records pages drawn through a printing port and writes them as PDF with
// Cairo. Cairo stays inside this file.
#include "platform/print/print_manager.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/memory.h"
#include "platform/quickdraw_internal.h"
#include "platform/settings.h"

namespace {

// The record's numbers are little-endian whatever the host: bytes 0x2C, 0x01 read as 300. Neither
// helper checks bounds, so the caller must supply a whole record.
int16_t Get16(const uint8_t* b, int32_t at) { return int16_t(uint16_t(b[at]) | uint16_t(b[at + 1]) << 8); }
void Put16(uint8_t* b, int32_t at, int16_t v) {
  b[at] = uint8_t(uint16_t(v) & 0xFF);
  b[at + 1] = uint8_t(uint16_t(v) >> 8);
}
// Eight bytes in the order top, left, bottom, right; PutRect must keep the same order.
Rect GetRect(const uint8_t* b, int32_t at) {
  return Rect{Get16(b, at), Get16(b, at + 2), Get16(b, at + 4), Get16(b, at + 6)};
}
void PutRect(uint8_t* b, int32_t at, const Rect& r) {
  Put16(b, at, r.top);
  Put16(b, at + 2, r.left);
  Put16(b, at + 4, r.bottom);
  Put16(b, at + 6, r.right);
}

// Paper sizes in points (1/72 inch) and in printing-port pixels.
struct PaperSize {
  double wPt, hPt;
};
PaperSize PaperOf(int16_t kind, int16_t orientation) {
  // Any kind other than Letter counts as A4, so an unchecked record still gives a usable size.
  PaperSize p = kind == kPaperLetter ? PaperSize{612.0, 792.0} : PaperSize{595.2756, 841.8898};
  if (orientation == kLandscape) std::swap(p.wPt, p.hPt);
  return p;
}
// Adding 0.5 before the cast rounds to the nearest pixel, for positive sizes.
int16_t PtToPixels(double pt) { return int16_t(pt * kPrintResolution / 72.0 + 0.5); }

// The printable area starts at (0, 0) and the paper around it at negative coordinates. With a
// margin of 50 and paper 1000 pixels high, the paper would run from -50 to 950 and the page from 0
// to 900.
void PageGeometry(int16_t kind, int16_t orientation, Rect* page, Rect* paper) {
  const PaperSize p = PaperOf(kind, orientation);
  const int16_t w = PtToPixels(p.wPt), h = PtToPixels(p.hPt);
  *paper = Rect{int16_t(-kPrintMargin), int16_t(-kPrintMargin), int16_t(h - kPrintMargin),
                int16_t(w - kPrintMargin)};
  *page = Rect{0, 0, int16_t(h - 2 * kPrintMargin), int16_t(w - 2 * kPrintMargin)};
}

void Log(const std::string& line) { std::fprintf(stderr, "korvanex: print: %s\n", line.c_str()); }

// The meaning of a, b and c depends on the kind: first page, last page and copies for a job; paper
// kind and orientation for a style; unused for a cancel.
struct QueuedAnswer {
  enum Kind { job, style, cancel } kind;
  int16_t a = 0, b = 0, c = 0;
};

// One page waiting to be written (spooled) or just made.
struct PageImage {
  PrintedPage page;
  PaperSize paper{};
  int16_t marginH = 0, marginV = 0;  // the printable area's place on the paper, pixels
};

struct PrintState {
  // The first failure sticks: WritePage does nothing while this is set, and PrClose then removes
  // the PDF instead of keeping it. PrOpen clears it.
  int16_t error = kPrNoErr;
  bool open = false;
  std::string jobName = "korvanex";
  // The job's document.
  cairo_surface_t* surface = nullptr;
  // Both are empty whenever there is no surface; StartDocument relies on that to tell whether it
  // found a free name.
  std::string tempPath, targetPath;
  int32_t pagesWritten = 0;
  std::vector<PageImage> spool;
  // The open document.
  GrafPtr port = nullptr;
  // The port's grafProcs points at this member, so it has to outlive the port.
  QDProcs procs{};
  bool pageOpen = false;
  bool spooled = false;
  // A copy taken when the document opens, so later changes to the caller's record do not affect
  // its pages.
  PrintRecord docRecord;
  std::vector<PrintedText> texts;
  // Dialogs.
  PrintDialogHooks hooks;
  std::deque<QueuedAnswer> queue;
  // What was written.
  std::vector<PrintedPage> printed;
  std::vector<std::string> files;
};
PrintState& S() {
  static PrintState s;
  return s;
}

// Recorded text is in code page 1252 while cairo_show_text takes UTF-8, so it goes through wide
// characters: the byte 0xE9 becomes the two bytes 0xC3 0xA9.
std::string Cp1252ToUtf8(const uint8_t* text, int32_t count) {
  std::string bytes(reinterpret_cast<const char*>(text), size_t(count));
  return WideCharToMultiByte(65001, MultiByteToWideChar(1252, bytes), false);
}

// The printing port's text procedure: the text is kept, not painted; the pen moves past it.
void RecordText(int16_t byteCount, const void* textBuf, Point, Point) {
  PrintState& s = S();
  GrafPtr p = GetQDPort();
  if (p == nullptr || textBuf == nullptr || byteCount <= 0) return;
  // Measured before the test below, because the pen advances even when nothing is recorded, such
  // as with a hidden pen or between pages. Code that places text by the pen thus gets the same
  // positions either way.
  const int16_t width = TextWidth(textBuf, 0, byteCount);
  if (s.pageOpen && p == s.port && p->pnVis >= 0) {
    PrintedText t;
    t.h = p->pnLoc.h;
    t.v = p->pnLoc.v;
    t.family = FontFamilyOf(p->txFont);
    // Size 0 stands for the default size and is recorded as 12.
    t.size = p->txSize > 0 ? p->txSize : 12;
    t.face = p->txFace;
    t.rgb = qdi::ToRGB24(p->rgbFgColor);
    t.utf8 = Cp1252ToUtf8(static_cast<const uint8_t*>(textBuf), byteCount);
    s.texts.push_back(std::move(t));
  }
  // The sum is made in 32 bits and clamped, so a pen at 32760 moved by 20 stops at 32767 instead
  // of wrapping to a negative place.
  p->pnLoc.h = int16_t(std::clamp<int32_t>(p->pnLoc.h + width, -32768, 32767));
}

// The name becomes part of a file name, so each byte outside letters, digits, '_' and '-' turns
// into '_': "a/b c" gives "a_b_c", and a slash cannot change the folder. A null or empty name
// gives the default.
std::string SanitisedJobName(const char* name) {
  std::string out;
  for (const char* c = name; c && *c; ++c) {
    const bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                    *c == '_' || *c == '-';
    out += ok ? *c : '_';
  }
  return out.empty() ? std::string("korvanex") : out;
}

// Starts the job's PDF document on a temporary file; kPrIOAbort when it cannot be made.
int16_t StartDocument(const PaperSize& paper) {
  PrintState& s = S();
  // One PDF serves the whole job: later pages and documents join the file already begun until
  // EndDocument closes it.
  if (s.surface) return kPrNoErr;
  const std::string folder = PrintOutputFolder();
  if (folder.empty()) {
    Log("no output folder can be made");
    return kPrIOAbort;
  }
  std::error_code ec;
  // Takes the first number not yet in use, so earlier output is kept: with name-1.pdf and
  // name-2.pdf present, the target is name-3.pdf.
  for (int32_t n = 1; n < 100000; ++n) {
    std::string target = folder + "/" + s.jobName + "-" + std::to_string(n) + ".pdf";
    if (!std::filesystem::exists(target, ec)) {
      s.targetPath = target;
      break;
    }
  }
  if (s.targetPath.empty()) return kPrIOAbort;
  // Cairo's font caches hold fontconfig patterns: let them go at exit, before the font renderer
  // ends fontconfig (handlers run in the reverse order of registration).
  static const bool released = std::atexit(cairo_debug_reset_static_data) == 0;
  (void)released;
  // Pages go to a ".part" file, so the target name does not appear until the PDF is complete.
  s.tempPath = s.targetPath + ".part";
  s.surface = cairo_pdf_surface_create(s.tempPath.c_str(), paper.wPt, paper.hPt);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked for and the surface still destroyed.
  if (cairo_surface_status(s.surface) != CAIRO_STATUS_SUCCESS) {
    Log(std::string("cannot write ") + s.tempPath + ": " +
        cairo_status_to_string(cairo_surface_status(s.surface)));
    cairo_surface_destroy(s.surface);
    s.surface = nullptr;
    ::unlink(s.tempPath.c_str());
    s.tempPath.clear();
    s.targetPath.clear();
    return kPrIOAbort;
  }
  s.pagesWritten = 0;
  return kPrNoErr;
}

// Ends the document: renamed over its target when complete, else removed.
void EndDocument(bool keep) {
  PrintState& s = S();
  if (!s.surface) return;
  // Finishing writes out the rest of the PDF, so write errors may show only now; the status must
  // be read after this and before the destroy.
  cairo_surface_finish(s.surface);
  const cairo_status_t status = cairo_surface_status(s.surface);
  cairo_surface_destroy(s.surface);
  s.surface = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    Log(std::string("cannot write ") + s.tempPath + ": " + cairo_status_to_string(status));
    if (s.error == kPrNoErr) s.error = kPrIOAbort;
    keep = false;
  }
  // A document without pages is not renamed and counts as no error; its temporary file is just
  // removed.
  if (keep && s.pagesWritten > 0 && std::rename(s.tempPath.c_str(), s.targetPath.c_str()) == 0) {
    Log("wrote " + s.targetPath + " (" + std::to_string(s.pagesWritten) + " pages)");
    s.files.push_back(s.targetPath);
  } else {
    if (keep && s.pagesWritten > 0) {
      Log("cannot rename " + s.tempPath + " to " + s.targetPath);
      if (s.error == kPrNoErr) s.error = kPrIOAbort;
    }
    ::unlink(s.tempPath.c_str());
  }
  s.tempPath.clear();
  s.targetPath.clear();
  s.pagesWritten = 0;
}

void WritePage(const PageImage& img) {
  PrintState& s = S();
  // After a failure the remaining pages are skipped, so the error first recorded stays the one
  // reported.
  if (s.error != kPrNoErr) return;
  if (StartDocument(img.paper) != kPrNoErr) {
    s.error = kPrIOAbort;
    return;
  }
  // Set before anything is drawn on the page, since each page brings its own paper size and a job
  // may mix them.
  cairo_pdf_surface_set_size(s.surface, img.paper.wPt, img.paper.hPt);
  cairo_t* cr = cairo_create(s.surface);
  // Cairo's PDF unit is the point, the recorded positions are port pixels. Scaling first means
  // that the margins, the image and the text below are all given in pixels.
  const double scale = 72.0 / kPrintResolution;
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, img.marginH, img.marginV);
  const PrintedPage& pg = img.page;
  // The pixels, when any is not white: a blank image adds nothing to the page.
  const bool inked = std::any_of(pg.rgb.begin(), pg.rgb.end(), [](uint32_t v) { return v != 0xFFFFFF; });
  if (inked && pg.width > 0 && pg.height > 0) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pg.width, pg.height);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards, or
      // it may go on using stale contents.
      cairo_surface_flush(image);
      uint8_t* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      for (int32_t y = 0; y < pg.height; ++y) {
        // The stride is in bytes and may exceed width * 4, so each row is found through it.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < pg.width; ++x) row[x] = pg.PixelAt(x, y);
      }
      cairo_surface_mark_dirty(image);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
    }
    // The context holds its own reference to the source, so dropping ours here does not take the
    // image from the page.
    cairo_surface_destroy(image);
  }
  // Drawn after the image, so text lies over the pixels. It goes to Cairo as text, not as part of
  // the bitmap, and so does not depend on the port's resolution.
  for (const PrintedText& t : pg.texts) {
    cairo_select_font_face(cr, t.family.c_str(), (t.face & italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (t.face & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    cairo_set_source_rgb(cr, ((t.rgb >> 16) & 0xFF) / 255.0, ((t.rgb >> 8) & 0xFF) / 255.0, (t.rgb & 0xFF) / 255.0);
    // The recorded pen position is the left end of the baseline, which is also where Cairo starts
    // text.
    cairo_move_to(cr, t.h, t.v);
    cairo_show_text(cr, t.utf8.c_str());
  }
  cairo_show_page(cr);
  // A Cairo context keeps its first error, so this one check covers all the drawing calls above.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    Log(std::string("page not written: ") + cairo_status_to_string(status));
    s.error = kPrIOAbort;
    return;
  }
  ++s.pagesWritten;
  // Only pages that reached the document are listed, so PrintedPages leaves out failed ones and
  // those still spooled.
  s.printed.push_back(pg);
}

bool HooksShow() {
  const PrintDialogHooks& h = S().hooks;
  return h.canShow && h.canShow();
}

}  // namespace

// ---- the record ---------------------------------------------------------------------------

bool DecodePrintRecord(const uint8_t* b, size_t size, PrintRecord* out) {
  // Longer input is accepted and its tail ignored. The fields are gathered in a local record, so
  // `out` is untouched on false; their values are not judged here, which is PrValidate's part.
  if (b == nullptr || out == nullptr || size < size_t(kPrintRecordSize)) return false;
  PrintRecord r;
  r.version = Get16(b, kPrVersionAt);
  r.vRes = Get16(b, kPrVResAt);
  r.hRes = Get16(b, kPrHResAt);
  r.pageRect = GetRect(b, kPrPageRectAt);
  r.paperRect = GetRect(b, kPrPaperRectAt);
  r.paperKind = Get16(b, kPrPaperKindAt);
  r.orientation = Get16(b, kPrOrientationAt);
  r.firstPage = Get16(b, kPrFirstPageAt);
  r.lastPage = Get16(b, kPrLastPageAt);
  r.copies = Get16(b, kPrCopiesAt);
  r.jobLoop = b[kPrJobLoopAt];
  r.scaleHNum = Get16(b, kPrScaleHNumAt);
  r.scaleVNum = Get16(b, kPrScaleVNumAt);
  r.scaleHDen = Get16(b, kPrScaleHDenAt);
  r.scaleVDen = Get16(b, kPrScaleVDenAt);
  *out = r;
  return true;
}

// The buffer must hold kPrintRecordSize bytes. Bytes that belong to no field keep their old
// contents.
void EncodePrintRecord(const PrintRecord& r, uint8_t* b) {
  if (b == nullptr) return;
  Put16(b, kPrVersionAt, r.version);
  Put16(b, kPrVResAt, r.vRes);
  Put16(b, kPrHResAt, r.hRes);
  PutRect(b, kPrPageRectAt, r.pageRect);
  PutRect(b, kPrPaperRectAt, r.paperRect);
  Put16(b, kPrPaperKindAt, r.paperKind);
  Put16(b, kPrOrientationAt, r.orientation);
  Put16(b, kPrFirstPageAt, r.firstPage);
  Put16(b, kPrLastPageAt, r.lastPage);
  Put16(b, kPrCopiesAt, r.copies);
  b[kPrJobLoopAt] = r.jobLoop;
  Put16(b, kPrScaleHNumAt, r.scaleHNum);
  Put16(b, kPrScaleVNumAt, r.scaleVNum);
  Put16(b, kPrScaleHDenAt, r.scaleHDen);
  Put16(b, kPrScaleVDenAt, r.scaleVDen);
}

bool ReadPrintRecord(THPrint h, PrintRecord* out) {
  // The size must match exactly, so a handle of another kind or an unsized one is refused before
  // its bytes are read.
  if (h == nullptr || *h == nullptr || GetHandleSize(h) != kPrintRecordSize) return false;
  return DecodePrintRecord(reinterpret_cast<const uint8_t*>(*h), size_t(kPrintRecordSize), out);
}

bool WritePrintRecord(THPrint h, const PrintRecord& rec) {
  if (h == nullptr || *h == nullptr || GetHandleSize(h) != kPrintRecordSize) return false;
  EncodePrintRecord(rec, reinterpret_cast<uint8_t*>(*h));
  return true;
}

// ---- the printer --------------------------------------------------------------------------

int16_t PrError() { return S().error; }
// Setting an error from outside stops a job: further pages are not written and PrClose removes the
// document.
void PrSetError(int16_t err) { S().error = err; }

void PrOpen() {
  PrintState& s = S();
  s.error = kPrNoErr;
  s.open = true;
}

void PrClose() {
  PrintState& s = S();
  // The order matters: closing the document may still write or spool its last page, so the spool
  // is looked at after it and the PDF ended last. Spooled pages that PrPicFile has not written are
  // dropped here.
  if (s.port) PrCloseDoc(s.port);
  if (!s.spool.empty()) {
    Log("spooled pages not printed: " + std::to_string(s.spool.size()));
    s.spool.clear();
  }
  EndDocument(s.error == kPrNoErr);
  s.open = false;
}

void PrintDefault(THPrint hPrint) {
  if (hPrint == nullptr) {
    S().error = kPrBadRecord;
    return;
  }
  // A handle of any other size is made to fit, so the caller may pass a new, empty one.
  if (GetHandleSize(hPrint) != kPrintRecordSize) {
    SetHandleSize(hPrint, kPrintRecordSize);
    if (MemError() != noErr || GetHandleSize(hPrint) != kPrintRecordSize) {
      S().error = kPrMemFull;
      return;
    }
  }
  // Bytes outside the known fields become zero; the fields then take PrintRecord's own initial
  // values and the geometry worked out from them.
  std::memset(*hPrint, 0, size_t(kPrintRecordSize));
  PrintRecord r;
  PageGeometry(r.paperKind, r.orientation, &r.pageRect, &r.paperRect);
  WritePrintRecord(hPrint, r);
}

// True means that the record was changed, not that it was good: a lastPage of 0 becomes 1 and
// gives true, while a record already in order gives false. An unreadable one also gives false, but
// with the error set.
bool PrValidate(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) {
    S().error = kPrBadRecord;
    return false;
  }
  const PrintRecord before = r;
  if (r.paperKind != kPaperA4 && r.paperKind != kPaperLetter) r.paperKind = kPaperA4;
  if (r.orientation != kPortrait && r.orientation != kLandscape) r.orientation = kPortrait;
  r.version = kPrintRecordVersion;
  r.vRes = r.hRes = kPrintResolution;
  // The rectangles are worked out anew from kind and orientation, so whatever the record held
  // there is overwritten.
  PageGeometry(r.paperKind, r.orientation, &r.pageRect, &r.paperRect);
  if (r.firstPage < 1) r.firstPage = 1;
  if (r.lastPage < 1) r.lastPage = 1;
  if (r.copies < 1) r.copies = 1;
  if (r.jobLoop > 1) r.jobLoop = 0;
  for (int16_t* f : {&r.scaleHNum, &r.scaleVNum, &r.scaleHDen, &r.scaleVDen})
    if (*f <= 0) *f = 1;
  // Both buffers start as zeros, so bytes that EncodePrintRecord does not write compare equal and
  // only field changes count.
  uint8_t a[kPrintRecordSize] = {}, b[kPrintRecordSize] = {};
  EncodePrintRecord(before, a);
  EncodePrintRecord(r, b);
  WritePrintRecord(hPrint, r);
  return std::memcmp(a, b, sizeof a) != 0;
}

bool PrStlDialog(THPrint hPrint) {
  PrintState& s = S();
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) {
    s.error = kPrBadRecord;
    return false;
  }
  // Queued answers come before a real dialog. With neither a queue nor a hook able to show one,
  // the record is confirmed as it stands, so printing also works without a display.
  if (s.queue.empty() && HooksShow() && s.hooks.styleDialog) return s.hooks.styleDialog(hPrint);
  if (!s.queue.empty()) {
    const QueuedAnswer a = s.queue.front();
    // The answer is used up even when it was meant for the other dialog, so answers must be queued
    // in the order in which the dialogs come.
    s.queue.pop_front();
    if (a.kind == QueuedAnswer::cancel) {
      Log("page setup: cancelled");
      return false;
    }
    if (a.kind == QueuedAnswer::style) {
      r.paperKind = a.a;
      r.orientation = a.b;
      WritePrintRecord(hPrint, r);
      // A new paper kind or orientation makes the stored rectangles stale; validation recomputes
      // them and replaces unknown values. The record is then read again so that the log shows what
      // was kept.
      PrValidate(hPrint);
    } else {
      Log("page setup: queued answer is for the job dialog; confirmed as it is");
    }
  }
  ReadPrintRecord(hPrint, &r);
  Log(std::string("page setup: ") + (r.paperKind == kPaperLetter ? "US Letter" : "A4") +
      (r.orientation == kLandscape ? " landscape" : " portrait"));
  return true;
}

bool PrJobDialog(THPrint hPrint) {
  PrintState& s = S();
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) {
    s.error = kPrBadRecord;
    return false;
  }
  if (s.queue.empty() && HooksShow() && s.hooks.jobDialog) return s.hooks.jobDialog(hPrint);
  if (!s.queue.empty()) {
    const QueuedAnswer a = s.queue.front();
    s.queue.pop_front();
    if (a.kind == QueuedAnswer::cancel) {
      Log("print job: cancelled");
      return false;
    }
    if (a.kind == QueuedAnswer::job) {
      r.firstPage = a.a;
      r.lastPage = a.b;
      r.copies = a.c;
      // Written as given; values below 1 are raised to 1 when PrOpenDoc validates the record.
      WritePrintRecord(hPrint, r);
    } else {
      Log("print job: queued answer is for the page setup; confirmed as it is");
    }
  }
  Log("print job: pages " + std::to_string(r.firstPage) + " to " + std::to_string(r.lastPage) + ", " +
      std::to_string(r.copies) + " copies");
  return true;
}

GrafPtr PrOpenDoc(THPrint hPrint, void*, void*) {
  PrintState& s = S();
  PrintRecord r;
  if (!s.open) {
    s.error = kPrNotOpen;
    return nullptr;
  }
  if (!ReadPrintRecord(hPrint, &r)) {
    s.error = kPrBadRecord;
    return nullptr;
  }
  if (s.port) PrCloseDoc(s.port);
  // Closing the earlier document may have written its last page and failed. An older error also
  // stops here, until PrOpen or PrSetError clears it.
  if (s.error != kPrNoErr) return nullptr;
  PrValidate(hPrint);
  ReadPrintRecord(hPrint, &r);
  s.docRecord = r;
  // With a jobLoop of 1, PrClosePage keeps the pages in memory and PrPicFile writes them later;
  // otherwise each page is written as it closes.
  s.spooled = r.jobLoop == 1;
  // A document that cannot be written fails here, before anything is drawn.
  if (!s.spooled) {
    if (const int16_t err = StartDocument(PaperOf(r.paperKind, r.orientation)); err != kPrNoErr) {
      s.error = err;
      return nullptr;
    }
  }
  // The port covers only the printable area, since the margins are added when the page is written.
  s.port = NewOffscreenPort(&r.pageRect, 32);
  if (s.port == nullptr) {
    s.error = kPrMemFull;
    return nullptr;
  }
  // The standard procedures are filled in first, so that only text is diverted; other drawing
  // still paints the port's pixels.
  SetStdProcs(&s.procs);
  s.procs.textProc = &RecordText;
  s.port->grafProcs = &s.procs;
  s.pageOpen = false;
  s.texts.clear();
  SetPort(s.port);
  return s.port;
}

// Ends the drawing port but not the PDF, which stays open for further documents until PrClose. A
// port other than the current document's is ignored.
void PrCloseDoc(GrafPtr printPort) {
  PrintState& s = S();
  if (printPort == nullptr || printPort != s.port) return;
  if (s.pageOpen) PrClosePage(printPort);
  // The port may still be the current one when it is disposed of; the window manager's port then
  // takes its place, so that no later drawing goes to freed memory.
  GrafPtr current = GetQDPort();
  s.port->grafProcs = nullptr;
  DisposeOffscreenPort(s.port);
  if (current == s.port) SetPort(LMGetWMgrPort());
  s.port = nullptr;
}

void PrOpenPage(GrafPtr printPort, Rect*) {
  PrintState& s = S();
  if (printPort == nullptr || printPort != s.port) {
    s.error = kPrNotOpen;
    return;
  }
  // A page left open is finished first, so its contents are not lost to the erase below.
  if (s.pageOpen) PrClosePage(printPort);
  GrafPtr saved = GetQDPort();
  // EraseRect works on the current port, so the printing port is made current just for the call
  // and the caller's put back.
  SetPort(s.port);
  EraseRect(&s.port->portRect);
  SetPort(saved);
  s.texts.clear();
  s.pageOpen = true;
}

void PrClosePage(GrafPtr printPort) {
  PrintState& s = S();
  if (printPort == nullptr || printPort != s.port || !s.pageOpen) return;
  // Cleared at once, so text drawn from here on is no longer recorded and a second close does
  // nothing.
  s.pageOpen = false;
  PageImage img;
  const qdi::PixTarget t = qdi::TargetOf(**s.port->portPixMap);
  img.page.width = t.width;
  img.page.height = t.height;
  img.page.rgb.resize(size_t(t.width) * size_t(t.height));
  for (int32_t y = 0; y < t.height; ++y) {
    uint32_t* out = img.page.rgb.data() + size_t(y) * size_t(t.width);
    if (t.depth == 32) {
      // Direct pixels are 0x00RRGGBB words: a row at a time.
      std::memcpy(out, t.base + size_t(y) * size_t(t.stride), size_t(t.width) * 4);
      // Drops the unused top byte; with it set, a white pixel would differ from 0xFFFFFF and
      // WritePage would take a blank page for an inked one.
      for (int32_t x = 0; x < t.width; ++x) out[x] &= 0xFFFFFF;
    } else {
      for (int32_t x = 0; x < t.width; ++x) out[x] = qdi::ReadRGB(t, x, y);
    }
  }
  img.page.texts = std::move(s.texts);
  // A moved-from vector may hold anything, so it is emptied explicitly.
  s.texts.clear();
  img.paper = PaperOf(s.docRecord.paperKind, s.docRecord.orientation);
  // The paper's corner is negative in port coordinates: a left of -50 means that the printable
  // area starts 50 pixels in from the paper's edge.
  img.marginH = int16_t(-s.docRecord.paperRect.left);
  img.marginV = int16_t(-s.docRecord.paperRect.top);
  if (s.spooled) s.spool.push_back(std::move(img));
  else WritePage(img);
}

void PrPicFile(THPrint hPrint, void*, void*, void*, void*) {
  PrintState& s = S();
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) {
    s.error = kPrBadRecord;
    return;
  }
  if (!s.open) {
    s.error = kPrNotOpen;
    return;
  }
  // The pages leave the spool before writing, so a second call does not print them again and
  // PrClose does not report them as unprinted. After a failed page WritePage skips the rest.
  std::vector<PageImage> pages = std::move(s.spool);
  s.spool.clear();
  for (const PageImage& img : pages) WritePage(img);
}

// A bad record gives 0 without setting the error, and so does a rectangle whose bottom lies above
// its top.
int16_t OSKprGetPageHieght(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) return 0;
  return int16_t(std::max(0, r.pageRect.bottom - r.pageRect.top));
}

int16_t OSKprGetPageWidth(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) return 0;
  return int16_t(std::max(0, r.pageRect.right - r.pageRect.left));
}

void OSKprCopyBits(CGrafPtr srcPort, int16_t mode) {
  PrintState& s = S();
  // Needs an open page, and refuses the printing port as its own source, since reading and writing
  // the same pixels would mix them.
  if (srcPort == nullptr || s.port == nullptr || !s.pageOpen || srcPort == s.port) return;
  const qdi::PixTarget src = qdi::TargetOf(**srcPort->portPixMap);
  const qdi::PixTarget dst = qdi::TargetOf(**s.port->portPixMap);
  if (!src.valid() || !dst.valid()) return;
  // The source port's rectangle within its pixels (a window's port lies inside the screen's).
  const int32_t x0 = std::max<int32_t>(0, srcPort->portRect.left - src.bounds.left);
  const int32_t y0 = std::max<int32_t>(0, srcPort->portRect.top - src.bounds.top);
  const int32_t x1 = std::min<int32_t>(src.width, srcPort->portRect.right - src.bounds.left);
  const int32_t y1 = std::min<int32_t>(src.height, srcPort->portRect.bottom - src.bounds.top);
  const int32_t sw = x1 - x0, sh = y1 - y0;
  if (sw <= 0 || sh <= 0) return;
  // Fit the printable area, keeping the aspect: the smaller of the two ratios.
  const double k = std::min(double(dst.width) / sw, double(dst.height) / sh);
  // A source of 800 x 600 on a page of 1000 x 1500 gives k = min(1.25, 2.5) = 1.25, hence 1000 x
  // 750, placed at the page's top left. A very thin source keeps at least one pixel.
  const int32_t w = std::max<int32_t>(1, int32_t(sw * k)), h = std::max<int32_t>(1, int32_t(sh * k));
  for (int32_t y = 0; y < h && y < dst.height; ++y) {
    // Nearest pixel by scaling back: with k = 1.25, row 749 gives 599.2 and so source row 599. The
    // min keeps rounding from stepping beyond the last row.
    const int32_t sy = y0 + std::min<int32_t>(sh - 1, int32_t(y / k));
    for (int32_t x = 0; x < w && x < dst.width; ++x) {
      const int32_t sx = x0 + std::min<int32_t>(sw - 1, int32_t(x / k));
      uint32_t c = qdi::ReadRGB(src, sx, sy);
      if (mode == 1) {
        if (c == 0x000000) continue;  // the black background is left as paper
      } else if (mode == 2) {
        // Brightness in thousandths, where the 500 rounds to the nearest: pure red gives (76245 +
        // 500) / 1000 = 76, written as 0x4C4C4C.
        const uint32_t g = (299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF) + 500) / 1000;
        c = g << 16 | g << 8 | g;
      }
      qdi::WriteRGB(dst, x, y, c);
    }
  }
}

void* OSKGetDeviceContext(GrafPtr printPort) {
  PrintState& s = S();
  // The port itself serves as the token, given only while its page is open; callers must be ready
  // for null at other times.
  return (printPort != nullptr && printPort == s.port && s.pageOpen) ? printPort : nullptr;
}

// Takes effect when the next PDF is started; one already begun keeps the name it has.
void OSKprSetJobName(const char* name) { S().jobName = SanitisedJobName(name); }

void SetPrintDialogHooks(const PrintDialogHooks& hooks) { S().hooks = hooks; }

void QueuePrintJobAnswer(int16_t firstPage, int16_t lastPage, int16_t copies) {
  S().queue.push_back({QueuedAnswer::job, firstPage, lastPage, copies});
}
void QueuePrintStyleAnswer(int16_t paperKind, int16_t orientation) {
  S().queue.push_back({QueuedAnswer::style, paperKind, orientation, 0});
}
void QueuePrintCancel() { S().queue.push_back({QueuedAnswer::cancel, 0, 0, 0}); }
void ClearPrintQueue() { S().queue.clear(); }

// A reference to the live list: it grows as pages are written, which may move its elements, so
// pointers to them should not be kept across printing.
const std::vector<PrintedPage>& PrintedPages() { return S().printed; }
const std::vector<std::string>& PrintedFiles() { return S().files; }
// Forgets only the lists; the PDF files stay on disk.
void ClearPrintRecords() {
  S().printed.clear();
  S().files.clear();
}

std::string PrintOutputFolder() {
  // The setting comes first, then a folder below XDG_RUNTIME_DIR, then the current directory. An
  // empty result makes StartDocument give kPrIOAbort.
  std::string folder = SettingsReadString(kPrintSettingsKey, kPrintOutputFolderValue, "");
  if (folder.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
      folder = std::string(runtime) + "/korvanex-print";
    } else {
      std::error_code ec;
      folder = std::filesystem::current_path(ec).string();
      if (ec) return {};
    }
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ec;
  // Its error is not looked at, since the directory test that follows decides, whether the folder
  // was just made or already there.
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return {};
  return folder;
}
