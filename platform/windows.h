#pragma once
// Window manager of the toolbox layer, headless first. A window is a record of ours whose first
// part is its port (WindowRecord derives from CGrafPort, so a WindowPtr is a port); the port
// draws into an offscreen pixel map of the window's size, and ComposeScreen puts the desktop
// and the visible windows, back to front, into one port for a display to show.
//
// Caller storage. The program keeps one 276-byte slot per window number; our record does not
// fit in it (the port alone is 200 bytes). So a window given storage is still allocated by us:
// its first 8 bytes then hold the WindowPtr (WindowFromStorage reads it back) until the window
// is closed, when they are cleared. The WindowPtr is always the record, never the storage.
//
// Regions of a window (structure, content, update) are in global coordinates. The window list
// is the order of activation: selecting a window puts it first, a new window goes where it is
// made (in front, behind a window or at the back), SendBehind moves it; the front window is
// the first visible one. The screen shows the windows in layers (ZMKXSetWindowLayer): every
// window of a higher layer in front of every window of a lower one, and within a layer in the
// order the same requests give; with every window in one layer the screen order is the list.
// So a selected document window is the front window while the floating palettes still cover
// it. ComposeScreen draws and FindWindow finds by the screen order. Whenever the front window
// changes, the old one is unhighlighted and gets a deactivate event, the new one is highlighted
// and gets an activate event, and event hook kind 3 is raised; showing a window raises kind 9
// first.
#include "platform/events.h"
#include "platform/quickdraw.h"

#include <cstdint>

struct WindowRecord;
using WindowPtr = WindowRecord*;
using WindowPeek = WindowRecord*;
using WindowRef = WindowRecord*;
using CWindowPtr = WindowRecord*;

// The window definition procedure: messages below, param as given per message.
using WindowDefProcPtr = int32_t (*)(int16_t varCode, WindowPtr window, int16_t message, intptr_t param);
// Control definitions are called by the control manager (controls.h), list definitions by the
// list manager (lists.h: the messages, the packed cell, and `list` a ListHandle); a list
// definition answers 32 bits (the packed cell for the messages it does not draw).
struct ControlRecord;
using ControlHandle = ControlRecord**;
using ControlDefProcPtr = int32_t (*)(int16_t varCode, ControlHandle control, int16_t message, intptr_t param);
using ListDefProcPtr = int32_t (*)(int16_t message, bool selected, Rect* cellRect, int32_t cell,
                                   int16_t dataOffset, int16_t dataLen, void* list);

struct WindowRecord : CGrafPort {
  int16_t windowKind;        // dialogKind, userKind, ...
  bool visible;
  bool hilited;
  bool goAwayFlag;
  bool spareFlag;            // has a zoom box
  RgnHandle strucRgn;        // global: frame and content
  RgnHandle contRgn;         // global: the port rectangle on the screen
  RgnHandle updateRgn;       // global: what still has to be drawn
  int16_t procID;            // window definition id (WIND's window kind)
  int16_t windowNumber;      // the program's window-table number; -1 until it sets one
  Str255 title;              // counted string
  intptr_t refCon;
  WindowRecord* nextWindow;  // next window back in the list
  void* storage;             // the caller's slot that points at this record, or null
  int32_t resizeFlags[2];
  Rect defaultRect;          // ZMKXSetWindowDefaultRect; empty when none
  Rect userState;            // size and place before a zoom
  bool zoomed;
  RgnHandle savedVisRgn;     // between BeginUpdate and EndUpdate
  intptr_t nativeID;         // opaque, unique per window
  CGrafPtr offscreen;        // owns the pixels the port draws into
  void (*disposeRecord)(WindowRecord* w);  // frees the record as what it was made (dialogs)
  ControlHandle controlList; // the window's controls, oldest first (controls.h)
  bool toolbarMode;          // ZMKXSetToolbarMode
  bool parked;               // icon state 1, kept for the window registry
  Handle dataHandle;         // the definition procedure's own record: made at wNew, freed at wDispose
  bool markedForHelp;        // answers the help client's context queries (ZMKXSetWindowHelpMark)
  int16_t layer = 0;         // ZMKXSetWindowLayer; the document layer unless set
};

// Window kinds and definition ids.
enum : int16_t {
  dialogKind = 2,
  userKind = 8,
  documentProc = 0,
  dBoxProc = 1,
  plainDBox = 2,
  altDBoxProc = 3,
  noGrowDocProc = 4,
  movableDBoxProc = 5,
  zoomDocProc = 8,
  zoomNoGrow = 12,
  rDocProc = 16,
};

// FindWindow part codes.
enum : int16_t {
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
};

