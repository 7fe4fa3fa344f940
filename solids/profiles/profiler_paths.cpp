/*
 * Keeps the section curves handed to it in one global list, records which of them are selected and
 * in what order, and turns that selection into a byte block and back. AddProfilerPath fills the
 * list; PickProfilerPath and SetProfilerPathSelected flip the flags, hand out fresh sequence
 * numbers and keep the marker sets in step. EncodeProfilerSelection writes references sorted by
 * sequence number; once the list has been rebuilt, DecodeProfilerSelection reads them and
 * ApplyProfilerSelection matches them to the new paths and reorders the list. Paths are addressed
 * by list position, so an index holds until the list is cleared or reordered.
 */
#include "solids/profiles/profiler_paths.h"

#include "solids/profiles/profile_marker_list.h"
#include "services/log.h"

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/profiler_queries.h"
#include "pathdata/elements/feature.h"
#include "geometry/coord_systems.h"
#include "solids/profiles/profiler_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

ProfilerPathHooks g_hooks;
std::vector<ProfilerPathRec> g_paths;
// The last number handed out, not the next free one: after a clear the first path gets 2.
int32_t g_sequence = 1;
uint32_t g_state = 0;

// An unset hook counts as inactive, which turns adding, picking, selecting and drawing into
// no-ops.
bool Active() { return g_hooks.active != nullptr && g_hooks.active(); }

uint32_t NextSequence() { return uint32_t(++g_sequence); }

bool ValidIndex(int32_t i) { return i >= 0 && i < int32_t(g_paths.size()); }

// Looks at every feature, not just the one a reference was made from, so a path is still found
// when its features come in another order. A face of 0 matches any feature that has no face id.
bool PathCarriesFace(ProfilerPathRec& rec, uint64_t face) {
  const int32_t n = rec.path.count();
  for (int32_t k = 0; k < n; ++k) {
    CFeature f;
    if (rec.path.get(k, f) && FeatureFaceId(f) == face) return true;
  }
  return false;
}

// Has no bounds test: the caller sizes the buffer for the whole block first.
template <typename T>
void Put(std::vector<uint8_t>& out, size_t at, T v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // the build targets little-endian machines only
  std::memcpy(out.data() + at, b, sizeof(T));
}

// Copies bytes instead of casting the pointer because block fields are unaligned, such as the
// double at offset 6.
template <typename T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// The reference count of a block that holds its header and all its references; -1 otherwise.
int32_t CheckedCount(const uint8_t* data, size_t length) {
  if (data == nullptr || length < kProfilerSelectionHeaderSize) return -1;
  const int32_t n = Get<int32_t>(data + 14);
  // Dividing the space left avoids the overflow that multiplying a huge stored count could cause,
  // and the length test above keeps the subtraction from wrapping. With 58 bytes, (58 - 18) / 20
  // allows 2 references; with 57 it allows 1. Surplus bytes at the end are accepted.
  if (n < 0 || size_t(n) > (length - kProfilerSelectionHeaderSize) / kProfilerRefSize) return -1;
  return n;
}

}  // namespace

void SetProfilerPathHooks(const ProfilerPathHooks& hooks) { g_hooks = hooks; }

int32_t FeatureFaceTag(CFeature& f) {
  // The kind is tested before the source reference is read; a feature of another kind has no face
  // tag.
  if (!HasGeomKind(f.type)) return 0;
  const int32_t tag = f.ref()->slot;
  return tag > 0 ? tag : 0;
}

uint64_t FeatureFaceId(CFeature& f) {
  const int32_t tag = FeatureFaceTag(f);
  if (tag == 0 || g_hooks.faceIdOfTag == nullptr) return 0;
  return g_hooks.faceIdOfTag(tag);
}

void AddProfilerPath(int32_t solid, const CPath& path, uint8_t outer) {
  if (!Active()) return;
  ProfilerPathRec rec;
  rec.path = path;
  rec.solid = solid;
  rec.outer = outer;
  rec.sequence = NextSequence();
  // The new number is higher than those already in the list, so the path lands at the end, even
  // when earlier selections have left the list out of sequence order.
  auto at = std::lower_bound(g_paths.begin(), g_paths.end(), rec.sequence,
                             [](const ProfilerPathRec& r, uint32_t s) { return r.sequence < s; });
  g_paths.insert(at, rec);
}

