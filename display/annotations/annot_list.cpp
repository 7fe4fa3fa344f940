/*
 * Moves dimension and text annotations between the byte records of an AnnotationList and the
 * CDimension and CText objects that draw, measure and hit-test them. Kind 2 selects dimensions and
 * kind 3 texts, and a record whose status is 0 counts as a free slot. CAnnotList copies the store
 * into objects when it is built, so a change to an object reaches the store only when its record
 * is written back through StoreDimension or WriteText. Single-field changes such as selection and
 * coordinate system skip the objects and patch bytes at fixed offsets. InstallAnnotationServices
 * offers some of these operations to the geometry code as hooks.
 */
#include "display/annotations/annot_list.h"

#include "display/geowindow/attr_color_scope.h"
#include <algorithm>
#include <cstring>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"

namespace {

// The stored bytes and characters of a text into an object.
void ReadText(AnnotationList* store, int32_t i, CText* out) {
  uint8_t bytes[kTextRecSize];
  store->CopyText(i, bytes);
  TextAnnotRec rec;
  DecodeTextAnnotRec(bytes, &rec);
  const std::string* chars = store->TextChars(i);
  // The object takes the stored values as they are: the record's own ascent, font and size.
  out->status = rec.state;
  out->cs = rec.cs;
  out->flagA = 1;
  out->flagB = rec.flag;
  // A null character pointer from the store becomes an empty text.
  out->SetChars(chars ? *chars : std::string());
  out->anchor = TPt3d{rec.anchor[0], rec.anchor[1], rec.anchor[2]};
  out->box = Rect{rec.boxTop, rec.boxLeft, rec.boxBottom, rec.boxRight};
  out->font = rec.font;
  out->size = rec.size;
  out->mode = rec.mode;
  out->attribute = rec.attribute;
  out->ascent = rec.ascent;
  out->lineHeight = rec.lineHeight;
  out->alignment = rec.alignment;
  out->highlight = rec.highlight;
}

// An object's record into the store's slot i (appended for i = -1); its index.
int32_t WriteText(AnnotationList* store, int32_t i, const CText& t) {
  TextAnnotRec rec;
  t.GetRecord(&rec);
  // The characters go to the store as a separate string, so the handle that GetRecord may leave in
  // the record is released here and cleared before encoding; otherwise it would leak and its
  // pointer would end up in the stored bytes.
  if (rec.text) DisposeHandle(rec.text);
  rec.text = nullptr;
  uint8_t bytes[kTextRecSize];
  EncodeTextAnnotRec(rec, bytes);
  // Any negative index appends, which lets the -1 of FirstFreeText be passed straight in.
  if (i < 0) return store->AddText(bytes, t.Chars());
  return store->ReplaceText(i, bytes, t.Chars()) ? i : -1;
}

// Answers the lowest slot whose status is 0, or -1 when there is none: with statuses 1, 0, 1, 0
// the answer is 1.
int32_t FirstFreeText(AnnotationList* store) {
  uint8_t bytes[kTextRecSize];
  for (int32_t i = 0; i < store->Count(3); ++i)
    if (store->CopyText(i, bytes) && lecodec::GetI32(bytes + textrec::kStatus) == 0) return i;
  return -1;
}

// A kind other than 2 or 3 answers false, as does an index the store cannot copy.
bool InUse(AnnotationList* store, int32_t kind, int32_t i) {
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    return store->CopyDimension(i, rec) && lecodec::GetI32(rec + dimrec::kStatus) != 0;
  }
  uint8_t rec[kTextRecSize];
  return kind == 3 && store->CopyText(i, rec) && lecodec::GetI32(rec + textrec::kStatus) != 0;
}

}  // namespace

// Free slots are loaded as well, so that an index into the objects matches the store's slot
// number; users of the list therefore test status themselves. With a null store the list stays
// empty.
CAnnotList::CAnnotList(AnnotationList* store) : store_(store) {
  if (store_ == nullptr) return;
  uint8_t rec[kDimensionRecSize];
  for (int32_t i = 0; i < store_->Count(2); ++i) {
    if (!store_->CopyDimension(i, rec)) continue;
    auto d = std::make_unique<CDimension>();
    d->FromRecord(rec);
    dims_.push_back(std::move(d));
  }
  for (int32_t i = 0; i < store_->Count(3); ++i) {
    auto t = std::make_unique<CText>();
    ReadText(store_, i, t.get());
    texts_.push_back(std::move(t));
  }
}

