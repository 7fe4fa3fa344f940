/*
 * Holds the construction settings in file-level variables behind plain getters and setters that do
 * not check the values given. The palette item doubles as the running command while no query is
 * installed, so setting it also steers grid snapping.
 */
#include "geometry/geo_helpers.h"

#include <cmath>

namespace {

double gConstructionZ = 0;
double gGridSpacing = 0.1;
int (*gCommandQuery)() = nullptr;

constexpr int kPaletteResting = 40;
int16_t gPaletteItem = kPaletteResting;
void (*gInvalidatePaletteItem)(int16_t) = nullptr;

}  // namespace

double GetConstructionZ() { return gConstructionZ; }
void SetConstructionZ(double z) { gConstructionZ = z; }
double GetGridSpacing() { return gGridSpacing; }
void SetGridSpacing(double step) { gGridSpacing = step; }

void SetConstructionCommandQuery(int (*query)()) { gCommandQuery = query; }

int16_t GetConstructionPaletteItem() { return gPaletteItem; }

int16_t SetConstructionPaletteItem(int16_t item) {
  const int16_t old = gPaletteItem;
  gPaletteItem = item;
  if (gInvalidatePaletteItem) {
    gInvalidatePaletteItem(old);
    // Going from item 40 to 3 invalidates 40 and then 3; setting 3 again invalidates it just once.
    if (item != old) gInvalidatePaletteItem(item);
  }
  return old;
}

void SetConstructionPaletteInvalidator(void (*invalidateItem)(int16_t item)) {
  gInvalidatePaletteItem = invalidateItem;
}

bool IsGridSnapCommand() {
  const int command = gCommandQuery ? gCommandQuery() : gPaletteItem;
  return command == 3 || command == 15;
}

double LineAngleXY(const trLineGeo& line) { return VecAngleDeg(line.end - line.start, 0); }

double LineLengthXY(const trLineGeo& line) {
  // z plays no part: a segment from (0,0,0) to (3,4,12) has length 5.
  return std::hypot(line.end.x - line.start.x, line.end.y - line.start.y);
}
