#include "post/builtins/logical_tests.h"

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/legacy_boolean.h"
#include "post/definition/post_tables.h"
#include "post/engine/math_operators.h"
#include "post/interp/destinations.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"

using Korvanex::PostEngine::kRecBoolean;
using Korvanex::PostEngine::kRecCommand;
using Korvanex::PostEngine::ProgCommand;
using legacy_boolean_detail::BytesOf;
using legacy_boolean_detail::KeptForExtent;
using legacy_boolean_detail::WalkAndKeepSkip;

namespace {

constexpr int32_t kIf = 388;
constexpr int32_t kElse = 392;
constexpr int32_t kEndIf = 348;
constexpr int32_t kOr = legacy_boolean_detail::kOrCommand;

bool IsCommand(const ProgCommand* r, int32_t id) { return r && r->type == kRecCommand && r->command == id; }

void C_If() {
  if (PostUsesLogicalTests()) {
    const ProgCommand* r = GetCurrentCommandRecord();
    OpenLogicStack(ConditionalJumpDestination{r ? static_cast<int32_t>(r->jumpLocation) : 0});
    GetCurLogicStack(GetCurFrame())->PushItem(kLogicIdentity);
  } else {
    bLogicSense = true;
  }
}

void PushLogicOperator(int32_t op) {
  PostLogicStack* s = GetCurLogicStack(GetCurFrame());
  if (!s) ThrowPostException("Boolean called outside of logical test");
  s->PushItem(op);
}

void C_Not() {
  if (PostUsesLogicalTests())
    PushLogicOperator(kLogicNot);
  else
    bLogicSense = !bLogicSense;
}

void C_And() {
  if (PostUsesLogicalTests())
    PushLogicOperator(kLogicAnd);
  else
    bLogicSense = true;
}

void C_Or() {
  if (PostUsesLogicalTests())
    PushLogicOperator(kLogicOr);
  else
    bLogicSense = true;
}

void C_Else() {
  if (!PostUsesLogicalTests()) SkipToElseOrEndIf();
}

void C_EndIf() {}

// PeekNextIsCommand391 where the next record lies inside the running frame's segment, which is
// where nearly every boolean stands; elsewhere the peek itself answers (it moves an index that
// stands past the end).
bool NextIsOr() {
  const PostProgFunction* f = GetCurFrame();
  if (f && f->segment && f->recordIndex >= 0) {
    // Compared in bytes with the segment's extent, as the record loop does: no division.
    const ProgCommand* first = f->segment->commands.data();
    const size_t extent = BytesOf(f->segment->commands);
    const size_t next = static_cast<size_t>(f->recordIndex) + 1;
    if (next * sizeof(ProgCommand) < extent) return IsCommand(first + next, kOr);
  }
  return PeekNextIsCommand391();
}

}  // namespace

// The general way, for every case.
void legacy_boolean_detail::ApplyLegacyBooleanAnywhere(bool value) {
  if (value != bLogicSense) {
    // This alternative failed: the next one may still hold the test.
    if (NextIsOr()) return;
    SkipToElseOrEndIf();
    return;
  }
  // The test holds: every remaining alternative of an or-chain is passed over unevaluated.
  while (NextIsOr()) {
    for (;;) {
      const ProgCommand* r = AdvanceToNextRecord();
      if (!r) return;
      for (int32_t n = BooleanTakesLiteral(r); n > 0; --n) AdvanceToNextRecord();
      if (r->type == kRecBoolean) break;
    }
  }
}

PostingFlags& PostFlags() {
  static PostingFlags flags;
  return flags;
}

void ClearPostingFlags() { PostFlags() = PostingFlags{}; }

int32_t BooleanTakesLiteral(const ProgCommand* record) {
  if (!record || record->type != kRecBoolean) return 0;
  switch (record->command) {
    case 92: case 135: case 157: case 269: case 273: case 274: case 278: case 279:
    case 280: case 281: case 282: case 371: case 440: case 447: case 467:
      return 1;
    default:
      return 0;
  }
}

