#pragma once
// Window 124 (dialog 15016): the body properties of one solid, the properties solid. The name
// and comment are stored as they are typed; the role radios change the solid's type; the facet
// tolerance has a slider over the part's facet accuracy range and applies with item 1; the mass
// properties are computed on request at the accuracy of slider 47 (kept for the run). Reopened
// for another solid, the window refreshes in place. The computations are body_properties.h's.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kBodyPropertiesDialog = 15016;

enum : int16_t {
  kPropsApplyTolerance = 1,
  kPropsName = 2,
  kPropsAreaLabel = 4,
  kPropsComment = 5,
  kPropsTolerance = 8,
  kPropsPicture = 11,
  kPropsToleranceSlider = 12,
  kPropsCS = 23,
  kPropsFamily = 25,
  kPropsTypePart = 27,
  kPropsTypeFixture = 28,
  kPropsTypeStock = 29,
  kPropsScale = 31,
  kPropsArea = 33,
  kPropsAreaBound = 35,
  kPropsAreaUnit = 36,
  kPropsVolumeLabel = 38,
  kPropsVolume = 39,
  kPropsVolumeBound = 41,
  kPropsVolumeUnit = 42,
  kPropsVolumeOnly = 43,
  kPropsAccuracyPercent = 44,
  kPropsCompute = 46,
  kPropsAccuracySlider = 47,
  kPropsMassTitle = 50,
  kPropsWorkpiece = 51,
  kPropsWorkpieceLabel = 52,
  kPropsTypeFixture2 = 53,
  kPropsTypeStock2 = 54,
  kPropsBodyId = 57,
  kPropsOpKind = 58,
};

class CBodyProperties : public CDlog {
 public:
  CBodyProperties();
  ~CBodyProperties() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
};

// Opens window 124 for the solid, or refreshes it there when it is open.
void ShowSolidProperties(int32_t solid);
// The open window, null when closed.
CBodyProperties* OpenBodyProperties();
// Closes window 124; the properties solid is let go.
void CloseSolidProperties();
void PropertiesItemHit(int16_t item, EventRecord& event);
// Items 13 and 14 show pictures 31500 and 31501; every other item none (-1).
int16_t PropertiesItemPicture(int16_t item);
// The thumbnail of item 11 in the tint of the solid's type.
void DrawPropertiesPicture();
// The mass properties at the kept accuracy into items 33, 35, 39 and 41; a failing evaluation
// leaves them as they were.
void ComputeMassProperties();
// The accuracy slider's kept position, 0.51 at start.
double PropertiesAccuracyPosition();
void SetPropertiesAccuracyPosition(double position);
// The solid type each role radio stands for (27 part, 29 stock, 28 fixture, 54 and 53 the second
// stock and fixture kinds); -1 for other items.
int32_t TypeOfRoleRadio(int16_t item);
int16_t RoleRadioOfType(int32_t type);
