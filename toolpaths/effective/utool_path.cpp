/*
 * Merges an operation's stored toolpath with the features made from its utility tools.
 * GetOpPathWithUTools opens the path, collects records through a selector, adds compensation pairs
 * where needed, and copies the path piece by piece with each record put in at its position. Where
 * the control compensates, the part between an on and an off record goes to MergeCRCSection, and
 * MergeJoined ties the plain parts to its result. Compensated results with all kinds are kept in a
 * cache keyed by operation, which stays right only while the registered callbacks drop stale
 * entries.
 */
#include "toolpaths/effective/utool_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_events.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_rebuild.h"
#include "toolpaths/effective/control_crc.h"

namespace {

// Compensated paths by operation; an entry without a path remembers a failed compensation.
std::map<int16_t, std::optional<CPath>>& Cache() {
  static std::map<int16_t, std::optional<CPath>> cache;
  return cache;
}

// Writes v at a byte offset counted from the start of the feature, not of its payload. It goes
// through memcpy because an offset such as 42 is not aligned for a double, and T sets how many
// bytes are written, so callers name it explicitly.
template <typename T>
void PutAt(CFeature& f, int32_t at, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&f) + at, &v, sizeof v);
}

CPath NewTemp(int32_t type) {
  CPath p;
  p.open_ex(2, -1, true, 1, type);
  return p;
}

bool IsCTool(const CFeature& f, int32_t code) {
  return f.type == kFeatCTool && f.u.ctool.code == code;
}
bool IsCRCOnRec(const CFeature& f) { return IsCTool(f, 11) || IsCTool(f, 12); }
bool IsCRCRec(const CFeature& f) { return IsCRCOnRec(f) || IsCTool(f, 13); }
// MergeUToolFeatures drops these from the path pieces it copies, while records are appended
// directly and so escape the filter.
bool IsFeedChange(const CFeature& f) {
  return f.type == kFeatCTool && (f.u.ctool.code == 15 || f.u.ctool.code == 16 ||
                                  f.u.ctool.code == 17 || f.u.ctool.code == 37);
}
bool IsRapidType(int32_t t) { return t == kFeatRapid || t == kFeatRapidABC || t == kFeatRapidIJK; }
bool IsLineType(int32_t t) { return t == kFeatLine || t == kFeatLineIJK; }

// Ignores Z, so a vertical line passes. An arc that returns to its start passes too, which is why
// callers ask this only of lines.
bool SameXY(const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  const double tol = UnitTolerance();
  return std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
}

bool IsCutXYMove(const CFeature& f) {
  if (!IsPathMotionType(f.type) || IsRapidType(f.type)) return false;
  return !(IsLineType(f.type) && SameXY(f));
}

bool IsRapidOrPlunge(const CFeature& f) {
  if (IsRapidType(f.type)) return true;
  return f.type == kFeatLine && SameXY(f) && std::fabs(f.start().z - f.end().z) > UnitTolerance();
}

bool HasMotion(CPath& p) { return p.is_open() && !p.has_no_moves(false); }

// A joining line from a to b; with axis, a tool-axis line carrying it at both ends.
void AppendJoin(const TPt3d& a, const TPt3d& b, const TPt3d* axis, CPath& out) {
  CFeature line;
  line.set_type(axis ? kFeatLineIJK : kFeatLine);
  line.set_start(a);
  line.trFeature::set_end(b);
  if (axis) {
    line.set_start_ijk(*axis);
    line.set_end_ijk(*axis);
  }
  out.append(line);
}

CPathPos Clamped(CPathPos p) {
  // A tool that is not placed sits before the path: the copy after it starts at the path's start.
  if (p.index < 0) return {0, 0.0};
  return p;
}

}  // namespace

// ---- Selectors ----------------------------------------------------------------------------------

bool UToolSelector::accept(const UTool&) { return true; }

AddUTool::AddUTool(int16_t op, bool allKinds)
    : allKinds_(allKinds),
      track_((allKinds && OpUsesCRC(op)) || OpHasControlCompensation(op)) {}

