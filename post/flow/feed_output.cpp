/*
 * Turns the feed recorded in a step state into the number the control is given, in the output type
 * in force, and writes it as a feed word unless it repeats the last one. FeedStepState picks the
 * state, ComputeOutputFeed picks the formula, and the result is limited and rounded before it is
 * compared or stored. The time-based formulas measure the move from PreviousStepState to the
 * state. The settings, the type override and the modal feed outlive a single call, so
 * ResetFeedOutput has to clear them at the start of a run.
 */
#include "post/flow/feed_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/interop/link_params.h"
#include "pathdata/steppers/stepper_events.h"
#include "document/op_kinds.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_conditions.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/run/post_mode_queries.h"

namespace PE = Korvanex::PostEngine;

namespace {

// Moves whose time is this short are not divided by; the feed then comes from a maximum or from
// the last feed.
constexpr double kTimeTol = 1e-12;

// Read at every feed word: the empty label stands at namespace scope, with no guard to test.
const std::string kNoFeedLabel;
const std::string& FeedLabel() {
  const auto& def = PE::PostFormPtr();
  return def ? def->formInfo.feedrateOptions.FLab : kNoFeedLabel;
}
bool StepLoops() { return StepLoopsInForce(); }
bool SameOp(const PostOpInstance& a, const PostOpInstance& b) { return a.op == b.op && a.inst == b.inst; }
bool IsSpecialMillDrill(int16_t op) {
  if (op <= 0) return false;
  const int32_t cycle = GetOpDrillCycleType(op);
  return cycle == 12 || cycle == 13 || cycle == 15;
}
double StateTime(int32_t s) { return GetStepState(s).time; }
}  // namespace

// The match is exact, including case, and two of the words share type 4. The result 0 is no output
// type, so ComputeOutputFeed raises an error for it unless an override is set.
int32_t FeedTypeOfKeyword(const char* keyword) {
  static const struct {
    const char* word;
    int32_t type;
  } kWords[] = {{"INVERSETIME", 1},     {"UNITSPERREV", 2}, {"PARTSPACEUPM", 3}, {"MACHINESPACEUPM", 4},
                {"ANGLEFEED", 4},       {"OKYMAUPM", 5},    {"YASNACUPM", 6}};
  for (const auto& w : kWords)
    if (std::strcmp(keyword, w.word) == 0) return w.type;
  return 0;
}

FeedOutputSettings& FeedSettings() {
  static FeedOutputSettings s;
  return s;
}

void ResetFeedOutput() {
  FeedSettings() = FeedOutputSettings{};
  PostRun().forcedFeedRateType = 0;
  ModalFeedClear(PostModalFeed());
}

// An override of 0 means none: with 2 forced, a request for type 1 is answered as type 2.
int32_t FeedTypeInForce(int32_t type) {
  const int32_t forced = PostRun().forcedFeedRateType;
  return forced != 0 ? forced : type;
}

// The order of the tests decides. A running step loop wins over the operation the command names;
// then the previous operation gives state 11, and an operation that is neither previous nor
// current is refused. The rest therefore deals with the current operation.
int32_t FeedStepState(bool drill) {
  if (!PostOpActive) return 15;
  if (StepLoops()) return GetCurStepStateID(false, true);
  // The pairs read in place, as CurWhichOp, PrevGlobalOp and CurGlobalOp read them: asked at
  // every feed word.
  const PostBuiltinState& b = BuiltinState();
  if (SameOp(b.iWhichOp.first, b.iGlobalOp.second)) return 11;
  if (!SameOp(b.iWhichOp.first, b.iGlobalOp.first)) ThrowPostException("It is illegal to use Next with a feed-rate command");
  if (PostLoopKind != 0 || PostLoopFinished) return GetCurStepStateID(false, true);
  // The drill argument matters only here, inside a repeat loop and for the cycle types
  // IsSpecialMillDrill accepts.
  if (drill && GetPostLoopState().inRepeatLoop && IsSpecialMillDrill(CurGlobalOp().op)) return 29;
  return 5;
}

double StateOutputFeed(int32_t state) { return GetStepState(state).feedRate * PostRun().unitFactor; }

// Mill operations use the tool spindle and lathe operations the part spindle. Utility operations,
// and states without an operation, take the part spindle if it turns and the tool spindle
// otherwise.
double StateSpindleSpeed(int32_t state) {
  const AxisStateRecord& r = GetStepState(state);
  const double part = r.partSpindleSpeed, tool = r.toolSpindleSpeed;
  if (r.op.op <= 0) return part > 0 ? part : tool;
  if (IsMillOp(r.op.op)) return tool;
  if (!IsLUtilityOp(r.op.op)) return part;
  return part > 0 ? part : tool;
}

