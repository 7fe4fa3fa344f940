#include "geometry/select_list.h"

#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

SelectListDrawHooks gDrawHooks;
uint32_t gSelectSequence = 0;
int32_t gGeoSelectionMode = 0;

constexpr int32_t kGeoDrawMode = 4;
constexpr int32_t kPostDrawMode = 8;
constexpr int32_t kShapeListMode = 3;

bool PartOpen() {
  if (gDrawHooks.isPartOpen) return gDrawHooks.isPartOpen();
  return refnums.docRefNum >= 1;
}

// One drawing pass on the geometry window, with the caller's port put back afterwards.
class DrawPass {
 public:
  DrawPass() = default;
  DrawPass(const DrawPass&) = delete;
  DrawPass& operator=(const DrawPass&) = delete;
  ~DrawPass() { End(); }
  void Begin() {
    if (begun_) return;
    GetPort(&savedPort_);
    if (gDrawHooks.beginGeoUpdate) gDrawHooks.beginGeoUpdate(0);
    begun_ = true;
  }
  void End() {
    if (!begun_) return;
    if (gDrawHooks.endGeoUpdate) gDrawHooks.endGeoUpdate();
    SetPort(savedPort_);
    begun_ = false;
  }

 private:
  bool begun_ = false;
  GrafPtr savedPort_ = nullptr;
};

// The cursor changes only when a redraw lasts longer than its delay; then it spins at most
// once every 20 ticks and the saved cursor comes back at the end.
class BusyCursor {
 public:
  explicit BusyCursor(double delaySeconds)
      : deadline_(TickCount() + uint32_t(std::ceil(delaySeconds * 60.0))) {}
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() {
    if (started_) SetCursor(&saved_);
  }
  void Step() {
    const uint32_t now = TickCount();
    if (int32_t(now - deadline_) < 0) return;
    if (!started_) {
      ZMKXGetCurrentCursor(&saved_);
      started_ = true;
    } else if (now - lastSpin_ < 20) {
      return;
    }
    SpinCursor(32);
    lastSpin_ = now;
  }

 private:
  uint32_t deadline_;
  uint32_t lastSpin_ = 0;
  bool started_ = false;
  Cursor saved_{};
};

void DrawEntity(const GeoRef& ref, bool scratch, int32_t drawMode) {
  if (gDrawHooks.drawGeoEntity) gDrawHooks.drawGeoEntity(ref, scratch, drawMode);
}

}  // namespace

void SetSelectListDrawHooks(const SelectListDrawHooks& hooks) { gDrawHooks = hooks; }
const SelectListDrawHooks& GetSelectListDrawHooks() { return gDrawHooks; }

int32_t GetGeoSelectionMode() { return gGeoSelectionMode; }
void SetGeoSelectionMode(int32_t mode) { gGeoSelectionMode = mode; }

uint32_t CSelectList::NextSelectSequence() { return ++gSelectSequence; }

int CSelectList::KindIndex(int32_t type) {
  switch (type) {
    case kGeoPoint: return 0;
    case kGeoLine: return 1;
    case kGeoCircle: return 2;
    case kGeoCurve: return 3;
    case kGeoHole: return 4;
    case kGeoDimension: return 5;
    case kGeoText: return 6;
    default: return -1;
  }
}

// ---- Life --------------------------------------------------------------------------------------

CSelectList::CSelectList() { Reset(); }

CSelectList::CSelectList(const CSelectList& other) {
  Reset();
  Assign(other);
}

CSelectList::~CSelectList() {
  live_ = 0;
  entries_.clear();
}

void CSelectList::Assign(const CSelectList& other) {
  if (&other == this) return;
  live_ = 0;
  Clear(false);
  std::copy(std::begin(other.counts_), std::end(other.counts_), counts_);
  live_ = other.live_;
  allSelected_ = other.allSelected_;
  entries_ = other.entries_;
  cursor_ = entries_.begin();
}

void CSelectList::Swap(CSelectList& other) {
  if (&other == this) return;
  std::swap(counts_, other.counts_);
  std::swap(live_, other.live_);
  std::swap(allSelected_, other.allSelected_);
  std::swap(walkAllKinds_, other.walkAllKinds_);
  std::swap(walkAllModes_, other.walkAllModes_);
  std::swap(walkKind_, other.walkKind_);
  std::swap(walkMode_, other.walkMode_);
  entries_.swap(other.entries_);
  cursor_ = entries_.begin();
  other.cursor_ = other.entries_.begin();
}

void CSelectList::Reset() {
  live_ = 1;
  allSelected_ = 0;
  std::fill(std::begin(counts_), std::end(counts_), 0);
  entries_.clear();
  StartWalkAll();
}

// ---- Membership ----------------------------------------------------------------------------------

