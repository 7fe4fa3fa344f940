#pragma once
// The display-only height texts of the drilling dialog: the clearance, depth and selected-Z texts
// the main tab (window 132), the hole feature tab (133) and the mill feature tab (136) show for
// the current drilling process.
#include <cstdint>

// The hole feature tab takes its three texts through the dialog object of window 133.
class ProcHoleTabTexts {
 public:
  virtual ~ProcHoleTabTexts() = default;
  virtual void ShowClearanceText(const char* text) = 0;
  virtual void ShowDepthText(const char* text) = 0;
  virtual void ShowBottomText(const char* text) = 0;
};

// The clearance by its mode (the clearance plane 1 value, or the value of the feature attribute
// the heights block names), the main tab's depth (item 13) and the Z of the selected geometry.
void ShowDrillHeightTexts();
// The work piece's offset Z into item 13 of the main tab and the depth texts, then the Z of the
// selected geometry into item 107 (5 decimals in an inch part, 3 in a metric one).
void RecalcDrillDepth();
// The Z of the selected geometry (bottom side) plus the main tab's item 84.
double SelectedZPlus84();
// The Z of the work piece's part offset for the process's tool and CS; the plain offset until the
// machine tree poses it.
double WorkpieceOffsetZ(int32_t wp, int16_t process, int32_t tool, int16_t cs);
// The Z of the first selected point, circle or hole feature in the current operation CS; of a
// hole feature its bottom when bottom is set.
double SelectionZForTop(bool bottom);