namespace {
// After this many walks a frame keeps where each walk from a record ends.
constexpr uint32_t kWalksBeforeKeeping = 4;

// Walks on from the frame's record to the else or end if that closes its block (past the last
// record when none does).
void WalkToElseOrEndIf(PostProgFunction& frame, size_t count) {
  PostProgFunction* f = &frame;
  int16_t depth = 0;
  for (;;) {
    ++f->recordIndex;
    if (f->recordIndex < 0 || size_t(f->recordIndex) >= count) return;
    const ProgCommand* r = &f->segment->commands[size_t(f->recordIndex)];
    if (r->type != kRecCommand) continue;
    if (r->command == kIf) {
      ++depth;
    } else if (r->command == kEndIf) {
      if (depth == 0) return;
      --depth;
    } else if (r->command == kElse && depth == 0) {
      return;
    }
  }
}
}  // namespace

// Out of line: nearly every skip of a running post finds its kept target, and that path should
// not pay for the walk's registers.
void legacy_boolean_detail::WalkAndKeepSkip(PostProgFunction& frame) {
  PostProgFunction* f = &frame;
  const size_t count = f->segment ? f->segment->commands.size() : 0;
  const int32_t from = f->recordIndex;
  const bool keepable = from >= 0 && size_t(from) < count && count < size_t(INT32_MAX);
  WalkToElseOrEndIf(*f, count);
  if (!keepable) return;
  if (f->skipTargets.size() != count) {
    if (++f->skipWalks < kWalksBeforeKeeping) return;
    f->skipTargets.assign(count, -1);
  }
  f->skipTargets[size_t(from)] = f->recordIndex;
}

void SkipToElseOrEndIf() {
  // The records passed over all lie in the running frame's segment: it is walked in place.
  PostProgFunction* f = GetCurFrame();
  if (!f) return;
  // Kept targets stand for every record of a segment of this count (only such a segment keeps
  // them), so the index alone tells whether one may stand for it.
  const std::vector<int32_t>& kept = f->skipTargets;
  if (!kept.empty() && f->segment) {
    const auto& records = f->segment->commands;
    const size_t extent = BytesOf(records);
    const size_t from = static_cast<uint32_t>(f->recordIndex);
    if (KeptForExtent(kept, extent) && from < kept.size()) {
      if (const int32_t to = kept[from]; to >= 0) {
        f->recordIndex = to;
        return;
      }
    }
  }
  WalkAndKeepSkip(*f);
}

void ApplyBoolean(bool value) {
  if (!PostUsesLogicalTests()) {
    ApplyLegacyBoolean(value);
    return;
  }
  PostLogicStack* test = GetCurLogicStack(GetCurFrame());
  if (!test || test->items.empty()) ThrowPostException("Boolean called outside of logical test");
  test->AddOperand(value);
}

bool DispatchSpecialBoolean(int32_t id) {
  if (!IsSpecialBoolean(id)) return false;
  switch (id) {
    case 176: case 177: case 178: case 179: case 180: case 181: {
      // Comparison kinds by id: 176 equal, 181 not equal, 177 greater, 179 greater or equal,
      // 178 less, 180 less or equal.
      static constexpr int32_t kKind[] = {0, 2, 4, 3, 5, 1};
      OpenMathStack(BooleanComparisonDestination{});
      GetCurMathStack(GetCurFrame())->PushItem(std::make_shared<ComparatorOperator>(kKind[id - 176]));
      return true;
    }
    case 94: ApplyBoolean(PostFlags().command453Ran); return true;
    case 95: ApplyBoolean(PostFlags().pathIsPlanar); return true;
    case 196: ApplyBoolean(PostFlags().reservedFlag); return true;
    default: return false;
  }
}

void RegisterLogicalTestBuiltins() {
  SetCommandBuiltin(kIf, &C_If);
  SetCommandBuiltin(389, &C_Not);
  SetCommandBuiltin(390, &C_And);
  SetCommandBuiltin(kOr, &C_Or);
  SetCommandBuiltin(kElse, &C_Else);
  SetCommandBuiltin(kEndIf, &C_EndIf);
}
