#pragma once
// The legacy block test's common case, inline: the record loop applies every boolean it runs
// through this, where the call into ApplyBoolean and its register saves cost as much as the
// test itself. Only the record loop and the logical tests include it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/interp/post_frames.h"

namespace legacy_boolean_detail {

inline constexpr int32_t kOrCommand = 391;

// The bytes a list's entries take, read from its two ends: a record's byte offset compared with
// a segment's is a bounds test without a division (the record loop and the booleans use it).
template <typename T>
inline size_t BytesOf(const std::vector<T>& list) {
  return static_cast<size_t>(reinterpret_cast<const char*>(std::to_address(list.end())) -
                             reinterpret_cast<const char*>(list.data()));
}

// Kept skip targets stand for every record of a segment of this count (only such a segment
// keeps them): in bytes, a kept target's 4 against a record's 40, which needs no division.
static_assert(sizeof(Korvanex::PostEngine::ProgCommand) == 10 * sizeof(int32_t));
inline bool KeptForExtent(const std::vector<int32_t>& kept, size_t extent) {
  return BytesOf(kept) * 10 == extent;
}

// The walk from the frame's record to the else or end if that closes its block, kept once the
// frame has walked often enough.
[[gnu::noinline]] void WalkAndKeepSkip(PostProgFunction& frame);
// The legacy boolean's general way, for every case.
void ApplyLegacyBooleanAnywhere(bool value);

}  // namespace legacy_boolean_detail

// ApplyBoolean for a post compiled for legacy logic.
inline void ApplyLegacyBoolean(bool value) {
  using namespace legacy_boolean_detail;
  using Korvanex::PostEngine::kRecCommand;
  using Korvanex::PostEngine::ProgCommand;
  // Nearly every boolean stands inside its frame's segment with a record after it: that record
  // and the skip from this one are read from the segment at hand.
  if (PostProgFunction* f = GetCurFrame(); f && f->segment && f->recordIndex >= 0) {
    const auto& records = f->segment->commands;
    const ProgCommand* first = records.data();
    const size_t extent = BytesOf(records);
    const auto from = static_cast<size_t>(f->recordIndex);
    if ((from + 1) * sizeof(ProgCommand) < extent) {
      const ProgCommand& next = first[from + 1];
      const bool nextIsOr = next.type == kRecCommand && next.command == kOrCommand;
      if (value != bLogicSense) {
        // As SkipToElseOrEndIf: a kept target, else the walk. Kept targets for this extent
        // number more than from + 1 records, so the one at from is there to read.
        if (nextIsOr) return;
        const std::vector<int32_t>& kept = f->skipTargets;
        if (KeptForExtent(kept, extent)) {
          if (const int32_t to = kept[from]; to >= 0) {
            f->recordIndex = to;
            return;
          }
        }
        WalkAndKeepSkip(*f);
        return;
      }
      if (!nextIsOr) return;
    }
  }
  ApplyLegacyBooleanAnywhere(value);
}

// ApplyBoolean with the legacy way inline: the one the record loop calls.
inline void ApplyBooleanInline(bool value) {
  if (!PostUsesLogicalTests())
    ApplyLegacyBoolean(value);
  else
    ApplyBoolean(value);
}
