#pragma once
// A described hole turned into processes: one mill drilling process per wanted step that has a
// tool, numbered by step (a step without a tool leaves its number free), each filled with the
// step's cycle, heights, depths, dwell, pecks, circular-milling block and cutting data. The hole
// itself travels with the process group as its 'phol' record, so that loading the group brings
// the same hole back into the wizard.
#include <cstdint>

#include "ui/wizards/hole/wiz_hole.h"

struct trOpInfo;

// ---- The group's hole record ('phol', id = the current process group) ----------------------------
// Replaces the current group's record (nothing without a current group or part).
void WriteHoleRecord(const HoleWiz::HoleRecord& record);
void DeleteHoleRecord(int16_t group);
bool HasHoleRecord(int16_t group);
// The group's record copied out; false when it has none or it is not 272 bytes.
bool ReadHoleRecord(int16_t group, HoleWiz::HoleRecord* out);
// The current hole saved into the current group's record; nothing without a hole.
void SaveHoleToProcess();
// When the group has a record: the hole of its kind made current and the record loaded, the
// wizard reopened on page `page`.
void LoadHoleFromProcess(int16_t group, int16_t page);
// SetHoleKind (the record's kind) first, so that the record always meets a hole of its own kind.
void OpenWizardOnRecord(const HoleWiz::HoleRecord& record, int16_t page);

// ---- Step processes -----------------------------------------------------------------------------
// Every process of the list deleted and the new ones made, as one undo step.
void CreateStepProcesses(CWizHole& hole);
void CreateCurrentHoleProcesses();
// The step's fields of a drill record whose defaults are loaded (the new process is current).
void FillStepProcess(CWizHole& hole, int32_t step, trOpInfo& record);
void AdjustDrillDefaults(trOpInfo& record);
int32_t StepCycleType(CWizHole& hole, int32_t step);
int32_t PeckCycle(CWizHole& hole, int32_t step);
double StepTopZ(CWizHole& hole, int32_t step);
double StepDepth(CWizHole& hole, int32_t step);
double MillAllowance(CWizHole& hole, int32_t step);
// The tap-depth check, the tidy of the drill processes and the CAM palette's Do-It.
void FinishHoleWizard();

// ---- The plug-ins' automatic wizard ---------------------------------------------------------------
struct AutoWizOptions {
  int32_t automatic = 0;
  int32_t second = 0;
  int32_t third = 0;
  int32_t createTools = 0;
  int32_t chamferTool = 0;      // 1 to 5
  int32_t counterboreTool = 0;  // 11 to 13
  int32_t millTool = 0;         // 12 or 13
};
static_assert(sizeof(AutoWizOptions) == 28);
void SetAutoWizOptions(const AutoWizOptions& options);
AutoWizOptions GetAutoWizOptions();
// The hole of the record into the wizard at page, and with the automatic options both on its
// processes made and the Do-It pressed. -1 without an open part, else 0.
int32_t MakeWizardHole(const HoleWiz::HoleRecord& record, int16_t page, bool steps, bool changed);

// The plug-in entries' bodies: -1 for a null pointer or a record of another version.
int32_t SetAutoWizOptionsEntry(const int32_t* options);
int32_t GetAutoWizOptionsEntry(int32_t* options);
int32_t MakeHWHoleEntry(void* record, int32_t page, int32_t steps, int32_t changed);
