#pragma once
// The run-wide settings that decide how axis outputs are built: the legacy output flags, the
// origin mode, the one-shot start-frame flag, the axis label overrides and the rotary direction
// overrides. Each change of one of them makes the output mode rebuild (or reset) before the next
// stepper state is used. The legacy output mode number lives with the run values (PostRun()).
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "post/definition/post_records.h"

struct OpInstID;

struct PostOutputSettings {
  bool legacyPolar = false;
  bool workplaneOffset = false;
  bool csOffset = false;
  bool rotatedOutput = false;
  bool rotatedOpDetection = true;  // set at every run's start
  int32_t originMode = 0;  // 1 "MACHINEORIGIN", 2 "DYNAMIC", 3 "TOOLGROUP"
  bool startFrame = false;  // the one-shot flag of built-in command 195
  std::map<int32_t, std::string> labelOverrides;  // by linear component
  // Rotary direction overrides by rotary axis number: whether one is active, and its value.
  std::array<bool, 3> rotaryOverrideActive{};
  std::array<bool, 3> rotaryOverrideValue{};
  // The state before the current move is asked for (set at the run's start; the toolpath
  // iterators clear it).
  bool stateBefore = true;
};
PostOutputSettings& PostOutput();
// Back to the start of a run.
void ResetPostOutputSettings();

// Setters that keep the output mode in step.
void SetLegacyOutputMode(int32_t mode);
void SetLegacyPolar(bool on);
void SetOriginMode(int32_t mode);
void SetStartFrameFlag(bool on);
// False for an empty label; otherwise stored for the component (an output component 0 to 5
// rebuilds the output mode).
bool SetAxisLabelOverride(int32_t component, const std::string& label);
// all: every rotary axis; otherwise the axis the literal names ("B" 1, "C" 2, anything else 0).
void SetRotaryDirectionOverride(bool all, const std::string& axis, bool active, bool value);

// ---- Output mode selection ----
// The post selects numbered legacy output modes (its legacy mode commands, without step loops)
// instead of output modes by name.
bool PostUsesLegacyModeCommands();
// The output mode the post asked for by name; empty at a run's start ("OnPart" is then chosen).
const std::string& GetRequestedOutputMode();
void ResetRequestedOutputMode();
// Asks for an output mode by name: "Post that supposedly uses legacy modes called
// SetOutputMode" from a legacy post for a non-empty name. A motion command the new mode writes
// alike is written again by the next motion.
void SetOutputMode(const std::string& name);
// A legacy mode change: "Supposedly 'better' post called legacy mode command!" from a post
// without legacy mode commands.
void ClearOutputModeForLegacy();
// Whether the legacy default frames, scale and arc rules apply to an operation's states.
bool LegacyModesApply(int16_t op);
// A mill operation with a recorded start whose angle map is kept and whose CS is not planar.
bool RotatedOpTest(const OpInstID& op);
// Commands that write alike: letter, number and number flag (modality and group aside).
bool SameMovementCommand(const Korvanex::PostEngine::Command& a, const Korvanex::PostEngine::Command& b);
