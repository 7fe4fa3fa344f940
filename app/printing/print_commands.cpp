#include "app/printing/print_commands.h"

#include "app/offscreen_ports.h"
#include "app/printing/print_port_saver.h"
#include "app/printing/printing_hooks.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "document/prefs/print_prefs.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "post/run/posting_bridge.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr ResType kPRNT = FourCC("PRNT");
constexpr const char* kErrorLead = "There was an error ";
constexpr int16_t kOperationTextWindow = 55;
constexpr int16_t kWorkgroupTextWindow = 53;

PrintingHooks gHooks;

// The record of a run without a defaults file.
THPrint gRunRecord = nullptr;
// The record the scrolling text windows print with while DoPrint runs.
THPrint gPrintingRecord = nullptr;

THPrint NewDefaultRecord() {
  THPrint h = NewHandleClear(kPrintRecordSize);
  if (h == nullptr) return nullptr;
  PrintDefault(h);
  return h;
}

void MarkChanged(THPrint h) {
  if (h != gRunRecord && IsResourceHandle(h)) ChangedResCk(h);
}

// ---- the scrolling text windows' way to the print manager ---------------------------------

GrafPtr ScrollOpenDoc(const ScrollTextPrintRecord*) { return gPrintingRecord ? PrOpenDoc(gPrintingRecord) : nullptr; }
void ScrollOpenPage(GrafPtr port) { PrOpenPage(port); }
void ScrollClosePage(GrafPtr port) { PrClosePage(port); }
void ScrollCloseDoc(GrafPtr port) { PrCloseDoc(port); }
OSErr ScrollPrError() { return PrError(); }
int32_t ScrollPageHeight(const ScrollTextPrintRecord*) {
  return gPrintingRecord ? OSKprGetPageHieght(gPrintingRecord) : 0;
}

void PrintWindowText(int16_t windowNumber, THPrint hPrint) {
  WindowPtr w = GetWindowOfNumber(windowNumber);
  if (w == nullptr || GetScrollTextRec(w) == nullptr) {
    KvLogInfo("print: window %d is not open: nothing printed", int(windowNumber));
    return;
  }
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) return;
  ScrollTextPrintRecord sr;
  sr.copies = std::max<int16_t>(1, r.copies);
  sr.firstPage = std::max<int16_t>(1, r.firstPage);
  sr.lastPage = r.lastPage;
  // A factor of 0 would divide by zero in the window's layout.
  sr.hMul = r.scaleHNum > 0 ? r.scaleHNum : 1;
  sr.vMul = r.scaleVNum > 0 ? r.scaleVNum : 1;
  sr.hDiv = r.scaleHDen > 0 ? r.scaleHDen : 1;
  sr.vDiv = r.scaleVDen > 0 ? r.scaleVDen : 1;
  static const ScrollTextPrintManager manager = [] {
    ScrollTextPrintManager m;
    m.PrOpenDoc = ScrollOpenDoc;
    m.PrOpenPage = ScrollOpenPage;
    m.PrClosePage = ScrollClosePage;
    m.PrCloseDoc = ScrollCloseDoc;
    m.PrError = ScrollPrError;
    m.OSKprGetPageHieght = ScrollPageHeight;
    return m;
  }();
  SetScrollTextPrintManager(&manager);
  gPrintingRecord = hPrint;
  const OSErr err = ScrollTextPrint(w, sr);
  gPrintingRecord = nullptr;
  if (err != noErr) KvLogInfo("print: window %d: error %d", int(windowNumber), int(err));
}

// Reads one file line the way the NC text prints it: at most 510 characters, cut at its first
// carriage return or line feed; the rest of a longer line comes as the next one. False at the end.
bool ReadPrintLine(FILE* f, char* buf /* 511 bytes */, size_t* len) {
  if (std::fgets(buf, 511, f) == nullptr) return false;
  size_t n = std::strcspn(buf, "\r\n");
  buf[n] = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(buf[i]);
    if (c < 32 && c != '\t') buf[i] = ' ';
  }
  *len = n;
  return true;
}

int16_t GeometryCopyMode(bool solidsShown) {
  if (solidsShown) return GetSolidPrintSetting() == 1 ? 1 : 0;
  const int32_t g = GetGeometryPrintSetting();
  return (g == 1 || g == 2) ? int16_t(g) : 0;
}

}  // namespace

void SetPrintingHooks(const PrintingHooks& hooks) { gHooks = hooks; }

