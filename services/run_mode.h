#pragma once
// Program-wide run modes that decide whether the program may talk to the user.
#include <cstdint>

// True while a script is being played back: user-facing alerts then go to the QA log.
bool IsScript();
// Set by the script player when a script starts and ends (and by tests).
void SetScriptRunning(bool running);

// The silent flag: set for batch runs and the headless, compactor and mini-app instances;
// alerts and beeps are then suppressed. Non-zero means silent.
// Plain C linkage: modules call them by these names through the internal interface.
extern "C" {
int32_t qvi_GetSilent();
void qvi_SetSilent(int32_t silent);
}

// Whoever must fall silent with the program besides the alerts (the solid modeller's error and
// progress reports) registers here at start-up: qvi_SetSilent tells it every setting. One
// listener; null removes it.
using SilentListener = void (*)(int32_t silent);
void SetSilentListener(SilentListener listener);

// Silent for the life of the scope; the previous setting comes back on every way out.
class SilentScope {
 public:
  SilentScope() : previous_(qvi_GetSilent()) { qvi_SetSilent(1); }
  ~SilentScope() { qvi_SetSilent(previous_); }
  SilentScope(const SilentScope&) = delete;
  SilentScope& operator=(const SilentScope&) = delete;

 private:
  int32_t previous_;
};
