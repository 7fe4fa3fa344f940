/*
 * Stores a modeller result as a solid and then gives it its attributes, history step and hole
 * features, in that order, since each of these needs the solid number.
 */
#include "solids/operations/result_commit.h"

#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_history.h"
#include "solids/table/screen_boxes.h"

namespace {

// A hidden result is shown while its hole features move onto it.
void MoveHoleFeatures(int32_t result) {
  const bool hidden = GetSolidStatus(result) == 3;
  if (hidden) SetSolidStatus(result, 0);
  ReattachHoleFeatures(result, 1);
  if (hidden) SetSolidStatus(result, 3);
}

}  // namespace

int32_t CommitModelledResult(SolidRec& work, int32_t source, CBiId body, int32_t attrSet,
                             bool replace, bool invalidateSource,
                             const std::function<void(int32_t)>& record) {
  // Comes before the store, which may change the source.
  if (invalidateSource) InvalSolidBox(source);
  work.bodyId = uint64_t(body);
  const int32_t r = StoreOperationResult(work, source, replace);
  if (r <= 0) {
    BiBodyDestroy(body);
    ReattachHoleFeatures(source, 2);
    return 0;
  }
  // Set 0 counts as a set; the copy keeps the result's attributes separate from the source's.
  if (attrSet >= 0) SetSolidAttrSet(r, DupAttrSet(attrSet));
  record(r);
  MarkWGListChanged(1, 13);
  InvalSolidBox(r);
  MoveHoleFeatures(r);
  return r;
}
