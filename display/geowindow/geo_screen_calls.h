#pragma once
// The screen-space drawing calls of a run of lines, circles and arcs drawn natively on the
// geometry window's ports, kept so that a redraw in the same view makes the same calls without
// projecting or deciding anything again. Every input of those decisions is part of the key: the
// view matrix of each display CS the run draws in (by its build serial), the view scale, the
// port rectangle and OpenGL being off. The calls themselves draw with the ports' pens, colours and
// clips as they stand when replayed, so a new colour or a new clip needs no new recording.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

struct ScreenCall {
  enum Kind : uint8_t {
    kNone,        // nothing drawn (only the progressive copy's check may follow)
    kDisplayCS,   // the display CS made current for the port
    kLine,        // a segment from a to b on both ports
    kOval,        // the oval frame of r
    kArc,         // the arc of oval r from a to b, counter-clockwise when ccw
    kPixelLine,   // an arc within one pixel drawn as the line from a to b
  };
  uint8_t kind = kNone;
  uint8_t flush = 0;  // the progressive copy's check follows the call
  uint8_t ccw = 0;
  int16_t cs = 0;
  Rect r{};
  Point a{}, b{};
};

struct ScreenCalls {
  static constexpr int kMaxViews = 4;
  struct View {
    int16_t cs = 0;
    uint64_t serial = 0;
  };
  std::vector<ScreenCall> calls;
  View views[kMaxViews];
  int32_t viewCount = 0;
  uint64_t scaleBits = 0;
  Rect port{};
  bool kept = false;  // a complete recording whose key was taken
};

// Starts recording into `into` (emptied; null stops). While a recording runs the native line,
// oval and arc drawings append their calls; anything else drawn spoils it.
void BeginScreenRecording(ScreenCalls* into);
// The recording running, null when none (or it was spoiled).
ScreenCalls* ScreenRecording();
// A drawing that is not kept as calls ran: the recording cannot stand for the run.
void SpoilScreenRecording();
// The recording's end: kept when nothing spoiled it and its key still holds.
void EndScreenRecording();
void RecordScreenCall(const ScreenCall& call);
// The display CS made current (after it was), with the view matrix it projects with.
void RecordScreenDisplayCS(int16_t cs);
// The progressive copy's check, after the last call recorded.
void RecordScreenFlush();
// Whether the recording's key holds now: the view scale, the port and OpenGL as recorded. The
// view matrices are checked by the caller, each after making its CS current.
bool ScreenCallsKeyHolds(const ScreenCalls& calls);
// Draws one kept line, oval, arc or pixel line as it was drawn when recorded.
void ReplayScreenCall(const ScreenCall& call);