void ClearProfilerPaths() {
  // Marker sets name their path by list index, so they go together with the list. Restarting the
  // counter below relies on the list being empty, since older records would otherwise hold higher
  // numbers than new ones.
  ClearMarkerSets(true);
  g_paths.clear();
  g_state = 0;
  g_sequence = 1;
}

void ClearProfilerPathsIfActive() {
  if (Active()) ClearProfilerPaths();
}

namespace {

// Reports 0 while the profiler is inactive even if paths are still held; ProfilerPathListCount
// gives the raw size.
int32_t PathCount() { return Active() ? int32_t(g_paths.size()) : 0; }

bool AnySelected() {
  if (!Active()) return false;
  return std::any_of(g_paths.begin(), g_paths.end(), [](const ProfilerPathRec& r) { return r.selected != 0; });
}

bool PathSelected(int32_t i) { return Active() && ValidIndex(i) && g_paths[size_t(i)].selected != 0; }

bool AppendPath(int32_t i, CPath& out) {
  // The target must already be open; this neither opens nor closes it.
  if (!Active() || !ValidIndex(i) || !out.is_open()) return false;
  return g_paths[size_t(i)].path.copy_to(out);
}

bool PathRef(int32_t i, int32_t* value, int64_t* entity) {
  ProfilerRef r;
  if (!Active() || !GetProfilerPathRef(i, &r)) return false;
  if (value) *value = r.solid;
  if (entity) *entity = int64_t(r.face);
  return true;
}

}  // namespace

void InstallProfilerPathHooks() {
  // Reads the current hook set, replaces the entries answered here and stores it back, so hooks
  // that others installed in the same set survive.
  ProcGeoSourceHooks p = GetProcGeoSourceHooks();
  p.profilerPathCount = PathCount;
  p.profilerPathSelected = PathSelected;
  p.profilerPath = AppendPath;
  p.profilerPathRef = PathRef;
  SetProcGeoSourceHooks(p);
  ProfilerQueryHooks q = GetProfilerQueryHooks();
  q.anyProfilerPathSelected = AnySelected;
  SetProfilerQueryHooks(q);
}

// The reference points into the vector: adding a path may reallocate it, clearing destroys the
// record, and the sort in ApplyProfilerSelection can put another path in its place.
ProfilerPathRec& GetProfilerPath(int32_t i) { return g_paths[size_t(i)]; }

int32_t ProfilerPathListCount() { return int32_t(g_paths.size()); }

int32_t ProfilerPathSolid(int32_t i) { return ValidIndex(i) ? g_paths[size_t(i)].solid : 0; }

int32_t ProfilerPathFeatureCount(int32_t i) { return ValidIndex(i) ? g_paths[size_t(i)].path.count() : 0; }

bool ProfilerHasProfile() {
  if (!Active()) return false;
  return std::any_of(g_paths.begin(), g_paths.end(), [](const ProfilerPathRec& r) { return r.path.count() > 0; });
}

int32_t SelectedProfilerPathCount() {
  return int32_t(std::count_if(g_paths.begin(), g_paths.end(), [](const ProfilerPathRec& r) { return r.selected != 0; }));
}

// Outer and hole are not plain opposites: for a bad index or an inactive profiler both answer
// false.
bool IsProfilerPathOuter(int32_t i) { return Active() && ValidIndex(i) && g_paths[size_t(i)].outer != 0; }
bool IsProfilerPathHole(int32_t i) { return Active() && ValidIndex(i) && g_paths[size_t(i)].outer == 0; }

