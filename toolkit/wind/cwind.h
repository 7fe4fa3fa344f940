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
#include "platform/types.h"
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
  int16_t GetLineStep(bool vertical) const { return vertical ? vLineStep : hLineStep; }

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
  Rect GetBoundsRect() const { return boundsRect; }
  Rect GetGrowLimits() const { return growLimits; }

 protected:
  // For CDlog: the window part without opening anything (no bars, scrollBarWidth 0).
  struct NoOpen {};
  CWind(NoOpen, int16_t resId, int16_t windowNumber);
  // The window rectangle the bars and pages are measured on (local coordinates).
  Rect WindowRect() const;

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

// The window closer for a slot that already holds a window: the shell's (CanClose first, its
// tear-down), else the toolkit's own (the object deleted, the window closed, the slot reset).
void CloseSlotWindow(int16_t windowNumber);
// The bounds a 'WIND' or 'DLOG' stores in its first 8 bytes; false when it is missing or short.
bool ReadStoredBounds(ResType type, int16_t id, Rect* out);

// The window being tracked by a scroll-bar action procedure; null otherwise.
void SetTrackingWindow(CWind* window);
CWind* GetTrackingWindow();

// The object of a slot as a window object (null when none).
CWind* WindowObjectOf(int16_t windowNumber);

// ---- Live-window flags: one byte per window number, 1 while a window object was made there --
constexpr int16_t kLiveWindowFlagCount = 375;
extern uint8_t WindowLiveFlags[kLiveWindowFlagCount];
void SetLiveWindowFlag(int16_t windowNumber, bool flag);  // nothing outside 0 .. 374
bool GetLiveWindowFlag(int16_t windowNumber);
void ClearLiveWindowFlags();  // all to 0 (start-up)
// Closes (through the window closer) every window whose flag is set, 0 to 374 in order.
void CloseLiveWindows();

// ---- Latin-1 to Mac Roman ------------------------------------------------------------------
// 103 (Windows Latin-1, Mac Roman) pairs of the accented letters and symbols.
constexpr int kLatinToMacPairs = 103;
struct LatinToMacTable {
  uint8_t pairs[kLatinToMacPairs][2];
};
void InitLatinToMacTable(LatinToMacTable* table);
// The program's table, filled at start-up.
extern LatinToMacTable gLatinToMacTable;
// The partner of the first pair whose first byte is c; c itself when none.
uint8_t LatinToMacChar(const LatinToMacTable& table, uint8_t c);
// Maps a zero-terminated text in place, unless the current font script is a double-byte one
// (the first byte's CharacterByteType is not 0): the text is then left alone.
void LatinToMacString(const LatinToMacTable& table, char* text);

// ---- Picture-button controls drawn inside a window -------------------------------------------
// A control drawn from its pictures: normal, pressed (may be absent) and disabled (may be
// absent). HitTest answers its item number; Track follows the mouse while the button is held.
class CWinCNTL {
 public:
  // offset: horizontal in the high 16 bits, vertical in the low 16. Picture ids below 0 for the
  // pressed and disabled looks load nothing.
  CWinCNTL(int16_t itemNumber, int16_t windowNumber, int16_t normalPictId, int16_t pressedPictId,
           int16_t disabledPictId, int32_t offset, const char* title);
  virtual ~CWinCNTL();
  CWinCNTL(const CWinCNTL&) = delete;
  CWinCNTL& operator=(const CWinCNTL&) = delete;

  virtual bool Track(Point where);

  int16_t HitTest(Point where, bool showHelp);
  void Draw();
  void DrawTitle(bool released);
  void SetTitle(const char* text, bool redraw);  // at most 40 characters are kept
  const char* GetTitle() const { return title; }
  void SetEnabled(bool flag, bool redraw);
  void SetPressed(bool flag, bool redraw);
  bool IsPressed() const { return released == 0; }
  bool IsEnabled() const { return enabled != 0; }
  bool IsPresent() const { return present != 0; }
  void SetShown(bool flag) { shown = flag ? 1 : 0; }
  void SetOpaqueBackground(bool flag) { opaqueBackground = flag ? 1 : 0; }
  void SetStyle(int32_t s) { style = s; }
  int32_t GetStyle() const { return style; }
  void OffsetRect(int16_t dh, int16_t dv);
  Rect GetRect() const { return rect; }
  void Invalidate();
  // Held-button repeat: true while the button stays down inside (pressed look), false once it
  // is up or the mouse left (normal look).
  bool TrackRepeat(Point where, int32_t repeat, bool once);
  bool Hit(Point where) const;  // present, shown and inside

 protected:
  void BeginPort();
  void EndPort();

  int16_t itemNumber = 0;
  int32_t windowNumber = 0;
  uint8_t present = 0;
  uint8_t released = 1;
  uint8_t enabled = 1;
  PicHandle normalPict = nullptr, pressedPict = nullptr, disabledPict = nullptr;
  int32_t offset = 0;
  Rect rect{};
  char title[64] = {};
  uint8_t shown = 1, opaqueBackground = 0;
  int32_t style = 0;
  GrafPtr savedPort = nullptr;
};

class CWinBT : public CWinCNTL {
 public:
  using CWinCNTL::CWinCNTL;
};

// A toggle: pressing and releasing inside flips its state (released = not on).
class CWinCK : public CWinCNTL {
 public:
  CWinCK(int16_t itemNumber, int16_t windowNumber, int16_t normalPictId, int16_t pressedPictId,
         int16_t disabledPictId, int32_t offset, const char* title);
  bool Track(Point where) override;
};

class CWinRD : public CWinCNTL {
 public:
  CWinRD(int16_t itemNumber, int16_t windowNumber, int16_t group, int16_t normalPictId,
         int16_t pressedPictId, int16_t disabledPictId, int32_t offset, const char* title);
  bool Track(Point where) override;
  int16_t GetGroup() const { return group; }

 private:
  int16_t group = 0;
};