CDimension* CAnnotList::GetDimension(int32_t i) {
  return i >= 0 && i < DimensionCount() ? dims_[size_t(i)].get() : nullptr;
}

CText* CAnnotList::GetText(int32_t i) { return i >= 0 && i < TextCount() ? texts_[size_t(i)].get() : nullptr; }

// Appends to both the store and the objects without looking for a free slot, unlike the free
// function AddDimension. The index returned is the position in the object list.
int32_t CAnnotList::AddDimension(const uint8_t* record) {
  if (store_ == nullptr || record == nullptr) return -1;
  auto d = std::make_unique<CDimension>();
  d->FromRecord(record);
  // The store keeps the bytes as given; the object reads them.
  store_->AddDimension(record);
  dims_.push_back(std::move(d));
  return DimensionCount() - 1;
}

int32_t CAnnotList::AddDimension(const CDimension& dim) {
  uint8_t rec[kDimensionRecSize];
  dim.ToRecord(rec);
  return AddDimension(rec);
}

bool CAnnotList::GetDimensionRecord(int32_t i, uint8_t* out) const {
  if (i < 0 || i >= DimensionCount() || out == nullptr) return false;
  dims_[size_t(i)]->ToRecord(out);
  return true;
}

// Writes the object's present state over slot i of the store. Edits to a dimension object are lost
// with the list unless this is called.
bool CAnnotList::StoreDimension(int32_t i) {
  uint8_t rec[kDimensionRecSize];
  if (store_ == nullptr || !GetDimensionRecord(i, rec)) return false;
  return store_->ReplaceDimension(i, rec);
}

// Dimensions have one fixed size, while each text reports its own, so the texts are added up one
// by one.
int32_t CAnnotList::GetStoredSize() const {
  int32_t size = DimensionCount() * CDimension::GetStoredSize();
  for (const auto& t : texts_) size += t->GetFileSize();
  return size;
}

bool GetTextAnnotation(AnnotationList* store, int32_t i, CText* out) {
  if (store == nullptr || out == nullptr || i < 0 || i >= store->Count(3)) return false;
  ReadText(store, i, out);
  return true;
}

// Status 0 and an index out of range draw nothing, and so does any kind other than 2 or 3.
void CAnnotationList::Draw(int32_t kind, int32_t index, int32_t mode) {
  // The annotation's user-attribute colour, by its index and type 14 or 15.
  const AttrColorScope colour(index, kind == 2 ? kGeoDimension : kGeoText, -1);
  if (kind == 2) {
    if (CDimension* d = GetDimension(index); d && d->status != 0) d->Draw(mode);
  } else if (kind == 3) {
    if (CText* t = GetText(index); t && t->status != 0) t->Draw(mode);
  }
}

void CAnnotationList::DrawAll(int32_t mode) {
  for (int32_t i = 0; i < DimensionCount(); ++i) Draw(2, i, mode);
  for (int32_t i = 0; i < TextCount(); ++i) Draw(3, i, mode);
}

// Goes through Draw, so a flagged text whose status is 0 is still passed over.
void CAnnotationList::RedrawFlaggedTexts(int32_t mode) {
  for (int32_t i = 0; i < TextCount(); ++i)
    if (GetText(i)->highlight != 0) Draw(3, i, mode);
}

// Whatever fails on the way, the box comes back as its constructor left it, so a caller has to
// allow for a box that nothing was added to.
CBox3d GetAnnotationBox(AnnotationList* store, int32_t kind, int32_t index) {
  CBox3d box;
  if (store == nullptr || index < 0) return box;
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    if (!store->CopyDimension(index, rec)) return box;
    CDimension d;
    d.FromRecord(rec);
    d.GetBounds(box);
  } else if (kind == 3) {
    CText t;
    if (!GetTextAnnotation(store, index, &t) || t.status == 0) return box;
    t.ExtendBox(&box);
  }
  return box;
}

