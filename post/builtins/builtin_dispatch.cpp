#include "post/builtins/builtin_dispatch.h"

#include "post/builtins/builtin_table.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/string_builtins.h"
#include "post/definition/post_tables.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/output/output_mode.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_mode_queries.h"

using Korvanex::PostEngine::PostFormPtr;

bool bLogicSense = false;

namespace {

// Every command dispatcher serves one block of a hundred numbers; a number outside its block
// or without a row does nothing.
void RunCommand(int32_t first, int32_t last, uint16_t id) {
  const int32_t n = static_cast<int16_t>(id);
  if (n < first || n > last) return;
  if (BuiltinCommandFn fn = CommandBuiltin(n)) fn();
}

}  // namespace

void DispatchPostCommands1(uint16_t id) { RunCommand(1, 100, id); }
void DispatchPostCommands2(uint16_t id) { RunCommand(101, 200, id); }
void DispatchPostCommands3(uint16_t id) { RunCommand(201, 300, id); }
void DispatchPostCommands4(uint16_t id) { RunCommand(301, 399, id); }
void DispatchPostCommands5(uint16_t id) { RunCommand(401, 500, id); }
void DispatchPostCommands6(uint16_t id) { RunCommand(501, 600, id); }
void DispatchPostCommands7(uint16_t id) { RunCommand(601, 700, id); }
void DispatchPostCommands8(uint16_t id) { RunCommand(701, 800, id); }
void DispatchPostCommands9(uint16_t id) { RunCommand(801, 900, id); }
void DispatchPostCommands10(uint16_t id) { RunCommand(901, kLastCommandBuiltin, id); }

void DispatchPostBoolean(uint16_t id) { RunPostBoolean(static_cast<int16_t>(id)); }

void DispatchPostString(uint16_t id) {
  const int32_t n = static_cast<int16_t>(id);
  if (n < 1 || n > kLastStringBuiltin) return;
  // The part comment goes out line by line, and the comment block writes its own lines.
  if (n == 5) return WritePartCommentLines();
  if (n == 22) return WritePartCommentBlock();
  if (BuiltinStringFn fn = StringBuiltin(n)) Add(fn(), false);
}

namespace builtin_dispatch_detail {
constinit PostBuiltinState state;
}

void ResetBuiltinState() { BuiltinState() = PostBuiltinState{}; }

// The output axes are built again for the next stepper state the post enters.
void ReselectAxisSetOnNextOutput() {
  ++BuiltinState().axisSetReselections;
  PostOutputMode().MarkDirty();
}
void ApplyPendingAxisSetChange() { ++BuiltinState().axisSetChangesApplied; }
