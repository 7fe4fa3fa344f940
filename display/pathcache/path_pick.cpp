/*
 * Forwards points, features and operations to the one installed pick, which is not owned here;
 * with none installed the calls do nothing.
 */
#include "display/pathcache/path_pick.h"

namespace {
ToolpathPick* gPick = nullptr;
}

void SetToolpathPick(ToolpathPick* pick) { gPick = pick; }
bool IsPicking() { return gPick != nullptr; }
void PickTestPoint(const TPt3d& a, const TPt3d& b, bool segment) {
  if (gPick) gPick->TestPoint(a, b, segment);
}
void SetPickFeature(const CFeature& f) {
  if (gPick) gPick->SetFeature(f);
}
void SetPickOp(int16_t op) {
  if (gPick) gPick->SetOp(op);
}
bool PickSatisfied() { return gPick != nullptr && gPick->Satisfied(); }