// Reads the coordinate system straight from the record bytes without building an object. A null
// store, a negative index, a failed copy or an unknown kind gives 1.
int16_t GetAnnotationCS(AnnotationList* store, int32_t kind, int32_t index) {
  if (store == nullptr || index < 0) return 1;
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    return store->CopyDimension(index, rec) ? lecodec::GetI16(rec + dimrec::kCS) : int16_t(1);
  }
  if (kind == 3) {
    uint8_t rec[kTextRecSize];
    return store->CopyText(index, rec) ? lecodec::GetI16(rec + textrec::kCS) : int16_t(1);
  }
  return 1;
}

// ---- The list's operations ----------------------------------------------------------------------

bool GetDimensionAt(AnnotationList* store, int32_t index, uint8_t* record) {
  return store != nullptr && record != nullptr && store->CopyDimension(index, record);
}

// Takes over the first slot of status 0 before growing the list: with statuses 1, 0, 1 the record
// goes into slot 1 and the count stays 3. If that replacement fails the answer is -1, and no
// append is tried.
int32_t AddDimension(AnnotationList* store, const uint8_t* record) {
  if (store == nullptr || record == nullptr) return -1;
  uint8_t rec[kDimensionRecSize];
  for (int32_t i = 0; i < store->Count(2); ++i)
    if (store->CopyDimension(i, rec) && lecodec::GetI32(rec + dimrec::kStatus) == 0)
      return store->ReplaceDimension(i, record) ? i : -1;
  return store->AddDimension(record);
}

bool GetTextAnnotAt(AnnotationList* store, int32_t index, TextAnnotRec* out) {
  CText t;
  if (out == nullptr || !GetTextAnnotation(store, index, &t)) return false;
  uint8_t bytes[kTextRecSize];
  store->CopyText(index, bytes);
  DecodeTextAnnotRec(bytes, out);
  // The decoded text field is dropped, and a handle is supplied from the object instead.
  out->text = nullptr;
  if (t.text) {
    out->text = t.text;
    // HandToHand replaces the handle with a duplicate, so the caller owns a block of its own that
    // does not depend on the local t, and must dispose of it.
    HandToHand(&out->text);
  }
  return true;
}

namespace {

// A free slot is reused if there is one; otherwise the -1 makes WriteText append.
int32_t AddText(AnnotationList* store, const CText& t) {
  const int32_t free = FirstFreeText(store);
  return WriteText(store, free, t);
}

}  // namespace

int32_t AddTextAnnot(AnnotationList* store, const TextAnnotRec& rec) {
  if (store == nullptr) return -1;
  CText t;
  t.SetFromRecord(rec);
  return AddText(store, t);
}

int32_t AddTextAnnotFromTE(AnnotationList* store, TEHandle te) {
  // Both the handle and the pointer it holds are tested, because the record is reached through two
  // dereferences below.
  if (store == nullptr || te == nullptr || *te == nullptr) return -1;
  CText t;
  t.SetFromTE(**te);
  return AddText(store, t);
}

bool UpdateTextAnnotFromTE(AnnotationList* store, TEHandle te, int32_t index) {
  // The range test matters here: WriteText would take a negative index as an order to append a new
  // text.
  if (store == nullptr || te == nullptr || *te == nullptr || index < 0 || index >= store->Count(3)) return false;
  // The text is built afresh from the edit record, and nothing is read from the slot it replaces.
  CText t;
  t.SetFromTE(**te);
  return WriteText(store, index, t) == index;
}

