#pragma once
// The machine list and the machine definition's lists as plug-ins read them, the park
// locations, the tool numbers and mill-tool holders, the material-removal results and the
// machine simulation's path and callback. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

class CPathRgn;
struct QV_MatRemovedRecord;

// A new path region copying the one a material-removal record holds (an empty one when the
// record holds none); the caller owns it.
CPathRgn* CopyPathRgnRecord(const QV_MatRemovedRecord& record);
