#pragma once
// Graphics-window interaction tools and their sets: small pictures placed on a window (utility
// tools on a toolpath are the first kind) that can be picked, dragged and stepped through. This
// is the record side; kinds derive from CTool and CToolSet and override the numbered operations.
// Headless: drawing and erasing go through hooks the window layer installs, and do nothing
// without them.
#include <cstdint>
#include <vector>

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

class CTool {
 public:
  // id: the tool's 16-bit id; its cursor resource is id + 200.
  explicit CTool(int16_t id = 0) : id_(id) {}
  virtual ~CTool() = default;
  CTool(const CTool&) = default;
  CTool& operator=(const CTool&) = default;

  int16_t id() const { return id_; }
  int16_t cursorId() const { return int16_t(id_ + 200); }
  int16_t picture() const { return picture_; }
  int16_t maskPicture() const { return maskPicture_; }
  void SetPicture(int16_t picture, int16_t mask) {
    picture_ = picture;
    maskPicture_ = mask;
  }
  Handle cursor() const { return cursor_; }
  void SetCursor(Handle h) { cursor_ = h; }
  Handle region() const { return region_; }
  void SetRegion(Handle h) { region_ = h; }
  const TPt3d& offset() const { return offset_; }
  void SetOffset(const TPt3d& o) { offset_ = o; }
  uint8_t placed() const { return placed_; }
  void SetPlaced(uint8_t on) { placed_ = on; }

  // The numbered operations: 0 position, 1 and 2 (false and true), 3 clone, 4 drag tracking.
  virtual TPt3d Position() const { return offset_; }
  virtual bool Operation1() const { return false; }
  virtual bool Operation2() const { return true; }
  virtual CTool* Clone() const { return new CTool(*this); }
  // Follows a drag to point; true when the tool moved.
  virtual bool TrackDrag(const TPt3d& point);
  // The tool's point on the screen (window pixels); false when it is not shown. The default asks
  // the window layer's hook with the tool's position.
  virtual bool ScreenPoint(Point* out) const;
  // Called with the mouse point (less the grab offset) while the tool is dragged.
  virtual void FollowMouse(Point /*mouse*/) {}

  // The offset between the mouse and the tool's own point when it was grabbed.
  Point grabOffset() const { return grab_; }
  // The tool's hit rectangle: 8 pixels each side of its screen point.
  bool Hit(Point mouse) const;
  // Follows the button from the press at start until it comes up: every movement goes to
  // FollowMouse less the grab offset. The drop point: the last mouse point (read once more
  // after the button came up unless a script plays).
  Point TrackClick(Point start);

  void Draw() const;
  void Erase() const;

 private:
  int16_t id_;
  int16_t picture_ = 0;
  int16_t maskPicture_ = 0;
  Handle cursor_ = nullptr;
  Handle region_ = nullptr;
  TPt3d offset_{};
  uint8_t placed_ = 0;
  Point grab_{0, 0};
};

// What the window layer draws; empty hooks draw nothing.
struct CToolDrawHooks {
  void (*draw)(const CTool& tool) = nullptr;
  void (*erase)(const CTool& tool) = nullptr;
  // The window point of a position; false when it is not in view.
  bool (*toScreen)(const TPt3d& position, Point* out) = nullptr;
};
void SetCToolDrawHooks(const CToolDrawHooks& hooks);
// While set (the default), destroying a set erases each of its tools from the screen first.
void SetCToolEraseFlag(bool on);
bool GetCToolEraseFlag();

// The tools of one window. The set owns its tools.
class CToolSet {
 public:
  explicit CToolSet(int16_t window = 0) : window_(window) {}
  CToolSet(const CToolSet& other);  // clones every tool
  CToolSet& operator=(const CToolSet&) = delete;
  virtual ~CToolSet();

  int16_t window() const { return window_; }
  int32_t Count() const { return int32_t(tools_.size()); }
  int32_t current() const { return current_; }
  void SetCurrent(int32_t index) { current_ = index; }
  // Takes the tool; the new count.
  int32_t Append(CTool* tool);
  // Null outside 0 .. count - 1.
  CTool* GetTool(int32_t index) const;

  // The numbered operations: 0 drop check (a drop into the set's own window or into the palette
  // is refused), 1 select, 2 step, 3 a tool pressed, 4 its context menu, 5 its double click (3 to
  // 5 do nothing here), 6 deleting a tool.
  virtual bool DropCheck(int16_t window, bool inPalette) const {
    return !inPalette && window != window_;
  }
  virtual void Select(int32_t index) { current_ = (index >= 0 && index < Count()) ? index : -1; }
  virtual void Step(int32_t delta);
  virtual void Operation3(int32_t /*tool*/) {}
  virtual void Operation4(Point /*mouse*/, int32_t /*tool*/) {}
  virtual void Operation5(int32_t /*tool*/) {}
  // The drop of tool index at mouse: false makes the set delete the tool. The default keeps it
  // where it is.
  virtual bool DropAt(Point /*mouse*/, int32_t /*index*/) { return true; }

  // The first tool whose hit rectangle holds mouse; -1 when none.
  int32_t HitTool(Point mouse) const;
  // A click at mouse: on no tool false. Otherwise the tool becomes current and a double click
  // goes to operation 5, a context click to operation 4; a plain press erases the tool, tells
  // operation 3, draws the set, follows the drag (CTool::TrackClick) and drops it (TrackDrop).
  bool HandleClick(Point mouse, bool context, bool doubleClick);
  // The drop of tool index at mouse: DropAt, and the tool deleted when it refuses.
  void TrackDrop(Point mouse, int32_t index);
  void DrawAll() const;
  // Deletes every tool (erased first while the erase flag is set); no current tool.
  void RemoveAll();
  // Deletes tool index and moves the later ones down; the current index follows its tool. An
  // index outside 0 .. count - 1 alerts ("CToolSet::DeleteTool ", "Index out of range!") and
  // changes nothing.
  virtual void DeleteTool(int32_t index) { RemoveTool(index); }

 protected:
  std::vector<CTool*>& tools() { return tools_; }
  const std::vector<CTool*>& tools() const { return tools_; }
  // The common part of slot 6: false (and the alert) when index is out of range.
  bool RemoveTool(int32_t index);

 private:
  int16_t window_;
  int32_t current_ = -1;
  std::vector<CTool*> tools_;
};
