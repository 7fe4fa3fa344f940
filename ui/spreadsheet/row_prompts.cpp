/*
 * Chooses the text that tells the user what a row still lacks and shows it in the panel at the
 * bottom of the sheet window or as a balloon on a cell. LookupSpreadRowPrompt turns the row's
 * type, state, angle and table rule into a resource id, and ShowSpreadRowPrompt sends the text it
 * finds to one of the two places. Short messages use the same panel and hold later prompts back
 * for a moment through gPromptFlag and gEditTick. DrawSpreadPrompt resizes the window to suit the
 * text, relying on gPanelHeight for the height of the panel already there.
 */
#include "ui/spreadsheet/row_prompts.h"

#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "services/ticks.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cstring>

namespace {

constexpr ResType kStrType = FourCC("STR ");
constexpr ResType kColumnType = FourCC("Clmn");
constexpr uint32_t kMessageHoldTicks = 20;

bool gPromptFlag = false;
uint32_t gEditTick = 0;
int16_t gPanelHeight = 16;
std::string gPanelText;

// The prompt file's resource of the type and id, the current file restored afterwards.
Handle PromptResource(ResType type, int16_t id) {
  if (refnums.promptRefNum < 1) return nullptr;
  const int16_t saved = CurResFile();
  Handle h = GetPromptRes(type, id);
  UseResFile(saved);
  // A handle whose master pointer is null has no data in memory, so it counts as missing.
  return h && *h ? h : nullptr;
}

// A 'STR ' text, copied up to 255 bytes; false when there is none.
bool PromptText(int32_t id, std::string* text) {
  Handle h = PromptResource(kStrType, SpreadPromptResId(id));
  if (!h) return false;
  const Size size = GetHandleSize(h);
  if (size < 1) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  size_t n = p[0];
  // The first byte is the text's length, and it is held to what the resource really contains: a
  // length of 40 in a 10-byte resource gives 9 characters.
  if (Size(n) > size - 1) n = size_t(size - 1);
  text->assign(reinterpret_cast<const char*>(p + 1), n);
  return true;
}

bool OneOf(int32_t s, std::initializer_list<int32_t> set) {
  for (int32_t v : set)
    if (s == v) return true;
  return false;
}

// Measures in the current port's font, so the port and font must be set before the lines are
// broken.
int16_t MeasurePortText(const char* text, int16_t length) { return TextWidth(text, 0, length); }

}  // namespace

int16_t SpreadPromptResId(int32_t id) { return id == 1 ? kSpreadPromptIdOne : int16_t(id); }

int16_t MapPromptState(int32_t state) {
  // Five states borrow the prompts of the state numbered one below, so each such pair shares one
  // set of texts.
  switch (state) {
    case 2: return 1;
    case 7: return 6;
    case 10: return 9;
    case 13: return 12;
    case 18: return 17;
    default: return int16_t(state);
  }
}

int16_t GetPromptColumn(int32_t id) {
  Handle h = PromptResource(kColumnType, SpreadPromptResId(id));
  // The column is the first byte of the 'Clmn' resource with the same id as the text; -1 means the
  // prompt points at no cell.
  if (!h || GetHandleSize(h) < 1) return -1;
  return int16_t(uint8_t((*h)[0]));
}

SpreadPrompt LookupSpreadRowPrompt(int16_t row) {
  SpreadPrompt p;
  if (refnums.promptRefNum < 1) return p;
  const int32_t type = GetSpreadRowType(row);
  if (type == eSprCham || type == eSprFillet) {
    p.id = type == eSprCham ? kChamferPromptId : kFilletPromptId;
    if (PromptText(p.id, &p.text)) p.result = type == eSprCham ? 8 : 7;
    else p.id = 0;
    return p;
  }
  // From here 2 stands until a text is found, so the early returns below report "no text".
  p.result = 2;
  if (type == eSprDone) return p;
  if (type != eSprLine && type != eSprCWArc && type != eSprCCWArc) return p;
  const int32_t s = GetSpreadRowState(row);
  const double a = GetSpreadCellValue(row, 3);
  int16_t n = 0;
  // m says which condition calls for a state-specific text, and n is the table index that goes
  // into either id.
  const uint8_t m = GetRowPromptRule(row, &n);
  const bool horizontal = IsHorizontalAngle(a), vertical = IsVerticalAngle(a);
  const bool ptOrCircle = OneOf(s, {ePt_RS, eCir_RS});
  bool specific = false;
  int32_t r = 0;
  switch (m) {
    case 1: specific = ptOrCircle; break;
    case 2: specific = horizontal; break;
    case 3: specific = vertical; break;
    case 4:
      specific = horizontal || ptOrCircle;
      // A horizontal angle wins over the point and circle states, so a row that meets both takes
      // the id without the 5000 offset.
      r = horizontal ? 0 : 5000;
      break;
    case 5:
      specific = vertical || ptOrCircle;
      r = vertical ? 0 : 5000;
      break;
    case 6:
    case 7: specific = OneOf(s, {ePt_RS, eLn_RS, eCir_RS}); break;
    default: break;
  }
  if (!specific) {
    if (PromptText(n, &p.text)) {
      p.result = 3;
      p.id = n;
      p.column = GetPromptColumn(n);
      if (p.column >= 0) p.result = 5;
      return p;
    }
    // With no general text the state-specific one is tried after all, without the offset that
    // rules 4 and 5 may have set.
    r = 0;
  }
  // Example: state 7 maps to 6, so index 3 gives 7 * 128 + 3 = 899, or 5899 with the offset.
  const int32_t id = (MapPromptState(s) + 1) * 128 + r + n;
  if (!PromptText(id, &p.text)) return p;
  p.result = 4;
  p.id = id;
  p.column = GetPromptColumn(id);
  if (p.column >= 0) p.result = 5;
  return p;
}