// Sorts positions and leaves the records where they are. Paths with sequence numbers 2, 5 and 3
// give the order 0, 2, 1.
std::vector<int32_t> ProfilerPathsInSequence() {
  std::vector<int32_t> order(g_paths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  std::stable_sort(order.begin(), order.end(),
                   [](int32_t a, int32_t b) { return g_paths[size_t(a)].sequence < g_paths[size_t(b)].sequence; });
  return order;
}

void SetProfilerPathSelected(int32_t i, bool flag) {
  if (!Active() || !ValidIndex(i)) return;
  ProfilerPathRec& rec = g_paths[size_t(i)];
  // Setting the state a path already has must not renumber it, or repeating a selection would
  // change its place in the selection order.
  if ((rec.selected != 0) == flag) return;
  rec.selected = flag ? 1 : 0;
  rec.sequence = NextSequence();
  // A selected path is offered a marker set (only the first gets one); an unselected one loses its own.
  if (flag) AddMarkerSet(int16_t(i), nullptr, false);
  else if (const int32_t m = FindMarkerSet(int16_t(i)); m >= 0) RemoveMarkerSet(m);
}

void UnselectAllProfilerPaths() {
  if (!Active()) return;
  for (auto& r : g_paths) r.selected = 0;  // sequence numbers stay
  ClearMarkerSets(true);
}

// The index stored here is the path's list position, whereas GetProfilerFeatureRef stores a
// feature index. The face comes from the first feature of a path-motion type and may be 0; a path
// without such a feature has no reference.
bool GetProfilerPathRef(int32_t i, ProfilerRef* out) {
  if (!ValidIndex(i) || out == nullptr) return false;
  ProfilerPathRec& rec = g_paths[size_t(i)];
  const int32_t n = rec.path.count();
  for (int32_t k = 0; k < n; ++k) {
    CFeature f;
    if (!rec.path.get(k, f) || !IsPathMotionType(f.type)) continue;
    *out = ProfilerRef{i, rec.solid, FeatureFaceId(f)};
    return true;
  }
  return false;
}

bool GetProfilerFeatureRef(int32_t path, int32_t feature, ProfilerRef* out) {
  if (!ValidIndex(path) || out == nullptr || feature < 0) return false;
  ProfilerPathRec& rec = g_paths[size_t(path)];
  if (feature >= rec.path.count()) return false;
  CFeature f;
  if (!rec.path.get(feature, f)) return false;
  *out = ProfilerRef{feature, rec.solid, FeatureFaceId(f)};
  return true;
}

int32_t FindProfilerFeature(int32_t path, const ProfilerRef& ref) {
  if (!ValidIndex(path)) return -1;
  ProfilerPathRec& rec = g_paths[size_t(path)];
  if (rec.solid != ref.solid) return -1;
  const int32_t n = rec.path.count();
  CFeature f;
  // The stored index is tried first, so that when several features come from the same face the
  // original one is preferred; the scan below then takes the first match.
  if (ref.index >= 0 && ref.index < n && rec.path.get(ref.index, f) && FeatureFaceId(f) == ref.face) return ref.index;
  for (int32_t k = 0; k < n; ++k) {
    if (rec.path.get(k, f) && FeatureFaceId(f) == ref.face) return k;
  }
  return -1;
}

int32_t MatchProfilerPathRef(const ProfilerRef& ref) {
  auto matches = [&](int32_t i) {
    // The bounds test comes first because the index may come from a block written for a longer
    // list.
    return ValidIndex(i) && g_paths[size_t(i)].solid == ref.solid && PathCarriesFace(g_paths[size_t(i)], ref.face);
  };
  if (matches(ref.index)) return ref.index;
  for (int32_t i = 0; i < int32_t(g_paths.size()); ++i) {
    if (i != ref.index && matches(i)) return i;
  }
  return -1;
}

size_t ProfilerSelectionSize() {
  // An upper limit for the encoded block: two selected paths give 18 + 2 * 20 = 58 bytes, but
  // EncodeProfilerSelection leaves out a selected path that yields no reference.
  return kProfilerSelectionHeaderSize + kProfilerRefSize * size_t(SelectedProfilerPathCount());
}

std::vector<uint8_t> EncodeProfilerSelection(const ProfilerSelectionHeader& header) {
  // Selection order is the order of the sequence numbers, whatever the list order.
  std::vector<int32_t> order;
  for (int32_t i = 0; i < int32_t(g_paths.size()); ++i) {
    if (g_paths[size_t(i)].selected) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](int32_t a, int32_t b) { return g_paths[size_t(a)].sequence < g_paths[size_t(b)].sequence; });
  std::vector<ProfilerRef> refs;
  for (int32_t i : order) {
    ProfilerRef r;
    if (GetProfilerPathRef(i, &r)) refs.push_back(r);
  }
  // Sized from the references actually obtained, not from the number of selected paths, so the
  // stored count and the length agree.
  std::vector<uint8_t> out(kProfilerSelectionHeaderSize + kProfilerRefSize * refs.size(), 0);
  // Clears the two upper bytes: a state of 0x00030201 is stored as 0x0201.
  Put<uint32_t>(out, 0, header.state & 0xFFFFu);
  Put<int16_t>(out, 4, header.cs);
  Put<double>(out, 6, header.depth);
  Put<int32_t>(out, 14, int32_t(refs.size()));
  for (size_t k = 0; k < refs.size(); ++k) {
    const size_t at = kProfilerSelectionHeaderSize + kProfilerRefSize * k;
    // A constant that DecodeProfilerSelection skips; the fields it reads start 4 bytes into each
    // reference.
    Put<int32_t>(out, at, 1);
    Put<int32_t>(out, at + 4, refs[k].index);
    Put<int32_t>(out, at + 8, refs[k].solid);
    Put<uint64_t>(out, at + 12, refs[k].face);
  }
  g_state = header.state & 0xFFFFu;
  return out;
}

