#pragma once
// The hole wizard's rules of thumb and its two tables of known angles. The record is the
// defaults of window 191 in the user's preferences file, one copy per unit system ('EngV' inch,
// 'MetV' metric, independent of each other); it has no copy in memory: every getter reads the
// file again, so a change made by the preferences dialog is seen at once. The angle tables are
// in memory while the program runs and are stored beside the record as 'chma' and 'tipa'.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int16_t kHoleWizardPrefsWindow = 191;  // eBoreInfoPrefW
constexpr int16_t kHoleWizardPrefsVersion = 3;
constexpr size_t kHoleWizardPrefsSize = 354;
constexpr size_t kHoleWizardPrefsV1Size = 330;
constexpr size_t kHoleWizardPrefsV2Size = 346;

// table 0 the chamfer angles, 1 the tip angles; see AngleTableAccess.
using AngleTableAccessProc = int32_t (*)(int32_t table, int32_t operation, double* value, int32_t index);

#pragma pack(push, 1)
struct HoleWizardPrefs {
  int16_t version;
  double chamferClearance;
  double maxDrillWithoutPilot;
  double pilotPercent;
  int16_t chamferDwellRevs;
  double smallHoleLimit;
  double spotDrillDiameter;
  double spotDepth;
  double tapValue;
  double spotFaceLimit;
  int16_t counterboreDwellRevs;
  double reamPreDrillPercent;
  double reamStockLeast;
  double reamStockMost;
  double boreClassLimit;
  double chamferMillClearance;
  double countersinkOversize;
  double boreThruClearance;
  double backBoreClearance;
  double borePreDrillPercent;
  double smallBoreAllowances[5];  // E, D, C, B, A
  double largeBoreAllowances[5];  // E, D, C, B, A
  double fineBoreShiftSmall;
  double fineBoreShiftLarge;
  double circleMillValue;
  double maxMillDiameter;
  double roughMillPercent;
  double roughMillToolPercent;
  double finishSplitLimit;
  double finishMillPercentA;
  double finishMillPercentC;
  double finishMillPercentB;
  int32_t finishMillDiffers;
  int32_t millingMode;
  double peckPercent;
  double peckAmount;
  int32_t peckKind;
  double chipBreakPercent;
  double peckRatio;
  // Set in memory every time the record is read; its stored bytes are zeros and never read back,
  // since an address means nothing to the next run.
  AngleTableAccessProc angleTableAccess;
};
#pragma pack(pop)
static_assert(sizeof(HoleWizardPrefs) == kHoleWizardPrefsSize);
static_assert(offsetof(HoleWizardPrefs, smallHoleLimit) == 28);
static_assert(offsetof(HoleWizardPrefs, smallBoreAllowances) == 142);
static_assert(offsetof(HoleWizardPrefs, fineBoreShiftSmall) == 222);
static_assert(offsetof(HoleWizardPrefs, peckRatio) == 338);
static_assert(offsetof(HoleWizardPrefs, angleTableAccess) == 346);

// The stored form: 354 bytes, little-endian, bytes 346 to 353 zero.
void EncodeHoleWizardPrefs(const HoleWizardPrefs& prefs, uint8_t out[kHoleWizardPrefsSize]);
// Reads the first `length` bytes of a stored record over *prefs (fields not wholly inside them
// keep their values); the pointer is never read.
void DecodeHoleWizardPrefs(const uint8_t* data, size_t length, HoleWizardPrefs* prefs);

// The inch defaults, or the metric ones (the inch lengths through RoundMetricDefault).
HoleWizardPrefs DefaultHoleWizardPrefs(bool metric);

// Inch to millimetres, rounded to a short decimal: times 25.4, then to the nearest integer above
// 0.99995, 1 decimal above 0.09995, 2 above 0.00995, 3 above 0.00095, 4 above 0.00005, 5 above
// -0.00004, otherwise unrounded. Stored back and returned.
double RoundMetricDefault(double& value);

// The record of the part's unit system: the defaults, the stored record over them (created from
// the defaults when missing, "Defaults.Eng" / "Defaults.Met"), angleTableAccess set. Without the
// preferences file the defaults (the file accessor alerts).
void GetHoleWizardPrefs(HoleWizardPrefs* out);
// Stores the record (the pointer as zeros) as the defaults of window 191 of the unit system.
void SaveHoleWizardPrefs(const HoleWizardPrefs& prefs);

// One getter per field, each reading the file again.
namespace HolePrefs {
double ChamferClearance();
double MaxDrillWithoutPilot();
double PilotPercent();
int32_t ChamferDwellRevs();
double SmallHoleLimit();
double SpotDrillDiameter();
double SpotDepth();
double TapValue();
double SpotFaceLimit();
int32_t CounterboreDwellRevs();
double ReamPreDrillPercent();
double ReamStockLeast();
double ReamStockMost();
double BoreClassLimit();
double ChamferMillClearance();
double CountersinkOversize();
double BoreThruClearance();
double BackBoreClearance();
double BorePreDrillPercent();
double SmallBoreAllowance(int32_t i);  // 0 E, 1 D, 2 C, 3 B, 4 A
double LargeBoreAllowance(int32_t i);
double FineBoreShiftSmall();
double FineBoreShiftLarge();
double CircleMillValue();
double MaxMillDiameter();
double RoughMillPercent();
double RoughMillToolPercent();
double FinishSplitLimit();
double FinishMillPercentA();
double FinishMillPercentC();
double FinishMillPercentB();
int32_t FinishMillDiffers();
int32_t MillingMode();
double PeckPercent();
double PeckAmount();
int32_t PeckKind();
double ChipBreakPercent();
double PeckRatio();
}  // namespace HolePrefs

// ---- Angle tables -----------------------------------------------------------------------------
int32_t ChamferAngleTableCount();
int32_t TipAngleTableCount();
double ChamferAngleTableEntry(int32_t i);  // 0 at or past the count
double TipAngleTableEntry(int32_t i);
// Reads 'chma' 0 ("Chamfer Angles", made with 45 when missing) and 'tipa' 0 ("Tip Angles", made
// with 118 and 180 when missing) of the preferences file into the tables.
void LoadAngleTables();
// Writes each table into its resource (count x 8 bytes); a missing resource is not written.
void SaveAngleTables();
// operation 0 count; 1 entry index into *value (-1 outside); 2 append *value unless present;
// 3 remove the entry equal to *value; 4 empty the table; 5 set the selected index; 6 the selected
// index; other 0. Values are equal only when exactly equal.
int32_t AngleTableAccess(int32_t table, int32_t operation, double* value, int32_t index);

// ---- Preferences dialog and start-up ---------------------------------------------------------
// False (with the wizard's alert) when the preferences file is not open.
bool PrefsFileOpenCk();
// The hole-data dialog: the record and the tables edited, then stored, and the hole page told.
void EditHoleWizardPrefs();
// Brings the stored records of versions 1 and 2 to version 3; removes records of a later version
// and records shorter than their version's size, so that the defaults apply.
void UpgradeHoleWizardPrefs();
