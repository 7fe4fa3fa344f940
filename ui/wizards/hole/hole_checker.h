#pragma once
// What the hole wizard writes in its checker (window 199): switched-off and conflicting steps,
// missing angle data, missing geometry, stored angles no longer offered, the step summary and the
// notes; and the two angle lists behind the hole pages' chamfer-angle and tip-angle popups, each
// the angles of the part's tools in use and of the preferences' table, sorted ascending.
#include <cstdint>

class CWizHole;

int32_t ReportStepConflicts(CWizHole& hole);
int32_t ReportAngleLists(CWizHole& hole);
int32_t ReportNoGeometry();
// which 0 the chamfer angle, 1 the tip angle.
void ReportAngleNotInList(int32_t which, double value, bool first);
void ShowWizardNote(int32_t n);
void ShowStepSummary();

// The lists rebuilt from the tools and tables, and their entries appended to a popup item as
// "%g" texts ("[ 45 ]" and "[ 118 ]" for an empty list).
void RefillChamferAngleList();
void RefillTipAngleList();
void FillChamferAnglePopup(int16_t window, int16_t item);
void FillTipAnglePopup(int16_t window, int16_t item);
// Entry i; 45 (118) while the list is empty; past the count an alert and -1.
double ChamferAngleAt(int32_t i);
double TipAngleAt(int32_t i);
int32_t ChamferAngleCount();
int32_t TipAngleCount();