// Kind 1 searches dimensions and then texts, 2 dimensions alone and 3 texts alone. The lowest
// index that is hit wins, and a dimension wins over a text at the same point. Each output pointer
// may be null, and without a hit none of them is written.
bool FindAnnotAt(AnnotationList* store, int32_t kind, Point pt, GeoRef* ref, Rect* rect, int32_t* part) {
  if (store == nullptr) return false;
  CAnnotList list(store);
  if (kind == 1 || kind == 2) {
    for (int32_t i = 0; i < list.DimensionCount(); ++i) {
      const CDimension* d = list.GetDimension(i);
      int32_t hit = 0;
      Rect r{};
      if (d->status == 0 || !d->HitTest(PackPoint(pt), &hit, &r)) continue;
      // References count from 1 while the list counts from 0: a hit on index 2 gives GeoRef 3.
      if (ref) *ref = GeoRef{i + 1, kGeoDimension};
      if (rect) *rect = r;
      if (part) *part = hit;
      return true;
    }
  }
  if (kind == 1 || kind == 3) {
    for (int32_t i = 0; i < list.TextCount(); ++i) {
      const CText* t = list.GetText(i);
      if (t->status == 0 || !t->ContainsPoint(pt)) continue;
      if (ref) *ref = GeoRef{i + 1, kGeoText};
      if (rect) *rect = t->GetScreenRect();
      // A text has no separate parts to tell apart, so its part is reported as 1.
      if (part) *part = 1;
      return true;
    }
  }
  return false;
}

// Does nothing while display bar item 14 is off. The slot is rewritten in place and not taken out
// of the list, so the indexes of the other annotations, and references made from them, still hold.
void DeleteAnnot(AnnotationList* store, int32_t kind, int32_t index) {
  if (store == nullptr || !IsDisplayBarItem14On()) return;
  CAnnotList list(store);
  if (kind == 2) {
    CDimension* d = list.GetDimension(index);
    if (d == nullptr) return;
    d->Erase(true);
    list.StoreDimension(index);
  } else if (kind == 3) {
    CText* t = list.GetText(index);
    if (t == nullptr) return;
    t->Remove();
    // The characters are emptied too, so the slot left behind does not keep the old text.
    t->SetChars(std::string());
    WriteText(store, index, *t);
  }
}

void DrawAnnot(AnnotationList* store, int32_t kind, int32_t index, int32_t mode) {
  if (store == nullptr || !IsDisplayBarItem14On()) return;
  CAnnotationList(store).Draw(kind, index, mode);
}

void SetTextAnnotHighlight(AnnotationList* store, int32_t kind, int32_t index, bool on) {
  uint8_t rec[kTextRecSize];
  if (store == nullptr || kind != 3 || !store->CopyText(index, rec)) return;
  // One byte of the record is patched, and the rest goes back as it was copied. RedrawFlaggedTexts
  // picks texts by this flag.
  rec[textrec::kHighlight] = on ? 1 : 0;
  store->ReplaceText(index, rec);
}

bool IsAnnotSelected(AnnotationList* store, int32_t kind, int32_t index) {
  if (store == nullptr || !InUse(store, kind, index)) return false;
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    return store->CopyDimension(index, rec) && rec[dimrec::kSelected] != 0;
  }
  // InUse has already refused kinds other than 2 and 3, so what arrives here is a text.
  uint8_t rec[kTextRecSize];
  return store->CopyText(index, rec) && rec[textrec::kSelected] != 0;
}

namespace {

// One byte or int16 of a record changed in place; the text keeps its characters.
template <class Edit>
void EditRecord(AnnotationList* list, int32_t kind, int32_t index, Edit edit) {
  if (list == nullptr) return;
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    if (!list->CopyDimension(index, rec)) return;
    // The edit is handed the offsets of both the selection byte and the coordinate system, since
    // they differ between dimensions and texts; each caller uses the one it needs.
    edit(rec, dimrec::kSelected, dimrec::kCS);
    list->ReplaceDimension(index, rec);
  } else if (kind == 3) {
    // A text is edited in a copy of the whole list, characters included, which is then swapped in.
    std::vector<AnnotationList::TextEntry> texts = list->CopyTexts();
    if (index < 0 || size_t(index) >= texts.size()) return;
    edit(texts[size_t(index)].rec.data(), textrec::kSelected, textrec::kCS);
    list->SwapTexts(texts);
  }
}

// The text undo state: p holds the copy of the texts.
void SaveTexts(AnnotationList* list, void* p, void*) {
  if (list && p) *static_cast<std::vector<AnnotationList::TextEntry>*>(p) = list->CopyTexts();
}
void RestoreTexts(AnnotationList* list, void* p, void*) {
  // The pointer carries no type, so it must be the same kind of vector that SaveTexts fills.
  if (list && p) list->SwapTexts(*static_cast<std::vector<AnnotationList::TextEntry>*>(p));
}

}  // namespace

