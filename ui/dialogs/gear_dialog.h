#pragma once
// The gear palette (window 168, dialog 108): the data of a spur gear with involute teeth, and one
// tooth drawn into the current workgroup as a connected chain centred on the origin with the
// tooth along +Y (flank, its mirror image, tip arc, root construction and the optional radii).
// The rotate command's stored values are set so that it copies the tooth round the gear.
#include <cstdint>

#include "geometry/georef.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kGearDialog = 108, kGearWindow = 168;
constexpr int16_t kGearTextList = 80;
constexpr int32_t kGearPaletteTool = 5;  // the shapes function whose item opens it

#pragma pack(push, 1)
struct GearRecord {
  int32_t mode = 0;          // 0 addendum and dedendum, 1 outside and root diameters
  uint8_t labelChoice = 0;   // item 44's label: 0 or 1
  int16_t segments = 30;     // of the involute
  int32_t standard = 0;      // radios 2 to 6 (4 custom)
  double pressureAngle = 14.5;
  double pitch = 4.0;        // diametral pitch P
  double pitchRadius = 1.5;
  double addendum = 0.25;    // as shown (mode 1: the outside diameter)
  double dedendum = 0.28925; // as shown (mode 1: the root diameter)
  double tipRadius = 0;
  double rootFillet = 0;
  double tolerance = 0.001;
  double thickness = 0.392669;  // circular tooth thickness at the pitch circle
};
#pragma pack(pop)
static_assert(sizeof(GearRecord) == 83);

// The standard values of item 23: addendum, dedendum and root fillet for the standard (0 to 4)
// and the mode; false (nothing given) when P is not above 0.
struct GearStandardValues {
  double addendum = 0, dedendum = 0, rootFillet = 0;
};
bool StandardGearValues(int32_t standard, int32_t mode, double pitch, GearStandardValues* out);
// The copies of the rotate command for an angular pitch h (degrees): N - 1 for N whole teeth.
int32_t GearCopies(double angularPitch);

// What a created tooth is made of (references into the current workgroup).
struct GearTooth {
  GeoRef rightFlank = kNoGeoRef, leftFlank = kNoGeoRef, tip = kNoGeoRef, rootArc = kNoGeoRef;
  GeoRef rightRadial = kNoGeoRef, leftRadial = kNoGeoRef;
  GeoRef chainStart = kNoGeoRef, chainEnd = kNoGeoRef;  // the right root point and its next copy
  double angularPitch = 0;
  int32_t copies = 0;
};
// Builds the tooth of the record into the current workgroup (one undo state of kind 10) and
// stores the rotate command's defaults. Bad values beep or alert and make nothing (false).
bool CreateGearTooth(const GearRecord& rec, GearTooth* out);

class CGear : public CDlog {
 public:
  CGear();
  ~CGear() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  virtual void LoadDefaults();
  const GearRecord& Record() const { return rec_; }

 private:
  void UpdateLabels();
  void PitchChanged();
  void ShowRadial();
  void ApplyStandardAngle();
  GearRecord rec_;
};

// The palette's item: closes window 168 when open, else makes the palette.
void ToggleGearDialog();
