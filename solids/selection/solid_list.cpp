#include "solids/selection/solid_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/part_io.h"
#include "geometry/entity_access.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

int32_t gStamp = 1;
int32_t gSelMode = 0;
int32_t gSelMode2 = 3;
CSolidList* gCurrent = nullptr;
SolidListHooksExt gExt;

// Items grow by 16 at a time, as the program's growable arrays do.
constexpr size_t kItemGrowth = 16;

GeoRef SolidRef(int32_t solid) { return GeoRef{solid, kGeoSolid}; }

bool Stashed(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && r->stashed;
}

const SolidViewHooks& View() { return GetSolidViewHooks(); }

void StaleDisplay(int32_t solid, UBiEntity tag) {
  if (View().invalidateSolidDisplay) View().invalidateSolidDisplay(solid, tag);
}

// Redraws one item of solid s: a face's box is repainted, an edge drawn in the highlight pen.
void RedrawItem(int32_t solid, int32_t tag, int32_t kind) {
  if (Stashed(solid)) return;
  const int16_t cs = GetSolidCS(solid);
  if (kind == kSolidListEdge) {
    if (View().hiliteSolidEdge) View().hiliteSolidEdge(solid, UBiEntity(tag), cs);
    return;
  }
  InvalFaceBox(UBiEntity(tag), cs);
  StaleDisplay(solid, UBiEntity(tag));
}

void RedrawWholeSolid(int32_t solid) {
  if (Stashed(solid)) {
    if (View().drawSolidEntity) View().drawSolidEntity(solid);
    return;
  }
  InvalSolidBox(solid);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

int GeometryTypeOfKind(int32_t kind) { return kind == kSolidListEdge ? 1 : 2; }

}  // namespace

int32_t NextSolidListStamp() { return gStamp++; }

// ---- Entries ------------------------------------------------------------------------------------

CSolidListBody::CSolidListBody(int32_t solid) : solid_(solid) { Reset(); }

CSolidListBody::CSolidListBody(const CSolidListBody& o)
    : solid_(o.solid_), faceCount_(o.faceCount_), valueCounts_(o.valueCounts_), items_(o.items_),
      stamp_(o.stamp_), walkPos_(o.walkPos_), allFaces_(o.allFaces_), anyKind_(o.anyKind_),
      anyValue_(o.anyValue_), kindFilter_(o.kindFilter_), valueFilter_(o.valueFilter_),
      facesOf_(o.facesOf_), facesOfBody_(o.facesOfBody_) {
  items_.reserve(o.items_.capacity());
}

CSolidListBody::~CSolidListBody() = default;

void CSolidListBody::Reset() {
  faceCount_ = 0;
  valueCounts_.clear();
  items_.clear();  // the capacity stays
  stamp_ = NextSolidListStamp();
  prev_ = next_ = nullptr;
  allFaces_ = false;
  ResetByKind(0);
}

int CSolidListBody::Count(int32_t kind) const {
  if (kind == kSolidListFace) return faceCount_;
  if (kind == kSolidListEdge) return int(items_.size()) - faceCount_;
  return int(items_.size());
}

int CSolidListBody::CountValue(int32_t value) const {
  const auto it = valueCounts_.find(value);
  return it == valueCounts_.end() ? 0 : it->second;
}

void CSolidListBody::GetValues(std::vector<int32_t>& out) const {
  out.clear();
  for (const auto& [value, count] : valueCounts_) out.push_back(value);
}

int CSolidListBody::LowerBound(int32_t tag) const {
  const auto it = std::lower_bound(items_.begin(), items_.end(), tag,
                                   [](const SolidListItem& a, int32_t t) { return a.tag < t; });
  return int(it - items_.begin());
}

bool CSolidListBody::Find(int32_t tag, int* index) const {
  const int i = LowerBound(tag);
  if (index) *index = i;
  return size_t(i) < items_.size() && items_[size_t(i)].tag == tag;
}

int CSolidListBody::BodyFaceCount() {
  const CBiId body = GetSolidBiId(solid_);
  if (uint64_t(body) != facesOf_ || !CBiBody(body).is()) {
    facesOf_ = uint64_t(body);
    facesOfBody_ = CBiBody(body).is() ? CBiBody(body).n_faces() : -1;
  }
  return facesOfBody_;
}

