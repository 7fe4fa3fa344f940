#include "post/run/post_mode_queries.h"

#include "document/op_link_queries.h"
#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_prog_itr.h"

using Korvanex::PostEngine::FormInfoFields;
using Korvanex::PostEngine::PostFormPtr;

namespace {
const FormInfoFields* Form() {
  const auto& def = PostFormPtr();
  return def ? &def->formInfo : nullptr;
}
}  // namespace

bool SteppingDrillsInForce() {
  const auto& def = PostFormPtr();
  return StepLoopsInForce() || (def && (def->formInfo.useStepLoops || def->drillingInfo.stepperStyleDrills));
}
bool UseOldMillXZPlane() {
  const FormInfoFields* f = Form();
  return !StepLoopsInForce() && f && f->oldStyleMillOpXZPlane;
}
bool UseLegacyModeCommands() {
  const FormInfoFields* f = Form();
  return !StepLoopsInForce() && f && f->useLegacyModeCommands;
}
bool IsLegacyLooperPost() {
  const FormInfoFields* f = Form();
  return f && f->legacyLooperPost;
}
bool SupportsArcThreading() {
  const FormInfoFields* f = Form();
  return f && f->supportArcThreading;
}
bool SupportsWrappedArcs() {
  const FormInfoFields* f = Form();
  return f && f->supportWrappedArcs;
}
double MaxABCAngle() {
  const FormInfoFields* f = Form();
  return f ? f->maxABCAngle : 0.0;
}
bool NeedsTurningABCArcs() {
  const int16_t op = CurGlobalOp().op;
  if (!OpPathHasIJK(op)) return true;
  const FormInfoFields* f = Form();
  return IsPostableLatheOp(op) && f && f->supportTurningABCArcs;
}
bool OpHasPatternPath(int16_t op) {
  if (op <= 0) return false;
  CPath path;
  if (!path.open(kOpPathPatternSource, GetOpDataIndex(op))) return false;
  path.close();
  return true;
}

void ForceStepLoops() { forceUseStepLoops = true; }
void ReleaseStepLoops() { forceUseStepLoops = false; }
bool ForcedStepLoops() { return forceUseStepLoops; }

void InstallPostResetModeHooks() {
  PostResetModeHooks hooks;
  hooks.eventsOrStepping = &EventsOrSteppingInForce;
  hooks.legacyLooper = &IsLegacyLooperPost;
  SetPostResetModeHooks(hooks);
}
