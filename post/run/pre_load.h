#pragma once
// The pre-load of a posting run: before the post program runs, the operations the post cannot
// take are found and left out, the run is refused when nothing can be posted, every posted
// instance gets its post operation record, and the posting order marks the first and last
// operations of each flow, its tool and coolant changes and the work pieces' time order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"  // OpInstID
#include "services/key_value_file.h"

// 0 when the run's post definition can take the operation, else a reason code 1 to 9.
int32_t UnsupportedReason(int16_t op);
// False refuses the run. Reads "PostDebug.opt", fills the post operation records.
bool PreLoadClfile();
bool LoadPostOpRecords();
// Marks the order facts in the records of every flow, in posting order.
void PreProcessOpList();
// The creation of expanded drilling operations asks whether the post needs them.
bool ExpandDrillsForRLevel();
bool ExpandDrillsForUphill();

// One record per machine flow, in flow order.
struct FlowSummary {
  OpInstID firstOp{0, 1};
  OpInstID firstToolOp{0, 1};
  OpInstID lastOp{0, 1};
  OpInstID lastToolOp{0, 1};
  int16_t firstTool = 0;
  int16_t lastTool = 0;
};
const std::vector<FlowSummary>& FlowSummaries();

struct WPTimeEntry {
  double start = 0;
  OpInstID inst;
};
constexpr int32_t kWPTimeLists = 32;
// The instances of work piece wp (0 to 31) in time order.
const std::vector<WPTimeEntry>& WPTimeList(int32_t wp);
// The debug switches of "PostDebug.opt" in the program folder, read by the last pre-load.
const KeyValueFile& PostDebugOptions();
// The tool the pre-processing left current: (tool, turret group).
int16_t PreLoadCurrentTool();
// Forgets what the last pre-load found (flow summaries, time order, debug options), as before the
// first run.
void ClearPreLoadState();

// The coolant code an operation runs with: its custom "Coolant" value when present, else the
// coolant of its information record; for operation 0 or below the code the built-ins keep.
int32_t GetOpCoolantCode(int16_t op);
// The tool-change kind of an instance against the previous one in its flow: its lathe mode in
// that context (OpLatheModeInContext).
int32_t GetToolChangeKind(const OpInstID& inst, const OpInstID& prev);

// ---- Calls into subsystems not built yet (docs/pending.md) ----
// The operation-state test of the operation flow and the legacy geo-radius test of the built-ins.
bool OpStateTest(int16_t op);
bool OpHasLegacyGeoRad(int16_t op);
// Drill expansion of an operation: its source, its 1-based index and the source's count
// (-1 when the source is not expanded).
struct DrillExpansion {
  int16_t source = 0;
  int32_t index = 1;
  int32_t count = -1;
};
DrillExpansion DrillExpansionOf(int16_t op);
// The coolant code the built-ins keep.
int32_t BuiltinCoolantCode();
