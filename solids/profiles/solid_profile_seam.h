#pragma once
// What the geometry window asks of the solid profiler and its profile computation: the outline
// of the solids of a work piece in a CS (the section polygon of the stock), the profiler's
// state, mode, CS and palette entries, and the loops of its swept profile. The profiler fills
// the hooks when it starts; an empty hook gives the neutral answer: no profile, no loops, the
// profiler inactive.
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

struct SolidProfileHooks {
  // The closed outline (last point joins the first) of work piece wp's stock at a depth of CS
  // cs; the number of points (0: no section).
  int32_t (*computeProfile)(int32_t wp, int16_t cs, double depth, std::vector<TPt3d>* out) = nullptr;
  bool (*profilerActive)() = nullptr;
  int32_t (*profilerMode)() = nullptr;  // 1 to 4
  int16_t (*profilerCS)() = nullptr;
  // The palette entries the profiler asks for its outline and grid (-1: the defaults).
  int16_t (*profilerOutlineEntry)() = nullptr;
  int16_t (*profilerGridEntry)() = nullptr;
  // The loops of the swept profile for a CS and a tolerance (each the same number of points).
  void (*sweptProfile)(int16_t cs, double tolerance, std::vector<std::vector<TPt3d>>* loops) = nullptr;
};

void SetSolidProfileHooks(const SolidProfileHooks& hooks);
const SolidProfileHooks& GetSolidProfileHooks();

// The neutral-answer wrappers.
int32_t ComputeSolidProfile(int32_t wp, int16_t cs, double depth, std::vector<TPt3d>* out);
bool IsProfilerActive();
int32_t GetProfilerMode();
int16_t GetProfilerDisplayCS();  // the current CS while no profiler answers
int16_t GetProfilerOutlineEntry();
int16_t GetProfilerGridEntry();
void BuildSweptProfile(int16_t cs, double tolerance, std::vector<std::vector<TPt3d>>* loops);