// Keeps state between calls: lastMode_ starts at 0, so an off before any on is refused and
// repeated modes collapse. Modes 0, 1, 1, 2, 0 give refuse, accept, refuse, accept, accept when
// compensation is tracked. One selector therefore serves one pass over one set.
bool AddUTool::accept(const UTool& tool) {
  const int32_t kind = tool.kind();
  if (kind < 0 || kind >= kUAngleMin) return false;
  if (kind != kUCRC) return allKinds_;
  const int32_t mode = static_cast<const UCRC&>(tool).mode;
  if (!track_ || mode == lastMode_) return false;
  lastMode_ = mode;
  return true;
}

// The index breaks ties, so an automatic record with index -1 sorts ahead of a tool at the same
// spot: {5, 0.0, -1} comes before {5, 0.0, 0}.
bool operator<(const UToolPos& a, const UToolPos& b) {
  if (a.feature != b.feature) return a.feature < b.feature;
  if (a.parameter != b.parameter) return a.parameter < b.parameter;
  return a.index < b.index;
}

// ---- Features of utility tools ------------------------------------------------------------------

int32_t ResolveTlOffsetNum(int32_t number, int16_t op) {
  if (number == -15000) return GetOpTLOffset(op);
  if (number == -15001) {
    const int32_t tool = GetOpStatus(op) == 0 ? 0 : GetOpTool(op);
    if (tool > 0 && GetToolType(tool) == 1 && ToolHasDeflectOffset(tool))
      return int16_t(GetToolDeflectOffset(tool));
    return GetOpTLOffset(op);
  }
  return number;
}

bool IsLatheRapidFeed(int16_t op, double value) {
  return op > 0 && GetOpStatus(op) != 0 && GetOpMachineType(op) == 1 && GetOpTool(op) > 0 &&
         OpHasToolpath(op) && value >= 1000000.0 && GetMachPrefFlag9();
}

void MakeUToolFeature(const UTool& tool, int16_t op, CFeature& f) {
  f.clear();
  std::memset(&f.u, 0, sizeof f.u);
  auto ctool = [&](int32_t code) { MakeCToolFeature(code, TPt3d{0, 0, 0}, f); };
  auto marker = [&](const char* name, int32_t length, const void* data) {
    MakeMarkerFeature(name, f);
    f.set_marker_data(length, data);
  };
  switch (tool.kind()) {
    case kUFeedRate: {
      const auto& t = static_cast<const UFeedRate&>(tool);
      if (t.mode == 0) {
        ctool(UserFeedCT);
        PutAt<double>(f, 42, t.value);
      } else if (t.mode == 1) {
        ctool(StartEntryCT);
      } else if (t.mode == 2) {
        ctool(EndEntryCT);
      } else if (t.mode == 3 && !IsLatheRapidFeed(op, t.value)) {
        ctool(FeedPctCT);
        PutAt<double>(f, 42, t.value);
      }
      break;
    }
    case kUSpindleSpeed: {
      const auto& t = static_cast<const USpindleSpeed&>(tool);
      const int16_t own = tool.op();
      const bool lathe = GetOpStatus(own) != 0 && GetOpMachineType(own) == 1;
      ctool(lathe ? LatheRPMCT : ToolRPMCT);
      PutAt<int32_t>(f, 42, lathe ? GetOpWorkpiece(own) : GetOpToolTG(own));
      // Works as an exclusive or: the result is 1 when just one of the two holds. Direction 1 with
      // reverse 0 gives 1, direction 1 with reverse 1 gives 0.
      PutAt<int32_t>(f, 46, ((GetOpSpindleDir(own) == 1) != (t.reverse != 0)) ? 1 : 0);
      PutAt<double>(f, 50, t.speed);
      break;
    }
    case kUTlOffsetNum: {
      const int32_t n = ResolveTlOffsetNum(static_cast<const UTlOffsetNum&>(tool).number, op);
      marker(kUToolTlOffsetMarker, 4, &n);
      break;
    }
    case kUText: {
      const std::string& text = static_cast<const UText&>(tool).text;
      marker(kUToolTextMarker, int32_t(text.size() + 1), text.c_str());
      break;
    }
    case kUCRC: {
      const int32_t mode = static_cast<const UCRC&>(tool).mode;
      ctool(mode == 0 ? CRCOffCT : mode == 1 ? CRCOnCT : 12);
      break;
    }
    case kUDwell: {
      const auto& t = static_cast<const UDwell&>(tool);
      f.set_type(kFeatDwell);
      f.set_start(TPt3d{0, 0, 0});
      f.u.std_feat.feat_type.adwell.mode = t.flag;
      f.u.std_feat.feat_type.adwell.amount = t.value;
      break;
    }
    case kUProgramStop: {
      const uint8_t flag = static_cast<const UProgramStop&>(tool).flag ? 1 : 0;
      marker(kUToolProgStopMarker, 1, &flag);
      break;
    }
    case kUTlSubPos: {
      const double v = static_cast<const UTlSubPos&>(tool).value;
      marker(kUToolSubPosMarker, 8, &v);
      break;
    }
    case kUAngleMin:
      ctool(5);
      PutAt<int32_t>(f, 42, static_cast<const UAngleMin&>(tool).value);
      break;
    default: break;
  }
}

