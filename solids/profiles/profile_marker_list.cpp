/*
 * Keeps the marker sets that bound the cut stretch of a profiler path, and carries them between
 * the geometry window, plug-ins, saved groups, undo and process geometry. A single list owns the
 * sets, and changes to its membership are followed by a sync of the click handler registration.
 * Drawing, hit tests and clicks work only while marker mode is on. Saving turns the sets into
 * fixed-size little-endian entries behind the profiler's own path selection; reading checks the
 * whole record first, then matches each entry to the current paths and features. Process geometry
 * is computed from the live list at each call.
 */
#include "solids/profiles/profile_marker_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "document/op_services.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/custom_fields.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/coord_systems.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "services/custom_op_registries.h"
#include "services/geo_tool.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"

namespace {

// The list holds at most one set; it lives for the program run.
std::vector<std::unique_ptr<SliceToolSet>>& List() {
  // The vector owns the sets through unique_ptr, so a pointer got from GetMarkerSet survives
  // growth of the vector but dies once that set is removed or the list is cleared.
  static std::vector<std::unique_ptr<SliceToolSet>> list;
  return list;
}

bool Enabled() { return ProfilerMarkersEnabled(); }

// The markers take a geometry-window mouse-down, after the dialogs' tools, while the list holds a
// set: the list registers with its first set and withdraws with its last.
bool MarkerSetsClick(Point pt, bool doubleClick, bool contextClick, void*) {
  // The handler receives the double click before the context click, while ClickAnyMarker takes
  // them the other way round, so the two flags change places here.
  return ClickAnyMarker(pt, contextClick, doubleClick);
}

void SyncClickRegistration() {
  // Called after each change of the list's membership. The address of the list is the
  // registration's key in both branches, and it stays the same for the whole run because the list
  // is a function-local static.
  if (List().empty())
    UnregisterClickHandler(kProfilerMarkerClickRank, &List());
  else
    RegisterClickHandler(kProfilerMarkerClickRank, MarkerSetsClick, &List());
}

void InvalidateIfEnabled() {
  // The hook is optional, and with marker mode off no redraw is requested.
  if (Enabled() && GetMarkerViewHooks().invalidate) GetMarkerViewHooks().invalidate();
}

bool PartOpen() {
  const ProfilerDisplayHooks& h = GetProfilerDisplayHooks();
  return h.partOpen && h.partOpen();
}

// ---- little-endian fields ----
void PutI32(uint8_t* p, int32_t v) {
  // The shift runs on the unsigned value, so negative numbers come out as their two's complement
  // bytes and the result does not depend on the host's byte order: 258 is stored as 02 01 00 00.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
void PutI64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutF64(uint8_t* p, double d) {
  uint64_t v;
  // The bit pattern is copied rather than converted, so a parameter comes back from a record
  // exactly as it was stored.
  std::memcpy(&v, &d, 8);
  PutI64(p, v);
}
int32_t GetI32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return int32_t(v);
}
uint64_t GetI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
double GetF64(const uint8_t* p) {
  const uint64_t v = GetI64(p);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// A reference takes 20 bytes: the value 1, the index at 4, the solid at 8 and the 64-bit face at
// 12. GetRef skips the leading 1 without testing it.
void PutRef(uint8_t* p, const ProfilerRef& r) {
  PutI32(p, 1);
  PutI32(p + 4, r.index);
  PutI32(p + 8, r.solid);
  PutI64(p + 12, r.face);
}
ProfilerRef GetRef(const uint8_t* p) {
  ProfilerRef r;
  r.index = GetI32(p + 4);
  r.solid = GetI32(p + 8);
  r.face = GetI64(p + 12);
  return r;
}

// The two leading words of the marker block, the value 1 and the number of sets.
constexpr size_t kMarkerBlockHeader = 8;

}  // namespace

// ---- marker mode ----

bool ProfilerMarkersEnabled() {
  if (!ProfilerOn()) return false;
  // A process with a custom name can decide the mode ahead of the class test below. The first
  // positive answer ends the search: 1 turns the markers on, a greater value turns them off. Zero,
  // a negative answer or a failed call passes the question to the next process.
  for (int16_t p = 1; p <= 99; ++p) {
    if (GetProcessStatus(p) != 2 || !HasProcessCustomName(p)) continue;
    const std::string name = GetProcessCustomName(p);
    int32_t answer = 0;
    if (CustomOpEventCallbacks::Invoke(name.c_str(), 31, p, 0, &answer) && answer > 0) return answer == 1;
  }
  const int16_t cls = GetProcessListClass();
  return cls == 1 || cls == 6 || cls == 7 || cls == 8;
}

// ---- the list ----

int32_t MarkerSetCount() { return int32_t(List().size()); }

SliceToolSet* GetMarkerSet(int32_t i) {
  return i >= 0 && i < MarkerSetCount() ? List()[size_t(i)].get() : nullptr;
}

// Refuses when a set already exists, so a repeated call neither replaces nor moves the present
// one. Clear the list first to start afresh. AppendMarkerSet has no such test and adds a set
// behind those already there.
bool AddMarkerSet(int16_t path, const Point* pt, bool redraw) {
  if (!Enabled() || !List().empty()) return false;
  if (List().capacity() < 16) List().reserve(16);
  List().push_back(std::make_unique<SliceToolSet>());
  // The set is initialised inside the list, and drawing comes last because DrawMarkerSet needs the
  // finished set.
  InitMarkerSet(*List().back(), path, pt, false);
  SyncClickRegistration();
  if (redraw) DrawMarkerSet(*List().back(), 10);
  return true;
}

bool AppendMarkerSet(int16_t path, bool redraw) {
  if (!Enabled()) return false;
  List().push_back(std::make_unique<SliceToolSet>());
  InitMarkerSet(*List().back(), path, nullptr, false);
  SyncClickRegistration();
  if (redraw) DrawMarkerSet(*List().back(), 10);
  return true;
}

void ClearMarkerSets(bool redraw) {
  List().clear();
  SyncClickRegistration();
  if (redraw) InvalidateIfEnabled();
}

// Removal shifts the later sets down by one, so indices held by a caller, gHelpSet among them, may
// then name another set or none.
void RemoveMarkerSet(int32_t i) {
  if (i < 0 || i >= MarkerSetCount()) return;
  List().erase(List().begin() + i);
  SyncClickRegistration();
  InvalidateIfEnabled();
}

// Gives the lowest index when several sets lie on the same path.
int32_t FindMarkerSet(int16_t path) {
  for (int32_t i = 0; i < MarkerSetCount(); ++i)
    if (List()[size_t(i)]->path == path) return i;
  return -1;
}

bool IsMarkerListEmpty() { return List().empty(); }

bool RebuildAllMarkerArrows() {
  if (!Enabled()) return false;
  for (auto& s : List()) s->RebuildArrows();
  return true;
}

void DrawAllMarkerSets() {
  if (!Enabled()) return;
  // Two passes, so that the tools of each set are drawn after DrawMarkerSet has run for every set.
  for (auto& s : List()) DrawMarkerSet(*s, 10);
  for (auto& s : List()) s->DrawAllTools();
}

// The lowest set index wins where arrows overlap. The set index is written only on a hit and may
// be left out by passing null.
bool HitAnyMarkerArrow(Point pt, int32_t* set, int32_t* arrow) {
  if (!Enabled()) return false;
  for (int32_t i = 0; i < MarkerSetCount(); ++i) {
    if (HitMarkerArrow(*List()[size_t(i)], pt, arrow)) {
      if (set) *set = i;
      return true;
    }
  }
  return false;
}

bool HitAnyMarker(Point pt, int32_t* set, int32_t* marker) {
  if (!Enabled()) return false;
  for (int32_t i = 0; i < MarkerSetCount(); ++i) {
    int32_t m = -1;
    if (List()[size_t(i)]->FindTool(pt, &m, nullptr)) {
      if (set) *set = i;
      if (marker) *marker = m;
      return true;
    }
  }
  return false;
}

namespace {
int32_t gHelpSet = -1;  // the set of the last help item found
}  // namespace

// Arrows are tested before markers, so an arrow lying over a marker wins. Items are 11 plus the
// arrow number or 15 plus the marker number: marker 2 gives 17. The set found is remembered for
// ProfilerMarkerHelpRect, which is told only the item; a miss leaves the remembered set as it was.
int16_t ProfilerMarkerHelpItemAt(Point pt) {
  int32_t set = -1, which = -1;
  if (HitAnyMarkerArrow(pt, &set, &which)) {
    gHelpSet = set;
    return int16_t(11 + which);
  }
  if (HitAnyMarker(pt, &set, &which)) {
    gHelpSet = set;
    return int16_t(15 + which);
  }
  return -1;
}

Rect ProfilerMarkerHelpRect(int16_t item) {
  Rect r{0, 0, 0, 0};
  // Before the first hit gHelpSet is -1, and after a removal it may lie past the end; both give a
  // null set and the empty rectangle.
  SliceToolSet* s = GetMarkerSet(gHelpSet);
  if (s == nullptr) return r;
  if (item == 11 || item == 12) {
    const std::vector<Point>& arrow = item == 11 ? s->forwardArrow : s->reverseArrow;
    if (arrow.empty()) return r;
    // Starts from the first point as a rectangle of no extent and grows it over the rest. Starting
    // from zeros would wrongly pull the window's origin into the bounds.
    r = Rect{arrow[0].v, arrow[0].h, arrow[0].v, arrow[0].h};
    for (const Point& p : arrow) {
      r.top = std::min(r.top, p.v);
      r.left = std::min(r.left, p.h);
      r.bottom = std::max(r.bottom, p.v);
      r.right = std::max(r.right, p.h);
    }
    return r;
  }
  // Item 17 asks for tool 2; an item whose tool the set does not have falls through to the empty
  // rectangle.
  if (item >= 15 && item - 15 < s->CountTools())
    if (CTool* t = s->GetTool(item - 15)) return t->GetToolRect();
  return r;
}

bool ClickAnyMarkerArrow(Point pt) {
  if (!Enabled()) return false;
  for (auto& s : List())
    if (ClickMarkerArrow(*s, pt)) return true;
  return false;
}

// Sets are offered the click in list order and the first to take it ends the search, so one click
// acts on one set at most.
bool ClickAnyMarker(Point pt, bool context, bool doubleClick) {
  if (!Enabled()) return false;
  for (auto& s : List())
    if (int32_t index = -1; s->HandleClick(pt, &index, context, doubleClick)) return true;
  return false;
}

void MoveMarkerToPoint(int32_t set, int32_t marker, Point pt) {
  SliceToolSet* s = GetMarkerSet(set);
  if (!Enabled() || !s) return;
  int32_t out = 0;
  s->MoveMarker(pt, marker, &out);
}

void PlaceEndMarkers(Point pt) { PlaceMarkersPair(pt, false); }

// The start pair is markers 0 and 2, the end pair 1 and 3, both in set 0. With an empty list or
// marker mode off both moves do nothing.
void PlaceMarkersPair(Point pt, bool start) {
  MoveMarkerToPoint(0, start ? 0 : 1, pt);
  MoveMarkerToPoint(0, start ? 2 : 3, pt);
}

// Unlike GetMarkerSetSingle this does not ask for marker mode, so a set's side can still be read
// while the markers are off. A missing set reads as 0.
int32_t GetMarkerSetSide(int32_t i) {
  SliceToolSet* s = GetMarkerSet(i);
  return s ? s->side : 0;
}

bool GetMarkerSetSingle(int32_t i) {
  SliceToolSet* s = GetMarkerSet(i);
  return s && Enabled() && s->single != 0;
}

int16_t GetMarkerSetPath(int32_t i) {
  SliceToolSet* s = GetMarkerSet(i);
  return s ? s->path : int16_t(-1);
}

bool GetMarkerSetPathGeometry(int32_t i, CPath& out) {
  SliceToolSet* s = GetMarkerSet(i);
  if (!s || !ExtractMarkedPath(*s, out)) return false;
  // Nibble 0 becomes 0, the value IsCuttingFeature counts as cutting.
  out.set_nibble(0, 0, true);
  return true;
}

bool GetMarkerSetFeatureGeometry(int32_t i, int32_t m, CFeature& out) {
  SliceToolSet* s = GetMarkerSet(i);
  const STool* t = s ? s->Marker(m) : nullptr;
  // The set's path index and the marker's feature index may outlast a recomputation of the
  // profiles, so both are tested against the current lists before use.
  if (!t || s->path < 0 || s->path >= ProfilerPathListCount()) return false;
  CPath& p = GetProfilerPath(s->path).path;
  if (t->feature < 0 || t->feature >= p.count() || !p.get(t->feature, out)) return false;
  // On side 0 the feature is handed out reversed, by way of two scratch paths since the reversal
  // works on whole paths. When a step of the reversal fails the result is false, though out may
  // already hold the unreversed feature.
  if (s->side == 0) {
    CPath one, rev;
    if (!one.open(2, -1) || !rev.open(2, -1)) return false;
    one.append(out);
    if (!one.copy_reversed_to(rev) || !rev.get(0, out)) return false;
  }
  return true;
}

int32_t ListMarkerFeature(int32_t set, int32_t m) {
  SliceToolSet* s = GetMarkerSet(set);
  // The answer for a missing set or marker mode off is -1 here and in ListMarkerParam, but 0 in
  // ListMarkerOffset, where 0 means neither trimmed nor extended.
  return s && Enabled() ? GetMarkerFeature(*s, m) : -1;
}

double ListMarkerParam(int32_t set, int32_t m) {
  SliceToolSet* s = GetMarkerSet(set);
  return s && Enabled() ? GetMarkerParam(*s, m) : -1;
}

double ListMarkerOffset(int32_t set, int32_t m) {
  SliceToolSet* s = GetMarkerSet(set);
  return s && Enabled() ? GetMarkerOffset(*s, m) : 0;
}

void ListSetMarkerFeature(int32_t set, int32_t m, int32_t feature) {
  if (SliceToolSet* s = GetMarkerSet(set); s && Enabled()) SetMarkerFeature(*s, m, feature);
}

void ListSetMarkerParam(int32_t set, int32_t m, double param) {
  if (SliceToolSet* s = GetMarkerSet(set); s && Enabled()) SetMarkerParam(*s, m, param);
}

void ListSetMarkerSingle(int32_t set, bool on) {
  if (SliceToolSet* s = GetMarkerSet(set); s && Enabled()) s->single = on ? 1 : 0;
}

// Any side other than 1 is stored as 0. Marker mode is not tested here, in contrast to the setters
// above; MarkerApiSetSide tests it through CheckSet.
void ListSetMarkerSide(int32_t set, int32_t side) {
  if (SliceToolSet* s = GetMarkerSet(set)) s->side = side == 1 ? 1 : 0;
}

// ---- the plug-in functions ----

namespace {
// -1 no part, -3 markers off or the set outside the list; 0 when the set can be used.
int32_t CheckSet(int32_t set) {
  // The part is tested before the set, so with no part open the answer is -1 whatever the index.
  if (!PartOpen()) return -1;
  if (!Enabled() || set < 0 || set >= MarkerSetCount()) return -3;
  return 0;
}
}  // namespace

int32_t MarkerApiGetMode(int32_t* mode) {
  if (!PartOpen()) return -1;
  if (!mode) return -2;
  *mode = Enabled() ? 1 : 0;
  return 0;
}

int32_t MarkerApiGetSetCount(int32_t* count) {
  if (!PartOpen()) return -1;
  if (!count) return -2;
  *count = MarkerSetCount();
  return 0;
}

// The error order is part of the result: no part gives -1, then a null pointer -2, and only then a
// bad set -3. The output is written only on success.
int32_t MarkerApiGetSide(int32_t set, int32_t* side) {
  if (!PartOpen()) return -1;
  if (!side) return -2;
  if (const int32_t e = CheckSet(set)) return e;
  *side = GetMarkerSetSide(set);
  return 0;
}

int32_t MarkerApiGetSingleFeature(int32_t set, int32_t* single) {
  if (!PartOpen()) return -1;
  if (!single) return -2;
  if (const int32_t e = CheckSet(set)) return e;
  *single = GetMarkerSetSingle(set) ? 1 : 0;
  return 0;
}

// All three outputs are required. Marker numbers run from 0 to 3, and another number gives -4 once
// the set itself has been accepted.
int32_t MarkerApiGetMarker(int32_t set, int32_t marker, int32_t* path, int32_t* feature, double* param) {
  if (!PartOpen()) return -1;
  if (!path || !feature || !param) return -2;
  if (const int32_t e = CheckSet(set)) return e;
  if (marker < 0 || marker > 3) return -4;
  *path = GetMarkerSetPath(set);
  *feature = ListMarkerFeature(set, marker);
  *param = ListMarkerParam(set, marker);
  return 0;
}

int32_t MarkerApiSetMarker(int32_t set, int32_t marker, int32_t feature, double param) {
  if (!PartOpen()) return -1;
  // Marker mode off is reported as -2 here, whereas the side and single feature setters report it
  // as -3 through CheckSet.
  if (!Enabled()) return -2;
  if (const int32_t e = CheckSet(set)) return e;
  if (marker < 0 || marker > 3) return -4;
  ListSetMarkerFeature(set, marker, feature);
  ListSetMarkerParam(set, marker, param);
  InvalidateIfEnabled();
  return 0;
}

int32_t MarkerApiSetSide(int32_t set, int32_t side) {
  if (const int32_t e = CheckSet(set)) return e;
  ListSetMarkerSide(set, side);
  InvalidateIfEnabled();
  return 0;
}

int32_t MarkerApiSetSingleFeature(int32_t set, int32_t single) {
  if (const int32_t e = CheckSet(set)) return e;
  ListSetMarkerSingle(set, single != 0);
  InvalidateIfEnabled();
  return 0;
}

// ---- the set record ----

bool ProfilerMarkerEntry::Read(const uint8_t* in, size_t length) {
  // The length is tested once for the whole entry, after which the fixed offsets need no further
  // tests. On failure the entry keeps its old values. The leading word is not examined.
  if (!in || length < kMarkerEntrySize) return false;
  side = GetI32(in + 4);
  single = GetI32(in + 8);
  path = GetRef(in + 12);
  for (int i = 0; i < 4; ++i) {
    // The four markers follow the 32 bytes of set data at 32 bytes each: marker 2 starts at 32 +
    // 64 = 96 and its parameter at 96 + 24 = 120.
    const uint8_t* m = in + 32 + 32 * i;
    markers[i].extCode = GetI32(m);
    markers[i].feature = GetRef(m + 4);
    markers[i].param = GetF64(m + 24);
  }
  return true;
}

// Must mirror Read offset for offset, since saved records depend on the layout. Marker 3 starts at
// 128 and its parameter ends at byte 160.
void ProfilerMarkerEntry::Write(uint8_t* out) const {
  PutI32(out, 1);
  PutI32(out + 4, side);
  PutI32(out + 8, single);
  PutRef(out + 12, path);
  for (int i = 0; i < 4; ++i) {
    uint8_t* m = out + 32 + 32 * i;
    PutI32(m, markers[i].extCode);
    PutRef(m + 4, markers[i].feature);
    PutF64(m + 24, markers[i].param);
  }
}

// Changes the solid in the path reference and in the four marker references independently, so an
// entry that names the old solid in just one of them is still updated there.
void ProfilerMarkerEntry::Renumber(int32_t from, int32_t to) {
  if (path.solid == from) path.solid = to;
  for (auto& m : markers)
    if (m.feature.solid == from) m.feature.solid = to;
}

// ---- the selection handler ----

std::vector<uint8_t> WriteMarkerListStream(const std::vector<ProfilerMarkerEntry>& entries) {
  // The buffer is sized for all entries up front, and the loop then writes each one at its fixed
  // stride.
  std::vector<uint8_t> out(MarkerListStreamSize(entries.size()));
  PutI32(out.data(), 1);
  PutI32(out.data() + 4, int32_t(entries.size()));
  uint8_t* m = out.data() + kMarkerListHeaderSize;
  for (const ProfilerMarkerEntry& e : entries) {
    e.Write(m);
    m += kMarkerEntrySize;
  }
  return out;
}

// Replaces the contents of out, which stays empty on failure. Bytes after the last entry are
// allowed, and used tells the caller where the list ended.
bool ReadMarkerListStream(const uint8_t* data, size_t length, std::vector<ProfilerMarkerEntry>& out,
                          size_t* used) {
  out.clear();
  if (!data || length < kMarkerListHeaderSize || GetI32(data) != 1) return false;
  const int32_t count = GetI32(data + 4);
  // The count is checked against the bytes before anything is reserved for it.
  if (count < 0 || size_t(count) > (length - kMarkerListHeaderSize) / kMarkerEntrySize) return false;
  out.resize(size_t(count));
  const uint8_t* p = data + kMarkerListHeaderSize;
  for (ProfilerMarkerEntry& e : out) {
    e.Read(p, kMarkerEntrySize);
    p += kMarkerEntrySize;
  }
  if (used) *used = MarkerListStreamSize(out.size());
  return true;
}

// Adds up the same parts that WriteSelections writes: the leading word, the path selection, the
// marker header and one entry per set. A change of the record must be made in both. With the
// profiler off the size is 0 and WriteSelections returns an empty buffer.
int32_t SelectionsSize() {
  if (!ProfilerOn()) return 0;
  return int32_t(4 + ProfilerSelectionSize() + kMarkerBlockHeader + kMarkerEntrySize * size_t(MarkerSetCount()));
}

std::vector<uint8_t> WriteSelections() {
  std::vector<uint8_t> out;
  if (!ProfilerOn()) return out;
  const std::vector<uint8_t> paths = WriteProfilerSelection();
  out.resize(4 + paths.size() + kMarkerBlockHeader + kMarkerEntrySize * size_t(MarkerSetCount()));
  PutI32(out.data(), 1);
  std::memcpy(out.data() + 4, paths.data(), paths.size());
  std::vector<ProfilerMarkerEntry> entries;
  for (const auto& s : List()) {
    ProfilerMarkerEntry e;
    e.side = s->side;
    e.single = s->single;
    GetProfilerPathRef(s->path, &e.path);
    // The index is set after the reference is filled in, so the entry carries the set's own path
    // index whatever the lookup left there. The same holds for the feature index below.
    e.path.index = s->path;
    for (int i = 0; i < 4; ++i) {
      const STool* t = s->Marker(i);
      if (!t) continue;
      // Only extension mode 1 is written as 1, every other mode as 2. ReadSelections maps 1 back
      // to 1 and everything else to 0.
      e.markers[i].extCode = t->extMode == 1 ? 1 : 2;
      GetProfilerFeatureRef(s->path, t->feature, &e.markers[i].feature);
      e.markers[i].feature.index = t->feature;
      e.markers[i].param = t->param;
    }
    entries.push_back(e);
  }
  const std::vector<uint8_t> list = WriteMarkerListStream(entries);
  // The list stream carries its own header, so it starts directly behind the path block and fills
  // the room reserved above for header and entries.
  std::memcpy(out.data() + 4 + paths.size(), list.data(), list.size());
  return out;
}

// Walks the record without changing it and tests each count before relying on it. pathBlock
// receives the size of the path block, which starts at byte 4, while markerBlock receives an
// offset from the start of the record.
bool CheckSelectionsRecord(const uint8_t* data, size_t length, size_t* pathBlock, size_t* markerBlock) {
  if (!data || length < 4 + kProfilerSelectionHeaderSize || GetI32(data) != 1) return false;
  // The reference count sits 14 bytes into the path block, so at byte 18 of the record; the length
  // test above already covers the whole block header.
  const int32_t refs = GetI32(data + 4 + 14);
  if (refs < 0) return false;
  const size_t block = kProfilerSelectionHeaderSize + kProfilerRefSize * size_t(refs);
  if (block > length - 4) return false;
  const size_t marks = 4 + block;
  if (length - marks < kMarkerBlockHeader) return false;
  const int32_t sets = GetI32(data + marks + 4);
  if (GetI32(data + marks) != 1 || sets < 0) return false;
  // Dividing the remaining bytes by the entry size avoids multiplying a count taken from the
  // record, which could overflow.
  if (size_t(sets) > (length - marks - kMarkerBlockHeader) / kMarkerEntrySize) return false;
  if (pathBlock) *pathBlock = block;
  if (markerBlock) *markerBlock = marks;
  return true;
}

// Replaces both the path selection and the marker sets. Null data, or a record that fails the
// check, clears both. Marker mode is not consulted, so sets are restored even while the markers
// are off.
void ReadSelections(const uint8_t* data, size_t length) {
  size_t block = 0, marks = 0;
  if (data && !CheckSelectionsRecord(data, length, &block, &marks)) {
    KvLogInfo("ReadSelections: the profile selection record (%zu bytes) holds less than it announces; read as none", length);
    data = nullptr;
  }
  if (!data) {
    ReadProfilerSelection(nullptr, 0);
    List().clear();
    SyncClickRegistration();
    return;
  }
  ReadProfilerSelection(data + 4, block);
  List().clear();
  std::vector<ProfilerMarkerEntry> entries;
  ReadMarkerListStream(data + marks, length - marks, entries);  // checked above
  for (const ProfilerMarkerEntry& e : entries) {
    const int32_t path = MatchProfilerPathRef(e.path);
    if (path < 0) continue;  // its path is gone: the next record takes its place
    auto set = std::make_unique<SliceToolSet>();
    // The set is initialised on path 0 merely to create its tools; the side, path and marker
    // values from the entry then overwrite the defaults.
    InitMarkerSet(*set, 0, nullptr, false);
    set->side = e.side == 1 ? 1 : 0;
    set->single = e.single != 0 ? 1 : 0;
    set->path = int16_t(path);
    for (int m = 0; m < 4; ++m) {
      STool* t = set->Marker(m);
      if (!t) continue;
      const int32_t f = FindProfilerFeature(path, e.markers[m].feature);
      // A feature that can no longer be found falls back to feature 0 of the matched path, while
      // the stored parameter is kept.
      t->feature = f < 0 ? 0 : f;
      t->param = e.markers[m].param;
      t->extMode = e.markers[m].extCode == 1 ? 1 : 0;
      t->path = int16_t(path);
    }
    List().push_back(std::move(set));
  }
  SyncClickRegistration();
}

// Changes the depth inside the record in place, leaving its length and the marker entries as they
// are. False means the record failed the check and was not touched.
bool OffsetSelections(uint8_t* data, size_t length, double value) {
  size_t block = 0;
  if (!CheckSelectionsRecord(data, length, &block, nullptr)) return false;
  return OffsetProfilerSelectionDepth(data + 4, block, value);
}

bool ReplaceSelectionSolid(uint8_t* data, size_t length, int32_t from, int32_t to) {
  size_t block = 0, marks = 0;
  if (!CheckSelectionsRecord(data, length, &block, &marks)) return false;
  ReplaceProfilerSelectionSolid(data + 4, block, from, to);
  const int32_t sets = GetI32(data + marks + 4);
  uint8_t* p = data + marks + kMarkerBlockHeader;
  // Each entry is read, renumbered and written back over itself, which works because the entry
  // size is fixed.
  for (int32_t i = 0; i < sets; ++i, p += kMarkerEntrySize) {
    ProfilerMarkerEntry e;
    e.Read(p, kMarkerEntrySize);
    e.Renumber(from, to);
    e.Write(p);
  }
  return true;
}

void InvalidateMarkers() { InvalidateIfEnabled(); }

// ---- process geometry ----

namespace {

// The profile paths' CS: the plane's, the current CS while there is none.
int16_t PlaneCS() { return ProfilerPlaneCS() != 0 ? ProfilerPlaneCS() : GetCurCS(); }

// Holds no copy of the sets: count, sides and paths come from the list at the time of each call,
// so an index is good only while the list stays unchanged.
class CSToolSetProcGeo : public CProcGeo {
 public:
  CSToolSetProcGeo(bool keep, double tolerance) : keep_(keep ? 1 : 0), tolerance_(tolerance) {}

