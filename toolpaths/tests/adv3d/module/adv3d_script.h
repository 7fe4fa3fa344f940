#pragma once
// The scripted test engine's own entries: a test gives it, per command, the requests to send
// with their records, and reads back what the host answered.
#include <cstdint>

struct Adv3DScriptStep {
  uint32_t request;
  void* record;
  // 0: a null context; 1: the command's argument; 2: `context`.
  int32_t contextKind;
  void* context;
};

using Adv3DScriptSetProc = void (*)(int32_t command, const Adv3DScriptStep* steps, int32_t count,
                                    int32_t result);
using Adv3DScriptResetProc = void (*)();
using Adv3DScriptCountProc = int32_t (*)();
using Adv3DScriptAnswerProc = int32_t (*)(int32_t index);
using Adv3DScriptCommandProc = int32_t (*)(int32_t index);
// Answers for the next calls of a command, one per call, before its fixed result.
using Adv3DScriptSetResultsProc = void (*)(int32_t command, const int32_t* results, int32_t count);
// Per command received: the operation number of commands 3, 5 and 6 (else -1).
using Adv3DScriptOpArgProc = int32_t (*)(int32_t index);
using Adv3DScriptListCountProc = int32_t (*)();
// The operation list of the index-th command 4: its length, up to `room` numbers copied.
using Adv3DScriptListProc = int32_t (*)(int32_t index, int16_t* out, int32_t room);
// On command 16 the engine sets the run record's position (and the operation there) and its
// advance flag, as an engine does before it streams; a negative position leaves the record.
using Adv3DScriptSetRunStartProc = void (*)(int32_t position, int32_t advance);
// The {process, flag} records of the commands 10 received, in order: their count, and the
// index-th one (0 when there is none, else 1).
using Adv3DScriptFlagArgCountProc = int32_t (*)();
using Adv3DScriptFlagArgProc = int32_t (*)(int32_t index, int16_t* process, int16_t* flag);
// The bytes of the last setup record of the slice command: its size (0 for none), up to `room`
// bytes copied out.
using Adv3DScriptSliceSetupProc = int32_t (*)(uint8_t* out, int32_t room);
