#pragma once
// The through settings the mill pocket processes of a part share: four one-byte options and two
// lengths in document units. One record in memory, a copy in the unit defaults ('EngV' or
// 'MetV' 47) so that a new part starts with the last values, and a copy in the part (resource
// 'ptru' of the process group, "Process ThroughData"). All three hold the same 20 bytes, the
// lengths as little-endian doubles.
#include <cstdint>

#include "platform/types.h"

#pragma pack(push, 1)
struct ThroughData {
  uint8_t optionA;
  uint8_t optionB;
  uint8_t optionC;
  uint8_t optionD;
  double length1;
  double length2;
};
#pragma pack(pop)
static_assert(sizeof(ThroughData) == 20);

inline constexpr int16_t kThroughDataDefaultsId = 47;
inline constexpr Size kThroughDataBytes = 20;

// 1, 0, 0, 1 and both lengths 0.05 inch (1.25 in a metric part).
ThroughData FactoryThroughData(bool inches);
void EncodeThroughData(const ThroughData& r, uint8_t out[kThroughDataBytes]);
ThroughData DecodeThroughData(const uint8_t in[kThroughDataBytes]);

// The in-memory record, taken from the defaults the first time it is asked for.
ThroughData& GetThroughData();
// The defaults into the record; missing defaults are made from the factory values first.
void ResetThroughData(ThroughData& record);
// Resets the record, takes the part's 'ptru' of that id when it is there and 20 bytes long (one
// of another size is ignored, and logged), and stores the result into the defaults.
void LoadThroughData(ThroughData& record, int16_t id);
// With at least one mill pocket process among processes 1 to 98: the record into the defaults
// and into the part's 'ptru' of that id (the old one replaced). Otherwise the part keeps what it
// has, 'ptru' included.
void SaveThroughData(const ThroughData& record, int16_t id);

uint8_t GetThroughOptionA(const ThroughData& r);
uint8_t GetThroughOptionB(const ThroughData& r);
uint8_t GetThroughOptionC(const ThroughData& r);
uint8_t GetThroughOptionD(const ThroughData& r);
double GetThroughLength1(const ThroughData& r);
double GetThroughLength2(const ThroughData& r);
// The record only; the defaults follow at the next load or save.
void SetThroughOptionB(ThroughData& r, uint8_t v);
void SetThroughOptionC(ThroughData& r, uint8_t v);
void SetThroughOptionD(ThroughData& r, uint8_t v);
void SetThroughLength1(ThroughData& r, double v);
void SetThroughLength2(ThroughData& r, double v);
// Option A and, at once, the whole record into the defaults.
void SetThroughOptionA(ThroughData& r, uint8_t v);

// Fills the process list's hooks: its reset and the writing of the group's 'ptru' (chained in
// front of any writer of the other group resources already there).
void InstallThroughDataHooks();
