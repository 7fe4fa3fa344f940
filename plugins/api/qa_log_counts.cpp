#include "plugins/api/qa_log_counts.h"

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "plugins/api/qv_plugin.h"
#include "services/qa_log.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_tables.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr double kMassAccuracy = 0.9999;

// A body's two mass values in part units (centimetres in millimetre parts): area and volume of
// a body with volume, boundary length and area of a sheet; 0 and 0 for a body the modeller does
// not hold or cannot measure.
void MassOf(int32_t solid, bool withVolume, double* first, double* second) {
  *first = *second = 0;
  const CBiBody body(GetSolidBiId(solid));
  if (!body.is()) return;
  double area = 0, volume = 0, areaBound = 0, volumeBound = 0, length = 0, lengthBound = 0;
  if (body.mass_props(kMassAccuracy, &area, &volume, &areaBound, &volumeBound) != 0) area = volume = 0;
  if (!withVolume && body.boundary_length(kMassAccuracy, &length, &lengthBound) != 0) length = 0;
  const double f = ModellerFromFactor() * (PartUnitsInches() ? 1.0 : 0.1);
  if (withVolume) {
    *first = area * f * f;
    *second = volume * f * f * f;
  } else {
    *first = length * f;
    *second = area * f * f;
  }
}

}  // namespace

int32_t qv_Log_DumpGeomCounts() {
  QaLogGeomCounts dump;
  char text[256];
  // Every live solid of the current solid group has its line: a body with volume as a solid,
  // any other body as a sheet, each numbered within its kind. Free, deleted and dormant slots
  // name no solid.
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    if (!IsSolidLive(n)) continue;
    const bool withVolume = IsSolidBody(n);
    int32_t faces = 0, edges = 0;
    qv_GetSolNumFaces(n, &faces);
    qv_GetSolNumEdges(n, &edges);
    double first = 0, second = 0;
    MassOf(n, withVolume, &first, &second);
    if (withVolume) {
      ++dump.solids;
      std::snprintf(text, sizeof text, "  Solid: %" PRId32 ";    Faces: %d;    Edges: %d;    Area: %lf;    Vol: %lf;\n",
                    dump.solids, int(faces), int(edges), first, second);
    } else {
      ++dump.sheets;
      std::snprintf(text, sizeof text, "  Sheet: %" PRId32 ";    Faces: %d;    Edges: %d;    Periph: %lf;    Area: %lf;\n",
                    dump.sheets, int(faces), int(edges), first, second);
    }
    qv_Log_Append(text);
  }
  std::snprintf(text, sizeof text, "  Solids: %" PRId32 ";    Sheets: %" PRId32 ";\n", dump.solids, dump.sheets);
  qv_Log_Append(text);
  // The part's feature sets and its listed hole features.
  int32_t features = 0;
  qv_GetNumFeatures(&features);
  std::snprintf(text, sizeof text, "  Features: %d;    Hole Features: %d;\n", int(features), int(NumListedHoles()));
  qv_Log_Append(text);
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 0) continue;
    const int32_t points = int32_t(CountLivePoints(wg)), lines = int32_t(CountLiveLines(wg)),
                  circles = int32_t(CountLiveCircles(wg)), curves = int32_t(CountLiveCurves(wg));
    const int32_t sum = points + lines + circles + curves;
    std::snprintf(text, sizeof text,
                  "  WG: %d = Points: %" PRId32 ", Lines: %" PRId32 ", Circles: %" PRId32 ", Curves: %" PRId32
                  ", Sub-Total: %" PRId32 "\n",
                  int(wg), points, lines, circles, curves, sum);
    qv_Log_Append(text);
    if (sum > 0) ++dump.workgroups;
    dump.points += points;
    dump.lines += lines;
    dump.circles += circles;
    dump.curves += curves;
  }
  qv_Log_AddGeomTotals(dump);
  return 0;
}