bool DecodeProfilerSelection(const uint8_t* data, size_t length, ProfilerSelectionHeader* header,
                             std::vector<ProfilerRef>* refs) {
  const int32_t n = CheckedCount(data, length);
  if (n < 0) {
    KvLogInfo("profile selection block of %zu bytes is damaged: read as none", length);
    return false;
  }
  ProfilerSelectionHeader h;
  h.state = Get<uint32_t>(data);
  h.cs = Get<int16_t>(data + 4);
  h.depth = Get<double>(data + 6);
  std::vector<ProfilerRef> r;
  for (int32_t k = 0; k < n; ++k) {
    const uint8_t* p = data + kProfilerSelectionHeaderSize + kProfilerRefSize * size_t(k);
    r.push_back(ProfilerRef{Get<int32_t>(p + 4), Get<int32_t>(p + 8), Get<uint64_t>(p + 12)});
  }
  // Set after the block has passed its check, so a damaged block leaves the state word as it was.
  g_state = h.state;
  if (header) *header = h;
  if (refs) *refs = std::move(r);
  return true;
}

void ApplyProfilerSelection(const std::vector<ProfilerRef>& refs) {
  for (const ProfilerRef& ref : refs) {
    // Matching uses list positions, so all references are resolved before the sort below moves any
    // record.
    const int32_t i = MatchProfilerPathRef(ref);
    // A second reference to the same path is dropped, and a path that was already selected keeps
    // its earlier number.
    if (i < 0 || g_paths[size_t(i)].selected) continue;
    g_paths[size_t(i)].selected = 1;
    g_paths[size_t(i)].sequence = NextSequence();
  }
  // Runs after the selected paths are numbered so that the rest sort behind them. With paths A, B,
  // C numbered 2, 3, 4 and references to C and then A, C gets 5, A gets 6 and B gets 7, and the
  // list becomes C, A, B. Indexes taken before the call may then name other paths.
  for (auto& r : g_paths) {
    if (!r.selected) r.sequence = NextSequence();
  }
  // Keep the list in ascending sequence order.
  std::stable_sort(g_paths.begin(), g_paths.end(),
                   [](const ProfilerPathRec& a, const ProfilerPathRec& b) { return a.sequence < b.sequence; });
}

bool OffsetProfilerSelectionDepth(uint8_t* data, size_t length, double d) {
  if (CheckedCount(data, length) < 0) return false;
  const double v = Get<double>(data + 6) + d;
  std::memcpy(data + 6, &v, sizeof v);
  return true;
}

bool ReplaceProfilerSelectionSolid(uint8_t* data, size_t length, int32_t from, int32_t to) {
  const int32_t n = CheckedCount(data, length);
  if (n < 0) return false;
  for (int32_t k = 0; k < n; ++k) {
    // Steps to the solid field, 8 bytes into the reference: for the second reference that is 18 +
    // 20 + 8 = 46.
    uint8_t* p = data + kProfilerSelectionHeaderSize + kProfilerRefSize * size_t(k) + 8;
    if (Get<int32_t>(p) == from) std::memcpy(p, &to, sizeof to);
  }
  return true;
}

std::vector<int32_t> ListProfilerSelectionSolids(const uint8_t* data, size_t length) {
  std::vector<int32_t> out;
  // A damaged block gives -1, so the loop does not run and the list comes back empty. Otherwise
  // each solid is listed once, in order of first appearance.
  const int32_t n = CheckedCount(data, length);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t s = Get<int32_t>(data + kProfilerSelectionHeaderSize + kProfilerRefSize * size_t(k) + 8);
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
  return out;
}

uint32_t ProfilerStateWord() { return g_state; }

