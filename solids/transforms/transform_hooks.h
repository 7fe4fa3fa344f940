#pragma once
// What the transforms reach of the layers above and beside them. Every empty hook gives the
// neutral answer: no dimension is refreshed, no attribute callback runs, the part is no plain
// lathe part, nothing is duplicated, no window is refreshed, connections are not kept, and the
// all-workgroups flow runs nothing.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"

struct TransformHooks {
  // The dimensions of workgroup wg's annotation list that refer to ref are measured again.
  void (*refreshDimensionsOf)(int16_t wg, const GeoRef& ref) = nullptr;
  // The transform callbacks of the attribute definitions of ref's attributes, with the
  // transform code (0 translate, 1 rotate, 2 mirror, 3 scale and shrink, 4 force depth, 5 drag).
  void (*transformAttributes)(const GeoRef& ref, int32_t code, const trMatrix& matrix) = nullptr;
  // A lathe part without live tooling.
  bool (*plainLathe)() = nullptr;
  // The selection duplicated in place in the current workgroup, the duplicates becoming the
  // selection (solids duplicated too while the display bar's solid items 6 and 7 are on).
  void (*copySelectedToWorkgroup)() = nullptr;
  // The measurement display and the coordinate-system list window.
  void (*refreshMeasurement)() = nullptr;
  void (*refreshCSListWindow)() = nullptr;
  // Every pending event of the program's windows handled.
  void (*flushEvents)() = nullptr;
  // The selection list's keep-connections flag: a moved selection keeps its joins to geometry
  // that stays behind.
  bool (*keepConnections)() = nullptr;
  // The all-workgroups flow: after its confirmation, step runs once in every visible workgroup
  // (made current, its geometry selected) until one answers false; the whole flow is one undo
  // step. False when the user cancelled or a step answered false.
  bool (*allWorkgroups)(bool (*step)(void* arg), void* arg) = nullptr;
  // The construction point a line of construction kind 1 or 2 or a circle of tangent-side code
  // 5 to 8 keeps (x and y; z is 0), and a line's through-point: false, nothing kept.
  // The absolute moves (kinds 220 and 221), which live with their dialogs: the palette's radio
  // opens the dialog embedded beside it, and each copy of a run moves the selection by the
  // stored record (true when the move completed). Empty: no dialog opens and no copy moves.
  void (*openAbsoluteDialog)(int16_t kind) = nullptr;
  bool (*absoluteStep)(int16_t kind, bool replace, const uint8_t* record) = nullptr;
  // The same dialog standalone, with its own Apply (the edit of a recorded absolute move).
  void (*openAbsoluteStandalone)(int16_t kind) = nullptr;
  bool (*getConstructionPoint)(const GeoRef& ref, TPt3d* point) = nullptr;
  void (*setConstructionPoint)(const GeoRef& ref, const TPt3d& point) = nullptr;
  void (*setLineThroughPoint)(const GeoRef& line, const TPt3d& point) = nullptr;
};
void SetTransformHooks(const TransformHooks& hooks);
const TransformHooks& GetTransformHooks();

// Between entities and solids of every transform loop: at most every 20 ticks, while user stops
// are polled at all, the user is asked whether to stop. StartStopPolls sets the next poll time.
void StartStopPolls();
bool TransformStopAsked();
