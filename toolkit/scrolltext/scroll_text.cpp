/*
 * Runs scrolling text windows whose content the owner's callbacks draw, save and print. A map ties
 * each window to its view and two scroll bars; a window that NewScrollTextWindow has not entered
 * there is left alone. Arrow clicks and keys move a bar first, then ScrollTextScrollBy shifts the
 * pixels by what the bar moved and asks the draw callback for the uncovered lines. Vertical
 * positions count lines, horizontal ones pixels. Printing borrows the same view, aims it at the
 * printer's port for each copy and then puts the screen's values back.
 */
#include "toolkit/scrolltext/scroll_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/resources.h"

namespace {

constexpr int16_t kBarSize = 16;
constexpr int16_t kGrowBox = 16;

// The window records that follow the toolbox's: ours keeps its own record, so they are kept
// here by window.
std::map<WindowPtr, ScrollTextWindowRec>& Windows() {
  // The map is never destroyed, so it can still be used while the program exits. Its entries do
  // not move when others come and go, so a record pointer holds until its own window is erased.
  static auto* windows = new std::map<WindowPtr, ScrollTextWindowRec>;
  return *windows;
}

int16_t gHStep = 0;  // shared by every such window
ScrollTextPrintManager gPrinter{};
bool gHavePrinter = false;

// With a divisor of 2, 7 gives (7 + 1) / 2 = 4 and -7 gives (-7 - 1) / 2 = -4. The product is
// formed in 64 bits so it cannot overflow, a zero divisor counts as 1, and the result is limited
// to the 16 bits a QuickDraw coordinate has.
int32_t MulDiv(int32_t a, int32_t mul, int32_t div) {
  if (div == 0) div = 1;
  const int64_t p = int64_t(a) * mul;
  // Rounded half away from zero, as the scale of a printed page expects.
  const int64_t q = (p >= 0) == (div > 0) ? (p + div / 2) / div : (p - div / 2) / div;
  return int32_t(std::clamp<int64_t>(q, INT16_MIN, INT16_MAX));
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The port rectangle less the bars and a margin, cut to whole lines.
void CutViewToLines(ScrollTextView& v) {
  // A height of 100 with lines of 12 becomes 96, so no half line shows at the bottom; a view lower
  // than one line ends up with no height.
  const int lh = std::max<int>(1, v.lineHeight);
  const int h = std::max(0, v.viewRect.bottom - v.viewRect.top);
  v.viewRect.bottom = int16_t(v.viewRect.top + lh * (h / lh));
}

void ViewFromPort(ScrollTextView& v, const Rect& port) {
  // A port of 300 by 200 at 0, 0 gives a view from 4, 1 to 284, 184; with lines of 12 its height
  // of 183 is then cut to 180, so the bottom is 181.
  v.viewRect = Rect{int16_t(port.top + 1), int16_t(port.left + 4), int16_t(port.bottom - kBarSize),
                    int16_t(port.right - kBarSize)};
  // A window smaller than its bars would turn the rectangle inside out; it is made empty instead.
  if (v.viewRect.bottom < v.viewRect.top) v.viewRect.bottom = v.viewRect.top;
  if (v.viewRect.right < v.viewRect.left) v.viewRect.right = v.viewRect.left;
  CutViewToLines(v);
}

// Must be paired with EndDrawing and cannot be nested: the view has room for one saved port and
// one saved clip. The handle is locked so that references into the view stay good while drawing.
// Until EndDrawing, clipRgn holds the clip the port had before.
void BeginDrawing(ScrollTextViewHandle view) {
  HLock(Handle(view));
  ScrollTextView& v = **view;
  v.savedPort = GetQDPort();
  SetPort(v.ownerPort);
  if (v.clipRgn == nullptr) v.clipRgn = NewRgn();
  GetClip(v.clipRgn);
  ClipRect(&v.viewRect);
}

void EndDrawing(ScrollTextViewHandle view) {
  ScrollTextView& v = **view;
  // The clip goes back before the port does, because SetClip acts on the current port.
  SetClip(v.clipRgn);
  SetEmptyRgn(v.clipRgn);
  SetPort(v.savedPort);
  HUnlock(Handle(view));
}

// The line at a vertical position of the view, limited to the text's lines.
int32_t LineAt(const ScrollTextView& v, int32_t y) {
  const int32_t lh = std::max<int32_t>(1, v.lineHeight);
  return std::min(v.lineCount, (y - v.viewRect.top) / lh + v.topLine);
}

// Asks the owner for the lines between two positions; never for a line the text lacks.
void DrawLinesBetween(ScrollTextViewHandle view, int32_t top, int32_t bottom) {
  ScrollTextView& v = **view;
  if (v.drawProc == nullptr || v.lineCount <= 0) return;
  const int32_t first = std::max<int32_t>(0, LineAt(v, top));
  const int32_t last = std::min(v.lineCount - 1, LineAt(v, bottom));
  if (first > last) return;
  v.drawProc(view, first, last);
}

ScrollTextWindowRec* RecOf(WindowPtr w) {
  auto& m = Windows();
  auto it = m.find(w);
  return it == m.end() ? nullptr : &it->second;
}

// Moves a bar by a step (positive: towards the start) within its range and scrolls the view by
// what it moved.
void StepBar(ScrollTextWindowRec& rec, bool vertical, int32_t step) {
  ControlHandle bar = vertical ? rec.vBar : rec.hBar;
  if (bar == nullptr) return;
  const int32_t value = GetControlValue(bar);
  // Bar at 10, step 3: the bar goes to 7 and the view is scrolled by 3. Near an end only the
  // distance really moved is passed on, because ScrollTextScrollBy refuses a move that leaves the
  // range instead of shortening it.
  const int32_t now = std::clamp<int32_t>(value - step, GetControlMinimum(bar), GetControlMaximum(bar));
  if (now == value) return;
  SetControlValue(bar, int16_t(now));
  if (vertical) ScrollTextScrollBy(rec.view, 0, value - now);
  else ScrollTextScrollBy(rec.view, value - now, 0);
}

// Steps are in the bar's own unit: lines for the vertical bar, pixels for the horizontal one. The
// sign is StepBar's, so the up and left parts are positive.
int32_t PartStep(const ScrollTextView& v, bool vertical, int16_t part) {
  const int32_t page = vertical ? ScrollTextLinesPerView(v) : v.viewRect.right - v.viewRect.left;
  const int32_t line = vertical ? 1 : ScrollTextHStep();
  switch (part) {
    case inUpButton: return line;
    case inDownButton: return -line;
    case inPageUp: return page;
    case inPageDown: return -page;
    default: return 0;
  }
}

// TrackControl calls this again and again while the button is held, with part 0 whenever the
// pointer has left the part; the scrolling then pauses.
void BarAction(ControlHandle bar, int16_t part) {
  if (bar == nullptr || part == 0) return;
  WindowPtr w = (**bar).contrlOwner;
  ScrollTextWindowRec* rec = RecOf(w);
  if (rec == nullptr) return;
  const bool vertical = bar == rec->vBar;
  StepBar(*rec, vertical, PartStep(**rec->view, vertical, part));
}

Rect GrowBoxRect(WindowPtr w) {
  const Rect& p = w->portRect;
  return Rect{int16_t(p.bottom - kGrowBox), int16_t(p.right - kGrowBox), p.bottom, p.right};
}

void DrawGrowBox(WindowPtr w) {
  // The grow box of a plain window: an outlined square with a smaller one at its top left.
  Rect box = GrowBoxRect(w);
  EraseRect(&box);
  FrameRect(&box);
  Rect inner{int16_t(box.top + 4), int16_t(box.left + 4), int16_t(box.bottom - 6), int16_t(box.right - 6)};
  FrameRect(&inner);
}

}  // namespace

int32_t ScrollTextLinesPerView(const ScrollTextView& v) {
  return (v.viewRect.bottom - v.viewRect.top) / std::max<int32_t>(1, v.lineHeight);
}

int32_t ScrollTextMaxTopLine(const ScrollTextView& v) {
  // The last top line still fills the view: 100 lines with 15 to a view give 85. A text that fits
  // gives 0 and cannot scroll.
  return std::max<int32_t>(0, v.lineCount - ScrollTextLinesPerView(v));
}

int16_t ScrollTextHStep() { return gHStep > 0 ? gHStep : 10; }

// Frees the view and forgets the record but leaves the window and its bars standing; after it the
// window is no longer one of ours, and CloseScrollTextWindow does nothing for it.
void DisposeScrollTextView(WindowPtr window) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  if (rec->view) {
    if ((**rec->view).clipRgn) DisposeRgn((**rec->view).clipRgn);
    DisposeHandle(Handle(rec->view));
  }
  Windows().erase(window);
}

