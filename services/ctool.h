#pragma once
// Interaction tools of the geometry window: small icons (a 16 x 16 colour picture drawn through
// a 1-bit mask) that the user places on the drawing, picks up, drags elsewhere or throws on the
// trash, and the sets that own them. Each kind is a subclass that knows where its icon belongs in
// 3-D (GetPosition, in the world CS: the base CS of work piece 1).
//
// The tools live below every area that derives one; what they need of the geometry window (the
// projection, its port, its redraw) and of the windows around it (the trash of window 8, the
// rectangle of a set's own window) comes through two service records that the display and the
// shell fill at start-up. Without them every position projects as clamped (nothing is drawn or
// hit) and no window refuses a drop.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/types.h"
#include "platform/vecmat.h"

// Whether the mouse button is still down, and where the mouse is (local to the current port):
// from the script while one plays, else from the event layer. A script answers through the hook
// its player sets; without one the real button is read.
struct ScriptMouseHooks {
  bool (*playing)() = nullptr;
  // The script's button state and mouse point at this step.
  bool (*stillDown)(Point* mouse) = nullptr;
};
void SetScriptMouseHooks(const ScriptMouseHooks& hooks);
bool ScriptIsPlaying();
bool ScriptStillDown(Point* mouse);

// ---- What the tools draw with -----------------------------------------------------------------

// The geometry window's side (the display fills it).
struct CToolDrawServices {
  // The world point on the geometry window as a 16-bit point, with the world CS made the current
  // drawing CS for the projection and the previous one restored; *clamped when the point lies
  // off the view's drawable range.
  Point (*worldToScreen)(const TPt3d& world, bool* clamped) = nullptr;
  // The geometry window's port (null without the window).
  GrafPtr (*geoPort)() = nullptr;
  // Whether direct drawing is mirrored into the window's off-screen image, and switching it.
  bool (*isGeoOffscreenInUse)() = nullptr;
  void (*useGeoOffscreen)(bool on) = nullptr;
  // The rectangle (window coordinates) drawn again from the window's current drawing.
  void (*redrawGeoRect)(const Rect& r) = nullptr;
  // An OpenGL drawing section around a selection's drawing.
  void (*beginDrawSection)() = nullptr;
  void (*endDrawSection)() = nullptr;
  // The tool pictures by id, the handle staying the source's. Empty: the 'PICT' resources of
  // the open files, released after drawing.
  PicHandle (*getPicture)(int16_t id) = nullptr;
};
void SetCToolDrawServices(const CToolDrawServices& services);
const CToolDrawServices& GetCToolDrawServices();

// The windows' side (the shell fills it).
struct CToolWindowServices {
  // A point of the geometry window in global coordinates.
  Point (*geoToGlobal)(Point local) = nullptr;
  // Whether a global point lies in the window of a set (never asked for 374): window 171 by the
  // utility markers module's rectangle, any other by the window's full rectangle.
  bool (*windowContains)(int16_t window, Point global) = nullptr;
  // The trash (item 1 of window 8) in global coordinates; false when window 8 is not open.
  bool (*trashRect)(Rect* global) = nullptr;
  // The trash drawn in its normal or lit picture.
  void (*drawTrash)(bool lit) = nullptr;
  // Before a drag: the trash enabled so that it can light. After: its enabled state recomputed
  // from the selection and window 8 invalidated.
  void (*trashDragBegin)() = nullptr;
  void (*trashDragEnd)() = nullptr;
};
void SetCToolWindowServices(const CToolWindowServices& services);
const CToolWindowServices& GetCToolWindowServices();

// Whether a drag hovers over the trash (process-wide: one drag at a time).
bool IsCToolTrashLit();

// ---- Tool pictures ----------------------------------------------------------------------------

// The pictures of one tool kind into the off-screen picture table (services/offscreen_ports.h):
// 'PICT' base + 7000 into a colour port at imageSlot, 'PICT' base + 7500 into a black-and-white
// port at maskSlot. Each port takes its picture's frame; a missing picture leaves its slot closed,
// but for a missing mask picture, whose mask is then made from the image picture: its white is
// left out, everything else is drawn.
void LoadToolPictures(int16_t base, int32_t imageSlot, int32_t maskSlot);
// One colour slot (the selected variant of an icon).
void LoadToolPicture(int16_t pictId, int32_t slot);
void FreeToolPictures(int32_t imageSlot, int32_t maskSlot);
// The port of a slot; null when the slot is closed or outside the table.
CGrafPtr ToolPicturePort(int32_t slot);

// ---- Colour state of a port -------------------------------------------------------------------

// The current port's colours and pen, saved around drawing that needs the defaults.
struct ColorState {
  RGBColor fore{}, back{};
  PenState pen{};
};
void SaveColorState(ColorState* state);
// Black on white and the normal pen in the current port.
void ResetPortDrawState();
void RestoreColorState(const ColorState& state);

// ---- The tool ---------------------------------------------------------------------------------

class CTool {
 public:
  // kind: the drag cursor is the cursor resource 200 + kind; the slots index the picture table.
  explicit CTool(uint16_t kind = 0, int32_t imageSlot = 0, int32_t maskSlot = 0)
      : kind_(kind), imageSlot_(imageSlot), maskSlot_(maskSlot) {}
  virtual ~CTool();
  // Copies every field; a loaded cursor or region is duplicated.
  CTool(const CTool& other);
  CTool& operator=(const CTool& other);

