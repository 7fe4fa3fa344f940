/*
 * Answers a post program's numbered requests for feeds, spindle speeds, dwells and times; a table
 * at the end ties each number id to a function that pushes one numeric result. Feeds of the
 * current move pick a stepper state, enter it, compute there, and go through one shared push that
 * handles unusable values. The functions are linked by run state: the spindle speed number stores
 * the posting speed that the tap feed and the feed per spindle turn later divide or multiply by,
 * so order in the post matters. The rapid rate likewise updates the modal feed.
 */
#include "post/builtins/feed_numbers.h"

#include <cmath>
#include <set>
#include <string>

#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_queries.h"
#include "post/flow/post_step_states.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/custom_op_registries.h"
#include "services/log.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/kinds/hole_tools.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int32_t kDwellMove = 24;  // a feature of this type is a dwell

double Units() { return PostRun().unitFactor; }
OpInstID WhichId() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }
int32_t CurrentFeedType() { return GetOutputFeedRateType(); }

// A feed number whose divisor is 0 (a feed per revolution at spindle speed 0, an inverse feed
// of a feed of 0) would print an infinite value: inside an expression it counts as 0, written
// into the NC line it is the feed word's post error.
void PushFeedNumber(double value, bool zeroDivisor) {
  // The finiteness test also covers callers that pass false: an infinite or NaN result takes the
  // same path as a zero divisor.
  if (!zeroDivisor && std::isfinite(value)) {
    PushNumericConstant(value);
    return;
  }
  if (!IsNumberExprOpen())
    ThrowPostException("Feed rate per revolution with spindle speed 0 in operation " +
                       std::to_string(CurGlobalOp().op));
  PushNumericConstant(0.0);
}

// The type to compute in and the type to report in are separate because they can differ: number
// 268 computes in machine space but finishes the value as a part-space feed.
double FinishedFeed(int32_t state, int32_t computeType, int32_t finishType) {
  return ReportedFeed(ComputeOutputFeed(state, computeType), finishType);
}

void N_Feed() {
  const int32_t state = FeedStepState(false);
  EnterStepState(state);
  PushFeedNumber(FinishedFeed(state, CurrentFeedType(), CurrentFeedType()), false);
}
// Takes the computed feed through the clamp instead of the reporting step that number 475 uses.
void N_FeedClamped() {
  const int32_t state = FeedStepState(false);
  EnterStepState(state);
  PushFeedNumber(ClampFeed(ComputeOutputFeed(state, CurrentFeedType())), false);
}

// The feed per revolution of a postable lathe operation, per minute of any other: the
// feed-rate type override is forced for the one number and given back afterwards, whatever
// command 897 had set.
double FeedPerRevOrMin(bool step2) {
  // A reference, so the assignments below change the run's own setting; it has to be set before
  // the feed is computed, since the current type is asked for again inside the try block.
  int32_t& forced = PostRun().forcedFeedRateType;
  const int32_t saved = forced;
  forced = IsPostableLatheOp(CurWhichOp().op) ? kFeedPerRev : kFeedPartSpace;
  double v = 0;
  try {
    const int32_t state = step2 ? 2 : FeedStepState(false);
    EnterStepState(state);
    v = FinishedFeed(state, CurrentFeedType(), forced);
  } catch (...) {
    // Without this, a post error thrown during the computation would leave the forced type in
    // place for later feeds.
    forced = saved;
    throw;
  }
  forced = saved;
  return v;
}
void N_FeedPerRevOrMin() { PushFeedNumber(FeedPerRevOrMin(false), false); }
void N_Step2FeedPerRevOrMin() { PushFeedNumber(FeedPerRevOrMin(true), false); }
template <bool Step2>
void N_FeedPerSpindleRev() {
  const double feed = FeedPerRevOrMin(Step2);
  // Read from the last stored posting speed, not from the operation: a feed of 300 at 1500 gives
  // 0.2. At speed 0 the division is skipped and the flag reports the zero divisor.
  const int32_t rpm = CodeState().PostingSpindleSpeed;
  PushFeedNumber(rpm != 0 ? feed / rpm : 0.0, rpm == 0);
}

