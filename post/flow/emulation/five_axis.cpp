/*
 * Provides the five-axis extension that a post calls through three boolean and three command
 * functions. Set-up keeps a working outside extension or saves the registered functions and
 * installs its own, and tear-down puts the saved ones back. Post and emulation exchange data
 * through named post variables: options are read from them, and the values of each feature are
 * written to them. A post calls 5axInit, then 5axStartOp for an operation, then 5axNextFeat until
 * 5axDone is true. The run state carries the progress between these calls.
 */
#include "post/flow/emulation/five_axis.h"

#include <cmath>
#include <map>
#include <string>

#include "document/op_link_queries.h"
#include "geometry/plane_geom.h"
#include "machine/tree/mach_rot_setup.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/loop_commands.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/run/named_functions.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "services/log.h"

namespace Korvanex::FiveAxis {

namespace {
// Indices 0 to 2 are linear and 3 to 5 rotary, which is why the rotary loops add 3: Name("5axCur",
// 4) is "5axCurB".
constexpr const char* kAxes = "XYZABC";
const char* const kBooleanNames[] = {"5axInstalled", "5axIs5axOp", "5axDone"};
const char* const kCommandNames[] = {"5axInit", "5axStartOp", "5axNextFeat"};

struct RunState {
  bool active = false;
  std::map<std::string, PostBooleanFunction> savedBooleans;
  std::map<std::string, PostCommandFunction> savedCommands;
  // True while the iterator already stands on a feature that has not been reported; the next
  // 5axNextFeat then reports it without stepping, or the first feature would be lost.
  bool firstFeaturePending = false;
  bool firstFeedSeen = false;
  bool done = false;
  SavedFlags saved;
  double lengthPerTurn = 500;
};
RunState& Run() {
  static RunState s;
  return s;
}
Options gOptions;

std::string Name(const char* stem, int32_t axis) { return std::string(stem) + kAxes[axis]; }
bool Flag(const std::string& name) {
  // The getter's result code is ignored, so this starting value is what the caller gets when the
  // getter writes nothing.
  bool v = false;
  EmulationPostVarGetB(name.c_str(), &v);
  return v;
}
double Number(const std::string& name) {
  double v = 0;
  EmulationPostVarGetD(name.c_str(), &v);
  return v;
}
void SetD(const std::string& name, double v) { EmulationPostVarSetD(name.c_str(), v); }
void SetB(const std::string& name, bool v) { EmulationPostVarSetB(name.c_str(), v); }

bool CallOutside(PostCommandFunction init) {
  // Whatever the extension throws ends here and becomes a false result, so set-up can continue
  // with its own functions.
  try {
    init("5axInit");
    return true;
  } catch (...) {
    KvLogInfo("five-axis emulation: the outside 5axInit failed; the emulation takes over");
    return false;
  }
}

// The tracking reset of one axis's output: its value at the state, in output terms, becomes the
// output's last written value, so that the axis's next move flag is the next feature's own move.
// (Resetting the whole tracking instead would mark every linear output for output, and every
// later move flag of a linear axis would be set.)
void ResetAxisTracking(AxisVal v) {
  if (!v.info) return;
  v.ToOutputTerms();
  RememberAxisOutput(v);
}

// The feature values at operation start (s) or at the current feature.
void FeatureValues(bool s) {
  RunState& st = Run();
  const Options& o = gOptions;
  // All position, move and feed queries below read this one state; 28 is the state at operation
  // start.
  const int32_t k = s ? 28 : GetCurStepStateID(false, false);
  CPostInterpolationSet& set = PostInterpolationSet();
  SetD("5axProgIterTcpShift", ToolGroupInPart(k).z - ToolTipInPart(k).z);
  double v[6] = {0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 3; ++i) {
    AxisVal lin = LinearValueAtIfPresent(i, k);
    // Linear values are converted to output terms here, while rotary values stay as they are until
    // OutputAngle applies shift, scale and direction.
    if (lin.info) lin.ToOutputTerms();
    v[i] = lin.value;
    v[3 + i] = RotaryValueAtIfPresent(i, k).value;
  }
  // Rounding comes before shift and scale, so the step applies to the unshifted value.
  if (o.doRoundoff)
    for (int32_t i = 0; i < 6; ++i) v[i] = RoundToStep(v[i], o.resol[i]);
  SetD("5axFeatNum", StepStateStepNumber(k));
  // The start call counts as rapid, so it cannot use up the first-feed flag, which belongs to the
  // first real feed feature.
  const bool rapid = s ? true : IsRapidFeature(k);
  SetB("5axRapid", rapid);
  bool firstFeed = false;
  if (!st.firstFeedSeen && !rapid) {
    firstFeed = true;
    st.firstFeedSeen = true;
  }
  SetB("5axFirstFeed", firstFeed);
  // A move flag is the axis's move in this state alone: no second state to compare with.
  for (int32_t i = 0; i < 3; ++i) {
    SetB(Name("5ax", i) + "Move", set.CheckLinear(i, k) && LinearAxisMoves(i, k, kNoStepState));
    SetB(Name("5ax", 3 + i) + "Move", set.CheckRotary(i, k) && RotaryAxisMoves(i, k, kNoStepState));
    SetB(Name("5ax", 3 + i) + "Avail", set.CheckRotary(i, k));
  }
  SetB("5axFirstFeat", s ? AtFirstLoopStep() : false);
  SetB("5axLastFeat", AtLastLoopStep());
  // The shift is scaled along with the value: shift 1, value 2 and scale 10 give 30.
  for (int32_t i = 0; i < 3; ++i) SetD(Name("5axCur", i), (o.shift[i] + v[i]) * o.scale[i]);
  for (int32_t i = 0; i < 3; ++i)
    SetD(Name("5axCur", 3 + i), OutputAngle(v[3 + i], o.shift[3 + i], o.scale[3 + i], o.reverse[i], o.angleMode[i]));
  const TPt3d axis = ToolAxisInPart(k);
  SetD("5axCurI", axis.x);
  SetD("5axCurJ", axis.y);
  SetD("5axCurK", axis.z);
  for (int32_t i = 0; i < 3; ++i) {
    const double r = RotaryValueAtIfPresent(i, 28).value;
    const bool cw = v[3 + i] < r;
    // Compares with the direction stored by the previous call, so it has to run before the next
    // line overwrites 5axDirCW. At operation start the change is reported in any case.
    SetB(Name("5axDirChange", 3 + i), s || cw != Flag(Name("5axDirCW", 3 + i)));
    SetB(Name("5axDirCW", 3 + i), cw);
  }
  for (int32_t i = 0; i < 3; ++i) {
    // Must follow the writing of the move flags above, because the reset alters the last output
    // value that they depend on.
    if (set.CheckLinear(i, k) && LinearAxisMoves(i, k, kNoStepState)) ResetAxisTracking(LinearValueAtIfPresent(i, k));
    if (set.CheckRotary(i, k) && RotaryAxisMoves(i, k, kNoStepState)) ResetAxisTracking(RotaryValueAtIfPresent(i, k));
  }
  const double maxSpeed = MaxRotarySpeed(o.maxSpeed);
  // Settles the flag for the early return: an operation start reports a feed change, a rapid does
  // not, and neither computes a feed.
  SetB("5axFChange", s);
  if (s || rapid) return;
  const double inv = InverseTimeFeed(k, o.maxInvTime);
  SetD("5axInvTime", inv);
  double feed = 0;
  // The inverse-time value is published in every mode, but it becomes the feed only in mode 0.
  // Modes 1 and 2 differ in the length per turn they pass, 0 or the run's value; any other mode
  // uses the general output feed.
  switch (o.feedMode) {
    case 0: feed = inv; break;
    case 1: feed = AxisSpaceFeed(k, 0, maxSpeed, false); break;
    case 2: feed = AxisSpaceFeed(k, st.lengthPerTurn, maxSpeed, false); break;
    default: feed = ComputeOutputFeed(k, 3); break;
  }
  if (o.maxFeed > 0 && feed > o.maxFeed) feed = o.maxFeed;
  // The old feed has to be read before the next line replaces it. Going from 100 to 100.00004 is
  // no change, though the new value is still stored.
  SetB("5axFChange", std::fabs(Number("5axCurF") - feed) > 5e-5);
  SetD("5axCurF", feed);
}

void SaveAndClearFlags() {
  PostBuiltinState& b = BuiltinState();
  // Both flags are copied before they are cleared; NextFeat puts them back once the features run
  // out.
  Run().saved = SavedFlags{b.reselectAxisSet, b.axisSetChangePending};
  b.reselectAxisSet = false;
  b.axisSetChangePending = false;
}
void RestoreFlags() {
  PostBuiltinState& b = BuiltinState();
  b.reselectAxisSet = Run().saved.reselectAxisSet;
  b.axisSetChangePending = Run().saved.axisSetChangePending;
}

// ---- The emulation's functions ----
bool Installed(const char*) { return Run().active; }
bool Is5axOp(const char*) {
  const double op = Number("5axCurOp");
  // The variable is a real number, so NaN and values outside the range are turned away before the
  // cast to 16 bits. A fraction is cut: 12.7 asks about operation 12.
  return std::isfinite(op) && op >= 1 && op <= 16000 && OpPathHasIJK(int16_t(op));
}
bool Done(const char*) { return Run().done; }

int32_t Init(const char*) {
  SetB("5axMetricOutput", false);
  for (int32_t i = 0; i < 6; ++i) {
    SetD(Name("5axScale", i), 1);
    SetD(Name("5axShift", i), 0);
  }
  SetD("5axFeedMode", 1);
  SetD("5axMaxFeed", 999999.999);
  SetB("5axErr", false);
  SetB("5axRotErr", false);
  SetB("5axOutputDiags", false);
  SetD("5axErrCode", 0);
  SetD("5axPostEngineVersion", 9);
  for (int32_t i = 3; i < 6; ++i) {
    SetB(Name("5axDirCW", i), false);
    SetB(Name("5axDirChange", i), false);
  }
  // ReadOptions takes its values from the post variables, so the defaults above must be written
  // first.
  gOptions = ReadOptions();
  SetB("5axErr", false);
  // The length is 500 mm in part units, 500 / 25.4 or about 19.685 for an inch part, times the
  // run's unit factor.
  Run().lengthPerTurn = (PartUnitsInches() ? 500.0 / 25.4 : 500.0) * PostRun().unitFactor;
  return 0;
}

int32_t StartOp(const char*) {
  RunState& st = Run();
  gOptions = ReadOptions();
  Number("5axCurOp");
  st.firstFeaturePending = false;
  st.done = false;
  SaveAndClearFlags();
  SetLegacyOutputMode(0);
  MachRot rot;
  const PostOpInstance cur = CurGlobalOp();
  GetOpMachRot(OpInstID{cur.op, cur.inst}, rot);
  bool tcpAxis = false, plainAxis = false;
  CPostInterpolationSet& set = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    // Axes outside the interpolation set at operation start have no say in the output mode.
    if (!set.CheckRotary(i, 28)) continue;
    for (int32_t e = 0; e < 2; ++e) {
      if (rot.machine_axes[e].axis_index != i) continue;
      // A tool-side axis needs the tool-centre-point output when the post asks for it.
      const bool toolSide = rot.machine_axes[e].part_side == 0;
      if (gOptions.rtcp[i] && toolSide) tcpAxis = true;
      if (!gOptions.rtcp[i] && !toolSide) plainAxis = true;
    }
  }
  // Mode 4 wins when both conditions hold; when neither does, the mode 0 set above remains.
  if (tcpAxis)
    SetLegacyOutputMode(4);
  else if (plainAxis)
    SetLegacyOutputMode(3);
  PostOutputMode().MarkDirty();
  ResetToolpathIterator();
  FeatureValues(true);
  // The value 6 marks an open five-axis feature loop, and NextFeat tests for it.
  PostLoopKind = 6;
  st.firstFeedSeen = false;
  st.firstFeaturePending = true;
  for (int32_t i = 0; i < 3; ++i)
    if (set.CheckRotary(i, 28)) ResetAxisTracking(RotaryValueAtIfPresent(i, 28));
  return 0;
}

int32_t NextFeat(const char*) {
  RunState& st = Run();
  gOptions = ReadOptions();
  // No loop is open when StartOp was not called or the last feature has passed. The iterator is
  // then reset and its first feature made pending, as StartOp would leave them.
  if (PostLoopKind != 6) {
    Number("5axCurOp");
    st.done = false;
    ResetToolpathIterator();
    st.firstFeaturePending = true;
    PostLoopKind = 6;
    st.firstFeedSeen = false;
  }
  if (st.firstFeaturePending) {
    st.done = false;
    FeatureValues(false);
    st.firstFeaturePending = false;
    return 0;
  }
  if (NextFeatStep()) {
    st.done = false;
    FeatureValues(false);
    return 0;
  }
  // The features are used up: the loop is closed, 5axDone turns true, and the saved flags and
  // output mode 0 are put back.
  PostLoopKind = 0;
  st.done = true;
  RestoreFlags();
  SetLegacyOutputMode(0);
  PostOutputMode().MarkDirty();
  return 0;
}

void TakeOver() {
  RunState& st = Run();
  st.active = true;
  st.savedBooleans.clear();
  st.savedCommands.clear();
  // Saved before the registration below, which uses the same names. A name without a function is
  // stored as null, and tear-down skips it.
  for (const char* n : kBooleanNames) st.savedBooleans[n] = FindPostBooleanFunction(n);
  for (const char* n : kCommandNames) st.savedCommands[n] = FindPostCallBacks(n);
  AddPostBooleanFunction("5axInstalled", Installed);
  AddPostBooleanFunction("5axIs5axOp", Is5axOp);
  AddPostBooleanFunction("5axDone", Done);
  AddPostCommandFunction("5axInit", Init);
  AddPostCommandFunction("5axStartOp", StartOp);
  AddPostCommandFunction("5axNextFeat", NextFeat);
}
}  // namespace

