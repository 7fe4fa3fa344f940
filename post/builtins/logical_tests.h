#pragma once
// Logical tests of the post language in both styles a post can be compiled for. Prefix logic:
// booleans are operands of the logic stack a `C_If` opened. Legacy logic: booleans steer the
// program counter directly, skipping the guarded block, the else block or the remaining
// alternatives of an or-chain. Also the comparison booleans (two numbers make one boolean) and
// the flag booleans, which report a posting flag.
#include <cstdint>

namespace Korvanex::PostEngine {
struct ProgCommand;
}

// Posting flags reported by the flag booleans; the program set-up clears them.
struct PostingFlags {
  bool command453Ran = false;  // boolean 94
  bool pathIsPlanar = false;   // boolean 95: set by commands 454 and 552
  bool reservedFlag = false;   // boolean 196: nothing sets it
  // Flags and modes written by the commands named (booleans 360 to 289 report them).
  bool flag693 = true;         // 693/694; set again when a definition is loaded
  bool flag548 = false;        // 548/549
  bool flag530 = false;        // 530/531
  bool flag745 = false;        // 745/746
  bool flag618 = false;        // 618/619
  bool flag683 = false;        // 683/684
  bool flag329 = false;        // 329/330, 876
  int32_t mode489 = 0;         // 489 (1), 490 (2)
  int32_t mode737 = 0;         // 737, 738, 750-752, 764, 765
  bool counterListExists = false;
  int32_t counter = 0, counterLimit = 0;  // 538, 539, 541, 542
  int32_t numberLimit455 = 0;             // 455
  bool latheFlowFlag = false;   // a flow start sets it, 567 clears it
  bool latheFlowFlag2 = false;  // 567 sets it, a flow start clears it
  bool initOption = false, initOptionBefore = false;
};
PostingFlags& PostFlags();
void ClearPostingFlags();

// Whether a record is a boolean that reads one literal after it: 1 or 0 (0 for null).
int32_t BooleanTakesLiteral(const Korvanex::PostEngine::ProgCommand* record);
// Legacy logic: takes records up to the `C_Else` or `C_EndIf` that closes the current test
// (nested tests are passed over whole) and consumes it; stops at the end of the segment.
void SkipToElseOrEndIf();

// The comparison booleans 176 to 181 open a math stack whose result becomes the boolean; the
// flag booleans 94, 95 and 196 apply their flag. True when the id was one of these.
bool DispatchSpecialBoolean(int32_t id);
// Whether DispatchSpecialBoolean serves the id, told without a call.
constexpr bool IsSpecialBoolean(int32_t id) {
  return static_cast<uint32_t>(id) - 176u < 6u || id == 94 || id == 95 || id == 196;
}

// Adds the rows of the logic commands (388 to 392 and 348).
void RegisterLogicalTestBuiltins();
