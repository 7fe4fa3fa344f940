// Feature sets for plug-ins: named groups of solid faces, solid edges and geometry kept by the
// user-attribute manager as feature attributes, with the plug-in's own data block. Thin entries
// over the manager's feature table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "document/part_io.h"
#include "geometry/workgroups.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "services/res_access.h"

namespace {

FeatureColorState& S() { return GetFeatureColorState(); }

constexpr int32_t kFaceSel = 1, kEdgeSel = 2, kGeoSel = 3;  // the manager's selectors (0 a whole body)

bool IsFeature(int32_t id) { return S().FindFeature(id, nullptr, nullptr, nullptr) == 0; }

int32_t Attach(int32_t id, int32_t selector, int32_t owner, int64_t entity) {
  if (!IsFeature(id)) return -1;
  return S().AddGeometryToFeature(id, selector, owner, entity);
}

}  // namespace

extern "C" {

int32_t qv_CreateFeature(const char* name, int32_t kind, const double* values, int32_t unused, int32_t* id) {
  (void)unused;
  if (!name || !id) return -1;
  return S().CreateFeature(name, kind, values, id);
}

// The first feature set, in table order, whose name equals the name without regard to case.
int32_t qv_GetFeatureID(const char* name, int32_t* id) {
  if (id) *id = -1;
  if (!name) return -1;
  FeatureRecord r;
  for (int32_t pos = 0; S().GetFeatureByPosition(pos, &r) == 0; ++pos) {
    char text[256] = {};
    if (UATR::GetFeatureComment(r.id, text) != 0) continue;
    if (strcasecmp(text, name) == 0) {
      if (id) *id = r.id;
      return 0;
    }
  }
  return -1;
}

int32_t qv_GetFeatureList(int32_t* ids) {
  FeatureRecord r;
  for (int32_t pos = 0; S().GetFeatureByPosition(pos, &r) == 0; ++pos)
    if (ids) ids[pos] = r.id;
  return 0;
}

int32_t qv_GetNumFeatures(int32_t* count) {
  unsigned n = 0;
  const int32_t r = UATR::GetNumFeatures(&n);
  if (count) *count = int32_t(n);
  return r;
}

int32_t qv_GetFeatureName(int32_t id, char* name) {
  if (!IsFeature(id)) return -1;
  char text[256] = {};
  UATR::GetFeatureComment(id, text);
  if (name) std::strcpy(name, text);
  return 0;
}

int32_t qv_AddFaceToFeature(int32_t id, int32_t solid, int64_t face) { return Attach(id, kFaceSel, solid, face); }
int32_t qv_AddEdgeToFeature(int32_t id, int32_t solid, int64_t edge) { return Attach(id, kEdgeSel, solid, edge); }
int32_t qv_AddGeoToFeature(int32_t id, int32_t unused, int32_t entity) {
  (void)unused;
  return Attach(id, kGeoSel, GetCurWG(), entity);
}
int32_t qv_AddFeatureToFace(int32_t id, int32_t solid, int64_t face) { return qv_AddFaceToFeature(id, solid, face); }
int32_t qv_AddFeatureToEdge(int32_t id, int32_t solid, int64_t edge) { return qv_AddEdgeToFeature(id, solid, edge); }
int32_t qv_AddFeatureToGeo(int32_t id, int32_t unused, int32_t entity) { return qv_AddGeoToFeature(id, unused, entity); }

// The second flag lets the selection take solids out of the stash, as the attribute manager's
// own selection by feature does.
int32_t qv_SetSelFeatureID(int32_t id, int32_t select, int32_t second) {
  UATR::AttrTable t;
  if (UATR::GetFeatureAttr(id, t) != 0) return -2;
  const bool on = (select & 0xff) != 0;
  if (UATR::SelectGeossFromAttrs(t, on, (second & 0xff) != 0, false, true) != 0) return -3;
  return 0;
}

int32_t qv_AddSelFeatureID(int32_t id) { return qv_SetSelFeatureID(id, 1, 0); }
int32_t qv_RemSelFeatureID(int32_t id) { return qv_SetSelFeatureID(id, 0, 0); }

int32_t qv_AddSelFeatureName(const char* name) {
  int32_t id = -1;
  if (qv_GetFeatureID(name, &id) != 0) return -1;
  return qv_AddSelFeatureID(id);
}

int32_t qv_GetNumSelFeatures(int32_t* count, int32_t flag) {
  if (count) *count = UATR::GetNumSelFeaturesEx(flag != 0);
  return 0;
}

int32_t qv_GetSelFeatureList(int32_t* ids, int32_t flag) {
  int32_t n = 0;
  if (!ids || qv_GetNumSelFeatures(&n, flag) != 0) return -1;
  UATR::GetSelectedFeatureIDs(ids, n, flag != 0);
  return 0;
}

// The attributes of geometry imported since are mapped by the attribute manager module, which
// the notice of reloaded attributes sets to work.
int32_t qv_MapImportAttributes(void) {
  if (rPart.open == 0 || refnums.docRefNum <= 0) return -1;
  S().NotifyAttrsReloaded(false);
  return 0;
}

int32_t qv_RecreateFeature(int32_t id) {
  const int32_t r = UATR::RecreateFeature(id);
  return r < 0 ? r : 0;
}

int32_t qv_GetFeatureExDataSize(int32_t id, int32_t* size) {
  if (size) *size = int32_t(S().GetExDataSize(id));
  return 0;
}

int32_t qv_GetFeatureExData(int32_t id, void* buffer) { return S().GetExData(id, buffer); }

// The block is the plug-in's, freed with free().
int32_t qv_GetFeatureExData2(int32_t id, int32_t* length, void** data) {
  if (!data) return -1;
  *data = nullptr;
  int64_t n = 0;
  uint8_t* copy = nullptr;
  const int32_t r = S().GetExDataAlloc(id, &n, &copy);
  if (r != 0) return r;
  if (length) *length = int32_t(n);
  if (copy && n > 0) {
    void* block = std::malloc(size_t(n));
    if (block) std::memcpy(block, copy, size_t(n));
    *data = block;
  }
  delete[] copy;
  return 0;
}

int32_t qv_SetFeatureExData(int32_t id, const void* data, int32_t length) { return S().SetExData(id, data, length); }

}  // extern "C"
