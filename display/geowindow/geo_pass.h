#pragma once
// The drawing pass of the geometry window. Everything that draws into the window does so between
// BeginGeoUpdate and EndGeoUpdate: on the port path all drawing of a pass goes into the window's
// offscreen image, and the part of it that changed (the dirty rect, which the recording
// primitives extend) is copied to the window, progressively during long passes and once more at
// the end. Outside a pass, direct drawing on the window can be mirrored into the offscreen image
// (UseGeoOffscreen) so that the next copy does not wipe it out.
//
// The pass also carries the update clip, the ten draw-callback lists through which plug-ins and
// other subsystems add drawing, and the queue of entity labels drawn, decluttered, at its end.
#include "platform/quickdraw.h"

#include <cstdint>

void BeginGeoUpdate(bool full);
int32_t EndGeoUpdate();  // the new depth
int32_t GetGeoUpdateDepth();
// Called when a pass that closes has put its image on the window: the viewports above ask for
// the other viewports to be drawn again (null: nothing).
void SetGeoImageShownHook(void (*hook)());
void SetGeoUpdateDepth(int32_t depth);  // the idle repaint closes a pass left open under OpenGL

// Region in global coordinates, or null for the whole window. A region equal to the whole
// window is dropped.
void SetGeoUpdateClip(RgnHandle globalRegion);
RgnHandle GetGeoUpdateClip();
Rect GetGeoUpdateRect();

// Mirror port on (the offscreen port) or off; never while OpenGL is active. Returns whether
// OpenGL is active.
bool UseGeoOffscreen(bool on);
bool IsGeoOffscreenInUse();
GrafPtr GetGeoMirrorPort();
void SetGeoBufferValid(bool valid);
bool IsGeoBufferValid();
bool SetGeoProgressiveFlush(bool on);  // the previous value
bool IsGeoFullPass();

void AddGeoDirtyPoint(int16_t h, int16_t v);
void AddGeoDirtyRect(const Rect& r);
// The dirty rect and whether it holds a point (tests, diagnostics).
bool GetGeoDirtyRect(Rect* out);
void FlushGeoUpdateIfDue();
void FlushGeoDirtyRect();
void CopyGeoOffscreenToWindow(const Rect* rect, bool useVisible);
// The flush interval now (ticks).
uint32_t GetGeoFlushInterval();

// Called with every copy of the offscreen image to the window (tests, the viewport manager).
using GeoCopyObserver = void (*)(const Rect& copied);
void SetGeoCopyObserver(GeoCopyObserver observer);

// Draw-callback lists 0 to 9; a procedure takes a pointer to the list's parameter record and
// returns an int32 (only list 2 reads it).
constexpr int32_t kGeoDrawRows = 10;
using GeoDrawCallback = int32_t (*)(void* params);
void AddDrawCallback(int32_t list, GeoDrawCallback proc);
void RemoveDrawCallback(int32_t list, GeoDrawCallback proc);
void RunDrawCallbacks(int32_t list, void* params);
int32_t DrawCallbackCount(int32_t list);
// Whether the procedure is in that list (callers that add their overlay only once ask it).
bool HasDrawCallback(int32_t list, GeoDrawCallback proc);
// List 2 while items 6 and 7 of the display-options toolbar are on: the union of the boxes
// the procedures fill (six doubles: min x, y, z, max x, y, z); false when none contributed.
bool ComputeDrawCallbackExtents(double box[6]);
// True while draw callbacks run: the port layer dispatches no window events then.
bool IsInWinDialog();

void QueueGeoLabel(Point where, char character, int32_t number, int32_t kind);
// Draws the queue with declutter (one label per 16 x 16 cell, the first queued wins) and
// returns how many were drawn; empties it when clear is set.
int32_t DrawQueuedGeoLabels(bool clear);
void ClearGeoLabels();
int32_t GetQueuedGeoLabelCount();

void InvalidateGeoColorCache();
int32_t GetGeoColorCacheKey();
void SetGeoColorCacheKey(int32_t key);

// Overlay bits of the entity drawing (bit 4 the origin marker); set after a whole-window copy.
uint16_t GetGeoOverlayBits();
void SetGeoOverlayBits(uint16_t bits);

// Whether the background is white: the marker file "BACKWHITE" lies in the program folder
// (looked for once per run).
bool IsGeoWhiteBackground();
void ForgetGeoBackgroundMarker();  // tests: look again

// Everything back to the start state (part close, tests); the callback lists stay.
void ResetGeoPass();
