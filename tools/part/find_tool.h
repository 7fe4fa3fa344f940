#pragma once
// The best tool of the part's tools in use for a purpose: tool numbers 1 to 999 are visited in
// ascending order, tools whose status is not 2 (in use) skipped. Without a comparator the first
// tool the predicate accepts is the answer; with one, best := comparator (candidate, best) for
// every accepted tool, best starting at 0. 0 when no tool is accepted.
#include <cstdint>

using ToolPredicate = bool (*)(int32_t tool);
using ToolComparator = int32_t (*)(int32_t candidate, int32_t best);

int32_t FindTool(ToolPredicate predicate, ToolComparator comparator);