void CSolidListBody::InsertAt(const SolidListItem& item, int index) {
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kItemGrowth);
  SolidListItem it = item;
  it.stamp = NextSolidListStamp();
  index = std::clamp(index, 0, int(items_.size()));
  items_.insert(items_.begin() + index, it);
  ++valueCounts_[it.value];
  if (it.kind == kSolidListFace) {
    ++faceCount_;
    if (faceCount_ == BodyFaceCount()) allFaces_ = true;
  }
}

void CSolidListBody::Put(const SolidListItem& item) {
  int i;
  if (Find(item.tag, &i)) SetValueAt(i, item.value);
  else InsertAt(item, i);
}

void CSolidListBody::PutCarried(const SolidListItem& item) {
  int i;
  if (Find(item.tag, &i)) {
    SetValueAt(i, item.value);
    return;
  }
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kItemGrowth);
  items_.insert(items_.begin() + i, item);
  ++valueCounts_[item.value];
  if (item.kind == kSolidListFace) ++faceCount_;
}

void CSolidListBody::SetValueAt(int i, int32_t value) {
  SolidListItem& it = items_[size_t(i)];
  if (it.value == value) return;
  --valueCounts_[it.value];  // the key stays with count 0 until the entry is reset
  ++valueCounts_[value];
  it.value = value;
}

void CSolidListBody::RemoveAt(int i) {
  const SolidListItem& it = items_[size_t(i)];
  --valueCounts_[it.value];
  if (it.kind == kSolidListFace) {
    --faceCount_;
    allFaces_ = false;
  }
  items_.erase(items_.begin() + i);
  if (walkPos_ >= i) --walkPos_;
}

bool CSolidListBody::Remove(int32_t tag) {
  int i;
  if (!Find(tag, &i)) return false;
  RemoveAt(i);
  return true;
}

void CSolidListBody::RemoveValue(int32_t value) {
  int matches = 0;
  for (const SolidListItem& it : items_) matches += it.value == value;
  if (matches == 0) return;
  if (size_t(matches) == items_.size()) {
    // Reset also clears the links: callers remove a linked entry whole instead.
    Reset();
    return;
  }
  for (int i = int(items_.size()) - 1; i >= 0; --i)
    if (items_[size_t(i)].value == value) RemoveAt(i);
}

void CSolidListBody::RemoveKind(int32_t kind) {
  int matches = 0;
  for (const SolidListItem& it : items_) matches += kind == 0 || it.kind == kind;
  if (matches == 0) return;
  if (size_t(matches) == items_.size()) {
    Reset();
    return;
  }
  for (int i = int(items_.size()) - 1; i >= 0; --i)
    if (items_[size_t(i)].kind == kind) RemoveAt(i);
}

bool CSolidListBody::DropInvalid() {
  bool none = true;
  for (int i = int(items_.size()) - 1; i >= 0; --i) {
    if (!CBiEntity(UBiEntity(items_[size_t(i)].tag)).valid()) {
      RemoveAt(i);
      none = false;
    }
  }
  return none;
}

void CSolidListBody::ResetByKind(int32_t kind) {
  walkPos_ = -1;
  anyValue_ = true;
  kindFilter_ = kind;
  anyKind_ = kind == 0;
}

void CSolidListBody::ResetByValue(int32_t value) {
  walkPos_ = -1;
  anyKind_ = true;
  anyValue_ = false;
  kindFilter_ = 0;
  valueFilter_ = value;
}

bool CSolidListBody::NextMatch(SolidListItem* out, int32_t* stamp) {
  for (size_t i = size_t(walkPos_ + 1); i < items_.size(); ++i) {
    const SolidListItem& it = items_[i];
    if ((anyKind_ || it.kind == kindFilter_) && (anyValue_ || it.value == valueFilter_)) {
      if (out) {
        out->tag = it.tag;
        out->value = it.value;
        out->kind = it.kind;
        out->stamp = it.stamp;
      }
      if (stamp) *stamp = it.stamp;
      walkPos_ = int(i);
      return true;
    }
  }
  return false;
}

// ---- The list -----------------------------------------------------------------------------------

CSolidList::CSolidList() = default;

CSolidList::CSolidList(const CSolidList& other) { CopyFrom(other); }