THPrint GetPrintRecord() {
  THPrint h = GetDefaultRes(kPRNT, kPrintRecordResId);
  if (h != nullptr && GetHandleSize(h) != kPrintRecordSize) {
    KvLogInfo("print: 'PRNT' %d is %ld bytes, not %d: replaced by the default print record", int(kPrintRecordResId),
              long(GetHandleSize(h)), int(kPrintRecordSize));
    RemoveResHandle(h, false);
    if (h) DisposeHandle(h);
    h = nullptr;
  }
  if (h != nullptr) return h;
  h = NewDefaultRecord();
  if (h == nullptr) return nullptr;
  AddDefaultRes(h, kPRNT, kPrintRecordResId, "");
  if (IsResourceHandle(h)) return h;
  // No defaults file: one record for the run.
  DisposeHandle(h);
  if (gRunRecord == nullptr) gRunRecord = NewDefaultRecord();
  return gRunRecord;
}

void DoPageSetup() {
  THPrint h = GetPrintRecord();
  if (h == nullptr) return;
  PrOpen();
  if (PrError() != kPrNoErr) {
    OK_Alert(kErrorLead, "opening the printer!");
    return;
  }
  PrStlDialog(h);
  PrValidate(h);
  PrClose();
  MarkChanged(h);
}

void DoPrint(int16_t kind) {
  PrintPortSaver portSaver;
  THPrint h = GetPrintRecord();
  if (h == nullptr || MemError() != noErr) {
    OK_Alert(kErrorLead, "geting printer record from the resource");
    return;
  }
  PrOpen();
  if (PrError() != kPrNoErr) {
    OK_Alert(kErrorLead, "opening the printer port!");
    return;
  }
  static const char* const kJobNames[] = {"korvanex", "operations", "workgroup", "nc-program", "geometry"};
  OSKprSetJobName(kJobNames[(kind >= 1 && kind <= 4) ? kind : 0]);
  if (PrJobDialog(h)) {
    if (PrError() != kPrNoErr) {
      OK_Alert(kErrorLead, "closing job dialog!");
      PrClose();
      return;
    }
    PrValidate(h);
    MarkChanged(h);
    switch (kind) {
      case kPrintOperationText: PrintWindowText(kOperationTextWindow, h); break;
      case kPrintWorkgroupText: PrintWindowText(kWorkgroupTextWindow, h); break;
      case kPrintNCFile: PrintPostOutputFile(h); break;
      case kPrintGeometryWindow: PrintGeometryWindow(h); break;
      default: KvLogInfo("print: no print kind %d", int(kind)); break;
    }
    PrintRecord r;
    if (PrError() == kPrNoErr && ReadPrintRecord(h, &r) && r.jobLoop == 1) {
      PrPicFile(h);
      if (PrError() != kPrNoErr) OK_Alert(kErrorLead, "spooling!");
    }
  }
  PrClose();
  if (PrError() != kPrNoErr) OK_Alert(kErrorLead, "closing the printer!");
}

void PrintPostOutputFile(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) return;
  // Only positive values are taken as they stand: one copy, from page 1 otherwise.
  const int32_t copies = r.copies > 0 ? r.copies : 1;
  const int32_t first = r.firstPage > 0 ? r.firstPage : 1;
  const int32_t last = r.lastPage;
  if (last < first) {
    KvLogInfo("print: last page %d is below the first page %d: nothing printed", int(last), int(first));
    return;
  }
  const std::string path = GetPostOutputFile();
  for (int32_t copy = 0; copy < copies; ++copy) {
    GrafPtr port = PrOpenDoc(hPrint);
    if (PrError() != kPrNoErr || port == nullptr) {
      PrCloseDoc(port);
      continue;
    }
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      OK_Alert("File not found.");
      PrCloseDoc(port);
      return;
    }
    FontRec font{4, 10};  // monospace when the prompt file has no record
    GetFontRes(&font, kNCPrintFontRes);
    SetPort(port);
    TextFont(font.font);
    TextSize(font.size);
    FontInfo fi{};
    GetFontInfo(&fi);
    const int32_t lineHeight = fi.ascent + fi.descent + fi.leading;
    const NCPageLayout layout = NCPrintLayout(OSKprGetPageHieght(hPrint), lineHeight);
    const int32_t linesPerPage = layout.linesPerPage;
    const int32_t step = layout.lineStep;
    char buf[511];
    size_t len = 0;
    bool more = true;
    for (int64_t skip = int64_t(linesPerPage) * (first - 1); skip > 0 && more; --skip) more = ReadPrintLine(f, buf, &len);
    for (int32_t page = first; more && page <= last; ++page) {
      if (!ReadPrintLine(f, buf, &len)) break;  // no page for the end of the file
      PrOpenPage(port);
      if (PrError() != kPrNoErr) break;
      for (int32_t line = 1; line <= linesPerPage; ++line) {
        if (line > 1 && !ReadPrintLine(f, buf, &len)) {
          more = false;
          break;
        }
        MoveTo(0, int16_t(fi.ascent + (line - 1) * step));
        DrawText(buf, 0, int16_t(len));
      }
      PrClosePage(port);
      if (PrError() != kPrNoErr) break;
    }
    std::fclose(f);
    RestoreSavedVol();
    PrCloseDoc(port);
  }
}

