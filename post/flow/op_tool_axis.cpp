#include "post/flow/op_tool_axis.h"

// Until the operation queries answer, every operation counts as a vertical tool on a mill part.
bool IsToolAxisRadial(const OpInstID&) { return false; }
bool IsToolAxisPlusZ(const OpInstID&) { return true; }
int32_t GetOpToolAxisIndex(const OpInstID&) { return 2; }
