#pragma once
// The print preferences: the 19-byte record 'EngV' 51 "Print Prefs" of the user defaults file
// (one record for both unit systems) and the six live print settings the program runs with.
// The print window (51) shows the record into the live settings and stores them back.
#include <cstddef>
#include <cstdint>

struct PrintPrefs {
  int32_t geometry = 1;  // +0: copy mode of the geometry window's print (0 to 2)
  int32_t solid = 1;     // +4: of the solids (0, 1)
  int32_t radio = 5;     // +8: 5 or 6
  int32_t fourth = 4;    // +12
  int16_t popUp = 65;    // +16: a negative stored value reads as 65
  uint8_t picture = 1;   // +18
};
constexpr int16_t kPrintPrefsId = 51;
constexpr size_t kPrintPrefsBytes = 19;

void EncodePrintPrefs(const PrintPrefs& p, uint8_t out[kPrintPrefsBytes]);
// `size` bytes of a stored record; the bytes past a short record keep the defaults.
PrintPrefs DecodePrintPrefs(const uint8_t* in, size_t size);

// The stored record, made with the defaults when missing and grown with them when short; a
// negative +16 is written back as 65. The defaults when no user defaults file is open.
PrintPrefs LoadPrintPrefs();
// The record from the six live settings, its mark deferred by window number 51. Nothing when
// the record does not exist (showing it makes it).
void StorePrintPrefs();
// The six live settings from the record.
void ShowPrintPrefs();

int32_t GetGeometryPrintSetting();
void SetGeometryPrintSetting(int32_t v);
int32_t GetSolidPrintSetting();
void SetSolidPrintSetting(int32_t v);
int32_t GetPrintRadioSetting();
void SetPrintRadioSetting(int32_t v);
int32_t GetPrintFourthSetting();
void SetPrintFourthSetting(int32_t v);
int32_t GetPrintPopUpSetting();
void SetPrintPopUpSetting(int32_t v);
int32_t GetPrintPictureSetting();
void SetPrintPictureSetting(int32_t v);
// The six live settings back to the record's defaults (tests, a new run).
void ResetPrintSettings();
