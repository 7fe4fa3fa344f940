// PLACEHOLDER until the window classes' own work lands.
#include "toolkit/wind/cwind.h"

#include "toolkit/table/window_table.h"

namespace {
CWind* gTracking = nullptr;
}
void SetTrackingWindow(CWind* w) { gTracking = w; }
CWind* GetTrackingWindow() { return gTracking; }
CWind* WindowObjectOf(int16_t n) {
  WindowSlotRec* s = WindowSlotOf(n);
  return s ? static_cast<CWind*>(s->ownerObject) : nullptr;
}

CWind::CWind(int16_t resId_, int16_t number, bool, bool) : resId(resId_), windowNumber(number) {}
CWind::CWind(NoOpen, int16_t resId_, int16_t number) : resId(resId_), windowNumber(number) {
  scrollBarWidth = 0;
}
CWind::~CWind() = default;
void CWind::Drag(Point) {}
void CWind::Show() {}
void CWind::Update() {}
bool CWind::Click(EventRecord&) { return false; }
bool CWind::Key(char, EventRecord&) { return false; }
void CWind::DrawContent(bool) {}
void CWind::InvalidateAll() {}
void CWind::Zoom(int16_t, Point) {}
void CWind::Grow(EventRecord&) {}
void CWind::Refresh() {}
void CWind::SetTitle(const char*) {}
int CWind::CanClose() { return 1; }
void CWind::Scroll(int16_t, int16_t, bool) {}
Point CWind::GetOrigin() const {
  return Point{int16_t(vScrollOffset + vBaseOffset), int16_t(hScrollOffset + hBaseOffset)};
}
int16_t CWind::PageSize(bool) const { return 0; }
int16_t CWind::ContentExtent(bool) const { return 0; }
