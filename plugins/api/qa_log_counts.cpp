#include "plugins/api/qa_log_counts.h"

#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "services/qa_log.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_tables.h"

#include <cstdio>

int32_t qv_Log_DumpGeomCounts() {
  QaLogGeomCounts dump;
  char text[256];
  // Every live solid of the current solid group counts once: a body with volume as a solid,
  // any other body as a sheet. Free, deleted and dormant slots name no solid.
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    if (!IsSolidLive(n)) continue;
    if (IsSolidBody(n))
      ++dump.solids;
    else
      ++dump.sheets;
  }
  std::snprintf(text, sizeof text, "  Solids: %ld;    Sheets: %ld;\n", long(dump.solids), long(dump.sheets));
  qv_Log_Append(text);
  // Feature sets come with the feature functions of the interface; hole features are the listed ones.
  std::snprintf(text, sizeof text, "  Features: %d;    Hole Features: %d;\n", 0, int(NumListedHoles()));
  qv_Log_Append(text);
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 0) continue;
    const long points = CountLivePoints(wg), lines = CountLiveLines(wg), circles = CountLiveCircles(wg),
               curves = CountLiveCurves(wg);
    const long sum = points + lines + circles + curves;
    std::snprintf(text, sizeof text, "  WG: %d = Points: %ld, Lines: %ld, Circles: %ld, Curves: %ld, Sub-Total: %ld\n",
                  int(wg), points, lines, circles, curves, sum);
    qv_Log_Append(text);
    if (sum > 0) ++dump.workgroups;
    dump.points += int32_t(points);
    dump.lines += int32_t(lines);
    dump.circles += int32_t(circles);
    dump.curves += int32_t(curves);
  }
  qv_Log_AddGeomTotals(dump);
  return 0;
}
