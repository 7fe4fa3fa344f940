#include "tools/part/find_tool.h"

#include "tools/keys/tool_info.h"

int32_t FindTool(ToolPredicate predicate, ToolComparator comparator) {
  // The keyed scan already walks the table in this order with this skip rule; a null predicate
  // would accept every tool, which no caller asks for.
  if (!predicate) return 0;
  return FindToolBy(predicate, comparator);
}
