#pragma once
// The hole the hole wizard describes: its kind, sizes and machining steps with the tool of each,
// the one current hole the wizard pages read and write through the global accessors, the step
// sets each kind proposes, the completeness check and the 272-byte record in which a hole is
// saved with its process group. Lengths are in part units, angles in degrees; every comparison
// uses the tolerance 5e-5.
#include <cstddef>
#include <cstdint>

// ConeLength (half angle, d): the drilling geometry's own.
#include "toolpaths/holes/drill_tip_geometry.h"

constexpr double kHoleTol = 5e-5;
constexpr int32_t kHoleStepCount = 18;
constexpr int32_t kHoleRecordVersion = 3;
constexpr size_t kHoleRecordSize = 272;

enum HoleKind : int32_t {
  kNoHole = 0,
  kDrillHole = 1,
  kTapHole = 2,
  kReamHole = 3,
  kBoltHole = 4,
  kSpotFaceHole = 5,
  kBoreHole = 6,
  kBoreThruHole = 7,
  kBackBoreHole = 8,
};

enum HoleStep : int32_t {
  SpotStep = 0,
  DrillStep = 1,
  FinalDrillStep = 2,
  ChamferStep = 3,
  TapStep = 4,
  RoughReamStep = 5,
  ReamStep = 6,
  CounterboreStep = 7,
  RoughMillStep = 8,
  FinishMillStep = 9,
  RoughBoreStep = 10,
  CountersinkStep = 11,
  ChamferMillStep = 12,
  SemiBoreStep = 13,
  FinishBoreStep = 14,
  RoughBackBoreStep = 15,
  SemiBackBoreStep = 16,
  FinishBackBoreStep = 17,
};

// The saved hole ('phol'), little-endian: 0 version, 4 kind, 8 seven doubles, 64 the full-diameter
// flag, 68 eighteen step flags, 140 eighteen step tools (widened to 32 bits), 212 the kind's data.
// In a namespace of its own: the drilling engine has a hole record of its own under that name.
namespace HoleWiz {
struct HoleRecord {
  uint8_t bytes[kHoleRecordSize];
  int32_t version() const;
  int32_t kind() const;
};
static_assert(sizeof(HoleRecord) == kHoleRecordSize);
}  // namespace HoleWiz

// Record field helpers (little-endian at a byte offset).
int32_t HoleRecordInt(const HoleWiz::HoleRecord& r, size_t at);
void SetHoleRecordInt(HoleWiz::HoleRecord& r, size_t at, int32_t v);
double HoleRecordDouble(const HoleWiz::HoleRecord& r, size_t at);
void SetHoleRecordDouble(HoleWiz::HoleRecord& r, size_t at, double v);

class CWizHole {
 public:
  explicit CWizHole(int32_t kind);
  // No kind owns resources; the destructor lets a hole be deleted through its base.
  virtual ~CWizHole() = default;
  CWizHole(const CWizHole&) = delete;
  CWizHole& operator=(const CWizHole&) = delete;

  int32_t Kind() const { return kind_; }

  // Slots of the kinds' own data: the base alerts (wrong hole kind) and answers -1.0, -1 for the
  // 16-bit getter, 0 for other integers and null for the name.
  virtual char* GetSizeName(char* buffer);
  virtual double GetPitch();
  virtual int32_t GetRigidTap();
  virtual double GetSecondDiameter();
  virtual double GetSecondDepth();
  virtual int32_t GetHeadStyle();
  virtual int16_t GetBorePasses();
  virtual double GetBottomClearance();
  virtual double GetTipAngle();
  virtual double GetPreDrillLength();
  virtual double GetMajorDiameter();
  virtual void SetSizeName(const char* name);
  virtual void SetPitch(double v);
  virtual void SetRigidTap(int32_t v);
  virtual void SetSecondDiameter(double v);
  virtual void SetSecondDepth(double v);
  virtual void SetHeadStyle(int32_t v);
  virtual void SetBorePasses(int16_t v);
  virtual void SetBottomClearance(double v);
  virtual void SetTipAngle(double v);
  virtual void SetPreDrillLength(double v);
  virtual void SetMajorDiameter(double v);
  virtual void DefaultSteps();
  // The common part and the kind's data into the record, version 3.
  virtual void SaveRecord(HoleWiz::HoleRecord* record);
  // Refuses (false, nothing changed, the log says why) a record whose version is not 3 or whose
  // kind is not this hole's; otherwise reads it back and sets fromRecord.
  virtual bool LoadRecord(const HoleWiz::HoleRecord& record);
  // The number of missing-step messages written to the checker.
  virtual int32_t CheckSteps();

