#pragma once
// What a plug-in adds to a program iterator it drives: custom axes and the rules of which tools
// may cut a work piece incidentally. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"
