#pragma once
// What the post debugger of the internal plug-in interface reads of a running post and of the
// loaded program: the axis values of the move's start (stepper state 16) and the written rotary
// positions, the segments and their source positions, the record being executed and a few run
// values. Each reader only reads, and answers a neutral value where the run cannot give one, so a
// debugger that asks for everything it shows never raises a post error nor moves the run.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"  // OpInstID
#include "platform/vecmat.h"

// Linear output axis `index` (0 to 2) at stepper state 16.
double DebugLinearAxisValue(int32_t index);
// Rotary output axis `index` (0 to 2) at stepper state 16; below 0 the rotary axis that turns
// the current operation's work piece.
double DebugRotaryAxisValue(int32_t index);
// The written (tracked) position of rotary output axis `index`; below 0 as above.
double DebugRotaryAxisReading(int32_t index);

// The point the post stands at: the current move's end (its start for a mode whose low byte is
// 1) at the current stepper state, carried from the operation's coordinate system into its path
// coordinate system (its alternate one when set). False, with `out` unchanged, while no posting
// run is active or the state cannot be read.
bool CurrentPostPointInPathCS(int32_t mode, TPt3d& out);
// The plug-in form: -1 outside a posting run (or for a null point), else 0 with the three values.
extern "C" int32_t qv_GetCurrentPostPointInPathCS(int32_t mode, double* point);

// ---- The loaded program, for a debugger (between runs too) ----
// The code segments of the loaded definition in number order, the root first; none without a
// definition.
int32_t PostSubroutineCount();
// The name of the segment at `index` of that order ("Root" for an unnamed root, as the call
// stack names it); empty outside the order.
std::string PostSubroutineName(int32_t index);
// The source positions of the segment's records (the definition file's lines), one per record in
// record order, so that a debugger maps a line to the record it stops at. Empty outside the order
// and for a segment none of whose records has a position (a definition made without a file).
std::vector<int32_t> PostSubroutineDebugOffsets(int32_t index);
// Some segment of the loaded definition has positions.
bool PostHasDebugOffsets();

// ---- The run's state, for a debugger ----
// A posting run is under way: its iterators stand and it has not ended.
bool PostRunActive();
// The post operation table holds a record for the key (filled by the run's pre-load).
bool HasPostOpEntry(const OpInstID& key);

// The record the interpreter executes: its number (built-in, literal, segment), its type and its
// index in the running segment; -1, "none" (13) and -1 before the first record or without a frame.
struct PostCommandState {
  int32_t command = -1;
  int32_t type = 13;
  int32_t record = -1;
};
PostCommandState CurrentPostCommandState();

// The name of post command `number`, empty for a number without one. Only the retired commands
// carry names in the built-in table so far.
std::string GetPostCommandName(int32_t number);

// The feed of the stepper state the feed words read at the interpreter's position (state 15
// outside an operation), in output units; 0 where no state can be read.
double DebugFeedStateValue();
// The element type of the current feature (stepper state 17); 0 where it cannot be read.
int32_t DebugFeatureElementType();
// The first coordinate of the post point (CurrentPostPointInPathCS, mode 0); 0 outside a run.
double DebugPostPointX();
// The interpreter's integers a debugger shows, by slot: 0 the call depth, 1 the stepper state
// the words read at (GetCurStepStateID), 2 the operation loop kind, 3 the source line of the
// running record (-1 without one). -1 for another slot or a state that cannot be read.
int32_t DebugStateInteger(int32_t slot);
