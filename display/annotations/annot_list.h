#pragma once
// The annotation list of a workgroup seen by the drawing layer: one CDimension per stored
// dimension record, made from the records of the workgroup's AnnotationList (which keeps the
// stored bytes and writes them back), the drawing of dimensions (kind 2) and texts (kind 3) by
// index, and the annotation members of the geometry database's service hooks.
#include "display/annotations/annotation_drawing.h"
#include "display/annotations/dimension.h"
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
  int32_t TextCount() const;
  CDimension* GetDimension(int32_t index);  // null outside the list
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
};

class CAnnotationList : public CAnnotList {
 public:
  using CAnnotList::CAnnotList;
  // Kind 2 dimension, 3 text, by index (from 0).
  void Draw(int32_t kind, int32_t index, int32_t mode);
  void DrawAll(int32_t mode);
  // The texts whose redraw flag is set.
  void RedrawFlaggedTexts(int32_t mode);
};

// A text record of the store as the drawing takes it; false outside the list.
bool GetTextAnnotation(AnnotationList* store, int32_t index, TextAnnotationDrawRec* out);

// The box of an annotation (kind 2 or 3, index from 0) in its CS; empty for an index out of
// range or without a store.
CBox3d GetAnnotationBox(AnnotationList* store, int32_t kind, int32_t index);
// Its CS; 1 for an index out of range.
int16_t GetAnnotationCS(AnnotationList* store, int32_t kind, int32_t index);

// Fills the annotation members of GeoServiceHooks (selection, CS, the text state of the text
// undo); the other members stay as they are.
void InstallAnnotationServices();
