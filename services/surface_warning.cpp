#include "services/surface_warning.h"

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
  gPending = 0;
  gReporter(code);
}

void SetSurfaceWarningReporter(void (*report)(int16_t code)) { gReporter = report; }