bool Active() { return Run().active; }

Options ReadOptions() {
  Options o;
  o.metricOutput = Flag("5axMetricOutput");
  for (int32_t i = 0; i < 3; ++i) {
    o.reverse[i] = Flag(Name("5axReverse", 3 + i));
    o.angleMode[i] = int32_t(Number(Name("5axAngleMode", 3 + i)));
    o.rtcp[i] = Flag(Name("5axRtcp", 3 + i));
    o.maxSpeed[i] = Number(Name("5axMaxSpeed", 3 + i));
  }
  for (int32_t i = 0; i < 6; ++i) {
    double v = 0;
    // A scale that cannot be read becomes 1, since 0 would turn every position on that axis into
    // 0.
    o.scale[i] = EmulationPostVarGetD(Name("5axScale", i).c_str(), &v) == 0 ? v : 1.0;
    o.shift[i] = Number(Name("5axShift", i));
    o.resol[i] = Number(Name("5axResol", i));
  }
  double feedMode = 1;
  if (EmulationPostVarGetD("5axFeedMode", &feedMode) != 0) feedMode = 1;
  o.feedMode = int32_t(feedMode);
  o.doRoundoff = Flag("5axDoRoundoff");
  o.maxInvTime = Number("5axMaxInvTime");
  // Written as a negated comparison so that NaN is replaced too, along with zero and negative
  // values.
  if (!(o.maxInvTime > 0)) o.maxInvTime = 9999999.99;
  double maxFeed = 999999.999;
  if (EmulationPostVarGetD("5axMaxFeed", &maxFeed) != 0) maxFeed = 999999.999;
  o.maxFeed = maxFeed;
  return o;
}

