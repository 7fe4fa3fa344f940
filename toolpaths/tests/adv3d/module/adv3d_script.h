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