CSolidList& CSolidList::operator=(const CSolidList& other) {
  if (this == &other) return *this;
  ClearHighlightFlag();
  Clear(false);
  CopyFrom(other);
  return *this;
}

CSolidList::~CSolidList() { FreeAll(); }

void CSolidList::FreeAll() {
  for (CSolidListBody* e = head_; e;) {
    CSolidListBody* n = e->Next();
    delete e;
    e = n;
  }
  head_ = cursor_ = nullptr;
  bodyCount_ = 0;
}

void CSolidList::CopyFrom(const CSolidList& o) {
  FreeAll();
  CSolidListBody* last = nullptr;
  for (CSolidListBody* e = o.head_; e; e = e->Next()) {
    auto* c = new CSolidListBody(*e);
    c->SetPrev(last);
    if (last) last->SetNext(c);
    else head_ = c;
    if (e == o.cursor_) cursor_ = c;
    last = c;
  }
  bodyCount_ = o.bodyCount_;
  highlight_ = o.highlight_;
  multiBody_ = o.multiBody_;
  byKind_ = o.byKind_;
  walkKind_ = o.walkKind_;
  walkValue_ = o.walkValue_;
}

void CSolidList::Swap(CSolidList& o) {
  std::swap(bodyCount_, o.bodyCount_);
  std::swap(head_, o.head_);
  std::swap(cursor_, o.cursor_);
  std::swap(highlight_, o.highlight_);
  std::swap(multiBody_, o.multiBody_);
  std::swap(byKind_, o.byKind_);
  std::swap(walkKind_, o.walkKind_);
  std::swap(walkValue_, o.walkValue_);
}

bool CSolidList::Shown() const { return highlight_ && rPart.open; }

void CSolidList::Clear(bool redraw) {
  const bool shown = Shown();
  for (CSolidListBody* e = head_; e;) {
    CSolidListBody* next = e->Next();
    const int32_t s = e->Solid();
    if (shown) {
      SetGeoSelected(SolidRef(s), false, false);
      if (redraw) {
        if (Stashed(s)) {
          if (View().drawSolidEntity) View().drawSolidEntity(s);
        } else if (e->AllFaces() || SolidDisplayBarItem11On()) {
          InvalSolidBox(s);
        } else {
          const int16_t cs = GetSolidCS(s);
          for (int i = 0; i < e->Size(); ++i) {
            if (e->At(i).kind != kSolidListFace) continue;
            InvalFaceBox(UBiEntity(e->At(i).tag), cs);
            StaleDisplay(s, UBiEntity(e->At(i).tag));
          }
          for (int i = 0; i < e->Size(); ++i)
            if (e->At(i).kind == kSolidListEdge && View().hiliteSolidEdge)
              View().hiliteSolidEdge(s, UBiEntity(e->At(i).tag), cs);
        }
      }
    }
    delete e;
    e = next;
  }
  head_ = cursor_ = nullptr;
  bodyCount_ = 0;
  highlight_ = true;
  ResetIterator(0);
}

void CSolidList::ClearQuiet() {
  ClearHighlightFlag();
  Clear(false);
}

int CSolidList::Count(int32_t kind) const {
  if (kind == 0) return bodyCount_;
  int n = 0;
  for (CSolidListBody* e = head_; e; e = e->Next()) n += e->Count(kind);
  return n;
}

int CSolidList::CountValue(int32_t value) const {
  int n = 0;
  for (CSolidListBody* e = head_; e; e = e->Next()) n += e->CountValue(value);
  return n;
}

int32_t CSolidList::MemorySize() const {
  int32_t n = 32;
  for (CSolidListBody* e = head_; e; e = e->Next()) n += e->MemorySize();
  return n;
}

CSolidListBody* CSolidList::LocateBody(int32_t solid) const {
  CSolidListBody* last = nullptr;
  for (CSolidListBody* e = head_; e; e = e->Next()) {
    if (e->Solid() == solid) return e;
    last = e;
  }
  return last;
}

bool CSolidList::FindBody(int32_t solid, CSolidListBody** out) const {
  CSolidListBody* e = LocateBody(solid);
  if (out) *out = e;
  return e && e->Solid() == solid;
}

