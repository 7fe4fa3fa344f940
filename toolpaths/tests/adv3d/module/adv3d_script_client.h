/*
 * Loads the scripted engine's module and looks up its entries, so that a test can set the script,
 * let the host run, and then read the answers and commands back in order. The script lives in the
 * module and not in this object. Check ok() before using an entry.
 */
#pragma once
// The scripted test engine as a test drives it: its own entries through a handle of the test's
// (the same module the host loads from that folder), cleared when it is opened.
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace adv3dscript {

struct ScriptedEngine {
  void* handle = nullptr;
  Adv3DScriptSetProc set = nullptr;
  Adv3DScriptResetProc reset = nullptr;
  Adv3DScriptCountProc answerCount = nullptr;
  Adv3DScriptAnswerProc answer = nullptr;
  Adv3DScriptCountProc commandCount = nullptr;
  Adv3DScriptCommandProc command = nullptr;
  Adv3DScriptSliceSetupProc sliceSetup = nullptr;

  explicit ScriptedEngine(const char* folder) {
    // The folder and the module name are joined as they stand, with no separator added.
    handle = dlopen((std::string(folder) + kAdv3DModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    // All entries stay null after a failed load, so ok() is false.
    if (!handle) return;
    set = reinterpret_cast<Adv3DScriptSetProc>(dlsym(handle, "Adv3DScript_Set"));
    reset = reinterpret_cast<Adv3DScriptResetProc>(dlsym(handle, "Adv3DScript_Reset"));
    answerCount = reinterpret_cast<Adv3DScriptCountProc>(dlsym(handle, "Adv3DScript_AnswerCount"));
    answer = reinterpret_cast<Adv3DScriptAnswerProc>(dlsym(handle, "Adv3DScript_Answer"));
    commandCount = reinterpret_cast<Adv3DScriptCountProc>(dlsym(handle, "Adv3DScript_CommandCount"));
    command = reinterpret_cast<Adv3DScriptCommandProc>(dlsym(handle, "Adv3DScript_Command"));
    sliceSetup = reinterpret_cast<Adv3DScriptSliceSetupProc>(dlsym(handle, "Adv3DScript_SliceSetup"));
    if (reset) reset();
  }
  ~ScriptedEngine() {
    if (handle) {
      // dlclose only gives up this handle; the module stays loaded while another handle is open,
      // so its script is cleared first.
      reset();
      dlclose(handle);
    }
  }
  // A copy would close the same handle twice.
  ScriptedEngine(const ScriptedEngine&) = delete;
  ScriptedEngine& operator=(const ScriptedEngine&) = delete;

  bool ok() const { return handle && set && reset && answerCount && answer && commandCount && command && sliceSetup; }
  std::vector<int32_t> Answers() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < answerCount(); ++i) out.push_back(answer(i));
    return out;
  }
  std::vector<int32_t> Commands() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < commandCount(); ++i) out.push_back(command(i));
    return out;
  }
};

}  // namespace adv3dscript
