/*
 * Makes a copy of a solid's body with its faces split along the silhouette seen from a view, and
 * keeps it as a temporary solid. ShadowImprintSolid finds the body and its CS, and
 * ShadowImprintCopy does the work around ShadowImprintBody: it marks the source's faces, makes the
 * copy, then turns the marks on the copy into a selection. The marks must therefore be on before
 * the imprint. The visibility attribute links the rest: new faces get it, and
 * DeselectUnattributedFaces later drops selected faces without it.
 */
#include "solids/profiles/shadow_imprint.h"

#include "geometry/coord_systems.h"
#include "solids/modeller/face_marks.h"
#include "solids/table/solid_table.h"

namespace {

constexpr const char* kVisibilityName = "kv_visible";

}  // namespace

TempSolidRef::~TempSolidRef() {
  // The record goes before the body it was made for; a body that is not owned stays alive.
  if (solid != 0) RemoveTemporarySolid(solid, body);
  if (owned && uint64_t(body) != 0) BiBodyDestroy(body);
}

BiAttrDef VisibilityAttribute() {
  BiAttrDef def = BiAttributeDefFind(kVisibilityName);
  if (def != 0) return def;
  const int fields[1] = {1};
  return BiAttributeDefCreate(kVisibilityName, 1, fields);
}

bool AttachVisibilityAttribute(const std::vector<UBiEntity>& entities) {
  const BiAttrDef def = VisibilityAttribute();
  if (def == 0) return false;
  const int32_t one = 1;
  const int counts[1] = {1};
  const void* values[1] = {&one};
  bool all = true;
  // The call stands before "&& all", so one failure does not keep later entities from getting the
  // attribute.
  for (UBiEntity tag : entities) all = CBiEntity(tag).create_attribute(def, counts, values) == 0 && all;
  return all;
}

bool HasVisibilityAttribute(const CBiEntity& entity) {
  // Looks the definition up without creating it, so a mere question adds nothing to the modeller.
  const BiAttrDef def = BiAttributeDefFind(kVisibilityName);
  return def != 0 && entity.find_attribute(def) != 0;
}

CBiId ShadowImprintBody(CBiId body, int16_t solidCS, int16_t viewCS, std::vector<UBiEntity>* newFaces,
                        std::vector<UBiEntity>* newEdges) {
  TPt3d d{0, 0, -1};
  TransformVecCS(d, viewCS, solidCS);
  return BiShadowsImprint(body, CBiUnitVector(d.x, d.y, d.z), newFaces, newEdges);
}

CBiId ShadowImprintCopy(CBiId body, int16_t solidCS, int16_t viewCS, int32_t* newFaceCount,
                        std::vector<UBiEntity>* newFaces, int32_t* newEdgeCount, std::vector<UBiEntity>* newEdges) {
  // The counts are zeroed ahead of the early return; the vectors are left as they were in that
  // case.
  if (newFaceCount) *newFaceCount = 0;
  if (newEdgeCount) *newEdgeCount = 0;
  if (uint64_t(body) == 0 || !CBiBody(body).is()) return CBiId();
  const BiSilence silent;
  CBiBody marked;
  AttachFaceMarks(&marked, CBiBody(body), true);
  std::vector<UBiEntity> faces, edges;
  const CBiId made = ShadowImprintBody(body, solidCS, viewCS, &faces, &edges);
  if (newFaceCount) *newFaceCount = int32_t(faces.size());
  if (newFaces) *newFaces = faces;
  if (newEdgeCount) *newEdgeCount = int32_t(edges.size());
  if (newEdges) *newEdges = edges;
  RemoveFaceMarks(&marked);
  if (uint64_t(made) == 0) return CBiId();
  AttachVisibilityAttribute(faces);
  // The marks came over to the copy's faces: 1 on every face whose source face was selected.
  SelectMarkedFaces(CBiBody(made));
  return made;
}

std::shared_ptr<TempSolidRef> ShadowImprintSolid(int32_t solid, int16_t cs, int32_t* newFaceCount,
                                                 std::vector<UBiEntity>* newFaces, int32_t* newEdgeCount,
                                                 std::vector<UBiEntity>* newEdges) {
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return nullptr;
  const int16_t solidCS = GetSolidCS(solid);
  const CBiId made = ShadowImprintCopy(body, solidCS, cs, newFaceCount, newFaces, newEdgeCount, newEdges);
  if (uint64_t(made) == 0) return nullptr;
  const int32_t temp = AddTemporarySolid(made, solidCS);
  if (temp == 0) {
    // No TempSolidRef owns the copy yet, so it has to be destroyed here.
    BiBodyDestroy(made);
    return nullptr;
  }
  return std::make_shared<TempSolidRef>(temp, made, true);
}

void DeselectUnattributedFaces(CBiId body) {
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next())
      if (f.selected() && !HasVisibilityAttribute(f)) f.deselect();
}
