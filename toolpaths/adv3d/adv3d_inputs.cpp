/*
 * Gathers the solids of one batch into the lists of CAdv3DInputGeomMgr and gives the tool axis as
 * a direction in another CS. Build holds the manager's lock while it reads the current operation
 * CS and runs AddSolids, first for the part and then for the stock. The lists are matched by
 * position, so a body and its matrix have to be pushed together. Both entry points read the
 * current operation CS, which must therefore be set before either is called.
 */
#include "toolpaths/adv3d/adv3d_inputs.h"

#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/wp_table.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/adv3d/adv3d_managers.h"

CBiUnitVector ToolAxisInCS(CBiUnitVector& out, int32_t cs) {
  TPt3d axis{0, 0, -1};
  TransformVecCS(axis, int16_t(GetCurOpCS()), int16_t(cs));
  out = CBiUnitVector(axis.x, axis.y, axis.z);
  return out;
}

namespace {

// The lists of one role that Build fills; the part's machined faces only where given.
struct RoleLists {
  std::vector<int32_t>& bodyTags;
  std::vector<CBiBody>& facetBodies;
  std::vector<trMatrix>& facetMatrices;
  std::vector<CBiBody>& solidBodies;
  std::vector<int32_t>& faces;
  std::vector<trMatrix>& matrices;
  std::vector<int32_t>& faceMatrixIndices;
  std::vector<int16_t>* bodyCS;
  std::vector<int32_t>* machinedFaces;
};

// The list set is passed by value, but its members are references and pointers, so the pushes land
// in the manager's own lists.
void AddSolids(const std::vector<int32_t>& solids, int16_t opCS, RoleLists l) {
  const CSolidList& selection = GetSolidSelectList();
  for (const int32_t solid : solids) {
    SolidRec rec;
    if (!GetSolidRec(rec, solid)) continue;
    CSolidListBody* entry = nullptr;
    selection.FindBody(solid, &entry);
    trMatrix m;
    ModellerToCSMatrix(rec.cs, opCS, m);
    const CBiBody body{CBiId(rec.bodyId)};
    if (!body.is()) continue;
    // Facet bodies have their own body and matrix lists and add no tag or faces, so the face
    // indices below count solid bodies only.
    if (body.is_facet_body()) {
      l.facetBodies.push_back(body);
      l.facetMatrices.push_back(m);
      continue;
    }
    l.solidBodies.push_back(body);
    l.bodyTags.push_back(int32_t(body.first_topology().entity()));
    l.matrices.push_back(m);
    if (l.bodyCS) l.bodyCS->push_back(rec.cs);
    // Each face stores the position of its body's matrix. If the first solid body has six faces
    // and the second three, the index list reads 0 six times, then 1 three times.
    const int32_t index = int32_t(l.matrices.size()) - 1;
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        const int32_t tag = int32_t(f.entity());
        l.faces.push_back(tag);
        l.faceMatrixIndices.push_back(index);
        // A face counts as machined only if its solid has a selection entry that lists the face
        // with value 0; stock passes no list and skips the lookup.
        int at = -1;
        if (l.machinedFaces && entry && entry->Find(tag, &at) && entry->GetValue(at) == 0)
          l.machinedFaces->push_back(tag);
      }
  }
}

}  // namespace

int32_t CAdv3DInputGeomMgr::Build() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  inch_ = PartUnitsInches();
  cs_ = int16_t(GetCurOpCS());
  std::vector<int32_t> part, stock;
  GetPartSolids(part);
  GetStockSolids(stock, true);
  if (stock.empty()) {
    // No stock solid: the engine is given the work piece's stock box and kind instead.
    const int32_t wp = GetCurOpCSWP();
    const int16_t base = WPStdCS(wp, kStdXY);
    const CWPDef* def = GetWPDef(wp);
    stock_type_ = def && def->stock_type() != 0 ? uint8_t(def->stock_type()) : 0;
    CBox3d box;
    if (GetWPStockBox(wp, base, box)) stock_box_ = box;
    // The box is measured in the work piece's XY CS, so this matrix has to start from that same
    // CS.
    if (const trMatrix* m = GetMatrixCSToCS(base, cs_, true)) stock_matrix_ = *m;
  }
  AddSolids(part, cs_,
            RoleLists{part_body_tags_, facet_part_bodies_, facet_part_matrices_, solid_part_bodies_, part_faces_,
                      part_matrices_, face_matrix_indices_, &part_body_cs_, &machined_faces_});
  AddSolids(stock, cs_,
            RoleLists{stock_body_tags_, facet_stock_bodies_, facet_stock_matrices_, solid_stock_bodies_,
                      stock_faces_, stock_matrices_, stock_face_matrix_indices_, nullptr, nullptr});
  return 0;
}
