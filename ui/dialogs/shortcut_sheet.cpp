/*
 * Prints the shortcut reference as a single page. RunShortcutPrintJob obtains a print record, lets
 * the job dialog change it and calls PrintShortcutSheet once per copy; that function opens a
 * document and a page, then places headers, key lines, text blocks and the legend relative to the
 * scaled picture frame. Distances written in points go through the record's scale factors, while
 * text widths and line heights come from the current port. Font, size and face are therefore
 * shared state and must be set before a helper measures or draws.
 */
#include "ui/dialogs/shortcut_sheet.h"

#include "platform/key_pref.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/shortcut_ref.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr ResType kPRNT = FourCC("PRNT");
constexpr const char* kErrorLead = "There was an error ";
constexpr int16_t kBold = 1;

std::string Str(int16_t list, int16_t index) {
  char buf[256] = "";
  getlocalresstr(buf, list, index);
  return buf;
}

PrintRecord RecordOf(THPrint h) {
  PrintRecord r;
  ReadPrintRecord(h, &r);
  return r;
}

// The product is taken in 64 bits, so it cannot overflow before the division. For d = 5 and
// factors 3/2, (15 + 1) / 2 gives 8; for d = -5 the same quotient is negated to -8. A zero
// denominator leaves the distance unscaled.
int16_t MulDiv(int32_t d, int32_t num, int32_t den) {
  if (den == 0) return int16_t(d);
  const int64_t p = int64_t(d) * num;
  // Rounded to the nearest, halves away from zero.
  const int64_t q = (p >= 0) == (den > 0) ? (std::abs(p) + std::abs(den) / 2) / std::abs(den)
                                          : -((std::abs(p) + std::abs(den) / 2) / std::abs(den));
  return int16_t(q);
}

// A return ends a line, so two lines that both end in one give two entries and no empty third,
// while an empty line in the middle is kept. Text after the last return still counts as a line; an
// empty string gives none.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') continue;
    out.push_back(s.substr(start, i - start));
    start = i + 1;
  }
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

constexpr int16_t kSheetTextSize = 9;
constexpr int16_t kSmallestSheetTextSize = 5;

void DrawAt(int16_t h, int16_t v, const std::string& s) {
  MoveTo(h, v);
  DrawText(s.data(), 0, int16_t(s.size()));
}

int16_t LineHeight() {
  FontInfo fi{};
  GetFontInfo(&fi);
  return int16_t(fi.ascent + fi.descent + fi.leading);
}

int16_t Width(const std::string& s) { return TextWidth(s.data(), 0, int16_t(s.size())); }

FontRec SheetFont() {
  FontRec f{0, 10};
  GetFontRes(&f, kShortcutFontRecord);
  return f;
}

// The key lines of a category: key text in bold, its description plain 50 points to its right,
// or further when a key is wider (a key never runs into its text). The lines end above limitY,
// the next section's header: a section with more lines than its place holds is drawn in lines
// as much closer and a text as much smaller as it needs, never over the section below.
void DrawKeyLines(THPrint h, const ShortcutColumns& c, bool dropLast, int16_t x, int16_t startY, int16_t lineH,
                  int16_t limitY) {
  std::vector<std::string> keys = SplitLines(c.keys), texts = SplitLines(c.descriptions);
  // Key and description are removed together so that the remaining rows stay paired by index.
  if (dropLast && !keys.empty()) {
    keys.pop_back();
    if (!texts.empty()) texts.pop_back();
  }
  if (keys.empty()) return;
  const int16_t size = kSheetTextSize;
  int16_t step = lineH;
  // With startY 100, limitY 160 and lineH 12 the room is 160 - 100 - 4 = 56. Six keys would need
  // 72, so the step becomes 56 / 6 = 9 and the text size 9 * 9 / 12 = 6. The size stops at 5 and
  // the step at 1.
  const int32_t room = int32_t(limitY) - startY - (lineH + 2) / 3;  // the last line's descent
  if (room > 0 && int32_t(keys.size()) * lineH > room) {
    step = int16_t(std::max<int32_t>(1, room / int32_t(keys.size())));
    TextSize(int16_t(std::max<int32_t>(kSmallestSheetTextSize, int32_t(size) * step / lineH)));
  }
  // Bold is set before measuring because the keys are drawn in bold; plain widths could let a key
  // reach its description.
  TextFace(kBold);
  int16_t widest = 0;
  for (const std::string& k : keys) widest = std::max(widest, Width(k));
  const int16_t gap = ScaleToPrinterX(h, 6);
  // At a scale of 1, a widest key of 30 leaves the descriptions at x + 50, while one of 60 moves
  // them to x + 66.
  const int16_t descX = int16_t(x + std::max<int16_t>(ScaleToPrinterX(h, 50), int16_t(widest + gap)));
  for (size_t i = 0; i < keys.size(); ++i) {
    const int16_t y = int16_t(startY + (int32_t(i) + 1) * step);
    TextFace(kBold);
    DrawAt(x, y, keys[i]);
    TextFace(0);
    DrawAt(descX, y, i < texts.size() ? texts[i] : std::string());
  }
  TextFace(0);
  // The caller sets the size once for its run of sections, so a reduced size must not leak into
  // the next one.
  TextSize(size);
}

}  // namespace