void N_FeedType2() {
  const int32_t state = FeedStepState(false);
  EnterStepState(state);
  PushFeedNumber(ClampFeed(ComputeOutputFeed(state, kFeedPerRev)), false);
}
void N_FeedType1() {
  const int32_t state = FeedStepState(false);
  EnterStepState(state);
  PushFeedNumber(FinishedFeed(state, kFeedInverseTime, kFeedInverseTime), false);
}
void N_FeedType4() {
  const int32_t state = FeedStepState(true);
  EnterStepState(state);
  PushFeedNumber(FinishedFeed(state, kFeedMachineSpace, kFeedPartSpace), false);
}
// The feed of the move for a rotary radius r, given as the half-metre form takes its radius.
void N_FeedForValue() {
  const double r = StringToDouble(GetRequiredLiteral());
  const int32_t state = FeedStepState(true);
  EnterStepState(state);
  const double v = AxisSpaceFeed(state, r, 0.0, false);
  PushFeedNumber(ReportedFeed(v, kFeedPartSpace), false);
}
// The amount belongs to the global operation, while the reporting type follows the
// which-operation; if there is none, the current output type stays. Without a global operation the
// amount is 0.
void N_OpFeed() {
  const int16_t op = CurGlobalOp().op;
  const int16_t which = CurWhichOp().op;
  int32_t type = CurrentFeedType();
  if (which > 0) type = OpFeedsPerRevolution(which) ? kFeedPerRev : kFeedPartSpace;
  PushFeedNumber(ReportedFeed((op > 0 ? GetOpFeedRate(op) : 0.0) * Units(), type), false);
}
// With a unit factor of 1, a feed of 250 gives 0.004. No operation counts as a feed of 0 and so
// takes the zero-divisor path.
void N_InverseOpFeed() {
  const int16_t op = CurWhichOp().op;
  const double f = (op > 0 ? GetOpFeedRate(op) : 0.0) * Units();
  PushFeedNumber(f != 0.0 ? 1.0 / f : 0.0, f == 0.0);
}
void N_RapidFeed() {
  EnterStepState(FeedStepState(false));
  const auto& def = PostFormPtr();
  const double v = (def ? def->formInfo.feedrateOptions.rapidRate : 0.0) / 10.0 * Units();
  // Asking for this number has a side effect: the rate is also recorded in the modal feed under
  // the current type. A stored rate of 60000 gives 6000 at unit factor 1, and a post without a
  // definition gives 0.
  ModalFeedStoreKind(PostModalFeed(), CurrentFeedType(), v);
  PushNumericConstant(v);
}
void N_LastFeed() { PushNumericConstant(PostModalFeed().value); }

// The tap of the operation the post stands on, when that operation has a toolpath.
const QVTools::QV_Tap* CurOpTap() {
  // Null also when the record is absent or its tool is not a tap, because the cast then fails;
  // callers must test the result.
  const OpInstID cur = GetPostCurOp();
  if (cur.op <= 0 || GetOpStatus(cur.op) != 2) return nullptr;
  const trPostOperation* r = FindPostOpRecord(cur);
  return r && r->tool > 0 ? dynamic_cast<const QVTools::QV_Tap*>(QVTools::GetTool(r->tool)) : nullptr;
}
// Speed over threads per unit: 500 turns with a 1.25 mm pitch in a millimetre part is 500 / 0.8 =
// 625 before the unit factor. Without a tap the threads are 0 and so is the feed.
void N_TapFeed() {
  const double tpu = CurOpTap() ? GetTapThreadsPerUnit(GetPostCurOp().op) : 0.0;
  PushNumericConstant(tpu > 0 ? CodeState().PostingSpindleSpeed / tpu * Units() : 0.0);
}
void N_ToolPitchTimes() {
  const double r = StringToDouble(GetRequiredLiteral());
  const QVTools::QV_Tap* tap = CurOpTap();
  double pitch = tap ? tap->GetPitch() : 0.0;
  if (QVTools::GetPartUnits() == QVTools::kToolInch) pitch = pitch != 0.0 ? 1.0 / pitch : 0.0;
  PushNumericConstant(pitch * r * Units());
}

// ---- Spindle speeds ----
void N_SpindleSpeed() {
  const OpInstID w = WhichId();
  // Returns before the store below, so the posting speed keeps its earlier value in this case.
  if (OpSpindleDirCode(w) == 2) {
    PushNumericConstant(-1.0);
    return;
  }
  const int32_t s = GetOpSpindleSpeed(w);
  // Only a speed written to the output becomes the posting speed; reading it inside an expression
  // must not change what later feeds are based on.
  if (!IsNumberExprOpen()) CodeState().PostingSpindleSpeed = s;
  PushNumericConstant(s);
}
void N_StationSurfaceSpeed() {
  const OpInstID w = WhichId();
  PushNumericConstant(IsPostableLatheOp(w.op) ? GetPostLatheOp(w).spindleSpeedB : 0.0);
}
void N_PostSpindleSpeed() { PushNumericConstant(CodeState().PostingSpindleSpeed); }
template <int32_t State>
void N_SpindleSpeedAtState() {
  // State 10 answers 0 while no operation is active, without asking for a speed at that state.
  if (State == 10 && !PostOpActive) {
    PushNumericConstant(0.0);
    return;
  }
  PushNumericConstant(StepStateLimitedPartSpindleSpeed(State));
}

