#pragma once
// The few operation accessors the path data layer needs. The operation table lives in a higher
// layer, which installs its answers here at start-up (SetOpAccessHooks); until it does, every
// accessor gives the neutral answer of a missing operation: no slot, status 0, mill kind 5, no
// pattern workgroup, CS 0, no alternate path, levels 0.
#include <cstdint>
#include <memory>
#include <vector>

struct trOpInfo;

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

  // Records and creation of operations, for the shape ordering of contours. Empty: no record,
  // tool 0, no operation created, nothing listed or shown, setting 2 and option bytes 0.
  std::shared_ptr<trOpInfo> (*getOpInfo)(int16_t op) = nullptr;
  int32_t (*getOpTool)(int16_t op) = nullptr;
  std::shared_ptr<trOpInfo> (*getProcessOpInfo)(int16_t process) = nullptr;
  int32_t (*getProcessTool)(int16_t process) = nullptr;
  int16_t (*newOpFromProcess)(int16_t process) = nullptr;  // 0: none created
  void (*addOpSlotToList)(int16_t op, std::vector<int16_t>& slots) = nullptr;
  void (*refreshOpDisplay)(int16_t op) = nullptr;
  int32_t (*getOpInfoSetting)(const trOpInfo& info, int32_t tool) = nullptr;
  // An option byte of a record by its plug-in parameter code.
  int32_t (*getInfoOption)(const trOpInfo& info, int32_t code) = nullptr;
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
std::shared_ptr<trOpInfo> GetOpInfo(int16_t op);
int32_t GetOpTool(int16_t op);
std::shared_ptr<trOpInfo> GetProcessOpInfo(int16_t process);
int32_t GetProcessTool(int16_t process);
int16_t NewOpFromProcess(int16_t process);
void AddOpSlotToList(int16_t op, std::vector<int16_t>& slots);
void RefreshOpDisplay(int16_t op);
int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool);
int32_t GetInfoOption(const trOpInfo& info, int32_t code);

// Plug-in parameter codes of the contour ordering options.
inline constexpr int32_t kInfoOptionStraightLink = 163;
inline constexpr int32_t kInfoOptionByColumn = 184;
}  // namespace pathops
