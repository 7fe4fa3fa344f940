// A solid taken apart into its lumps for plug-ins: each lump a solid of its own, the source
// deleted once the modeller has made the pieces.
#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace {

// Text 10 of string list 41, the name of an exploded piece.
std::string PieceName() {
  Str255 s = {0};
  GetIndString(s, 41, 10);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

}  // namespace

extern "C" {

int32_t qv_ExplodeSolid(int32_t solid, int32_t* count, int32_t* ids) {
  if (count) *count = 0;
  if (!apisolid::Valid(solid) || IsFacetSolid(solid)) return -1;
  SolidRec record;
  if (!GetSolidRec(record, solid) || record.multiRegion == 0) return -2;
  CBiIds pieces;
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  int n = BiSetFission(CBiId(record.bodyId), &pieces);
  // The modeller makes no pieces of a body of one region: its one piece is a copy of it.
  if (n == 0 && BiError() == 0 && pieces.empty() && CBiBody(CBiId(record.bodyId)).type() == 9) {
    const CBiId copy = BiBodyDuplicate(CBiId(record.bodyId));
    if (uint64_t(copy) != 0) pieces.push_back(copy), n = 1;
  }
  const int error = BiError();
  BiErrorSilent(silent);
  if (error != 0 || n <= 0 || pieces.empty()) {
    for (CBiId p : pieces) BiBodyDestroy(p);
    return -2;
  }
  // The pieces exist: the source goes, whatever becomes of them.
  if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, 1);
  SetSolidStatus(solid, 3);
  SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
  const std::string name = PieceName();
  const int16_t total = int16_t(pieces.size());
  int32_t added = 0;
  for (int16_t i = 0; i < total; ++i) {
    SolidRec piece = record;
    piece.bodyId = uint64_t(pieces[size_t(i)]);
    int32_t made = 0;
    int16_t discard = 0;
    if (CommitSolidResult(piece, &made, i, total, GetEditSource(), &discard)) {
      if (discard) {
        BiBodyDestroy(pieces[size_t(i)]);
        continue;
      }
    } else {
      made = AddSolidToList(piece, name.c_str());
    }
    if (made <= 0) {
      BiBodyDestroy(pieces[size_t(i)]);
      continue;
    }
    RecordExplodePiece(made, solid, i);
    InvalSolidBox(made);
    if (ids) ids[added] = made;
    ++added;
  }
  if (count) *count = added;
  return 0;
}

}  // extern "C"