double RoundToStep(double v, double step) {
  // A step near zero, such as one never set, is replaced by 1e-6, which avoids a division by zero.
  // Halves go up: with step 1, 2.5 becomes 3 and -2.5 becomes -2.
  const double r = std::fabs(step) < 1e-6 ? 1e-6 : step;
  return std::floor(v / r + 0.5) * r;
}

double OutputAngle(double angle, double shift, double scale, bool reverse, int32_t mode) {
  double a = (shift + angle) * scale;
  if (reverse) a = -a;
  // Mode 2 folds the angle into 0 up to but not including 360: 370 becomes 10, and reversed, -370
  // leaves -10 and becomes 350.
  if (mode == 2 && std::isfinite(a)) {
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which is brought back to
    // 0.
    if (a >= 360.0) a -= 360.0;
  }
  // Adding 0.0 turns a negative zero into a plain zero.
  return a + 0.0;
}

double MaxRotarySpeed(const double limits[3]) {
  double s = 9999999999.0;
  for (int32_t i = 0; i < 3; ++i)
    if (limits[i] > 0 && limits[i] < s) s = limits[i];
  return s;
}

}  // namespace Korvanex::FiveAxis

using namespace Korvanex::FiveAxis;

void SetUp5ASEmulation() {
  RunState& st = Run();
  // Clears what an earlier run left, including its saved functions, before anything is decided.
  st = RunState{};
  const PostBooleanFunction useEmu = FindPostBooleanFunction("UsePost5Emu");
  // A post can demand the emulation through this function, and an outside extension is then not
  // even started.
  if (useEmu && useEmu("UsePost5Emu")) return TakeOver();
  const PostCommandFunction outsideInit = FindPostCallBacks("5axInit");
  const PostBooleanFunction installed = FindPostBooleanFunction("5axInstalled");
  if (outsideInit && installed && installed("5axInstalled")) {
    // An outside extension that fails its start-up, by its error flag or by raising, is replaced.
    const bool ran = CallOutside(outsideInit);
    if (!ran || Flag("5axErr")) return TakeOver();
    return;
  }
  TakeOver();
}

void TearDown5ASEmulation() {
  RunState& st = Run();
  // When an outside extension was kept, nothing was registered here, so its functions must stay
  // untouched.
  if (!st.active) return;
  st.active = false;
  // The emulation's own functions go first; names that had no function before stay unregistered
  // afterwards.
  for (const char* n : kBooleanNames) RemovePostBooleanFunction(n);
  for (const char* n : kCommandNames) RemovePostCommandFunction(n);
  for (const auto& [name, fn] : st.savedBooleans)
    if (fn) AddPostBooleanFunction(name.c_str(), fn);
  for (const auto& [name, fn] : st.savedCommands)
    if (fn) AddPostCommandFunction(name.c_str(), fn);
  st.savedBooleans.clear();
  st.savedCommands.clear();
}
