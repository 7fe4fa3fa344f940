#include "pathdata/offsets/offset_calls.h"

#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"

OffsetSettings MakeOffsetSettings(double distance, int32_t side, int32_t sharpCorners, int32_t closed,
                                  int32_t defaultCornerClass, double filletRadius, double cornerThreshold) {
  OffsetSettings s;
  s.distance = distance;
  s.side = side;
  s.sharpCorners = sharpCorners;
  s.closed = closed;
  s.defaultCornerClass = defaultCornerClass;
  s.filletRadius = filletRadius;
  s.cornerThreshold = cornerThreshold;
  s.smallFactor = 0.0002;
  s.useSourceTangents = 0;
  s.dropNonMotion = 1;
  return s;
}

void OffsetPathWithoutLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings) {
  CPath temp;
  if (!temp.open(2, -1)) return;
  StampPathCopyWith(reader, temp, settings, CNullStamper());
  RemovePathLoops(temp, out, false, true, false);
  temp.close();
}

OffsetLoopResult OffsetPathRemovingLoops(CLoopReader& reader, CPath& out, const OffsetSettings& settings) {
  return OffsetPathRemovingLoopsWith(reader, out, settings, CNullStamper());
}

OffsetLoopResult OffsetPathRemovingLoopsWith(CLoopReader& reader, CPath& out, const OffsetSettings& settings,
                                             const CAttStamper& stamper) {
  reader.reset();
  StampPathCopyWith(reader, out, settings, stamper);
  if (!HasBridgeLine(out)) return OffsetLoopResult::NoBridges;
  // The offset runs round the way its source does: that direction tells its true loop.
  int direction = 2;
  reader.reset();
  if (settings.closed == 1 && !reader.find_direction(direction)) direction = 2;
  CPath cut;
  if (!cut.open(2, -1)) return OffsetLoopResult::LoopsKept;
  bool removed = false;
  try {
    removed = RemoveOffsetLoops(out, true, false, cut, direction);
  } catch (const TrimException& e) {
    KvLogInfo("offset path: loops not removed (%s); the offset crosses itself", e.what());
    cut.close();
    return OffsetLoopResult::LoopsKept;
  }
  if (removed) out.swap(cut);
  else KvLogInfo("offset path: loops not removed; the offset crosses itself");
  cut.close();
  return removed ? OffsetLoopResult::LoopsRemoved : OffsetLoopResult::LoopsKept;
}
