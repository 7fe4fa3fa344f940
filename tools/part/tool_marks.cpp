/*
 * Keeps import marks in a sparse global map beside a one-shot alert flag; ClearToolMarks resets
 * both together. A mark whose tool left the table stays stored but reads as -1.
 */
#include "tools/part/tool_marks.h"

#include <unordered_map>

#include "tools/part/tool_table.h"

namespace {
std::unordered_map<int32_t, int32_t> gMarks;
bool gFullAlerted = false;
}  // namespace

int32_t GetToolMark(int32_t n) {
  if (GetToolTableStatus(n) == 0) return -1;
  const auto it = gMarks.find(n);
  return it == gMarks.end() ? 0 : it->second;
}

void SetToolMark(int32_t n, int32_t mark) {
  if (GetToolTableStatus(n) != 0) gMarks[n] = mark;
}

void ClearToolMarks() {
  gMarks.clear();
  gFullAlerted = false;
}

bool TakeImportFullAlert() {
  if (gFullAlerted) return false;
  gFullAlerted = true;
  return true;
}
