// A stand-in engine for the tests: answers each command by sending the requests its script
// names, records the commands it got and what the host answered. Built once with the entry
// and once without it.
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <map>
#include <vector>

namespace {

struct Script {
  std::vector<Adv3DScriptStep> steps;
  int32_t result = 0;
};
std::map<int32_t, Script> gScripts;
std::vector<int32_t> gAnswers;
std::vector<int32_t> gCommands;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Adv3DScript_Set(int32_t command,
                                                            const Adv3DScriptStep* steps,
                                                            int32_t count, int32_t result) {
  Script& s = gScripts[command];
  s.steps.assign(steps, steps + (count > 0 ? count : 0));
  s.result = result;
}

__attribute__((visibility("default"))) void Adv3DScript_Reset() {
  gScripts.clear();
  gAnswers.clear();
  gCommands.clear();
}

__attribute__((visibility("default"))) int32_t Adv3DScript_AnswerCount() {
  return static_cast<int32_t>(gAnswers.size());
}
__attribute__((visibility("default"))) int32_t Adv3DScript_Answer(int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(gAnswers.size()) ? gAnswers[i] : -999;
}
__attribute__((visibility("default"))) int32_t Adv3DScript_CommandCount() {
  return static_cast<int32_t>(gCommands.size());
}
__attribute__((visibility("default"))) int32_t Adv3DScript_Command(int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(gCommands.size()) ? gCommands[i] : -999;
}

#ifndef KV_ADV3D_NO_ENTRY
__attribute__((visibility("default"))) int32_t Adv3D_Run(int32_t command, Adv3DCallback callback,
                                                         void* argument) {
  gCommands.push_back(command);
  const auto it = gScripts.find(command);
  if (it == gScripts.end()) return 0;
  for (const Adv3DScriptStep& step : it->second.steps) {
    void* context = step.contextKind == 1 ? argument : step.contextKind == 2 ? step.context
                                                                              : nullptr;
    gAnswers.push_back(callback ? callback(step.request, step.record, context) : -998);
  }
  return it->second.result;
}
#endif
}
