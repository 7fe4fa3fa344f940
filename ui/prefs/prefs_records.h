#pragma once
// The exchange records of the preferences module: the fixed layouts the module and the host
// pass one page at a time. The module is a separate shared object, so the layouts are an
// interface and keep their exact size; every multi-byte value is little-endian and is read and
// written field by field through the helpers below, never by copying a struct. A flag is a
// 32-bit 0 or 1 when the host writes it; read back, only 1 counts as on unless the field takes
// any non-zero value.
#include <cstddef>
#include <cstdint>

#include "pathdata/regions/part_mach_pref.h"
#include "platform/le_bytes.h"

#pragma pack(push, 1)
// Page 0: the 19 posting switches.
struct PrefsPostProcPage {
  int32_t flags[19];
};
// Page 2: the two machining choices, two flags and the 33 back-end switches (one byte each, in
// the order of the back-end names).
struct PrefsMachiningPage {
  int32_t first;
  int32_t second;
  int32_t flag8;
  int32_t flag9;
  uint8_t backends[33];
};
// Page 3 is PartMachiningPrefRec (pathdata/regions/part_mach_pref.h).
// Page 4: the file preferences and the extension lists.
struct PrefsFilesPage {
  int32_t fileIOByte0;
  int32_t autosaveOn;
  double autosaveMinutes;
  int32_t autosaveToBackup;
  char backupBaseName[256];
  char fileIOPath[2048];
  char fontsFolder[2048];
  int32_t fileIOByte2838;
  int32_t fileIOByte2839;
  int32_t fileIOByte2840;
  char extensions[11][32];
  double fileIODouble2841;
  int32_t autosaveWhenIdle;
  double fileIODouble2850;
  int32_t fileIOByte2858;
  int32_t satAutoHeal;
  int32_t mendBody;
  int32_t fileIOByte2859;
  int32_t translationFirst;
  int32_t translationSecond;
  uint8_t reserved[4];
};
// Page 5: print values, the graphics preferences and what the display settings show.
struct PrefsGraphicsPage {
  int32_t printValue0;
  int32_t printValue1;
  double facetAccuracy;
  int32_t flag8;
  int32_t flag9;
  int32_t flag10;
  int32_t flag11;
  uint8_t reserved32[4];
  int32_t flag13;
  int32_t flag14;
  int32_t value15;
  int32_t greyLevel;
  uint8_t reserved52[4];
  int32_t simSessionPresent;
  int32_t zero;
  int32_t display13;
  int32_t display15;
  int32_t display16;
  int32_t displayModulePresent;
  int32_t controlMode;
};
// Page 6: the current communication protocol.
struct PrefsCommPage {
  int32_t index;
  char name[256];
  int32_t values[6];
  char textA[25];
  int32_t port;
  char textB[25];
  char textC[25];
  int32_t lineDelay;
  int32_t charDelay;
};
// Page 7: user metrics, dialog preferences and the modeller's face blend tolerance.
struct PrefsGeneralPage {
  int32_t metric11;
  int32_t metric10;
  int32_t metric0;
  int32_t metric1;
  int32_t metric2;
  int32_t metric3;
  int32_t metric4;
  uint8_t reserved28[8];
  int32_t dlogByte5;
  int32_t keyPref;
  int32_t dlogByte2;
  uint8_t reserved48[4];
  int32_t tabletPresent;
  uint8_t reserved56[8];
  int32_t openGL;
  int32_t splineValue;
  double selectionValue;
  double faceBlendTol;
  int32_t checkRelease;
  int32_t dlogByte6;
  int32_t dlogByte7;
  uint8_t reserved100[4];
};
// Pages 9 and 10: an array of 256-byte names made by the host, and its count.
struct PrefsNameList {
  char (*names)[256];
  int32_t count;
};
// Query 10003: capacity in, length out; the buffer's address at byte 4.
struct PrefsQueryRec {
  int32_t size;
  uint64_t buffer;
};
#pragma pack(pop)

static_assert(sizeof(PrefsPostProcPage) == 76);
static_assert(sizeof(PrefsMachiningPage) == 49);
static_assert(sizeof(PrefsFilesPage) == 4784);
static_assert(offsetof(PrefsFilesPage, fontsFolder) == 2324);
static_assert(offsetof(PrefsFilesPage, extensions) == 4384);
static_assert(offsetof(PrefsFilesPage, fileIODouble2841) == 4736);
static_assert(offsetof(PrefsFilesPage, satAutoHeal) == 4760);
static_assert(sizeof(PrefsGraphicsPage) == 84);
static_assert(offsetof(PrefsGraphicsPage, simSessionPresent) == 56);
static_assert(sizeof(PrefsCommPage) == 371);
static_assert(offsetof(PrefsCommPage, port) == 309);
static_assert(offsetof(PrefsCommPage, lineDelay) == 363);
static_assert(sizeof(PrefsGeneralPage) == 104);
static_assert(offsetof(PrefsGeneralPage, dlogByte5) == 36);
static_assert(offsetof(PrefsGeneralPage, openGL) == 64);
static_assert(offsetof(PrefsGeneralPage, checkRelease) == 88);
static_assert(sizeof(PrefsNameList) == 12);
static_assert(sizeof(PrefsQueryRec) == 12);

// Field access into a record's bytes.
namespace prefsrec {
inline int32_t Get32(const void* rec, size_t offset) { return GetLE32(static_cast<const uint8_t*>(rec) + offset); }
inline void Put32(void* rec, size_t offset, int32_t v) { PutLE32(static_cast<uint8_t*>(rec) + offset, v); }
inline uint64_t Get64(const void* rec, size_t offset) { return GetLE64(static_cast<const uint8_t*>(rec) + offset); }
inline void Put64(void* rec, size_t offset, uint64_t v) { PutLE64(static_cast<uint8_t*>(rec) + offset, v); }
double GetDouble(const void* rec, size_t offset);
void PutDouble(void* rec, size_t offset, double v);
inline void PutFlag(void* rec, size_t offset, bool on) { Put32(rec, offset, on ? 1 : 0); }
// Only the value 1 is on.
inline bool GetFlag(const void* rec, size_t offset) { return Get32(rec, offset) == 1; }
// Any non-zero value is on.
inline bool GetNonZero(const void* rec, size_t offset) { return Get32(rec, offset) != 0; }
// A text field of `width` bytes into a C string of at most width - 1 characters (the module may
// leave it unterminated), and a C string into the field, zero-filled and always terminated.
void GetText(const void* rec, size_t offset, size_t width, char* out);
void PutText(void* rec, size_t offset, size_t width, const char* text);
}  // namespace prefsrec
