#pragma once
// The extend-surface dialog (window 224): the listed one-face sheet grown until it reaches a
// point, fills a box of two corners, or fills its own box grown by a distance on every side;
// with no radio on, Apply untrims it in its stock instead. Coordinates are in part units in the
// current CS; the values are kept as the dialog's defaults after every Apply and at closing.
#include <cstdint>

#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kExtendSurfaceDialogId = 15098;
constexpr int16_t kExtendSurfaceSlot = 224;

enum : int16_t {
  kExtendToPoint = 1,
  kExtendToBox = 2,
  kExtendByDistance = 3,
  kExtendPointX = 5,
  kExtendCorner1X = 14,
  kExtendCorner2X = 24,
  kExtendUnit = 33,
  kExtendDistance = 34,
  kExtendApply = 36,
};

// The 84 bytes kept as the defaults: the mode (0 point, 1 box, 2 distance, 3 none), the point,
// the two corners and the distance.
#pragma pack(push, 1)
struct ExtendSurfDefaults {
  int32_t mode = 0;
  double point[3] = {0, 0, 0};
  double corner1[3] = {0, 0, 0};
  double corner2[3] = {0, 0, 0};
  double distance = 1;
};
#pragma pack(pop)
static_assert(sizeof(ExtendSurfDefaults) == 84);

class CExtendSurfDlog : public CDlog {
 public:
  CExtendSurfDlog();
  ~CExtendSurfDlog() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  // The axis names of the current CS on the coordinate fields, the unit on the distance.
  void UpdateAxisLabels();
  // The mode the radios give: 0 to 2, 3 with none on.
  int32_t Mode() const;
  // Each radio's group of fields enabled while it is on, the others off.
  void EnableItems();

 private:
  void Apply();
};

// The open dialog (the object of slot 224), null when it is closed.
CExtendSurfDlog* OpenExtendSurfDlog();
// Opens the dialog, or brings it to the front when it is open; false closes it.
void ToggleExtendSurfaceDialog(bool open);
// The dialog opened (or brought forward) showing a recorded extension: mode 0 the point a, mode 1
// the corners a and b, in part units.
void ShowExtendSurfaceValues(int32_t mode, const TPt3d& a, const TPt3d& b);
