/*
 * Keeps the scroll bars of the body bag (set 0) and the body history window (set 1) in step with
 * their contents. Each set holds two controls, the content box and the scroll offsets; an offset
 * is the negative of its bar's value, so scrolling down by 20 makes the offset 20 smaller.
 * CreateSolidScrollBars has to run first, PlaceSolidScrollBars follows a change of size and
 * AdjustScrollBar a change of contents. Clicks enter at TrackSolidWindowScroll and end in
 * ScrollSolidWindow, which shifts the pixels and has the uncovered strip drawn.
 */
#include "solids/windows/solid_scroll.h"

#include <algorithm>

#include "platform/window_slots.h"
#include "platform/windows.h"
#include "toolkit/debug_report.h"

namespace {

SolidScrollSet gSets[2];
SolidScrollHooks gHooks;

// Any number but 0 means the history set, so a wrong set number cannot index past the array.
int16_t SetIndex(int16_t set) { return set == 0 ? 0 : 1; }

Rect Content(int16_t set) {
  return gHooks.contentOf ? gHooks.contentOf(SetIndex(set)) : Rect{0, 0, 0, 0};
}

// Runs with the window's port current, the caller's put back afterwards.
struct InPort {
  GrafPtr saved = nullptr;
  explicit InPort(WindowPtr w) {
    GetPort(&saved);
    SetPort(w);
  }
  ~InPort() { SetPort(saved); }
};

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

void Action(ControlHandle control, int16_t part, bool horizontal) {
  if (part == 0 || !control) return;
  int16_t step = 0;
  if (part == inUpButton || part == inPageUp) step = kScrollStep;
  else if (part == inDownButton || part == inPageDown) step = -kScrollStep;
  else return;
  const int16_t max = GetControlMaximum(control);
  // A positive step moves the contents down or right, towards the start, so the bar's value falls
  // by the same amount.
  int32_t value = GetControlValue(control) - step;
  if (value < 0 || value > max) {
    value = value < 0 ? 0 : max;
    step = 0;
  }
  // The Toolbox does not change the value for arrow and page parts; the action procedure has to.
  SetControlValue(control, int16_t(value));
  int16_t set = -1;
  // An action procedure is given just the control and the part, so the set, and from it the
  // window, is found by comparing handles.
  for (int16_t s = 0; s < 2; ++s)
    if ((horizontal ? gSets[s].horizontal : gSets[s].vertical) == control) set = s;
  if (set < 0) {
    DebugReport(horizontal ? "actionProcHorz: Control not found" : "actionProcVert: Control not found");
    return;
  }
  if (step != 0) ScrollSolidWindow(set == 0 ? kBagWindow : kBodyHistoryWindow, set, step, horizontal);
}

}  // namespace

SolidScrollSet& GetSolidScrollSet(int16_t set) { return gSets[SetIndex(set)]; }
void SetSolidScrollHooks(const SolidScrollHooks& hooks) { gHooks = hooks; }
const SolidScrollHooks& GetSolidScrollHooks() { return gHooks; }

Rect SolidCanvasRect(int16_t window) {
  WindowPtr w = SlotWindow(window);
  if (!w) return Rect{0, 0, 0, 0};
  Rect r = w->portRect;
  r.right = int16_t(r.right - kScrollBand);
  r.bottom = int16_t(r.bottom - kScrollBand);
  return r;
}

void CreateSolidScrollBars(int16_t window, int16_t set) {
  SolidScrollSet& s = GetSolidScrollSet(set);
  // The reset comes before the window test, so with no window the set is left with null bars,
  // which the other functions check for.
  s = SolidScrollSet{};
  s.content = Rect{0, 0, 100, 100};
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  const Rect W = w->portRect;
  // Both bars stop short of the bottom right corner, leaving a square of kScrollBand free.
  const Rect v{W.top, int16_t(W.right - kScrollBand), int16_t(W.bottom - kScrollBand), W.right};
  const Rect h{int16_t(W.bottom - kScrollBand), W.left, W.bottom, int16_t(W.right - kScrollBand)};
  // The bars start with a range of 0; AdjustScrollBar gives them their real range.
  s.vertical = NewControl(w, &v, nullptr, false, 0, 0, 0, scrollBarProc, 0);
  s.horizontal = NewControl(w, &h, nullptr, false, 0, 0, 0, scrollBarProc, 0);
  // Flagged visible without drawing: the window's first update draws them.
  for (ControlHandle c : {s.vertical, s.horizontal})
    if (c) (*c)->contrlVis = 255;
}

