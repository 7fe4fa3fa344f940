#pragma once
// The cam profile dialog (window 169, dialog 109): the profile of a plate cam built as part
// geometry. The radius rises (or falls) from a start radius to an end radius while the angle runs
// from a start angle to an end angle, by one of four motion laws; 121 points of the profile are
// fitted with a cubic spline, and a point entity is made at each end, the three connected and
// selected in the current workgroup.
#include <cstdint>

#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kCamDialog = 109, kCamWindow = 169;
constexpr int32_t kCamPoints = 121;

enum : int16_t {
  kCamBuild = 1,
  kCamLawFirst = 2,   // radios 2-5: constant velocity, simple harmonic, cycloidal, modified sine
  kCamLawLast = 5,
  kCamFrame = 6,
  kCamTolerance = 9,
  kCamStartRadius = 13,
  kCamEndRadius = 16,
  kCamStartAngle = 19,
  kCamEndAngle = 22,
  kCamDecreasing = 24,  // radios 24 and 25: the angle decreases / increases
  kCamIncreasing = 25,
};

#pragma pack(push, 1)
struct CamSettings {
  int16_t law = 0;        // 0 constant velocity, 1 simple harmonic, 2 cycloidal, 3 modified sine
  int16_t direction = 0;  // 0 the angle decreases from start to end, 1 it increases
  int32_t reserved = 0;
  double startRadius = 1.5;
  double endRadius = 1.7;
  double startAngle = 120;  // degrees
  double endAngle = 60;
  double tolerance = 0.001;
};
#pragma pack(pop)
static_assert(sizeof(CamSettings) == 48, "the stored record of window 169");

// The process-wide settings the dialog edits and the build reads.
CamSettings& GetCamSettings();

// The modified sine law at 120 equal steps, as the table has always held it.
void FillCamLawTable(double table[kCamPoints]);
// The end angle moved by whole turns so that it lies after the start in the direction's sense,
// at most one turn away (a start equal to the end gives a whole turn).
double NormaliseCamEndAngle(double start, double end, int16_t direction);
// The fraction of the rise at point j (0 .. 120) of a profile of that span.
double CamLawFraction(int16_t law, int32_t j, double span, const double table[kCamPoints]);
// The 121 profile points in the current CS for the settings and span.
void CamProfilePoints(const CamSettings& s, double span, const double table[kCamPoints],
                      TPt3d out[kCamPoints]);

// The curve and its two end points made, connected, drawn and selected. False when no curve
// could be fitted or stored (nothing is left behind).
bool CamProfile(double span, const double table[kCamPoints]);
// The whole build of the dialog's item 1: the end angle normalised and stored, one undo state,
// the profile, the geometry window invalidated.
bool BuildCam();

class CCam : public CDlog {
 public:
  CCam();
  ~CCam() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  virtual void LoadSettings();
};

// The open dialog brought forward, else a new one opened.
void OpenCamDialog();
