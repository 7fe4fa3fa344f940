#pragma once
// The shadow imprint of a solid: a copy whose faces are split along the solid's silhouette seen
// along a CS's -Z axis, with the user's face selection carried over to the faces of the copy,
// held as a temporary solid. And the clean-up of face selections whose faces lack the
// visibility attribute that the imprint gives its new faces.
#include <cstdint>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"

// A solid record made for a modeller body for as long as a reference to it lives: the last
// reference removes the record and, when owned, destroys the body.
struct TempSolidRef {
  TempSolidRef(int32_t solid, CBiId body, bool owned) : solid(solid), body(body), owned(owned) {}
  ~TempSolidRef();
  TempSolidRef(const TempSolidRef&) = delete;
  TempSolidRef& operator=(const TempSolidRef&) = delete;
  int32_t solid = 0;
  CBiId body;
  bool owned = true;
  int32_t flag = 1;
};

// The program's visibility attribute (one int field), made on first use.
BiAttrDef VisibilityAttribute();
// Gives every listed entity the attribute; true when all of them took it.
bool AttachVisibilityAttribute(const std::vector<UBiEntity>& entities);
bool HasVisibilityAttribute(const CBiEntity& entity);

// The modeller step: the body (in solidCS) imprinted along -Z of viewCS. 0 when nothing was
// made; the outputs get the faces the split made and the silhouette edges it added.
CBiId ShadowImprintBody(CBiId body, int16_t solidCS, int16_t viewCS, std::vector<UBiEntity>* newFaces,
                        std::vector<UBiEntity>* newEdges);
// The imprinted copy of a body in solidCS seen along -Z of viewCS, its faces selected as the
// source's were and its new faces given the visibility attribute; 0 when nothing was made. The
// source keeps no marks either way; modeller errors are silent.
CBiId ShadowImprintCopy(CBiId body, int16_t solidCS, int16_t viewCS, int32_t* newFaceCount = nullptr,
                        std::vector<UBiEntity>* newFaces = nullptr, int32_t* newEdgeCount = nullptr,
                        std::vector<UBiEntity>* newEdges = nullptr);
// The imprinted copy of the solid seen along -Z of cs, its faces selected as the source's were
// and its new faces given the visibility attribute, as a temporary solid in the solid's CS.
// None when nothing was made. The source keeps no marks either way; modeller errors are silent.
std::shared_ptr<TempSolidRef> ShadowImprintSolid(int32_t solid, int16_t cs, int32_t* newFaceCount = nullptr,
                                                 std::vector<UBiEntity>* newFaces = nullptr,
                                                 int32_t* newEdgeCount = nullptr,
                                                 std::vector<UBiEntity>* newEdges = nullptr);
// Deselects every selected face of every region of the body that lacks the visibility attribute.
void DeselectUnattributedFaces(CBiId body);
