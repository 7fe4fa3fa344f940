#pragma once
// Operation questions of the built-ins: the turret group and work piece of an operation with
// their defaults, the tool of the addressed operation, and the spindle speed the post writes
// (stopped, constant surface speed, clamped to the post's limits).
#include <cstdint>
#include <string>

struct OpInstID;

// The turret group of the addressed operation's record and the work piece of op's record, at
// least 1; 1 outside the operation loop.
int32_t GetPostOpTG();
int32_t GetPostOpWP(const OpInstID& op);
// The turret group of op's tool, or the post's current flow when the tool has none.
int32_t GetOpTGOrFlow(const OpInstID& op);
// The tool of the addressed operation; "Invalid use of a tool command before the operation
// loop." outside the loop.
int32_t GetCurOpTool();
// The literal at the current place of the post program, upper-cased.
std::string GetLiteralUpper();

// Spindle direction switches: 0 and 1 swapped for lathe (or mill) operations.
struct SpindleReversal {
  bool lathe = false;
  bool mill = false;
};
SpindleReversal& SpindleDirectionReversal();
// The running spindle direction of op's record (0 forward, 1 reverse, 2 stopped) after the
// reversal switch of its kind.
int32_t OpSpindleDirCode(const OpInstID& op);
// x limited to the post's maximum and minimum spindle speeds.
double ClampRPM(double x);
// The running rpm in the feature loops, the programmed one otherwise.
double GetOpRPMNow(const OpInstID& op);
double GetOpTurnRPM(const OpInstID& op);
double GetOpTurnSurfaceSpeed(const OpInstID& op);
// The speed the post writes: 0 for a stopped spindle, the surface speed (converted, not clamped)
// for a lathe operation under constant surface speed, else the clamped rpm.
int32_t GetOpSpindleSpeed(const OpInstID& op);
