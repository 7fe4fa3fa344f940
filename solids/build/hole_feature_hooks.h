#pragma once
// What the solid operations reach of the hole features (subsystem 13, which comes later): the
// marks that let a hole feature follow its faces through a boolean, merge or simplify, the
// reload of the part's bore data and the hole-feature check. Every empty hook gives the
// neutral answer: nothing marked, nothing reattached, nothing to reload, a check with no fault.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"

struct HoleFeatureHooks {
  void (*markHoleFaces)(int32_t solid) = nullptr;
  // mode 1: the operation succeeded on this (result) solid; 2: it failed on this operand.
  void (*reattachHoleFeatures)(int32_t solid, int32_t mode) = nullptr;
  // 1 before a solid's body is replaced, 0 after.
  void (*preserveHoleFeatures)(int32_t solid, int32_t on) = nullptr;
  int32_t (*reloadBoreInfo)(int32_t which) = nullptr;
  // (1, 0, counter, fault count, counter, message): 0 on success.
  int32_t (*checkPart)(int32_t a, int32_t b, int32_t* counter1, int32_t* faults,
                       int32_t* counter2, char* message) = nullptr;
  // The hole feature built on a point or circle follows a transform of it (its axis and
  // reference points moved; with scaleSizes its diameters and depths scaled): true when there
  // was one.
  bool (*transformEntityHoleFeature)(const GeoRef& ref, const trMatrix& matrix, bool scaleSizes) = nullptr;
  // The hole features on a solid follow its transformed image: copies for newSolid when it is
  // another solid. The number of hole features moved or copied.
  int32_t (*transformSolidHoleFeaturesRaw)(int32_t source, int32_t newSolid, const trMatrix& matrix,
                                           bool scaleSizes) = nullptr;
  // The hole features recognised on a solid deleted before it is rebuilt; how many.
  int32_t (*deleteSolidHoleFeatures)(int32_t solid, int32_t a, int32_t b) = nullptr;
  // After a split: the hole features on the source's faces moved onto the pieces' faces; how many.
  int32_t (*remapHoleFeatureFaces)(int32_t source, int32_t a, int32_t b) = nullptr;
  // The two hole features' records exchanged whole: 0, or -1 for a bad number.
  int32_t (*swapHoleFeatures)(int32_t a, int32_t b) = nullptr;
};
void SetHoleFeatureHooks(const HoleFeatureHooks& hooks);
const HoleFeatureHooks& GetHoleFeatureHooks();

void MarkHoleFaces(int32_t solid);
void ReattachHoleFeatures(int32_t solid, int32_t mode);
void PreserveHoleFeatures(int32_t solid, int32_t on);
// which: -1 every solid, 0 the part. 0 on success.
int32_t qv_HFReloadBoreInfo(int32_t which);
// The message buffer holds 256 bytes. Without hole features: 0, no fault, an empty message.
int32_t qv_HFCheckPart(int32_t a, int32_t b, int32_t* counter1, int32_t* faults,
                       int32_t* counter2, char* message);
// Without hole features: none found (false, 0) and nothing changed.
bool TransformEntityHoleFeature(const GeoRef& ref, const trMatrix& matrix, bool scaleSizes);
int32_t TransformSolidHoleFeaturesRaw(int32_t source, int32_t newSolid, const trMatrix& matrix,
                                      bool scaleSizes);
// Without hole features: none deleted (0).
int32_t DeleteSolidHoleFeatures(int32_t solid, int32_t a, int32_t b);
// Without hole features: nothing moved (0).
int32_t RemapHoleFeatureFaces(int32_t source, int32_t a, int32_t b);
// Without hole features there is none to exchange: -1, nothing changed.
int32_t qv_SwapHoleFeatures(int32_t a, int32_t b);
