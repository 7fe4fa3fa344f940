#pragma once
// Per-flow and per-work-piece state of the cut-part render beside the image tables: each flow's
// render slot (its tool body's profile cells and envelopes, last tool position, dirty screen
// rectangles), each work piece's stock box, view-space origin and render depth scale, and the
// conversions between part coordinates and a work piece's render space.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "tools/profiles/profile_cells.h"

struct ShapeRecord;

constexpr int32_t kRenderFlowSlots = 32;

struct RenderSlot {
  int16_t lastTool = 0;           // tool number of the current tool body, 0 none
  int32_t workPieceSlot = 0;      // work piece slot the body was built for
  int16_t toolCS = 0;             // the CS the body was built in
  PlacedCellList profiles;        // the tool's profile cell, then its holder's
  ShapeRecord* arcEnvelope = nullptr;
  ShapeRecord* wrapEnvelope = nullptr;
  ShapeRecord* lineEnvelope = nullptr;
  TPt3d lastToolPos{};            // render-space point of the latest stamp
  TPt3d toolOrigin{};             // drawing-CS point the tool mesh's tip was built at
  bool wrapMode = false;
  double wrapRadius = 0;
  bool rapidMark = false;
  bool colourOverride = false;   // a replay of earlier cuts: the slot is coloured as stock (mode 1)
  std::vector<Rect> rectList;     // screen rectangles still to be copied to the window
  Rect pendingRect{0, 0, 0, 0};
  bool hasPending = false;
  // The tool a run-through has not drawn yet (see SetToolDrawingDeferred): the stamp that would
  // have shown it, at render-space point deferredPos, of kind deferredKind into work piece
  // deferredWP with tool slot deferredToolSlot.
  bool deferredTool = false;
  TPt3d deferredPos{};
  int32_t deferredKind = 0;
  int32_t deferredWP = 0;
  int32_t deferredToolSlot = 0;
};
// Slots 0..63: flow slots and, at slot + 32, their spares (clamped).
RenderSlot& GetRenderSlot(int32_t slot);

struct RenderWPState {
  CBox3d stockBox;
  TPt3d stockOrigin{};
};
RenderWPState& RenderWP(int32_t wpSlot);  // 0..31 (clamped)
void ResetRenderSlots();

// The tool slot whose images are being built or stamped, -1 none: a memory shortage frees that
// slot's images.
void SetRenderBusySlot(int32_t slot);
int32_t GetRenderBusySlot();

// Tool display mode of the playback: 0 tools not drawn, 1 drawn, 2 drawn as ghosts.
int32_t GetToolDisplayMode();
void SetToolDisplayMode(int32_t mode);
// The machine-simulation module draws the simulation itself (a module is loaded, the geometry
// window is in its control mode and the module says so): the render then builds nothing.
bool IsMachSimRendering();

// What the render asks of the machine-simulation module, through the bridge the plug-in layer
// installs at start-up. Unset members answer as without a module: nothing is drawn by it, no
// state is ready, nothing is told.
struct MachSimRenderHooks {
  bool (*drawsGeomWindow)() = nullptr;           // SimDrawsGeomWindow
  // SimReset: 0 the render starts over, -2 it was marked out of date, 1 marked current.
  int32_t (*initRender)(int32_t mode) = nullptr;
  void (*setTargetFlags)(bool a, bool b) = nullptr;
  bool (*queryState)(int32_t n) = nullptr;       // SimQueryState
  void (*replayFromStart)(int32_t n) = nullptr;  // SimReplayFromStart
  void (*resumeAtStartOp)(int32_t n) = nullptr;  // SimResumeAtStartOp
  // The render mode of the render item (0 the cut-part render, 1 to 4 the simulation's).
  int32_t (*renderMode)() = nullptr;
  // The module's 4,042-byte display record (which: 0, or 1 for render mode 4): false, out
  // untouched, when no module holds one; and the store of a changed record.
  bool (*getDisplayPrefs)(int32_t which, void* record) = nullptr;
  void (*setDisplayPrefs)(int32_t which, const void* record) = nullptr;
};
void SetMachSimRenderHooks(const MachSimRenderHooks& hooks);
const MachSimRenderHooks& GetMachSimRenderHooks();

// Merges r into the slot's list: it grows the first entry it meets, and that entry swallows
// every further entry it then meets; a rectangle that meets none is appended. Empty rectangles
// are ignored.
void AddDirtyRect(int32_t flowSlot, const Rect& r);
void SetPendingToolRect(int32_t flowSlot, const Rect& r);
// The picture under the tool drawn at the last step comes back from the clean port (while the
// render is up to date), its screen depth is cleared and it goes to the window with the step.
// A tool whose drawing was deferred is forgotten instead: it never reached the picture.
void RestoreToolRect(int32_t flowSlot);
void RestoreToolRects();
// Forgets the pending and the deferred tools of every slot.
void ClearPendingRects();
void ClearRectLists();

// Through the current world-to-screen matrix keeping depth, minus the work piece's view-space
// origin, depth times its depth scale; returns the new z.
double ToRenderSpace(TPt3d& p, int32_t wpSlot);
// The inverse, with cs the drawing CS for the duration.
void FromRenderSpace(int32_t wpSlot, int16_t cs, TPt3d& p);
