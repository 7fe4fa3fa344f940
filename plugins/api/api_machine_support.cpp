/*
 * Supplies the shared steps behind the exported tool, axis, view and solid functions. For tools it
 * finds the nodes in a copy of the machine tree, applies the plug-in's offset and measures between
 * frames. The other functions turn iterator axes, incidental rules, matrices and faces into the
 * plain arrays and values that the API hands out.
 */
#include "plugins/api/api_machine_support.h"

#include "plugins/api/api_codes.h"

#include <cmath>
#include <cstring>

#include "display/view/view_matrices.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/system_axes.h"
#include "machine/tree/tree_tools.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/profiler_state.h"

using MachTree::NodePtr;

bool ApplyToolNodeOffset(const NodePtr& node, const TPt3d& offset) {
  if (!node) return false;
  // The tolerance comes to about 0.0000149 and is tested per coordinate: an x offset of 0.00001
  // alone moves nothing, 0.00002 does.
  if (std::fabs(offset.x) <= kApiCoincidenceTol && std::fabs(offset.y) <= kApiCoincidenceTol &&
      std::fabs(offset.z) <= kApiCoincidenceTol)
    return false;
  return SetNodeOffset(node, offset);
}

// Callers must keep the returned root for as long as they use the nodes, and must test both nodes,
// since either may be empty.
NodePtr GetToolNodes(int32_t n, int32_t w, const TPt3d& offset, NodePtr& toolNode, NodePtr& baseNode) {
  NodePtr root = FindToolAndBaseNodes(n, w, toolNode, baseNode);
  if (toolNode) ApplyToolNodeOffset(toolNode, offset);
  return root;
}

bool ToolToTurretGroupVector(int32_t n, int32_t w, const TPt3d& offset, TPt3d& out) {
  NodePtr tool, base;
  // root is held to the end of the function because the climb through parent() needs the tree
  // alive.
  const NodePtr root = GetToolNodes(n, w, offset, tool, base);
  if (!root || !tool || !base) return false;
  NodePtr group = tool->parent();
  while (group && group->id().type != MachTree::NodeID::TurretGroup) group = group->parent();
  if (!group) return false;
  trMatrix toolFrame, groupFrame;
  // Both transforms lead into the base's frame, so their translation columns can be subtracted. A
  // tool at (100, 0, 20) and a group at (100, 0, 50) give (0, 0, 30).
  MachTree::GetNodeTransform(*tool, *base, toolFrame);
  MachTree::GetNodeTransform(*group, *base, groupFrame);
  out = TPt3d{groupFrame.m[0][3] - toolFrame.m[0][3], groupFrame.m[1][3] - toolFrame.m[1][3],
              groupFrame.m[2][3] - toolFrame.m[2][3]};
  return true;
}

int16_t GetWorkPieceCS(int32_t workPiece) {
  // Must come before the look-up, which relies on the machine coordinate systems being there.
  EnsureMachineCSs();
  return WPStdCS(workPiece, IsLatheWP(workPiece) ? kStdZX : kStdXY);
}

int32_t ListProgItrAxes(const ProgItr& itr, bool visibleOnly, char (*names)[16], int64_t* ids,
                        int32_t* kinds, uint8_t* flags1, uint8_t* flags2, double* values1,
                        double* values2) {
  // Counts listed axes and is also the write index, so skipped axes leave no gaps. The arrays are
  // not bounds-checked; a call with null arrays gives the size needed.
  int32_t count = 0;
  // The map is keyed by name: its order is the name order.
  for (const auto& [name, axis] : itr.get_impl().AxisNodes) {
    if (!axis) continue;
    if (IsAxisHiddenFromApi(*axis)) continue;
    if (visibleOnly && !axis->user_flag) continue;
    if (names) {
      // Clearing the slot first guarantees the NUL at byte 15, which strncpy does not write for a
      // name of 15 characters or more.
      std::memset(names[count], 0, 16);
      std::strncpy(names[count], name.c_str(), 15);
    }
    if (ids) {
      const MachTree::NodeID& id = axis->id();
      // The casts through uint32_t stop a negative first number from spreading its sign into the
      // high word. With a = 2 and b = 1 the identifier is 4294967298.
      ids[count] = int64_t(uint64_t(uint32_t(id.val.a)) | (uint64_t(uint32_t(id.val.b)) << 32));
    }
    if (kinds) kinds[count] = CustomAxisKindToApi(int32_t(axis->axis_type()));
    if (flags1) flags1[count] = axis->turret ? 1 : 0;
    if (flags2) flags2[count] = axis->user_flag ? 1 : 0;
    if (values1) values1[count] = axis->limits.max;
    if (values2) values2[count] = axis->limits.min;
    ++count;
  }
  return count;
}

bool AxisNamesToIds(int32_t count, const char* const* names,
                    const std::map<std::string, MachTree::AxisNodePtr>& axes,
                    std::vector<MachTree::AxisNodePtr>& ids) {
  // ids is appended to and not cleared, and a name given twice is added twice.
  if (count <= 0) return true;
  if (!names) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!names[i]) return false;
    const auto found = axes.find(names[i]);
    if (found == axes.end()) return false;
    ids.push_back(found->second);
  }
  return true;
}

void SplitIncidentalPairs(const std::vector<IncidentalRule>& pairs, int32_t* first, int32_t* second) {
  // Either output may be null; one that is given needs room for pairs.size() numbers.
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (first) first[i] = pairs[i].a;
    if (second) second[i] = pairs[i].part;
  }
}

int32_t GetProfilerFeature(bool hole, int32_t index, double centre[3], const CFeature** data) {
  return ProfilerApiGetFeature(hole, index, centre, data);
}

trMatrix& GetScreenViewMatrix(trMatrix& out) {
  // The current view matrix already carries the view's scale with y turned down and its offset
  // (display/view/view_matrices.h): it is the model-to-window matrix itself.
  out = *CurrentViewMatrix();
  return out;
}

bool IsSolidExchangeAvailable() { return IsModellerLoaded(); }

bool FindFirstFacetedFace(CBiId body, CBiFace* face) {
  const CBiBody b(body);
  if (!b.is()) return false;
  // Stops at the first hit. A null face turns the call into a plain yes or no test.
  for (CBiTopology region = b.first_topology(); region.is(); region = region.next()) {
    for (CBiFace f = region.first_face(); f.is(); f = f.next()) {
      SBiFacetStrip* strips = nullptr;
      if (f.polygons(&strips) > 0) {
        if (face) *face = f;
        return true;
      }
    }
  }
  return false;
}
