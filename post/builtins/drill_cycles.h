#pragma once
// Canned drilling cycles: the cycle an operation drills with, the commands that write a cycle's
// code, its parameters (depth, R level, dwell, peck, retract) and its cancel code, and the
// numbers a post computes a hole's depth, R level and pecks with.
#include <cstdint>
#include <memory>
#include <string>

struct PostOpInstance;
namespace Korvanex::PostEngine {
struct DrillingCycle;
}

// Posting state of the drilling commands (reset by every run's set-up).
struct PostDrillState {
  // The R level last written in stepper-style drilling; the cancel sets it far away so that the
  // next R level is written.
  double LastRLevel = -9999999999.0;
  bool DrillCycleActive = false;          // a cycle code is written and not cancelled
  bool DrillFromClearancePlane1 = false;  // cleared when the operation loop starts an operation
};
PostDrillState& DrillState();
void ResetDrillCycleState();

// The drilling values of an operation's own record: a mill drilling (peck depth and retract
// too) or a lathe drilling; all zero, and `drilling` false, for any other operation.
struct DrillValues {
  bool drilling = false;
  int32_t cycle = 0;
  double dwell = 0, peck = 0, retract = 0;
};
DrillValues OpDrillValues(int16_t op);

// The cycle of a post cycle type for an operation: none when the operation does not drill, or
// when the cycle does not support the operation's kind (turning for a lathe operation with a
// tool and a toolpath, milling otherwise).
std::shared_ptr<Korvanex::PostEngine::DrillingCycle> FindDrillingCycle(int32_t type, const PostOpInstance& op);
// The cycle of the operation's own drilling-cycle kind.
std::shared_ptr<Korvanex::PostEngine::DrillingCycle> FindOwnDrillingCycle(const PostOpInstance& op);
// The label of the cycle's first parameter with that field name; empty when none.
std::string ParameterLabel(const Korvanex::PostEngine::DrillingCycle* cycle, const std::string& fieldName);
// A problem of the post that the run cannot write: while a script runs it becomes an NC line of
// its own ("*** " message " ***") and the line being built goes on afterwards; otherwise it is
// the run's post error.
void ReportPostProblem(const std::string& message);
// Drilling is walked by the stepper: a stepper post, step loops or stepper-style drills.
bool UsesStepperDrilling();

// Number of pecks for a depth and a peck depth, as a 16-bit count (0 for a zero peck depth).
int16_t PeckCount(double depth, double peckDepth);
// A Z level of the loop operation mapped onto its depth axis.
double LevelAxisValue(double level);

void RegisterDrillCycleBuiltins();
