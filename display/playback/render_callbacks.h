#pragma once
// What plug-ins see of the cut-part render: callbacks run at operation boundaries, after each
// step and when the playback starts, stops or goes out of date, and the render's answers about
// its iterator, the flows' features and tool positions, the stock volume and the material
// under a screen point.
#include <cstdint>

#include "pathdata/steppers/flow_pos.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

class CFeature;
class ProgItr;

// Kinds: 0 a flow enters an operation, 1 it leaves one (and every flow at the end of the
// program), 2 after every step, 3 the playback became active, 4 inactive, 5 the render was
// marked out of date.
// A callback gets the kind's data and its own position in the kind's list (from 0).
using RenderCallback = void (*)(void* data, int32_t position);
inline constexpr int32_t kRenderCallbackKinds = 6;
// Kinds 0 and 1: eight int32, the operation number first.
struct RenderOpEventData {
  int32_t words[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
// Kind 2: flow 1's tool position and axis; a callback that sets status 2 stops the playback.
#pragma pack(push, 1)
struct RenderStepData {
  TPt3d pos{};
  TPt3d axis{};
  int32_t status = 0;
};
#pragma pack(pop)
static_assert(sizeof(RenderStepData) == 52);

// False for a kind outside 0 to 5; a callback already in the list is not added again.
bool AddRenderCallback(int32_t kind, RenderCallback fn);
void RemoveRenderCallback(int32_t kind, RenderCallback fn);
bool HasRenderCallbacks(int32_t kind);
// Each callback of the kind in list order with (data, its position), callbacks added meanwhile
// too, with the dialog flag of the toolbox set around them. Nothing for an empty kind.
void RunRenderCallbacks(int32_t kind, void* data);
// The exported form: -1 for a kind outside 0 to 5, else RunRenderCallbacks and 0.
extern "C" int32_t qv_CallRenderCallBacks(int32_t kind, void* data);
// The toolbox's flag that a dialog has the events (set while the callbacks run); the program
// installs it.
void SetRenderDialogFlagHook(void (*set)(bool on));

// Kind 1 with previous's operation when the flow leaves it (or another instance), kind 0 with
// current's when it enters one.
void NotifyFlowOpChange(const FlowPos& previous, const FlowPos& current);
bool IsPositionInOperation(const FlowPos& p);
// Kind 3 when the playback became active (render mode on and a playback due), kind 4 when it
// stopped being so; nothing while it stays as it was.
void NotifyPlayState();

ProgItr* GetRenderProgIterator();
// The end of the flow's current step (0 to 1); 1 when the flow is not active.
double GetRenderFeatParam(int32_t flow);
// The flow's current feature type with the rapid twins in rapid positioning; 11 without one.
int32_t GetRenderFeatType(int32_t flow);
bool GetRenderFlowState(int32_t flow, FlowPos& out);
// The flow's tool position and axis in the base CS of its operation's work piece; false for a
// finished flow, no operation or a lathe utility operation.
bool GetRenderFlowPos(int32_t flow, TPt3d* pos, TPt3d* axis);
double GetRenderVolume(int32_t wpSlot);
// The material boundaries under a screen point, up to count: in cs when cs is not 0 (part
// coordinates), otherwise screen pixels with the depth in view units times the view scale.
int32_t GetRenderPos(Point pt, int32_t count, TPt3d* out, int32_t* outCount, int16_t cs);
// The positioning moves around operations are drawn (always on a mill part).
bool ParkMovesShown(bool check);
// A feature the render leaves out: its operation not rendered or its work piece hidden, or a
// move around an operation of a kind the flags leave out (XYZABC moves, non-feed moves, hidden
// park moves).
bool ShouldSkipFeature(const CFeature& f, const FlowPos& pos, bool skipAxisMoves,
                       bool skipNonFeedMoves, bool checkPark);
// Whether a plug-in's iterator should skip the flow's current feature (flags bits 0-2 the
// skip rules); the answer goes to *state for a rendered operation.
bool RenderSkipFeature(ProgItr& itr, int32_t flow, int32_t flags, bool* state);
