#pragma once
// Digitiser calibration (window 174, dialog 250): the tablet's device coordinates mapped onto
// part coordinates by an affine transform set up from three reference points, each digitised
// with the pen and its part coordinates typed in. The record and the transform are process-wide;
// the tablet input feeds the dialog with what it reads and maps its packets through the result.
#include <cstdint>

#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kDigitCalibDialog = 250, kDigitCalibWindow = 174;
constexpr int32_t kDigitCalibCommand = 113;  // of menu 16
enum : int16_t {
  kCalibFirstReadout = 22,  // 22 to 24: the captured device coordinates of points 1 to 3
  kCalibMouse = 25,
  kCalibDigitiser = 26,
};

struct CalibrationPoint {
  double x = 0, y = 0;               // typed part coordinates
  int32_t deviceX = -1, deviceY = -1;  // -1 until captured
};
struct CalibrationRecord {
  CalibrationPoint points[3];
  int32_t minX = -1, maxX = -1, minY = -1, maxY = -1;  // the tablet's axis ranges, -1 until set
  int16_t captured = 0;
};
// part X = a dx + b dy + c, part Y = d dx + e dy + f.
struct CalibrationTransform {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
};

CalibrationRecord& GetCalibrationRecord();
const CalibrationTransform& GetCalibrationTransform();
// On while the tablet is the input.
bool DigitiserMode();

// The transform that maps each captured device point exactly onto its typed coordinates. False,
// out untouched, when the three device points lie on one line (the determinant, exact in integer
// arithmetic, is 0).
bool SolveCalibration(const CalibrationRecord& rec, CalibrationTransform& out);

// What the tablet bridge provides: whether a tablet is present (the menu command and the tour
// need one) and switching the tablet input on or off. Unset: no tablet, nothing to switch.
struct TabletHooks {
  bool (*present)() = nullptr;
  void (*enableTablet)(int32_t on) = nullptr;
  double (*entryZ)() = nullptr;  // the point-entry fields' last Z; unset 0
};
void SetTabletHooks(const TabletHooks& hooks);
const TabletHooks& GetTabletHooks();
bool IsTabletPresent();
void SetTabletInput(int32_t on);

// Called by the tablet input: every packet, a pen press, and its context's axis ranges.
void CalibrationReadout(int32_t dx, int32_t dy);
void CalibrationCapture(int32_t dx, int32_t dy);
void SetTabletExtents(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);
void ResetTabletExtents();
// Three points captured, the dialog closed, and extents with minimum below maximum.
bool IsCalibrated();
TPt3d DigitiserToPart(int32_t dx, int32_t dy);

class CDigitCalib : public CDlog {
 public:
  CDigitCalib();
  ~CDigitCalib() override;
  void Drag(Point where) override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void ResetReadouts();
};

// The open dialog brought forward, else a new one shown.
void OpenDigitCalib();