ScrollTextWindowRec* GetScrollTextRec(WindowPtr window) { return window ? RecOf(window) : nullptr; }

ScrollTextViewHandle GetScrollTextView(WindowPtr window) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  return rec ? rec->view : nullptr;
}

WindowPtr NewScrollTextWindow(int16_t windId, void* storage, WindowPtr behind, int16_t font, int16_t size) {
  WindowPtr w = GetNewCWindow(windId, storage, behind);
  if (w == nullptr) return nullptr;
  auto view = ScrollTextViewHandle(NewHandleClear(sizeof(ScrollTextView)));
  if (view == nullptr) {
    ZMKCloseWindow(w);
    return nullptr;
  }
  GrafPtr saved = GetQDPort();
  SetPort(w);
  TextFont(font);
  TextSize(size);
  FontInfo info{};
  GetFontInfo(&info);
  // Horizontal steps are ten of the font's widest characters. The value is shared, so the window
  // made last sets it for all of them.
  gHStep = int16_t(std::max(1, 10 * info.widMax));
  ScrollTextView& v = **view;
  v.lineHeight = int16_t(std::max(1, info.ascent + info.descent + info.leading));
  v.ascent = info.ascent;
  v.ownerPort = w;
  v.clipRgn = NewRgn();
  v.hMul = v.vMul = v.hDiv = v.vDiv = 1;
  ViewFromPort(v, w->portRect);
  const Rect& p = w->portRect;
  const Rect vr{p.top, int16_t(p.right - kBarSize), int16_t(p.bottom - kBarSize), p.right};
  const Rect hr{int16_t(p.bottom - kBarSize), p.left, p.bottom, int16_t(p.right - kBarSize)};
  ScrollTextWindowRec rec{view, nullptr, nullptr};
  // The bars start invisible with an empty range, so making them draws nothing. Both stop short of
  // the bottom right corner, which is the grow box's.
  rec.vBar = NewControl(w, &vr, nullptr, false, 0, 0, 0, scrollBarProc, 0);
  rec.hBar = NewControl(w, &hr, nullptr, false, 0, 0, 0, scrollBarProc, 0);
  // The record must be in the map before the bars are set, because ScrollTextUpdateScrollBars
  // finds it by window.
  Windows()[w] = rec;
  ScrollTextUpdateScrollBars(w);
  // The flag is set directly, which draws nothing; the bars appear with the DrawControls of the
  // next update.
  if (rec.vBar) (**rec.vBar).contrlVis = 255;
  if (rec.hBar) (**rec.hBar).contrlVis = 255;
  SetPort(saved);
  return w;
}

