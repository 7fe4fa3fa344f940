/*
 * Copies an operation's stored toolpath into a scratch path without its dwells and tracked control
 * features, then swaps the copy in and commits it. The work alternates between two phases:
 * ScanUToolRun folds a run of consecutive controls into UToolState, and RebuildOpUTools appends
 * elements until the next control. In between, EmitUTools turns the run's net changes into utility
 * tools. One state serves the whole path, so a run is measured against the settings left by
 * earlier ones.
 */
#include "tools/utility/utool_rebuild.h"

#include <cstring>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "tools/utility/utool.h"

namespace {

// The offset counts bytes from the start of the whole CFeature. Values such as 42 are not aligned
// for a double, hence the copy.
int32_t CToolInt(const CFeature& f, int32_t at) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&f) + at, 4);
  return v;
}
double CToolDouble(const CFeature& f, int32_t at) {
  double v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&f) + at, 8);
  return v;
}

bool IsOffsetMarker(const CFeature& f) {
  return f.type == kFeatMarker && f.is_marker(kUToolTlOffsetMarker);
}

bool IsControl(const CFeature& f) { return f.type == kFeatCTool || IsOffsetMarker(f); }

template <typename T>
bool Emit(UToolTracked<T>& t) {
  // Clearing the flag but keeping current makes the emitted value the baseline for the next run.
  if (!t.changed) return false;
  t.changed = false;
  return true;
}

}  // namespace

UToolState::UToolState(int16_t op_, CPath* out_) : op(op_), out(out_) {
  // These starting values decide what counts as a change: a first feed percentage of 1.0, or an
  // offset equal to the operation's own, makes no tool.
  secondFeed.current = 1.0;
  opDirection = GetOpSpindleDir(op) == 1;
  offset.current = GetOpTLOffset(op);
}

void ScanUToolRun(CRandomReader& reader, UToolState& s) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsControl(f)) return;
    if (f.type != kFeatCTool) {
      const uint8_t* data = nullptr;
      int32_t v = 0;
      if (f.marker_data(&data) >= 4 && data) std::memcpy(&v, data, 4);
      s.offset.Update(v);
      continue;
    }
    switch (f.u.ctool.code) {
      case StartEntryCT: s.feed.Update({1, 0}); break;
      case EndEntryCT: s.feed.Update({2, 0}); break;
      case UserFeedCT: s.feed.Update({0, CToolDouble(f, 42)}); break;
      case FeedPctCT: s.secondFeed.Update(CToolDouble(f, 42)); break;
      case ToolRPMCT:
      case LatheRPMCT:
        // The flag is relative: when the operation's direction is 1, a stored 1 gives reverse
        // false and other values give true.
        s.spindle.Update({CToolDouble(f, 50), (CToolInt(f, 46) == 1) != s.opDirection});
        break;
      case CRCOffCT: s.compensation.Update(0); break;
      case CRCOnCT: s.compensation.Update(1); break;
      case 12: s.compensation.Update(2); break;
      // Untracked codes stay in the path. They are appended before this run's tools get their
      // position, so that position counts them.
      default: s.out->append(f); break;
    }
  }
}

void EmitUTools(UToolState& s, int16_t op, int32_t feature, double parameter) {
  if (Emit(s.feed))
    AddOpUTool(op, kUFeedRate, s.feed.current.mode, feature, parameter, s.feed.current.value, -1,
               nullptr);
  if (Emit(s.secondFeed))
    AddOpUTool(op, kUFeedRate, 3, feature, parameter, s.secondFeed.current, -1, nullptr);
  if (Emit(s.spindle))
    AddOpUTool(op, kUSpindleSpeed, 0, feature, parameter, s.spindle.current.speed,
               s.spindle.current.reverse ? 1 : 0, nullptr);
  if (Emit(s.compensation))
    AddOpUTool(op, kUCRC, 0, feature, parameter, -1.0, s.compensation.current, nullptr);
  if (Emit(s.offset))
    AddOpUTool(op, kUTlOffsetNum, 0, feature, parameter, -1.0, s.offset.current, nullptr);
}

void RebuildOpUTools(int16_t op, bool recreate) {
  if (op < 0 || op > kMaxUToolOp || GetOpStatus(op) != 2) return;
  const int16_t slot = GetOpDataIndex(op);
  const int32_t kind = GetOpPathKind(op, false);
  if (slot < 0 || !StoredPathExists(int16_t(kind), slot)) return;
  if (recreate && !HasOpUTools(op)) SetOpUToolSet(op, new UtilToolSet(op, kUToolWindow));

  CPath p;
  if (!p.open_ex(kind, slot, false, 1, 0)) return;
  CPath q;
  if (!q.open_ex(2, -1, true, 1, p.type())) return;
  UToolState state(op, &q);
  CPathReader reader(&p);
  reader.reset();
  auto position = [&](int32_t& feature, double& parameter) {
    // Tools stand at the end of the last element copied so far: after three elements that is
    // feature 2, parameter 1.0.
    const int32_t n = q.count();
    feature = n == 0 ? 0 : n - 1;
    parameter = n == 0 ? 0.0 : 1.0;
  };
  CFeature f;
  for (;;) {
    ScanUToolRun(reader, state);
    int32_t feature = 0;
    double parameter = 0;
    if (recreate) {
      position(feature, parameter);
      EmitUTools(state, op, feature, parameter);
    }
    // Tested after the emission, so controls at the very end of the path still become tools.
    if (reader.at_end()) break;
    for (; !reader.at_end(); reader.next()) {
      reader.current(f);
      if (IsControl(f)) break;
      if (f.type == kFeatDwell) {
        if (recreate) {
          position(feature, parameter);
          const auto& d = f.u.std_feat.feat_type.adwell;
          AddOpUTool(op, kUDwell, 0, feature, parameter, d.amount, d.mode, nullptr);
        }
        continue;
      }
      q.append(f);
    }
  }
  // p is the path opened on the operation's slot, so it must take the new contents before the
  // commit.
  p.swap(q);
  p.commit();
  p.close();
  q.close();
}
