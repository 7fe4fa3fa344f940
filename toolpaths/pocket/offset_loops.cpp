#include "toolpaths/pocket/offset_loops.h"

#include "pathdata/offsets/path_offset.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/loop_ordering.h"

bool OffsetStampedLoops(CPath& path, CPath& out, double distance, double tolerance) {
  if (!path.is_open() || path.has_no_moves(false)) return false;
  CPathReader reader(&path);
  int direction = 2;
  if (!reader.find_direction(direction) || direction == 2) return false;
  // The raw offset outwards: right of travel round a counter-clockwise loop.
  OffsetSettings settings;
  settings.distance = distance;
  settings.side = direction == 1 ? 1 : 0;
  settings.closed = 1;
  CPath raw;
  if (!raw.open(2, -1)) return false;
  reader.reset();
  StampPathCopy(reader, raw, settings, false);
  // The offset of a loop outwards is traced as an island's: the loops it makes crossing itself
  // fall away and the outline is kept.
  CPath clean;
  if (!clean.open(2, -1)) {
    raw.close();
    return false;
  }
  OrderPathLoopsWithRetry(raw, clean, 1, direction, 0, tolerance, LoopOrderOptions{1, 1});
  raw.close();
  const bool made = !clean.has_no_moves(false);
  if (made) clean.copy_to(out);
  clean.close();
  return made;
}