// The window is hidden first, so that taking the bars away is not seen. The record pointer dies
// with the erase, so everything it leads to is freed before that.
void CloseScrollTextWindow(WindowPtr window) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  HideWindow(window);
  if (rec->vBar) DisposeControl(rec->vBar);
  if (rec->hBar) DisposeControl(rec->hBar);
  if (rec->view) {
    if ((**rec->view).clipRgn) DisposeRgn((**rec->view).clipRgn);
    DisposeHandle(Handle(rec->view));
  }
  Windows().erase(window);
  ZMKCloseWindow(window);
}

void ScrollTextScrollBy(ScrollTextViewHandle view, int32_t dh, int32_t dv) {
  if (view == nullptr || *view == nullptr) return;
  ScrollTextView& v = **view;
  // Positive amounts move towards the start. From topLine 10 with dv 3 the new top is 7, and with
  // lines of 12 the pixels shift down by 36, uncovering a strip 36 high at the top. If either
  // direction would leave its range, the whole call is dropped, the other direction included.
  const int32_t newTop = v.topLine - dv;
  if (newTop < 0 || newTop > ScrollTextMaxTopLine(v)) return;
  const int32_t newOffset = v.hOffset - dh;
  if (newOffset < 0 || newOffset > std::max<int32_t>(0, v.widestLine)) return;
  // Nothing moves: nothing is exposed and nothing needs drawing.
  if (newTop == v.topLine && newOffset == v.hOffset) return;
  BeginDrawing(view);
  const int32_t shift = (v.topLine - newTop) * v.lineHeight;
  // The new position is stored before any line is drawn, because ScrollTextColumnX and
  // ScrollTextLineY place the callback's text by it.
  v.topLine = newTop;
  v.hOffset = newOffset;
  RgnHandle exposed = NewRgn();
  const int32_t viewHeight = v.viewRect.bottom - v.viewRect.top;
  const int32_t viewWidth = v.viewRect.right - v.viewRect.left;
  if (std::abs(shift) < viewHeight && std::abs(dh) < viewWidth) {
    ScrollRect(&v.viewRect, Clamp16(dh), Clamp16(shift), exposed);
  } else {
    // A full view or more: nothing on the screen stays, so the whole view is drawn again.
    EraseRect(&v.viewRect);
    RectRgn(exposed, &v.viewRect);
  }
  if (!EmptyRgn(exposed)) {
    RgnHandle clip = NewRgn();
    // Drawing is held to the uncovered strip, the clip the port had before BeginDrawing and the
    // view, so lines that were merely shifted are not drawn over themselves.
    SectRgn(exposed, v.clipRgn, clip);
    RgnHandle viewRgn = NewRgn();
    RectRgn(viewRgn, &v.viewRect);
    SectRgn(clip, viewRgn, clip);
    SetClip(clip);
    const Rect box = (**exposed).rgnBBox;
    DrawLinesBetween(view, box.top, box.bottom);
    DisposeRgn(viewRgn);
    DisposeRgn(clip);
  }
  DisposeRgn(exposed);
  EndDrawing(view);
}

