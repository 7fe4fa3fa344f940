#include "solids/build/rebuild.h"

#include <algorithm>

#include "solids/table/solid_table.h"

// The pass counter and the accessors live apart from the command, so that the solid table and
// the history, which every module of solids links, do not pull the command's windows in.
namespace {
int32_t gPass = 0;
bool gRebuilding = false;
}  // namespace

// ---- Accessors ------------------------------------------------------------------------------

void AddUse(int32_t solid) {
  if (solid == -1) return;
  if (SolidRec* r = GetSolidRecPtr(solid)) r->useCount = int16_t(r->useCount + 1);
}
void DropUse(int32_t solid) {
  if (solid == -1) return;
  if (SolidRec* r = GetSolidRecPtr(solid)) r->useCount = int16_t(r->useCount - 1);
}
int32_t SolidRevision(int32_t solid) {
  if (solid < 1) return -1;
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? r->revision : -1;
}

int32_t GetRebuildPass() { return gPass; }
bool IsRebuilding() { return gRebuilding; }
void RestoreRebuildPass() {
  for (int32_t i = 1; i <= SolidCount(); ++i)
    if (const SolidRec* r = GetSolidRecPtr(i)) gPass = std::max(gPass, int32_t(r->rebuildStamp));
}
void ResetRebuildState() {
  gPass = 0;
  gRebuilding = false;
}
void BeginRebuildPass() {
  gRebuilding = true;
  ++gPass;
}
void EndRebuildPass() { gRebuilding = false; }

bool NeedsRebuild(int32_t solid) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return false;
  const int32_t a = r->sourceRevision, b = r->secondRevision;
  if (a == -1 && b == -1) return false;
  const int32_t ra = SolidRevision(r->source);
  const int32_t rb = b == -1 ? b : SolidRevision(r->secondSource);
  if (r->rebuildStamp >= gPass) return false;
  r->rebuildStamp = gPass;
  return a != ra || b != rb;
}

