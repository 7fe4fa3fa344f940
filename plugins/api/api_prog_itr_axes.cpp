#include "plugins/api/api_prog_itr_axes.h"

#include "machine/progitr/prog_itr.h"
#include "machine/progitr/prog_itr_handlers.h"
#include "plugins/api/api_codes.h"

namespace {
// The iterator behind a plug-in's handle (a pointer to the iterator's pointer); null for none.
ProgItr* Iterator(void* handle) { return handle ? *static_cast<ProgItr**>(handle) : nullptr; }

int32_t AddRule(void* handle, const IncidentalRule& rule) {
  ProgItr* itr = Iterator(handle);
  if (!itr) return -1;
  return AddIncidentalRule(itr->get_impl(), rule) ? 0 : -2;
}
}  // namespace

int32_t qv_AddProgItrCustomAxis(void* itr, const char* name, int32_t, int32_t kind) {
  ProgItr* p = Iterator(itr);
  if (!p || !name) return -1;
  // A name already registered keeps its axis: not a failure for the plug-in.
  AddProgItrCustomAxis(*p, name, CustomAxisKindFromApi(kind), 0);
  return 0;
}

int32_t qv_AddProgItrCustomAxis2(void* itr, const char* name, int32_t, const qv_custom_axis_rec* rec) {
  ProgItr* p = Iterator(itr);
  if (!p || !name) return -1;
  if (!rec || rec->version != 1) return -2;
  AddProgItrCustomAxis(*p, name, CustomAxisKindFromApi(rec->kind), rec->flag != 0 ? 1 : 0);
  return 0;
}

int32_t qv_AddProgItrIncidentalCuttingRule(void* itr, int32_t tool, int32_t workPiece) {
  // The tool number travels as a 16-bit one.
  return AddRule(itr, IncidentalRule{6, int16_t(tool), 0, workPiece});
}

int32_t qv_AddProgItrIncidentalCuttingRule2(void* itr, int32_t turretGroup, int32_t toolPos, int32_t workPiece) {
  return AddRule(itr, IncidentalRule{5, turretGroup, toolPos, workPiece});
}
