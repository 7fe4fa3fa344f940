#pragma once
// Sheets from the faces of listed bodies, stitching listed sheets into bodies, and the move of
// a solid's body by a matrix given in any coordinate system.
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// A list of fixed-size elements in a handle: the handle, the element count, the element size
// and whether this record owns the handle (it then disposes of it when it goes away).
class SolidHandleArray {
 public:
  explicit SolidHandleArray(int32_t elementSize) : size_(elementSize) {}
  ~SolidHandleArray();
  SolidHandleArray(const SolidHandleArray&) = delete;
  SolidHandleArray& operator=(const SolidHandleArray&) = delete;

  bool Create(int32_t n);  // a new owned handle of n elements; false when it cannot be made
  bool Resize(int32_t n);  // keeps the leading elements; the count follows
  void Dispose();          // frees an owned handle; empties the record either way
  // Takes an existing handle, not owned: count -1 takes every element it holds.
  void Attach(Handle h, int32_t count);
  uint8_t* At(int32_t i) const;  // handle start plus i elements; null without a handle
  int32_t Capacity() const;      // the handle's size in elements
  int32_t Count() const { return count_; }
  void SetCount(int32_t n) { count_ = n; }
  Handle Get() const { return h_; }

 private:
  Handle h_ = nullptr;
  int32_t count_ = 0;
  int32_t size_;
  bool owner_ = false;
};

// The face-id list of the sheet operations: 8-byte ids, grown 16 at a time (16 entries when
// the first id comes, then n + 16 whenever the n stored so far are a multiple of 16).
void AppendFaceId(SolidHandleArray& ids, CBiId id);
// Trimmed to the ids stored.
void TrimFaceIds(SolidHandleArray& ids);

// The listed faces of every listed body copied out as sheet solids (one undo step).
void ExtractFacesToSheets();
// Every listed body split into sheets of its listed faces and sheets of its other faces; the
// solids made from the listed faces into `listed`, the others into `others` (either may be
// null). With hideSource the body becomes dormant.
void SeparateFacesToSheets(bool hideSource, std::vector<int32_t>* listed,
                           std::vector<int32_t>* others);
// The listed sheets knitted (BiSheetKnit with the two options) at the gap in part units, in the
// first sheet's coordinate system. hideSource: the sheets become dormant; else the listed
// solids go into the body bag. listResults: the results and the listed true solids are listed
// afterwards.
void StitchSheets(bool hideSource, int32_t option1, int32_t option2, double gap, bool listResults);

// A new body: the solid's body moved by `matrix`, given in coordinate system `cs` (part units);
// with affine the matrix is orthonormalised first. The solid keeps its body. The new id (also
// through out when not null), 0 when the modeller fails.
CBiId TransformSolidBody(CBiId* out, int32_t solid, int16_t cs, const trMatrix& matrix, bool affine);
