#include "toolpaths/pocket/pass_records.h"

#include "pathdata/regions/path_region.h"

void InitContourSliceContext(trEntryHole& record) { record = trEntryHole{}; }

void FreeLoopTreeNode(trEntryHole& record) {
  // Moved out first so that a record freed from inside its own subtree is not torn down twice.
  trEntryHole old = std::move(record);
  record = trEntryHole{};
}
