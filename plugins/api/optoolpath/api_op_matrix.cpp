// The matrix of an operation's toolpath: from the coordinates of the operation's own coordinate
// system into the first coordinate system it runs in (for an operation positioned by a rotary
// angle, the coordinate system turned by that angle; otherwise the same one, the identity).
#include <vector>

#include "document/op_link_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"

extern "C" {

int32_t qv_GetOpPathMatrix(int32_t op, double* matrix12) {
  if (op < 1 || op > 16000 || GetOpStatus(int16_t(op)) != 2 || !matrix12) return -1;
  const std::vector<int16_t> base = GetOpBaseCSList(int16_t(op));
  const std::vector<int16_t> list = GetOpCSList(int16_t(op));
  trMatrix m;  // the identity
  if (!base.empty() && !list.empty() && base.front() != list.front())
    if (const trMatrix* p = GetMatrixCSToCS(base.front(), list.front(), true)) m = *p;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrix12[4 * r + c] = m.m[r][c];
  return 0;
}

}  // extern "C"