  uint16_t toolKind() const { return kind_; }
  int32_t imageSlot() const { return imageSlot_; }
  int32_t maskSlot() const { return maskSlot_; }
  Handle cursor() const { return cursor_; }
  RgnHandle iconRgn() const { return iconRgn_; }
  Point grabOffset() const { return grab_; }

  // Slot 0: the tool's point in the world CS, also written to *out.
  virtual TPt3d GetPosition(TPt3d* out) const = 0;
  // Slot 1: a fixed tool is selected by a click but never dragged.
  virtual bool IsFixed() const { return false; }
  // Slot 2: false once what the tool stands on is gone.
  virtual bool IsValid() const { return true; }
  // Slot 3.
  virtual CTool* Clone() const = 0;
  // Slot 4: follows the mouse from the press at *pt until the button comes up; *pt becomes the
  // release point, which is also the result.
  virtual Point Track(Point* pt);

  // The cursor 200 + kind, detached from its file, and the icon region from its hot spot.
  void LoadCursorRgn();
  void ReleaseCursorRgn();
  void Draw();
  void Erase();
  bool HitTest(Point pt);
  Rect GetToolRect();
  // The drag from the press point; the tool's new screen position (release less grab offset).
  Point Drag(Point pt);
  void SetPict(int32_t imageSlot) { imageSlot_ = imageSlot; }
  void SetPlaced(bool on) { placed_ = on ? 1 : 0; }
  bool IsPlaced() const { return placed_ != 0; }

  // The screen point of the tool's position and whether it is clamped.
  Point ScreenPosition(bool* clamped) const;
  // The cursor's hot spot (0, 0 when the cursor resource is missing).
  Point HotSpot() const;

 private:
  uint16_t kind_;
  int32_t imageSlot_;
  int32_t maskSlot_;
  Handle cursor_ = nullptr;
  RgnHandle iconRgn_ = nullptr;
  Point grab_{0, 0};
  uint8_t placed_ = 0;
};

// The process-wide erase-on-delete flag: while true, ClearTools erases each tool before deleting
// it. Closing the part sets it false before deleting sets whose window goes away; the next set
// constructed sets it back.
void SetToolSetEraseOnDelete(bool on);
bool GetToolSetEraseOnDelete();
// Former names of the same flag.
inline void SetCToolEraseFlag(bool on) { SetToolSetEraseOnDelete(on); }
inline bool GetCToolEraseFlag() { return GetToolSetEraseOnDelete(); }

inline constexpr int32_t kNoToolSetWindow = 374;
inline constexpr int16_t kTrashWindowNumber = 8;
inline constexpr int16_t kMarkersModuleWindow = 171;

// The tools of one palette or dialog. The set owns its tools.
class CToolSet {
 public:
  CToolSet() : CToolSet(kNoToolSetWindow) {}
  explicit CToolSet(int32_t window);
  CToolSet(const CToolSet& other);  // clones every tool
  CToolSet& operator=(const CToolSet&) = delete;
  virtual ~CToolSet();

  int32_t window() const { return window_; }

  // Slot 0: whether a drop at the screen point (geometry window) is taken. The base refuses the
  // set's own window and the trash (then *noTarget = false); undoRecorded tells a subclass that
  // the caller already recorded an undo step.
  virtual bool AcceptDrop(Point pt, int32_t index, bool* noTarget, bool undoRecorded);
  // Slot 1: index current and that tool drawn.
  virtual void Select(int32_t index);
  // Slot 2.
  virtual void SelectNext(bool forward);
  // Slots 3 to 5: nothing here.
  virtual void BeginDrag(int32_t /*index*/) {}
  virtual void ContextClick(Point /*pt*/, int32_t /*index*/) {}
  virtual void DoubleClick(int32_t /*index*/) {}
  // Slot 6: an index beyond the last tool alerts ("CToolSet::DeleteTool ", "Index out of
  // range!") and changes nothing.
  virtual void DeleteTool(int32_t index);

  // Takes the tool (stored last, neither drawn nor made current); the new count.
  int32_t AddTool(CTool* tool);
  // Null outside 0 .. count - 1.
  CTool* GetTool(int32_t index) const;
  int32_t CountTools() const { return count_; }
  int32_t GetCurrent() const { return current_; }
  void SetCurrent(int32_t index) { current_ = index; }
  // Replaces the pointer (index below count); the old tool is not deleted.
  void SetToolAt(int32_t index, CTool* tool);
  void DrawAllTools();
  void EraseAllTools();
  // The first tool whose HitTest holds pt: its index and rectangle; -1 and false when none.
  bool FindTool(Point pt, int32_t* index, Rect* rect);
  // A mouse-down in the geometry window; false when no tool was hit.
  bool HandleClick(Point pt, int32_t* index, bool context, bool doubleClick);
  // Deletes every tool (erased first while erase-on-delete is set); the array disposed or kept
  // empty.
  void ClearTools(bool dispose);
  void RemoveAllTools() { ClearTools(false); }
  // From the last tool to the first, every tool that is no longer valid erased and deleted.
  void PurgeInvalidTools();

 protected:
  // The tools in order (count entries).
  CTool** toolArray() const;
  // Deletes the tool at index (checked by the caller) and closes the gap.
  void RemoveToolAt(int32_t index);

 private:
  int32_t window_;
  int32_t count_ = 0;
  int32_t current_ = -1;
  Handle tools_ = nullptr;
};
