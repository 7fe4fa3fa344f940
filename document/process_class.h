#pragma once
// The class of the process list as a whole (which creation routine its processes go to) and
// the small record tests the creation code shares.
#include "document/op_info.h"

#include <cstdint>
#include <vector>

// 0 holes, 1 contour, 2..4 pocket styles, 6..9 lathe contour, rough, thread, drill, 10 surface,
// 11 lathe utility only, 12 none. Cached until the list changes.
int16_t GetProcessListClass();
int16_t ClassifyProcessInfos(const std::vector<trOpInfo>& infos);

// Whether the process palette is shown (item 4 of the actions palette). Until the window
// framework answers it, the palette counts as shown.
void SetProcessPaletteShownQuery(bool (*query)());

bool IsInfoStdMillDrill(const trOpInfo& info);
bool IsInfoDrillLike(const trOpInfo& info);
bool IsInfoHelixBore(const trOpInfo& info);
bool IsInfoBallSurface(const trOpInfo& info, int32_t tool);
