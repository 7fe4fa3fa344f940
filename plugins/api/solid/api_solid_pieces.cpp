// A solid taken apart into its lumps for plug-ins (each lump a solid of its own, the source
// deleted once the modeller has made the pieces), and a sheet of one face lengthened to a box or a
// point and trimmed to it as a new solid.
#include <algorithm>
#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "pathdata/curves/modeller_units.h"
#include "geometry/georef.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_boxes.h"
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

// ---- Sheets lengthened to a box or a point ----

namespace {

// Text n of string list 42, the name of an extended sheet.
std::string SheetName(int16_t n) {
  Str255 s = {0};
  GetIndString(s, 42, n);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The sheet's checks: -1 for a bad solid or a body that is no sheet, -2 for a sheet of several
// faces, else 0.
int32_t SheetOf(int32_t solid, CBiBody* body) {
  if (!apisolid::Valid(solid)) return -1;
  *body = CBiBody(GetSolidBiId(solid));
  if (!body->is() || body->type() != 5) return -1;
  return body->n_faces() > 1 ? -2 : 0;
}

// The box (part units in the current CS) as it lies around the solid's CS in metres: the box of
// its eight corners carried there.
CBiBBox BoxInSolid(const double lo[3], const double hi[3], int16_t solidCS) {
  trMatrix m;
  CSToModellerMatrix(GetCurCS(), solidCS, m);
  CBiBBox out;
  bool first = true;
  for (int k = 0; k < 8; ++k) {
    TPt3d p{(k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]};
    TransformPos(p, m);
    if (first) out.minpnt = out.maxpnt = CBiPoint{p.x, p.y, p.z}, first = false;
    out.minpnt = {std::min(out.minpnt.x, p.x), std::min(out.minpnt.y, p.y), std::min(out.minpnt.z, p.z)};
    out.maxpnt = {std::max(out.maxpnt.x, p.x), std::max(out.maxpnt.y, p.y), std::max(out.maxpnt.z, p.z)};
  }
  return out;
}

// The extended sheet trimmed to the box (part units, current CS) and made a new solid; the
// source is deleted when replace is set.
int32_t FinishExtension(int32_t solid, int32_t replace, CBiId extended, const double lo[3], const double hi[3],
                        int16_t nameText, int32_t* newSolid) {
  const double f = ModellerToFactor();
  const CBiId block = BiPrimitiveBlock({std::min(lo[0], hi[0]) * f, std::min(lo[1], hi[1]) * f, std::min(lo[2], hi[2]) * f},
                                       {std::max(lo[0], hi[0]) * f, std::max(lo[1], hi[1]) * f, std::max(lo[2], hi[2]) * f});
  const int16_t cs = GetSolidCS(solid);
  CBiId result = extended;
  if (uint64_t(block) != 0) {
    trMatrix t = *GetMatrixCSToCS(GetCurCS(), cs, true);
    MatrixToModeller(t);
    const CBiId trimmed = BiBoolean(extended, block, kBiIntersection, CBiTransform(t));
    if (uint64_t(trimmed) != 0 && BiError() == 0) {
      if (trimmed != extended) BiBodyDestroy(extended);
      result = trimmed;
    }
    BiBodyDestroy(block);
  }
  if (replace) {
    if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, 1);
    SetSolidStatus(solid, 3);
    SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
  }
  SolidRec record;
  GetSolidRec(record, solid);
  record.bodyId = uint64_t(result);
  const int32_t made = AddSolidToList(record, SheetName(nameText).c_str());
  if (made <= 0) {
    BiBodyDestroy(result);
    return -3;
  }
  RecordSheetExtendHistory(made);
  InvalSolidBox(made);
  if (newSolid) *newSolid = made;
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_ExtendSheetBox(int32_t solid, int32_t replace, const double* lo, const double* hi, int32_t* newSolid) {
  if (newSolid) *newSolid = 0;
  if (!lo || !hi) return -1;
  CBiBody sheet;
  if (const int32_t bad = SheetOf(solid, &sheet)) return bad;
  const BiSilence quiet;
  BiErrorSet(0);
  const CBiId extended = BiSheetExtendBox(GetSolidBiId(solid), BoxInSolid(lo, hi, GetSolidCS(solid)));
  if (uint64_t(extended) == 0 || BiError() != 0) return -3;
  return FinishExtension(solid, replace, extended, lo, hi, 14, newSolid);
}

int32_t qv_ExtendSheetPoint(int32_t solid, int32_t replace, const double* point, int32_t* newSolid) {
  if (newSolid) *newSolid = 0;
  if (!point) return -1;
  CBiBody sheet;
  if (const int32_t bad = SheetOf(solid, &sheet)) return bad;
  // The point into the solid's CS in metres.
  trMatrix m;
  CSToModellerMatrix(GetCurCS(), GetSolidCS(solid), m);
  TPt3d p{point[0], point[1], point[2]};
  TransformPos(p, m);
  const BiSilence quiet;
  BiErrorSet(0);
  const CBiId extended = BiSheetExtendPoint(GetSolidBiId(solid), CBiPoint{p.x, p.y, p.z});
  if (uint64_t(extended) == 0 || BiError() != 0) return -3;
  // The trimming box: the source's box in the current CS, grown to hold the point.
  CBox3d box;
  GetBodyPreciseBox(sheet, GetSolidCS(solid), GetCurCS(), box);
  double lo[3] = {std::min(box.min.x, point[0]), std::min(box.min.y, point[1]), std::min(box.min.z, point[2])};
  double hi[3] = {std::max(box.max.x, point[0]), std::max(box.max.y, point[1]), std::max(box.max.z, point[2])};
  // A flat sheet's box has no thickness, and a block needs some: such a side is opened a
  // thousandth of the box's largest side each way.
  const double largest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  for (int k = 0; k < 3; ++k)
    if (hi[k] - lo[k] < 1e-3 * largest) lo[k] -= 1e-3 * largest, hi[k] += 1e-3 * largest;
  return FinishExtension(solid, replace, extended, lo, hi, 13, newSolid);
}

}  // extern "C"