// ---- Dwell ----
// Number 307's speed is 0 when the spindle is off; the dwell in revolutions is then 0, which is
// noted once per operation so that the missing speed shows.
std::set<int16_t>& ZeroRpmDwellOps() {
  static std::set<int16_t> ops;
  return ops;
}
void N_DwellRevolutions() {
  const int32_t state = GetCurStepStateID(0);
  const AxisStateRecord& s = GetStepState(state);
  const CFeature& f = s.feat.feature;
  double seconds = 0;
  if (f.type == kDwellMove) {
    const auto& dwell = f.u.std_feat.feat_type.adwell;
    // A dwell with a nonzero mode already holds the pushed amount, so no spindle speed is needed;
    // mode 0 means seconds, converted below.
    if (dwell.mode != 0) {
      PushNumericConstant(dwell.amount);
      return;
    }
    seconds = dwell.amount;
  } else {
    seconds = OpDwellForPost(CurGlobalOp().op);
  }
  double rpm = DwellRpmAtState(state);
  // Written as a negation so that a NaN speed is caught along with zero and negative ones.
  if (!(rpm > 0)) {
    rpm = 0;
    const int16_t op = CurGlobalOp().op;
    // The seconds are tested first, so an operation without a dwell is not marked as noted and a
    // later real dwell can still be logged.
    if (seconds != 0 && ZeroRpmDwellOps().insert(op).second)
      KvLogInfo("number 307: dwell of %g s in operation %d at spindle speed 0 gives 0 revolutions", seconds, op);
  }
  // A dwell of 2 seconds at 900 turns per minute gives 30.
  PushNumericConstant(seconds * rpm / 60.0);
}

// ---- Times and step values ----
void N_OpDuration() {
  double start = 0, end = 0;
  const PostOpInstance& g = CurGlobalOp();
  // Both times are reset when the lookup fails, which makes the duration 0.
  if (g.op <= 0 || !GetPostOpTimes(OpInstID{g.op, g.inst}, &start, &end)) start = end = 0;
  PushNumericConstant((end - start) * 60.0);
}
void N_RunTime() { PushNumericConstant(GetPostTotalTime() * 60.0); }
void N_Step28Value() { PushNumericConstant(GetStepState(28).flowValue * Units()); }
void N_StepValue() { PushNumericConstant(GetStepState(GetCurStepStateID(0)).flowValue); }

}  // namespace

double OpDwellForPost(int16_t op) {
  if (op <= 0) return 0.0;
  CustomDataField field;
  double v = 0;
  // Type and length must match because the value is read into a double. Success of the read
  // decides, not the value, so a custom dwell of 0 still overrides the drilling data.
  if (CustomDataDescriptors::FindField(GetOpCustomName(op).c_str(), "Dwell", &field) && field.type == 8 &&
      field.length == 8 && GetOpCustomDataField(op, "Dwell", &v))
    return v;
  return OpDrillValues(op).dwell;
}

double DwellRpmAtState(int32_t state) {
  const AxisStateRecord& s = GetStepState(state);
  // The choice follows the current global operation, even when the state passed in is another one.
  return IsPostableLatheOp(CurGlobalOp().op) ? s.partSpindleSpeed : s.partSurfaceSpeed;
}

double GetTapThreadsPerUnit(int16_t op) {
  if (op <= 0 || GetOpStatus(op) != 2) return 0.0;
  const trPostOperation* r = FindPostOpRecord(OpInstID{op, 1});
  const auto* tap = r && r->tool > 0 ? dynamic_cast<const QVTools::QV_Tap*>(QVTools::GetTool(r->tool)) : nullptr;
  if (!tap) return 0.0;
  // A pitch of 1.27 mm in an inch part becomes 0.05, hence 20 threads per inch.
  const double pitch = QVTools::ConvertUnits(tap->GetPitch(), QVTools::kToolMM, QVTools::GetPartUnits());
  return pitch != 0.0 ? 1.0 / pitch : 0.0;
}

void ResetFeedNumberState() { ZeroRpmDwellOps().clear(); }

void RegisterFeedNumberBuiltins() {
  struct NumberRow {
    int32_t id;
    BuiltinNumberFn fn;
  };
  // A new number needs a row here to be reachable; template functions appear once per variant,
  // each under its own id.
  static const NumberRow kNumbers[] = {
      {475, &N_Feed},
      {225, &N_FeedClamped},
      {18, &N_FeedPerRevOrMin},
      {17, &N_Step2FeedPerRevOrMin},
      {97, &N_FeedPerSpindleRev<false>},
      {98, &N_FeedPerSpindleRev<true>},
      {28, &N_FeedType2},
      {269, &N_FeedType1},
      {268, &N_FeedType4},
      {386, &N_FeedForValue},
      {261, &N_OpFeed},
      {81, &N_InverseOpFeed},
      {135, &N_RapidFeed},
      {288, &N_LastFeed},
      {83, &N_TapFeed},
      {99, &N_ToolPitchTimes},
      {15, &N_SpindleSpeed},
      {16, &N_StationSurfaceSpeed},
      {289, &N_PostSpindleSpeed},
      {100, &N_SpindleSpeedAtState<2>},
      {101, &N_SpindleSpeedAtState<10>},
      {102, &N_SpindleSpeedAtState<17>},
      {307, &N_DwellRevolutions},
      {317, &N_OpDuration},
      {318, &N_RunTime},
      {277, &N_Step28Value},
      {209, &N_StepValue},
  };
  for (const NumberRow& r : kNumbers) SetNumberBuiltin(r.id, r.fn);
}
