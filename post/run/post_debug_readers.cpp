#include "post/run/post_debug_readers.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "post/builtins/builtin_table.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/flow/feed_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/interp/post_frames.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"

namespace {

constexpr int32_t kMoveStartState = 16;

int32_t RotaryIndex(int32_t index) { return index < 0 ? OpSpindleAxis(GetPostCurOp()) : index; }
bool InSlots(int32_t index) { return index >= 0 && index <= 2; }

}  // namespace

double DebugLinearAxisValue(int32_t index) {
  return InSlots(index) ? LinearValueAtIfPresent(index, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisValue(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryValueAtIfPresent(i, kMoveStartState).value : 0.0;
}

double DebugRotaryAxisReading(int32_t index) {
  const int32_t i = RotaryIndex(index);
  return InSlots(i) ? RotaryCurrentValue(i, CurrentStepState()).value : 0.0;
}

bool CurrentPostPointInPathCS(int32_t mode, TPt3d& out) {
  if (!PostMainItr()) return false;
  try {
    const AxisStateRecord& r = GetStepState(GetCurStepStateID(false, true));
    const CFeature& f = r.feat.feature;
    TPt3d p = (mode & 0xff) == 1 ? f.start() : f.end();
    const int16_t op = r.op.op > 0 ? r.op.op : GetPostCurOp().op;
    if (op > 0) {
      const int16_t pathCS = GetOpEffectiveCS(op);
      if (pathCS > 0) TransformPosCS(p, GetOpCS(op), pathCS, true);
    }
    out = p;
    return true;
  } catch (const CPostException&) {
    // A debugger asking between the run's records never ends the run.
    return false;
  }
}

extern "C" int32_t qv_GetCurrentPostPointInPathCS(int32_t mode, double* point) {
  TPt3d p;
  if (!point || !CurrentPostPointInPathCS(mode, p)) return -1;
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return 0;
}

namespace {

// The segment at an index of the definition's number order, or null.
const Korvanex::PostEngine::ProgSub* SubroutineAt(int32_t index) {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!def || index < 0 || static_cast<size_t>(index) >= def->code.size()) return nullptr;
  auto it = def->code.begin();
  std::advance(it, index);
  return &it->second;
}

bool HasPositions(const Korvanex::PostEngine::ProgSub& sub) {
  return std::any_of(sub.commands.begin(), sub.commands.end(),
                     [](const Korvanex::PostEngine::ProgCommand& c) { return c.offset > 0; });
}

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A reader of run state that the run may refuse (a state that cannot be entered, a loop the
// question does not fit): the fallback instead of a post error.
template <class T, class Read>
T ReadOrNeutral(T fallback, Read&& read) {
  try {
    return read();
  } catch (const CPostException&) {
    return fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

int32_t PostSubroutineCount() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  return def ? static_cast<int32_t>(def->code.size()) : 0;
}

std::string PostSubroutineName(int32_t index) {
  const Korvanex::PostEngine::ProgSub* sub = SubroutineAt(index);
  if (!sub) return {};
  return sub->name.empty() && sub->id == 0 ? "Root" : sub->name;
}

std::vector<int32_t> PostSubroutineDebugOffsets(int32_t index) {
  const Korvanex::PostEngine::ProgSub* sub = SubroutineAt(index);
  std::vector<int32_t> offsets;
  if (!sub || !HasPositions(*sub)) return offsets;
  offsets.reserve(sub->commands.size());
  for (const auto& c : sub->commands) offsets.push_back(ClampToInt32(c.offset));
  return offsets;
}

bool PostHasDebugOffsets() {
  const auto& def = Korvanex::PostEngine::PostFormPtr();
  if (!def) return false;
  return std::any_of(def->code.begin(), def->code.end(), [](const auto& entry) { return HasPositions(entry.second); });
}

bool PostRunActive() { return PostMainItr() != nullptr && !bPostDone; }

bool HasPostOpEntry(const OpInstID& key) {
  const auto it = PostOpRecords().find(key);
  return it != PostOpRecords().end() && it->second && it->second->postOp;
}

namespace {

// The record the running frame executes (the one a built-in's arguments follow), or null before
// its first one.
const Korvanex::PostEngine::ProgCommand* ExecutedRecord(const PostProgFunction* frame) {
  if (!frame || !frame->currentRecord || frame->currentRecord->type == Korvanex::PostEngine::kRecNone)
    return nullptr;
  return frame->currentRecord;
}

}  // namespace

PostCommandState CurrentPostCommandState() {
  PostCommandState s;
  const PostProgFunction* frame = GetCurFrame();
  const Korvanex::PostEngine::ProgCommand* r = ExecutedRecord(frame);
  if (!r) return s;
  s.command = r->command;
  s.type = r->type;
  // Its own index: the frame's index has moved on over the arguments the record took.
  s.record = frame->recordIndex;
  if (frame->segment) {
    const auto& records = frame->segment->commands;
    if (!records.empty() && r >= records.data() && r < records.data() + records.size())
      s.record = static_cast<int32_t>(r - records.data());
  }
  return s;
}

std::string GetPostCommandName(int32_t number) {
  const char* name = DeprecatedCommandName(number);
  return name ? name : std::string();
}

double DebugFeedStateValue() {
  return ReadOrNeutral(0.0, [] { return StateOutputFeed(FeedStepState(false)); });
}

int32_t DebugFeatureElementType() {
  return ReadOrNeutral(int32_t{0}, [] { return GetDebugElementType(); });
}

double DebugPostPointX() {
  TPt3d p;
  return CurrentPostPointInPathCS(0, p) ? p.x : 0.0;
}

int32_t DebugStateInteger(int32_t slot) {
  switch (slot) {
    case 0: return GetCallDepth();
    case 1: return ReadOrNeutral(int32_t{-1}, [] { return GetCurStepStateID(false, true); });
    case 2: return PostLoopKind;
    case 3: {
      const Korvanex::PostEngine::ProgCommand* r = ExecutedRecord(GetCurFrame());
      return r ? ClampToInt32(r->offset) : -1;
    }
    default: return -1;
  }
}
