#pragma once
// The collection side of the hole features for plug-ins: counting, listing and finding holes,
// deleting and swapping them, selecting them, the hole groups, the part's hole data block, and
// the forwarders to the hole recognition module (-22 without the module or an open part). The C
// functions are declared in plugins/api/qv_plugin.h.
#include <cstdint>

// The module's reload of its hole data and its part check, for the solid operations' hooks
// (the same as qv_HFReloadBoreInfo and qv_HFCheckPart).
int32_t ReloadBoreInfoThroughModule(int32_t which);
int32_t CheckPartThroughModule(int32_t a, int32_t b, int32_t* counter1, int32_t* faults,
                               int32_t* counter2, char* message);

// The two hole features' records exchanged whole (the same as qv_SwapHoleFeatures): 0, or -1
// for a number outside the table. The drill sort's renumbering reaches it through the hooks.
int32_t SwapHoleFeatureRecords(int32_t hole1, int32_t hole2);

// Fills the solid operations' reload and check hooks and the solid table's reload of a solid's
// holes with the module's forwarders; once at start-up, after the hole tables are installed.
void InstallHoleModuleHooks();