void InstallAnnotationServices() {
  // Starts from the hooks in force, so that those not set here survive when the whole set is put
  // back at the end.
  GeoServiceHooks h = GetGeoServiceHooks();
  // Looks at the selection byte alone; unlike IsAnnotSelected it does not ask whether the status
  // is nonzero.
  h.annotationSelected = [](AnnotationList* list, int32_t kind, int32_t index) {
    if (list == nullptr) return false;
    if (kind == 2) {
      uint8_t rec[kDimensionRecSize];
      return list->CopyDimension(index, rec) && rec[dimrec::kSelected] != 0;
    }
    uint8_t rec[kTextRecSize];
    return kind == 3 && list->CopyText(index, rec) && rec[textrec::kSelected] != 0;
  };
  h.setAnnotationSelected = [](AnnotationList* list, int32_t kind, int32_t index, bool on) {
    EditRecord(list, kind, index, [on](uint8_t* rec, int32_t sel, int32_t) { rec[sel] = on ? 1 : 0; });
  };
  h.annotationCS = [](AnnotationList* list, int32_t kind, int32_t index) { return GetAnnotationCS(list, kind, index); };
  h.setAnnotationCS = [](AnnotationList* list, int32_t kind, int32_t index, int16_t cs) {
    EditRecord(list, kind, index, [cs](uint8_t* rec, int32_t, int32_t at) { lecodec::PutI16(rec + at, cs); });
  };
  h.saveAnnotTextState = SaveTexts;
  h.restoreAnnotTextState = RestoreTexts;
  SetGeoServiceHooks(h);
}

// Updates the dimensions in use that refer to ref and answers how many stored records changed.
int32_t RefreshDimensionsOf(AnnotationList* store, const GeoRef& ref) {
  if (store == nullptr) return 0;
  CAnnotList list(store);
  int32_t changed = 0;
  for (int32_t i = 0; i < list.DimensionCount(); ++i) {
    CDimension* d = list.GetDimension(i);
    int32_t which = 0;
    if (!d || d->status == 0 || !d->FindReference(ref, &which)) continue;
    uint8_t before[kDimensionRecSize], after[kDimensionRecSize];
    d->ToRecord(before);
    // Kinds 1 to 3 are told which of their references moved and may decline, which leaves the
    // stored record alone; the other kinds are rebuilt whole.
    if (d->kind >= 1 && d->kind <= 3) {
      if (!d->OnReferenceMoved(ref, which)) continue;
    } else {
      d->Rebuild();
      if (d->status == 0) continue;  // left as it was stored
    }
    d->ToRecord(after);
    // Records are compared as bytes, so a dimension that comes out the same is neither written nor
    // counted, and the store is not marked changed on its account.
    if (std::memcmp(before, after, sizeof before) == 0) continue;
    if (list.StoreDimension(i)) ++changed;
  }
  // Marked once after the loop, however many dimensions changed.
  if (changed > 0) store->MarkChanged();
  return changed;
}

// Rebuilds every dimension in use, whatever it refers to and whatever its kind, and answers how
// many stored records changed.
int32_t RebuildDimensions(AnnotationList* store) {
  if (store == nullptr) return 0;
  CAnnotList list(store);
  int32_t changed = 0;
  for (int32_t i = 0; i < list.DimensionCount(); ++i) {
    CDimension* d = list.GetDimension(i);
    if (!d || d->status == 0) continue;
    uint8_t before[kDimensionRecSize], after[kDimensionRecSize];
    d->ToRecord(before);
    d->Rebuild();
    // A rebuild that ends with status 0 is dropped: only the local object has changed, and the
    // store keeps its earlier record.
    if (d->status == 0) continue;
    d->ToRecord(after);
    if (std::memcmp(before, after, sizeof before) != 0 && list.StoreDimension(i)) ++changed;
  }
  if (changed > 0) store->MarkChanged();
  return changed;
}