// Records keep the order of the set; nothing sorts them here. The merges walk them forwards and
// InsertCRCPair does a binary search in them, so both depend on the set giving its tools in path
// order. Without a set the list stays empty.
void CollectUToolFeatures(int16_t op, UToolFeatureList& list, UToolSelector& selector) {
  list.clear();
  UtilToolSet* set = GetToolSetByIndex(op);
  if (!set) return;
  set->PrepareUTools();
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    const UTool* t = set->At(i);
    if (!selector.accept(*t)) continue;
    UToolFeatureRec rec;
    MakeUToolFeature(*t, op, rec.feature);
    if (rec.feature.type == kFeatNothing) continue;
    rec.pos = {t->featureIndex(), t->parameter(), i};
    list.push_back(std::move(rec));
  }
}

// ---- Reader searches and copies -----------------------------------------------------------------

bool IsUToolMotionFeature(const CFeature& f) { return IsPathMotionType(f.type); }

// Searches from where the reader stands and does not step past a match, so the caller must call
// next() before searching again or the same feature is found. On -1, f holds the last feature
// read, if any, not a match.
int32_t FirstMatchIndex(CRandomReader& r, CFeature& f, bool (*predicate)(const CFeature&)) {
  for (; !r.at_end(); r.next())
    if (predicate(r.current(f))) return r.index();
  return -1;
}
int32_t FindNextMotionFeature(CRandomReader& r, CFeature& f) {
  return FirstMatchIndex(r, f, IsUToolMotionFeature);
}
int32_t FirstCRCOnIndex(CRandomReader& r, CFeature& f) { return FirstMatchIndex(r, f, IsCRCOnRec); }
int32_t FirstCRCOffIndex(CRandomReader& r, CFeature& f) {
  return FirstMatchIndex(r, f, [](const CFeature& g) { return IsCTool(g, 13); });
}
int32_t FirstMotionOrCRCOnIndex(CRandomReader& r, CFeature& f) {
  return FirstMatchIndex(r, f, [](const CFeature& g) {
    return IsUToolMotionFeature(g) || IsCRCOnRec(g);
  });
}

void CopyUnless(CLoopReader& r, bool (*predicate)(const CFeature&), CPath& out) {
  CFeature f;
  for (r.reset(); !r.at_end(); r.next())
    if (!predicate(r.current(f))) out.append(f);
}

void CopyUntilMotion(CRandomReader& r, CPath& out) {
  CFeature f;
  for (; !r.at_end(); r.next()) {
    r.current(f);
    if (IsUToolMotionFeature(f) || IsToolAxisMarker(f)) return;
    out.append(f);
  }
}

