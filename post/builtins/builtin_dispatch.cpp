#include "post/builtins/builtin_dispatch.h"

#include "post/output/post_output.h"

void DispatchPostCommands1(uint16_t) {}
void DispatchPostCommands2(uint16_t) {}
void DispatchPostCommands3(uint16_t) {}
void DispatchPostCommands4(uint16_t) {}
void DispatchPostCommands5(uint16_t) {}
void DispatchPostCommands6(uint16_t) {}
void DispatchPostCommands7(uint16_t) {}
void DispatchPostCommands8(uint16_t) {}
void DispatchPostCommands9(uint16_t) {}
void DispatchPostCommands10(uint16_t) {}
void DispatchPostBoolean(uint16_t) {}
void DispatchPostNumber(int32_t) {}
void DispatchPostString(uint16_t) {}
void PushNumericConstant(double) {}
void ApplyBoolean(bool) {}

PostBuiltinState& BuiltinState() {
  static PostBuiltinState state;
  return state;
}

void ResetBuiltinState() { BuiltinState() = PostBuiltinState{}; }

void C_EOL(bool) {
  auto& files = PostFiles();
  if (files.lineBuffer.empty()) return;
  EmitLine(files.lineBuffer);
  files.lineBuffer.clear();
}

void ReselectAxisSetOnNextOutput() { ++BuiltinState().axisSetReselections; }
void ApplyPendingAxisSetChange() { ++BuiltinState().axisSetChangesApplied; }
