#pragma once
// The cut-part playback of mill parts: the render's own program iterator steps every machine
// flow, each flow's current feature is cut from its work piece's stock and the changed screen
// rectangles go to the window. Render mode, playing and the single steps live here too.
#include <cstdint>

#include "platform/vecmat.h"

class ProgItr;

struct RenderState {
  bool renderMode = false;
  bool playing = false;
  int32_t stepCount = 0;
  bool iteratorResetNeeded = true;
  bool flowStateResetNeeded = true;
  bool stockRebuildNeeded = true;
  bool programEnded = false;
};
RenderState& GetRenderState();
// The render's own program iterator (made on first use) and the current machine's flow count.
ProgItr* RenderIterator();
int32_t MachineFlowCount();

// Plays until the program ends, single steps are done or the memory recovery gives up; false
// when the machine does not fit the render (more than 32 flows: alert, render mode off).
bool RunPlayback(bool interactive, bool slowed, bool runThrough);
// The idle loop's turn of the render: a request of the window restarts it (2 also plays), and
// a due playback runs one slice of steps.
void RenderIdleStep();
// The position of the first flow that is neither finished nor holding a pending entry, else of
// the first unfinished flow, else flow 1's.
void GetCurrentRenderPos(struct FlowPos* out);
// Fast-forwards the render's iterator without drawing until some flow enters another operation
// or instance; the next playback draws from there. False at the end of the program.
bool SkipToNextOperation();
// Stock images of every shown work piece from their stock boxes, with depth scales over the
// stock and the reach of the work piece's operations.
void BuildRenderStock();
// Rebuilds or re-bases flow's tool body when its tool, work piece or CS changed; true when
// anything changed.
bool SetupFlowTool(ProgItr& itr, int32_t flow);
// The box the operation's cut may occupy in cs: its toolpath's box, lowered for depth cuts,
// widened by the tool's reach. False when the operation cannot be measured.
bool GetOpRenderBox(int16_t op, int16_t cs, CBox3d& box);
// Widens box by the render boxes of every operation of the work piece, in its base CS.
void GetWPOpsRenderBox(int32_t wp, CBox3d& box);
// Logs the stock volume of every work piece that has a stock image (for whoever checks a
// picture of the render).
void LogRenderStockVolumes();
// Frees the images, meshes and slot state of the render and empties its iterator (which holds
// the part's toolpaths open); the next playback rebuilds everything.
void DisposeRenderData();
// A LINE, LINE XYZABC or LINE XYZIJK becomes its RAPID twin, keeping its axis data; other
// features are left as they are.
void ToRapidTwin(class CFeature& f);
// True when SkipToStartOperation has a start operation to reach: the start operation is in
// force and the start latch set. The render's iterator is fast-forwarded without drawing until a
// flow stands in the start operation (an instance of it) or beyond; the latch is cleared. False
// when nothing was skipped or the program ended first.
bool SkipToStartOperation();
// The length of the tool that can touch the stock in the run of operations from the flow's
// current one on that keep its tool and work piece: the most, over them, of the stock top
// (in each operation's CS) less the lowest point of its render box, plus 5 pixels; 0 when the
// first cannot be measured.
double ToolClipHeight(ProgItr& itr, int32_t tool, int32_t flowSlot, int32_t wpSlot);
// True for an operation that exists (status 2).
bool IsRenderedOp(int16_t op);
// A feature that moves nothing (start and end within 0.0002 tolerances) after the tool first
// cut, and every feature of no motion kind; points and part moves never.
bool IsFeatureSkipped(const class CFeature& f, bool firstMove);