  int32_t GetCount() const override { return MarkerSetCount(); }

  int32_t GetSide(int32_t i) override {
    int32_t side = GetMarkerSetSide(i);
    const int16_t plane = PlaneCS(), path = int16_t(GetCurPathCS());
    if (plane != path) {
      const trMatrix* m = GetMatrixCSToCS(plane, path, true);
      // When the plane's Z axis points against that of the path CS, the profile is seen from
      // behind and its sides swap. The limit accepts axes within about 0.04 degrees of exactly
      // opposite; any other tilt leaves the side alone.
      if (m && m->m[2][2] < -0.99999974) side = side ? 0 : 1;
    }
    return side;
  }

  // The geometry is built and moved into the path CS in a scratch path, so out is left as it was
  // when the set has no geometry.
  CPath& GetPath(int32_t i, CPath& out) override {
    CPath tmp;
    if (!tmp.open(2, -1) || !GetMarkerSetPathGeometry(i, tmp)) return out;
    const int16_t plane = PlaneCS(), path = int16_t(GetCurPathCS());
    if (plane != path) tmp.change_cs(plane, path);
    tmp.copy_to(out);
    return out;
  }

  bool GetStartPt(int32_t i, TPt3d& pt) override {
    CPath tmp;
    int32_t index = 0;
    if (!tmp.open(2, -1) || !GetMarkerSetPathGeometry(i, tmp) || !tmp.first_point(&pt, &index)) return false;
    const int16_t plane = PlaneCS(), path = int16_t(GetCurPathCS());
    // The point is found in the plane's CS and transformed alone, which spares converting the
    // whole path.
    if (plane != path) TransformPosCS(pt, plane, path, true);
    return true;
  }

