/*
 * Passes the engine's requests on to the subsystems around it. Some go straight to the solid
 * support and the caches; the others look in one shared hook table and use a fixed fallback while
 * the entry is empty.
 */
#include "toolpaths/duz3/duz3_services.h"

#include <algorithm>
#include <functional>

#include "solids/selection/sel_code_cache.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/solidsupport/pass_links.h"

Duz3ServiceHooks& Duz3ServiceHooks::Get() {
  // Created on first use, so hooks can be installed during start-up whatever the order in which
  // files are initialised.
  static Duz3ServiceHooks h;
  return h;
}

bool HasNonSolidBody() {
  const CSolidList& l = GetSolidSelectList();
  for (int n = 0; n < l.Count(kSolidListAny); ++n)
    if (!IsSolidBody(l.NthSolid(n))) return true;
  return false;
}

void CollectFlatFaceZs(const std::vector<SolidBodyRef>& bodies, std::vector<double>& levels) {
  GetFlatFaceLevels(bodies, levels);
}

bool GetProcessGeoZs(int16_t process, std::vector<double>& levels) {
  // Emptied before the hook is looked up, so without a hook the caller gets false and no stale
  // levels.
  levels.clear();
  auto& h = Duz3ServiceHooks::Get();
  return h.processGeoLevels && h.processGeoLevels(process, levels);
}

void WriteBoundaryRegions(int16_t process, const std::vector<double>& levels, bool flag, CRgnContainer** a,
                          CRgnContainer** b) {
  auto& h = Duz3ServiceHooks::Get();
  if (h.processGeoRegions) h.processGeoRegions(process, levels, flag, a, b);
}

int32_t WriteSolidOutlines(int16_t process, const std::vector<double>& levels, CRgnContainer** set) {
  auto& h = Duz3ServiceHooks::Get();
  return h.solidOutlines ? h.solidOutlines(process, levels, set) : 0;
}

void SetSolidPassMode(int32_t flag) { SetShowPasses(flag); }

namespace {
bool gOffscreen = false;  // headless: there is no port, only the flag
}  // namespace

bool GeoOffscreen() {
  auto& h = Duz3ServiceHooks::Get();
  // Both port hooks must be installed together. Each is tested separately, so with only one of
  // them the flag read here would not be the one SetGeoOffscreen writes.
  return h.isGeoOffscreen ? h.isGeoOffscreen() : gOffscreen;
}

void SetGeoOffscreen(bool on) {
  auto& h = Duz3ServiceHooks::Get();
  if (h.useGeoOffscreen) h.useGeoOffscreen(on);
  else gOffscreen = on;
}

void BeginGeoWindowPortDraw(bool* saved, bool offscreen) {
  *saved = GeoOffscreen();
  // The old flag must be saved before this call overwrites it; the caller hands it back to
  // SetGeoOffscreen later.
  SetGeoOffscreen(offscreen);
}

void ClearSolidClassCaches() {
  ClearSelCodeCache();
  GetEdgeClassCache().clear();
}
