/*
 * Builds the path a flow replays for its current operation, together with the events positioned on
 * it. LoadFlowOpPath takes a pending custom path or else the stored toolpath, puts utility tools
 * back into the latter, expands drill holes where the settings ask for it, mirrors if needed and
 * hands the result to the flow. Insertion rebuilds the path piece by piece and renumbers its
 * features, so events are moved along with each piece. The helpers share one cursor that only
 * moves forward, which is why records and events must be sorted by position.
 */
#include "machine/progitr/flow_path_load.h"

#include <algorithm>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/drill_expand.h"
#include "machine/progitr/path_pieces.h"
#include "machine/progitr/replay_services.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"

namespace {

CPath NewTemp(int32_t type) {
  CPath p;
  p.open_ex(2, -1, true, 1, type);
  return p;
}

// Copies features [s, e] of source (the end features cut at the positions' parameters) into
// dest, moving the events on each copied feature.
void CopyPiece(CPath& source, const PathPos& s, const PathPos& e, CPath& dest, std::vector<PathEvent>& events,
               size_t& cursor) {
  const int32_t last = std::min(e.index, source.count() - 1);
  CFeature f;
  for (int32_t i = std::max(s.index, 0); i <= last; ++i) {
    if (!source.get(i, f)) continue;
    const double a = i == s.index ? s.t : 0.0;
    const double b = i == e.index ? e.t : 1.0;
    PathPos ps{i, a, i == s.index ? s.seq : -1};
    PathPos pe{i, b, i == e.index ? e.seq : 1000};
    if (HasGeomKind(f.type)) {
      // A cut at the very start or end of a feature would leave a sliver without length. Its
      // events stay at the cursor for the next remap to take.
      if (b - a <= 1e-12) continue;
      if (a > 0 || b < 1) f.trim_to(a, b, nullptr, nullptr);
    } else {
      // An element without extent belongs to the piece that reaches past its start.
      const bool startsHere = i > s.index || s.t == 0;
      // This way a cut never doubles the element: cut at parameter 0.5 it goes with the piece
      // before the cut, at 0 with the piece after it.
      const bool endsHere = i < e.index || e.t > 0;
      if (!startsHere || !endsHere) continue;
      ps = PathPos{i, 0, -1};
      pe = PathPos{i, 1, 1000};
    }
    dest.append(f);
    // Must follow the append, because the events take the index of the feature just added.
    cursor = RemapPathEvents(events, cursor, ps, pe, dest.count() - 1);
  }
}

UToolFeatureSource gUToolSource = nullptr;

// The utility tools of an operation placed on its toolpath.
std::vector<PathEvent> CollectUToolFeatures(int16_t op) {
  return gUToolSource ? gUToolSource(op) : std::vector<PathEvent>{};
}

void InsertUToolFeatures(int16_t op, CPath& path, std::vector<PathEvent>& events) {
  std::vector<PathEvent> records = CollectUToolFeatures(op);
  if (records.empty()) return;
  InsertFeaturesAt(records, path, events);
}

}  // namespace

void SetUToolFeatureSource(UToolFeatureSource source) { gUToolSource = source; }

bool IsStateChangeCTool(const CFeature& f) {
  if (f.type != kFeatCTool) return false;
  switch (ctool::Code(f)) {
    case 4: case 11: case 12: case 13: case 15: case 16: case 17: case 37: case 53: return true;
    default: return false;
  }
}

void ExtractStateChanges(CPath& source, CPath& dest, std::vector<PathEvent>& events) {
  events.clear();
  CFeature f;
  for (int32_t i = 0; i < source.count(); ++i) {
    if (!source.get(i, f)) continue;
    if (!IsStateChangeCTool(f)) {
      dest.append(f);
      continue;
    }
    PathEvent ev;
    // The place is counted in dest, not source. With dest empty at first, two lines and then a
    // control give the event (1, 1, -1), the end of the second line.
    ev.pos = dest.has_no_moves(true) ? PathPos{0, 0, -1} : PathPos{dest.count() - 1, 1.0, -1};
    ev.body = f;
    events.push_back(ev);
  }
}

size_t RemapPathEvents(std::vector<PathEvent>& events, size_t cursor, const PathPos& s, const PathPos& e, int32_t n) {
  while (cursor < events.size()) {
    PathEvent& ev = events[cursor];
    // Events are sorted, so the first one beyond the piece ends the search.
    if (e < ev.pos) break;
    // On a piece from 0.25 to 0.75 an event at 0.5 lands at 0.25 / 0.5 = 0.5. Events not after the
    // start get 0, as do those on a piece without length, which would otherwise divide by zero.
    ev.pos.t = (s < ev.pos && e.t != s.t) ? (ev.pos.t - s.t) / (e.t - s.t) : 0.0;
    ev.pos.index = n;
    ++cursor;
  }
  return cursor;
}

