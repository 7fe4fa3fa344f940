/*
 * Answers the replay's questions about operations, either from the operation's own record or
 * through function tables that other code installs. The tables and the scheduling procedure are
 * file-level variables shared by all iterators, and each setter replaces the whole table. A repeat
 * service that is not installed gives a neutral answer: one origin, one rotation or no position.
 */
#include "machine/progitr/replay_services.h"

#include <map>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "machine/progitr/prog_itr.h"

namespace {
OpRepeatServices gRepeat;
ScheduleFlowOpsProc gScheduleProc = nullptr;
}

void SetScheduleFlowOpsProc(ScheduleFlowOpsProc proc) { gScheduleProc = proc; }

namespace {
LatheTimeServices gLatheTime;
}
void SetLatheTimeServices(const LatheTimeServices& s) { gLatheTime = s; }
const LatheTimeServices& GetLatheTimeServices() { return gLatheTime; }

void ScheduleFlowOps(std::vector<ScheduleRecord>& records, double start, double value, double factor) {
  if (gScheduleProc) {
    gScheduleProc(records, start, value, factor);
    return;
  }
  // Counts the records met so far in each flow; a new key starts at 0, so the flows run side by
  // side. With start 10, records of flows 1, 1 and 2 get 10 to 11, 11 to 12 and 10 to 11. value
  // and factor play no part here.
  std::map<int32_t, int32_t> next;
  for (ScheduleRecord& r : records) {
    const int32_t k = next[r.flow]++;
    r.start = start + k;
    r.end = start + k + 1;
  }
}

int32_t OpZPassCount(int16_t op) {
  trOpInfo info;
  if (op < 1 || !GetOpInfo(&info, op)) return 1;
  // A record with 0 cuts still counts as one pass, the same answer as for an operation without a
  // record.
  return std::max(1, info.GetNumCuts(nullptr));
}

double OpZStep(int16_t op) {
  trOpInfo info;
  if (op < 1 || !GetOpInfo(&info, op)) return 0;
  return info.GetDepthPerCut();
}

double OpCylValue(int16_t op) {
  trOpInfo info;
  // The field read below belongs to mill records, so other machine types leave here with 0.
  if (op < 1 || !GetOpInfo(&info, op) || info.machineType() != 0) return 0;
  return info.get(OpInfoMill::kCylInterpValue);
}

void SetOpRepeatServices(const OpRepeatServices& s) { gRepeat = s; }
const OpRepeatServices& GetOpRepeatServices() { return gRepeat; }

namespace ReplaySvc {
int32_t GetOpOriginCount(int16_t op) {
  // An installed service that returns 0 or less is raised to 1, so callers can rely on at least
  // one repeat.
  return gRepeat.GetOpOriginCount ? std::max(1, gRepeat.GetOpOriginCount(op)) : 1;
}
bool GetOpOriginPos(int16_t op, int32_t index, TPt3d& out) {
  return gRepeat.GetOpOriginPos && gRepeat.GetOpOriginPos(op, index, out);
}
int32_t GetOpRotationCount(int16_t op) {
  return gRepeat.GetOpRotationCount ? std::max(1, gRepeat.GetOpRotationCount(op)) : 1;
}
void SetGuideBushHeights(ProgItr&) {}
void RecalcLatheClearances() { CallAutoCalcClearances(); }
void RefreshCSSAxes(FlowInfo&) {}
}  // namespace ReplaySvc

bool OpUsesRotaryPositioning(int16_t) { return false; }

bool OpControlsWPSpindle(int16_t op) {
  trOpInfo info;
  if (op < 1 || !GetOpInfo(&info, op)) return false;
  if (info.machineType() == 0) return true;
  // Tested before the general case, because a lathe utility decides by its own UseCSS parameter
  // and not by the common RPM field.
  if (IsLUtilityInfo(info)) return GetOpBoolParam(op, "UseCSS");
  return info.get(OpInfoCommon::kUseRPM) != 0;
}

bool OpUtilityAtHome(int16_t op) { return OpMovesToolHome(op); }

void ApplySavedEndState(ProgItr&) {}
void ApplyOpEndMoves(ProgItr&, FlowInfo&) {}