// ---- Merging ------------------------------------------------------------------------------------

void MergeUToolFeatures(CPath& path, CPathPos from, CPathPos to, UToolRecIter first,
                        UToolRecIter last, CPath& out) {
  // Each piece runs from the previous record to the next. Records at {3, 0.5} and {7, 0.0} give
  // the path up to {3, 0.5}, the first feature, the path on to {7, 0.0}, the second feature, then
  // the rest.
  CPathPos prev = Clamped(from);
  for (UToolRecIter r = first; r != last; ++r) {
    CTrimReader piece(&path, prev, r->pos.pos());
    CopyUnless(piece, IsFeedChange, out);
    out.append(r->feature);
    prev = Clamped(r->pos.pos());
  }
  CTrimReader piece(&path, prev, to);
  CopyUnless(piece, IsFeedChange, out);
}

// Adds a plain stretch after what out already holds. When out has motion, compensation may have
// left its end off the stored path, so the stretch is built apart in t and its start is tied to
// that end in one of three ways.
void MergeJoined(CPath& path, CPathPos from, CPathPos to, UToolRecIter first, UToolRecIter last,
                 CPath& out) {
  if (!HasMotion(out)) {
    MergeUToolFeatures(path, from, to, first, last, out);
    return;
  }
  CPath t = NewTemp(path.type());
  MergeUToolFeatures(path, from, to, first, last, t);
  TPt3d e{};
  int32_t lastIndex = -1;
  out.last_point(&e, &lastIndex);
  CPathReader tr(&t);
  tr.reset();
  CFeature f;
  const int32_t fi = FindNextMotionFeature(tr, f);
  if (fi < 0) {
    // The stretch has no motion, so a line leads from the end of out back to the stored path at
    // the from position, keeping the last tool axis if there was one.
    CFeature lastF;
    const bool ijk = lastIndex >= 0 && out.get(lastIndex, lastF) && IsToolAxisKind(lastF.type);
    const TPt3d axis = ijk ? lastF.end_ijk() : TPt3d{};
    CFeature at;
    const CPathPos p = Clamped(from);
    const TPt3d target = path.get(p.index, at) ? at.point_at(p.parameter) : e;
    AppendJoin(e, target, ijk ? &axis : nullptr, out);
  } else if (IsLineType(f.type)) {
    f.set_start(e);
    t.put(fi, f);
  } else {
    // Other moves, such as rapids and arcs, keep their shape and get a joining line in front. It
    // goes into out before the features of t, so records ahead of the first move come after the
    // join.
    const bool ijk = IsToolAxisKind(f.type);
    const TPt3d axis = ijk ? f.end_ijk() : TPt3d{};
    AppendJoin(e, f.start(), ijk ? &axis : nullptr, out);
  }
  CFeature g;
  for (int32_t i = 0; i < t.count(); ++i)
    if (t.get(i, g)) out.append(g);
}

void MergeWithCRCSections(int16_t op, bool allKinds, CPath& path, const UToolFeatureList& list,
                          CPath& out) {
  // Consumes the records pair by pair: the part before an on record is merged plainly, the part up
  // to the next off record as a compensated section. For on, feed, off, text, the feed goes into
  // the section and the text into the final plain part.
  CPathPos prev{0, 0.0};
  UToolRecIter begin = list.begin();
  for (;;) {
    UToolRecIter on = std::find_if(begin, list.end(),
                                   [](const UToolFeatureRec& r) { return IsCRCOnRec(r.feature); });
    if (on == list.end()) break;
    UToolRecIter off = std::find_if(on + 1, list.end(), [](const UToolFeatureRec& r) {
      return IsCTool(r.feature, 13);
    });
    // An on record without an off opens no section; begin has not moved past it, so it and
    // everything after it are merged plainly below.
    if (off == list.end()) break;
    MergeJoined(path, prev, on->pos.pos(), begin, on, out);
    if (allKinds) out.append(on->feature);
    MergeCRCSection(op, IsCTool(on->feature, 12), path, on->pos.pos(), off->pos.pos(), on + 1, off,
                    out);
    if (allKinds) out.append(off->feature);
    prev = off->pos.pos();
    begin = off + 1;
  }
  MergeJoined(path, prev, {path.count() - 1, 1.0}, begin, list.end(), out);
}

