#include "toolpaths/lathe/lathe_services.h"

// The clearance walker and the form-tool sweep belong to the lathe toolpath generators; until
// they are built the walker never runs and the sweep writes nothing.

bool IsClearanceWalkerActive() { return false; }
