#pragma once
// The few operation accessors the path data layer needs. The operation table lives in a higher
// layer, which installs its answers here at start-up (SetOpAccessHooks); until it does, every
// accessor gives the neutral answer of a missing operation: no slot, status 0, mill kind 5, no
// pattern workgroup, CS 0, no alternate path, levels 0.
#include <cstdint>

struct OpAccessHooks {
  int16_t (*getOpDataIndex)(int16_t op) = nullptr;
  int32_t (*getOpStatus)(int16_t op) = nullptr;
  void (*setOpStatus)(int16_t op, int32_t status) = nullptr;
  int32_t (*getOpMachineType)(int16_t op) = nullptr;
  int32_t (*getMOpType)(int16_t op) = nullptr;
  bool (*isOpStdMillDrill)(int16_t op) = nullptr;
  bool (*isMillThreadOp)(int16_t op) = nullptr;
  bool (*opIsDrillOrThreadMill)(int16_t op) = nullptr;
  bool (*opUsesPatternWG)(int16_t op) = nullptr;
  int16_t (*getOpPatternWG)(int16_t op) = nullptr;
  int16_t (*getOpCS)(int16_t op) = nullptr;
  bool (*opAllowsAltPath)(int16_t op) = nullptr;
  double (*getOpPartZeroZ)(int16_t op) = nullptr;
  double (*getOpRetractPlane)(int16_t op) = nullptr;
  // An integer or byte field of the operation's info record by its plug-in field code.
  int32_t (*getOpInfoField)(int16_t op, int32_t code) = nullptr;
};

void SetOpAccessHooks(const OpAccessHooks& hooks);
const OpAccessHooks& GetOpAccessHooks();

// The accessors as the path layer sees them. They live in their own namespace because the
// operation table defines the real functions under the same names; the table installs those
// through SetOpAccessHooks.
namespace pathops {

int16_t GetOpDataIndex(int16_t op);  // -1: no slot
int32_t GetOpStatus(int16_t op);     // 2: a generated toolpath
void SetOpStatus(int16_t op, int32_t status);
int32_t GetOpMachineType(int16_t op);  // 0 mill, 1 lathe
int32_t GetMOpType(int16_t op);        // 3 thread mill; 5 when the operation does not exist
bool IsOpStdMillDrill(int16_t op);
bool IsMillThreadOp(int16_t op);
bool OpIsDrillOrThreadMill(int16_t op);
bool OpUsesPatternWG(int16_t op);
int16_t GetOpPatternWG(int16_t op);
int16_t GetOpCS(int16_t op);
bool OpAllowsAltPath(int16_t op);
double GetOpPartZeroZ(int16_t op);
double GetOpRetractPlane(int16_t op);  // also the minimum retract height of depth passes
int32_t GetOpInfoField(int16_t op, int32_t code);
}  // namespace pathops
