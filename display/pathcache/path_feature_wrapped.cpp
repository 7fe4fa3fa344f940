/*
 * Sets the path pen, then draws a flow's feature flat or wrapped by its record's flag; a kind of 0
 * or below or a silent run leaves the pen untouched.
 */
#include "display/pathcache/path_feature_wrapped.h"

#include "display/geowindow/geo_entities.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "services/run_mode.h"

void DrawPathFeatureWrapped(const ProgItr::WrappedFeature& rec, int32_t type, int32_t kind) {
  if (kind <= 0 || qvi_GetSilent() != 0) return;
  if (!rec.wrapped) {
    DrawPathFeature(rec.feat, type, kind, false, 0);
    return;
  }
  SetPathPen(type, kind);
  const int16_t cs = GetDisplayCS();
  DrawWrappedFeature(rec.feat, false, 0, cs, cs, &rec.wrap_value);
}
