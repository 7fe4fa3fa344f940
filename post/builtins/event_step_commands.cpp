#include "post/builtins/event_step_commands.h"

#include "post/builtins/builtin_table.h"
#include "post/flow/post_step_states.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/run/event_jumps.h"

namespace {

void C_EventStep() { StepToNextElement(); }
void C_RaiseEvent() { JumpToNamedEvent(GetRequiredLiteral()); }
// The offset holds for the rest of the record; the post stands at the element it selects at once.
template <int32_t Offset>
void C_StepOffset() {
  SetStepOffset(Offset);
  EnterStepStateNow(GetCurStepStateID(false, true));
}
void C_EndRepeats() { JumpToRepeatEnd(); }
// The rest of the toolpath skipped: the walk stands on its "ToolpathEnd" (or at its end).
void C_SkipRestOfToolpath() { JumpToToolpathEnd(); }
void C_SetRepeatInfo() {
  OpenMathStack(RepeatInfoDestination{GetRequiredLiteralUpper()});
  PushPassthroughItem();
}

}  // namespace

void RegisterEventStepCommands() {
  SetCommandBuiltin(847, &C_SkipRestOfToolpath);
  SetCommandBuiltin(848, &C_EventStep);
  SetCommandBuiltin(849, &C_RaiseEvent);
  SetCommandBuiltin(850, &C_StepOffset<1>);
  SetCommandBuiltin(851, &C_StepOffset<-1>);
  SetCommandBuiltin(864, &C_EndRepeats);
  SetCommandBuiltin(865, &C_SetRepeatInfo);
}
