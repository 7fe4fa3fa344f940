#pragma once
// The input bodies of one advanced 3-D batch (CAdv3DInputGeomMgr::Build, adv3d_managers.h) and
// the tool axis as the modeller is asked along it.
#include <cstdint>

#include "solids/bi/body_interface.h"

// The current operation CS's tool axis (0, 0, -1) as a direction in CS cs, also written to out.
CBiUnitVector ToolAxisInCS(CBiUnitVector& out, int32_t cs);