void ScrollTextUpdateScrollBars(WindowPtr window) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  const ScrollTextView& v = **rec->view;
  const int32_t vMax = ScrollTextMaxTopLine(v);
  const int32_t hMax = std::max<int32_t>(0, v.widestLine - (v.viewRect.right - v.viewRect.left));
  if (rec->vBar) {
    // The maximum is set before the value, since a control limits its value to its current range.
    // A widest line of 700 in a view 280 wide gives a horizontal maximum of 420.
    SetControlMaximum(rec->vBar, Clamp16(vMax));
    SetControlValue(rec->vBar, Clamp16(std::clamp<int32_t>(v.topLine, 0, vMax)));
  }
  if (rec->hBar) {
    SetControlMaximum(rec->hBar, Clamp16(hMax));
    SetControlValue(rec->hBar, Clamp16(std::clamp<int32_t>(v.hOffset, 0, hMax)));
  }
}

// The order matters: the view is measured first, the bars are moved, then their ranges follow from
// the new view, and last the text is scrolled to where the bars ended up. At topLine 90 of 100
// lines, growing the view to 25 lines lowers the maximum to 75; the bar is cut to 75 and the view
// scrolls by 15 to match.
void ScrollTextLayout(WindowPtr window) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(window);
  ScrollTextView& v = **rec->view;
  const Rect p = window->portRect;
  ViewFromPort(v, p);
  // Hidden while they move, so that neither is drawn where it no longer belongs.
  if (rec->vBar) {
    (**rec->vBar).contrlVis = 0;
    // The bar starts one pixel outside the port and, in a port 200 high, ends at 185, one pixel
    // into the grow box at 184, so the borders coincide instead of doubling.
    MoveControl(rec->vBar, int16_t(p.right - kBarSize), -1);
    SizeControl(rec->vBar, kBarSize, int16_t(p.bottom - p.top - 14));
    (**rec->vBar).contrlVis = 255;
  }
  if (rec->hBar) {
    (**rec->hBar).contrlVis = 0;
    MoveControl(rec->hBar, -1, int16_t(p.bottom - kBarSize));
    SizeControl(rec->hBar, int16_t(p.right - p.left - 14), kBarSize);
    (**rec->hBar).contrlVis = 255;
  }
  ScrollTextUpdateScrollBars(window);
  const int32_t hValue = rec->hBar ? GetControlValue(rec->hBar) : 0;
  const int32_t vValue = rec->vBar ? GetControlValue(rec->vBar) : 0;
  ScrollTextScrollBy(rec->view, v.hOffset - hValue, v.topLine - vValue);
  SetPort(saved);
}