int16_t ShowSpreadRowPrompt(int16_t row, bool asTip, bool show) {
  if (show) {
    // A message noted at tick 1000 still holds at 1015 and gives way at 1020. The unsigned
    // difference stays right when the tick counter wraps.
    if (gPromptFlag && CurrentTicks() - gEditTick < kMessageHoldTicks) return 1;
    gPromptFlag = false;
  }
  if (refnums.promptRefNum < 1) return 1;
  const SpreadPrompt p = LookupSpreadRowPrompt(row);
  // The closing row clears the panel whatever it is asked.
  if (GetSpreadRowType(row) == eSprDone) {
    DrawSpreadPrompt(kSpreadWindow, "");
    return p.result;
  }
  if (p.id == 0 || !(show || asTip)) return p.result;
  if (asTip) {
    // A tip needs a cell to point at, so results without a column show nothing here.
    if (p.result == 5) ShowSpreadCellTip(row, p.column, p.text.c_str());
  } else {
    DrawSpreadPrompt(kSpreadWindow, p.text.c_str());
  }
  return p.result;
}

void ShowSpreadMessage(int16_t row, int16_t n) {
  (void)row;
  if (refnums.promptRefNum < 1) return;
  const int16_t saved = CurResFile();
  // GetIndString searches from the current resource file, so the prompt file is made current for
  // both reads and the caller's file is put back.
  UseResFile(refnums.promptRefNum);
  Str255 prefix{0}, message{0};
  GetIndString(prefix, kSpreadMessageList, 1);
  GetIndString(message, kSpreadMessageList, n);
  UseResFile(saved);
  std::string text(reinterpret_cast<const char*>(prefix + 1), prefix[0]);
  text.append(reinterpret_cast<const char*>(message + 1), message[0]);
  gPromptFlag = true;
  DrawSpreadPrompt(kSpreadWindow, text.c_str());
  // The hold is timed from after the drawing, not from the call.
  NoteEditTick();
}

std::string BreakSpreadTip(const std::string& text) {
  std::string out = text;
  if (out.size() > 25) {
    // A 30-character tip is searched from index 15. The return replaces the blank, so the length
    // is unchanged, and a tip with no blank from there on stays on one line.
    const size_t at = out.find(' ', out.size() / 2);
    if (at != std::string::npos) out[at] = '\r';
  }
  return out;
}

void ShowSpreadCellTip(int16_t row, int16_t col, const char* text) {
  const Point local = GetSpreadCellTipPoint(row, col);
  Point where = local;
  WindowPtr w = GetWindowOfNumber(kSpreadWindow);
  if (w) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // LocalToGlobal converts from the current port's coordinates, so the sheet must be the port
    // for the conversion.
    SetPort(w);
    LocalToGlobal(&where);
    SetPort(saved);
  }
  const std::string tip = BreakSpreadTip(text);
  Str255 counted;
  counted[0] = uint8_t(tip.size() > 255 ? 255 : tip.size());
  std::memcpy(counted + 1, tip.data(), counted[0]);
  // The alert balloon beeps once as it shows.
  ShowTextAlertBalloon(counted, where);
}

Point GetSpreadCellTipPoint(int16_t row, int16_t col) {
  Rect r{0, 0, 0, 0};
  if (ListHandle list = IsSpreadWalkerOpen() ? TKGetItemList(kSpreadWindow, kSpreadList) : nullptr)
    LRect(&r, Cell{row, col}, list);
  // Two pixels above the cell's bottom edge, halfway across: bottom 50, left 100 and right 160
  // give (48, 130), vertical first.
  return Point{int16_t(r.bottom - 2), int16_t((r.left + r.right) / 2)};
}

