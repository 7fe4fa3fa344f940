// What the end-to-end runs read back of the open part's operations: the first milling operation of
// a process kind, and an operation's stored toolpath as its features.
#pragma once

#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace opquery {

// The first operation of a milling process of this kind (1 contour, 2 pocket), 0 when none.
inline int16_t FirstMillOpOfKind(int32_t kind) {
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == kind) return op;
  }
  return 0;
}

// The operation's stored toolpath, empty when it has none.
inline std::vector<CFeature> StoredOpPath(int16_t op) {
  std::vector<CFeature> out;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(0, slot)) return out;
  CPath p;
  p.open(0, slot);
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  p.close();
  return out;
}

}  // namespace opquery
