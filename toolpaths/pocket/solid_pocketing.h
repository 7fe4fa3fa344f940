#pragma once
// Pocketing from solids: the process is checked, a working copy of its record is prepared, the
// solid machining modules section the part and stock into region sets by Z level, and the level
// driver pockets them. The process keeps the record it had; errors are reported through the
// solid machining error table.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "toolpaths/pocket/pass_records.h"

struct CRgnContainer;

// The result when the process cannot be machined from solids.
inline constexpr int32_t kNotSolidPocketable = 60266;

// The process number is valid, the process exists, its tool is a mill tool whose radius is at
// least the record's tolerance + xAccuracy.
bool IsSolidPocketable(int16_t process);
// IsSolidPocketable, reporting kNotSolidPocketable when it fails; the record's own tolerance is
// raised to the cut tolerance (and stored) when below it.
bool CheckSolidPocketProcess(int16_t process);
// The pass records of the level tree go to nodes; operations is emptied (operations are made from
// the records afterwards).
void PocketFromSolids(int16_t process, trPassList& nodes, std::vector<int16_t>& operations);

// The record's solid options: bits 5 and 0 (part), 5 and 1 (stock) of its option bits.
bool IsSolidPartOption(const trOpInfo& info);
bool IsSolidStockOption(const trOpInfo& info);

// A machining phase's status: stored in a small table, the calls counted.
void RecordPhaseStatus(int32_t code, int32_t phase);
int32_t GetPhaseStatus(int32_t phase);
int32_t PhaseStatusCalls();
void ClearPhaseStatus();

// ---- The section builders of the solid modules ----
// Each fills region sets from the solids; 0 or an error code. Until the solid modules land they
// build nothing and answer kNoSectionBuilder; tests install builders through SolidSectionHooks.
// The part builder without a hook builds the regions from the chosen faces' profile paths
// (PocketRegionsFromSolidPaths), which answer kSolidProfileNothing while no profile builder is
// installed.
inline constexpr int32_t kNoSectionBuilder = 60281;
struct SolidSectionHooks {
  int32_t (*solidPartRgns)(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                           std::vector<double>& levels, std::vector<bool>& merge_bits) = nullptr;
  int32_t (*solidStockRgns)(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                            std::vector<double>& levels, std::vector<bool>& merge_bits,
                            int32_t* level_tool_flag) = nullptr;
  int32_t (*sectionBody)(int16_t process, CRgnContainer* part, std::vector<double>& levels,
                         std::vector<bool>& merge_bits) = nullptr;
  int32_t (*sectionRgns)(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                         std::vector<double>& levels, std::vector<bool>& merge_bits) = nullptr;
  int32_t (*stockRgnSet)(int16_t process, const std::vector<double>& levels, CRgnContainer* stock) = nullptr;
};
void SetSolidSectionHooks(const SolidSectionHooks& hooks);
const SolidSectionHooks& GetSolidSectionHooks();

int32_t BuildSolidPartRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                           std::vector<double>& levels, std::vector<bool>& merge_bits);
int32_t BuildSolidStockRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                            std::vector<double>& levels, std::vector<bool>& merge_bits, int32_t* level_tool_flag);
int32_t Duz3SectionBody(int16_t process, CRgnContainer* part, std::vector<double>& levels,
                        std::vector<bool>& merge_bits);
int32_t BuildSectionRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                         std::vector<double>& levels, std::vector<bool>& merge_bits);
int32_t BuildStockRgnSet(int16_t process, const std::vector<double>& levels, CRgnContainer* stock);
// The face module's two tolerances: t x 0.1 and t / 100.
void SetFaceTolerances(double t);
void GetFaceTolerances(double* first, double* second);