bool CSolidList::Find(int32_t solid, UBiEntity tag, SolidListPos* pos) const {
  SolidListPos p{LocateBody(solid), 0};
  bool found = false;
  if (p.entry && p.entry->Solid() == solid) found = p.entry->Find(int32_t(tag), &p.index);
  if (pos) *pos = p;
  return found;
}

int32_t CSolidList::GetValue(int32_t solid, UBiEntity tag) const {
  SolidListPos p;
  return Find(solid, tag, &p) ? ValueAt(p) : 0;
}

int32_t CSolidList::GetKind(int32_t solid, UBiEntity tag) const {
  SolidListPos p;
  return Find(solid, tag, &p) ? KindAt(p) : 0;
}

CSolidListBody* CSolidList::NthBody(int n) const {
  CSolidListBody* e = head_;
  for (int i = 0; e && i < n; ++i) e = e->Next();
  return n >= 0 ? e : nullptr;
}

int32_t CSolidList::NthSolid(int n) const {
  CSolidListBody* e = NthBody(n);
  return e ? e->Solid() : -1;
}

int32_t CSolidList::BodySerial(int n) const {
  CSolidListBody* e = n >= 0 && n < bodyCount_ ? NthBody(n) : nullptr;
  return e ? e->Serial() : 0;
}

void CSolidList::GetSolidsInOrder(std::vector<int32_t>& out) const {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (CSolidListBody* e = head_; e; e = e->Next()) pairs.push_back({e->Serial(), e->Solid()});
  std::sort(pairs.begin(), pairs.end());
  out.clear();
  out.reserve(pairs.size());
  for (const auto& p : pairs) out.push_back(p.second);
}

// A new entry goes next to `near` (the last entry): before it when its solid is smaller.
void CSolidList::Link(CSolidListBody* e, CSolidListBody* near) {
  if (!near) {
    head_ = e;
  } else if (e->Solid() < near->Solid()) {
    e->SetPrev(near->Prev());
    e->SetNext(near);
    if (near->Prev()) near->Prev()->SetNext(e);
    else head_ = e;
    near->SetPrev(e);
  } else {
    e->SetPrev(near);
    e->SetNext(near->Next());
    if (near->Next()) near->Next()->SetPrev(e);
    near->SetNext(e);
  }
  ++bodyCount_;
}

void CSolidList::Unlink(CSolidListBody* e) {
  if (e->Prev()) e->Prev()->SetNext(e->Next());
  else head_ = e->Next();
  if (e->Next()) e->Next()->SetPrev(e->Prev());
  // A walk standing on the entry goes on from its neighbour.
  if (cursor_ == e) cursor_ = e->Prev();
  e->SetPrev(nullptr);
  e->SetNext(nullptr);
  --bodyCount_;
}

void CSolidList::Add(int32_t solid, UBiEntity tag, int32_t kind, bool redraw) {
  AddWithValue(solid, tag, kind, kind == kSolidListEdge ? GetSolidSelMode2() : GetSolidSelMode(),
               redraw);
}

void CSolidList::AddWithValue(int32_t solid, UBiEntity tag, int32_t kind, int32_t value,
                              bool redraw) {
  SolidListPos pos;
  if (Find(solid, tag, &pos)) {
    if (ValueAt(pos) == value) return;
    pos.entry->SetValueAt(pos.index, value);
    if (Shown() && redraw) RedrawItem(solid, int32_t(tag), kind);
    return;
  }
  if (!pos.entry || pos.entry->Solid() != solid) {
    auto* e = new CSolidListBody(solid);
    Link(e, pos.entry);
    pos = SolidListPos{e, 0};
    if (Shown()) {
      const GeoRef ref = SolidRef(solid);
      if (IsValidGeo(ref) && !IsGeoSelected(ref, false)) SetGeoSelected(ref, true, false);
      if (redraw && SolidDisplayBarItem11On() && !Stashed(solid)) InvalSolidBox(solid);
    }
  }
  StaleDisplay(solid, tag);
  pos.entry->InsertAt(SolidListItem{int32_t(tag), value, kind, 0}, pos.index);
  if (Shown() && redraw && !Stashed(solid)) RedrawItem(solid, int32_t(tag), kind);
}

