#include "services/ctool.h"

#include "services/alerts.h"

#include "platform/events.h"

namespace {
CToolDrawHooks gHooks;
bool gEraseOnDelete = true;
ScriptMouseHooks gScript;
}  // namespace

void SetScriptMouseHooks(const ScriptMouseHooks& hooks) { gScript = hooks; }

bool ScriptIsPlaying() { return gScript.playing && gScript.playing() && gScript.stillDown; }

bool ScriptStillDown(Point* mouse) {
  if (ScriptIsPlaying()) return gScript.stillDown(mouse);
  const bool down = StillDown();
  if (mouse) GetMouse(mouse);
  return down;
}

bool CTool::ScreenPoint(Point* out) const {
  return gHooks.toScreen != nullptr && gHooks.toScreen(Position(), out);
}

bool CTool::Hit(Point mouse) const {
  Point p{};
  if (!ScreenPoint(&p)) return false;
  return mouse.h >= p.h - 8 && mouse.h <= p.h + 8 && mouse.v >= p.v - 8 && mouse.v <= p.v + 8;
}

Point CTool::TrackClick(Point start) {
  Point self{};
  if (ScreenPoint(&self)) grab_ = Point{int16_t(start.v - self.v), int16_t(start.h - self.h)};
  else grab_ = Point{0, 0};
  Point last = start, mouse = start;
  while (ScriptStillDown(&mouse)) {
    if (mouse.h == last.h && mouse.v == last.v) continue;
    last = mouse;
    FollowMouse(Point{int16_t(mouse.v - grab_.v), int16_t(mouse.h - grab_.h)});
  }
  // The button came up at a point the loop may not have seen; a script gave its last one.
  if (!ScriptIsPlaying()) GetMouse(&mouse);
  return mouse;
}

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

int32_t CToolSet::HitTool(Point mouse) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (tools_[size_t(i)]->Hit(mouse)) return i;
  return -1;
}

bool CToolSet::HandleClick(Point mouse, bool context, bool doubleClick) {
  const int32_t i = HitTool(mouse);
  if (i < 0) return false;
  current_ = i;
  if (doubleClick) {
    Operation5(i);
    return true;
  }
  if (context) {
    Operation4(mouse, i);
    return true;
  }
  tools_[size_t(i)]->Erase();
  Operation3(i);
  DrawAll();
  const Point drop = tools_[size_t(i)]->TrackClick(mouse);
  TrackDrop(drop, i);
  return true;
}

void CToolSet::TrackDrop(Point mouse, int32_t index) {
  if (GetTool(index) == nullptr) return;
  if (!DropAt(mouse, index)) DeleteTool(index);
}

void CToolSet::DrawAll() const {
  for (const CTool* t : tools_) t->Draw();
}

void CToolSet::RemoveAll() {
  for (CTool* t : tools_) {
    if (gEraseOnDelete) t->Erase();
    delete t;
  }
  tools_.clear();
  current_ = -1;
}
