/*
 * Answers whether the selection holds a faceted body by asking the installed hooks, and answers
 * false while either is null.
 */
#include "document/opcreate/solid_bodies.h"

namespace {
SolidBodyHooks gHooks;
}  // namespace

void SetSolidBodyHooks(const SolidBodyHooks& hooks) { gHooks = hooks; }
const SolidBodyHooks& GetSolidBodyHooks() { return gHooks; }

bool AnySelectedFacetBody(bool flag) {
  if (!gHooks.selectionBodies || !gHooks.isFacetBody) return false;
  std::vector<SolidSelectionBody> bodies;
  gHooks.selectionBodies(bodies);
  for (const SolidSelectionBody& b : bodies) {
    // A body with both kinds counts only with flag.
    const bool looked = flag ? b.hasKind0 : (b.hasKind2 && !b.hasKind0);
    if (looked && gHooks.isFacetBody(b.solid)) return true;
  }
  return false;
}
