/*
 * Keeps one shared set of profiler callbacks and sends each query through its own pointer, so a
 * partly filled set works. Result lists are emptied before the pointer is tested, so no old points
 * survive an unanswered query.
 */
#include "solids/profiles/solid_profile_seam.h"

#include "geometry/coord_systems.h"

namespace {
SolidProfileHooks gHooks;
}

// Replaces the whole set; to change one hook, start from a copy of the current one.
void SetSolidProfileHooks(const SolidProfileHooks& hooks) { gHooks = hooks; }
const SolidProfileHooks& GetSolidProfileHooks() { return gHooks; }

int32_t ComputeSolidProfile(int32_t wp, int16_t cs, double depth, std::vector<TPt3d>* out) {
  if (out) out->clear();
  if (!gHooks.computeProfile || !out) return 0;
  return gHooks.computeProfile(wp, cs, depth, out);
}

bool IsProfilerActive() { return gHooks.profilerActive && gHooks.profilerActive(); }
int32_t GetProfilerMode() { return gHooks.profilerMode ? gHooks.profilerMode() : 1; }
int16_t GetProfilerDisplayCS() { return gHooks.profilerCS ? gHooks.profilerCS() : GetCurCS(); }
int16_t GetProfilerOutlineEntry() { return gHooks.profilerOutlineEntry ? gHooks.profilerOutlineEntry() : -1; }
int16_t GetProfilerGridEntry() { return gHooks.profilerGridEntry ? gHooks.profilerGridEntry() : -1; }

void BuildSweptProfile(int16_t cs, double tolerance, std::vector<std::vector<TPt3d>>* loops) {
  if (loops) loops->clear();
  if (gHooks.sweptProfile && loops) gHooks.sweptProfile(cs, tolerance, loops);
}
