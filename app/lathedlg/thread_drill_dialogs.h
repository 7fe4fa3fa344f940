#pragma once
// The lathe threading (window 70) and drilling (window 71) process dialogs: their set-up, the
// item handlers that write the edited process's record, and the values derived from it (thread
// diameters, the pitch as threads per inch or millimetres, drill depths at the tip, at the full
// diameter or by the diameter at the top, dwell in seconds or revolutions).
#include <cstdint>

struct trOpInfo;

// Dispatches an item change by the edited process's lathe kind: 1 roughing, 2 threading,
// 3 drilling; other kinds change nothing.
void OnLatheProcessItem(int16_t item);
// Shows one item of the open lathe dialog from the record.
void RefreshLatheProcessItem(int16_t item);

void SetUpLatheThreadDialog();
// keepKind: the record's drill cycle kind stays; otherwise it follows the process tool.
void SetUpLatheDrillDialog(bool keepKind);
void OnLatheThreadItem(int16_t item);
void OnLatheDrillItem(int16_t item);

// Lead-in and lead-out distances become twice the pitch; runs at set-up while the reset flag
// is set.
void ResetThreadLeadDistances();
void SetThreadLeadResetFlag(bool on);
void SetThreadDirectionTitles();
void RegisterThreadSyncItems();

// Pitch (field 495, part units) from an entry, and the pitch shown as an entry.
void SetPitchFromEntry(bool tpi, bool inchPart, double value, trOpInfo& info);
double PitchForDisplay(bool tpi, bool inchPart, const trOpInfo& info);

// Items 38 (threads per inch) and 91 (millimetres) still show the values last shown (within
// 0.00005).
bool IsTPIEntryUnchanged();
bool IsMMEntryUnchanged();

// Thread radii (503, 511) and depth (519) from the thread type, nominal radius, side and pitch.
void RecomputeThreadDiameters(trOpInfo& info);

// The geometry of the process tool that the drill depths read (mill tool values, part units,
// angles in degrees).
struct DrillToolGeom {
  int32_t millType = 0;  // 7 center drill
  double cuttingRad = 0;
  double tipRad = 0;
  double tipAngle = 0;
  double shankRad = 0;
  double fluteLen = 0;
  double draftAngle = 0;
};
DrillToolGeom DrillToolGeomOf(int32_t tool);

double GetPilotPointLength(const DrillToolGeom& g);
// Signed by the drilling direction (field 113): +L for 3, -L for 4.
double GetDrillTipLength(const DrillToolGeom& g, const trOpInfo& info);
double GetFullDiameterDepth(const DrillToolGeom& g, const trOpInfo& info);
void SetDepthFromFullDiameter(const DrillToolGeom& g, double entry, trOpInfo& info);
bool IsCenterDrillPastPilot(const DrillToolGeom& g, const trOpInfo& info);
bool IsCenterDrillTopWide(const DrillToolGeom& g);
double GetTopDiameter(const DrillToolGeom& g, const trOpInfo& info);
void SetDepthFromTopDiameter(const DrillToolGeom& g, double diameter, trOpInfo& info);
// Items 14, 16 and 20 of window 71: the shown value differs from the record's, rounded to the
// display step, by more than 0.001 x the unit tolerance.
bool IsDrillItemValueChanged(int16_t item);
