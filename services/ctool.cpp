#include "services/ctool.h"

#include "services/alerts.h"

namespace {
CToolDrawHooks gHooks;
bool gEraseOnDelete = true;
}  // namespace

void SetCToolDrawHooks(const CToolDrawHooks& hooks) { gHooks = hooks; }
void SetCToolEraseFlag(bool on) { gEraseOnDelete = on; }
bool GetCToolEraseFlag() { return gEraseOnDelete; }

bool CTool::TrackDrag(const TPt3d& point) {
  if (point.x == offset_.x && point.y == offset_.y && point.z == offset_.z) return false;
  offset_ = point;
  return true;
}

void CTool::Draw() const {
  if (gHooks.draw) gHooks.draw(*this);
}

void CTool::Erase() const {
  if (gHooks.erase) gHooks.erase(*this);
}

CToolSet::CToolSet(const CToolSet& other) : window_(other.window_), current_(other.current_) {
  tools_.reserve(other.tools_.size());
  for (const CTool* t : other.tools_) tools_.push_back(t->Clone());
}

CToolSet::~CToolSet() {
  for (CTool* t : tools_) {
    if (gEraseOnDelete) t->Erase();
    delete t;
  }
}

int32_t CToolSet::Append(CTool* tool) {
  if (tool) tools_.push_back(tool);
  return Count();
}

CTool* CToolSet::GetTool(int32_t index) const {
  return index >= 0 && index < Count() ? tools_[size_t(index)] : nullptr;
}

void CToolSet::Step(int32_t delta) {
  if (tools_.empty()) {
    current_ = -1;
    return;
  }
  const int32_t n = Count();
  current_ = ((current_ < 0 ? 0 : current_ + delta) % n + n) % n;
}

bool CToolSet::RemoveTool(int32_t index) {
  // A negative index is refused as well: it would reach before the first tool.
  if (index < 0 || index >= Count()) {
    OK_Alert("CToolSet::DeleteTool ", "Index out of range!");
    return false;
  }
  CTool* t = tools_[size_t(index)];
  if (gEraseOnDelete) t->Erase();
  delete t;
  tools_.erase(tools_.begin() + index);
  if (tools_.empty()) return true;  // the current index stays as it was
  if (index < current_) --current_;
  else if (index == current_ && current_ >= Count()) current_ = Count() - 1;
  return true;
}
