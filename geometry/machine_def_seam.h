#pragma once
// What the coordinate systems ask of the machine definition: its work pieces, their matrices,
// required CSs and a few machine properties. The machine subsystem fills the hooks when it
// starts; an empty hook gives the neutral machine: one work piece that exists, identity
// placement and frame matrices, no lathe, no required CS, no rotary axis, no live tooling.
#include "platform/vecmat.h"

#include <cstdint>
#include <string>
#include <vector>

// One required CS of a work piece, as the work-piece definition states it.
struct RequiredCSDef {
  bool isStd = true;
  int32_t stdType = 0;  // standard entry: 1 ZX, 2 YZ, 3 reversed XY, any other value XY
  std::string name;     // custom entry
  trMatrix matrix;      // custom entry, CS to part
};

// A required-CS list entry: the name text and the CS-to-part matrix.
struct RequiredCS {
  std::string name;
  trMatrix matrix;
};

// The rotary axis that turns a turret group's holders, as the machine gives it for a work piece:
// direction and point in work-piece coordinates, the angle in degrees. `fixed` says the holder
// angles are not added to it.
struct TGRotaryAxisRec {
  int32_t axisId = -1;
  bool valid = false;
  bool fixed = false;
  TPt3d direction;
  TPt3d point;
  double angle = 0;
};

struct MachineDefHooks {
  int32_t (*wpCount)() = nullptr;
  bool (*wpExists)(int32_t wp) = nullptr;
  // Placement (work-piece part coordinates to machine world) and frame matrices, 1-based.
  const trMatrix* (*placementMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*placementInvMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*frameMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*frameInvMatrix)(int32_t wp) = nullptr;
  bool (*isLatheWP)(int32_t wp) = nullptr;
  // False when the work piece has no definition; else its required CSs in order.
  bool (*getWPDef)(int32_t wp, std::vector<RequiredCSDef>* required) = nullptr;
  bool (*getWPName)(int32_t wp, std::string* name) = nullptr;
  // Which linear axis serves as the first axis of the work piece (0, 1 or 2).
  int32_t (*wpFirstLinAxis)(int32_t wp) = nullptr;
  bool (*machineHasRotaryAxis)() = nullptr;
  bool (*hasLiveTooling)() = nullptr;
  // The work piece's rotary axes, nearest the work piece first (-1 where there is none), and
  // an axis's location and direction in the work piece's base CS; false when the work piece or
  // the axis does not exist.
  bool (*wpAxisMap)(int32_t wp, int32_t* first, int32_t* second) = nullptr;
  bool (*wpAxisLocation)(int32_t wp, int32_t axis, TPt3d* point) = nullptr;
  bool (*wpAxisDirection)(int32_t wp, int32_t axis, TPt3d* direction) = nullptr;
  // Rebuilds the work-piece table: it must call ClearCSMatrixCache first and
  // MarkMachineCSsStale last.
  void (*buildWPTable)() = nullptr;
  void (*refreshWPDisplayState)() = nullptr;

  // Turret groups and machine properties the tools read. Empty: no turret group exists (so
  // every tool keeps its stored position and id), back end 8, not multi-task, shank size of
  // turret group 1 is 0, base offsets are not forced to 0, not a lathe.
  bool (*tgExists)(int32_t tg) = nullptr;
  // The number of turret groups. Empty: the groups 1, 2, ... that exist without a gap.
  int32_t (*tgCount)() = nullptr;
  int32_t (*tgMinToolPos)(int32_t tg) = nullptr;
  int32_t (*tgMaxToolPos)(int32_t tg) = nullptr;
  // True when the group has no definition, is of kind 3 or 4, or is the machine's only group
  // and has one tool position that changes tools automatically.
  bool (*tgUsesStoredToolID)(int32_t tg) = nullptr;
  // The automatic-tool-change flag of a tool position (0-based from the group's lowest).
  bool (*tgPosChangesTools)(int32_t tg, int32_t posIndex) = nullptr;
  bool (*tgToolPosSingleOrient)(int32_t tg, int32_t pos) = nullptr;
  // Whether a tool position spins its tool (`CToolPos::spins_tool`). Empty: it does.
  bool (*tgToolPosSpinsTool)(int32_t tg, int32_t pos) = nullptr;
  // Whether a tool position takes lathe or mill tools at a sub-position.
  bool (*tgPosAllowsLatheSubPos)(int32_t tg, int32_t pos) = nullptr;
  bool (*tgPosAllowsMillSubPos)(int32_t tg, int32_t pos) = nullptr;
  int32_t (*tgBackend)(int32_t tg) = nullptr;
  // Bit n set: the group (or the work piece) has linear axis n.
  int32_t (*tgLinAxisMask)(int32_t tg) = nullptr;
  // The one work piece the group reaches, 0 when it reaches none or several.
  int32_t (*tgSingleWP)(int32_t tg) = nullptr;
  int32_t (*wpLinAxisMask)(int32_t wp) = nullptr;
  // Bit n set: the machine has linear axis n. Empty: none.
  int32_t (*machineLinAxisMask)() = nullptr;
  // The highest work-piece id. Empty: the number of work pieces.
  int32_t (*wpMaxID)() = nullptr;
  bool (*isMultiTaskMachine)() = nullptr;
  double (*tg1ShankSize)() = nullptr;     // metres
  bool (*zeroBaseOffsets)() = nullptr;    // the machine's setting that makes base offsets 0
  bool (*isLathePart)() = nullptr;

