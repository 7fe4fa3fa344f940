#pragma once
// The repeats the post is inside while it walks a repeated toolpath: the stack of open repeats
// (innermost last) and, for every repeat name met since the table was last cleared, how often
// it was entered and the named numbers the post program stored while inside it. The walk
// enters a repeat at each "MRK.PI.Repeat Start" marker (its data is the repeat's key) and
// leaves it at the step after the matching "MRK.PI.Repeat End".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFeature;

struct RepeatData {
  std::map<std::string, double> values;  // keys compared exactly
  int32_t passCount = 0;                 // 1 on the first entry
};

// Pushes the name; its record counts one more entry (a new record starts at 1).
void EnterRepeat(const std::string& name);
// Pops the innermost name (nothing when none is open); the record stays.
void LeaveRepeat();
void ClearRepeatStack();
// Empties the table, then the stack.
void ClearRepeats();

// The innermost open repeat's name; empty when none is open.
std::string CurrentRepeatName();
// The record of the innermost open repeat (of the empty name when none is open): the post error
// "Data for repeat " + name + " not found" when the table has none.
RepeatData& CurrentRepeatData();
bool IsFirstRepeatPass();
// The current repeat's value of a key (0 when absent; nothing is added), whether it holds one,
// and storing one. Each raises the error of CurrentRepeatData.
double GetRepeatValue(const std::string& key);
bool HasRepeatValue(const std::string& key);
void SetRepeatValue(const std::string& key, double value);
// No repeat of the operation the loop stands on encloses the current one: true with none open
// and for the rotary repeat; the origin repeat when the operation has at most one rotation; the
// depth repeat when it has at most one origin and one rotation; false for any other name.
bool IsOutermostRepeat();

// A copy of the table and the stack, for a saved step of the interpreter.
struct SavedRepeatInfo {
  std::map<std::string, RepeatData> table;
  std::vector<std::string> stack;
};
SavedRepeatInfo SaveRepeatInfo();
void RestoreRepeatInfo(const SavedRepeatInfo& saved);
// The live table, for tests and the saved steps.
std::map<std::string, RepeatData>& RepeatTable();

// The walk's repeat step, used while repeats are walked marker by marker (step loops, or a
// definition that asks for stepper-style repeats): before the next step, a repeat whose end
// marker was the last step is left (PopPendingRepeat); after it (UpdateRepeatTracking), a start
// marker enters its repeat, an end marker marks its repeat to be left, and the toolpath's start
// marker or its end (atToolpathEnd: the "ToolpathEnd" event at the step) clears every repeat.
bool StepperStyleRepeatsInUse();
void PopPendingRepeat();
void UpdateRepeatTracking(const CFeature& current, bool atToolpathEnd);
// The end marker was the last step: the innermost repeat is left at the next step.
bool RepeatPopPending();
void SetRepeatPopPending(bool pending);
