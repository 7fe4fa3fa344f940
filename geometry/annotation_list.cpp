/*
 * Holds dimensions and texts in two vectors, each with its own zero-based indices; kind 2 names
 * the first and kind 3 the second. A text's characters live in a string beside its record, and the
 * record's own character field is kept apart from what callers pass in. Successful edits set the
 * changed flag, while a refused index leaves everything as it was.
 */
#include "geometry/annotation_list.h"

#include <cstring>
#include <unordered_set>
#include <utility>

namespace {
// Never destroyed: lists still held at exit stay named until the process ends.
std::unordered_set<const void*>& LiveLists() {
  static auto* live = new std::unordered_set<const void*>;
  return *live;
}
}  // namespace

// The set holds the anchor's own address, so an entry lasts exactly until that anchor is
// destroyed.
AnnotationList::Anchor::Anchor() { LiveLists().insert(this); }
AnnotationList::Anchor::~Anchor() { LiveLists().erase(this); }

int32_t AnnotationList::AddDimension(const uint8_t* rec) {
  DimensionRec r;
  std::memcpy(r.data(), rec, r.size());
  dims_.push_back(r);
  changed_ = true;
  return int32_t(dims_.size()) - 1;
}

int32_t AnnotationList::AddText(const uint8_t* rec, std::string chars) {
  TextEntry t;
  std::memcpy(t.rec.data(), rec, t.rec.size());
  // The caller's bytes in this field are dropped; the characters come from the string.
  std::memset(t.rec.data() + kTextCharsFieldOffset, 0, kTextCharsFieldSize);
  t.chars = std::move(chars);
  texts_.push_back(std::move(t));
  changed_ = true;
  return int32_t(texts_.size()) - 1;
}

int32_t AnnotationList::Count(int32_t kind) const {
  switch (kind) {
    case 1: return int32_t(dims_.size() + texts_.size());
    case 2: return int32_t(dims_.size());
    case 3: return int32_t(texts_.size());
    default: return 0;
  }
}

bool AnnotationList::CopyDimension(int32_t i, uint8_t* out) const {
  if (i < 0 || size_t(i) >= dims_.size()) return false;
  std::memcpy(out, dims_[size_t(i)].data(), kDimensionRecSize);
  return true;
}

bool AnnotationList::CopyText(int32_t i, uint8_t* out) const {
  if (i < 0 || size_t(i) >= texts_.size()) return false;
  std::memcpy(out, texts_[size_t(i)].rec.data(), kTextRecSize);
  return true;
}

// The pointer aims into the vector's element: adding, removing or swapping texts can invalidate
// it.
const std::string* AnnotationList::TextChars(int32_t i) const {
  if (i < 0 || size_t(i) >= texts_.size()) return nullptr;
  return &texts_[size_t(i)].chars;
}

// Later entries move down by one: after removing text 2 of five, the old 3 answers to 2. Kind 1 is
// refused, since its index would not say which vector is meant.
bool AnnotationList::Remove(int32_t kind, int32_t index) {
  if (kind == 2 && index >= 0 && size_t(index) < dims_.size()) {
    dims_.erase(dims_.begin() + index);
    changed_ = true;
    return true;
  }
  if (kind == 3 && index >= 0 && size_t(index) < texts_.size()) {
    texts_.erase(texts_.begin() + index);
    changed_ = true;
    return true;
  }
  return false;
}

bool AnnotationList::ReplaceDimension(int32_t i, const uint8_t* rec) {
  if (!rec || i < 0 || size_t(i) >= dims_.size()) return false;
  std::memcpy(dims_[size_t(i)].data(), rec, kDimensionRecSize);
  changed_ = true;
  return true;
}

bool AnnotationList::ReplaceText(int32_t i, const uint8_t* rec) {
  if (!rec || i < 0 || size_t(i) >= texts_.size()) return false;
  TextRec& held = texts_[size_t(i)].rec;
  uint8_t kept[kTextCharsFieldSize];
  // The whole-record copy below would overwrite this field, so it is set aside and put back.
  std::memcpy(kept, held.data() + kTextCharsFieldOffset, kTextCharsFieldSize);
  std::memcpy(held.data(), rec, kTextRecSize);
  std::memcpy(held.data() + kTextCharsFieldOffset, kept, kTextCharsFieldSize);
  changed_ = true;
  return true;
}

bool AnnotationList::ReplaceText(int32_t i, const uint8_t* rec, std::string chars) {
  // The record goes first, as it checks the index used on the next line.
  if (!ReplaceText(i, rec)) return false;
  texts_[size_t(i)].chars = std::move(chars);
  return true;
}

std::vector<AnnotationList::TextEntry> AnnotationList::CopyTexts() const { return texts_; }

// The caller receives the former texts in held, so a second swap with the same vector restores
// them.
void AnnotationList::SwapTexts(std::vector<TextEntry>& held) {
  texts_.swap(held);
  changed_ = true;
}