// Window definition messages and hit results (FindWindow part = hit + 2).
enum : int16_t {
  wDraw = 0,       // param 0: the whole frame (the current port is the screen being composed)
  wHit = 1,        // param: the global point, v in the high 16 bits, h in the low 16
  wCalcRgns = 2,   // after the manager computed strucRgn and contRgn; the proc may change them
  wNew = 3,
  wDispose = 4,
  wGrow = 5,       // param: the global rectangle being grown (Rect*), drawn in XOR while it moves
  wDrawGIcon = 6,  // the grow box, in the window's port with local coordinates equal to global
  wNoHit = 0,
  wInContent = 1,
  wInDrag = 2,
  wInGrow = 3,
  wInGoAway = 4,
  wInZoomIn = 5,
  wInZoomOut = 6,
};

// wDraw's param while a box is tracked: the box's hit code (wInGoAway, wInZoomIn or wInZoomOut)
// flips its pressed look and draws it again.

// The frame sizes of a drawn frame: a window that can be resized, and a dialog frame.
constexpr int16_t kSizingFrameWidth = 4;   // horizontal and vertical alike
constexpr int16_t kSizingFrameHeight = 4;
constexpr int16_t kDialogFrameWidth = 3;
constexpr int16_t kDialogFrameHeight = 3;

constexpr size_t kWindowStorageSize = 276;  // the program's slot size; we use its first 8 bytes
constexpr int16_t kTitleBarHeight = 19;     // frame of titled windows above the content

// Behind value for "in front of every window".
inline WindowPtr kFirstWindowOfClass() { return reinterpret_cast<WindowPtr>(intptr_t(-1)); }

void InitWindows();  // disposes every window, empties the list

// bounds: the content rectangle in global coordinates. title: counted string.
WindowPtr NewCWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                     int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon);
WindowPtr NewWindow(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                    int16_t procID, WindowPtr behind, bool goAwayFlag, intptr_t refCon);
// From the 'WIND' resource of that id; null when it is missing or damaged (ResRecordError).
WindowPtr GetNewCWindow(int16_t windowID, void* storage, WindowPtr behind);
WindowPtr GetNewWindow(int16_t windowID, void* storage, WindowPtr behind);
// All three take the window off the screen and free the record (and clear the storage's
// pointer). A window given storage is freed too: the storage never held the record.
void DisposeWindow(WindowPtr window);
void CloseWindow(WindowPtr window);
void ZMKCloseWindow(WindowPtr window);
WindowPtr WindowFromStorage(const void* storage);
void* GetWindowStorage(WindowPtr window);
bool IsValidWindowPtr(WindowPtr window);  // a live window of ours

void ShowWindow(WindowPtr window);
void ZMKShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void ShowHide(WindowPtr window, bool show);
void SelectWindow(WindowPtr window);
void BringToFront(WindowPtr window);
void SendBehind(WindowPtr window, WindowPtr behindWindow);  // null: to the back
void HiliteWindow(WindowPtr window, bool fHilite);
WindowPtr FrontWindow();
WindowPtr LMGetWindowList();  // the first window of the list, visible or not
WindowPtr GetNextWindow(WindowPtr window);

// Window layers, back to front. The background window lies behind every other; the floating
// layer holds the palettes, which stay in front of the document windows whatever is selected
// or clicked; a dialog that a modal dialog loop runs rises into the modal layer, over the
// palettes, and stays there until it goes.
enum : int16_t {
  kBackgroundWindowLayer = -1,
  kDocumentWindowLayer = 0,
  kFloatingWindowLayer = 1,
  kModalWindowLayer = 2,
};
// A window given a new layer goes to the front of that layer's windows on the screen; its place
// in the list stays. The document layer for no window.
void ZMKXSetWindowLayer(WindowPtr window, int16_t layer);
int16_t ZMKXGetWindowLayer(WindowPtr window);
// The screen order, visible or not: the window drawn in front of all, and the one drawn right
// behind a window (null at the end or for no window).
WindowPtr ZMKXFrontScreenWindow();
WindowPtr ZMKXNextScreenWindow(WindowPtr window);


// hGlobal, vGlobal: the new top-left of the content in global coordinates.
void MoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, bool front);
void ZMKMoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, bool front);
void SizeWindow(WindowPtr window, int16_t w, int16_t h, bool fUpdate);
// The tracking calls follow the mouse while the button is held: through the queued mouse
// states (QueueMouseState) while any are left, and the live mouse while an X screen is open.
// With neither (a headless caller that set the mouse with SetMouseState) they end where the
// mouse is now. The release's mouse-up is taken by the tracking. DragWindow moves the window by the mouse's way from startPt (the mouse held
// inside boundsRect) and selects it unless the command key is down; GrowWindow returns the new
// size (height << 16 | width) within sizeRect (minimum top-left, maximum bottom-right; a window
// hosting a native window narrows or widens them by its WM_GETMINMAXINFO answer), 0 when
// it would not change, and has the definition draw the outline (wGrow) at every size it passes.
// TrackGoAway and TrackBox have the definition flip the box's pressed look (wDraw with the
// box's hit code) each time the mouse enters or leaves it, and back at the release; true when
// released inside.
void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect);
int32_t GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect);
bool TrackGoAway(WindowPtr window, Point thePt);
bool TrackBox(WindowPtr window, Point thePt, int16_t partCode);
// The grow box of a window with a definition procedure (wDrawGIcon); nothing for a built-in
// frame, which draws none into the content.
void DrawGrowIcon(WindowPtr window);
void ZoomWindow(WindowPtr window, int16_t partCode, bool front);  // to the main device and back

