#pragma once
// Commands that choose how positions go into output: the legacy output modes and their CS-offset
// switches, the rotary axis mode overrides, the current plane, the feed-rate mode code, the work
// fixture offset codes and the units factor. Most write nothing; they set posting state that
// the axis output reads.
#include <cstdint>

struct OpInstID;

struct OutputModeCommandState {
  bool LegacyCSOffset = false;
  bool LegacyCSOffset2 = false;
  bool NoRotaryCS = false;
  bool NoRotaryCSForRotaryOps = true;
  int32_t LastWFO = -1;  // only command 920 and a run's start change it
};
OutputModeCommandState& OutputModeCommands();
// The run's start.
void ResetOutputModeCommandState();

// The operation is posted without rotary CS values: the switch for every operation is on, or the
// lathe switch for a postable lathe operation, or the rotary-operation switch for a mill
// operation whose recorded start turns a rotary axis and whose CS is not planar.
bool OpHasNoRotaryCS(const OpInstID& op);

// The post uses the legacy output modes: not a stepper post, and its legacy mode commands on.
bool UsesLegacyModes();
// "Post that supposedly doesn't use legacy modes used one" unless UsesLegacyModes.
void LegacyCheck();
// Selects a numbered legacy output mode; nothing when it is the one in force.
void SelectLegacyMode(int32_t mode);

void RegisterOffsetModeCommandBuiltins();
