#include "post/run/post_run_services.h"
#include "post/run/post_prefs.h"

#include <string>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "post/definition/post_convert.h"
#include "post/definition/post_loader.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_hole_cycle.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_saved_steps.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_tool_list.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_val.h"
#include "post/output/output_mode.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_objects.h"
#include "post/run/post_texts.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

using namespace Korvanex::PostEngine;

std::string post_file_name;

namespace {

PostIteratorHooks& Hooks() {
  static PostIteratorHooks hooks;
  return hooks;
}

std::shared_ptr<const PostProcessor>& DefinitionForRun() {
  static std::shared_ptr<const PostProcessor> def;
  return def;
}

std::shared_ptr<const Korvanex::Posting::PostProcessor>& ModelForRun() {
  static std::shared_ptr<const Korvanex::Posting::PostProcessor> model;
  return model;
}


}  // namespace

void SetPostIteratorHooks(const PostIteratorHooks& hooks) { Hooks() = hooks; }
const PostIteratorHooks& GetPostIteratorHooks() { return Hooks(); }

void SetPostDefinitionForRun(std::shared_ptr<const PostProcessor> def) {
  DefinitionForRun() = std::move(def);
  ModelForRun().reset();
}

void SetPostModelForRun(std::shared_ptr<const Korvanex::Posting::PostProcessor> model) {
  ModelForRun() = std::move(model);
  DefinitionForRun().reset();
}

namespace {
// What a run loaded and set up goes; the loading of a new run starts from here as well.
void ReleasePostRunState();
}  // namespace

int32_t InitGlobalVars() {
  ReleasePostRunState();
  PostSkippedOps().clear();
  SetPostSelectedOpsSource([] { return PostSettings && PostSettings->SelectedOps; });
  post_file_name = PostSettings ? PostSettings->PostProcessorFile.Name : std::string();
  if (ModelForRun()) {
    CopyPostForm(*ModelForRun());
  } else if (DefinitionForRun()) {
    // A copy: the run may add segments (a call of a missing one) to its definition.
    PostFormPtr() = std::make_shared<PostProcessor>(*DefinitionForRun());
  } else {
    // Settings that are not valid give an empty path, which no reader opens.
    LoadPostProcessor(PostSettings ? PostSettings->PostProcessorFile.FullName : std::string());
  }
  SetUpAfterLoading();
  return 1;
}

void DeInitGlobalVars() {
  // The run's end, whatever ended it, fills the posting form's bar.
  SetPostProgressBar(100, 100);
  ReleasePostRunState();
}

namespace {
void ReleasePostRunState() {
  // The emulations' callbacks go with the run.
  TearDownTMSEmulation();
  TearDown5ASEmulation();
  // The axis output model and the post's tree go before the definition they were built from.
  ResetPostAxisOutputState();
  PostKinematicTree().SetRoot(nullptr);
  ClearPresetShifts();
  ClearCallStack();
  ClearLoopStack();
  ClearStepStates();
  // The run's iterators hold paths of the part: they go with the run.
  ClearToolpathIteratorState();
  ClearHoleCycle();
  ClearPostTexts();
  ReleasePostIterators();
  // The operation pair was the walk of those iterators: a later run starts before any operation.
  PostLeavingOp() = OpInstID{};
  PostEnteringOp() = OpInstID{};
  ClearSavedSteps();
  ClearPostToolList();
  UnloadPostProcessor();
}
}  // namespace

PostCommentPrefs LoadCommentPrefs() {
  // The user's posting preferences, made with their factory values when missing.
  PostCommentPrefs p{};
  GetPostProcessDefault(p.flags);
  return p;
}

namespace {
void (*gForceMPFullUpHandler)() = nullptr;
}
void SetForceMPFullUpHandler(void (*handler)()) { gForceMPFullUpHandler = handler; }
void ForceMPFullUp() {
  if (gForceMPFullUpHandler) gForceMPFullUpHandler();
}
std::vector<SyncedNextOp> SyncedOpsWithNextSpindleOp(int16_t op, int32_t inst) {
  std::vector<SyncedNextOp> out;
  // The sync at the operation's end (slot 0, else 1); the replay kept who meets there.
  const int32_t id = op > 0 ? GetOpSync(op, 8) : 0;
  std::vector<int32_t> ops;
  if (id <= 0 || !GetPostSyncOps(id, 0, ops)) return out;
  for (int32_t syncedOp : ops) {
    if (syncedOp <= 0) continue;  // a flow's end
    const int16_t o = int16_t(syncedOp);
    // The instance of that operation in its flow: the effective one for the operation itself,
    // else the first the post meets.
    OpInstID instance{o, 1};
    const trPostOperation* rec = nullptr;
    if (o == op) {
      instance.inst = inst;
    } else {
      for (const OpInstID& i : GetFlowOpList(GetOpFlow(o)))
        if (i.op == o) {
          instance = i;
          break;
        }
    }
    rec = FindPostOpRecord(instance);
    SyncedNextOp s;
    s.flow = rec ? rec->flow : GetOpFlow(o);
    OpInstID next{-1, 1};
    s.found = GetNextOpInFlowWithSpindleControl(instance, next);
    if (s.found) {
      s.nextOp = next.op;
      s.nextInst = next.inst;
      GetPostOpTimes(next, &s.time, nullptr);
    }
    out.push_back(s);
  }
  return out;
}
int32_t PostOpToolGroup(int16_t op, int32_t inst) {
  const trPostOperation* rec = FindPostOpRecord(OpInstID{op, inst});
  return rec ? rec->turretGroup : 0;
}
int32_t PostOpLatheSpindle(int16_t op, int32_t inst) {
  const trPostOperation* rec = FindPostOpRecord(OpInstID{op, inst});
  return rec ? rec->workpiece : 0;
}
bool AxisOutputLabelOf(const std::string& axis, std::string& label) {
  const PostAxisOutputPtr out = FindAxisOutputByName(axis);
  if (!out) return false;
  label = out->labels.feed;
  return true;
}
bool qv_IsOp5AxisDrill(int16_t) { return false; }
namespace {
CustomDrillCycleHooks& CdcHooks() {
  static CustomDrillCycleHooks hooks;
  return hooks;
}
}  // namespace
void SetCustomDrillCycleHooks(const CustomDrillCycleHooks& hooks) { CdcHooks() = hooks; }
bool qv_cdc_GetOpCustomDrillCycleMacroName(int16_t op, std::string& name) {
  return CdcHooks().macroName && CdcHooks().macroName(op, name);
}
bool qv_cdc_GetCustomDrillCycleStreamName(const std::string& macro, std::string& stream) {
  return CdcHooks().streamName && CdcHooks().streamName(macro, stream);
}
bool qv_cdc_CreateCustomDrillCycleDataDescriptor(const std::string& stream) {
  return CdcHooks().createDataDescriptor && CdcHooks().createDataDescriptor(stream);
}
bool StepperFeedsPerRevolution(int32_t) { return false; }


bool ExpOpsInUse() { return ExpOpsSwappedIn(); }
