/*
 * Turns a process cut from solids into pocket pass records. The process number first passes a tool
 * and tolerance check, then a prepared copy of its record is stored in the process for the length
 * of the build and the saved record is put back at the end. Region sets come from up to three
 * builders tried in turn, reached through replaceable function pointers, and the first one to
 * answer 0 ends the search. The hook table, the phase statuses and the call count are file-wide,
 * so they carry over between runs until set or cleared.
 */
#include "toolpaths/pocket/solid_pocketing.h"

#include <map>

#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region_table.h"
#include "services/progress.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_levels.h"
#include "toolpaths/pocket/solid_profile_paths.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

SolidSectionHooks gSections;
std::map<int32_t, int32_t> gPhaseStatus;
int32_t gPhaseCalls = 0;

// Bits count from the most significant end of a byte: bit 0 is mask 0x80, bit 1 is 0x40 and bit 5
// is 0x04.
bool OptionBit(const trOpInfo& info, int bit) {
  return (info.get(OpInfoMill::ModBitsField(info)) & (0x80u >> bit)) != 0;
}

}  // namespace

// The table is copied whole, so a pointer left null in hooks also removes a builder installed
// earlier.
void SetSolidSectionHooks(const SolidSectionHooks& hooks) { gSections = hooks; }
const SolidSectionHooks& GetSolidSectionHooks() { return gSections; }

int32_t BuildSolidPartRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                           std::vector<double>& levels, std::vector<bool>& merge_bits) {
  if (gSections.solidPartRgns) return gSections.solidPartRgns(info, tool, part, extra, levels, merge_bits);
  // The part regions from the chosen part faces' profile paths, the stock faces' as the extra
  // regions; they give no merge bits.
  return PocketRegionsFromSolidPaths(info, tool, part, extra, levels);
}
int32_t BuildSolidStockRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                            std::vector<double>& levels, std::vector<bool>& merge_bits, int32_t* level_tool_flag) {
  // Without a hook no output is written, so level_tool_flag keeps the caller's value.
  return gSections.solidStockRgns
             ? gSections.solidStockRgns(info, tool, part, extra, levels, merge_bits, level_tool_flag)
             : kNoSectionBuilder;
}
int32_t Duz3SectionBody(int16_t process, CRgnContainer* part, std::vector<double>& levels,
                        std::vector<bool>& merge_bits) {
  return gSections.sectionBody ? gSections.sectionBody(process, part, levels, merge_bits) : kNoSectionBuilder;
}
int32_t BuildSectionRgns(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                         std::vector<double>& levels, std::vector<bool>& merge_bits) {
  return gSections.sectionRgns ? gSections.sectionRgns(info, tool, part, extra, levels, merge_bits)
                               : kNoSectionBuilder;
}
int32_t BuildStockRgnSet(int16_t process, const std::vector<double>& levels, CRgnContainer* stock) {
  return gSections.stockRgnSet ? gSections.stockRgnSet(process, levels, stock) : kNoSectionBuilder;
}

// The face tolerances are the run-wide path and gap tolerances the pass and link writers read.
void SetFaceTolerances(double t) {
  SetPathTolerance(t);
  SetGapTolerance(t);
}
void GetFaceTolerances(double* first, double* second) {
  if (first) *first = PathTolerance();
  if (second) *second = GapTolerance(1);
}

void RecordPhaseStatus(int32_t code, int32_t phase) {
  // A later code for the same phase replaces the earlier one while the counter still rises: two
  // records for phase 0 leave one entry and a count of 2.
  gPhaseStatus[phase] = code;
  ++gPhaseCalls;
}
// A phase without a record answers 0, the same value as a phase that succeeded.
int32_t GetPhaseStatus(int32_t phase) {
  const auto it = gPhaseStatus.find(phase);
  return it == gPhaseStatus.end() ? 0 : it->second;
}
int32_t PhaseStatusCalls() { return gPhaseCalls; }
void ClearPhaseStatus() {
  gPhaseStatus.clear();
  gPhaseCalls = 0;
}

// In mask terms the part option needs 0x84 and the stock option 0x44; with 0xC4 both hold and
// PocketFromSolids tries the part builder first.
bool IsSolidPartOption(const trOpInfo& info) { return OptionBit(info, 5) && OptionBit(info, 0); }
bool IsSolidStockOption(const trOpInfo& info) { return OptionBit(info, 5) && OptionBit(info, 1); }

bool IsSolidPocketable(int16_t process) {
  // The top bit is the sign of the int16_t number, so negative process numbers are refused before
  // any lookup.
  if ((uint16_t(process) & 0x8000u) != 0 || GetProcessStatus(process) == 0) return false;
  const int32_t tool = GetProcessTool(process);
  if (tool < 1 || GetToolType(tool) != 0) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  return GetMTlRad(tool) >= GetOpInfoTolerance(info) + xAccuracy;
}

