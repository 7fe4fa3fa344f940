#pragma once
// Repaint and invalidation of the geometry window. The rest of the program never draws the
// window after a change: it invalidates (RefreshGeoWindow, InvalGeoEntity, InvalWindowRect) and
// the update event or the idle loop repaints with RedrawGeoWindow, which first tries to copy the
// offscreen image (RepaintGeoFromImage) and draws everything only when that is not valid.
#include "geometry/georef.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

void RedrawGeoWindow(int16_t window, bool drawEverything, bool keepCursor);
bool RepaintGeoFromImage(int16_t window, const Rect* rect);
void RefreshGeoWindow(bool keepImage, const Rect* rect);
void RefreshGeoWindowIfPartOpen();
void InvalWindowRect(int16_t window, const Rect* rect);
void ValidWindowRect(int16_t window, const Rect* rect);
void InvalGeoEntity(const GeoRef& ref);
void InvalGeoBox(const CBox3d& box, int16_t cs, int16_t margin);
void IdleGeoRepaint();
// The permission RedrawGeoWindow asks before it draws (plug-ins switch it off around a run of
// edits); stores it and returns the previous value.
bool SetRedrawAllowed(bool allowed);
bool IsWholeGeoWindowInvalid();
// How many full repaints ran (tests and diagnostics: a repaint from the image does not count).
int32_t GetFullGeoRepaintCount();

// Background drawing of the current workgroup from the idle loop: lines (or circles first for a
// circle), the other kind, curves, points, the work-piece outlines, then idle. Each call draws
// until the user has an event pending (polled at most every 20 ticks) and the next call
// continues with the entity after the last one drawn.
void StartBackgroundDraw(const GeoRef& ref);
void RunBackgroundDraw();
void ResetBackgroundDraw();
void SetBackgroundDrawDeadline();
int32_t GetBackgroundDrawState();  // 0 idle, 1 lines, 2 circles, 3 curves, 4 points, 6 outlines, 7 finish
int32_t GetBackgroundDrawCounter();
// The current workgroup's entities drawn directly on the window (no pass).
void RedrawGeometryOnly(bool frontBuffer);

void SetRenderCurrent(bool current, int32_t op, bool notify);
void ClearRenderCurrent();
bool IsRenderCurrent();
void NoteGeoViewChanged();
int32_t GetGeoWindowControlMode(bool onlyWhenActive);
int32_t SetGeoWindowControlMode(int32_t mode);
int32_t SetUserInterruptEnabled(int32_t on);

// True while the window is shown (in the viewport layout, when one is set) and either the
// cut-part render mode or a window control mode is on: the window then shows the render ports.
// Render mode and the render's state machine are the playback controller's (IsRenderMode,
// NotifyRenderState, display/playback/playback_control.h).
bool IsGeoWindowRendering();
bool IsRenderMode();
void NotifyRenderState(int32_t event);
// Whether the viewport layout shows the geometry window; without a hook it is shown.
void SetGeoWindowShownHook(bool (*hook)());
// The view the render is drawn in: the fast repaint copies the render only while it holds.
void RememberRenderView();

// Redraws the window into `port` (null: the offscreen image itself); with capture the pass draws
// only the background (no workgroups, toolpaths or markers).
void CaptureGeoImage(GrafPtr port, bool overlaysOff, bool capture);

bool IsGeoGradientBackground();
bool DrawGradientBackground(const Rect& rect);

// What the full repaint draws after the workgroups, filled by the layers that own it (toolpaths
// of the display cache). Null: nothing.
void SetDrawToolpathsHook(void (*hook)());
// The workgroups' "repaint happened" notice (null: nothing).
void SetGeoRepaintNoticeHook(void (*hook)());
// Whether a part is open: without one the window is never drawn.
void SetGeoPartOpenHook(bool (*hook)());
// What the hook answers (false without one).
bool IsGeoPartOpen();

void ResetGeoRepaint();