void CSelectList::InsertNew(EntryMap::iterator hint, const GeoRef& ref, double param,
                            int32_t mode, bool redraw) {
  const SelectEntry entry{ref, param, NextSelectSequence(), mode};
  entries_.emplace_hint(hint, KeyOf(ref), entry);  // may throw: nothing changed yet
  allSelected_ = 0;
  const int k = KindIndex(ref.type);
  if (k >= 0) ++counts_[k];
  Highlight(ref, redraw);
}

CSelectList::EntryMap::iterator CSelectList::RemoveAt(EntryMap::iterator it, bool redraw) {
  allSelected_ = 0;
  const GeoRef ref = it->second.ref;
  const int k = KindIndex(ref.type);
  if (k >= 0) --counts_[k];
  Unhighlight(ref, redraw);
  const bool atCursor = (it == cursor_);
  EntryMap::iterator next = entries_.erase(it);
  // The walk's position is gone with the entry; never leave a dangling cursor behind.
  if (atCursor) cursor_ = entries_.end();
  return next;
}

bool CSelectList::AddEntry(const GeoRef& ref, double param, int32_t mode, bool redraw) {
  if (KindIndex(ref.type) < 0) return false;
  auto it = entries_.lower_bound(KeyOf(ref));
  if (it != entries_.end() && it->first == KeyOf(ref)) {
    it->second.param = param;
    it->second.mode = mode;
    return false;
  }
  InsertNew(it, ref, param, mode, redraw);
  return true;
}

bool CSelectList::AddWithParam(const GeoRef& ref, double param, bool redraw) {
  return AddEntry(ref, param, GetGeoSelectionMode(), redraw);
}

bool CSelectList::Add(const GeoRef& ref, bool redraw) {
  return AddWithParam(ref, kNoSelectParam, redraw);
}

bool CSelectList::Remove(const GeoRef& ref, bool redraw) {
  auto it = entries_.find(KeyOf(ref));
  if (it == entries_.end()) return false;
  RemoveAt(it, redraw);
  return true;
}

void CSelectList::Toggle(const GeoRef& ref, bool redraw) {
  ToggleWithParam(ref, kNoSelectParam, redraw);
}

void CSelectList::ToggleWithParam(const GeoRef& ref, double param, bool redraw) {
  auto it = entries_.lower_bound(KeyOf(ref));
  if (it != entries_.end() && it->first == KeyOf(ref)) {
    RemoveAt(it, redraw);
    return;
  }
  InsertNew(it, ref, param, GetGeoSelectionMode(), redraw);
}

bool CSelectList::Contains(const GeoRef& ref) const { return entries_.count(KeyOf(ref)) != 0; }

bool CSelectList::GetParam(const GeoRef& ref, double* out) const {
  auto it = entries_.find(KeyOf(ref));
  if (it == entries_.end()) return false;
  if (out) *out = it->second.param;
  return it->second.param != kNoSelectParam;
}

bool CSelectList::GetMode(const GeoRef& ref, int32_t* out) const {
  auto it = entries_.find(KeyOf(ref));
  if (it == entries_.end()) return false;
  if (out) *out = it->second.mode;
  return true;
}

bool CSelectList::GetSequence(const GeoRef& ref, uint32_t* out) const {
  auto it = entries_.find(KeyOf(ref));
  if (it == entries_.end()) return false;
  if (out) *out = it->second.sequence;
  return true;
}

int32_t CSelectList::CountOfKind(int32_t kind) const {
  const int k = KindIndex(kind);
  return k < 0 ? 0 : counts_[k];
}

void CSelectList::RemoveMatching(Match match, int32_t value, bool redraw) {
  DrawPass pass;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const SelectEntry& e = it->second;
    const bool hit = match == Match::kKind ? e.ref.type == value : e.mode == value;
    if (!hit) {
      ++it;
      continue;
    }
    if (redraw) pass.Begin();
    it = RemoveAt(it, redraw);
  }
}

void CSelectList::RemoveAllOfKind(int32_t kind, bool redraw) {
  const int k = KindIndex(kind);
  if (k < 0 || counts_[k] == 0) return;
  RemoveMatching(Match::kKind, kind, redraw);
}

void CSelectList::RemoveAllOfMode(int32_t mode, bool redraw) {
  if (live_ && mode == kShapeListMode && gDrawHooks.discardShapeList)
    gDrawHooks.discardShapeList(redraw);
  RemoveMatching(Match::kMode, mode, redraw);
}

void CSelectList::Clear(bool redraw) {
  if (live_ && gDrawHooks.discardShapeList) gDrawHooks.discardShapeList(redraw);
  UnhighlightAll(redraw);
  Reset();
}

