#pragma once
// The point-on-arc dialog (window 190, dialog 16200): a point on a circle of typed centre and
// radius, given by its angle or by its X or Y offset from the centre, the other two kept in step;
// two sign groups choose which of the two points a typed offset means. Create adds the point
// to the current workgroup.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kPointOnArcDialog = 16200, kPointOnArcWindow = 190;

// Defaults record: angle in degrees, radius, centre X, Y, Z.
struct PointOnArcDefaults {
  double angle = 45, radius = 1;
  double centre[3] = {0, 0, 0};
};
static_assert(sizeof(PointOnArcDefaults) == 40);

// The angle in degrees, 0 to 360, of the offset (x, y) from atan(|y| / |x|) placed in its
// quadrant; 90 for x = 0 (270 when y is negative).
double PointOnArcAngle(double x, double y);

class PTonArc : public CDlog {
 public:
  PTonArc();
  ~PTonArc() override;  // the values kept for the next one
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void Refresh() override;
  double OffsetX() const { return x_; }
  double OffsetY() const { return y_; }

 private:
  void FromAngle();
  void FromX(bool keyboard);
  void FromY(bool keyboard);
  void UpdateLabels();
  void CreatePoint();
  double x_ = 0, y_ = 0;
};

// The open dialog brought forward, else a new one shown.
void OpenPointOnArcDialog();
