#pragma once
// What the coordinate systems read from the document: the CS preferences record kept in the
// settings, and the operations' status and CS (so that a CS used by an operation counts as
// used).
#include <cstdint>

// The 5 bytes of the CS preferences dialog, kept in the custom settings under "CSPrefs". All 0
// when none is stored or the stored record is short.
void GetCSPrefsRecord(uint8_t out[5]);
void SetCSPrefsRecord(const uint8_t in[5]);

// Fills the CS layer's getCSPrefs, opStatus and opCS hooks; the other hooks are kept.
void InstallDocumentCSHooks();