void CSelectList::UnhighlightAndReset(bool redraw) {
  UnhighlightAll(redraw);
  Reset();
}

void CSelectList::PurgeInvalid() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (IsValidGeo(it->second.ref))
      ++it;
    else
      it = RemoveAt(it, false);
  }
}

// ---- Walks ---------------------------------------------------------------------------------------

void CSelectList::StartWalk(int32_t kind) {
  walkAllKinds_ = 0;
  walkAllModes_ = 1;
  walkKind_ = kind;
  walkMode_ = 0;
  cursor_ = entries_.begin();
}

void CSelectList::StartWalkKindMode(int32_t kind, int32_t mode) {
  walkAllKinds_ = 0;
  walkAllModes_ = 0;
  walkKind_ = kind;
  walkMode_ = mode;
  cursor_ = entries_.begin();
}

void CSelectList::StartWalkMode(int32_t mode) {
  walkAllKinds_ = 1;
  walkAllModes_ = 0;
  walkKind_ = 0;
  walkMode_ = mode;
  cursor_ = entries_.begin();
}

void CSelectList::StartWalkAll() {
  walkAllKinds_ = 1;
  walkAllModes_ = 1;
  walkKind_ = 0;
  walkMode_ = 0;
  cursor_ = entries_.begin();
}

bool CSelectList::Next(GeoRef* out) {
  while (cursor_ != entries_.end()) {
    const SelectEntry& e = cursor_->second;
    ++cursor_;
    if (!walkAllKinds_ && e.ref.type != walkKind_) continue;
    if (!walkAllModes_ && e.mode != walkMode_) continue;
    if (out) *out = e.ref;
    return true;
  }
  return false;
}

// ---- Collecting ----------------------------------------------------------------------------------

void CSelectList::Collect(Match match, int32_t value, std::vector<SelectEntry>& out) const {
  out.clear();
  for (const auto& [key, e] : entries_) {
    if (match == Match::kKind && e.ref.type != value) continue;
    if (match == Match::kMode && e.mode != value) continue;
    out.push_back(e);
  }
}

void CSelectList::CollectOrdered(Match match, int32_t value, std::vector<GeoRef>& out) const {
  std::vector<SelectEntry> entries;
  Collect(match, value, entries);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SelectEntry& a, const SelectEntry& b) {
                     return a.sequence < b.sequence;
                   });
  out.clear();
  out.reserve(entries.size());
  for (const SelectEntry& e : entries) out.push_back(e.ref);
}

void CSelectList::CollectAll(std::vector<GeoRef>& out) const {
  CollectOrdered(Match::kAll, 0, out);
}
void CSelectList::CollectOfKind(int32_t kind, std::vector<GeoRef>& out) const {
  CollectOrdered(Match::kKind, kind, out);
}
void CSelectList::CollectOfMode(int32_t mode, std::vector<GeoRef>& out) const {
  CollectOrdered(Match::kMode, mode, out);
}
void CSelectList::CollectEntries(std::vector<SelectEntry>& out) const {
  Collect(Match::kAll, 0, out);
}
void CSelectList::CollectEntriesOfKind(int32_t kind, std::vector<SelectEntry>& out) const {
  Collect(Match::kKind, kind, out);
}
void CSelectList::CollectEntriesOfMode(int32_t mode, std::vector<SelectEntry>& out) const {
  Collect(Match::kMode, mode, out);
}

// ---- Handle form ---------------------------------------------------------------------------------

constexpr Size kHandleRecordSize = 8;

bool CSelectList::HandleOf(Match match, int32_t value, Handle* out) const {
  if (!out) return false;
  *out = nullptr;
  std::vector<GeoRef> refs;
  CollectOrdered(match, value, refs);
  if (refs.empty()) return false;
  Handle h = NewHandle(Size(refs.size()) * kHandleRecordSize);
  if (!h) return false;
  auto* p = reinterpret_cast<uint8_t*>(*h);
  for (const GeoRef& r : refs) {
    lecodec::PutI32(p, r.slot);
    lecodec::PutI32(p + 4, r.type);
    p += kHandleRecordSize;
  }
  *out = h;
  return true;
}

bool CSelectList::ToHandle(Handle* out) const { return HandleOf(Match::kAll, 0, out); }
bool CSelectList::ToHandleOfKind(int32_t kind, Handle* out) const {
  return HandleOf(Match::kKind, kind, out);
}
bool CSelectList::ToHandleOfMode(int32_t mode, Handle* out) const {
  return HandleOf(Match::kMode, mode, out);
}