void PlaceSolidScrollBars(int16_t window, int16_t set) {
  SolidScrollSet& s = GetSolidScrollSet(set);
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  const Rect W = w->portRect;
  const int16_t width = int16_t(W.right - W.left), height = int16_t(W.bottom - W.top);
  if (s.vertical) {
    MoveControl(s.vertical, int16_t(W.right - kScrollBand), 0);
    SizeControl(s.vertical, kScrollBand, int16_t(height - kScrollBand));
  }
  if (s.horizontal) {
    MoveControl(s.horizontal, 0, int16_t(W.bottom - kScrollBand));
    SizeControl(s.horizontal, int16_t(width - kScrollBand), kScrollBand);
  }
  // The code -2 keeps the scroll position and measures nothing: the values are taken back from the
  // offsets and the range is worked out for the new size.
  AdjustScrollBar(window, set, -2, false);
  if (SetIndex(set) == 0 && gHooks.layOutBag) gHooks.layOutBag();
}

void AdjustScrollBar(int16_t window, int16_t set, int16_t item, bool grow) {
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  SolidScrollSet& s = GetSolidScrollSet(set);
  int32_t h = s.horizontal ? GetControlValue(s.horizontal) : 0;
  int32_t v = s.vertical ? GetControlValue(s.vertical) : 0;
  if (item == -2) {
    h = -s.offsetH;
    v = -s.offsetV;
  } else if (item == -1) {
    // The code -1 goes back to the top left and measures the contents anew.
    s.offsetH = s.offsetV = 0;
    h = v = 0;
    s.content = Content(set);
  } else if (grow) {
    if (SetIndex(set) == 1) {
      DebugReport("AdjustScrollBar: This should not be used for the History Window");
    } else if (gHooks.bagItemRect) {
      const Rect r = gHooks.bagItemRect(item);
      // An empty content box takes the item's box as it is, since there is nothing to join it
      // with.
      if (EmptyRect(&s.content)) s.content = r;
      else UnionRect(&s.content, &r, &s.content);
    }
  } else {
    s.content = Content(set);
  }
  const Rect W = w->portRect;
  // While content lies past the visible edge, the range is the whole overflow; otherwise it is
  // just what is already scrolled. With content.right 500, W.right 300 and a band of 16, offset 0
  // gives 216. At offset -250 the test yields -34, so the range is 250 and still covers the
  // position.
  int32_t maxH = s.content.right + s.offsetH - W.right + kScrollBand > 0
                     ? s.content.right - W.right + kScrollBand
                     : -s.offsetH;
  int32_t maxV = s.content.bottom + s.offsetV - W.bottom + kScrollBand > 0
                     ? s.content.bottom - W.bottom + kScrollBand
                     : -s.offsetV;
  const auto apply = [](ControlHandle c, int32_t max, int32_t value) {
    if (!c) return;
    // Contents that fit give a negative range, which becomes 0; the value is then held between 0
    // and the range.
    max = std::max<int32_t>(max, 0);
    SetControlMaximum(c, Clamp16(max));
    SetControlValue(c, Clamp16(std::max<int32_t>(std::min(max, value), 0)));
    ShowControl(c);
  };
  apply(s.horizontal, maxH, h);
  apply(s.vertical, maxV, v);
}

void ScrollSolidWindow(int16_t window, int16_t set, int16_t delta, bool horizontal) {
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  SolidScrollSet& s = GetSolidScrollSet(set);
  ControlHandle bar = horizontal ? s.horizontal : s.vertical;
  if (bar && GetControlMaximum(bar) == 10) {
    // A range of one step cannot be scrolled by steps: the window starts again from the top.
    AdjustScrollBar(window, set, -1, false);
    EraseSolidWindow(window);
    return;
  }
  const Rect canvas = SolidCanvasRect(window);
  RgnHandle uncovered = NewRgn();
  {
    InPort port(w);
    // The rectangle leaves out the bars, so they do not move with the contents.
    ScrollRect(&canvas, horizontal ? delta : 0, horizontal ? 0 : delta, uncovered);
  }
  // The offset must change before the drawing below, which would otherwise use the old position.
  if (horizontal) s.offsetH = int16_t(s.offsetH + delta);
  else s.offsetV = int16_t(s.offsetV + delta);
  {
    InPort port(w);
    // The strip is marked for update so that the drawing covers it, then validated so that the
    // next update event does not draw it again.
    InvalRgn(uncovered);
  }
  if (gHooks.drawWindowNow) gHooks.drawWindowNow(window);
  {
    InPort port(w);
    ValidRgn(uncovered);
  }
  // The region is owned here and is still needed by the validation above.
  DisposeRgn(uncovered);
}

