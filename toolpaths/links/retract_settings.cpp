/*
 * Keeps one settings object in a function-local static, created on first use, and every setter,
 * getter and whole-state copy here works on that same object, so a change shows at once to later
 * reads.
 */
#include "toolpaths/links/retract_settings.h"

namespace {
RetractSettings& State() {
  static RetractSettings s;
  return s;
}
}  // namespace

void SetRetractMode(int mode) { State().mode = mode; }
int GetRetractMode() { return State().mode; }
void SetRetractHeights(double minimum, double increment) {
  State().minRetract = minimum;
  State().increment = increment;
}
double GetMinRetract() { return State().minRetract; }
double GetRetractIncrement() { return State().increment; }
void SetClearanceZ(double z) { State().clearance = z; }
double GetClearanceZ() { return State().clearance; }
RetractSettings GetRetractSettings() { return State(); }
void SetRetractSettings(const RetractSettings& s) { State() = s; }
