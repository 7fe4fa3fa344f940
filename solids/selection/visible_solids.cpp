/*
 * Adds the faces of all shown solids to the shared solid selection list, walking the solid table
 * by its numbers, which start at 1.
 */
#include "solids/selection/visible_solids.h"

#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace {
constexpr uint8_t kHiddenBit = 0x08;  // of SolidRec::attributes
}  // namespace

void SelectAllVisibleSolids() {
  CSolidList& list = GetSolidSelectList();
  const int32_t n = SolidCount();
  for (int32_t s = 1; s <= n; ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    // A solid in the body bag is not shown either.
    if (!r || !IsSolidLive(s) || r->stashed || (r->attributes & kHiddenBit)) continue;
    const CBiBody body(GetSolidBiId(s));
    for (int i = 0; i < body.n_faces(); ++i) {
      const UBiEntity face = body.face_n(i).entity();
      // The test keeps a face from being listed twice and leaves an existing entry as it was.
      if (!list.Contains(s, face)) list.Add(s, face, kSolidListFace, false);
    }
  }
}