// ---- Automatic compensation pairs ---------------------------------------------------------------

void InsertCRCPair(const UToolPos& on, const UToolPos& off, UToolFeatureList& list) {
  UToolFeatureRec a;
  a.pos = on;
  MakeCToolFeature(CRCOnCT, TPt3d{0, 0, 0}, a.feature);
  auto less = [](const UToolFeatureRec& r, const UToolPos& p) { return r.pos < p; };
  auto at = std::lower_bound(list.begin(), list.end(), on, less);
  // Inserting can invalidate iterators, so at is taken anew from insert. The second search starts
  // after it, which keeps off behind on even at equal positions.
  at = list.insert(at, std::move(a));
  UToolFeatureRec b;
  b.pos = off;
  MakeCToolFeature(CRCOffCT, TPt3d{0, 0, 0}, b.feature);
  auto at2 = std::lower_bound(at + 1, list.end(), off, less);
  list.insert(at2, std::move(b));
}

// Puts a pair round a run of cutting moves that ends at a rapid or plunge. For rapid, plunge,
// line, arc, line, rapid at indices 0 to 5, the run starts at 2, on goes to {2, 0.0} and off to
// {4, 0.0}, and the next search starts at 6.
void AddAutoCRCPairs(CPath& path, UToolFeatureList& list) {
  const int32_t n = path.count();
  CFeature f;
  int32_t i = 0;
  while (i < n) {
    int32_t b = -1;
    for (int32_t k = i; k < n && b < 0; ++k)
      if (path.get(k, f) && IsCutXYMove(f)) b = k;
    if (b < 0) break;
    int32_t rapid = -1;
    for (int32_t k = b + 1; k < n && rapid < 0; ++k)
      if (path.get(k, f) && IsRapidOrPlunge(f)) rapid = k;
    const int32_t end = rapid >= 0 ? rapid - 1 : n - 1;
    // Stops above b, so a run with a single cutting move gets no pair.
    for (int32_t c = end; c > b; --c) {
      if (!path.get(c, f) || !IsCutXYMove(f)) continue;
      // A closing line is left outside the compensation, with off at its start; a closing arc
      // stays inside, with off at its end.
      InsertCRCPair({b, 0.0, -1}, {c, IsLineType(f.type) ? 0.0 : 1.0, -1}, list);
      break;
    }
    if (rapid < 0) break;
    i = rapid + 1;
  }
}

bool OpNeedsAutoCRC(int16_t op, const UToolFeatureList& list) {
  if (!OpUsesCRC(op) || GetOpToolSide(op) == 2) return false;
  return std::none_of(list.begin(), list.end(),
                      [](const UToolFeatureRec& r) { return IsCRCRec(r.feature); });
}

// True means that pairs were called for, even if the path had no run to put them on.
bool AddAutoCRCIfNeeded(int16_t op, CPath& path, UToolFeatureList& list) {
  if (!OpNeedsAutoCRC(op, list)) return false;
  AddAutoCRCPairs(path, list);
  return true;
}

bool UTools::CheckOpCRCUTools(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  CPath p = OpenOpToolpath(op, true);
  if (!HasMotion(p)) return false;
  AddUTool selector(true, OpUsesCRC(op) || OpHasControlCompensation(op));
  UToolFeatureList list;
  CollectUToolFeatures(op, list, selector);
  return OpNeedsAutoCRC(op, list);
}

// ---- The effective toolpath ---------------------------------------------------------------------

