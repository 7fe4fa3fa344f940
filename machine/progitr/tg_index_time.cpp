/*
 * Computes the time to index from one tool to another: tool positions give a number of steps, and
 * each step costs per_index, with unlock and lock added once for the whole move.
 */
#include "machine/progitr/tg_index_time.h"

#include <cstdlib>

#include "document/op_services.h"
#include "machine/progitr/prog_itr.h"
#include "tools/keys/tool_info.h"

int32_t TGIndexSteps(const TurretIndexData& rec, int32_t fromPos, int32_t toPos) {
  int32_t d = toPos - fromPos;
  if (!rec.changer) return std::abs(d);
  const int32_t n = rec.last - rec.first + 1;
  if (n <= 0) return std::abs(d);
  if (rec.bidirectional) {
    d = std::abs(d);
    // Takes the shorter way round: with 12 positions, 2 to 11 is 9 steps one way and 12 - 9 = 3
    // the other.
    return n < 2 * d ? n - d : d;
  }
  // One direction only: 10 to 2 of 12 gives -8 + 12 = 4.
  return d < 0 ? d + n : d;
}

int32_t ToolIndexSteps(const TurretIndexData& rec, int32_t fromTool, int32_t toTool) {
  if (fromTool == toTool || fromTool <= 0 || toTool <= 0) return 0;
  if (GetToolTG(fromTool) != GetToolTG(toTool)) return 0;
  const int32_t a = GetToolTGPos(fromTool), b = GetToolTGPos(toTool);
  if (a == b) return 0;
  return TGIndexSteps(rec, a, b);
}

double GetTGIndexTime(const TurretIndexData& rec, int32_t fromTool, int32_t toTool) {
  const int32_t steps = ToolIndexSteps(rec, fromTool, toTool);
  if (steps <= 0) return 0.0;
  return steps * rec.per_index + rec.unlock + rec.lock;
}
