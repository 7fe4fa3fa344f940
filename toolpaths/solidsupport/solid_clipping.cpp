/*
 * Cuts solids down to tall blocks standing on a list of boxes. ClipSolid unites the blocks,
 * intersects the body with them and falls back to a copy, so its caller gets a separate body and
 * keeps the original. ClipSolidsByBoxes instead works through a list of solids and replaces it
 * only on success.
 */
#include "toolpaths/solidsupport/solid_clipping.h"

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/solidsupport/face_marks.h"

namespace {

// A hundred feet in part units.
double HundredFeet() { return PartUnitsInches() ? 1200.0 : 30480.0; }

}  // namespace

CBiId BlockFromBox(const CBox3d& box) {
  const double k = ModellerToFactor(), h = HundredFeet();
  return BiPrimitiveBlock(CBiPoint{box.min.x * k, box.min.y * k, -h * k}, CBiPoint{box.max.x * k, box.max.y * k, h * k});
}

CBiId UniteBlocks(const BoxList& boxes) {
  CBiId all{0};
  for (const CBox3d& b : boxes.boxes) {
    const CBiId block = BlockFromBox(b);
    if (uint64_t(block) == 0) {
      if (uint64_t(all) != 0) BiBodyDestroy(all);
      return CBiId{0};
    }
    if (uint64_t(all) == 0) {
      all = block;
      continue;
    }
    // The union is a new body, so both inputs are destroyed whether or not it succeeded.
    const CBiId joined = BiBoolean(all, block, kBiUnion);
    BiBodyDestroy(all);
    BiBodyDestroy(block);
    if (uint64_t(joined) == 0) return CBiId{0};
    all = joined;
  }
  return all;
}

CBiId IntersectSolidWithBlocks(CBiId body, CBiId blocks, int16_t solidCS, int16_t opCS) {
  CBiTransform t;
  // A CS number of 0 or two equal numbers leave the default transform in place.
  if (solidCS != 0 && opCS != 0 && solidCS != opCS) {
    trMatrix m = *GetMatrixCSToCS(opCS, solidCS, true);
    MatrixToModeller(m);
    t = CBiTransform(m);
  }
  // The marks must be set before the intersection, since they are how the selected faces are found
  // again on the piece.
  MarkFaceSelections(body, true);
  const CBiId piece = BiBoolean(body, blocks, kBiIntersection, t);
  if (uint64_t(piece) != 0) {
    ReselectMarkedFaces(piece);
    RemoveFaceMarks(piece);
  }
  RemoveFaceMarks(body);
  return piece;
}

CBiId ClipSolid(CBiId body, const BoxList& boxes, int16_t solidCS, int16_t opCS) {
  BiSilence quiet;
  CBiId result{0};
  if (const CBiId blocks = UniteBlocks(boxes); uint64_t(blocks) != 0) {
    result = IntersectSolidWithBlocks(body, blocks, solidCS, opCS);
    BiBodyDestroy(blocks);
  }
  if (uint64_t(result) == 0) result = BiBodyDuplicate(body);
  return result;
}

int32_t ClipSolidsByBoxes(std::vector<SolidBodyRef>& solids, const BoxList& boxes) {
  std::vector<SolidBodyRef> pieces;
  // Pieces collect in a separate list, so an early return leaves the solids unchanged.
  for (const SolidBodyRef& s : solids)
    if (const int rc = SolidBodyRef::ClipToRegions(s, boxes, pieces); rc != 0) return rc;
  solids.swap(pieces);
  return 0;
}
