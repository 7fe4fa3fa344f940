#pragma once
// The ellipse dialog (window 154, dialog 220): a full ellipse of typed centre and semi-axes added
// to the current workgroup as one curve, in the current CS. Opened and closed by the shapes
// tool of the geometry palette; its values are remembered per unit system.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kEllipseDialog = 220, kEllipseWindow = 154;
constexpr int32_t kEllipsePaletteTool = 4;  // the shapes function whose item opens it

// Defaults record: centre X, Y, Z, semi-axis X, semi-axis Y.
struct EllipseDefaults {
  double centre[3] = {0, 0, 0};
  double semiX = 1, semiY = 1;
};
static_assert(sizeof(EllipseDefaults) == 40);

class CEllipse : public CDlog {
 public:
  CEllipse();
  ~CEllipse() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void Refresh() override;
  // Builds the ellipse from the items and stores it (one undo state of kind 10).
  void CreateEllipse();

 private:
  void UpdateLabels();
};

// On: a new dialog made and shown (the open one brought forward); off: window 154 closed.
void ToggleEllipseDialog(bool on);
