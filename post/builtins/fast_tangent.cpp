/*
 * Compares the length of a line move with two limits, one from the acceleration figure and one
 * from the block time. The post program first stores the figures through the commands; boolean 143
 * then measures the current move and runs the check. Asking that boolean has a side effect: a
 * failed check also writes comment lines to the NC output.
 */
#include "post/builtins/fast_tangent.h"

#include <cmath>
#include <string>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/step_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/run_settings.h"

namespace PE = Korvanex::PostEngine;

namespace {

// The acceleration in the part's length unit: the figure is taken as given for an inch part.
double Acceleration() {
  const double a = FastTangent().acceleration;
  return PartUnitsInches() ? a : a * 25.4;
}

std::string FeedText(double value) {
  const auto& def = PE::PostFormPtr();
  const std::string label = def ? def->formInfo.feedrateOptions.FLab : std::string();
  return PE::FormatRoundedByName(value, label).str();
}

void CommentLine(const std::string& text) {
  Add(text, false);
  C_EOL(true);
}

bool CompensationOn() {
  // Looked up in the built-in table at call time; with no boolean 29 registered, compensation
  // counts as off.
  const BuiltinBooleanFn crc = BooleanBuiltin(29);
  return crc && crc();
}

// The feed the current move is cut at: per revolution for a lathe operation the post turns,
// per minute otherwise.
double CurrentFeed() {
  const int32_t type = IsPostableLatheOp(CurWhichOp().op) ? kFeedPerRev : kFeedPartSpace;
  return ComputeOutputFeed(FeedStepState(false), type);
}

bool B_FastTangentLineOK() {
  const int32_t s = GetCurStepStateID(false, true);
  const AxisStateRecord& rec = GetStepState(s);
  const CFeature& f = rec.feat.feature;
  const TPt3d a = f.start(), b = f.end();
  const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
  // A path index of 0 is reported as feature # 1.
  return FastTangentLineCheck(length, CurrentFeed(), rec.pathIndex + 1);
}

template <double FastTangentSettings::*Field>
void C_SetFigure() {
  FastTangent().*Field = StringToDouble(GetRequiredLiteral());
}

}  // namespace

FastTangentSettings& FastTangent() {
  // The commands and the check share this one instance; a reset overwrites its values, so
  // references to it stay valid.
  static FastTangentSettings settings;
  return settings;
}

void ResetFastTangentSettings() { FastTangent() = FastTangentSettings{}; }

bool FastTangentLineCheck(double length, double feed, int32_t featureNumber) {
  const double accel = Acceleration();
  const std::string number = std::to_string(featureNumber);
  // With a converted acceleration of 10 and a feed of 100 the limit is 100 * 100 * 10 * 1e-6 =
  // 0.1. A length of 0.025 fails, and solving for the feed gives sqrt(0.025 / 0.00001) = 50. An
  // acceleration of 0 makes the limit 0, which no length is below, so the division by it is not
  // reached.
  if (length < feed * feed * accel * 1e-6) {
    CommentLine("(** The next feature, # " + number + ", is a line that is too short to start fast tangent milling.)");
    CommentLine("(** The Max Feed rate for this feature, to start fast tangent milling, is F" +
                FeedText(std::sqrt(length / (accel * 1e-6))) + ")");
    return false;
  }
  const FastTangentSettings& s = FastTangent();
  const double blockTime = CompensationOn() ? s.lineBlockTimeComp : s.lineBlockTime;
  // Dividing by 60000 turns milliseconds into minutes: 10 ms at feed 6000 covers 1 unit, so a
  // length of 0.5 fails and the feed offered is 0.5 * 60000 / 10 = 3000. A block time of 0 returns
  // here, ahead of the division by it.
  if (!(length < blockTime * feed / 60000.0)) return true;
  CommentLine("(** The next feature, # " + number + ", is a line that will cut faster than the control can process.)");
  CommentLine("(** The Max Feed rate for this feature, to avoid Axis Stop, is F" + FeedText(length * 60000.0 / blockTime) +
              ")");
  return false;
}

// Command and boolean ids are numbered apart: command 333 here has nothing to do with boolean 333.
void RegisterFastTangentBuiltins() {
  SetBooleanBuiltin(143, &B_FastTangentLineOK);
  SetCommandBuiltin(253, &C_SetFigure<&FastTangentSettings::lineBlockTime>);
  SetCommandBuiltin(309, &C_SetFigure<&FastTangentSettings::lineBlockTimeComp>);
  SetCommandBuiltin(307, &C_SetFigure<&FastTangentSettings::arcBlockTime>);
  SetCommandBuiltin(322, &C_SetFigure<&FastTangentSettings::arcBlockTimeComp>);
  SetCommandBuiltin(331, &C_SetFigure<&FastTangentSettings::acceleration>);
  SetCommandBuiltin(333, &C_SetFigure<&FastTangentSettings::minArcAcceleration>);
}