int16_t ScaleToPrinterX(THPrint hPrint, int16_t d) {
  const PrintRecord r = RecordOf(hPrint);
  return MulDiv(d, r.scaleHNum, r.scaleHDen);
}

int16_t ScaleToPrinterY(THPrint hPrint, int16_t d) {
  const PrintRecord r = RecordOf(hPrint);
  return MulDiv(d, r.scaleVNum, r.scaleVDen);
}

void DrawSheetTextBlock(THPrint, const std::string& text, const Rect& r) {
  const FontRec f = SheetFont();
  TextFont(f.font);
  TextSize(9);
  TextFace(0);
  const int16_t h = LineHeight();
  // The bold label is measured as it is drawn.
  const auto measure = [](const std::string& s) {
    // The width is that of a bold part up to the colon plus a plain rest. The face ends plain,
    // which the measuring of a line without a colon depends on.
    const size_t colon = s.find(':');
    if (colon == std::string::npos) return Width(s);
    TextFace(kBold);
    const int16_t w = Width(s.substr(0, colon + 1));
    TextFace(0);
    return int16_t(w + Width(s.substr(colon + 1)));
  };
  const auto lines = WrapShortcutText(text, int16_t(r.right - r.left), measure);
  int16_t k = 1;
  for (const std::string& l : lines) {
    const int16_t y = int16_t(r.top + k * h);
    const size_t colon = l.find(':');
    if (colon == std::string::npos) {
      DrawAt(r.left, y, l);
    } else {
      const std::string label = l.substr(0, colon + 1), rest = l.substr(colon + 1);
      TextFace(kBold);
      DrawAt(r.left, y, label);
      const int16_t w = Width(label);
      TextFace(0);
      DrawAt(int16_t(r.left + w), y, rest);
    }
    ++k;
  }
  TextFace(0);
}

void DrawSheetLegend(THPrint hPrint, const Rect& r) {
  const FontRec f = SheetFont();
  TextFont(f.font);
  TextSize(9);
  TextFace(kBold);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  const int16_t h = LineHeight();
  const int16_t five = ScaleToPrinterX(hPrint, 5);
  const std::string first = Str(60, 1), word = Str(60, 11);
  const std::string rows[3][2] = {{first, first}, {Str(60, 3), Str(60, 3)}, {Str(60, 7), Str(60, 8)}};
  const int16_t wFirst = Width(first), wEq = Width("=");
  for (int16_t k = 0; k < 3; ++k) {
    const int16_t y = int16_t(r.top + (k + 1) * h);
    DrawAt(int16_t(r.left + five), y, rows[k][0]);
    // The columns are placed by the first row's width, which keeps the equals signs aligned. With
    // five = 5, wFirst = 20 and wEq = 6 the sign stands at left + 30 and the right text at left +
    // 41.
    DrawAt(int16_t(r.left + 2 * five + wFirst), y, "=");
    DrawAt(int16_t(r.left + 3 * five + wFirst + wEq), y, rows[k][1] + " " + word);
  }
  TextFace(0);
}

