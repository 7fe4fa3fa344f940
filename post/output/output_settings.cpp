/*
 * Holds the run's output settings and the requested output mode, and tells the output table when a
 * change makes it stale. Most setters store their value and mark the table dirty, so it is rebuilt
 * when a state is next entered. Legacy posts select a numbered mode and other posts a named one;
 * each way raises an error in the wrong kind of post.
 */
#include "post/output/output_settings.h"

#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/post_itr_data.h"
#include "platform/vecmat.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/engine/first_use.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_prog_itr.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_mode.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/run/post_mode_queries.h"

namespace PE = Korvanex::PostEngine;

PostOutputSettings& PostOutput() { return MadeOnFirstUse<PostOutputSettings>(); }

void ResetPostOutputSettings() {
  PostOutput() = PostOutputSettings{};
  ResetRequestedOutputMode();
}

void SetLegacyOutputMode(int32_t mode) {
  if (!PostUsesLegacyModeCommands()) ThrowPostException("Post that supposedly doesn't use legacy modes used one");
  // Choosing the mode already in force returns here, which spares a rebuild of the table.
  if (mode == PostRun().legacyOutputMode) return;
  PostRun().legacyOutputMode = mode;
  ClearOutputModeForLegacy();
}

void SetLegacyPolar(bool on) {
  PostOutput().legacyPolar = on;
  PostOutputMode().MarkDirty();
}

void SetOriginMode(int32_t mode) {
  PostOutput().originMode = mode;
  PostOutputMode().MarkDirty();
}

void SetStartFrameFlag(bool on) {
  PostOutput().startFrame = on;
  PostOutputMode().MarkDirty();
}

bool SetAxisLabelOverride(int32_t component, const std::string& label) {
  if (label.empty()) return false;
  if (component >= 0 && component <= 5) PostOutputMode().MarkDirty();
  PostOutput().labelOverrides[component] = label;
  return true;
}

void SetRotaryDirectionOverride(bool all, const std::string& axis, bool active, bool value) {
  auto& s = PostOutput();
  // Any text other than "B" or "C" selects the first slot; with all set the text is ignored.
  const int32_t one = axis == "B" ? 1 : axis == "C" ? 2 : 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!all && i != one) continue;
    s.rotaryOverrideActive[static_cast<size_t>(i)] = active;
    s.rotaryOverrideValue[static_cast<size_t>(i)] = value;
  }
  // Reset goes further than MarkDirty: it also drops the old records and the interpolation set, so
  // the next Build has nothing to reuse and makes each output anew.
  PostOutputMode().Reset();
}

namespace {
std::string& RequestedMode() {
  static std::string name;
  return name;
}
}  // namespace

bool PostUsesLegacyModeCommands() { return UseLegacyModeCommands(); }

// The number is compared even when neither command uses it, so two such commands with different
// stored numbers count as different.
bool SameMovementCommand(const PE::Command& a, const PE::Command& b) {
  return a.letter == b.letter && a.number == b.number && a.useNumber == b.useNumber;
}

// The reference is to the live string, so a holder sees later changes of the mode.
const std::string& GetRequestedOutputMode() { return RequestedMode(); }

void SetOutputMode(const std::string& name) {
  // An empty name, which clears the request, is allowed in legacy posts too.
  if (!name.empty() && PostUsesLegacyModeCommands())
    ThrowPostException("Post that supposedly uses legacy modes called SetOutputMode");
  if (name == RequestedMode()) return;
  const auto& def = PE::PostFormPtr();
  if (def) {
    for (const PE::ModeCommandData& d : def->modeMovementCommands) {
      if (d.modeName != name) continue;
      // A motion command the new mode writes alike stays in force; otherwise the next motion
      // writes its command again.
      const PE::LinearMovementCommands& now = PostOutputMode().MovementCommands();
      int32_t& motion = CodeState().MotionMode;
      if ((motion == 1 && SameMovementCommand(d.commands.Rapid, now.Rapid)) ||
          (motion == 0 && SameMovementCommand(d.commands.Feed, now.Feed)))
        motion = -1;  // no motion command in force
      break;
    }
  }
  PostOutputMode().MarkDirty();
  ResetMachiningPlaneCache();
  RequestedMode() = name;
}

void ClearOutputModeForLegacy() {
  // Checked here as well as in SetLegacyOutputMode, since this function can be called on its own.
  if (!PostUsesLegacyModeCommands()) ThrowPostException("Supposedly 'better' post called legacy mode command!");
  PostOutputMode().MarkDirty();
  RequestedMode().clear();
}

void ResetRequestedOutputMode() { RequestedMode().clear(); }

// Any legacy mode except 6 applies to all operations. Mode 6 is decided for each operation: a
// rotated frame, either offset setting, or the rotated-operation test when detection is on.
bool LegacyModesApply(int16_t op) {
  if (!PostUsesLegacyModeCommands()) return false;
  if (PostRun().legacyOutputMode != 6) return true;
  if (op == 0) return false;
  const OpInstID k{op, 1};
  if (UsesRotatedFrame(k)) return true;
  const PostOutputSettings& s = PostOutput();
  if (s.csOffset || s.workplaneOffset) return true;
  return s.rotatedOpDetection && RotatedOpTest(k);
}

// True only with a recorded start state that has angles, an operation of machine type 0 and a
// coordinate system matrix that is not planar. A missing start or matrix gives false.
bool RotatedOpTest(const OpInstID& op) {
  PostOpStartState start;
  if (!GetOpStartState(op, start) || !start.interp.angles) return false;
  if (op.op <= 0 || GetOpMachineType(op.op) != 0) return false;
  const trMatrix* m = GetCSMatrix(GetOpCS(op.op));
  return m && !MatrixPlanar(*m);
}
