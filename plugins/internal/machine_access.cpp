// The parking side of the document-control dialog: the user-axis records of one flow axis set
// (32 bytes each), whether the machine knows a record's park location, and the switch that
// turns every set's parking on or off.
#include <cstdint>

#include "document/partio/part_document.h"
#include "machine/workpieces/park_positions.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"

static_assert(kUserAxisResBytes == 32);

extern "C" {

int32_t qvi_LoadParkingPositionInfo(int32_t axisSet) {
  // Loading reads only: the records the machine adds are stored when a record is set.
  return LoadParkSets(axisSet, false);
}

void* qvi_GetUserAxisResInfo(void* out, int32_t index) {
  UserAxisResInfo rec;
  if (!out || !GetUserAxisResInfo(index, rec)) return nullptr;
  EncodeUserAxisRes(rec, static_cast<uint8_t*>(out));
  return out;
}

bool qvi_SetUserAxisResInfo(int32_t axisSet, const void* record, int32_t allLocations) {
  if (!record || axisSet < 0) return false;
  UserAxisResInfo rec;
  DecodeUserAxisRes(static_cast<const uint8_t*>(record), rec);
  SetPartChanged(true);
  return SetUserAxisRes(axisSet, rec, allLocations != 0);
}

bool qvi_IsUserAxisResInfoInMTK(const void* record) {
  if (!record) return false;
  UserAxisResInfo rec;
  DecodeUserAxisRes(static_cast<const uint8_t*>(record), rec);
  return IsUserAxisResInMachine(rec);
}

bool qvi_GetUseParkingPositions(void) { return GetUseParkingPositions(); }
int32_t qvi_SetUseParkingPositions(int32_t on) { return SetUseParkingPositions(on != 0); }

}  // extern "C"
