#pragma once
// The annotation list of a workgroup seen by the drawing layer: one CDimension per stored
// dimension record and one CText per stored text record, made from the records of the
// workgroup's AnnotationList (which keeps the stored bytes and writes them back), the drawing of
// dimensions (kind 2) and texts (kind 3) by index, the list's operations by index, and the
// annotation members of the geometry database's service hooks.
//
// A slot whose state is 0 is free: it is neither drawn nor hit, and the next annotation of its
// kind added takes it, so that the indexes of the others (and references to them) stay valid.
#include "display/annotations/annotation_drawing.h"
#include "display/annotations/dimension.h"
#include "display/annotations/text_annot.h"
#include "geometry/georef.h"
#include "platform/textedit.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <memory>
#include <vector>

class AnnotationList;

class CAnnotList {
 public:
  // The dimensions of the store as objects; a null store holds none.
  explicit CAnnotList(AnnotationList* store);
  virtual ~CAnnotList() = default;

  int32_t DimensionCount() const { return int32_t(dims_.size()); }
  int32_t TextCount() const { return int32_t(texts_.size()); }
  CDimension* GetDimension(int32_t index);  // null outside the list
  CText* GetText(int32_t index);            // null outside the list
  // Adds a dimension from a stored record (to the store as well); its index, -1 without store.
  int32_t AddDimension(const uint8_t* record);
  int32_t AddDimension(const CDimension& dim);
  // The stored record of dimension index; false outside the list.
  bool GetDimensionRecord(int32_t index, uint8_t* out) const;
  // Writes dimension index back into its slot of the store.
  bool StoreDimension(int32_t index);
  // The size of the stored form: 326 bytes per dimension, each text's record and characters.
  int32_t GetStoredSize() const;

 protected:
  AnnotationList* store_;
  std::vector<std::unique_ptr<CDimension>> dims_;
  std::vector<std::unique_ptr<CText>> texts_;
};

class CAnnotationList : public CAnnotList {
 public:
  using CAnnotList::CAnnotList;
  // Kind 2 dimension, 3 text, by index (from 0).
  void Draw(int32_t kind, int32_t index, int32_t mode);
  void DrawAll(int32_t mode);
  // The texts in use whose highlight flag is set (the one being edited, drawn over the rest).
  void RedrawFlaggedTexts(int32_t mode);
};

// ---- The list's operations by index (from 0) --------------------------------------------------
//
// Kind 2 dimensions, 3 texts. The stored records are read and written through the store; a null
// store or an index outside the list does nothing and answers false or -1.

// Dimension index's 310 stored bytes.
bool GetDimensionAt(AnnotationList* store, int32_t index, uint8_t* record);
// Stores the dimension in the first free dimension slot, or appends it; its index.
int32_t AddDimension(AnnotationList* store, const uint8_t* record);
// Text index as a record whose text handle is the caller's own copy (to dispose).
bool GetTextAnnotAt(AnnotationList* store, int32_t index, TextAnnotRec* out);
// A text made from the record (CText::SetFromRecord) in the first free text slot, or appended.
int32_t AddTextAnnot(AnnotationList* store, const TextAnnotRec& rec);
// A text made from the in-place editor's record (CText::SetFromTE), added as above.
int32_t AddTextAnnotFromTE(AnnotationList* store, TEHandle te);
// Text index replaced from the editor's record: CS, anchor and box follow the record; false for
// an index outside the list.
bool UpdateTextAnnotFromTE(AnnotationList* store, TEHandle te, int32_t index);
// The first annotation in use (kind 2, 3, or 1 both: dimensions first) under the local point:
// its reference {index + 1, 14 or 15} (references count slots from 1), the text rectangle and,
// for a dimension, the part hit (1 text, 4 line or arc, 5 and 6 extension lines; texts 1).
bool FindAnnotAt(AnnotationList* store, int32_t kind, Point pt, GeoRef* ref, Rect* rect, int32_t* part);
// Erases the annotation and frees its slot (state 0, a text without characters); nothing while
// annotations are hidden.
void DeleteAnnot(AnnotationList* store, int32_t kind, int32_t index);
// Every dimension in use that refers to ref measured again, after ref moved: the distance kinds
// (1 to 3) take the entity's new position as their measured point, the others are built again
// from their references. A dimension that cannot be built from them any more keeps its record
// (it is not freed by a move). Answers the number of dimensions changed; the store is marked
// changed when any was.
int32_t RefreshDimensionsOf(AnnotationList* store, const GeoRef& ref);
// Every dimension in use built again from its references (after a change that may move any of
// them); one that cannot be built keeps its record. Answers the number changed.
int32_t RebuildDimensions(AnnotationList* store);
// Draws the annotation while annotations are shown (a free slot draws nothing).
void DrawAnnot(AnnotationList* store, int32_t kind, int32_t index, int32_t mode);
// The highlight flag of text index (kind 3 only).
void SetTextAnnotHighlight(AnnotationList* store, int32_t kind, int32_t index, bool on);
// In use and its flag byte set.
bool IsAnnotSelected(AnnotationList* store, int32_t kind, int32_t index);

// Text index of the store as an object (state, CS, characters, anchor, box, drawing fields);
// false outside the list.
bool GetTextAnnotation(AnnotationList* store, int32_t index, CText* out);

// The box of an annotation (kind 2 or 3, index from 0) in its CS; empty for an index out of
// range, a free slot or without a store.
CBox3d GetAnnotationBox(AnnotationList* store, int32_t kind, int32_t index);
// Its CS; 1 for an index out of range.
int16_t GetAnnotationCS(AnnotationList* store, int32_t kind, int32_t index);

// Fills the annotation members of GeoServiceHooks (selection, CS, the text state of the text
// undo); the other members stay as they are.
void InstallAnnotationServices();
