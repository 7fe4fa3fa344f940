#pragma once
// The one-call pocket path of the plug-in interface: a temporary tool and pocket process, the
// pocket engine's operations joined into one new path, and then everything the call made taken
// out of the part again, with the user's selections as they were. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstddef>
#include <cstdint>

// The options record as plug-ins pass it: 120 bytes, little-endian, fields at fixed offsets.
#pragma pack(push, 1)
struct QV_PocketOptions {
  int32_t unused0;
  int32_t pocketKind;     // 4: process integer 215; 2 allows a call without a boundary
  double toolRad;         // 8: the temporary tool's radius; 218 = radius - 0.001
  double param11;         // 16
  double retractHeight;   // 24: parameter 0 and the joining rapids' minimum retract height
  double clearance;       // 32: parameter 1 and the joining rapids' clearance height
  double param9;          // 40: parameter 9; 8 = this + 1
  double unused48;
  double levelA;          // 56
  double levelB;          // 64
  double levelC;          // 72: goes with A
  double levelD;          // 80: goes with B
  double param12;         // 88
  double param13;         // 96
  int32_t param18;        // 104: parameter 18; 279 = 1 when not 0
  int32_t pad108;
  double param195;        // 112
};
#pragma pack(pop)
static_assert(sizeof(QV_PocketOptions) == 120);
static_assert(offsetof(QV_PocketOptions, param18) == 104);
static_assert(offsetof(QV_PocketOptions, param195) == 112);

struct trOpInfo;
// The level fields of a pocket record from the four level values (within 0.00005).
void WritePocketLevelFields(trOpInfo& info, double a, double b, double c, double d);