  int32_t fromRecord = 0;
  double diameter = -1.0;
  double depth = -1.0;
  double chamferSize = -1.0;
  double clearance = -1.0;
  double topZ = -1.0;
  double throughDepth = -1.0;
  double chamferAngle = -1.0;
  int32_t depthToFullDiameter = 1;
  int32_t stepWanted[kHoleStepCount] = {};
  int16_t stepTool[kHoleStepCount];

 protected:
  // The common part; the kinds add their data after calling these.
  void SaveCommon(HoleWiz::HoleRecord* record) const;
  bool LoadCommon(const HoleWiz::HoleRecord& record);
  void ClearSteps();

 private:
  int32_t kind_;
};

// A hole of the kind (1 to 8), null for any other number.
CWizHole* MakeWizHole(int32_t kind);

// ---- The current hole -----------------------------------------------------------------------
void SetHoleKind(int32_t kind);
int32_t GetHoleKind();
bool HaveHole();  // alerts when there is none
void DeleteHole();
CWizHole* CurrentWizHole();  // null when none (no alert)

double GetDiameter();
void SetDiameter(double v);
double GetDepth();
void SetDepth(double v);
double GetChamferSize();
void SetChamferSize(double v);
double GetClearance();
void SetClearance(double v);
double GetTopZ();
void SetTopZ(double v);
double GetChamferAngle();
void SetChamferAngle(double v);
void SetThroughDepth(double v);
// Kinds 4, 7 and 8: the stored through depth; others: top Z less the stock's bottom Z.
double GetThroughDepth();
int32_t GetDepthToFullDiameter();
void SetDepthToFullDiameter(int32_t flag);
int32_t IsFromRecord();
void SetFromRecord(int32_t flag);

char* GetSizeName(char* buffer);
double GetPitch();
int32_t GetRigidTap();
double GetSecondDiameter();
double GetSecondDepth();
int32_t GetHeadStyle();
int16_t GetBorePasses();
double GetBottomClearance();
double GetTipAngle();
double GetPreDrillLength();
double GetMajorDiameter();
void SetSizeName(const char* name);
void SetPitch(double v);
void SetRigidTap(int32_t v);
void SetSecondDiameter(double v);
void SetSecondDepth(double v);
void SetHeadStyle(int32_t v);
void SetBorePasses(int16_t v);
void SetBottomClearance(double v);
void SetTipAngle(double v);
void SetPreDrillLength(double v);
void SetMajorDiameter(double v);

int32_t GetStepWanted(int32_t step);
void SetStepWanted(int32_t step, int32_t flag);
int32_t GetStepTool(int32_t step);
void SetStepTool(int32_t step, int32_t tool);
void DefaultSteps();
int32_t CheckSteps();
// LoadRecord of the current hole; false when there is none or it refused the record.
bool LoadCurrentHole(const HoleWiz::HoleRecord& record);
// Step tools whose tool is no longer in use become -1.
void PurgeMissingStepTools();
// True unless the current hole is a back bore.
bool IsNotBackBore();

// ---- Derived values ----------------------------------------------------------------------------
// Each of a given hole, and without the hole of the current one (neutral values when none).
double DrillDiameter(CWizHole& h);
double DrillDepth(CWizHole& h);
double ThreadOrHoleDiameter(CWizHole& h);
double CounterboreDiameter(CWizHole& h);
double CounterboreDepth(CWizHole& h);
bool HasCounterbore(CWizHole& h);
bool UsesFullDiameterDepth(CWizHole& h);
double ChamferDepth(CWizHole& h, double angle, double tipDiameter);
void BoreStepSet(const CWizHole& h, int32_t* rough, int32_t* second, int32_t* finish);
double BoreAllowance(CWizHole& h, char which);
bool ChamferWanted(const CWizHole& h);
bool IsSmallHole(CWizHole& h);
bool CentreDrillCanChamfer(CWizHole& h);
bool SpotDrillCanChamfer(CWizHole& h);
double GetThroughDepth(CWizHole& h);

double DrillDiameter();
double DrillDepth();
double ThreadOrHoleDiameter();
double CounterboreDiameter();
double CounterboreDepth();
bool HasCounterbore();
bool UsesFullDiameterDepth();
double PointDepth(double depth, double d, double tipAngle);
double ChamferDepth(double angle, double tipDiameter);
void BoreStepSet(int32_t* rough, int32_t* second, int32_t* finish);
double HalfDifference(double a, double b);
double DepthLessPoint(double depth, double d, double tipAngle);
double OuterDiameter(double width, double d);
// 'A' to 'E': twice the preference of the hole's bore class.
double BoreAllowance(char which);

bool ChamferWanted();
bool IsSmallHole();
bool CentreDrillCanChamfer();
bool SpotDrillCanChamfer();

// Missing-step lines of the checker (window 199): a heading before the first, then the step's
// text; steps without a text add nothing.
void ReportMissingStep(int32_t step, bool first);
