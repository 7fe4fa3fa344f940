/*
 * Compares the modeller's bodies with those the solid table refers to and destroys the surplus,
 * and writes the facets of one selected solid to a text file. The comparison is registered as a
 * step of the part flow, while the facet dump is called on its own and leaves the solid table
 * alone.
 */
#include "solids/exchange/body_database.h"

#include <cstdio>
#include <vector>

#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"

namespace {
// The status of a record that holds no solid; its body id is not counted as referenced.
constexpr int32_t kFreeSlot = 1;
}  // namespace

void CheckBodyDatabase() {
  if (!IsModellerLoaded() || !SolidTableLoaded()) return;
  // Records 1 .. count of group 1 (entry 0 of the list is no solid).
  const std::vector<SolidRec>* list = GetSolidList(1);
  const SolidGroupRec* group = GetSolidGroup(1);
  std::vector<uint64_t> referenced;
  for (int32_t n = 1; list && group && n <= group->count && size_t(n) < list->size(); ++n) {
    const SolidRec& r = (*list)[size_t(n)];
    if (r.status != kFreeSlot) referenced.push_back(uint64_t{r.bodyId});  // a copy: the record is packed
  }
  const int bodies = BiDatabaseCount();
  // More references than bodies means that some solid has lost its body, so the user is told and
  // nothing is destroyed.
  if (int(referenced.size()) > bodies) {
    SolidAlert("The body count is incorrect");
    return;
  }
  // Equal counts end the check without comparing ids. With 3 referenced and 5 bodies, the loop
  // below looks for the unreferenced ones.
  if (int(referenced.size()) == bodies) return;
  bool changed = false;
  // From the last body down, so that destroying one does not move those still to be seen.
  for (int i = bodies - 1; i >= 0; --i) {
    const CBiId body = BiDatabaseIndexedBody(i);
    bool used = false;
    for (uint64_t id : referenced)
      if (id == uint64_t(body)) {
        used = true;
        break;
      }
    if (used) continue;
    // A result of 0 is success; the part is marked changed only if a body was really destroyed.
    if (BiBodyDestroy(body) == 0) changed = true;
  }
  if (changed) {
    SetPartChanged(true);
    KeepPartChangedAfterOpen();  // when the check runs inside the open flow
  }
}

bool DumpSolidFacets(const char* path) {
  const CSolidList& selection = GetSolidSelectList();
  // Tested before the file is opened, so a wrong selection does not empty an existing file.
  if (selection.Count(kSolidListAny) != 1) {
    OK_Alert(int16_t(56), int16_t(10));
    return false;
  }
  // Binary mode keeps the written "\r\n" as it is on every platform.
  std::FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) return false;
  const int32_t solid = selection.NthSolid(0);
  const int16_t cs = GetSolidCS(solid);
  const int16_t base = WPStdCS(GetCSWorkpiece(cs), kStdXY);
  trMatrix toBase, turn;
  ModellerToCSMatrix(cs, base, toBase);
  // Normals get only the turn between the coordinate systems, while points use the full modeller
  // matrix; without a matrix the normals stay unturned.
  if (const trMatrix* m = GetMatrixCSToCS(cs, base, true)) turn = *m;
  else GetIdentityMatrix(turn);
  const CBiBody body(GetSolidBiId(solid));
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    for (CBiFace face = t.first_face(); face.is(); face = face.next()) {
      SBiFacetStrip* strips = nullptr;
      const int n = face.polygons(&strips);
      for (int s = 0; s < n && strips; ++s) {
        const SBiFacetStrip& st = strips[s];
        // Each strip is its point count, then a position line and a normal line per point, so 4
        // points give 9 lines.
        std::fprintf(f, "%d\r\n", st.n);
        for (int32_t i = 0; i < st.n; ++i) {
          // Local copies, because the transforms change their argument in place and the strip
          // should stay as delivered.
          TPt3d p{st.points[i].x, st.points[i].y, st.points[i].z};
          TPt3d v{st.normals[i].x, st.normals[i].y, st.normals[i].z};
          TransformPos(p, toBase);
          TransformNorm(v, turn);
          std::fprintf(f, "%f\t%f\t%f\r\n", p.x, p.y, p.z);
          std::fprintf(f, "%f\t%f\t%f\r\n", v.x, v.y, v.z);
        }
      }
    }
  }
  std::fflush(f);
  std::fclose(f);
  return true;
}

void InstallBodyDatabaseCheck() {
  // The step answers true whatever the check finds, so it does not stop the flow.
  RegisterPartFlowStep("CheckSolidBodies", [] {
    CheckBodyDatabase();
    return true;
  });
}