// thePoint global. The window under it (null in the menu bar and the desk) and the part.
int16_t FindWindow(Point thePoint, WindowPtr* window);
int16_t ZMKFindWindow(Point thePoint, WindowPtr* window);
// Asked first for every window under the point: a part code answers for it (the sizing edges
// that a window's own procedure tells), -1 leaves it to the window's definition. Null: none.
using ZMKXFindWindowPartProc = int16_t (*)(WindowPtr window, Point where);
void ZMKXSetFindWindowPartHook(ZMKXFindWindowPartProc proc);

void SetWTitle(WindowPtr window, ConstStr255Param title);
void GetWTitle(WindowPtr window, Str255 title);
void setwtitle(WindowPtr window, const char* title);
void getwtitle(WindowPtr window, char* title);  // 256 bytes of room
void SetWRefCon(WindowPtr window, intptr_t data);
intptr_t GetWRefCon(WindowPtr window);
void SetWindowKind(WindowPtr window, int16_t kind);
int16_t GetWindowKind(WindowPtr window);
void ZMKXSetWindowNumber(WindowPtr window, int16_t number);
int16_t ZMKXGetWindowNumber(WindowPtr window);  // -1 for none or a null window
GrafPtr GetWindowPort(WindowPtr window);

// Update regions. InvalRect and the others act on the current port's window, in its local
// coordinates; the Window forms name the window.
void InvalRect(const Rect* badRect);
void InvalRgn(RgnHandle badRgn);
void ValidRect(const Rect* goodRect);
void ValidRgn(RgnHandle goodRgn);
void InvalWindowRect(WindowPtr window, const Rect* bounds);
void ValidWindowRect(WindowPtr window, const Rect* bounds);
// Between the two, drawing is limited to what needed it; the update region is emptied.
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);
// The window's update region in its local coordinates (into rgn).
void GetWindowUpdateRgn(WindowPtr window, RgnHandle rgn);
// Invalidates a rectangle given in global coordinates in every visible window it meets.
void zmk_inval_gbl_rect(const Rect* globalRect);

// The border that the window system draws around a viewport of the geometry window, over the
// two outermost pixels of its content: none for style 0; otherwise the second colour, or the
// first when the window's first extra value marks it current (0x100 set and low byte 1).
// Colours hold red in the low byte, then green and blue.
void OSKOSSetGeomWindowBorderAttributes(WindowPtr window, int32_t style, uint32_t first, uint32_t second);
// False when none was set.
bool OSKOSGetGeomWindowBorderAttributes(WindowPtr window, int32_t* style, uint32_t* first, uint32_t* second);
// The window layer's priority of a window; false when none was set (a window disposed loses it).
void OSKOSSetWindowPriority(WindowPtr window, int32_t priority);
bool OSKOSGetWindowPriority(WindowPtr window, int32_t* priority);
// Moves a global rectangle onto the main screen below the menu bar, keeping its size; one larger
// than the screen keeps its top-left corner on it.
void OSKForceWindowRectVisibility(Rect* r);
void ZMKXSetWindowExtraValue(WindowPtr window, int32_t value);
int32_t ZMKXGetWindowExtraValue(WindowPtr window);  // 0 for none

// Resize flags for a window (null: for the next window made) and its default rectangle.
void ZMKXSetResizeFlags(WindowPtr window, int32_t flags1, int32_t flags2);
void ZMKXGetResizeFlags(WindowPtr window, int32_t* flags1, int32_t* flags2);
// The parent of the next window made (flags are not used). The window stays a window of its
// own, stacked in front of its parent; the parent is only remembered for it.
void ZMKXSetCreationParent(int32_t flags, WindowPtr parent);
WindowPtr ZMKXGetCreationParent(WindowPtr window);  // null for none
void ZMKXSetWindowDefaultRect(WindowPtr window, const Rect* r);
bool ZMKXGetWindowDefaultRect(WindowPtr window, Rect* r);  // false when none was set
// The window's handle in the native-window layer (platform/oswin/oswin.h: the value of an HWND,
// made on first use and kept until the window goes; a hosting window answers the native window
// it hosts); 0 for no window. FindWindow asks a handle whose procedure was replaced for
// WM_NCHITTEST and takes its answer as the window's part.
intptr_t ZMKXGetNativeWindowHandle(WindowPtr window);
bool ZMKXGetNativeMode();                                  // false: windows are drawn by us

