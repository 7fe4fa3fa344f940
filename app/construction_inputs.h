#pragma once
// What the constructions read from the prompt window (11) and the construction windows 27, 28,
// 45, 97 and 98: item values and texts through the dialog toolkit, the coordinate rows of the
// prompt as typed points, the text selection of its fields.
#include "geometry/constructions/construction_io.h"

class ToolkitConstructionInputs : public ConstructionInputs {
 public:
  bool IsWindowOpen(int16_t window) override;
  double GetItemReal(int16_t window, int16_t item) override;
  std::string GetItemText(int16_t window, int16_t item) override;
  // Input 4, 6 or 8 is typed while its box is ticked: the point of the coordinate row that the
  // rows' layout (ui/dialogs/coord_rows.h) gives it.
  bool HasPanelPoint(int16_t field) override;
  bool GetPanelPoint(int16_t field, TPt3d& out) override;
  void SelectFieldText(int16_t item) override;
  int16_t CurrentField() override;
};

// The entry Z: the Z a point entry of the prompt passed on last (0 until one has).
double GetEntryZ();
void SetEntryZ(double z);

void InstallToolkitConstructionInputs();