void ShiftPathEvents(std::vector<PathEvent>& events, int32_t n) {
  for (PathEvent& ev : events) ev.pos.index += n;
}

void InsertFeaturesAt(const std::vector<PathEvent>& records, CPath& path, std::vector<PathEvent>& events) {
  if (records.empty() || !path.is_open()) return;
  std::stable_sort(events.begin(), events.end(), [](const PathEvent& a, const PathEvent& b) { return a.pos < b.pos; });
  CPath out = NewTemp(path.type());
  size_t cursor = 0;
  PathPos prev{0, 0, -1};
  for (const PathEvent& r : records) {
    // Records at the same place have no piece between them and follow each other in their given
    // order. One record at the middle of a single line yields half line, record, half line.
    if (prev < r.pos) CopyPiece(path, prev, r.pos, out, events, cursor);
    out.append(r.body);
    // Events up to this place that no copied piece has taken move to the start of the inserted
    // feature.
    cursor = RemapPathEvents(events, cursor, r.pos, r.pos, out.count() - 1);
    prev = r.pos;
  }
  const PathPos end{path.count() - 1, 1.0, 1000};
  if (prev < end) CopyPiece(path, prev, end, out, events, cursor);
  // Replaced only now, since the pieces are read from the old path until the end.
  path = out;
}

void LoadFlowOpPath(ProgItr& itr, int flow) {
  ProgItr::impl& d = itr.get_impl();
  FlowInfo& f = d.Flows[size_t(flow)];
  const ProgItrSettings& s = d.Settings;
  const int16_t op = f.CurOp.id.op;
  std::vector<PathEvent> events;
  CPath path;
  trOpInfo info{};
  const bool haveInfo = op >= 1 && GetOpInfo(&info, op) != nullptr;

  if (f.PendingPath.is_open()) {
    // A custom path replaces everything but the mirror.
    path = f.PendingPath;
    // Used once: the next load goes back to the stored toolpath unless a new custom path has been
    // set.
    f.PendingPath = CPath();
    if (s.Switch10 && path.count() == 0) {
      CFeature m;
      path.append(MakeMarkerFeature(kMrkOpPlaceHolder, m));
    }
    CPathReader r(&path, 0, path.count() - 1);
    f.HasReparent = FindMarker(r, kMrkReparentEvt) >= 0 ? 1 : 0;
  } else {
    f.OpPath.close();
    CPath stored = OpenOpToolpath(op, s.PreferEdgePath != 0);
    if (!stored.is_open()) {
      // Without a toolpath the flow gets an empty path and no events.
      f.OpPath = NewTemp(0);
      f.PathEvents.clear();
      return;
    }
    f.FeatToEdge = stored.kind() == 6 ? 1 : 0;
    if (s.Switch2) {
      path = NewTemp(stored.type());
      stored.copy_to(path);
    } else {
      path = stored;
    }
    InsertUToolFeatures(op, path, events);

    if (haveInfo && info.machineType() == 0) {
      if (s.ExpandDrillOps && IsStdMillDrillInfo(info)) {
        // One record an element: a packed path keeps no attributes on its lines and rapids,
        // and the cutting mark of each hole's feed is what finds the holes again.
        CPath holes = NewTemp(0);
        ExpandFlowDrillOp(itr, op, path, holes);
        path = holes;
        // Event positions refer to the path before expansion and mean nothing on the newly
        // numbered one.
        events.clear();
      }
    }
  }

  // Comes after both branches, so custom, stored and expanded paths are all mirrored.
  if (haveInfo && IsOpToolCutDirMatch(op)) {
    CPath mirrored = NewTemp(path.type());
    path.copy_mirrored_to(mirrored, 1, 0.0);
    path = mirrored;
  }
  std::stable_sort(events.begin(), events.end(), [](const PathEvent& a, const PathEvent& b) { return a.pos < b.pos; });
  f.OpPath = path;
  f.PathEvents = std::move(events);
  if (s.FastForward || !s.Switch1) {
    int32_t idx = -1;
    // Stays -1 when the path has no point to find.
    f.LastMoveIndex = f.OpPath.last_point(nullptr, &idx) ? idx : -1;
  }
}
