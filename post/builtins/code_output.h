#pragma once
// Code and label output: the words a post definition holds for motion, absolute and
// incremental mode, compensation, coolant, spindle, planes, programs and subprograms, tool
// offsets, tool numbers, turret and gear steps and work fixture offsets; the motion-code and
// feed words that depend on the current move; and the small posting state that goes with them.
#include <climits>
#include <cstdint>
#include <vector>

#include "post/builtins/builtin_dispatch.h"

struct PostCodeState {
  int32_t MotionMode = -1;  // 0 feed, 1 rapid, 2 first arc code, 3 second; -1 none written yet
  int32_t SavedMotionMode = -1;  // kept by axis tracking for command 147
  bool AbsoluteMode = true;
  bool InvertAbsInc = false;
  bool AbsIncRequest = true;  // the next distance-mode command writes its code whatever the mode
  int32_t CrcSide = 0;  // 0 off, 1 left, 2 right
  bool CrcWritten = false;
  bool CoolantOn = false;
  int32_t RememberedProgramNumber = 0;
  int32_t LastToolOffset = 0;
  int32_t LastToolNumber = 0;
  int16_t RepeatIndex = 1;
  int32_t SpindleState = 0;  // 1 forward, 0 off, 2 reverse
  uint8_t DefaultCoolantCode = 0;
  int32_t MinSpindleSpeed = 0;
  int32_t CurrentPlane = 0;  // 1 XY, 2 XZ, 3 YZ; 0 before the first plane code
  int32_t WfoStartValue = 0;
  int32_t PassMode = 0;  // 0 normal, 1 second feature pass
  // Loop state of the loop commands.
  int16_t LoopStep = 0, LoopSteps = 0;  // counted tool-position loops
  PostOpInstance SavedLoopOp{0, 1};
  double MultiPartShift[3] = {0, 0, 0};
  bool UserFlag139 = false, UserFlag140 = false;
  double LiteralValue81 = 0;
  bool LiteralValue81Set = false;
  double Number292Value = 0;  // command 556 sets it, number 292 reads it
  double ToleranceValue187 = 1e6;  // the posting tolerance value; command 187 sets it
  bool Flag99 = false;
  int32_t PostingSpindleSpeed = 0;
  bool LinkFlag = false;
  int32_t GearRangeIndex = 0;  // stored by commands 144 and 755
  bool PathIsPlanar = false;  // no move of the working operation's toolpath leaves its plane (552)
  // Last written arc words: the two arc-centre values (and a third) and the radius; 999999
  // makes the next word be written.
  double LastArcCentre[3] = {999999.0, 999999.0, 999999.0};
  double LastArcRadius = 999999.0;
  double StepValue = 0.001;  // 0.025 for a metric part; command 440 sets it  // link data of the operation found; cleared by the operation loop
  // The compensation offset number last written by its modal word (none yet: INT32_MIN), and the
  // switch that writes it again at every feature-loop step while compensation is on.
  int32_t LastCrcOffset = INT32_MIN;
  bool RepeatCrcOffsetWord = false;
  // Arc-centre switches: centres written without sign; X arc centres of a turning operation
  // doubled (the step-count flag).
  bool ArcCenterSwitch = false;
  bool StepCountFlag = false;
  // Level labels: the running label number, the current nesting level and the label stored for
  // each of the levels 0 to 2.
  int32_t LevelCounter = 0;
  int16_t CounterLevel = 0;
  int32_t LevelLabels[3] = {0, 0, 0};
  // The multi-part loop of commands 495 to 497: the passes it still runs.
  int32_t MultiPartCounter = 0;
  // The sync loop of commands 571 and 572: the entries of the chosen sync point and the index
  // the loop stands at (number 301 reads them).
  std::vector<int32_t> SyncEntries;
  int32_t SyncIndex = 0;
  // The sync point the loop of 571 chose: its id and sub-id.
  int32_t SyncId = 0;
  int32_t SyncSubId = 0;
  // The number of pieces a stepped move is cut into (command 534).
  double StepFraction = 0;
  // The sync partner loop of commands 727 to 729: the operations sharing the sync point, the one
  // the loop stands at and the number of entries (-1 while no partner loop is open).
  std::vector<int32_t> SyncPartners;
  int32_t SyncPartnerIndex = 0;
  int32_t SyncPartnerCount = -1;
  // The flow loop of commands 566 and 567: set when the walk over the flows starts, cleared once
  // a flow has its own output file (the first flow writes into the main NC file).
  bool FirstFlowFile = true;
  // Set once the flow loop has come to the machine's last flow; cleared when the walk over the
  // flows starts again.
  bool LastFlow = false;
  // The stepped-move loops: arcs are cut at their quadrant points only while quadrant stepping
  // is on (commands 432 and 433); the largest angle of a piece (none: -1; command 440 resets it).
  bool QuadrantStepping = false;
  double MaxStepAngle = -1;
  // The loop over all operations (commands 754 and 755): the first operation reached after the
  // loop last came round, the compensation sides (latest, and the run's first once set), the
  // gear range of the operation before and the work piece of the last operation with a path.
  PostOpInstance FirstOp{0, 1};
  int32_t LatestCompSide = 0, FirstCompSide = 0;
  bool FirstCompSideSet = false;
  int32_t PreviousGearRange = 0;
  int32_t LastToolpathWorkpiece = 0;
  // Set when the post looks ahead at the next operation (commands 393 and 475).
  bool LookAheadFlag = false;
  // The saved range loop of commands 491 to 493: the operation after the one the walk stood on
  // at 491 and at 492 (none: operation 0).
  PostOpInstance SavedRangeOp{0, 1}, SavedRangeNextOp{0, 1};
  bool SavedRangeOpen = false;  // 492 pushed the loop's start and 493 has not popped it yet
  // The hole loop of commands 703 and 704: set by the loop's start, cleared by each loop end
  // (boolean 5 reads it while the loop is open).
  bool HoleLoopOpen = false;
  // The operation counter that commands 498 (after counting one more) and 494 stamp into the
  // working operation's post record.
  int32_t OpCounter = 0;
};
// Read at nearly every command and word, so the one object is constant-initialised and reached
// without a call or a first-use test.
namespace code_output_detail {
extern PostCodeState codeState;
}
inline PostCodeState& CodeState() { return code_output_detail::codeState; }
void ResetCodeOutputState();

// The program numbers live in the posting status record (post/run/program_setup.h).
int32_t& ProgramNumber();
int32_t& NextProgramNumber();

// The tool of the post record of the operation after the working one in its flow; 0 when the
// working operation is the flow's last (or none).
int32_t NextOpTool();

// The tool code of a tool as command 25 writes it (a tool of an automatic changer by its
// identifier); nothing for no tool.
void WriteToolCode(int32_t tool);

// Commands 12 and 9, and 18 and 36 (the motion-code commands of the feed group reuse them).
void C_ArcCodeCW();
void C_ArcCodeCCW();
void C_FeedCode();
void C_RapidCode();

// Adds the rows of the code and label commands and of the motion-code and feed commands.
void RegisterCodeOutputBuiltins();
