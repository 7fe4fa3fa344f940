#pragma once
// How the process ends, and what its exit code says.
#include <cstdint>

enum AppExitCode : int32_t {
  kExitOk = 0,             // a normal run, a hidden run, a settings reset, a compile that worked
  kExitStartupFailed = 1,  // start-up failed (no language file, no machine, a bad display)
  kExitCompileFailed = 2,  // the resource compiler ("-r", "-rj") alerted a failure
  kExitUsage = 2,          // the command line holds an option the program does not know
  kExitOutOfMemory = 3,    // memory ran out and nothing could free it
  kExitScriptStopped = 4,  // a script named with "-s" stopped before its end (headless)
};

// The code the process ends with when it ends normally. The first failure noted stays: a later
// success never hides it.
void NoteExitCode(int32_t code);
int32_t GetExitCode();
void ResetExitCode();  // tests

// Ends the process at once with the code: output is flushed, nothing else runs (no shutdown,
// no destructors of the run's objects).
[[noreturn]] void ExitToShell(int32_t code);
