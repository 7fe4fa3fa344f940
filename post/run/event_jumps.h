#pragma once
// The stepping-style post's own walk of a toolpath: one step to the next element (with the
// stack of open repeats kept as the repeat markers pass), the jumps forward to a named event,
// to the toolpath's end and to the end of the open repeat, the step offset that lets the
// built-ins of one record look at the previous or next element, and the hole-start memory of
// the drill built-ins.
#include <cstdint>
#include <string>

// One step on: a step inside a canned path (the holes of a drill point path, a turning canned
// path) or along the toolpath; false, with CannedPathDone or the toolpath end flag set, when
// there is no further element. A change of operation instance clears the hole state and the
// repeats.
bool StepToNextElement();
// Steps until the current element is the named event (a name outside the event table is a
// marker name); true at once when it already is, false when the walk ends first.
bool JumpToNamedEvent(const std::string& name);
// Steps until the current element is the "ToolpathEnd" event or the walk ends.
void JumpToToolpathEnd();
// Steps, in the stepping style whatever the definition says, until the current element is the
// "RepeatEnd" of the innermost open repeat; nothing without an open repeat. The post error
// "Toolpath end got when jumping to end of " + the repeat's name when the toolpath ends first.
void JumpToRepeatEnd();
// The repeat step of one walk step (the current element is state 17's).
void UpdateRepeatTracking();

// Which element the built-ins of the current record look at: -1, 0 or +1 (StepOffset).
int32_t GetStepOffset();
void SetStepOffset(int32_t offset);
// After each record: an offset other than 0 is dropped and the post stands at the current
// element's state again.
void ConsumeStepOffset();

// The hole-start memory cleared and the remembered hole value reset.
void ClearHoleState();
// A step inside a canned path found no further element.
bool IsCannedPathDone();
// A step found no further element of the toolpath (cleared by the next step that finds one).
bool AtToolpathEndFlag();
// Set by every step; the reader clears it.
bool TakeStepFlag();
// Two values differ by more than 0.00005.
bool ValuesDiffer(double a, double b);

// The four flags a saved step keeps.
struct EventJumpFlags {
  bool holeStartSeen = false;
  bool holeStartSeenBefore = false;
  bool repeatPopPending = false;
  bool cannedPathDone = false;
  bool operator==(const EventJumpFlags&) const = default;
};
EventJumpFlags GetEventJumpFlags();
void SetEventJumpFlags(const EventJumpFlags& flags);

// A run's start: no step taken, no operation instance remembered, offset 0.
void ResetEventJumpState();
