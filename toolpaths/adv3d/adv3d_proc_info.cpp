#include "toolpaths/adv3d/adv3d_proc_info.h"

#include "document/processes.h"
#include "services/plugin_registries.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

namespace {

constexpr int32_t kProcessWithTool = 2;

// A process number outside the list's 16 bits names no process: it must not wrap onto one.
bool HasTool(int32_t process) {
  return process >= 0 && process <= kMaxProcesses && GetProcessStatus(int16_t(process)) == kProcessWithTool;
}

// The registry holds every callback in one plain form; the engine registered these two.
Adv3DApiGetInfoProc GetCallback() {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(kAdv3DGetInfoCallbackName, &proc) != 0) return nullptr;
  return reinterpret_cast<Adv3DApiGetInfoProc>(proc);
}
Adv3DApiSetInfoProc SetCallback() {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(kAdv3DSetInfoCallbackName, &proc) != 0) return nullptr;
  return reinterpret_cast<Adv3DApiSetInfoProc>(proc);
}

// The two outputs the caller did not ask for.
struct Scratch {
  int32_t i = 0;
  double d = 0;
  char s[kAdv3DInfoScratchText] = {};
};

int32_t Get(int32_t process, int32_t key, int32_t* i, double* d, char* s) {
  if (!HasTool(process)) return kAdv3DNoToolProcess;
  const Adv3DApiGetInfoProc get = GetCallback();
  if (!get) return kAdv3DNoEngineCallback;
  return get(process, key, i, d, s);
}

int32_t Set(int32_t process, int32_t key, int32_t i, const double* d, const char* s) {
  if (!HasTool(process)) return kAdv3DNoToolProcess;
  const Adv3DApiSetInfoProc set = SetCallback();
  if (!set) return kAdv3DNoEngineCallback;
  return set(process, key, i, d, s);
}

}  // namespace

int32_t GetAdv3DApiVersion() { return kAdv3DApiVersion; }

// Each get hands the engine the caller's output in its slot, as it is, and scratch space in the
// other two.
int32_t GetAdv3DProcInfoD(int32_t process, int32_t key, double* out) {
  Scratch scratch;
  return Get(process, key, &scratch.i, out, scratch.s);
}
int32_t GetAdv3DProcInfoI(int32_t process, int32_t key, int32_t* out) {
  Scratch scratch;
  return Get(process, key, out, &scratch.d, scratch.s);
}
int32_t GetAdv3DProcInfoS(int32_t process, int32_t key, char* out) {
  Scratch scratch;
  return Get(process, key, &scratch.i, &scratch.d, out);
}

int32_t SetAdv3DProcInfoD(int32_t process, int32_t key, const double* value) {
  return Set(process, key, 0, value, nullptr);
}
int32_t SetAdv3DProcInfoI(int32_t process, int32_t key, int32_t value) {
  return Set(process, key, value, nullptr, nullptr);
}
int32_t SetAdv3DProcInfoS(int32_t process, int32_t key, const char* text) {
  return Set(process, key, 0, nullptr, text);
}
