#pragma once
// Edits of an operation's generated toolpath that do not generate it again: reversing it,
// reversing it level by level, and scaling it. Each moves the operation to a fresh data slot
// first (the old slot stays for undo) and leaves its parameters alone, apart from the tool
// side and the toolpath modification bits.
#include <cstdint>
#include <utility>
#include <vector>

class CPath;

// What the transforms ask of the utility tools beyond the operation table's own calls, and of
// the utility module; empty entries give the neutral answer (no tool set made or pointed; no
// module showing a marker; nothing selected or redrawn).
struct OpPathTransformHooks {
  // Makes sure the operation has a tool set and makes it the current one.
  void (*ensureToolSet)(int16_t op) = nullptr;
  // The toolpath element indices the current tool set's tools stand at.
  void (*toolFeatureIndices)(int16_t op, std::vector<int32_t>& out) = nullptr;
  // Re-points the current tool set's tools onto newPath, the path about to replace the stored
  // one: {old index, new index} pairs (-1: the old element was not met).
  void (*remapToolSet)(int16_t op, const std::vector<std::pair<int32_t, int32_t>>& map, CPath& newPath) = nullptr;
  // The utility module's window: code 5 asks whether it shows a marker (non-zero: yes), code 2
  // tells it to let go, code 0 hands it an operation.
  int32_t (*utilityModule)(int32_t code, int32_t value) = nullptr;
  // The operation tile list: selects the operation's tile; redraws the list and the window.
  void (*selectOpTile)(int16_t op) = nullptr;
  void (*redrawOpTiles)() = nullptr;
  // After a tile command reversed op and flipped its bit: the shell repaints and marks what
  // showed the old direction out of date.
  void (*reversed)(int16_t op) = nullptr;
};
void SetOpPathTransformHooks(const OpPathTransformHooks& hooks);
const OpPathTransformHooks& GetOpPathTransformHooks();

// The scale request of the scale dialog and of the plug-in call: mode 1 uniform, 2 per axis;
// percentages (negative shrinks).
struct OpScaleRequest {
  int32_t mode = 0;
  double uniform = 0;
  double x = 0, y = 0, z = 0;
};
// The factor of a percentage: 1 + p/100 below 0, else 1 / (1 - p/100); false when the request
// must be dropped (1 - p/100 below 0.00005).
bool ScaleFactorOf(double percent, double* factor);

// Control codes the transforms read and write.
namespace PathCode {
constexpr int32_t kReverseStart = 16;
constexpr int32_t kLinkEnd = 24;
constexpr int32_t kLinkBegin = 25;
constexpr int32_t kLinkBeginAlt = 27;
constexpr int32_t kRetractMark = 48;
constexpr int32_t kPlungeMark = 49;
}  // namespace PathCode

// Writes source into target reversed: vertical plunges and retracts around the cuts are
// rebuilt for the new direction and the paired control codes exchanged. first: the
// operation's tool set is kept or disposed of first (the whole toolpath is being reversed).
void ReversePathInto(int16_t op, CPath& source, CPath& target, bool first);
// The stored path (kind, slot of op) replaced by its reversal; nothing when it does not exist.
void ReverseStoredPath(int16_t op, int16_t kind);

void ReverseOpPath(int16_t op);
void ReverseOpPathByLevel(int16_t op);
void ScaleOpPath(int16_t op, const OpScaleRequest& request);

// The tile menu's commands: reverse (bit 0) and level-wise reverse (bit 1, mill contour and
// pocket operations only). Each toggles its modification bit; false when it did not apply.
bool ReverseOpTileCommand(int16_t op);
bool ReverseOpByLevelTileCommand(int16_t op);

// Every selected operation (tile flag not 0): one undo step for the whole scale.
void ScaleSelectedOps(const OpScaleRequest& request);
// variant 1 reverse, 2 level-wise reverse; asks for confirmation unless silent or scripted.
void ReverseSelectedOps(int32_t variant);

// The plug-in entries. The scale request of values: per axis, values[0..2] are the X, Y and Z
// percentages (values[0] also the uniform one); else values[0] is every percentage.
OpScaleRequest ScaleRequestFromValues(int32_t perAxis, const double* values);
// C linkage: modules call them by name. Scaling without values is refused (-1).
extern "C" {
int32_t qvi_DoOpReverseToolPath(void);
int32_t qvi_DoOpReverseToolPathHV(void);
int32_t qvi_DoOpScaleToolPath(int32_t perAxis, const double* values);
}
