#include "display/annotations/annot_list.h"

#include <algorithm>
#include <cstring>

#include "display/view/view_matrices.h"
#include "display/geowindow/geo_primitives.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"

CAnnotList::CAnnotList(AnnotationList* store) : store_(store) {
  if (store_ == nullptr) return;
  uint8_t rec[kDimensionRecSize];
  for (int32_t i = 0; i < store_->Count(2); ++i) {
    if (!store_->CopyDimension(i, rec)) continue;
    auto d = std::make_unique<CDimension>();
    d->FromRecord(rec);
    dims_.push_back(std::move(d));
  }
}

int32_t CAnnotList::TextCount() const { return store_ ? store_->Count(3) : 0; }

CDimension* CAnnotList::GetDimension(int32_t i) {
  return i >= 0 && i < DimensionCount() ? dims_[size_t(i)].get() : nullptr;
}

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

bool CAnnotList::StoreDimension(int32_t i) {
  uint8_t rec[kDimensionRecSize];
  if (store_ == nullptr || !GetDimensionRecord(i, rec)) return false;
  return store_->ReplaceDimension(i, rec);
}

int32_t CAnnotList::GetStoredSize() const {
  int32_t size = DimensionCount() * CDimension::GetStoredSize();
  for (int32_t i = 0; i < TextCount(); ++i) {
    const std::string* chars = store_->TextChars(i);
    size += kTextRecSize + (chars ? int32_t(chars->size()) : 0);
  }
  return size;
}

bool GetTextAnnotation(AnnotationList* store, int32_t i, TextAnnotationDrawRec* out) {
  uint8_t rec[kTextRecSize];
  if (store == nullptr || out == nullptr || !store->CopyText(i, rec)) return false;
  out->cs = lecodec::GetI16(rec + textrec::kCS);
  out->anchor = TPt3d{lecodec::GetF64(rec + textrec::kAnchor), lecodec::GetF64(rec + textrec::kAnchor + 8),
                      lecodec::GetF64(rec + textrec::kAnchor + 16)};
  out->height = lecodec::GetI16(rec + textrec::kHeight);
  out->width = lecodec::GetI16(rec + textrec::kWidth);
  out->font = lecodec::GetI16(rec + textrec::kFont);
  out->size = lecodec::GetI16(rec + textrec::kSize);
  out->style = lecodec::GetI16(rec + textrec::kStyle);
  out->just = lecodec::GetI16(rec + textrec::kJust);
  out->lineHeight = lecodec::GetI16(rec + textrec::kLineHeight);
  out->editing = rec[textrec::kEditing] != 0;
  const std::string* chars = store->TextChars(i);
  out->chars = chars ? *chars : std::string();
  return true;
}

void CAnnotationList::Draw(int32_t kind, int32_t index, int32_t mode) {
  // The user-attribute colour scope of the annotation (index, 14 or 15) opens here once
  // attribute colours exist; until then the annotation's own colour holds.
  if (kind == 2) {
    if (CDimension* d = GetDimension(index); d && d->status != 0) d->Draw(mode);
  } else if (kind == 3) {
    TextAnnotationDrawRec t;
    if (GetTextAnnotation(store_, index, &t)) DrawTextAnnotation(t, mode);
  }
}

void CAnnotationList::DrawAll(int32_t mode) {
  for (int32_t i = 0; i < DimensionCount(); ++i) Draw(2, i, mode);
  for (int32_t i = 0; i < TextCount(); ++i) Draw(3, i, mode);
}

void CAnnotationList::RedrawFlaggedTexts(int32_t mode) {
  uint8_t rec[kTextRecSize];
  for (int32_t i = 0; i < TextCount(); ++i) {
    if (store_->CopyText(i, rec) && rec[textrec::kRedraw] != 0) Draw(3, i, mode);
  }
}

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
    TextAnnotationDrawRec t;
    if (!GetTextAnnotation(store, index, &t)) return box;
    // The anchor and the stored rectangle's far corner taken back at the anchor's depth.
    DrawingCSSaver saver;
    SetDisplayCS(t.cs, false);
    TPt3d a = t.anchor;
    bool clamped = false;
    const Point at = UnpackPoint(WorldToScreenPt(&a, &clamped));
    box.min = box.max = t.anchor;
    TPt3d far;
    if (ScreenToWorld(PackPoint(Point{int16_t(at.v + t.height), int16_t(at.h + t.width)}), t.anchor.z, &far)) {
      box.min = TPt3d{std::min(box.min.x, far.x), std::min(box.min.y, far.y), std::min(box.min.z, far.z)};
      box.max = TPt3d{std::max(box.max.x, far.x), std::max(box.max.y, far.y), std::max(box.max.z, far.z)};
    }
  }
  return box;
}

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

namespace {

// One byte or int16 of a record changed in place; the text keeps its characters.
template <class Edit>
void EditRecord(AnnotationList* list, int32_t kind, int32_t index, Edit edit) {
  if (list == nullptr) return;
  if (kind == 2) {
    uint8_t rec[kDimensionRecSize];
    if (!list->CopyDimension(index, rec)) return;
    edit(rec, dimrec::kSelected, dimrec::kCS);
    list->ReplaceDimension(index, rec);
  } else if (kind == 3) {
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
  if (list && p) list->SwapTexts(*static_cast<std::vector<AnnotationList::TextEntry>*>(p));
}

}  // namespace

void InstallAnnotationServices() {
  GeoServiceHooks h = GetGeoServiceHooks();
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