CPath GetOpPathWithUTools(int16_t op, bool allKinds, bool alternate, bool* compensated) {
  bool dummy = false;
  bool& comp = compensated ? *compensated : dummy;
  comp = false;
  CPath p = OpenOpToolpath(op, alternate);
  if (!HasMotion(p)) return p;
  const bool altPath = p.kind() == kOpPathAlternate;
  if (altPath) comp = true;
  bool compensate = !altPath && alternate && OpHasControlCompensation(op);
  // Only requests with all kinds read or fill the cache, since a result lacking the other kinds
  // would be wrong for them.
  if (compensate && allKinds) {
    auto it = Cache().find(op);
    if (it != Cache().end()) {
      if (it->second) {
        comp = true;
        return *it->second;
      }
      compensate = false;
    }
  }
  AddUTool selector(op, allKinds);
  UToolFeatureList list;
  CollectUToolFeatures(op, list, selector);
  // Automatic pairs are inserted as features only; the geometry stays as stored and nothing is
  // cached.
  if (allKinds && AddAutoCRCIfNeeded(op, p, list)) compensate = false;
  // Without records the stored path goes back untouched, with its own feed changes still in it.
  if (list.empty()) return p;
  CPath t = NewTemp(p.type());
  if (compensate) {
    try {
      MergeWithCRCSections(op, allKinds, p, list, t);
    } catch (const TrimException&) {
      // The merge may have stopped halfway, so t is emptied before the plain merge below fills it.
      t.clear();
      compensate = false;
    }
    comp = compensate;
    if (allKinds) Cache()[op] = compensate ? std::optional<CPath>(t) : std::nullopt;
    if (compensate) return t;
  }
  MergeUToolFeatures(p, {0, 0.0}, {p.count() - 1, 1.0}, list.begin(), list.end(), t);
  return t;
}

// ---- Cache --------------------------------------------------------------------------------------

void ForgetOpUToolPath(int16_t op) { Cache().erase(op); }
void ClearUToolPathCache() { Cache().clear(); }
bool UToolPathCached(int16_t op) { return Cache().count(op) != 0; }

// The cache holds no stamp to check its entries by, so a change that goes unreported here leaves
// an old path in use. Some events clear it whole, others drop single operations.
void RegisterUToolPathCacheCallbacks() {
  for (int32_t e : {0, 1, 2, 5, 10}) qv_SetFileIOCallBack(e, [](const char*) { ClearUToolPathCache(); });
  for (int32_t e : {3, 5})
    AddEventCallback(e, [](int32_t, int64_t) -> int32_t {
      ClearUToolPathCache();
      return 0;
    });
  for (int32_t e : {0, 1, 2, 4})
    AddEventCallback(e, [](int32_t a, int64_t b) -> int32_t {
      if (a > 0) ForgetOpUToolPath(int16_t(a));
      if (int32_t(b) > 0) ForgetOpUToolPath(int16_t(b));
      return 0;
    });
  qv_SetCSCallBack(6, [](int64_t) { ClearUToolPathCache(); }, 0);
  for (int32_t row : {6, 7})
    AddToolCallBack(row, [](int32_t tool, void*) -> int32_t {
      if (tool <= 0) {
        ClearUToolPathCache();
        return 0;
      }
      for (auto it = Cache().begin(); it != Cache().end();) {
        if (GetOpStatus(it->first) != 0 && GetOpTool(it->first) == tool) it = Cache().erase(it);
        else ++it;
      }
      return 0;
    });
  AddUndoCallback(
      0,
      [](int32_t, int32_t undoType, int32_t, void*) -> int32_t {
        if (undoType == 6 || undoType == 26 || undoType == 30 || undoType == 38)
          ClearUToolPathCache();
        return 0;
      },
      nullptr);
  AddUToolChangeCallBack(0, [](int32_t, int16_t op) { ForgetOpUToolPath(op); });
}

void InstallEffectivePathServices() {
  // The current hooks are read first so that the others survive the write.
  UToolServiceHooks h = GetUToolServiceHooks();
  h.checkOpCRCUTools = UTools::CheckOpCRCUTools;
  SetUToolServiceHooks(h);
}