// A state that records no spindle speed (the -1 of a fresh record) converts no feed: the value
// is not finite and refused where it would be written, never a feed of the wrong sign.
namespace {
double KnownSpindleSpeed(int32_t state) {
  const double speed = StateSpindleSpeed(state);
  // Speed 0 passes through: dividing a feed by it gives infinity, multiplying gives 0.
  return speed < 0 ? std::numeric_limits<double>::quiet_NaN() : speed;
}
}  // namespace

// Gives the state where the move into the given state begins, for time and position differences.
// The default also serves 5, 11 and 15, which FeedStepState can return.
int32_t PreviousStepState(int32_t state) {
  switch (state) {
    case 16: return 12;
    case 18: return 16;
    case 20: return 19;
    case 17: {
      const int16_t op = CurWhichOp().op;
      const bool drilling = op > 0 && (IsOpStdMillDrill(op) || IsDrillForPost(op));
      // A postable lathe operation gets through only if it is also a utility operation. This test
      // precedes the loop flags, so such drilling measures from state 12 even while InPointLoop is
      // set.
      if (drilling && (!IsPostableLatheOp(op) || IsLUtilityOp(op)) && (PostLoopKind == 6 || PostLoopKind == 7)) return 12;
      if (InPointLoop) return 19;
      if (InMillDrillLoop) return 23;
      return 16;
    }
    case 2: return 31;
    case 28: return 29;
    case 29: return 8;
    default: return 28;
  }
}

void StateLinearValues(int32_t state, double out[3]) {
  // The linear queries below read the axis model, so it has to be set to this state first. It
  // stays there: after AxisSpaceFeed has read both ends, the model stands at the previous state.
  EnterStepState(state);
  CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    out[i] = 0.0;
    // An axis that is missing or wrapped leaves 0 in its place, so it adds no linear travel when
    // both ends skip it.
    if (!set.CheckLinear(i, state) || set.IsLinearWrapped(i)) continue;
    out[i] = LinearValueAt(i, state).value;
  }
}

double InverseTimeFeed(int32_t state, double maximum) {
  const double t = StateTime(state) - StateTime(PreviousStepState(state));
  if (std::fabs(t) <= kTimeTol) return maximum;
  // A time of 0.5 gives 2; a time of 0.00001 would give 100000 and is cut to the default maximum
  // of 10000.
  return std::min(1.0 / t, maximum);
}

double AxisSpaceFeed(int32_t state, double lengthPerTurn, double maximum, bool degreesAsMM) {
  const int32_t p = PreviousStepState(state);
  const TPt3d ra = RotaryValuesAt(state), rb = RotaryValuesAt(p);
  double dR[3] = {ra.x - rb.x, ra.y - rb.y, ra.z - rb.z};
  // The angle 2.6e-7 radians in degrees, about 1.5e-5; smaller rotary differences count as no
  // rotation.
  const double still = 57.29577951308232 * 2.6e-7;
  const bool perMinute = GetStepState(state).feedPerRev == 0;
  // Without rotary motion a feed per minute already is the answer. A feed per revolution goes on,
  // because its number must be replaced by one derived from length and time.
  if (perMinute && std::fabs(dR[0]) <= still && std::fabs(dR[1]) <= still && std::fabs(dR[2]) <= still)
    return StateOutputFeed(state);
  const double t = StateTime(state) - StateTime(p);
  if (std::fabs(t) <= kTimeTol) {
    // With no usable time the fallback is the caller's maximum, then the run's maximum feed, then
    // the last feed stored.
    if (maximum > 0) return maximum;
    if (FeedSettings().maxFeed > 0) return FeedSettings().maxFeed;
    return PostModalFeed().value;
  }
  for (double& d : dR) {
    // Turns degrees into a length: with 500 per turn, 90 degrees count as 125. With 0 the degrees
    // enter the sum as they are.
    if (lengthPerTurn != 0.0) d *= lengthPerTurn / 360.0;
    // One degree stands for one millimetre, so on an inch part 25.4 degrees count as 1 inch.
    if (degreesAsMM && PartUnitsInches()) d *= 0.03937007874015748;
  }
  double a[3], b[3];
  StateLinearValues(state, a);
  StateLinearValues(p, b);
  double sum = 0.0;
  for (int32_t i = 0; i < 3; ++i) {
    // Only the linear part takes the unit factor; the rotary differences were brought to their
    // output measure above.
    const double dl = (a[i] - b[i]) * PostRun().unitFactor;
    sum += dl * dl + dR[i] * dR[i];
  }
  // Linear and rotary travel combine as perpendicular components: 3 and 4 in a time of 0.5 give 5
  // / 0.5 = 10.
  const double v = std::sqrt(sum) / t;
  return maximum > 0 ? std::min(v, maximum) : v;
}