int32_t CSolidList::AddBody(int32_t solid, bool redraw) {
  const CBiBody body{GetSolidBiId(solid)};
  const bool wire = body.type() == 3;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    if (wire) {
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
        AddWithValue(solid, e.entity(), kSolidListEdge, GetSolidSelMode2(), false);
    } else {
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        AddWithValue(solid, f.entity(), kSolidListFace, GetSolidSelMode(), false);
    }
  }
  CSolidListBody* e = nullptr;
  if (!wire && FindBody(solid, &e)) e->SetAllFaces(true);
  if (Shown() && redraw && IsValidGeo(SolidRef(solid))) RedrawWholeSolid(solid);
  return 0;
}

void CSolidList::Toggle(int32_t solid, UBiEntity tag, int32_t kind, bool redraw) {
  if (Contains(solid, tag)) RemoveEntity(solid, tag, redraw);
  else Add(solid, tag, kind, redraw);
}

void CSolidList::ToggleBody(int32_t solid, bool redraw) {
  if (HasBody(solid)) RemoveBody(solid, redraw);
  else AddBody(solid, redraw);
}

bool CSolidList::RemoveEntity(int32_t solid, UBiEntity tag, bool redraw) {
  SolidListPos pos;
  if (!Find(solid, tag, &pos)) return false;
  RemoveAt(pos, redraw);
  return true;
}

void CSolidList::RemoveAt(const SolidListPos& pos, bool redraw) {
  CSolidListBody* e = pos.entry;
  if (!e || pos.index < 0 || pos.index >= e->Size()) return;
  const SolidListItem item = e->At(pos.index);
  if (Shown() && redraw && !Stashed(e->Solid())) RedrawItem(e->Solid(), item.tag, item.kind);
  e->RemoveAt(pos.index);
  if (e->Size() == 0) RemoveBodyEntry(e, redraw);
}

bool CSolidList::RemoveBody(int32_t solid, bool redraw) {
  CSolidListBody* e = nullptr;
  if (!FindBody(solid, &e)) return false;
  RemoveBodyEntry(e, redraw);
  return true;
}

void CSolidList::RemoveBodyEntry(CSolidListBody* e, bool redraw) {
  if (!e) return;
  const int32_t s = e->Solid();
  if (Shown()) {
    const GeoRef ref = SolidRef(s);
    if (IsValidGeo(ref) && IsGeoSelected(ref, false)) {
      SetGeoSelected(ref, false, false);
      if (redraw) RedrawWholeSolid(s);
    }
  }
  Unlink(e);
  delete e;
}

void CSolidList::RemoveValue(int32_t value, bool redraw) {
  if (CountValue(value) == 0) return;
  CSolidList copy(*this);
  copy.ResetIteratorByValue(value);
  int32_t s;
  SolidListItem item;
  while (copy.NextEntity(&s, &item)) RemoveEntity(s, UBiEntity(item.tag), redraw);
  copy.ClearQuiet();
}

void CSolidList::RemoveKind(int32_t kind, bool redraw) {
  if (kind == 0) {
    Clear(redraw);
    return;
  }
  if (Count(kind) == 0) return;
  CSolidList copy(*this);
  copy.ResetIterator(kind);
  int32_t s;
  SolidListItem item;
  while (copy.NextEntity(&s, &item)) RemoveEntity(s, UBiEntity(item.tag), redraw);
  copy.ClearQuiet();
}

bool CSolidList::SetValue(int32_t solid, UBiEntity tag, int32_t value) {
  SolidListPos pos;
  if (!Find(solid, tag, &pos)) return false;
  pos.entry->SetValueAt(pos.index, value);
  return true;
}

void CSolidList::SetValueAt(const SolidListPos& pos, int32_t value) {
  if (pos.entry && pos.index >= 0 && pos.index < pos.entry->Size())
    pos.entry->SetValueAt(pos.index, value);
}

bool CSolidList::ReplaceSolid(int32_t oldSolid, int32_t newSolid) {
  CSolidListBody* e = nullptr;
  if (!FindBody(oldSolid, &e)) return false;
  if (Shown()) {
    if (IsValidGeo(SolidRef(oldSolid))) {
      SetGeoSelected(SolidRef(oldSolid), false, false);
    } else if (gExt.multiSolidPaletteOpen && gExt.multiSolidPaletteOpen()) {
      if (gExt.multiSolidPaletteDrop) gExt.multiSolidPaletteDrop(oldSolid);
    }
    if (IsValidGeo(SolidRef(newSolid))) SetGeoSelected(SolidRef(newSolid), true, false);
  }
  e->SetSolid(newSolid);
  return true;
}

