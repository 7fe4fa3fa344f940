#pragma once
// Graphics-window interaction tools and their sets: small pictures placed on a window (utility
// tools on a toolpath are the first kind) that can be picked, dragged and stepped through. This
// is the record side; kinds derive from CTool and CToolSet and override the numbered operations.
// Headless: drawing and erasing go through hooks the window layer installs, and do nothing
// without them.
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/vecmat.h"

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
};

// What the window layer draws; empty hooks draw nothing.
struct CToolDrawHooks {
  void (*draw)(const CTool& tool) = nullptr;
  void (*erase)(const CTool& tool) = nullptr;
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
  // is refused), 1 select, 2 step, 3 to 5 nothing, 6 deleting a tool.
  virtual bool DropCheck(int16_t window, bool inPalette) const {
    return !inPalette && window != window_;
  }
  virtual void Select(int32_t index) { current_ = (index >= 0 && index < Count()) ? index : -1; }
  virtual void Step(int32_t delta);
  virtual void Operation3() {}
  virtual void Operation4() {}
  virtual void Operation5() {}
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
