#pragma once
// The annotation list of a workgroup as far as storage needs it: the dimension records
// (310 bytes) and text records (63 bytes) with each text's characters, kept exactly as they
// were loaded and handed back unchanged, so saving never loses a stored annotation. The fields
// of the records are geometry/dimension_edits.h's (dimrec) and geometry/text_annot_rec.h's.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDimensionRecSize = 310;
constexpr int32_t kTextRecSize = 63;
// Bytes 8 to 15 of a text record hold its character handle in memory only; stored records
// carry zeros there.
constexpr int32_t kTextCharsFieldOffset = 8;
constexpr int32_t kTextCharsFieldSize = 8;

class AnnotationList {
 public:
  using DimensionRec = std::array<uint8_t, kDimensionRecSize>;
  using TextRec = std::array<uint8_t, kTextRecSize>;

  // Returns the new annotation's index (from 0).
  int32_t AddDimension(const uint8_t* rec);
  int32_t AddText(const uint8_t* rec, std::string chars);

  // Kind 1 all, 2 dimensions, 3 texts.
  int32_t Count(int32_t kind) const;

  // Copies record i out; text records come with the memory-only field zeroed.
  bool CopyDimension(int32_t i, uint8_t* out) const;
  bool CopyText(int32_t i, uint8_t* out) const;
  const std::string* TextChars(int32_t i) const;

  bool Remove(int32_t kind, int32_t index);
  // Dimension i takes the record in place: its slot, and every reference to it, stay valid.
  bool ReplaceDimension(int32_t i, const uint8_t* rec);
  // Text i takes the record in place and keeps its characters; the memory-only field of the
  // record given is not taken.
  bool ReplaceText(int32_t i, const uint8_t* rec);
  // The same with new characters.
  bool ReplaceText(int32_t i, const uint8_t* rec, std::string chars);

  // The text annotations as a whole, for the text undo state: a copy, and an exchange of the
  // list's texts with a held copy.
  struct TextEntry {
    TextRec rec;
    std::string chars;
  };
  std::vector<TextEntry> CopyTexts() const;
  void SwapTexts(std::vector<TextEntry>& held);

  // Whether the list differs from what the part holds: a new list does; a list just read
  // from the part or written to it does not.
  bool changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  void MarkSaved() { changed_ = false; }

 private:
  // A workgroup owns its list through the packed workgroup record, where the pointer sits at an
  // odd offset that the leak checker does not read: every live list is also named in aligned
  // memory (annotation_list.cpp), so that a list a record holds is never taken for lost.
  struct Anchor {
    Anchor();
    Anchor(const Anchor&) : Anchor() {}
    Anchor& operator=(const Anchor&) { return *this; }
    ~Anchor();
  };
  Anchor anchor_;
  bool changed_ = true;
  std::vector<DimensionRec> dims_;
  std::vector<TextEntry> texts_;
};