void CSolidList::ReplaceBodyEntry(CSolidListBody* oldEntry, CSolidListBody* newEntry) {
  if (!oldEntry || !newEntry || oldEntry == newEntry) return;
  newEntry->SetPrev(oldEntry->Prev());
  newEntry->SetNext(oldEntry->Next());
  if (oldEntry->Prev()) oldEntry->Prev()->SetNext(newEntry);
  if (oldEntry->Next()) oldEntry->Next()->SetPrev(newEntry);
  if (head_ == oldEntry) head_ = newEntry;
  if (cursor_ == oldEntry) cursor_ = newEntry;
  oldEntry->SetPrev(nullptr);
  oldEntry->SetNext(nullptr);
}

void CSolidList::DropDeletedSolids() {
  if (!Shown()) return;
  for (CSolidListBody* e = head_; e;) {
    CSolidListBody* next = e->Next();
    if (!IsValidGeo(SolidRef(e->Solid()))) RemoveBodyEntry(e, false);
    e = next;
  }
}

bool CSolidList::Validate() {
  bool none = true;
  for (CSolidListBody* e = head_; e;) {
    CSolidListBody* next = e->Next();
    if (!e->DropInvalid()) none = false;
    if (e->Size() == 0) {
      Unlink(e);
      delete e;
    }
    e = next;
  }
  return none;
}

void CSolidList::SelectSolids() {
  if (!Shown()) return;
  for (CSolidListBody* e = head_; e; e = e->Next())
    if (!IsGeoSelected(SolidRef(e->Solid()), false)) SetGeoSelected(SolidRef(e->Solid()), true, false);
}

void CSolidList::DeselectSolids() {
  if (!Shown()) return;
  for (CSolidListBody* e = head_; e; e = e->Next())
    if (IsGeoSelected(SolidRef(e->Solid()), false)) SetGeoSelected(SolidRef(e->Solid()), false, false);
}

void CSolidList::RedrawKind(int32_t kind) {
  if (kind == kSolidListEdge) {
    if (View().drawListedEdges) View().drawListedEdges();
    return;
  }
  for (CSolidListBody* e = head_; e; e = e->Next()) {
    if (kind == kSolidListFace) {
      for (int i = 0; i < e->Size(); ++i)
        if (e->At(i).kind == kSolidListFace) RedrawItem(e->Solid(), e->At(i).tag, kSolidListFace);
    } else {
      InvalSolidBox(e->Solid());
    }
  }
}

void CSolidList::RedrawValue(int32_t value) {
  for (CSolidListBody* e = head_; e; e = e->Next()) {
    const int16_t cs = GetSolidCS(e->Solid());
    for (int i = 0; i < e->Size(); ++i) {
      const SolidListItem& it = e->At(i);
      if (it.value != value) continue;
      if (it.kind == kSolidListEdge) {
        if (View().hiliteSolidEdge) View().hiliteSolidEdge(e->Solid(), UBiEntity(it.tag), cs);
      } else {
        InvalFaceBox(UBiEntity(it.tag), cs);
        StaleDisplay(e->Solid(), UBiEntity(it.tag));
      }
    }
  }
}

// ---- Walks --------------------------------------------------------------------------------------

bool CSolidList::ResetIterator(int32_t kind) {
  cursor_ = nullptr;
  multiBody_ = true;
  byKind_ = true;
  walkKind_ = kind;
  walkValue_ = 0;
  return kind == 0;
}

void CSolidList::ResetIteratorByValue(int32_t value) {
  cursor_ = nullptr;
  multiBody_ = true;
  byKind_ = false;
  walkValue_ = value;
}

bool CSolidList::ResetBodyIterator(int32_t solid, int32_t kind) {
  CSolidListBody* e = nullptr;
  if (!FindBody(solid, &e)) return false;
  cursor_ = e;
  multiBody_ = false;
  byKind_ = true;
  walkKind_ = kind;
  e->ResetByKind(kind);
  return true;
}

