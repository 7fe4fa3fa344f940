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

// The compensation mode of the part machining preferences: the mill mode for machine type 0,
// the lathe mode otherwise. 0: the control does not compensate; 2: the allowance is added to
// the compensation distance.
int32_t GetPartCRCMode(int32_t machineType);
// The second flag byte of the record (byte 17).
bool GetPartMachPrefFlag17();
// The settings and flags by their order in the record: setting `which` 0 is byte 8, any other
// byte 12; the flags are bytes 16, 17 and 18.
int32_t GetPartMachSetting(int32_t which);
bool IsPartMachFirstFlagOn();
bool IsPartMachSecondFlagOn();
bool IsPartMachThirdFlagOn();

// The machining preferences record of the user defaults ("MachiningPref", 266 bytes): the first
// and second machining choices (32-bit little-endian at 0 and 4; 3 is no choice), two flags (8,
// 9), 33 switches from byte 10; the rest is unused. All 0 until the preferences layer installs
// a loader.
constexpr int32_t kMachiningPrefSize = 266;
constexpr int32_t kMachiningPrefSwitches = 33;
struct MachiningPref {
  uint8_t bytes[kMachiningPrefSize];
};
// The record a missing or damaged one is replaced by: choices 3 and 3, flags 0, switches 1.
MachiningPref DefaultMachiningPref();
void LoadMachiningPref(MachiningPref& out);
void SetMachiningPrefLoader(void (*loader)(MachiningPref& out));
bool IsMachPrefFirstFlagOn();   // byte 8
bool IsMachPrefSecondFlagOn();  // byte 9
void GetMachiningPrefSwitches(uint8_t out[kMachiningPrefSwitches]);
// The older names of the two flags.
bool GetMachPrefFlag8();
bool GetMachPrefFlag9();

// The part machining preferences as the preferences module and the exported part information
// functions exchange them: 32 little-endian bytes, the tolerance (double, 0), the two settings
// (32-bit, 8 and 12), the three flags of bytes 16 to 18 as 32-bit values (16, 20, 24) and four
// reserved bytes that are neither read nor written.
#pragma pack(push, 1)
struct PartMachiningPrefRec {
  double tolerance;
  int32_t millValue;
  int32_t latheValue;
  int32_t flag16;
  int32_t flag17;
  int32_t flag18;
  uint8_t reserved[4];
};
#pragma pack(pop)
static_assert(sizeof(PartMachiningPrefRec) == 32);
constexpr int32_t kPartMachiningPrefRecSize = 32;
// The stored record into the bytes of `record` (through the loader, which makes a missing one);
// the flags are 0 or 1.
void GetPartMachiningPrefs(void* record);
// The bytes of `record` into the stored record: a flag is on only when it holds 1. Nothing when
// the record does not exist (it is not made here); otherwise it is marked changed and, with a
// part open, copied into the part (through the storer the preferences layer installs).
void SetPartMachiningPrefs(const void* record);
void SetPartMachiningPrefStorer(void (*storer)(const PartMachiningPref& prefs));