std::vector<std::string> BreakSpreadPromptLines(const std::string& text, int16_t width,
                                                int16_t (*measure)(const char* text, int16_t length)) {
  // With room for six characters, "ab cd ef" becomes "ab cd" and "ef". A blank is measured along
  // with the run before it can serve as a break.
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t n = text.size();
  auto fits = [&](size_t from, size_t count) {
    return measure(text.data() + from, int16_t(count > 255 ? 255 : count)) < width;
  };
  while (start < n) {
    // The longest run from start, ending before a blank or at the end, that fits.
    size_t end = start, lastBlank = std::string::npos;
    while (end < n && fits(start, end - start + 1)) {
      if (text[end] == ' ') lastBlank = end;
      ++end;
    }
    if (end >= n) {
      lines.push_back(text.substr(start));
      break;
    }
    // A blank at the very start is no use as a break, as it would give an empty line.
    if (lastBlank != std::string::npos && lastBlank > start) {
      lines.push_back(text.substr(start, lastBlank - start));
      start = lastBlank + 1;
    } else {
      // A word wider than the window is cut at the window's edge (at least one character goes,
      // so the loop always moves on).
      const size_t cut = end > start ? end : start + 1;
      lines.push_back(text.substr(start, cut - start));
      start = cut;
      while (start < n && text[start] == ' ') ++start;
    }
  }
  return lines;
}

void DrawSpreadPrompt(int16_t window, const char* text) {
  WindowPtr w = GetWindowOfNumber(window);
  // Leaving here keeps the recorded panel text and height as they were, since nothing was drawn.
  if (!w || ZMKXIsWindowCollapsed(w)) return;
  gPanelText = text;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  const Rect port = w->portRect;
  const int16_t width = int16_t(port.right - port.left);
  FontRec font{0, 0};
  GetFontRes(&font, kSpreadPromptFont);
  if (font.size > 0) {
    TextFont(font.font);
    TextSize(font.size);
  }
  FontInfo fi{};
  GetFontInfo(&fi);
  // Lines start 3 pixels in, so taking 21 off the width leaves 18 free at the right.
  const std::vector<std::string> lines = BreakSpreadPromptLines(text, int16_t(width - 21), MeasurePortText);
  const int16_t lineHeight = int16_t(fi.ascent + fi.descent + fi.leading);
  int16_t height = int16_t(2 * fi.descent + int16_t(lines.size()) * lineHeight);
  if (height < 15) height = 15;
  const int16_t top = int16_t(port.bottom - gPanelHeight);
  const int16_t oldHeight = int16_t(port.bottom - port.top);
  const int16_t previous = gPanelHeight;
  gPanelHeight = height;
  // The old panel's height is swapped for the new one. A 200-pixel window with a 16-pixel panel
  // that now needs 32 becomes 216 tall, and the rows above keep their space. An empty text still
  // gets the minimum of 15.
  const int16_t newHeight = int16_t(oldHeight - previous + height);
  if (newHeight != oldHeight) SizeWindow(w, width, newHeight, true);
  // Read again because the resize moves the bottom edge, which the erase below depends on.
  const Rect now = w->portRect;
  const int16_t panelTop = top;  // the resize keeps the panel's top where the old one began
  RGBColor background;
  Index2Color(11, &background);
  RGBBackColor(&background);
  MoveTo(now.left, panelTop);
  LineTo(now.right, panelTop);
  const Rect below{int16_t(panelTop + 1), now.left, now.bottom, now.right};
  EraseRect(&below);
  // The erase has just wiped the corner where the grow icon sits.
  DrawGrowIcon(w);
  int16_t baseline = int16_t(panelTop + lineHeight);
  for (const std::string& line : lines) {
    MoveTo(3, baseline);
    DrawText(line.data(), 0, int16_t(line.size() > 255 ? 255 : line.size()));
    baseline = int16_t(baseline + lineHeight);
  }
  SetPort(saved);
}

int16_t GetSpreadTipMeasure() { return gPanelHeight; }
// The next draw finds the panel's top by taking this height from the window's bottom, so it must
// match the panel the window really has.
void SetSpreadTipMeasure(int16_t height) { gPanelHeight = height; }

void SetSheetPromptFlag(bool on) { gPromptFlag = on; }
bool GetSheetPromptFlag() { return gPromptFlag; }
void NoteEditTick() { gEditTick = CurrentTicks(); }
uint32_t GetLastEditTick() { return gEditTick; }
const std::string& GetSpreadPromptPanelText() { return gPanelText; }