bool CSolidList::ResetBodyIteratorByValue(int32_t solid, int32_t value) {
  CSolidListBody* e = nullptr;
  if (!FindBody(solid, &e)) return false;
  cursor_ = e;
  multiBody_ = false;
  byKind_ = false;
  walkValue_ = value;
  e->ResetByValue(value);
  return true;
}

void CSolidList::ResetWalk(CSolidListBody* e) {
  if (byKind_) e->ResetByKind(walkKind_);
  else e->ResetByValue(walkValue_);
}

bool CSolidList::NextBody(int32_t* solid, CSolidListBody** entry, int32_t* stamp) {
  if (!multiBody_) return false;
  CSolidListBody* next = cursor_ ? cursor_->Next() : head_;
  if (!next) return false;
  cursor_ = next;
  ResetWalk(next);
  if (solid) *solid = next->Solid();
  if (entry) *entry = next;
  if (stamp) *stamp = next->Serial();
  return true;
}

bool CSolidList::NextEntity(int32_t* solid, SolidListItem* item, int32_t* stamp) {
  for (;;) {
    if (cursor_ && cursor_->NextMatch(item, stamp)) {
      if (solid) *solid = cursor_->Solid();
      return true;
    }
    if (!multiBody_) return false;
    CSolidListBody* next = cursor_ ? cursor_->Next() : head_;
    if (!next) return false;
    cursor_ = next;
    ResetWalk(next);
  }
}

// ---- Stored form --------------------------------------------------------------------------------

std::vector<uint8_t> CSolidList::store_to_bytes(int32_t kind, bool byStamp) {
  if (kind == 0) {
    OK_Alert("CSolidList::store_to:  type must be face or edge", "", "");
    kind = kSolidListFace;
  }
  const size_t n = size_t(Count(kind));
  std::vector<uint8_t> recs(n * kSolidListRecordSize);
  std::vector<std::pair<int32_t, size_t>> order;
  order.reserve(n);
  ResetIterator(kind);
  int32_t s;
  SolidListItem item;
  int32_t stamp;
  size_t i = 0;
  while (i < n && NextEntity(&s, &item, &stamp)) {
    uint8_t* r = recs.data() + i * kSolidListRecordSize;
    Put32(r, uint32_t(s));
    Put64(r + 4, uint64_t(CBiGeometry(UBiEntity(item.tag)).id()));
    Put32(r + 12, uint32_t(item.value));
    order.push_back({stamp, i});
    ++i;
  }
  recs.resize(i * kSolidListRecordSize);
  if (!byStamp) return recs;
  // Stamps are unique: a plain sort of the pairs gives the selection order.
  std::sort(order.begin(), order.end());
  std::vector<uint8_t> sorted(recs.size());
  for (size_t d = 0; d < order.size(); ++d)
    std::memcpy(sorted.data() + d * kSolidListRecordSize,
                recs.data() + order[d].second * kSolidListRecordSize, kSolidListRecordSize);
  return sorted;
}

void CSolidList::store_to(Handle* out, int32_t kind, bool byStamp) {
  const std::vector<uint8_t> bytes = store_to_bytes(kind, byStamp);
  Handle h = NewHandle(Size(bytes.size()));
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  if (out) *out = h;
  else if (h) DisposeHandle(h);
}

void CSolidList::load_from_bytes(const uint8_t* data, size_t len, int32_t kind,
                                 bool includeDormant) {
  if (kind == 0) {
    OK_Alert("CSolidList::load_from:  type must be face or edge", "", "");
    kind = kSolidListFace;
  }
  if (!data) return;
  const size_t n = len / kSolidListRecordSize;
  // The part's solids: group 1, whatever the current workgroup.
  const SolidGroupRec* group = GetSolidGroup(1);
  const std::vector<SolidRec>* records = GetSolidList(1);
  if (!group || !records) return;
  const int32_t groupCount = group->count;  // a packed field: read by value
  const int32_t count = std::min<int32_t>(groupCount, int32_t(records->size()) - 1);

  std::vector<CBiId> ids;
  std::vector<int32_t> values;
  int32_t runSolid = 0;
  bool accepted = false;
  const int wanted = GeometryTypeOfKind(kind);
  auto flush = [&] {
    if (!accepted || ids.empty()) {
      ids.clear();
      values.clear();
      return;
    }
    // Ids the body no longer has are dropped without a word.
    const CBiState state = CBiState::Save();
    BiErrorSilent(1);
    const UBiEntity body = CBiEntity(GetSolidBiId(runSolid)).entity();
    std::vector<UBiEntity> tags(ids.size(), 0);
    if (body) BiGetBodyGeometries(body, int(ids.size()), ids.data(), tags.data());
    state.Restore();
    for (size_t i = 0; i < ids.size(); ++i)
      if (tags[i] && CBiEntity(tags[i]).geometry_type() == wanted)
        AddWithValue(runSolid, tags[i], kind, values[i], false);
    ids.clear();
    values.clear();
  };
  for (size_t r = 0; r < n; ++r) {
    const uint8_t* rec = data + r * kSolidListRecordSize;
    const int32_t s = int32_t(Get32(rec));
    if (s < 1 || s > count) continue;  // skipped without ending the run
    if (s != runSolid) {
      flush();
      runSolid = s;
      const int32_t status = (*records)[size_t(s)].status;
      accepted = status == 0 || (status == 3 && includeDormant);
    }
    if (!accepted) continue;
    ids.push_back(CBiId(Get64(rec + 4)));
    values.push_back(int32_t(Get32(rec + 12)));
  }
  flush();
}