// Tool-bar mode of a window: kept with the window and reported; nothing else changes with it
// here. False for no window.
void ZMKXSetToolbarMode(WindowPtr window, bool on);
bool ZMKXGetToolbarMode(WindowPtr window);
// Whether the help client may ask the window what lies under the mouse while it is in front.
// Every window is marked when it is made; a window that has no help of its own clears the mark.
void ZMKXSetWindowHelpMark(WindowPtr window, bool marked);
bool ZMKXIsWindowMarkedForHelp(WindowPtr window);  // false for no window
// Whether the window hosts a native window of the native-window layer (ZMKXCreateSubclassedWindow).
bool ZMKXWinIsWindowSubclassed(WindowPtr window);
// The id of the hosted native control under a point local to a hosting window, sub-item 0;
// -1 over no control (the native window's own background) or for a window that hosts none.
int16_t ZMKXWinGetNativeControlID(WindowPtr window, Point local, int16_t* subItem);
// The rectangle of the hosted control of that id, local to the hosting window; empty for none.
Rect ZMKXWinGetNativeControlRect(WindowPtr window, int16_t controlId);
// Asks the native window a hosting window hosts for a text about one of its controls (kind 1 its
// help text, 3 its context string), at most size - 1 characters into buffer, which is emptied
// first: the number the native window reports (5 for a help text), 0 when it gives none.
int32_t ZMKXWinGetNativeControlContextString(WindowPtr window, int16_t controlId, int32_t kind, char* buffer,
                                             int32_t size);

// Definition procedures by kind (the window's procID; a control's definition id / 16; list
// kinds). Null restores the built-in behaviour.
void SetWdefProc(int16_t kind, WindowDefProcPtr proc);
WindowDefProcPtr GetWdefProc(int16_t kind);
void SetCdefProc(int16_t kind, ControlDefProcPtr proc);
ControlDefProcPtr GetCdefProc(int16_t kind);
void SetLdefProc(int16_t kind, ListDefProcPtr proc);
ListDefProcPtr GetLdefProc(int16_t kind);

// The desktop: the main device below the menu bar. The region belongs to the window layer (do
// not dispose of it); it follows the main device.
RgnHandle GetGrayRgn();
// The port the window frames are drawn in: while ComposeScreen runs, the port it composes into;
// otherwise the window manager's port (LMGetWMgrPort). Both have local coordinates equal to
// global ones.
void GetCWMgrPort(CGrafPtr* port);
// Glyphs of the frame's small buttons, in the current port's foreground colour with the top
// left at (h, v): the close box's "r" (a cross) and the zoom box's "1" (a framed square with a
// bold top edge) fill 9 by 9 pixels; the grow icon two overlapping squares in 12 by 12.
void OSKDrawTitleButton(int16_t h, int16_t v, int16_t glyph);
void OSKDrawGrowIcon(int16_t h, int16_t v);

// Icon states of a window. State 1: parked (0 or 1, kept for the window registry). State 2:
// the zoom state: 0 for a window without a zoom box, else 2 while zoomed out and 1 otherwise;
// setting it to a non-zero value marks the window zoomed out, 0 zoomed in. Other states and
// no window read 0.
int32_t ZMKXGetIconState(WindowPtr window, int16_t state);
void ZMKXSetIconState(WindowPtr window, int16_t state, int32_t value);
// Whether a window has a caption bar to be dragged by: its definition (or the built-in frame)
// answers a drag in the 19 pixels above its content, or at the top of its port for a dialog
// that keeps its title bar inside the port.
bool ZMKXWindowCaption(WindowPtr window);
// The caption of a window: kTitleBarHeight high and as wide as the window's structure; false,
// with *noWidth set, for no window.
bool ZMKXGetCaptionSize(WindowPtr window, int16_t* height, int16_t* width, bool* noWidth);
// The desktop's rectangle: the main device less the menu bar.
void ZMKXGetNativeDesktopRect(Rect* r);

// Main device rectangle: sets it (the drawing core's SetMainDeviceBounds) and raises event
// hook kind 1 when it changed.
OSErr ZMKXSetMainDeviceBounds(const Rect* r);

// Draws the desktop, the menu bar strip and the visible windows back to front (frame, then the
// window's pixels) into the port, in global coordinates of the main device.
void ComposeScreen(GrafPtr port);

// Ends the window layer: every window is disposed, the built-in cursors are freed.
void zmk_windows_exit();
