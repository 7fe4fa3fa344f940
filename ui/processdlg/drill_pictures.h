#pragma once
// The pictures of the drilling dialog: the diagram of the hole (item 98 of the main drilling
// tab), the hole-feature picture and the highlight of the focused height item (item 99). The
// main drilling tab and the drilling dialog's mill feature tab ask the same rules, each telling
// them through a DrillPictureSelector which of its items plays which role.
#include <cstdint>

struct DrillPictureSelector {
  // 0 top, 1 clearance, 2 depth, 3 bottom, 4 (carried), 5 linked bottom, 6 (carried),
  // 7 the linked radio, 8 (carried), 9 linked depth; -1 for an item the tab does not have.
  int16_t items[10];
  int32_t window;
  uint8_t flag;
};

// The selectors of the two tabs that show the pictures.
DrillPictureSelector MainDrillTabSelector();      // window 132
DrillPictureSelector DrillFeatureTabSelector();   // window 136

// What the hole feature tab tells the pictures: its picture flag and whether its hole data
// drives them. Unset members answer false.
struct DrillPictureHooks {
  bool (*holeTabPictureFlag)() = nullptr;
  bool (*holeTabHidesPictures)() = nullptr;
};
void SetDrillPictureHooks(const DrillPictureHooks& hooks);

// The tool's class for the pictures (0 pointed, 1 flat, 2 back bore, 3 to 5 the same on a lathe
// part whose work piece axis lies in the current operation CS's plane); flags A and B tell a
// pointed tool. A process without a mill tool is class 4.
int32_t GetDrillToolPictureClass(bool* flagA, bool* flagB);
int16_t GetDrillPictureID(const DrillPictureSelector& selector);
int16_t GetDrillHolePictureID(const DrillPictureSelector& selector);   // -1 none
int16_t GetDrillFocusPictureID(const DrillPictureSelector& selector);  // -1 none, 0 hidden
