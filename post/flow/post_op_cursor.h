#pragma once
// The post's operation cursor: which operation the post program talks about, and the
// operation loop's advance through the current flow in posting order.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"

struct AxisStateRecord;

// The operation the post works on: the current flow's first operation outside the operation
// loop; inside it the previous operation for the loop kinds that talk about it (1 and 5), else
// the current one.
OpInstID GetPostCurOp();
// The same choice on the pair the running command addresses, whether or not the loop runs.
OpInstID GetPostAddressedOp();
// The next operation of the flow after start ({0, 1}: none); with skipUtility and the run's
// utility skip, lathe utility operations are passed over.
OpInstID GetNextOpNum(const OpInstID& start, bool skipUtility);
// Moves the loop to the next operation; false (current operation kept) at the end.
bool AdvanceCursorToNextOp(bool skipUtility);
// Before the first operation, then one advance.
bool RestartCursorOpLoop();
bool HasMoreOps();
// The operation-start work: running spindle values back to the programmed ones.
void BeginPostOp(bool advancing);
// Drops the toolpath iterator (kept inside a pass-1 feature loop) and leaves the second pass.
void ResetToolpathPass();
// Puts the cursor on the operation of a stepper state record, as its first instance, without a
// search: the operation left becomes the previous one, and the operation starts.
void PlaceCursorOnOp(const AxisStateRecord& rec);
// The cursor follows the feature loop onto the operation of the current feature (state 17)
// when that is another operation than the current one.
void FollowFeatureStateOp();
// The spindle of the current stepper state becomes the running spindle of the current
// operation's record: on a turning part for an operation in lathe mode 1 the part spindle (and
// its surface speed under constant surface speed), else the tool spindle.
void TakeStateSpindle();

// The operation progress (PostOpProgress, post/flow/post_flow_state.h). The flow loop's start
// turns it on with every flow's count at 0; the operation loop's start turns it on with the
// current flow's count at 0.
void StartFlowOpProgress();
void StartOpLoopProgress();
// A move of the cursor from the operation numbered left to the one numbered entered: while the
// progress is on and the two numbers differ, the current flow's count grows, and the posting
// form's bar shows the operations met so far plus 1 of the run's operations plus 1.
void StepPostOpProgress(int16_t left, int16_t entered);

// The flow summaries (-1: the current post flow; {0, 1} or -1 without one).
OpInstID GetFlowFirstOp(int32_t flow);
OpInstID GetFlowFirstToolOp(int32_t flow);
OpInstID GetFlowLastOp(int32_t flow);
OpInstID GetFlowLastToolOp(int32_t flow);
int32_t GetFlowFirstTool(int32_t flow);

// What the last advance left: tool, turret group, length offset and compensation offset.
struct PrevOpMemory {
  int32_t tool = 0, turretGroup = 0, tlOffset = 0, crcOffset = 0;
};
PrevOpMemory& PostPrevOpMemory();
OpInstID& PostLoopStartOp();
OpInstID& PostLastFoundOp();

// Fills the operation loop's entries of the flow hooks (`RestartOpLoop`, `AdvanceToNextOp`)
// with the two above.
void InstallPostOpCursorHooks();