void ScrollTextUpdate(WindowPtr window, RgnHandle area, bool drawGrow) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr || area == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(window);
  EraseRgn(area);
  ScrollTextViewHandle view = rec->view;
  Rect meet{};
  const Rect box = (**area).rgnBBox;
  if (SectRect(&(**view).viewRect, &box, &meet)) {
    BeginDrawing(view);
    RgnHandle clip = NewRgn();
    RgnHandle viewRgn = NewRgn();
    RectRgn(viewRgn, &(**view).viewRect);
    SectRgn(area, viewRgn, clip);
    // Only the part of the view inside the area is drawn, as only that was erased. The bottom of
    // the box is exclusive, so the last row asked for is the one above it.
    SetClip(clip);
    DrawLinesBetween(view, box.top, box.bottom - 1);
    DisposeRgn(viewRgn);
    DisposeRgn(clip);
    EndDrawing(view);
  }
  ScrollTextUpdateScrollBars(window);
  // The bars and the grow box lie outside the view, so they are drawn after EndDrawing has taken
  // the view's clip away.
  DrawControls(window);
  if (drawGrow) DrawGrowBox(window);
  SetPort(saved);
}

void ScrollTextActivate(WindowPtr window, bool active) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(window);
  for (ControlHandle bar : {rec->vBar, rec->hBar}) {
    if (bar == nullptr) continue;
    // Showing a bar only marks its rectangle for the next update, while hiding one takes effect at
    // once. The grow box is marked for redrawing in both cases.
    if (active) {
      (**bar).contrlVis = 255;
      InvalWindowRect(window, &(**bar).contrlRect);
    } else {
      HideControl(bar);
    }
  }
  const Rect grow = GrowBoxRect(window);
  InvalWindowRect(window, &grow);
  SetPort(saved);
}

void ScrollTextClick(WindowPtr window, const EventRecord& event) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(window);
  Point pt = event.where;
  GlobalToLocal(&pt);
  if (!PtInRect(pt, &(**rec->view).viewRect)) {
    ControlHandle bar = nullptr;
    const int16_t part = FindControl(pt, window, &bar);
    if (bar != nullptr && (bar == rec->vBar || bar == rec->hBar)) {
      const bool vertical = bar == rec->vBar;
      if (part == inThumb) {
        const int32_t before = GetControlValue(bar);
        TrackControl(bar, pt, nullptr);
        const int32_t moved = before - GetControlValue(bar);
        if (vertical) ScrollTextScrollBy(rec->view, 0, moved);
        else ScrollTextScrollBy(rec->view, moved, 0);
      } else if (part != 0) {
        TrackControl(bar, pt, BarAction);
      }
    }
  }
  SetPort(saved);
}

void ScrollTextKey(WindowPtr window, int16_t key) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr || FrontWindow() != window) return;
  GrafPtr saved = GetQDPort();
  SetPort(window);
  const ScrollTextView& v = **rec->view;
  // StepBar subtracts its step from the bar's value, so a step of top leads to 0 and a step of top
  // less the maximum leads to the last top line. This counts on the bar standing at topLine.
  const int32_t top = v.topLine;
  switch (key) {
    case 1: StepBar(*rec, true, top); break;                              // Home: to line 0
    case 4: StepBar(*rec, true, top - ScrollTextMaxTopLine(v)); break;    // End
    case 11: StepBar(*rec, true, ScrollTextLinesPerView(v)); break;
    case 12: StepBar(*rec, true, -ScrollTextLinesPerView(v)); break;
    case 28: StepBar(*rec, false, ScrollTextHStep()); break;
    case 29: StepBar(*rec, false, -ScrollTextHStep()); break;
    case 30: StepBar(*rec, true, 1); break;
    case 31: StepBar(*rec, true, -1); break;
    default: break;
  }
  ScrollTextUpdateScrollBars(window);
  SetPort(saved);
}

