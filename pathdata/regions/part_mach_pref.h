#pragma once
// The part machining preferences: a 19-byte record of the user defaults ('EngV' or 'MetV' 370)
// that the preferences layer loads, creating it with the defaults when it is missing.
#include <cstdint>

#pragma pack(push, 1)
struct PartMachiningPref {
  double tolerance;     // 0.001 in inch parts, 0.01 in millimetre parts
  int32_t millCRCMode;  // compensation mode of mill operations
  int32_t latheCRCMode;
  uint8_t flags[3];     // [0] short arcs of shapes and slices become lines; [1]; [2]
};
#pragma pack(pop)
static_assert(sizeof(PartMachiningPref) == 19);

// The defaults of a part in the current units.
PartMachiningPref DefaultPartMachiningPref();
// The record through the loader the preferences layer installs; the defaults until it does.
void LoadPartMachiningPref(PartMachiningPref& out);
void SetPartMachiningPrefLoader(void (*loader)(PartMachiningPref& out));
