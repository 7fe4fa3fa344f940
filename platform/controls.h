#pragma once
// Control manager of the toolbox layer: push buttons, check boxes, radio buttons and scroll
// bars that belong to a window, draw into its port and track the mouse.
//
// A control's definition id (procID) is 16 x kind + variant. The kind chooses the control
// definition procedure (SetCdefProc of windows.h; kind 0 the buttons, kind 1 the scroll bar),
// the variant is passed to it (kind 0: 0 push button, 1 check box, 2 radio button). Kinds 0 and
// 1 have a plain built-in look that serves until the program registers its own procedure; a
// control of any other kind without a registered procedure draws nothing and is never hit.
//
// The manager asks the definition procedure (the built-in one or a registered one) with the
// messages below: drawCntl for every drawing, testCntl for every hit test (TestControl,
// FindControl, TrackControl), calcCRgns/calcCntlRgn for regions, thumbCntl and posCntl when a
// scroll bar's thumb is dragged, initCntl and dispCntl when a control is made and disposed.
// Drawing goes into the owner window's port; the current port is saved and restored.
//
// A window's controls are disposed with the window. Coordinates are the owner's local ones.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

struct ControlRecord {
  ControlHandle nextControl;  // the window's next control (made later), null at the end
  WindowPtr contrlOwner;
  Rect contrlRect;
  uint8_t contrlVis;          // 0 hidden, 255 shown
  uint8_t contrlHilite;       // 0 normal, 255 inactive, a part code while that part is pressed
  int16_t contrlValue;
  int16_t contrlMin;
  int16_t contrlMax;
  int16_t procID;             // definition id: 16 x kind + variant
  uint8_t defaultMark;        // 1 marks a window's default push button
  uint8_t hot;                // the mouse is over it (themed drawing)
  intptr_t contrlData;        // the definition procedure's own
  intptr_t contrlRfCon;
  Str255 contrlTitle;         // counted string
};
using ControlPtr = ControlRecord*;

// Action procedure of TrackControl: called on every poll of the button while it is held, with
// the part pressed while the mouse is in it and 0 while it is outside.
using ControlActionProcPtr = void (*)(ControlHandle control, int16_t partCode);

// Definition ids.
enum : int16_t {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  scrollBarProc = 16,
};

// Part codes.
enum : int16_t {
  kControlNoPart = 0,
  inButton = 10,
  inCheckBox = 11,
  inUpButton = 20,
  inDownButton = 21,
  inPageUp = 22,
  inPageDown = 23,
  inThumb = 129,
  kControlInactivePart = 255,
};

// Definition messages; param as given.
enum : int16_t {
  drawCntl = 0,      // param: the part to draw, 0 for all (low 16 bits)
  testCntl = 1,      // param: the local point, v in the high 16 bits, h in the low 16; result the part
  calcCRgns = 2,     // param: a RgnHandle set to the control's region
  initCntl = 3,
  dispCntl = 4,
  posCntl = 5,       // param: the thumb's offset along its axis at the end of a drag
  thumbCntl = 6,     // param: a ThumbDragInfo* to fill (result 1 when filled)
  calcCntlRgn = 10,  // param: a RgnHandle set to the control's region
  calcThumbRgn = 11, // param: a RgnHandle set to the thumb's region
};

// What the definition gives for a thumb drag: the thumb's rectangle before the drag, the
// rectangle the thumb's top-left may move in, and the axis (true: vertical).
struct ThumbDragInfo {
  Rect thumb;
  Rect limit;
  bool vertical;
};

// Scroll bars: the arrows are squares of the bar's thickness at the two ends, the thumb a
// square of the same size between them.
constexpr int16_t kScrollArrowSize = 16;

ControlHandle NewControl(WindowPtr owner, const Rect* boundsRect, ConstStr255Param title, bool visible,
                         int16_t value, int16_t min, int16_t max, int16_t procID, intptr_t refCon);
// From the 'CNTL' resource of that id: its rectangle, visibility, minimum, maximum, definition
// id and title; value 0 (clamped to the range). Null, with a line on stderr, when the resource
// is missing or is not the 320 bytes of a 'CNTL' record (ResRecordError of resource_records.h).
ControlHandle GetNewControl(int16_t controlID, WindowPtr owner);
// Erases the control (its rectangle is invalidated in the owner) and frees it.
void DisposeControl(ControlHandle control);
void KillControls(WindowPtr window);  // every control of the window
ControlHandle GetControlList(WindowPtr window);  // the window's first control, null for none
bool IsValidControlHandle(ControlHandle control);  // a live control of ours

void DrawControls(WindowPtr window);  // every shown control of the window, oldest first
void Draw1Control(ControlHandle control);
void ShowControl(ControlHandle control);   // drawn at once
void HideControl(ControlHandle control);   // erased, its rectangle invalidated
// 0 normal, 255 inactive, a part code to show that part pressed; redrawn when it changes.
void HiliteControl(ControlHandle control, int16_t hiliteState);

// Values are kept within the range: a value set is clamped to minimum..maximum, and changing a
// limit clamps the value again (a maximum below the minimum counts as the minimum). The
// control is redrawn when a value or limit changes.
int16_t GetControlValue(ControlHandle control);
void SetControlValue(ControlHandle control, int16_t value);
int16_t GetControlMinimum(ControlHandle control);
void SetControlMinimum(ControlHandle control, int16_t min);
int16_t GetControlMaximum(ControlHandle control);
void SetControlMaximum(ControlHandle control, int16_t max);
void SetControlTitle(ControlHandle control, ConstStr255Param title);
void GetControlTitle(ControlHandle control, Str255 title);

// The control's top-left goes to (h, v); SizeControl keeps the top-left. A shown control is
// erased where it was (that area invalidated) and drawn where it is now.
void MoveControl(ControlHandle control, int16_t h, int16_t v);
void SizeControl(ControlHandle control, int16_t w, int16_t h);

// The part of the control under the point; 0 for a hidden or inactive control.
int16_t TestControl(ControlHandle control, Point thePt);
// The newest shown, active control of the window under the point and its part; 0 and null
// when there is none (also for a hidden or inactive control there).
int16_t FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl);
// Follows the mouse from startPt while the button is held (polling StillDown and GetMouse,
// so queued mouse input of events.h plays through it): the part pressed is shown pressed while
// the mouse is in it, the action procedure (may be null) is called on every poll, and the
// part is answered when the button is released with the mouse in it, else 0. A press outside
// every part answers 0 at once. Dragging a scroll bar's thumb moves the value by the mouse's
// way along the bar (posCntl) when the button is released within 24 pixels of the bar; the
// action procedure is not called for the thumb.
int16_t TrackControl(ControlHandle control, Point startPt, ControlActionProcPtr actionProc);
