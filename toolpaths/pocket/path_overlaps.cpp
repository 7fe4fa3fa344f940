#include "toolpaths/pocket/path_overlaps.h"

#include "pathdata/loops/loop_removal.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

// Until the pocket wall code lands, only the loops the path makes with itself are cut off (the
// loop remover); the kept loop is then turned to the direction asked.
bool ResolvePathOverlaps(CPath& source, CPath& target, int32_t /*mode*/, int32_t direction,
                         double /*tolerance*/, const OverlapOptions& /*options*/) {
  if (!source.is_open() || !target.is_open() || source.has_no_moves(false)) return false;
  CPath tmp;
  if (!tmp.open(2, -1)) return false;
  RemovePathLoops(source, tmp, true, true, false);
  if (tmp.has_no_moves(false)) {
    tmp.close();
    return false;
  }
  CPathReader reader(&tmp);
  int dir = 2;
  if (reader.find_direction(dir) && dir != direction) tmp.reverse();
  tmp.copy_to(target);
  tmp.close();
  return true;
}
