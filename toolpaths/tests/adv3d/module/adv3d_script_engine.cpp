// A stand-in engine for the tests: answers each command by sending the requests its script
// names, records the commands it got and what the host answered. Built once with the entry
// and once without it.
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <map>
#include <vector>

namespace {

// Steps are replayed on each call of the command, while `results` is used up through `next`. With
// results {5, 6} and result 0, successive calls answer 5, 6, 0, 0.
struct Script {
  std::vector<Adv3DScriptStep> steps;
  int32_t result = 0;
  std::vector<int32_t> results;  // answered one per call first, then `result`
  size_t next = 0;
};
// Keyed by command number. Setting steps or results creates the entry; a command without one sends
// no request and answers 0.
std::map<int32_t, Script> gScripts;
// One entry per step sent, in sending order across all commands, so a test must count earlier
// steps to find its own answer.
std::vector<int32_t> gAnswers;
std::vector<int32_t> gCommands;
// Per command received: the operation number of commands 3, 5 and 6, else -1; the lists of
// command 4.
std::vector<int32_t> gOpArgs;
// Grows only with command 4, so its index counts lists, not commands.
std::vector<std::vector<int16_t>> gLists;
std::vector<Adv3DProcessFlagArg> gFlagArgs;  // of command 10
// How the engine starts command 16's run record: -1 leaves it as the host made it.
int32_t gRunPosition = -1;
int32_t gRunAdvance = 0;
// The bytes of the last setup record of command 27.
std::vector<uint8_t> gSliceSetup;

}  // namespace

