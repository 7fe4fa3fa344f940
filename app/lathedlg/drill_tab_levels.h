#pragma once
// The linked level fields of a drilling tab: top, depth (absolute or relative), the diameter the
// tool cuts at the top, the depth of the full diameter, clearance, retract and the end-level
// choice. One show routine per field puts the edited process's value into its item; one change
// routine per editable field reads its items, updates the process record, stores it and
// refreshes the items that depend on it. The tab hands in its item numbers; the process is the
// dialogs' process (LatheDialogProcess).
#include <cstdint>

struct trOpInfo;

// The tab's items; -1 for an item the tab does not have.
struct DrillLevelItems {
  int16_t dialog = -1;  // window number
  int16_t depth = -1;
  int16_t tipDiameter = -1;
  int16_t fullDepth = -1;
  int16_t top = -1;
  int16_t clearance = -1;
  int16_t retract = -1;
  int16_t geometryTop = -1;
  int16_t holeTop = -1;
  int16_t kind2Level = -1;     // shown only while the kind-2 radio is on
  int16_t absClearance = -1;
  int16_t geometryTopSwitch = -1;
  int16_t topOffset = -1;
  int16_t tipDiameter2 = -1;   // second displays
  int16_t fullDepth2 = -1;
  int16_t geometryTop2 = -1;
  int16_t endLevelRadio[4] = {-1, -1, -1, -1};  // end-level kinds 0 to 3
  int16_t notKind2Item = -1;   // shown only while the kind-2 radio is off
};

// The peck tab (window 134) shows the peck step in item 15 and the count in item 18.
constexpr int16_t kPeckTabWindow = 134;
constexpr int16_t kPeckStepItem = 15;
constexpr int16_t kPeckCountItem = 18;
// UpdatePeckSteps on the record, shown in the peck tab when it is open.
void UpdatePeckTab(trOpInfo& info);

// Show routines.
void ShowClearance(const DrillLevelItems& items);
void ShowHoleTopClearance(const DrillLevelItems& items);
void ShowRetract(const DrillLevelItems& items);
void ShowKind2EndLevel(const DrillLevelItems& items);
void ShowGeometryTop(const DrillLevelItems& items);
void ShowTopOffset(const DrillLevelItems& items);
void ShowTop(const DrillLevelItems& items);
void ShowBottom(const DrillLevelItems& items);
void ShowRelativeDepth(const DrillLevelItems& items);
void ShowFullDiameterDepth(const DrillLevelItems& items);
void ShowTipDiameter(const DrillLevelItems& items);
// The radio of end-level kind 0 to 3, and which of the kind-2 level and the further item shows.
void ShowEndLevelKind(const DrillLevelItems& items, int32_t kind);

// Change routines.
void OnClearanceOffsetChanged(const DrillLevelItems& items);
void OnClearanceRelativeChanged(const DrillLevelItems& items);
void OnClearanceChanged(const DrillLevelItems& items);
void OnRetractChanged(const DrillLevelItems& items);
void OnKind2EndLevelChanged(const DrillLevelItems& items);
void OnEndLevelKindChanged(const DrillLevelItems& items, int32_t kind);
void OnTopChanged(const DrillLevelItems& items);
void OnDepthChanged(const DrillLevelItems& items);
void OnGeometryTopChanged(const DrillLevelItems& items);
void OnRelativeDepthChanged(const DrillLevelItems& items);
void OnDepthFormChanged(const DrillLevelItems& items);
void OnSelectionDepthChanged(const DrillLevelItems& items);
void OnFullDiameterDepthChanged(const DrillLevelItems& items);
void OnTipDiameterChanged(const DrillLevelItems& items);