bool TrackSolidWindowScroll(int16_t window, Point where, int16_t set) {
  WindowPtr w = SlotWindow(window);
  if (!w) return false;
  ControlHandle control = nullptr;
  const int16_t part = FindControl(where, w, &control);
  if (!control || part == 0) return false;
  SolidScrollSet& s = GetSolidScrollSet(set);
  const bool horizontal = control == s.horizontal;
  // TrackControl moves the thumb and its value by itself, so the contents follow afterwards by the
  // difference: from 30 to 50 the delta is -20.
  if (part == inThumb) {
    const int16_t before = GetControlValue(control);
    TrackControl(control, where, nullptr);
    const int16_t after = GetControlValue(control);
    if (after != before) ScrollSolidWindow(window, set, int16_t(before - after), horizontal);
  } else {
    // For the other parts the action procedure scrolls repeatedly while the mouse is held down.
    TrackControl(control, where, control == s.vertical ? actionProcVert : actionProcHorz);
  }
  if (SetIndex(set) == 0 && gHooks.refreshBagIcons) gHooks.refreshBagIcons();
  const Rect canvas = SolidCanvasRect(window);
  // True means the click lay outside the canvas, on the bars' side.
  return !PtInRect(where, &canvas);
}

void actionProcHorz(ControlHandle control, int16_t part) { Action(control, part, true); }
void actionProcVert(ControlHandle control, int16_t part) { Action(control, part, false); }

void EraseSolidWindow(int16_t window) {
  WindowPtr w = SlotWindow(window);
  if (!w) return;
  const Rect canvas = SolidCanvasRect(window);
  {
    InPort port(w);
    EraseRect(&canvas);
  }
  if (gHooks.invalWindow) gHooks.invalWindow(window);
  else InvalWindowRect(w, &w->portRect);
}

Rect SolidWindowZoomRect(int16_t window) {
  Rect c{0, 0, 0, 0};
  if (window == kBagWindow) c = Content(0);
  else if (window == kBodyHistoryWindow) c = Content(1);
  // The margins are added to the content size: contents 200 high and 300 wide give 236 by 324.
  Rect r{0, 0, int16_t(c.bottom - c.top + 36), int16_t(c.right - c.left + 24)};
  if (WindowPtr w = SlotWindow(window)) {
    Point corner{w->portRect.top, w->portRect.left};
    {
      InPort port(w);
      // The conversion depends on the current port, hence the switch to this window.
      LocalToGlobal(&corner);
    }
    OffsetRect(&r, corner.h, corner.v);
  }
  // Native mode is off: the main screen below the menu bar, 16 pixels in, and a caption of 19.
  Rect d = qd.screenBits.bounds;
  d.top = 20;
  // On a 640 by 480 screen the allowed area runs from 16 to 624 across and from 36 to 464 down.
  InsetRect(&d, 16, 16);
  const int16_t caption = 19;
  if (r.left < d.left) {
    const int32_t width = r.right - r.left;
    r.left = d.left;
    r.right = Clamp16(std::min<int32_t>(d.left + width, d.right));
  }
  if (r.top < d.top) {
    const int32_t shift = d.top + caption - r.top;
    r.top = int16_t(d.top + caption);
    r.bottom = Clamp16(std::min<int32_t>(r.bottom + shift, d.bottom));
  }
  if (r.right > d.right) {
    const int32_t shift = r.right - d.right;
    r.right = d.right;
    // Moves the window left by the overhang but not past the left limit: 500 to 724 against a
    // limit of 624 becomes 400 to 624.
    r.left = Clamp16(std::max<int32_t>(r.left - shift, d.left));
  }
  if (r.bottom > d.bottom) {
    const int32_t shift = r.bottom - d.bottom;
    r.bottom = d.bottom;
    r.top = Clamp16(r.top - shift);
    // A window too tall for the area keeps its top below the caption and gives up height instead.
    if (r.top < d.top) r.top = int16_t(d.top + caption);
  }
  return r;
}
