#pragma once
// The QA log's dump of the open part's counts: the live solids and sheets of the solid table, feature sets, and per
// workgroup its points, lines, circles and curves; added to the QA log's totals.
#include <cstdint>

int32_t qv_Log_DumpGeomCounts();
