#include "post/flow/post_flow_state.h"

#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/home_booleans.h"
#include "post/interp/post_frames.h"
#include "post/run/program_setup.h"
#include "post/flow/repeat_data.h"

bool PostOpActive = false;
bool PostOpDone = false;
bool PostLoopFinished = false;
int32_t PostLoopKind = 0;
bool PostLoopEnded = false;
bool PostCRCReverse = false;

namespace {

// Constant-initialised: the loop jump at every feature reads it without a first-use test, and
// it outlives every object set up at run time that might still clear it on the way out.
constinit std::vector<int32_t> gLoopStack;
std::vector<int32_t>& LoopStack() { return gLoopStack; }

}  // namespace

int32_t& PostCurrentWorkpiece() {
  static int32_t workpiece = -1;
  return workpiece;
}

PostOpProgressState& PostOpProgress() {
  static PostOpProgressState progress;
  return progress;
}

PostOpInstance& CurGlobalOp() { return BuiltinState().iGlobalOp.first; }
PostOpInstance& PrevGlobalOp() { return BuiltinState().iGlobalOp.second; }
PostOpInstance& CurWhichOp() { return BuiltinState().iWhichOp.first; }
PostOpInstance& PrevWhichOp() { return BuiltinState().iWhichOp.second; }

int32_t SyncNumberFor(int32_t index) {
  if (index <= 0) return 0;
  const PostRunValues& run = PostRun();
  const int64_t start = run.syncStart;
  const int64_t end = run.syncEnd;
  int64_t d = static_cast<int64_t>(index - 1) * run.syncIncrement;
  if (end > 0 && end > start) {
    const int64_t span = end - start;
    if (d > span) {
      // A remainder of 0 stands for a full span: d lands on the last number, not before the
      // first.
      const int64_t r = d % span;
      d = (r == 0 ? span : r) - 1;
    }
  }
  return static_cast<int32_t>(start + d);
}

void PushLoopStart() {
  PostProgFunction* frame = GetCurFrame();
  if (!frame) return;
  LoopStack().push_back(frame->recordIndex);
  PostLoopEnded = false;
}

void JumpToLoopStart() {
  if (gLoopStack.empty()) return;
  if (PostProgFunction* frame = GetCurFrame()) SetFrameRecord(frame, gLoopStack.back());
}

void PopLoopStart() {
  if (!LoopStack().empty()) LoopStack().pop_back();
  PostLoopEnded = false;
}

int32_t LoopStackDepth() { return static_cast<int32_t>(LoopStack().size()); }
void ClearLoopStack() { LoopStack().clear(); }

void ResetPostFlowState() {
  PostOpActive = false;
  PostOpDone = false;
  PostLoopFinished = false;
  PostLoopKind = 0;
  PostLoopEnded = false;
  PostCRCReverse = false;
  PostCurrentWorkpiece() = -1;
  PostOpProgress() = PostOpProgressState{};
  LoopStack().clear();
  ClearRepeats();
  ResetHomeBooleanState();
}