double ComputeOutputFeed(int32_t state, int32_t type) {
  switch (FeedTypeInForce(type)) {
    case kFeedInverseTime: return InverseTimeFeed(state, FeedSettings().maxInverseTime);
    // A feed already per revolution passes unchanged; 300 per minute at speed 1000 becomes 0.3.
    // The part-space case below does the reverse, so 0.2 at 1500 becomes 300.
    case kFeedPerRev: {
      double f = StateOutputFeed(state);
      // A feed per minute at spindle speed 0 has no value per revolution: the division is
      // left as it is (not finite) and refused where it would be written.
      if (GetStepState(state).feedPerRev == 0) f /= KnownSpindleSpeed(state);
      return f;
    }
    case kFeedPartSpace: {
      double f = StateOutputFeed(state);
      if (GetStepState(state).feedPerRev != 0) f *= KnownSpindleSpeed(state);
      return f;
    }
    case kFeedMachineSpace: return AxisSpaceFeed(state, 0.0, 0.0, false);
    case kFeedHalfMetreTurn:
      return AxisSpaceFeed(state, PartUnitsInches() ? 0.5 * 39.37007874 : 0.5 * 1000.0, 0.0, false);
    case kFeedDegreesAsMM: return AxisSpaceFeed(state, 0.0, 0.0, true);
    default: ThrowPostException("The output feed rate type is invalid");
  }
  return 0.0;
}

double FeedAtState(int32_t state) {
  EnterStepState(state);
  return ComputeOutputFeed(state, GetOutputFeedRateType());
}

double FeedForCommand(int32_t type) { return ComputeOutputFeed(FeedStepState(false), type); }

double ClampFeed(double value) {
  const double max = FeedSettings().maxFeed;
  return max > 0 && value > max ? max : value;
}

namespace {
[[noreturn]] __attribute__((noinline, cold)) void RefuseFeed() {
  ThrowPostException("Feed rate per revolution with spindle speed 0 in operation " +
                     std::to_string(CurGlobalOp().op));
}
// The word itself, out of line: a modal feed is mostly left out, and that way does not pay for
// the registers the writing needs.
__attribute__((noinline)) void WriteRoundedFeed(double x, int32_t type) {
  ModalFeed& last = PostModalFeed();
  Add(FeedLabel(), false);
  Add(PE::FormatRoundedByName(x, FeedLabel()).str(), false);
  // A stored value of another type is no basis for comparison, so it is dropped before the new one
  // is stored.
  if (type != last.kind) {
    last.kind = type;
    last.valid = false;
    last.value = 0.0;
  }
  ModalFeedStore(last, x);
}
}  // namespace

void OutputFeedWord(double value, bool modal, int32_t type) {
  // Has to precede the limit, which would turn an infinite feed into the maximum and hide the
  // error.
  if (!std::isfinite(value)) RefuseFeed();
  // Compares what would be printed: if the format keeps two decimals, 100.001 and 100.004 are the
  // same feed and the second modal word is left out.
  const double x = PE::RoundByFormatName(ClampFeed(value), FeedLabel());
  if (modal) {
    ModalFeed next;
    next.kind = type;
    next.valid = type != 0;
    next.value = x;
    if (ModalFeedSame(next, PostModalFeed())) return;
  }
  WriteRoundedFeed(x, type);
}

void OutputFeedWord(double value, bool modal) { OutputFeedWord(value, modal, GetOutputFeedRateType()); }

double ReportedFeed(double value, int32_t type) {
  double x = ClampFeed(value);
  // On these paths the value goes back limited but not rounded, and the modal feed stays as it
  // was.
  if (!FeedSettings().roundReported || IsNumberExprOpen() || !std::isfinite(x)) return x;
  x = PE::RoundByFormatName(x, FeedLabel());
  ModalFeed& last = PostModalFeed();
  if (type != last.kind) {
    last.kind = type;
    last.valid = false;
    last.value = 0.0;
  }
  // Nothing is written here, yet the value becomes the last feed, the one a later modal
  // OutputFeedWord compares with.
  ModalFeedStore(last, x);
  return x;
}

double ReportedFeed(double value) { return ReportedFeed(value, GetOutputFeedRateType()); }

void InstallFeedOutputHooks() {
  // Starts from the hooks already installed and replaces two entries, so the others are kept.
  PostFlowHooks h = GetPostFlowHooks();
  h.GetFeedStepCode = [](int32_t which) { return which == 0 ? FeedStepState(false) : GetCurStepStateID(false, true); };
  h.ComputeFeed = [](int32_t state, int32_t type) { return ComputeOutputFeed(state, type); };
  SetPostFlowHooks(h);
}
