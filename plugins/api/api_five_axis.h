#pragma once
// The five-axis engine's own values for operations, processes and the session, read and changed
// by plug-ins through the two callbacks the engine registers. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

