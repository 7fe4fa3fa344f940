#pragma once
// The class of the process list as a whole (which creation routine its processes go to) and
// the small record tests the creation code shares.
#include "document/op_info.h"
#include "document/processes.h"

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
bool IsInfoFiveAxisSurface(const trOpInfo& info);
int32_t GetInfoBallSurfaceValue(const trOpInfo& info, int32_t tool);
int32_t GetInfoKindSetting(const trOpInfo& info);
// Whether some complete process of the current group is a 5-axis drilling process.
bool ListHasFiveAxisDrilling();
// The Duz3 engine is chosen for a mill contour or pocket record: its engine field, a registered
// test init, or the developer debug record with option bits 0 and 5.
bool UsesDuz3Engine(const trOpInfo& info);
// Values 0..3; any other value changes nothing.
void SetInfoAllowanceMode(trOpInfo& info, int32_t v);
void SetInfoAltAllowanceMode(trOpInfo& info, int32_t v);
void SetLatheInfoFlag(trOpInfo& info, uint8_t b);
// The 2,617-byte contour and pocket parameter block of a process record.
void GetInfoPathBlock(uint8_t* out2617, const ProcessRecord& record);
void SetInfoPathBlock(ProcessRecord& record, const uint8_t* block2617);
void ApplyClearanceTemplate(int16_t n, const trOpInfo& tmpl);
bool CompareOpsByItemOffset(int16_t a, int16_t b);
void ClearListIfAllKindZero(std::vector<int16_t>& list);