  // What the tool frames ask: a tool position's frame and dialog (mounting) matrix, in metres;
  // the work pieces a turret group reaches; table work pieces; the matrices between a turret
  // group and a work piece; the rotary-axis record of a group on a work piece.
  bool (*tgToolPosMatrices)(int32_t tg, int32_t pos, trMatrix* matrix,
                            trMatrix* dlogMatrix) = nullptr;
  void (*tgAccessWPs)(int32_t tg, std::vector<int32_t>* list) = nullptr;
  bool (*isTableWP)(int32_t wp) = nullptr;
  void (*tgToWPMatrix)(int32_t tg, int32_t wp, trMatrix* out) = nullptr;
  void (*wpToTGMatrix)(int32_t wp, int32_t tg, trMatrix* out) = nullptr;
  // The number of entries the record list holds (the record is read when there are two or more).
  int32_t (*tgRotaryAxisRecord)(int32_t tg, int32_t wp, TGRotaryAxisRec* rec) = nullptr;
  // The definition's position-side override for tool position (tg, pos) on wp, or for the whole
  // group (wholeGroup); its default position-side vector; a work piece's component matrix.
  bool (*posSideOverride)(int32_t tg, int32_t pos, int32_t wp, bool wholeGroup,
                          TPt3d* out) = nullptr;
  bool (*defaultPosSideVec)(TPt3d* out) = nullptr;
  bool (*wpComponentMatrix)(int32_t wp, trMatrix* out) = nullptr;
  // What the tools in the part answer (filled by tools/ at start-up): a tool's orientation kind
  // (0 for a tool on intermediate tooling or on a single-orientation position, else its
  // orientation code) and the rotation from the tool's own frame into work piece wp.
  int32_t (*toolOrientationKind)(int32_t tool) = nullptr;
  bool (*toolToWPMatrix)(int32_t tool, int32_t wp, trMatrix* out) = nullptr;
};

void SetMachineDefHooks(const MachineDefHooks& hooks);
const MachineDefHooks& GetMachineDefHooks();

// Wrappers that apply the neutral answers.
int32_t GetWPCount();
bool WPExists(int32_t wp);
const trMatrix* GetWPPlacementMatrix(int32_t wp);
const trMatrix* GetWPPlacementInvMatrix(int32_t wp);
const trMatrix* GetWPFrameMatrix(int32_t wp);
const trMatrix* GetWPFrameInvMatrix(int32_t wp);
bool IsLatheWP(int32_t wp);
bool GetWPDef(int32_t wp, std::vector<RequiredCSDef>* required);
bool GetWPName(int32_t wp, std::string* name);  // false and empty when it does not exist
int32_t GetWPLinAxisMap(int32_t wp);
// The two entries of the work piece's axis map (-1 and -1 without one) and the location and
// direction of one of its axes (untouched and false without it).
bool GetWPLinAxisMap(int32_t wp, int32_t* first, int32_t* second);
bool GetWPAxisLocation(int32_t wp, int32_t axis, TPt3d* point);
bool GetWPAxisDirection(int32_t wp, int32_t axis, TPt3d* direction);
bool MachineHasRotaryAxis();
bool HasLiveTooling();
void BuildWPTable();  // neutral: empties the CS cache and marks the machine-side CSs stale
void RefreshWPDisplayState();
bool TGExists(int32_t tg);
int32_t GetTGCount();  // 0 without a definition
int32_t GetTGMinToolPos(int32_t tg);  // 0 for a group that does not exist
int32_t GetTGMaxToolPos(int32_t tg);
bool TGUsesStoredToolID(int32_t tg);  // true without a definition
bool TGPosChangesTools(int32_t tg, int32_t posIndex);
bool TGToolPosSingleOrient(int32_t tg, int32_t pos);  // false without a definition
bool TGToolPosSpinsTool(int32_t tg, int32_t pos);    // true without a definition
bool MachineHasLinAxis(int32_t axis);
int32_t GetWPMaxID();
bool TGPosAllowsLatheSubPos(int32_t tg, int32_t pos);  // false without a definition
bool TGPosAllowsMillSubPos(int32_t tg, int32_t pos);
int32_t GetTGBackend(int32_t tg);                      // 8 without a definition
// True when the group exists and has linear axis 1 or 0 (the B angle also when the one work
// piece it reaches has).
bool TGSupportsBAngle(int32_t tg);
bool TGSupportsSetupAngle(int32_t tg);
bool IsMultiTaskMachine();
double GetTG1ShankSize();
bool MachineZeroesBaseOffsets();
bool LathePart();
// The tool frames' questions. A position without an answer has identity matrices; a group
// without one reaches no work piece; the matrices are the identity; there is no rotary record.
void GetTGToolPosMatrices(int32_t tg, int32_t pos, trMatrix& matrix, trMatrix& dlogMatrix);
std::vector<int32_t> GetTGAccessWPList(int32_t tg);
bool SeamIsTableWP(int32_t wp);
trMatrix& SeamTGToWPMatrix(int32_t tg, int32_t wp, trMatrix& out);
trMatrix& SeamWPToTGMatrix(int32_t wp, int32_t tg, trMatrix& out);
int32_t GetTGRotaryAxisRecord(int32_t tg, int32_t wp, TGRotaryAxisRec& rec);
// False (out untouched) without an override; the default is (1, 0, 0) without a definition; the
// component matrix the identity.
bool GetPosSideOverride(int32_t tg, int32_t pos, int32_t wp, bool wholeGroup, TPt3d& out);
TPt3d GetDefaultPosSideVec();
trMatrix& GetWPComponentMatrix(int32_t wp, trMatrix& out);
// 0 without the tools' answer; the identity (and false) without it.
int32_t GetToolOrientationKind(int32_t tool);
bool GetToolToWPMatrix(int32_t tool, int32_t wp, trMatrix& out);
// The CS numbers of the CS list, in list order, whose work piece is wp.
std::vector<int16_t> GetWPCSList(int32_t wp);
