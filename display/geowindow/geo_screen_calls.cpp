#include "display/geowindow/geo_screen_calls.h"

#include <bit>

#include "display/geowindow/geo_ports.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_matrices.h"

namespace {

ScreenCalls* gRecording = nullptr;
size_t gCallsAtFlush = 0;  // the calls recorded when the last check was
int16_t gLastCS = 0;       // the display CS the last kDisplayCS call made current

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

void BeginScreenRecording(ScreenCalls* into) {
  gRecording = into;
  gCallsAtFlush = 0;
  gLastCS = 0;
  if (!into) return;
  into->calls.clear();
  into->viewCount = 0;
  into->kept = false;
  into->scaleBits = std::bit_cast<uint64_t>(ViewScale());
  into->port = GetGeoPortRect();
  if (IsGLActive()) gRecording = nullptr;
}

ScreenCalls* ScreenRecording() { return gRecording; }

void SpoilScreenRecording() {
  if (gRecording) gRecording->calls.clear();
  gRecording = nullptr;
}

void EndScreenRecording() {
  ScreenCalls* r = gRecording;
  gRecording = nullptr;
  if (!r) return;
  // The key taken at the start must still hold, and each CS's matrix be the one its calls were
  // projected with: what drew the run changed nothing of it.
  bool holds = ScreenCallsKeyHolds(*r);
  if (holds && r->viewCount > 0) {
    const int16_t last = GetDisplayCS();
    for (int32_t i = 0; i < r->viewCount && holds; ++i) {
      if (r->views[i].cs != last) continue;  // only the current CS is asked: asking builds
      holds = CurrentViewMatrixSerial() == r->views[i].serial;
    }
  }
  if (!holds) {
    r->calls.clear();
    return;
  }
  r->calls.shrink_to_fit();
  r->kept = true;
}

void RecordScreenCall(const ScreenCall& call) {
  if (gRecording) gRecording->calls.push_back(call);
}

void RecordScreenDisplayCS(int16_t cs) {
  ScreenCalls* r = gRecording;
  if (!r) return;
  const uint64_t serial = CurrentViewMatrixSerial();
  for (int32_t i = 0; i < r->viewCount; ++i) {
    if (r->views[i].cs != cs) continue;
    // Built again within the run: its calls stand for two matrices.
    if (r->views[i].serial != serial) {
      SpoilScreenRecording();
      return;
    }
    // Nothing the kept drawings do changes the display CS: made current again, it stays.
    if (cs != gLastCS) {
      ScreenCall c;
      c.kind = ScreenCall::kDisplayCS;
      c.cs = cs;
      r->calls.push_back(c);
      gLastCS = cs;
    }
    return;
  }
  if (r->viewCount == ScreenCalls::kMaxViews) {
    SpoilScreenRecording();
    return;
  }
  r->views[r->viewCount++] = ScreenCalls::View{cs, serial};
  ScreenCall c;
  c.kind = ScreenCall::kDisplayCS;
  c.cs = cs;
  r->calls.push_back(c);
  gLastCS = cs;
}

void RecordScreenFlush() {
  ScreenCalls* r = gRecording;
  if (!r) return;
  if (r->calls.size() > gCallsAtFlush && !r->calls.back().flush) {
    r->calls.back().flush = 1;
  } else {
    ScreenCall c;
    c.flush = 1;
    r->calls.push_back(c);
  }
  gCallsAtFlush = r->calls.size();
}

bool ScreenCallsKeyHolds(const ScreenCalls& calls) {
  return std::bit_cast<uint64_t>(ViewScale()) == calls.scaleBits && SameRect(GetGeoPortRect(), calls.port) &&
         !IsGLActive();
}