extern "C" {

// Replaces the steps and the final result but leaves queued results and their position alone, so
// it can be called before or after Adv3DScript_SetResults. The steps are copied; whatever a step's
// context points to must still exist when the command runs.
__attribute__((visibility("default"))) void Adv3DScript_Set(int32_t command,
                                                            const Adv3DScriptStep* steps,
                                                            int32_t count, int32_t result) {
  Script& s = gScripts[command];
  // A zero or negative count gives an empty range, which clears the steps.
  s.steps.assign(steps, steps + (count > 0 ? count : 0));
  s.result = result;
}

__attribute__((visibility("default"))) void Adv3DScript_SetResults(int32_t command,
                                                                   const int32_t* results,
                                                                   int32_t count) {
  Script& s = gScripts[command];
  s.results.assign(results, results + (count > 0 ? count : 0));
  // Starts the new list at its first entry. With `next` still at 2 from an earlier list, a new
  // list of two would be skipped whole.
  s.next = 0;
}

__attribute__((visibility("default"))) void Adv3DScript_SetRunStart(int32_t position,
                                                                    int32_t advance) {
  gRunPosition = position;
  gRunAdvance = advance;
}

// The globals live as long as the module stays loaded, so without this a test would see the
// scripts and records of the one before it.
__attribute__((visibility("default"))) void Adv3DScript_Reset() {
  gRunPosition = -1;
  gRunAdvance = 0;
  gScripts.clear();
  gAnswers.clear();
  gCommands.clear();
  gOpArgs.clear();
  gLists.clear();
  gFlagArgs.clear();
  gSliceSetup.clear();
}

// The size of the last setup record received (0 for none); up to `room` bytes copied out.
__attribute__((visibility("default"))) int32_t Adv3DScript_SliceSetup(uint8_t* out, int32_t room) {
  // Stops at the shorter of the two lengths, so a room of 0 copies nothing and just asks for the
  // size.
  for (int32_t k = 0; k < room && k < static_cast<int32_t>(gSliceSetup.size()); ++k) out[k] = gSliceSetup[size_t(k)];
  return static_cast<int32_t>(gSliceSetup.size());
}

// Out of range gives -999, which differs from the -1 recorded for a command without an operation
// number.
__attribute__((visibility("default"))) int32_t Adv3DScript_OpArg(int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(gOpArgs.size()) ? gOpArgs[i] : -999;
}
__attribute__((visibility("default"))) int32_t Adv3DScript_ListCount() {
  return static_cast<int32_t>(gLists.size());
}
// The list's length; up to `room` numbers are copied out.
__attribute__((visibility("default"))) int32_t Adv3DScript_List(int32_t i, int16_t* out,
                                                                int32_t room) {
  // -1 marks an index out of range, since 0 is the length of an empty list.
  if (i < 0 || i >= static_cast<int32_t>(gLists.size())) return -1;
  const auto& l = gLists[i];
  for (int32_t k = 0; k < room && k < static_cast<int32_t>(l.size()); ++k) out[k] = l[k];
  return static_cast<int32_t>(l.size());
}

__attribute__((visibility("default"))) int32_t Adv3DScript_FlagArgCount() {
  return static_cast<int32_t>(gFlagArgs.size());
}
__attribute__((visibility("default"))) int32_t Adv3DScript_FlagArg(int32_t i, int16_t* process,
                                                                  int16_t* flag) {
  if (i < 0 || i >= static_cast<int32_t>(gFlagArgs.size())) return 0;
  *process = gFlagArgs[size_t(i)].process;
  *flag = gFlagArgs[size_t(i)].flag;
  return 1;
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
// Records the call first, then prepares the run record, then sends the script's requests, so a
// command without a script is still recorded.
__attribute__((visibility("default"))) int32_t Adv3D_Run(int32_t command, Adv3DCallback callback,
                                                         void* argument) {
  gCommands.push_back(command);
  const bool opArg = argument && (command == 3 || command == 5 || command == 6);
  // Pushed for every call, which keeps index i here in step with index i of gCommands.
  gOpArgs.push_back(opArg ? *static_cast<const int16_t*>(argument) : -1);
  if (command == 4 && argument) gLists.push_back(*static_cast<const Adv3DOpListArg*>(argument));
  if (command == kAdv3DFaceSelection && argument)
    gFlagArgs.push_back(*static_cast<const Adv3DProcessFlagArg*>(argument));
  if (command == kAdv3DSlice && argument) {
    const auto* b = static_cast<const uint8_t*>(argument);
    // Copied as raw bytes, replacing the record before it, so the test can read it after the
    // host's own record is gone.
    gSliceSetup.assign(b, b + sizeof(Adv3DSliceSetup));
  }
  // Done before any step is sent, so the host's answers already see the chosen position.
  if (command == kAdv3DGenerate && argument && gRunPosition >= 0) {
    auto* run = static_cast<Adv3DRunRecord*>(argument);
    // With ops {12, 13}, position 1 makes 13 the current operation; position 2 leaves both fields
    // as they were, though `advance` is still written.
    if (static_cast<size_t>(gRunPosition) < run->ops.size()) {
      run->position = static_cast<int16_t>(gRunPosition);
      run->currentOp = run->ops[static_cast<size_t>(gRunPosition)];
    }
    run->advance = static_cast<uint8_t>(gRunAdvance);
  }
  const auto it = gScripts.find(command);
  if (it == gScripts.end()) return 0;
  if (it->second.next < it->second.results.size()) {
    // The result is taken and `next` moved on before the callbacks run.
    const int32_t r = it->second.results[it->second.next++];
    for (const Adv3DScriptStep& step : it->second.steps) {
      // Kind 1 passes on the command's own argument, kind 2 the step's context, and other kinds
      // pass null.
      void* context = step.contextKind == 1 ? argument : step.contextKind == 2 ? step.context
                                                                                : nullptr;
      // Without a callback -998 is stored, so there is still one answer per step.
      gAnswers.push_back(callback ? callback(step.request, step.record, context) : -998);
    }
    return r;
  }
  for (const Adv3DScriptStep& step : it->second.steps) {
    void* context = step.contextKind == 1 ? argument : step.contextKind == 2 ? step.context
                                                                              : nullptr;
    gAnswers.push_back(callback ? callback(step.request, step.record, context) : -998);
  }
  return it->second.result;
}
#endif
}
