#pragma once
// The base class of every program window that has an object behind it: plain windows opened
// from a 'WIND' resource and, through CDlog, every dialog and palette. The object lives in its
// window-table slot by window number; the shell's event routing calls its operations. Plain
// windows may have vertical and horizontal scroll bars over a scrollable content rectangle.
//
// The virtual operations keep one fixed order (CDlog adds its own after Scroll), so that a
// subclass overrides the operation it means whichever text it was written from.
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

class CWind {
 public:
  CWind(int16_t resId, int16_t windowNumber, bool hasHScroll, bool hasVScroll);
  virtual ~CWind();
  CWind(const CWind&) = delete;
  CWind& operator=(const CWind&) = delete;

  // ---- operations, in slot order
  virtual void Drag(Point where);
  virtual void Show();
  virtual void Update();
  virtual bool Click(EventRecord& event);
  virtual bool Key(char c, EventRecord& event);
  virtual void DrawContent(bool redraw);
  virtual void InvalidateAll();
  virtual void Zoom(int16_t part, Point where);
  virtual void Grow(EventRecord& event);
  virtual void Refresh();
  virtual void SetTitle(const char* text);
  virtual int CanClose();
  virtual void Scroll(int16_t dh, int16_t dv, bool redraw);

  // ---- queries
  int16_t GetWindowNumber() const { return int16_t(windowNumber); }
  WindowPtr GetWindow() const { return window; }
  int16_t GetResId() const { return resId; }
  bool IsDialogObject() const { return isDialog != 0; }
  Point GetOrigin() const;
  Rect GetContentRect() const { return contentRect; }
  int16_t GetScrollValue(bool vertical) const { return vertical ? vScrollValue : hScrollValue; }
  int16_t PageSize(bool vertical) const;
  int16_t ContentExtent(bool vertical) const;
  ControlHandle GetScrollBar(bool vertical) const { return vertical ? vScrollBar : hScrollBar; }
  int16_t GetScrollOffset(bool vertical) const { return vertical ? vScrollOffset : hScrollOffset; }

  // ---- setters used by subclasses
  void SetContentRect(const Rect& r);
  void SetScrollRect(const Rect& r);
  void SetGrowLimits(const Rect& r);
  void SetBaseOffsets(int16_t h, int16_t v);
  void SetScrollOffsets(int16_t h, int16_t v);
  void SetScrollValue(bool vertical, int16_t value);
  void SetLineSteps(int16_t h, int16_t v) { hLineStep = h; vLineStep = v; }
  void SetSize(int16_t width, int16_t height);
  void OffsetBy(int16_t dh, int16_t dv);
  void SizeToItemHeight(int16_t item, int16_t margin);
  void SizeToItemWidth(int16_t item, int16_t margin);
  void CenterWindow(bool nativeDesktop);
  void FitToScreen();

  // ---- scroll bars
  void PlaceScrollBars();
  void SetScrollRange(ControlHandle bar, bool vertical);
  void UpdateScrollBars();
  void SyncToScrollBars();
  bool ClickScrollBars(EventRecord& event);
  void BeginContentClip();
  void EndContentClip();
  // The action of a tracked bar (the tracking window's), by part code.
  void ScrollAction(ControlHandle bar, int16_t part, bool vertical);

 protected:
  // For CDlog: the window part without opening anything (no bars, scrollBarWidth 0).
  struct NoOpen {};
  CWind(NoOpen, int16_t resId, int16_t windowNumber);

  // Fields in the order of the window record.
  uint8_t isDialog = 0;
  WindowPtr window = nullptr;
  int16_t resId = 0;
  int32_t windowNumber = 0;
  uint8_t hasEditField = 0;
  uint8_t hasVScroll = 0, hasHScroll = 0;
  ControlHandle vScrollBar = nullptr, hScrollBar = nullptr;
  int16_t vScrollValue = 0, hScrollValue = 0;
  Rect contentRect{};
  int16_t vLineStep = 1, hLineStep = 1;
  int16_t vBaseOffset = 0, hBaseOffset = 0;
  int16_t vScrollOffset = 0, hScrollOffset = 0;
  RgnHandle clipRegion = nullptr, savedClip = nullptr;
  int16_t scrollBarWidth = 16;
  Rect growLimits{};
  uint8_t useScrollRect = 0;
  Rect scrollRect{};
  Rect boundsRect{};
};

// The window being tracked by a scroll-bar action procedure; null otherwise.
void SetTrackingWindow(CWind* window);
CWind* GetTrackingWindow();

// The object of a slot as a window object (null when none).
CWind* WindowObjectOf(int16_t windowNumber);