void CSolidList::load_from(Handle h, int32_t kind, bool includeDormant) {
  if (!h || !*h) {
    load_from_bytes(nullptr, 0, kind, includeDormant);
    return;
  }
  load_from_bytes(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), kind,
                  includeDormant);
}

// ---- The current selection ----------------------------------------------------------------------

void CreateSolidSelectList() {
  if (!gCurrent) gCurrent = new CSolidList();
}

CSolidList& GetSolidSelectList() {
  CreateSolidSelectList();
  return *gCurrent;
}

void SwapSolidSelectList(CSolidList& other) { GetSolidSelectList().Swap(other); }

void RestoreSolidSelection(Handle faces, Handle edges) {
  CSolidList restored;
  restored.load_from(faces, kSolidListFace, false);
  restored.load_from(edges, kSolidListEdge, false);
  CSolidList& now = GetSolidSelectList();
  now.Swap(restored);
  now.DropDeletedSolids();
  now.SelectSolids();
  restored.ClearQuiet();
}

int32_t GetSolidSelMode() { return gSelMode; }
int32_t GetSolidSelMode2() { return gSelMode2; }
void SetSolidSelMode(int32_t mode) { gSelMode = mode; }
void SetSolidSelMode2(int32_t mode) { gSelMode2 = mode; }

void SetSolidListHooksExt(const SolidListHooksExt& hooks) { gExt = hooks; }

// ---- Carrying a selection across a new body -----------------------------------------------------

void SolidSelectionCarry::Begin(int32_t solid) {
  entry_ = nullptr;
  oldBody_ = 0;
  CSolidListBody* e = nullptr;
  if (!GetSolidSelectList().FindBody(solid, &e)) return;
  entry_ = e;
  oldBody_ = CBiEntity(GetSolidBiId(solid)).entity();
  for (int i = 0; i < e->Size(); ++i) CBiGeometry(UBiEntity(e->At(i).tag)).mark_attach(i);
}

void SolidSelectionCarry::Carry(int32_t newSolid) {
  if (!entry_) return;
  auto* fresh = new CSolidListBody(newSolid);
  const CBiBody body{GetSolidBiId(newSolid)};
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    for (CBiGeometry g = t.first_geometry(); g.is(); g = g.next()) {
      int32_t mark = -1;
      if (!g.mark_attached(&mark)) continue;
      g.mark_remove();
      if (mark < 0 || mark >= entry_->Size()) continue;
      SolidListItem copy = entry_->At(mark);
      copy.tag = int32_t(g.entity());
      fresh->PutCarried(copy);
    }
  }
  CSolidList& list = GetSolidSelectList();
  list.ReplaceBodyEntry(entry_, fresh);
  delete entry_;
  entry_ = nullptr;
}

bool SolidSelectionCarry::End() {
  if (!oldBody_) return false;
  const CBiBody old{oldBody_};
  if (!old.valid()) return false;
  for (CBiTopology t = old.first_topology(); t.is(); t = t.next())
    for (CBiGeometry g = t.first_geometry(); g.is(); g = g.next())
      if (g.mark_attached()) g.mark_remove();
  return true;
}