namespace {

// The records of a handle, copied out first: adding entries may move memory. A trailing
// partial record is ignored.
bool ReadHandleRecords(Handle h, std::vector<GeoRef>& out) {
  out.clear();
  if (!h || !*h) return false;
  const Size size = GetHandleSize(h);
  const Size n = size / kHandleRecordSize;
  if (n < 1) return false;
  out.reserve(size_t(n));
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  for (Size i = 0; i < n; ++i, p += kHandleRecordSize)
    out.push_back(GeoRef{lecodec::GetI32(p), lecodec::GetI32(p + 4)});
  return true;
}

}  // namespace

bool CSelectList::SetFromHandle(Handle h) {
  Clear(false);
  std::vector<GeoRef> refs;
  if (!ReadHandleRecords(h, refs)) return false;
  for (const GeoRef& r : refs)
    if (IsValidGeo(r)) AddWithParam(r, kNoSelectParam, false);
  return true;
}

bool CSelectList::ReplaceKindFromHandle(Handle h, int32_t kind) {
  RemoveAllOfKind(kind, false);
  std::vector<GeoRef> refs;
  if (!ReadHandleRecords(h, refs)) return false;
  for (const GeoRef& r : refs)
    if (IsValidGeo(r)) AddWithParam(r, kNoSelectParam, false);
  return true;
}

bool CSelectList::ReplaceModeFromHandle(Handle h, int32_t mode) {
  RemoveAllOfMode(mode, false);
  std::vector<GeoRef> refs;
  if (!ReadHandleRecords(h, refs)) return false;
  for (const GeoRef& r : refs)
    if (IsValidGeo(r)) AddEntry(r, kNoSelectParam, mode, false);
  return true;
}

// ---- Highlighting --------------------------------------------------------------------------------

bool CSelectList::CanHighlight() const { return live_ && PartOpen(); }

void CSelectList::MarkOne(const GeoRef& ref, bool on, bool scratch, int32_t drawMode,
                          bool redraw) {
  SetGeoSelected(ref, on, scratch);
  if (!redraw) return;
  DrawPass pass;
  pass.Begin();
  DrawEntity(ref, scratch, drawMode);
}

void CSelectList::MarkAll(bool on, bool scratch, bool checkValid, int32_t drawMode,
                          bool redraw) {
  auto qualifies = [&](const GeoRef& ref) {
    if (checkValid && !IsValidGeo(ref)) return false;
    return IsGeoSelected(ref, scratch) != on;
  };
  if (!redraw) {
    for (const auto& [key, e] : entries_)
      if (qualifies(e.ref)) SetGeoSelected(e.ref, on, scratch);
    return;
  }
  BusyCursor busy(2.0);
  DrawPass pass;
  for (const auto& [key, e] : entries_) {
    if (!qualifies(e.ref)) continue;
    pass.Begin();
    SetGeoSelected(e.ref, on, scratch);
    DrawEntity(e.ref, scratch, drawMode);
    busy.Step();
  }
}

void CSelectList::Unhighlight(const GeoRef& ref, bool redraw) {
  if (!CanHighlight() || !IsValidGeo(ref)) return;
  MarkOne(ref, false, false, kGeoDrawMode, redraw);
}

void CSelectList::Highlight(const GeoRef& ref, bool redraw) {
  if (!CanHighlight() || !IsValidGeo(ref)) return;
  MarkOne(ref, true, false, kGeoDrawMode, redraw);
}

void CSelectList::UnhighlightAll(bool redraw) {
  if (!CanHighlight()) return;
  MarkAll(false, false, true, kGeoDrawMode, redraw);
}

void CSelectList::HighlightAll(bool redraw) {
  if (!CanHighlight()) return;
  MarkAll(true, false, true, kGeoDrawMode, redraw);
}

void CPostSelList::Unhighlight(const GeoRef& ref, bool redraw) {
  if (!CanHighlight()) return;
  MarkOne(ref, false, true, kPostDrawMode, redraw);
}

void CPostSelList::Highlight(const GeoRef& ref, bool redraw) {
  if (!CanHighlight()) return;
  MarkOne(ref, true, true, kPostDrawMode, redraw);
}

void CPostSelList::UnhighlightAll(bool redraw) {
  if (!CanHighlight()) return;
  MarkAll(false, true, false, kPostDrawMode, redraw);
}

void CPostSelList::HighlightAll(bool redraw) {
  if (!CanHighlight()) return;
  MarkAll(true, true, false, kPostDrawMode, redraw);
}

// ---- The process-wide lists ------------------------------------------------------------------------

CSelectList& GetGeoSelectList() {
  static CSelectList list;
  return list;
}

CPostSelList& GetPostSelList() {
  static CPostSelList list;
  return list;
}

void RemarkSelected(bool redraw) { GetGeoSelectList().HighlightAll(redraw); }

bool SelectListFind(const GeoRef& ref, int32_t* mode) { return GetGeoSelectList().GetMode(ref, mode); }
