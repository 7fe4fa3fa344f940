#pragma once
// The small modeless dialogs that make coordinate systems from typed values: by origin
// (CCSOrigin, window 157, dialog 222), by a horizontal or vertical axis (CCSAxis, windows 158 and
// 161, dialogs 223 and 226), by three points or by a plane and an angle (CCSSet, window 159,
// dialog 224), and the CS creation preferences (CCSPrefs, window 160, dialog 225).
//
// Each keeps its last values as its defaults (the record layouts below, built-in values used
// while none is stored) and saves them when it closes. Typed coordinates are either in the XY CS
// of the current CS's work piece (the reference choice on) or in the current CS; the first are
// converted into the current CS before use. The geometry work goes through CSCreateCalls, which
// the program leaves at the geometry functions and tests replace to record the arguments.
#include "platform/vecmat.h"
#include "toolkit/dlog/cdlog.h"

#include <cstddef>
#include <cstdint>

enum : int16_t {
  kCSOriginWindow = 157,
  kCSHAxisWindow = 158,
  kCSSetWindow = 159,
  kCSPrefsDlogWindow = 160,
  kCSVAxisWindow = 161,
  kCSOriginDlog = 222,
  kCSHAxisDlog = 223,
  kCSSetDlog = 224,
  kCSPrefsDlog = 225,
  kCSVAxisDlog = 226,
};

// ---- Stored defaults --------------------------------------------------------------------------
#pragma pack(push, 1)
struct CSOriginDefaults {
  uint8_t workPiece = 1;  // the reference choice: on, coordinates of the work piece
  double x = 0, y = 0, z = 0;
  int16_t count = 1;
};
struct CSAxisDefaults {
  uint8_t angleMode = 1;
  double angle = 0;  // degrees
  double x1 = 0, y1 = 0;
  uint8_t reserved1[8] = {};
  double x2 = 1.0, y2 = 1.0;
  uint8_t reserved2[9] = {};
  int16_t count = 1;
};
struct CSSetDefaults {
  double p[3][3] = {{0, 0, 0}, {1.0, 1.0, 1.0}, {2.0, 2.0, 2.0}};
  int16_t count = 1;
  int16_t plane = 35;  // the plane radio, 35 to 40
  double a = 0, b = 0;  // the in-plane coordinates
  uint8_t negative = 1;
  double angle = 0;  // degrees
  uint8_t threePoints = 1;
  uint8_t workPiece = 1;
};
#pragma pack(pop)
static_assert(sizeof(CSOriginDefaults) == 27);
static_assert(sizeof(CSAxisDefaults) == 60 && offsetof(CSAxisDefaults, x2) == 33 &&
              offsetof(CSAxisDefaults, count) == 58);
static_assert(sizeof(CSSetDefaults) == 103 && offsetof(CSSetDefaults, plane) == 74 &&
              offsetof(CSSetDefaults, negative) == 92 && offsetof(CSSetDefaults, workPiece) == 102);

// ---- What the dialogs call --------------------------------------------------------------------
struct CSCreateCalls {
  void (*atOrigin)(const TPt3d& point, bool repeat, int32_t count) = nullptr;
  void (*fromAxis)(const TPt3d points[2], int32_t variant, bool option, bool repeat, int32_t count) = nullptr;
  void (*from3Points)(int32_t mode, const TPt3d points[3], bool option, bool repeat, int32_t count) = nullptr;
  void (*fromPlane)(const TPt3d& point, const TPt3d& normal, double degrees, bool repeat, int32_t count) = nullptr;
  void (*refreshGeoWindow)() = nullptr;
  void (*displayBarItem9On)() = nullptr;  // the display bar's CS item switched on when off
};
// The geometry's creation functions, the geometry window redrawn through the shell's hook and
// the display bar's item 9 through the curve tools' hooks.
CSCreateCalls DefaultCSCreateCalls();
void SetCSCreateCalls(const CSCreateCalls& calls);
const CSCreateCalls& GetCSCreateCalls();

// ---- The dialogs ------------------------------------------------------------------------------
class CCSOrigin : public CDlog {
 public:
  explicit CCSOrigin(bool repeat);
  ~CCSOrigin() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void Refresh() override;

 private:
  void UpdateEnables();
  void UpdateLabels();
  CSOriginDefaults values_;
};

class CCSAxis : public CDlog {
 public:
  // variant 0: the horizontal (X) axis, window 158; 1: the vertical (Y) axis, window 161.
  CCSAxis(int16_t variant, bool through, bool repeat);
  ~CCSAxis() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t Variant() const { return variant_; }

 private:
  void UpdateEnables();
  CSAxisDefaults values_;
  int16_t variant_;
};

class CCSSet : public CDlog {
 public:
  CCSSet(bool level, bool repeat);
  ~CCSSet() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  void Refresh() override;
  // A point picked in the geometry window for the in-plane fields (in the current CS): its two
  // in-plane coordinates into items 41 and 44, or into `onlyItem` alone when that is 41 or 44.
  void TakePickedPoint(const TPt3d& point, int16_t onlyItem);

 private:
  void UpdateEnables();
  void UpdatePointLabels();
  void UpdatePlane();
  CSSetDefaults values_;
};

class CCSPrefs : public CDlog {
 public:
  CCSPrefs();
  ~CCSPrefs() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;

 private:
  uint8_t prefs_[5] = {};
};

// Item 1 of the open dialog enabled or disabled; nothing when it is not open.
void CSOriginEnable(bool on);
void CSAxisEnable(bool on);  // both variants
void CSSetEnable(bool on);

// Open the dialog, or bring its open window forward.
void OpenCSOriginDialog(bool repeat);
void OpenCSAxisDialog(int16_t variant, bool through, bool repeat);
void OpenCSSetDialog(bool level, bool repeat);
void OpenCSPrefsDialog();
