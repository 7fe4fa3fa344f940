// Machine tree nodes for plug-ins (children, identity, names, axis data, transforms, loading a
// tool into a tree of their own) and the machine definition files: choosing the current machine,
// saving it or the part's stored one, the part's machine file name, the machine-definition
// events, the park-location setters and the simulation's machine path.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "document/op_services.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/table_support.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_mach_tree.h"
#include "plugins/simbridge/sim_bridge.h"
#include "services/plugin_registries.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "tools/keys/tool_info.h"

using MachTree::NodePtr;

namespace {

// Allocates without throwing, so running out of memory yields a null handle instead of an
// exception crossing the C interface.
qv_node* NewHandle(NodePtr node) { return new (std::nothrow) qv_node{std::move(node)}; }

// The 32-character name fields: zero-padded, not terminated when the name fills them.
int32_t NameField(const qv_node* handle, char* out, bool user) {
  if (!handle) return -1;
  if (!out) return -2;
  if (!handle->node) return -3;
  const std::string& text = user ? handle->node->user_name() : handle->node->name();
  std::memset(out, 0, 32);
  // A 5-character name leaves 27 zero bytes behind it; a 40-character one is cut to 32 with no
  // terminator, so callers must not treat the field as a C string.
  std::memcpy(out, text.data(), std::min<size_t>(text.size(), 32));
  return 0;
}

void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Any code other than 1 or 2 becomes 0. This keeps each half of the packed value in
// qv_GetNodeTransform within 0 to 2: codes 1 and 2 pack to 65538, and a negative second code
// cannot spill its sign bits into the first one's half.
int32_t FrameCode(int32_t code) { return code == 1 || code == 2 ? code : 0; }

bool SameText(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  // Equal lengths are required first, so the loop can index both texts up to n.
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The park location's axis to change; a code for the caller when there is none.
int32_t ParkLocAxis(void* machDef, const char* flowName, int32_t flow, const char* park, const char* axis,
                    CParkLoc& loc, int& index) {
  // The cast is unchecked: the pointer handed in must really be a CMachDef.
  auto* d = static_cast<CMachDef*>(machDef);
  if (!d || !park) return -1;
  if (d->find_park_loc(ParkLocID{MTKString(park), FlowAxisSetID{MTKString(flowName ? flowName : ""), flow}}, &loc) < 0)
    return -1;
  // On success loc holds the park location and index the axis within it. A missing definition,
  // park name or location gives -1; a null or unknown axis gives -2.
  index = axis ? loc.find_axis(MTKString(axis)) : -1;
  return index < 0 ? -2 : 0;
}

}  // namespace

extern "C" {

int32_t qv_IsNodeEmpty(const qv_node* handle, uint8_t* empty) {
  if (!handle) {
    // A null handle also reports itself as empty, so a caller that looks only at the flag gets a
    // usable answer.
    if (empty) *empty = 1;
    return -1;
  }
  if (!empty) return -2;
  *empty = handle->node ? 0 : 1;
  return 0;
}

int32_t qv_GetNodeChildCount(const qv_node* handle, int32_t* count) {
  if (!handle) return -1;
  if (!handle->node) return -3;
  if (!count) return -2;
  *count = int32_t(handle->node->children().size());
  return 0;
}

int32_t qv_GetNodeChild(const qv_node* handle, int32_t index, qv_node** child) {
  if (!handle) return -1;
  if (!child) return -2;
  *child = nullptr;
  // The output is already null here, so this failure and a bad index leave the caller with no
  // stale pointer.
  if (!handle->node) return -3;
  const auto& children = handle->node->children();
  // Indexes are zero-based: with 3 children, 0 to 2 pass. The sign is tested before the cast,
  // which would turn -1 into a huge number.
  if (index < 0 || size_t(index) >= children.size()) return -4;
  *child = NewHandle(children[size_t(index)]);
  return 0;
}

int32_t qv_GetNodeID(const qv_node* handle, qv_node_id* id) {
  if (!handle) return -1;
  if (!handle->node) return -3;
  if (!id) return -2;
  const MachTree::NodeID& n = handle->node->id();
  // Only the type is translated to the interface's own codes; the two numbers are passed on as
  // stored.
  id->type = NodeTypeToApi(n.type);
  id->number = n.val.a;
  id->value = n.val.b;
  return 0;
}

int32_t qv_GetNodeName(const qv_node* handle, char* name32) { return NameField(handle, name32, false); }
int32_t qv_GetNodeUserName(const qv_node* handle, char* name32) { return NameField(handle, name32, true); }

int32_t qv_GetNodeLinearAxisData(const qv_node* handle, double* direction3) {
  if (!handle) return -1;
  // In the two axis getters and the transform, an empty handle is -2, not the -3 used by the name,
  // child and ID calls.
  if (!handle->node) return -2;
  const MachTree::AxisNode* a = MachTree::AsAxis(handle->node.get());
  if (!a) return -3;
  const auto* lin = dynamic_cast<const MachTree::LinearAxisNode*>(a);
  // -3 means the node is no axis at all, -4 that it is an axis of another kind. The output pointer
  // is optional, so the call can also be used just to test for a linear axis.
  if (!lin) return -4;
  if (direction3) Put3(direction3, lin->direction);
  return 0;
}

int32_t qv_GetNodeRotaryAxisData(const qv_node* handle, double* direction3, double* centre3) {
  if (!handle) return -1;
  if (!handle->node) return -2;
  const MachTree::AxisNode* a = MachTree::AsAxis(handle->node.get());
  if (!a) return -3;
  const auto* rot = dynamic_cast<const MachTree::RotaryAxisNode*>(a);
  if (!rot) return -4;
  if (direction3) Put3(direction3, rot->direction);
  // Direction and centre are each optional and filled independently.
  if (centre3) Put3(centre3, rot->center);
  return 0;
}

int32_t qv_GetNodeTransform(const qv_node* first, const qv_node* second, qv_frame_codes codes, double* matrix12) {
  if (!first || !second) return -1;
  if (!first->node || !second->node) return -2;
  if (!matrix12) return -2;
  // The first node's code in the high half, the second's in the low half; the held axes come
  // back to their values afterwards.
  const int32_t kinds = (FrameCode(codes.first) << 16) | FrameCode(codes.second);
  trMatrix m;
  GetNodeTransformZeroed(first->node, second->node, kinds, m);
  // Written row by row, four values to a row: row 1, column 3 lands in matrix12[7].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) matrix12[r * 4 + c] = m.m[r][c];
  return 0;
}

int32_t qv_LoadToolNode(qv_node* tree, int32_t tool) {
  if (!tree) return -1;
  if (!tree->node) return -2;
  // The search runs downwards from the handle's node, so the tool's turret group has to be
  // reachable from there.
  const NodePtr g = MachTree::FindNodeByID(MachTree::NodeID(MachTree::NodeID::TurretGroup, GetToolTG(tool), 0),
                                           tree->node, MachTree::Down);
  // A tree without the tool's group or position is left as it is.
  if (!g || !FindToolPosNode(g, GetToolTGPos(tool))) return -2;
  LoadToolNode(g, tool);
  return 0;
}

int32_t qv_SetCurrentMTK(int32_t index) { return SelectMachine(index) ? 0 : -1; }

int32_t qv_SetCurrentMTKFromFilename(const char* fileName) {
  if (!fileName) return -2;
  const int32_t n = qv_GetMTKCount();
  for (int32_t i = 0; i < n; ++i) {
    char text[256] = {};
    // Entries whose text cannot be read are skipped, and the first match ignoring case wins.
    if (qv_GetMTKInfoS(i, 1, text) != 0 || !SameText(text, fileName)) continue;
    const int32_t rc = qv_SetCurrentMTK(i);
    NamedCallbackProc restate = nullptr;
    // The callback runs after the selection and does not affect the returned code.
    if (qv_GetNamedCallback("cbMachineManagerRestateMTK", &restate) == 0 && restate) restate();
    return rc;
  }
  return -2;
}

int32_t qv_SaveCurrentMTK(const char* path) {
  if (!path) return -1;
  return the_machine_def.write_to_file(path) ? 0 : -1;
}

int32_t qv_SavePartMTK(const char* path) {
  if (!machtables::PartIsOpen()) return -1;
  Handle h = nullptr;
  // An absent or empty resource ends here, before *h is used as the data to parse.
  if (GetResFromFile(refnums.docRefNum, FourCC("MACH"), 0, true, &h) != noErr || !h || !*h || GetHandleSize(h) <= 0)
    return -2;
  // The stored machine is read into a local definition, so the_machine_def is not touched.
  CMachDef def;
  if (!def.read_from_buffer(*h, size_t(GetHandleSize(h)))) return -3;
  // The path is tested last, so a null path gives -4 only once the stored machine has been read.
  if (!path || !def.write_to_file(path)) return -4;
  return 0;
}

int32_t qv_GetPartMTKFileName(char* name256) {
  if (!machtables::PartIsOpen()) return -1;
  if (!name256) return -2;
  std::string text;
  GetMTKSString(refnums.docRefNum, 0, text);
  // The buffer holds 256 bytes: a longer name is cut to 255 characters.
  const size_t n = std::min<size_t>(text.size(), 255);
  std::memcpy(name256, text.data(), n);
  name256[n] = '\0';
  // An empty name returns -2 as well, but the buffer then holds a valid empty string.
  return n == 0 ? -2 : 0;
}

int32_t qv_SetMTKEventCallBack(int32_t kind, void (*proc)(const char* first, const char* second)) {
  if (kind < 0 || kind > 3) return -1;
  // A null callback registers nothing and still returns 0.
  if (proc) AddMTKEventCallback(kind, proc);
  return 0;
}

int32_t qv_SetMachDefParkLocAxisType(void* machDef, const char* flowName, int32_t flow, const char* park,
                                     const char* axis, int32_t type) {
  CParkLoc loc;
  int i = -1;
  // Any lookup failure is passed straight on, before anything has been changed.
  if (const int32_t rc = ParkLocAxis(machDef, flowName, flow, park, axis, loc, i)) return rc;
  // The axis's whole record is fetched first, so replacing the type keeps its other fields, such
  // as the value.
  CAxisParkInfo info = loc.axis_info(i);
  info.type = ParkAxisTypeFromApi(type);
  loc.set_axis(loc.axis_name(i), info);
  // The edits so far were made to the local loc; this call hands them to the definition.
  static_cast<CMachDef*>(machDef)->add_park_loc(loc);
  return 0;
}

int32_t qv_SetMachDefParkLocAxisVal(void* machDef, const char* flowName, int32_t flow, const char* park,
                                    const char* axis, double value) {
  CParkLoc loc;
  int i = -1;
  if (const int32_t rc = ParkLocAxis(machDef, flowName, flow, park, axis, loc, i)) return rc;
  // Same sequence as the type setter: here the type is kept and the value replaced.
  CAxisParkInfo info = loc.axis_info(i);
  info.value = value;
  loc.set_axis(loc.axis_name(i), info);
  static_cast<CMachDef*>(machDef)->add_park_loc(loc);
  return 0;
}

int32_t qv_SetMachinePath(const char* path) { return SimSetMachinePath(path); }

}  // extern "C"