NCPageLayout NCPrintLayout(int32_t pageHeight, int32_t lineHeight) {
  NCPageLayout l;
  l.linesPerPage = lineHeight > 0 ? std::max<int32_t>(1, pageHeight / lineHeight) : 1;
  l.lineStep = std::max<int32_t>(1, lineHeight);
  return l;
}

void PrintGeometryWindow(THPrint hPrint) {
  PrintRecord r;
  if (!ReadPrintRecord(hPrint, &r)) return;
  WindowPtr window = GetGeoWindow();
  if (window == nullptr) {
    KvLogInfo("print: the geometry window is not open: nothing printed");
    return;
  }
  const bool solidsShown = gHooks.solidsShown && gHooks.solidsShown();
  OffscreenPortRec image{};
  bool imageMade = false;
  if (IsGLActive() && !IsGeoWindowRendering()) {
    // The OpenGL picture is read back into the window's port, kept in an image of its own and
    // copied to the page as it is.
    Rect bounds = window->portRect;
    OffsetRect(&bounds, int16_t(-bounds.left), int16_t(-bounds.top));
    if (OpenOffscreenPort(&image, &bounds, true, false, false) == noErr) {
      if (COpenGLRender* gl = GetOpenGLRender()) gl->ShowFrontBuffer();
      CopyBitsNormColors(window, image.port, &window->portRect, &bounds, srcCopy, nullptr);
      imageMade = true;
    }
  }
  const int32_t copies = r.copies > 0 ? r.copies : 1;
  for (int32_t copy = 0; copy < copies; ++copy) {
    GrafPtr port = PrOpenDoc(hPrint);
    if (PrError() != kPrNoErr || port == nullptr) {
      PrCloseDoc(port);
      continue;
    }
    GrafPtr source = imageMade ? image.port : window;
    const int16_t mode = imageMade ? 0 : GeometryCopyMode(solidsShown);
    PrOpenPage(port);
    if (PrError() == kPrNoErr) {
      if (gHooks.drawMachineSimulation && gHooks.drawMachineSimulation(OSKGetDeviceContext(port), mode != 0)) {
        // the simulation window control drew the page
      } else {
        OSKprCopyBits(source, mode);
      }
      PrClosePage(port);
    }
    PrCloseDoc(port);
  }
  CloseOffscreenPort(&image);
}

void WriteTextListing(int16_t item) {
  const bool workgroups = item == 1;
  if (item != 1 && item != 2) return;
  const int16_t windowNumber = workgroups ? kWorkgroupTextWindow : kOperationTextWindow;
  WindowPtr w = GetWindowOfNumber(windowNumber);
  if (w == nullptr || GetScrollTextRec(w) == nullptr) {
    KvLogInfo("listing: window %d is not open: nothing written", int(windowNumber));
    return;
  }
  const char* ext = workgroups ? "wgs" : "ops";
  char name[64];
  std::snprintf(name, sizeof name, "%s.%s", workgroups ? "Workgroups" : "Operations", ext);
  Str255 offered{};
  offered[0] = uint8_t(std::strlen(name));
  std::memcpy(offered + 1, name, offered[0]);
  char promptText[64];
  std::snprintf(promptText, sizeof promptText, "Save the listing as (*.%s, *.txt):", ext);
  Str255 prompt{};
  prompt[0] = uint8_t(std::strlen(promptText));
  std::memcpy(prompt + 1, promptText, prompt[0]);
  SFReply reply{};
  SFPPutFile(Point{-1, -1}, prompt, offered, nullptr, &reply, 0, nullptr);
  if (!reply.good) return;
  char path[kZmkPathMax];
  if (zmk_buildPath(reply.fName, reply.vRefNum, path, sizeof path) != noErr) {
    OK_Alert("The listing could not be written.");
    return;
  }
  if (ScrollTextSave(w, "", path) != noErr) OK_Alert("The listing could not be written: ", path);
}
