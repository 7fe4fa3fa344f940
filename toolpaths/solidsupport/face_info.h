#pragma once
// What a face is to the cutter. A face information object is handed to every routine that
// gathers the faces of solids: it says which class each face takes (to machine, to keep clear
// of, stock, fixture) and how far its box is grown. The objects are built on the stack for one
// gathering call and hold nothing of the solids.
#include <cstdint>

#include "toolpaths/nckernel/nc_endpoint.h"

class CBiEntity;
struct OffsetFacet;

// Face classes, as every gathered face records them.
enum : int32_t {
  kFaceClassDrive = 1,    // a selected part face, to be machined; every face to CAnyFaceInfo
  kFaceClassCheck = 2,    // an unselected part face the cutter stays clear of
  kFaceClassStock = 3,
  kFaceClassFixture = 5,
};

class CFaceInfo {
 public:
  virtual ~CFaceInfo() = default;
  // The class the face takes.
  virtual int32_t FaceClass(const CBiEntity& face) const = 0;
  // The distance (part units) by which the face's box is grown on all sides: the tool radius
  // plus the face's allowance and tolerance.
  virtual double FaceOffset(const CBiEntity& face) const = 0;
};

// Every face takes part, as a drive face with its box ungrown: the filter of the Duz3 engine,
// which tessellates whole bodies.
class CAnyFaceInfo final : public CFaceInfo {
 public:
  int32_t FaceClass(const CBiEntity&) const override { return kFaceClassDrive; }
  double FaceOffset(const CBiEntity&) const override { return 0; }
};

// The visitor of the tessellation debug display: each offset facet it is given is drawn when
// the kernel's debug switches for the facet's kind are on ("SHOW3_I" to "SHOW3_O").
class CDisplayProcessor final : public NC_FacetVisitor {
 public:
  void Visit(const OffsetFacet& facet) override;
};
