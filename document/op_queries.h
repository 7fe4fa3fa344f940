#pragma once
// Queries on information records: the one place where a field's meaning is tied to the machine
// type, the kind, selector fields and the part-wide defaults. They read a copy of a record
// (from GetOpInfo or a process) and never change it.
#include "document/op_info.h"

#include <cstdint>
#include <string>

// The part-wide values the queries read.
struct PartMachiningDefaults {
  bool inch = true;
  double tolerance1 = 0.001;  // first default tolerance
  double tolerance2 = 0.001;  // second default tolerance
  double tolerance3 = 0.001;  // default of the third tolerance value
  double kindParamA = 0.0;
  bool altAllowanceOption = false;
  bool autoClearanceOption = false;
};
// Through the query the part document installs; until then the part's units with the part
// machining tolerance for the three tolerances, the alternate-allowance option off and the
// automatic lathe clearance switch of the open part.
PartMachiningDefaults GetPartMachiningDefaults();
void SetPartMachiningDefaultsQuery(PartMachiningDefaults (*query)());

// The cut tolerance of the part machining preferences.
double GetPartMachiningTol();
// The spacing of points along an element of the operation when none is asked for: the spline
// tolerance (the double at 3320) for a SPLINE element of a mill surface operation when it is
// positive, otherwise the part's machining tolerance. An operation not in use gives the latter.
double OpDefaultSpacing(int16_t op, int32_t elementType);

constexpr double kSmallLength = 5e-05;

// "std.milldrill" ... "std.latheutility"; empty for machine type 2 or another kind.
std::string GetStdOpTypeName(const trOpInfo& info);
// Empty for machine type 2; else the custom type name, else the standard one.
std::string GetOpTypeName(const trOpInfo& info);
bool IsLUtilityInfo(const trOpInfo& info);
bool IsSpecialDrillCycle(int32_t cycle);
bool IsInfoSpecialDrill(const trOpInfo& info);
bool IsOpInfoDrillSpecial(const trOpInfo& info);
bool IsAutoClearanceInfo(const trOpInfo& info);
bool InfoUsesAutoClearance(const trOpInfo& info);
bool OpUsesAutoClearance(int16_t op);
// The part's lathe clearance distance (its automatic-clearance switch is autoClearanceOption).
double PartClearanceDistance();
// The record's byte that gives the operation clearance moves of its own.
bool HasOwnClearanceMoves(const trOpInfo& info);
double GetOpInfoTolerance(const trOpInfo& info);
bool IsOpInfoRapidIn(const trOpInfo& info);

// The tolerances and the check allowance of the faces a surfacing run keeps apart: the same
// values as trOpInfo::GetTol2 (stock), GetTol3 (fixture), GetTol4 (check) and GetKindParamB
// (check allowance, a surface record's double at 3260).
double GetOpInfoStockTol(const trOpInfo& info);
double GetOpInfoFixtureTol(const trOpInfo& info);
double GetOpInfoCheckTol(const trOpInfo& info);
double GetOpInfoCheckStock(const trOpInfo& info);
// A mill surface record of surface kind 0 (int32 at 425) with cut method 2 (3336) and cut
// pattern 1 (3344).
bool IsSurfacePatternMode(const trOpInfo& info);
// The output mode (int32 at 3300) of a mill surface record of surface kind 0 when the tool is a
// ball (radius and corner radius agree within the geometric tolerance) or there is no tool
// (number below 1 or no tool of that number); 0 otherwise.
int32_t GetOpOutputMode(const trOpInfo& info, int32_t tool);
// -1 / 0 when the record or the tool does not apply.
double GetRadiusLessStep(int32_t tool, const trOpInfo& info);
double GetDiameterStep(int32_t tool, const trOpInfo& info);
// Step lengths from the stored fractions: a mill tool's diameter times the fraction.
double ToolStepFromFraction(int32_t tool, double fraction);
double ToolStepFromValue(int32_t tool, double value);
// length / (2 x cutting radius) for a mill tool with a radius, else the length itself.
double ToolDiameterFraction(int32_t tool, double length);

// Record kinds the queries separate.
bool IsContourPocketInfo(const trOpInfo& info);  // mill, kind 1 or 2
bool IsSurfaceInfo(const trOpInfo& info);        // mill, kind 4
bool IsDrillInfo(const trOpInfo& info);          // mill, kind 0

// A standard drill (a mill drill without a special cycle, or a lathe drill) whose five-axis
// cycle type is a tapping cycle (2 or 3).
bool IsTapOp(int16_t op);
bool IsOpStdDrill(int16_t op);

// ---- Per-operation values read by the utility tools and the effective toolpath ----------------
// Alerting accessors ("<name>: Bad op status") answer their neutral value for a missing operation.
int32_t GetOpSpindleDir(int16_t op);   // 0
int32_t GetOpWorkpiece(int16_t op);    // 0 (no alert for op <= 0)
uint8_t GetOpToolSide(int16_t op);     // 2
int16_t GetOpEffectiveCS(int16_t op);  // the alternate CS when set, else the CS; 0, no alert
int32_t GetOpToolTG(int16_t op);       // turret group of the operation's tool, 0 without one
// A tap's pitch in the part's feed form (threads per inch become inch per thread); 0 unless the
// operation's tool is a mill tap.
double GetOpTapPitch(int16_t op);
double GetOpFeedRate(int16_t op);
double GetOpEntryFeedRate(int16_t op);
// Whether the record's compensation flag is on for a kind that can compensate.
bool InfoUsesCompensation(const trOpInfo& info);
bool OpUsesCompensation(int16_t op);  // "GetOpCRCOffset: Bad op status", false
inline bool OpUsesCRC(int16_t op) { return OpUsesCompensation(op); }

// A lathe utility operation (an existing lathe operation of kind 4).
bool IsLUtilityOp(int16_t op);
// The flow that runs an operation: a lathe utility operation's own flow when set, else the flow
// of its tool's turret group.
int32_t GetOpFlow(int16_t op);
// The operation's first error code is 0 or 9 (its custom type is gone, but the operation still
// runs). The codes are the machine's (InstallOpCheck sets the hook); without the hook every
// existing operation counts as valid.
bool ValidOp(int16_t op);
void SetFirstOpErrorHook(int32_t (*firstError)(int16_t op));
// The operation a key stands for; 0 for a key without operation. Operation keys are the
// operation numbers until operations carry keys of their own.
int16_t GetOpNumberFromKey(int16_t key);
// True when the operation's depth settings take its bottom Z. The pocket and contour depth
// settings are not read yet: false.
bool IsOpBottomDepth(int16_t op);

// The operation's number in the operation list and its sub-number there. The list shows the
// operations under their own numbers, 1 to 16000, and gives none a sub-number (0). Both are -1
// for a number the list cannot hold: above 16000 (a posting run's expanded operations) or
// below 1.
int32_t GetOpListNumber(int16_t op);
int32_t GetOpListSubNumber(int16_t op);
