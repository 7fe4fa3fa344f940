#pragma once
// The buttons that follow the selection: the list command palette's delete button (window 8),
// the transform pages (31 to 36, 220, 221), the CAM palette's two Do-It buttons (window 13) and
// the actions palette's posting button (item 7 of window 2), and the refresh that runs after
// every change of the geometry selection, including the step that lets a user attribute of the
// one selected feature choose the current coordinate system.
//
// What belongs to windows and lists that are not built yet comes through SelectionButtonHooks;
// an empty hook answers "not open" / "nothing" and its step is skipped.
#include <cstdint>
#include <string>
#include <vector>

// A user attribute of a feature (type 3 is the one a coordinate system can be chosen by) and a
// global attribute definition, as the attribute lists give them.
struct FeatureUserAttr {
  int32_t type = 0;
  std::string name;
  std::vector<uint8_t> value;  // 1, 2, 4 or 8 little-endian bytes for an integer
};
struct GlobalAttrDef {
  std::string name;
  std::u16string label;
};

// The process tabs the selection refreshes; each answers false when it is not open.
enum class ProcessTab : int32_t {
  kMainDrill,     // the drill main tab
  kHoleFeature,   // the drill process's feature tab
  kMillFeature,   // the mill feature tab (second feature tab of a drill process)
  kContourMain,   // the contour main tab
  kPocketMain,    // the pocket main tab
};

struct SelectionButtonHooks {
  bool (*refreshProcessTab)(ProcessTab tab) = nullptr;
  void (*updateProcDlogItems)() = nullptr;       // the process dialogs' items
  void (*updateSolidPaletteItem)() = nullptr;    // item 1 of the solid palette (window 114)
  // The features the current selection designates, as the feature-attribute display keeps them.
  std::vector<int32_t> (*selectedAttrFeatures)() = nullptr;
  std::vector<FeatureUserAttr> (*featureUserAttrs)(int32_t feature) = nullptr;
  std::vector<GlobalAttrDef> (*globalAttrs)(int32_t typeMask) = nullptr;
  // The synchronisation chart (window 201) with its object: whether it may delete now.
  bool (*syncChartCanDelete)() = nullptr;
  // Some selected solid carries the set flag in the current workgroup's solid group.
  bool (*selectedSolidFlagged)() = nullptr;
};
void SetSelectionButtonHooks(const SelectionButtonHooks& hooks);
const SelectionButtonHooks& GetSelectionButtonHooks();

void NotifySelectionChanged();
void UpdateSelectionPalettes();
void UpdateSelectionButtons(int16_t window);
void UpdateDeleteButton();
void UpdateCAMPaletteItems();
void UpdateDoItButton(int16_t item, bool needsOp);
void UpdatePostButton();
void ShowDoItIdle(int16_t window);
void ShowDoItBusy(int16_t window);
void UpdateProcessTabsFromSelection();
void SetCSFromFeatureAttribute();

// Fills the shell's seams with the refreshers above (the delete button of the window table, the
// selection refresh of the utility windows, the undo swap's refreshes by name) and the toolbox's
// in-dialog flag of the part flows, the operation services and the font dialog module. Wiring
// twice installs each link once.
void WireSelectionButtons();
