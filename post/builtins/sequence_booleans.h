#pragma once
// Booleans about where the post stands in the run: the operation flow's entry and its mode
// fields, the previous and the next operation (links, work groups, sync points), the repeats
// the post writes itself, the part spindle the replay recorded at an operation's start, and
// the walk events at the current step. Commands 807 and 808 block and unblock the two
// booleans of the drilling subprogram chain.
#include <cstdint>

// Repeats written long-hand (every repetition written out) instead of as sub-programs, for
// the operation the running command addresses. Rotary: the rotary switch, unless the operation
// is a lathe or standard mill drilling or a five-axis drill and the definition has no
// stepper-style drills (a drilling cycle repeats itself on the control). Pattern: its own switch
// or rotary long-hand; depth: its own switch or pattern long-hand, since rotary repeats enclose
// origin repeats, which enclose depth repeats.
bool RotaryRepeatsLongHand();
bool PatternRepeatsLongHand();
bool DepthRepeatsLongHand();
// The same answers under the names the path walk and the repeat booleans ask by.
inline bool RotaryRepeatsExpanded() { return RotaryRepeatsLongHand(); }
inline bool PatternRepeatsExpanded() { return PatternRepeatsLongHand(); }
inline bool DepthRepeatsExpanded() { return DepthRepeatsLongHand(); }
// The long-hand switches a built-in sets during a run (0 off, anything else on).
void SetLongHandDepth(int32_t flag);
void SetLongHandPattern(int32_t flag);
void SetLongHandRotary(int32_t flag);

// The part spindle the replay recorded at the start of an operation instance (block 0), its
// end (1) or where cutting began (2): turning, its direction (0 or 1) and its lathe mode value
// (-1 unknown). False, with the outputs untouched, for an instance the replay did not record.
bool GetOpInstData(int16_t op, int32_t inst, int32_t block, bool* turning, int32_t* dir, double* rpm,
                   int32_t* latheMode);

// The link between two operation instances breaks: the second is none, the steps of the
// current operation are finished, or the replay recorded a move between the pair.
bool LinkBreaks(int16_t aOp, int32_t aInst, int16_t bOp, int32_t bInst);

// The output number of an operation's sync point of a kind (0 none).
int32_t OpSyncPointNumber(int16_t op, int32_t kind);

// Back to a run's start: the drilling subprogram chain unblocked, no hole start seen.
void ResetSequenceBooleanState();
// The end of the current hole was met: the next hole start counts as a first one again.
void ClearHoleStartSeen();
// The start of the current hole was reported (for the loop's operation instance).
void SetHoleStartSeen();
// The hole-start memory: seen, and seen before the last first-start test (boolean 213).
struct HoleStartFlags {
  bool seen = false;
  bool seenBefore = false;
};
HoleStartFlags GetHoleStartFlags();
// Written back for the loop's operation instance (a restored step).
void SetHoleStartFlags(const HoleStartFlags& flags);

void RegisterSequenceBooleanBuiltins();