  CProcGeoID& GetID(CProcGeoID& id, int32_t i) override {
    ProfilerRef r;
    const int16_t path = GetMarkerSetPath(i);
    if (path >= 0 && GetProfilerPathRef(path, &r)) {
      id.kind = 2;
      id.profile_index = path;
      id.profile_value = r.solid;
      id.entity = int64_t(r.face);
    } else {
      // Without a usable path only kind and entity are reset; the profile fields keep what the
      // caller had in them, so test kind before reading them.
      id.kind = 0;
      id.entity = 0;
    }
    return id;
  }

  int32_t keep() const { return keep_; }
  double tolerance() const { return tolerance_; }

 private:
  int32_t keep_;
  double tolerance_;
};

}  // namespace

std::shared_ptr<CProcGeo> MakeCSToolSetProcGeo(bool keepAsIs, double tolerance) {
  return std::make_shared<CSToolSetProcGeo>(keepAsIs, tolerance);
}

// ---- wiring ----

namespace {

void (*g_prevRestore)(int16_t) = nullptr;

// The group's 'pslc': the marker sets of the selected profiler paths.
void WriteGroupSelection(int16_t group) {
  const ResType type = FourCC("pslc");
  const int16_t doc = refnums.docRefNum;
  if (doc < 1) return;
  // The old resource goes first, before the tests that may return early. A group saved with the
  // profiler off or no path selected thus ends up with no 'pslc' instead of keeping a stale one.
  if (Handle old = Get1ResInFile(doc, type, group, false)) {
    RemoveResHandle(old, false);
    if (old) DisposeHandle(old);
  }
  if (!ProfilerOn() || SelectedProfilerPathCount() == 0) return;
  const std::vector<uint8_t> rec = WriteSelections();
  if (rec.empty()) return;
  Handle h = NewHandle(int32_t(rec.size()));
  if (!h) return;
  std::memcpy(*h, rec.data(), rec.size());
  AddDocResCk(h, type, group, "Process slices");
}

// The handler installed earlier runs first. A group without a stored record clears the current
// selection, so nothing carries over from the group shown before.
void RestoreGroupSelection(int16_t group) {
  if (g_prevRestore) g_prevRestore(group);
  Handle h = GetDocRes(FourCC("pslc"), group, true);
  if (h && *h && GetHandleSize(h) > 0) {
    ReadSelections(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  } else {
    ReadSelections(nullptr, 0);
  }
}

}  // namespace

void InstallProfileMarkers() {
  // The source looks up set 0 at each call and gives null while the list is empty.
  SetCurrentMarkerSetSource([] { return GetMarkerSet(0); });
  // Each hook table is fetched, changed and set back whole, so entries belonging to other modules
  // survive.
  ProcGeoSourceHooks pg = GetProcGeoSourceHooks();
  pg.markerProcGeo = [](int32_t mode, double tolerance) -> std::shared_ptr<CProcGeo> {
    // The process code asks for the stretches as they are with no tolerance.
    return MakeCSToolSetProcGeo(mode != 0 || tolerance <= 0, tolerance);
  };
  SetProcGeoSourceHooks(pg);
  OpServiceHooks ops = GetOpServiceHooks();
  SetOwnGroupResWriter(ops, FourCC("pslc"), &WriteGroupSelection);
  // Guards against a second installation: saving this function as its own predecessor would make
  // RestoreGroupSelection call itself without end.
  if (ops.restoreGroupSelection != &RestoreGroupSelection) {
    g_prevRestore = ops.restoreGroupSelection;
    ops.restoreGroupSelection = &RestoreGroupSelection;
  }
  SetOpServiceHooks(ops);
  SolidUndoHooks u = GetSolidUndoHooks();
  u.saveProfileSelections = [](std::vector<uint8_t>& out) { out = WriteSelections(); };
  u.restoreProfileSelections = [](const std::vector<uint8_t>& in) {
    // An empty buffer, as saved with the profiler off, is passed as null so that undo clears the
    // selection without logging a damaged record.
    ReadSelections(in.empty() ? nullptr : in.data(), in.size());
  };
  SetSolidUndoHooks(u);
}

// Drops the sets and withdraws the click handler without asking for a redraw; the installed hooks
// stay in place.
void ResetProfileMarkers() {
  List().clear();
  SyncClickRegistration();
}