int16_t PrintShortcutSheet(THPrint h) {
  GrafPtr port = PrOpenDoc(h);
  if (PrError() != kPrNoErr || !port) {
    OK_Alert(kErrorLead, "in PrOpenDoc()!", "");
    PrCloseDoc(port);
    return PrError();
  }
  PrOpenPage(port);
  if (PrError() != kPrNoErr) {
    PrCloseDoc(port);
    return PrError();
  }
  // From here on measuring and drawing refer to the printer's port, so this precedes the font
  // settings.
  SetPort(port);
  const int16_t pageW = OSKprGetPageWidth(h), pageH = OSKprGetPageHieght(h);
  const bool pref = MarskGetKeyPref();
  const std::string title = Str(60, pref ? 13 : 12);
  const FontRec f = SheetFont();
  TextFont(f.font);
  TextFace(kBold);
  TextSize(24);
  const auto sx = [h](int16_t d) { return ScaleToPrinterX(h, d); };
  const auto sy = [h](int16_t d) { return ScaleToPrinterY(h, d); };

  Rect frame{0, 0, 0, 0};
  PicHandle pic = GetPictFromResFiles(kShortcutSheetPict);
  // The picture record starts with a 2-byte size and the 8-byte frame, so a handle under 10 bytes
  // has no frame to read. Without one the frame stays empty and the layout starts from the middle
  // of the page.
  if (pic && *pic && GetHandleSize(reinterpret_cast<Handle>(pic)) >= 10) frame = (**pic).picFrame;
  frame = Rect{sy(frame.top), sx(frame.left), sy(frame.bottom), sx(frame.right)};
  // Half of the space beyond the right and bottom edges is added: for a page 600 wide and a frame
  // from 0 to 500 the shift is 50. This centres a frame whose top left corner is 0, 0.
  OffsetRect(&frame, int16_t((pageW - frame.right) / 2), int16_t((pageH - frame.bottom) / 2));
  if (pic) DrawPicture(pic, &frame);
  const int16_t L = frame.left, T = frame.top, R = frame.right, B = frame.bottom;

  RGBColor savedColour{};
  GetForeColor(&savedColour);
  const RGBColor white{65535, 65535, 65535}, black{0, 0, 0};
  RGBForeColor(&white);
  // The title is measured at size 24, so it has to be drawn before the size drops to the sheet's
  // 9.
  DrawAt(int16_t(L + (R - L - Width(title)) / 2), int16_t(T + LineHeight()), title);

  TextSize(kSheetTextSize);
  const int16_t lineH = LineHeight();
  static constexpr int16_t kHeaderAt[12][2] = {{20, 58},  {20, 144},  {20, 279},  {20, 484},  {20, 550},  {20, 592},
                                               {213, 58}, {213, 305}, {213, 352}, {213, 469}, {213, 524}, {213, 592}};
  for (int16_t i = 0; i < 12; ++i)
    DrawAt(int16_t(L + sx(kHeaderAt[i][0])), int16_t(T + sy(kHeaderAt[i][1])), Str(61, int16_t(i + 1)));
  TextFace(0);
  RGBForeColor(&black);

  // Each section ends where the next header of its column stands; the last ones above the
  // legend's corner.
  static constexpr int16_t kMenuStart[6] = {58, 144, 279, 484, 550, 592};
  const int16_t leftKeys = int16_t(L + sx(20) + sx(5)), rightKeys = int16_t(L + sx(213) + sx(5));
  // The same height as the legend's top worked out further down; the two have to change together.
  const int16_t lastLimit = int16_t(B - sy(20) - sy(45));
  const auto limitAfter = [&](int16_t c) {
    return c < 5 ? int16_t(T + sy(kMenuStart[c + 1]) - lineH) : lastLimit;
  };
  // Category 0 gives up its last line here. Its lines run from 58 points down to one line height
  // above the header at 144.
  for (int16_t c = 0; c <= 4; ++c)
    DrawKeyLines(h, BuildShortcutColumns(c), c == 0, leftKeys, int16_t(T + sy(kMenuStart[c])), lineH, limitAfter(c));
  DrawKeyLines(h, BuildShortcutColumns(5), false, leftKeys, int16_t(T + sy(592)), lineH, lastLimit);
  {
    // Category 7 has its two rows put together here, the modifier followed by a full stop and by a
    // comma, in the place between the headers at 305 and 352.
    ShortcutColumns c;
    const std::string a = ShortcutModifier('A');
    c.keys = a + " .\r" + a + " ,\r";
    c.descriptions = Str(77, 1) + "\r" + Str(77, 2) + "\r";
    DrawKeyLines(h, c, false, rightKeys, int16_t(T + sy(308)), lineH, int16_t(T + sy(352) - lineH));
  }
  DrawKeyLines(h, BuildShortcutColumns(11), false, rightKeys, int16_t(T + sy(592)), lineH, lastLimit);

  struct Block {
    int16_t category, top, height;
  };
  static constexpr Block kBlocks[4] = {{6, 61, 189}, {8, 353, 156}, {9, 472, 32}, {10, 525, 46}};
  for (const Block& b : kBlocks) {
    const Rect r{int16_t(T + sy(b.top)), int16_t(L + sx(218)), int16_t(T + sy(b.top) + sy(b.height)),
                 int16_t(L + sx(218) + sx(263))};
    DrawSheetTextBlock(h, ShortcutCategoryText(b.category, pref), r);
  }

  Rect legend;
  legend.right = int16_t(R - sx(10));
  legend.left = int16_t(legend.right - sx(80));
  legend.bottom = int16_t(B - sy(20));
  legend.top = int16_t(legend.bottom - sy(45));
  DrawSheetLegend(h, legend);

  RGBForeColor(&savedColour);
  PrClosePage(port);
  PrCloseDoc(port);
  return PrError();
}

