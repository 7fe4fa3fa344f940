/*
 * Keeps one pending warning code until a reporter takes it, and turns machining error codes into
 * alerts from string list 146. The two paths share no state: ReportSurfaceMachiningError acts at
 * once, while a noted code waits for ReportSurfaceWarning.
 */
#include "services/surface_warning.h"

#include "services/alerts.h"
#include "services/run_mode.h"

namespace {
int16_t gPending = 0;
void (*gReporter)(int16_t) = nullptr;
}  // namespace

void NoteSurfaceWarning(int16_t code) {
  if (gPending == 0) gPending = code;
}

void ClearSurfaceWarning() { gPending = 0; }

int16_t PendingSurfaceWarning() { return gPending; }

void ReportSurfaceWarning() {
  if (gPending == 0 || !gReporter) return;
  const int16_t code = gPending;
  // Cleared before the call, so a code noted by the reporter itself stays pending for the next
  // report.
  gPending = 0;
  gReporter(code);
}

void SetSurfaceWarningReporter(void (*report)(int16_t code)) { gReporter = report; }

int16_t SurfaceErrorMessageItem(int16_t code) {
  struct Row {
    int16_t code, item;
  };
  // Codes -5262 and -5263 share item 9.
  static constexpr Row kItems[] = {
      {-5251, 1},  {-5252, 2},  {-5253, 3},  {-5254, 4},  {-5255, 5},  {-5257, 6},
      {-5258, 7},  {-5259, 8},  {-5260, 13}, {-5262, 9},  {-5263, 9},  {-5264, 15},
      {-5265, 16}, {-5267, 17}, {-5268, 18}, {-5269, 19}, {-5270, 20}, {-5273, 21},
      {-5274, 22}, {-5275, 23}, {-5278, 25}, {-5279, 26}, {-5280, 27}, {-5281, 28},
      {-5282, 29}, {-5283, 33}};
  for (const Row& r : kItems)
    if (r.code == code) return r.item;
  return 0;
}

int32_t ReportSurfaceMachiningError(int16_t code) {
  if (const int32_t silent = qvi_GetSilent()) return silent;
  const int16_t item = SurfaceErrorMessageItem(code);
  if (IsScript() || item == 0) return IsScript() ? 1 : 0;
  OK_Alert(int16_t(146), item);
  return 1;
}