namespace {
ProfilerViewHooks g_view;

void DrawPath(int32_t i, int32_t& counter) {
  ProfilerPathRec& rec = g_paths[size_t(i)];
  const int16_t pen = rec.selected ? kSelectedProfilerPathPen : kProfilerPathPen;
  const int32_t n = rec.path.count();
  for (int32_t k = 0; k < n; ++k) {
    CFeature f;
    if (!rec.path.get(k, f)) continue;
    if (g_view.drawFeature) g_view.drawFeature(f, pen, counter);
    // Counts each feature read, even with no draw hook set. DrawProfilerPaths carries the counter
    // on from path to path, while DrawProfilerPathAt starts it at 0.
    ++counter;
    // An open feature's end is marked with a cross, so that open profiles show where they stop.
    if (f.is_closed() || !g_view.worldToScreen || !g_view.drawLine) continue;
    Point at{};
    if (!g_view.worldToScreen(f.end(), &at)) continue;
    // Point takes the vertical value first. For an end at h 100, v 50 the strokes run from (97,
    // 47) to (103, 53) and from (97, 53) to (103, 47), as h, v.
    g_view.drawLine(Point{int16_t(at.v - 3), int16_t(at.h - 3)}, 6, 6);
    g_view.drawLine(Point{int16_t(at.v + 3), int16_t(at.h - 3)}, 6, -6);
  }
}

// The paths are drawn in the profiler's own CS, into the geometry window's port.
template <typename F>
void InProfilerView(F&& draw) {
  if (g_view.beginDraw) g_view.beginDraw();
  // Falls back to the current CS when the profiler has no plane CS (0).
  if (g_view.setDisplayCS) g_view.setDisplayCS(ProfilerPlaneCS() ? ProfilerPlaneCS() : GetCurCS());
  draw();
  if (g_view.endDraw) g_view.endDraw();
}
}  // namespace

void SetProfilerViewHooks(const ProfilerViewHooks& hooks) { g_view = hooks; }
const ProfilerViewHooks& GetProfilerViewHooks() { return g_view; }

void DrawProfilerPaths() {
  if (!Active() || g_paths.empty()) return;
  InProfilerView([] {
    int32_t counter = 0;
    for (int32_t i = 0; i < int32_t(g_paths.size()); ++i) DrawPath(i, counter);
  });
}

void DrawProfilerPathAt(int32_t i) {
  if (!Active() || !ValidIndex(i)) return;
  InProfilerView([i] {
    int32_t counter = 0;
    DrawPath(i, counter);
  });
}

void PickProfilerPath(bool batch, Point pt, int32_t path, bool extend, bool keepGeometry, bool keepMarkers) {
  if (!Active()) return;
  // In these modes the pick is dropped entirely, without even the selection-changed call.
  if (g_view.geoSelectionMode && g_view.geoSelectionMode() >= 4) return;
  if (batch && !extend && !keepGeometry) {
    if (g_view.clearGeoSelection) g_view.clearGeoSelection();
    if (!keepMarkers) ClearMarkerSets(true);
  }
  // A pick that hits no path still falls through to the notification at the end, since the
  // geometry selection may have been emptied above.
  if (path != -1 && ValidIndex(path)) {
    // Kept from before the change because the marker decision further down needs the earlier
    // state.
    const bool was = g_paths[size_t(path)].selected != 0;
    const bool now = extend ? !was : true;
    if (now != was) {
      g_paths[size_t(path)].selected = now ? 1 : 0;
      g_paths[size_t(path)].sequence = NextSequence();
      DrawProfilerPathAt(path);
    }
    if (!extend) {
      // A plain pick leaves the picked path alone in the selection.
      for (int32_t i = 0; i < int32_t(g_paths.size()); ++i) {
        ProfilerPathRec& r = g_paths[size_t(i)];
        if (i == path || !r.selected) continue;
        r.selected = 0;
        r.sequence = NextSequence();
        DrawProfilerPathAt(i);
        // The other paths lose their marker sets before the picked path asks for one, because a
        // set is given only to the first path.
        if (const int32_t m = FindMarkerSet(int16_t(i)); m >= 0) RemoveMarkerSet(m);
      }
      // Picking a path that is already selected keeps its existing markers where they are. If the
      // batch step above cleared them, none is found here and a new set is started at the pick
      // point.
      if (!was || FindMarkerSet(int16_t(path)) < 0) AddMarkerSet(int16_t(path), &pt, true);
    } else if (now) {
      AddMarkerSet(int16_t(path), &pt, true);
    } else if (const int32_t m = FindMarkerSet(int16_t(path)); m >= 0) {
      RemoveMarkerSet(m);
    }
  }
  if (g_view.selectionChanged) g_view.selectionChanged();
}