void RunShortcutPrintJob() {
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  THPrint h = GetDefaultRes(kPRNT, 0);
  if (MemError() == memFullErr) {
    OK_Alert(kErrorLead, "geting printer record from the resource", "");
    return;
  }
  if (h && GetHandleSize(h) != kPrintRecordSize) {
    // A record of another size cannot be read as one: a default one takes its place.
    RemoveResHandle(h, false);
    if (h) DisposeHandle(h);
    h = nullptr;
  }
  bool runRecord = false;
  if (!h) {
    h = NewHandleClear(kPrintRecordSize);
    if (!h) {
      OK_Alert(kErrorLead, "geting printer record from the resource", "");
      return;
    }
    PrintDefault(h);
    AddDefaultRes(h, kPRNT, 0, "");
    // Records who owns the handle: once the resource file holds it, disposing of it here would
    // leave the file with a dangling handle.
    runRecord = !IsResourceHandle(h);  // no defaults file: a record of this job only
  }
  const auto done = [&] {
    if (runRecord) DisposeHandle(h);
    SetPort(savedPort);
  };
  PrOpen();
  if (PrError() != kPrNoErr) {
    OK_Alert(kErrorLead, "opening the printer port!", "");
    done();
    return;
  }
  OSKprSetJobName("shortcuts");
  // Cancelling ends the job without a message and before ChangedResource, so the stored record is
  // not marked as changed.
  if (!PrJobDialog(h)) {
    PrClose();
    done();
    return;
  }
  if (PrError() != kPrNoErr) {
    OK_Alert(kErrorLead, "closing job dialog!", "");
    PrClose();
    done();
    return;
  }
  // Validated after the dialog and before the copy into r, so the copy count and loop mode come
  // from the checked record.
  PrValidate(h);
  if (!runRecord) ChangedResource(h);
  const PrintRecord r = RecordOf(h);
  for (int16_t copy = 0; copy < r.copies; ++copy) {
    // A jobLoop of 1 means the sheet was spooled to a file, which PrPicFile then prints. After a
    // failed sheet that step is skipped, but the loop goes on to the next copy.
    if (PrintShortcutSheet(h) == kPrNoErr && r.jobLoop == 1) {
      PrPicFile(h);
      if (PrError() != kPrNoErr) OK_Alert(kErrorLead, "spooling!", "");
    }
  }
  PrClose();
  if (PrError() != kPrNoErr) OK_Alert(kErrorLead, "closing the printer!", "");
  done();
}
