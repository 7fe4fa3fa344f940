/*
 * Connects the coordinate-system layer to the document: its preference bytes come from the custom
 * settings, its answers about operations from the operation getters. Installing starts from the
 * hooks already in place, so those not assigned here survive.
 */
#include "document/cs_service_wiring.h"

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/defaults_store.h"
#include "geometry/coord_systems.h"

#include <cstring>
#include <vector>

namespace {
constexpr const char* kCSPrefsKey = "CSPrefs";
constexpr int32_t kMaxOp = 16000;

bool OpInRange(int32_t op) { return op >= 1 && op <= kMaxOp; }
}  // namespace

void GetCSPrefsRecord(uint8_t out[5]) {
  std::memset(out, 0, 5);
  std::vector<uint8_t> bytes;
  if (GetCustomSetting(kCSPrefsKey, bytes) && bytes.size() >= 5) std::memcpy(out, bytes.data(), 5);
}

void SetCSPrefsRecord(const uint8_t in[5]) { PutCustomSetting(kCSPrefsKey, in, 5); }

void InstallDocumentCSHooks() {
  CSServiceHooks h = GetCSServiceHooks();
  h.getCSPrefs = GetCSPrefsRecord;
  // The range is tested on the full 32-bit number before narrowing; 65537 cast to int16_t would
  // otherwise ask about operation 1.
  h.opStatus = [](int32_t op) { return OpInRange(op) ? GetOpStatus(int16_t(op)) : 0; };
  h.opCS = [](int32_t op) { return OpInRange(op) && GetOpStatus(int16_t(op)) != 0 ? GetOpCS(int16_t(op)) : int16_t(0); };
  h.opEffectiveCS = [](int32_t op) {
    return OpInRange(op) && GetOpStatus(int16_t(op)) != 0 ? GetOpEffectiveCS(int16_t(op)) : int16_t(0);
  };
  SetCSServiceHooks(h);
}
