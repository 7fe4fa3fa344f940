// The loop rebuild of the level shape lists, apart from the list code: the loop cutter's header
// and the reader algorithms' header each name their own FeatureTest.
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/store/scratch_path.h"
#include "toolpaths/pocket/level_shape_lists.h"

bool RebuildLoop(CPath& path, int32_t first, int32_t last, CPath& out) {
  const int32_t n = last - first + 1;
  if (n <= 0) return false;
  for (int32_t i = first; i <= last; ++i) {
    ScratchPath rotated;
    path.copy_to(rotated.p, i, last);
    if (i > first) path.copy_to(rotated.p, first, i - 1);
    XAccuracyScope fine(xAccuracy / 100);
    out.clear();
    RemovePathLoops(rotated.p, out, true, false, false);
    if (out.count() > n / 2) return true;
  }
  return false;
}
