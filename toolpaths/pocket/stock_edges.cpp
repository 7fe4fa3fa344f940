#include "toolpaths/pocket/stock_edges.h"

bool NeedsExitAtStart(int32_t, trPockShapes&) { return false; }