void ScrollTextGrow(WindowPtr window, const EventRecord& event) {
  if (GetScrollTextRec(window) == nullptr) return;
  // The rectangle holds smallest and largest sizes, not a place: at least 64 by 64 pixels.
  const Rect limits{64, 64, 32767, 32767};
  const int32_t size = GrowWindow(window, event.where, &limits);
  if (size == 0) return;
  // The low half is the width, the high half the height: 0x00C8012C is 300 wide and 200 high.
  SizeWindow(window, int16_t(size & 0xFFFF), int16_t(size >> 16), true);
  ScrollTextLayout(window);
}

void ScrollTextZoom(WindowPtr window, int16_t part) {
  if (GetScrollTextRec(window) == nullptr) return;
  ZoomWindow(window, part, FrontWindow() == window);
  ScrollTextLayout(window);
}

// Offsets are applied before the scale, so a page printed at 1/2 puts column 100 at 50 when the
// view starts at 0 and is not scrolled.
int16_t ScrollTextColumnX(const ScrollTextView& v, int32_t column) {
  return int16_t(MulDiv(v.viewRect.left + column - v.hOffset, v.hMul, v.hDiv));
}

int16_t ScrollTextLineY(const ScrollTextView& v, int32_t line) {
  return int16_t(MulDiv(v.ascent + (line - v.topLine) * v.lineHeight + v.viewRect.top, v.vMul, v.vDiv));
}

// Draws into the current port with its font; the port and clip must already be set, as they are
// inside the draw and print callbacks.
void ScrollTextDrawString(ScrollTextViewHandle view, const char* text, int32_t column, int32_t line) {
  if (view == nullptr || text == nullptr) return;
  const int16_t x = ScrollTextColumnX(**view, column), y = ScrollTextLineY(**view, line);
  const int16_t count = int16_t(std::min<size_t>(std::strlen(text), INT16_MAX));
  MoveTo(x, y);
  DrawText(text, 0, count);
  // Bold rows (the sheets' headings and titles) stay bold in a font whose bold draws no heavier
  // at the window's size: the text is struck a second time one pixel to the right.
  GrafPtr port = GetQDPort();
  if (port && (port->txFace & bold) && BoldDrawsNoHeavier(text, count)) {
    MoveTo(int16_t(x + 1), y);
    DrawText(text, 0, count);
  }
}

// The text goes into a hidden temporary file beside the target, which replaces the target only
// when complete. A failure on the way removes the temporary file and leaves an existing target as
// it was.
OSErr ScrollTextSave(WindowPtr window, const char* folder, const char* name) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr || name == nullptr || name[0] == 0) return paramErr;
  namespace fs = std::filesystem;
  fs::path target(name);
  // An absolute name ignores the folder.
  if (target.is_relative() && folder != nullptr && folder[0] != 0) target = fs::path(folder) / target;
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (target.parent_path().empty()) temp = "." + target.filename().string() + ".XXXXXX";
  // mkstemp writes the name it chose back into temp, which the later unlink and rename rely on.
  const int fd = mkstemp(temp.data());
  if (fd < 0) return errno == EACCES || errno == EROFS ? wPrErr : fnfErr;
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
    unlink(temp.c_str());
    return ioErr;
  }
  // A file made by mkstemp is private; a text export is read like any file the user writes.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  ScrollTextView& v = **rec->view;
  // The three results are worked out separately so that the file is closed even when writing
  // failed. A missing or failing save callback gives paramErr, a failed flush or close ioErr.
  const bool written = v.saveProc != nullptr && v.saveProc(rec->view, file);
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    unlink(temp.c_str());
    return written ? ioErr : paramErr;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    unlink(temp.c_str());
    return ioErr;
  }
  return noErr;
}

