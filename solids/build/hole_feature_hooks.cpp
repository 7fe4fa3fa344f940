/*
 * Routes the solid operations' hole-feature calls through one table of function pointers shared by
 * the whole program. Each wrapper tests its own pointer at the moment of the call, so a partly
 * filled table works and a newly set one counts from the next call.
 */
#include "solids/build/hole_feature_hooks.h"

namespace {
// The member initializers make every pointer null, so calls made before SetHoleFeatureHooks
// already get the fallback answers.
HoleFeatureHooks gHooks;
}

// Replaces the table whole: a pointer left null in the argument drops the hook set earlier. To
// change one hook, start from a copy of GetHoleFeatureHooks().
void SetHoleFeatureHooks(const HoleFeatureHooks& hooks) { gHooks = hooks; }
const HoleFeatureHooks& GetHoleFeatureHooks() { return gHooks; }

void MarkHoleFaces(int32_t solid) {
  if (gHooks.markHoleFaces) gHooks.markHoleFaces(solid);
}
void ReattachHoleFeatures(int32_t solid, int32_t mode) {
  if (gHooks.reattachHoleFeatures) gHooks.reattachHoleFeatures(solid, mode);
}
void PreserveHoleFeatures(int32_t solid, int32_t on) {
  if (gHooks.preserveHoleFeatures) gHooks.preserveHoleFeatures(solid, on);
}
int32_t qv_HFReloadBoreInfo(int32_t which) {
  return gHooks.reloadBoreInfo ? gHooks.reloadBoreInfo(which) : 0;
}
int32_t qv_HFCheckPart(int32_t a, int32_t b, int32_t* counter1, int32_t* faults,
                       int32_t* counter2, char* message) {
  // The hook receives the output pointers as passed, null ones included; only the fallback below
  // tests them.
  if (gHooks.checkPart) return gHooks.checkPart(a, b, counter1, faults, counter2, message);
  if (counter1) *counter1 = 0;
  if (faults) *faults = 0;
  if (counter2) *counter2 = 0;
  if (message) message[0] = 0;
  return 0;
}
bool TransformEntityHoleFeature(const GeoRef& ref, const trMatrix& matrix, bool scaleSizes) {
  return gHooks.transformEntityHoleFeature && gHooks.transformEntityHoleFeature(ref, matrix, scaleSizes);
}
int32_t TransformSolidHoleFeaturesRaw(int32_t source, int32_t newSolid, const trMatrix& matrix,
                                      bool scaleSizes) {
  return gHooks.transformSolidHoleFeaturesRaw
             ? gHooks.transformSolidHoleFeaturesRaw(source, newSolid, matrix, scaleSizes)
             : 0;
}

int32_t DeleteSolidHoleFeatures(int32_t solid, int32_t a, int32_t b) {
  return gHooks.deleteSolidHoleFeatures ? gHooks.deleteSolidHoleFeatures(solid, a, b) : 0;
}

int32_t RemapHoleFeatureFaces(int32_t source, int32_t a, int32_t b) {
  return GetHoleFeatureHooks().remapHoleFeatureFaces ? GetHoleFeatureHooks().remapHoleFeatureFaces(source, a, b) : 0;
}
int32_t qv_SwapHoleFeatures(int32_t a, int32_t b) {
  return gHooks.swapHoleFeatures ? gHooks.swapHoleFeatures(a, b) : -1;
}
