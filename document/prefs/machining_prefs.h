#pragma once
// The machining and part machining preference records of the user defaults file and the part's
// own copy of the part machining record. Each record is one fixed-size little-endian block per
// unit system ('EngV' for inch parts, 'MetV' for metric parts); a missing one is made with the
// defaults of the units, and one of any other size is removed and made anew.
#include <cstddef>
#include <cstdint>

#include "pathdata/regions/part_mach_pref.h"

constexpr int16_t kMachiningPrefId = 101;
constexpr int16_t kPartMachiningPrefId = 370;
constexpr size_t kPartMachiningPrefBytes = 19;

// The 19-byte block: tolerance (real, 0), the two settings (32-bit, 8 and 12), three flags.
void EncodePartMachiningPref(const PartMachiningPref& p, uint8_t out[kPartMachiningPrefBytes]);
PartMachiningPref DecodePartMachiningPref(const uint8_t in[kPartMachiningPrefBytes]);

// The loaders installed into the seams of pathdata/regions/part_mach_pref.h. With no user
// defaults file open they give the defaults and make nothing.
void ReadMachiningPrefRecord(MachiningPref& out);
void ReadPartMachiningPrefRecord(PartMachiningPref& out);
void InstallMachiningPrefLoaders();
// The storer of SetPartMachiningPrefs (installed with the loaders): the bytes into the existing
// defaults record only (a missing or damaged one is left alone and nothing else happens), its
// change mark, then the part's copy when a part is open (StorePartMachiningPref).
void StoreExistingPartMachiningPref(const PartMachiningPref& prefs);

// The part's copy ('MPrf' 0 for inch parts, 1 for metric ones), applied when a part is opened or
// made: a part without one gets the defaults with the machining choices laid over its two
// settings; then the part's copy becomes the defaults record (its mark deferred in slot 'e').
void ApplyPartMachiningPref();
// The defaults record written over the part's copy, when the open part has one.
void StorePartMachiningPref();

// The on/off preference that gates optional dialog items and operation checks: always on.
bool IsFixedPrefOn();
