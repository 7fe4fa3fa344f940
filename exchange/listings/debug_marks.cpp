/*
 * Shows single toolpath elements or points on request, reaching the drawing code only through a
 * table of hooks. Both entry points run Prepare first, so window, pen and display CS are set
 * before anything is drawn.
 */
#include "exchange/listings/debug_marks.h"

#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"

namespace {

DebugMarkHooks gHooks;

void Prepare(int16_t cs, bool fullRedraw) {
  if (gHooks.setPortSlot) gHooks.setPortSlot(kDebugMarkWindowSlot);
  if (gHooks.resetPathPen) gHooks.resetPathPen();
  if (gHooks.setDisplayCS) gHooks.setDisplayCS(cs, 0);
  if (gHooks.repaintGeoWindow) {
    // The quick mark is made in both cases; a full redraw follows it and is finished before the
    // new element appears.
    gHooks.repaintGeoWindow(false);
    if (fullRedraw) gHooks.repaintGeoWindow(true);
  }
}

}  // namespace

void SetDebugMarkHooks(const DebugMarkHooks& hooks) { gHooks = hooks; }

void DebugDrawFeature(const trFeature& raw, bool fullRedraw) {
  Prepare(int16_t(GetCurCS()), fullRedraw);
  CFeature f;
  // The record alone: a custom-data pointer of the engine's must not be followed here.
  static_cast<trFeature&>(f) = raw;
  if (gHooks.drawPathFeature) gHooks.drawPathFeature(f, 0, 0);
}

void DebugMarkPoint(const TPt3d& p, bool fullRedraw) {
  Prepare(int16_t(GetCurOpCS()), fullRedraw);
  trPoint rec = PointRecordAt(p);
  CreatePoint(GetCurWG(), rec, false, true);
}