bool CheckSolidPocketProcess(int16_t process) {
  if (!IsSolidPocketable(process)) {
    // 60266 does not fit in int16_t; the same 16 bits arrive as -5270.
    ReportSurfaceMachiningError(int16_t(kNotSolidPocketable));
    return false;
  }
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  const double cut = GetOpInfoTolerance(info);
  // A raised tolerance outlasts the pocketing run, because PocketFromSolids takes its saved copy
  // of the record after this check.
  if (info.get(OpInfoCommon::kTolerance) < cut) {
    info.set(OpInfoCommon::kTolerance, cut);
    SetProcessOpInfo(process, info);
  }
  return true;
}

void PocketFromSolids(int16_t process, trPassList& nodes, std::vector<int16_t>& operations) {
  operations.clear();
  if (!CheckSolidPocketProcess(process) || !IsToolpathCoreLoaded()) return;
  ProgressScope progress(1);

  trOpInfo working;
  GetProcessOpInfo(&working, process);
  const trOpInfo saved = working;
  const int32_t tool = GetProcessTool(process);
  working.set(OpInfoCommon::kTolerance, GetPartMachiningTol());
  // The field is read as a percentage of the tool diameter and overwritten with the converted
  // value, so this may run only once on a given copy.
  working.set(OpInfoPocket::kStepOver, PercentOfToolDia(tool, working.get(OpInfoPocket::kStepOver)));
  working.set(OpInfoCut::kWallMode, 0);
  working.set(OpInfoPocket::kNumCuts, uint16_t(1));
  working.set(OpInfoPocket::kDirectionFlag, uint8_t(GetProcessInfoSetting(process) != 0 ? 1 : 0));
  // The copy has to be stored because Duz3SectionBody, BuildStockRgnSet and PocketLevels receive
  // the process number and not this record.
  SetProcessOpInfo(process, working);
  SetFaceTolerances(working.get(OpInfoCommon::kTolerance));

  progress->push(0.5);
  ScratchSet part, extra, stock;
  std::vector<double> levels;
  std::vector<bool> merge_bits;
  int32_t level_tool = 0;
  int32_t c = -1;  // no builder has succeeded yet
  if (IsSolidPartOption(working)) {
    progress->push(0.5);
    c = BuildSolidPartRgns(working, tool, part.c, extra.c, levels, merge_bits);
    progress->pop();
    RecordPhaseStatus(c, 0);
  }
  // Here c is -1 when the part option is off and an error code when its builder failed; either way
  // the stock builder gets its turn.
  if (c != 0 && IsSolidStockOption(working)) {
    progress->push(0.5);
    // Regions left behind by a failed part builder would otherwise be pocketed together with the
    // stock builder's.
    if (!RgnContainerIsEmpty(part.c)) RgnContainerClear(part.c);
    c = BuildSolidStockRgns(working, tool, part.c, extra.c, levels, merge_bits, &level_tool);
    progress->pop();
    RecordPhaseStatus(c, 1);
  }
  // The last resort, taken when neither option is set or the chosen builders failed; its own code
  // replaces theirs and is the one reported.
  if (c != 0) {
    if (!RgnContainerIsEmpty(part.c)) RgnContainerClear(part.c);
    if (UsesDuz3Engine(working)) c = Duz3SectionBody(process, part.c, levels, merge_bits);
    else c = BuildSectionRgns(working, tool, part.c, extra.c, levels, merge_bits);
    // Only a successful stock builder may pass its flag on to PocketLevels.
    level_tool = 0;
  }
  // Merge bits from whichever builder ran switch the record to stock mode, which makes the next
  // step build the stock regions as well.
  if (!merge_bits.empty()) {
    working.set(OpInfoPocket::kFromStock, uint8_t(1));
    SetProcessOpInfo(process, working);
  }
  if (c == 0 && working.get(OpInfoPocket::kFromStock)) c = BuildStockRgnSet(process, levels, stock.c);
  progress->pop();

  if (IsOpCreationAborted() || c != 0) {
    ReportSurfaceMachiningError(int16_t(c));
  } else {
    progress->title(CUtString(GetSurfaceProgressTitle(1)));
    const int32_t result =
        PocketLevels(process, part.c, extra.c, level_tool, stock.c, levels, merge_bits, nodes, operations, 1);
    if (result != 0) ReportSurfaceMachiningError(int16_t(result));
  }
  // No return lies between the first store of the working copy and this line, so failed runs
  // restore the record too; a new early exit would have to do the same.
  SetProcessOpInfo(process, saved);
}

void GenerateSolidPocket(int16_t process, trPassList& list) {
  std::vector<int16_t> operations;
  PocketFromSolids(process, list, operations);
}
