/*
 * Keeps one process-wide exit code in which the first failure sticks, and can end the process
 * after flushing the open output streams.
 */
#include "app/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace {
int32_t gExitCode = kExitOk;
}  // namespace

void NoteExitCode(int32_t code) {
  if (code != kExitOk && gExitCode == kExitOk) gExitCode = code;
}

int32_t GetExitCode() { return gExitCode; }
void ResetExitCode() { gExitCode = kExitOk; }

void ExitToShell(int32_t code) {
  std::fflush(nullptr);
  std::_Exit(code);
}
