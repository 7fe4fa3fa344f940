#include "post/flow/repeat_data.h"

#include <cstring>

#include "pathdata/elements/feature.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_repeat_loops.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/run/post_exception.h"
#include "post/run/post_mode_queries.h"

namespace {

struct RepeatState {
  std::map<std::string, RepeatData> table;
  std::vector<std::string> stack;
  bool leavePending = false;
};
RepeatState& R() {
  static RepeatState r;
  return r;
}

// The key a repeat marker carries: its data up to the first NUL (a key without one ends with the
// data).
std::string MarkerKey(const CFeature& f) {
  const uint8_t* data = nullptr;
  const int32_t n = f.marker_data(&data);
  if (n <= 0 || !data) return {};
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, size_t(n)));
}

}  // namespace

void EnterRepeat(const std::string& name) {
  R().stack.push_back(name);
  ++R().table[name].passCount;
}

void LeaveRepeat() {
  if (!R().stack.empty()) R().stack.pop_back();
}

void ClearRepeatStack() {
  R().stack.clear();
  R().leavePending = false;
}

void ClearRepeats() {
  R().table.clear();
  ClearRepeatStack();
}

std::string CurrentRepeatName() { return R().stack.empty() ? std::string() : R().stack.back(); }

RepeatData& CurrentRepeatData() {
  const std::string name = CurrentRepeatName();
  const auto it = R().table.find(name);
  if (it == R().table.end()) ThrowPostException("Data for repeat " + name + " not found");
  return it->second;
}

bool IsFirstRepeatPass() { return CurrentRepeatData().passCount == 1; }

double GetRepeatValue(const std::string& key) {
  const RepeatData& d = CurrentRepeatData();
  const auto it = d.values.find(key);
  return it == d.values.end() ? 0.0 : it->second;
}

bool HasRepeatValue(const std::string& key) { return CurrentRepeatData().values.count(key) != 0; }

void SetRepeatValue(const std::string& key, double value) { CurrentRepeatData().values[key] = value; }

bool IsOutermostRepeat() {
  if (R().stack.empty()) return true;
  const std::string& top = R().stack.back();
  const int16_t op = CurGlobalOp().op;
  if (top == "Korvanex.Repeat.Rotary") return true;
  if (top == "Korvanex.Repeat.Origin") return OpRotationCount(op) <= 1;
  if (top == "Korvanex.Repeat.Depth") return OpOriginCount(op) <= 1 && OpRotationCount(op) <= 1;
  return false;
}

SavedRepeatInfo SaveRepeatInfo() { return SavedRepeatInfo{R().table, R().stack}; }

void RestoreRepeatInfo(const SavedRepeatInfo& saved) {
  R().table = saved.table;
  R().stack = saved.stack;
}

std::map<std::string, RepeatData>& RepeatTable() { return R().table; }

bool StepperStyleRepeatsInUse() { return SteppingRepeatsInForce(); }

void PopPendingRepeat() {
  if (!R().leavePending) return;
  LeaveRepeat();
  R().leavePending = false;
}

bool RepeatPopPending() { return R().leavePending; }
void SetRepeatPopPending(bool pending) { R().leavePending = pending; }

void UpdateRepeatTracking(const CFeature& f, bool atToolpathEnd) {
  if (f.is_marker("MRK.PI.Repeat Start")) {
    EnterRepeat(MarkerKey(f));
  } else if (f.is_marker("MRK.PI.Repeat End")) {
    R().leavePending = true;
  } else if (atToolpathEnd || f.is_marker("MRK.PI.Toolpath Start")) {
    // A toolpath's repeats never reach into the next toolpath.
    ClearRepeats();
  }
}
