#include "toolpaths/pocket/path_overlaps.h"

#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/loop_ordering.h"

// The outline the loop ordering traces through the path: mode is the loop kind it is read as (0
// a set of boundary loops, 1 one closed loop read as an island), the options give the variant of
// the first try.
bool ResolvePathOverlaps(CPath& source, CPath& target, int32_t mode, int32_t direction, double tolerance,
                         const OverlapOptions& options) {
  if (!source.is_open() || !target.is_open() || source.has_no_moves(false)) return false;
  const int32_t before = target.count();
  CPath tmp;
  if (!tmp.open(2, -1)) return false;
  OrderPathLoopsWithRetry(source, tmp, mode, direction, 0, tolerance,
                          LoopOrderOptions{options.merge, uint8_t(options.keep_outer != 0 ? 1 : 0)});
  const bool made = !tmp.has_no_moves(false);
  if (made && mode == 1) {
    CPathReader reader(&tmp);
    int dir = 2;
    if (reader.find_direction(dir) && dir != 2 && dir != direction) tmp.reverse();
  }
  if (made) tmp.copy_to(target);
  tmp.close();
  return made && target.count() > before;
}
