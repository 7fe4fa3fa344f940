// The part's solid table as the display's solid source: the solids of the current solid group,
// their bodies, types, states and the matrix of each one's coordinate system into the display
// CS.
#include "display/opengl/solid_drawing.h"

#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "solids/table/solid_table.h"

namespace {

bool GetTableSolid(int32_t index, DisplaySolid* out) {
  const SolidRec* rec = GetSolidRecPtr(index);
  if (!rec || !out) return false;
  *out = DisplaySolid{};
  out->body = GetSolidBiId(index);
  out->type = rec->type;
  out->deleted = !IsSolidLive(index);
  out->hidden = IsGeoHiddenNow(GetCurWG(), GeoRef{index, kGeoSolid});
  out->stashed = rec->stashed != 0;
  out->cs = rec->cs;
  // The part-unit matrix of the solid's CS into the display CS, column-major.
  const trMatrix* m = GetMatrixCSToCS(rec->cs, GetDisplayCS(), true);
  if (m) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) out->toDisplay[c * 4 + r] = m->m[r][c];
    out->toDisplay[3] = out->toDisplay[7] = out->toDisplay[11] = 0;
    out->toDisplay[15] = 1;
  }
  return true;
}

const DisplaySolidSource kTableSource{[] { return SolidTableLoaded() ? SolidCount() : 0; }, GetTableSolid,
                                      SetSolidCS};

}  // namespace

void InstallSolidTableSource() { SetDisplaySolidSource(&kTableSource); }