void SetScrollTextPrintManager(const ScrollTextPrintManager* manager) {
  // The manager counts only when all five page and document calls are there; PrError may be
  // missing, and printing then takes every call as successful. The table is copied, so the
  // caller's need not live on.
  gHavePrinter = manager != nullptr && manager->PrOpenDoc && manager->PrCloseDoc && manager->PrOpenPage &&
                 manager->PrClosePage && manager->OSKprGetPageHieght;
  gPrinter = gHavePrinter ? *manager : ScrollTextPrintManager{};
}

OSErr ScrollTextPrint(WindowPtr window, const ScrollTextPrintRecord& record) {
  ScrollTextWindowRec* rec = GetScrollTextRec(window);
  if (rec == nullptr) return paramErr;
  if (!gHavePrinter) return kNoPrinterErr;
  const auto error = []() -> OSErr { return gPrinter.PrError ? gPrinter.PrError() : OSErr(noErr); };
  ScrollTextViewHandle view = rec->view;
  OSErr result = noErr;
  // A count below 1 still prints one copy. A copy whose document does not open is skipped, the
  // next is tried, and the error is what the call returns.
  for (int copy = 0; copy < std::max<int>(1, record.copies); ++copy) {
    GrafPtr port = gPrinter.PrOpenDoc(&record);
    if (port == nullptr || error() != noErr) {
      result = error() != noErr ? error() : kNoPrinterErr;
      if (port) gPrinter.PrCloseDoc(port);
      continue;
    }
    // The whole view is saved because port, rectangle, offsets and scale all change for the page;
    // the callbacks then use the same placing functions as on the screen.
    const ScrollTextView screen = **view;
    ScrollTextView& v = **view;
    v.ownerPort = port;
    GrafPtr saved = GetQDPort();
    SetPort(port);
    TextFont(window->txFont);
    TextSize(window->txSize);
    SetPort(saved);
    v.viewRect = port->portRect;
    v.hOffset = 0;
    CutViewToLines(v);
    v.hMul = std::max<int16_t>(1, record.hMul);
    v.vMul = std::max<int16_t>(1, record.vMul);
    v.hDiv = std::max<int16_t>(1, record.hDiv);
    v.vDiv = std::max<int16_t>(1, record.vDiv);
    // A line of at least one pixel and at least one line a page: else the page loop would never
    // move on through the text.
    const int32_t scaledLine = std::max(1, MulDiv(v.lineHeight, v.vMul, v.vDiv));
    // A page height of 720 with lines of 12 gives 60 - 1 = 59 lines. Scaled by 1/2 the line is 6,
    // which gives 119.
    const int32_t linesPerPage = std::max(1, gPrinter.OSKprGetPageHieght(&record) / scaledLine - 1);
    // Counted again after every page: a print callback that adds rows of its own (a page
    // header) stores the larger count, and its last rows get their page.
    const auto pages = [&] {
      return std::min<int32_t>(v.lineCount / linesPerPage + 1, std::max<int16_t>(1, record.lastPage));
    };
    for (int32_t page = 1; page <= pages(); ++page) {
      SpinCursor(32);
      gPrinter.PrOpenPage(port);
      if (error() == noErr) {
        const int32_t first = std::min(v.lineCount, (page - 1) * linesPerPage);
        // The last line is one the text has: an empty text, or a page past its end, asks for none.
        const int32_t last = std::min(v.lineCount - 1, first + linesPerPage - 1);
        // The page's first line becomes the top line, so ScrollTextLineY starts each page at the
        // top again.
        v.topLine = first;
        if (page >= record.firstPage && v.printProc && first <= last) {
          // The callback may change the current resource file, so it is put back along with the
          // port.
          const int16_t resFile = CurResFile();
          SetPort(port);
          v.printProc(view, page, first, last);
          SetPort(saved);
          UseResFile(resFile);
        }
      }
      gPrinter.PrClosePage(port);
      InitCursor();
    }
    **view = screen;
    gPrinter.PrCloseDoc(port);
  }
  return result;
}
