#pragma once
// What the replay asks of neighbouring subsystems that are not built yet, and the small
// operation queries it reads. Each neutral answer is listed in docs/pending.md.
#include <cstdint>
#include <vector>

#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class ProgItr;
struct FlowInfo;

// A record of the operation timing: kind 0 an operation, 2 the link into it from prev.
struct ScheduleRecord {
  int32_t kind = 0;
  int32_t flow = 0;
  int16_t prev = 0;
  int16_t op = 0;
  double start = 0;
  double end = 0;
};
// Times the records of all flows against each other with the procedure installed at start-up
// (the operations' sync points honoured); without one, record k of a flow runs from start + k to
// start + k + 1.
void ScheduleFlowOps(std::vector<ScheduleRecord>& records, double start, double value, double factor);
using ScheduleFlowOpsProc = void (*)(std::vector<ScheduleRecord>& records, double start, double value,
                                     double factor);
void SetScheduleFlowOpsProc(ScheduleFlowOpsProc proc);

// Times and spindle revolutions of lathe moves, installed at start-up by the lathe toolpaths.
// Moves lie in the turning plane (X axial, Y the radius); speeds are revolutions per minute,
// surface speeds feet (inch part) or metres (metric part) per minute, feeds per revolution in
// part units, times minutes. Without them: no time, no revolutions, no fraction found.
struct LatheTimeServices {
  // A cutting move at constant surface speed: its time.
  double (*CSSTime)(const CFeature& move, double maxRPM, double feedPerRev, double surfaceSpeed) = nullptr;
  // The fraction of the move after which its time reaches time (true when it does inside the
  // move); used is the time the fraction takes.
  bool (*CSSParamAtTime)(double time, double& param, double& used, const CFeature& move, double maxRPM,
                         double feedPerRev, double surfaceSpeed) = nullptr;
  // A rapid of flow f: its time through the flow's machine axes, the work piece's revolutions
  // during it at constant surface speed, and the fraction after which it has turned revs.
  double (*RapidTime)(const CFeature& move, ProgItr& itr, FlowInfo& f) = nullptr;
  double (*CSSRevs)(const CFeature& move, ProgItr& itr, FlowInfo& f, double maxRPM, double surfaceSpeed) = nullptr;
  bool (*TimeForRevs)(double revs, double& param, double& used, const CFeature& move, ProgItr& itr, FlowInfo& f,
                      double maxRPM, double surfaceSpeed) = nullptr;
};
void SetLatheTimeServices(const LatheTimeServices& s);
const LatheTimeServices& GetLatheTimeServices();

// What a custom operation's path callback (event 2) receives: the simulation state and an
// empty path slot it may fill.
struct CustomOpPathRecord {
  void* sim_state = nullptr;
  CPath path;
};

// Repeats of a milling operation: depth cuts from its record; origins and rotations from the
// pattern services (one origin at no offset and one rotation until those land).
int32_t OpZPassCount(int16_t op);
double OpZStep(int16_t op);
double OpCylValue(int16_t op);

struct OpRepeatServices {
  int32_t (*GetOpOriginCount)(int16_t op) = nullptr;                 // 1
  bool (*GetOpOriginPos)(int16_t op, int32_t index, TPt3d& out) = nullptr;  // false: no position
  int32_t (*GetOpRotationCount)(int16_t op) = nullptr;               // 1
};
void SetOpRepeatServices(const OpRepeatServices& s);
const OpRepeatServices& GetOpRepeatServices();

namespace ReplaySvc {
int32_t GetOpOriginCount(int16_t op);
bool GetOpOriginPos(int16_t op, int32_t index, TPt3d& out);
int32_t GetOpRotationCount(int16_t op);
// The guide-bushing heights of Swiss-type work pieces, from the work-piece table.
void SetGuideBushHeights(ProgItr& itr);
// Brings the automatic lathe clearances up to date (through the operation services' slot).
void RecalcLatheClearances();
// The constant-surface-speed axis block: nothing yet.
void RefreshCSSAxes(FlowInfo& f);
}  // namespace ReplaySvc

// Operation queries of the iterator's neighbours not built yet.
bool OpUsesRotaryPositioning(int16_t op);  // false
bool OpControlsWPSpindle(int16_t op);      // every mill operation; a lathe operation with RPM
bool OpUtilityAtHome(int16_t op);          // the utility tool moves home ("MovesTool" and "AtHome")

// The saved end state and the operation end moves of the look-ahead: nothing is applied yet.
void ApplySavedEndState(ProgItr& itr);
void ApplyOpEndMoves(ProgItr& itr, FlowInfo& f);
