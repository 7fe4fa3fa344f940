#pragma once
// The machine model the steppers walk: a kinematic tree of nodes, each placed in its parent by a
// fixed offset and, for an axis node, moved by the axis value (millimetres or inches along a
// linear axis, degrees about a rotary one). The machine subsystem builds the tree of a machine
// definition and hands it over through StepperServices::MakeOpMachTree; until then no operation
// has a tree and the steppers behave as on a three-axis machine.
//
// Also here: the interpolation set (which axes move together between two step points), the
// machine rotation state of an operation (MachRot) and the services the steppers ask of the
// operations, tools and program iterator. Every service is a hook; an empty hook gives the
// neutral answer documented beside it.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/vecmat.h"

namespace MachTree {

// Name of the root node MakeMachTree creates for every machine tree (its second text is empty).
inline constexpr const char* kRootNodeName = "MARSK ROOT";

// Node identifier: kind, number, and a third field the definition uses for sub-numbers.
// Kinds the steppers name: 2 turret group, 3 work piece, 6, 8, 9 tools (number = tool number).
struct NodeID {
  int32_t kind = 10;
  int32_t number = -1;
  int32_t extra = 0;
  bool operator==(const NodeID&) const = default;
};

enum AxisKind : int32_t { kNoAxis = 0, kLinearAxis = 1, kRotaryAxis = 2 };

class Node {
 public:
  using ID = NodeID;

  explicit Node(const ID& id) : id_(id) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const ID& id() const { return id_; }
  Node* parent() const { return parent_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

  // Adds a child placed by offset (child frame in this node's frame at axis value 0).
  std::shared_ptr<Node> add_child(const ID& id, const trMatrix& offset);
  // Makes the node an axis: motion along (linear) or about (rotary, right-handed) dir, a unit
  // vector in the node's own frame, applied after the offset.
  // index is the axis letter (0 X or A, 1 Y or B, 2 Z or C); -1 takes the largest component
  // of dir.
  void make_axis(AxisKind kind, const TPt3d& dir, int index = -1);

  AxisKind axis_kind() const { return axis_; }
  int axis_index() const { return index_; }
  bool is_axis() const { return axis_ != kNoAxis; }
  TPt3d axis_dir() const { return dir_; }
  double value() const { return value_; }
  // Sets the value only when it differs (AxisNode::set_state).
  void set_state(double v) {
    if (v != value_) value_ = v;
  }

  // The node's frame in its parent's frame for the current value.
  trMatrix local() const;
  // The node's frame in the root's frame.
  trMatrix world() const;
  // The same with every rotary axis of the chain taken at 0.
  trMatrix world_unrotated() const;

 private:
  ID id_;
  Node* parent_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  trMatrix offset_;
  AxisKind axis_ = kNoAxis;
  TPt3d dir_{0, 0, 1};
  int index_ = -1;
  double value_ = 0;
};

using NodePtr = std::shared_ptr<Node>;

// A machine axis value by node identifier (the records of SetNamedAxisVals).
struct NamedAxisVal {
  NodeID id;
  double value = 0;
};
using NamedAxisVals = std::vector<NamedAxisVal>;

// Axis filter of SetAxisVals / SetNamedAxisVals.
enum AxisFilter : int32_t { AllAxes = 0, LinearAxes = 1, RotaryAxes = 2 };

NodePtr FindNodeByID(const NodeID& id, const NodePtr& root);
// The tool's position node below a turret-group node: a node of a tool kind (6, 8, 9) whose
// number is the tool.
NodePtr FindToolPosNode(const NodePtr& turretGroup, int32_t tool);
// The axis nodes in tree order (depth first, parent before children, children in order).
std::vector<Node*> AxisNodes(const NodePtr& root);
// Writes values (tree order) into the axes the filter accepts; extra values are ignored, missing
// ones leave their axes alone.
void SetAxisVals(const NodePtr& root, AxisFilter filter, const std::vector<double>& values);
void SetNamedAxisVals(const NodePtr& root, AxisFilter filter, const NamedAxisVals& values);
// MapToVecConverter: all axis values in tree order, from the list (0 for axes it omits).
std::vector<double> MapToVec(const NodePtr& root, const NamedAxisVals& values);
// The frame of node in reference for the current axis values; returns out.
trMatrix& GetNodeTransform(const Node& node, const Node& reference, trMatrix& out);

}  // namespace MachTree

// One axis of an interpolation set.
struct InterpSetAxis {
  MachTree::NodePtr node;
  int32_t mode = 2;
};

// The axes that move between two step points: three linear and two rotary entries, and
// optionally the six system axes (three linear, three rotary) whose values a machine point
// reports.
struct InterpSet {
  MachTree::NodeID ends[2];
  InterpSetAxis linear[3];
  InterpSetAxis rotary[2];
  std::unique_ptr<std::array<MachTree::NodePtr, 6>> system;

  InterpSet() = default;
  InterpSet(const InterpSet& o);  // CopyInterpSet
  InterpSet& operator=(const InterpSet& o);
};

struct InterpNodes {
  MachTree::NodePtr tool;
  MachTree::NodePtr workpiece;
  InterpSet set;
};

// An angle map of an interpolation set: angles by 16-bit key.
using InterpAngleMap = std::multimap<int16_t, TPt3d>;

// Identifier form of an interpolation set: two end nodes, five axis nodes, optional angle map
// and whether the six system axes are wanted.
struct InterpSetInfo {
  MachTree::NodeID ids[7];
  std::shared_ptr<const InterpAngleMap> angles;
  bool system_axes = false;
};

// Rotation hint of an angle solution.
struct trRotHint {
  int32_t a = 4;
  int32_t b = 3;
  int32_t flags = 0;
};

// Operation and instance.
struct OpInstID {
  int16_t op = 0;
  int32_t inst = 1;
};

// The six system axis values of a machine point.
struct SystemAxisState {
  double v[6] = {0, 0, 0, 0, 0, 0};
};

// A machine point: tool position in machine coordinates, the rotary angles A, B, C (degrees, by
// axis index; 0 for axes the machine lacks) and optionally the six system axis values (owned,
// copied with the point). Arithmetic works on pos and rot and keeps the left operand's state.
struct ProgAxisPos {
  TPt3d pos;
  TPt3d rot;
  std::unique_ptr<SystemAxisState> state;

  ProgAxisPos() = default;
  ProgAxisPos(const TPt3d& p, const TPt3d& r) : pos(p), rot(r) {}
  ProgAxisPos(const ProgAxisPos& o)
      : pos(o.pos), rot(o.rot), state(o.state ? std::make_unique<SystemAxisState>(*o.state) : nullptr) {}
  ProgAxisPos(ProgAxisPos&&) noexcept = default;
  ProgAxisPos& operator=(const ProgAxisPos& o) {
    if (this != &o) {
      pos = o.pos;
      rot = o.rot;
      state = o.state ? std::make_unique<SystemAxisState>(*o.state) : nullptr;
    }
    return *this;
  }
  ProgAxisPos& operator=(ProgAxisPos&&) noexcept = default;
};
ProgAxisPos operator-(const ProgAxisPos& a, const ProgAxisPos& b);
ProgAxisPos operator+(const ProgAxisPos& a, const ProgAxisPos& b);
ProgAxisPos operator*(const ProgAxisPos& a, double s);
// p + x (q - p), with the state of p.
ProgAxisPos Interpolate(const ProgAxisPos& p, const ProgAxisPos& q, double x);

class MachRot;

// Resolves the identifier form against the tree.
void ResolveInterpSetIDs(const InterpSetInfo& ids, const MachTree::NodePtr& tree, InterpSet& out);
// The axes on the chains from the common ancestor down to the tool and to the work piece: linear
// ones first, up to three, then rotary ones, up to two, in tree order. The flow-axis-set name is
// for definitions with several sets; the built-in rule ignores it.
void MakeInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& workpiece,
                   const char* flowAxisSetName, InterpSet& out);
// Rotary values of the set at axis indices 0 and 1 of rot (the set's two rotary entries);
// missing entries are skipped.
void SetInterpSetRotVals(InterpSet& set, int32_t mode, const TPt3d& rot);
TPt3d GetInterpSetRotVals(const InterpSet& set);  // 0 for missing entries
// The offset between the tool node and its parent (the turret group) in the work-piece frame at
// the current axis values; zero without nodes.
TPt3d GetToolOffsetVec(const InterpNodes& nodes);
// Set the rotary axes to p.rot, add / subtract the tool offset, restore the rotary values.
void AddToolOffset(ProgAxisPos& p, InterpNodes& nodes);
void RemoveToolOffset(ProgAxisPos& p, InterpNodes& nodes);
// From machine coordinates with all rotary axes at 0 into the work-piece frame at the current
// angles: inverse(frame) x frame-with-rotaries-at-0. Identity without a node.
trMatrix& GetRotXform(const MachTree::Node* workpiece, trMatrix& out);
// The six system axis values; zeros where the block has no node.
void GetMachAxisPositions(double out[6], const std::array<MachTree::NodePtr, 6>& axes);

// Rotation state of the machine for one operation. The angle solution and the cached matrices
// belong to the machine subsystem (StepperServices); what the steppers read is GetAngles and
// matrix 2 (element frame to machine).
class MachRot {
 public:
  MachRot() = default;
  MachRot(const MachRot& o);
  MachRot& operator=(const MachRot& o);

  TPt3d GetAngles() const;
  // Solves the angles for a coordinate system and drops the matrices.
  void SetFromCS(int16_t cs, const trRotHint& hint, bool flag);
  void SetFromMachine(int32_t workpiece, int32_t turretGroup, int32_t tool,
                      const MachTree::NamedAxisVals& vals, const InterpSetInfo& ids);
  // Computes matrix index (0 to 7) when it is absent; returns it.
  const trMatrix& UpdateMatrix(int index);
  void DropMatrices();

  int16_t skip_same_test = 0;
  int16_t tool = 0;
  int32_t workpiece = 0;
  int32_t turret_group = 0;
  TPt3d angles[2];
  std::array<std::unique_ptr<trMatrix>, 8> matrices;
  uint8_t matrices_flag = 0;
  int32_t axis_index[3] = {-1, -1, -1};  // rotary-axis descriptors: axis index 0..2 or -1
  std::multimap<int16_t, TPt3d> interp_angles;
  MachTree::NodePtr node;
  InterpNodes nodes;
};

// Services of the operations, tools, program iterator, machine definition and geometry window
// that the steppers and the wrap mapping call. Fill with SetStepperServices; an empty member
// gives the neutral answer in its comment.
struct StepperServices {
  // Operations.
  std::vector<int16_t> (*GetOpBaseCSList)(int16_t op) = nullptr;  // empty
  std::vector<int16_t> (*GetOpCSList)(int16_t op) = nullptr;      // empty
  int16_t (*GetOpTool)(int16_t op) = nullptr;                     // 0
  int32_t (*GetOpToolTG)(int16_t op) = nullptr;                   // 0
  int32_t (*GetOpWorkpiece)(int16_t op) = nullptr;                // 1
  void (*GetOpRotHint)(int16_t op, trRotHint& hint) = nullptr;    // hint unchanged
  // Tools.
  int32_t (*GetToolType)(int32_t tool) = nullptr;  // 99: no tool
  int32_t (*GetToolTG)(int32_t tool) = nullptr;    // 0
  double (*GetMTlLen)(int32_t tool) = nullptr;     // 0: no mill tool
  bool (*TGSupportsTCP)(int32_t tg) = nullptr;     // false
  // Machine tree: the tree of a tool and work piece, with its tool and work-piece nodes.
  MachTree::NodePtr (*MakeOpMachTree)(int32_t tool, int32_t workpiece, bool sixAxes,
                                      MachTree::NodePtr& toolNode,
                                      MachTree::NodePtr& wpNode) = nullptr;  // none
  // Rotation state (MachRot): angle solution for a CS, set-up from a machine state or an
  // operation, the cached matrices.
  void (*MachRotSetFromCS)(MachRot& r, int16_t cs, const trRotHint& hint, bool flag) = nullptr;  // angles 0
  void (*MachRotSetFromMachine)(MachRot& r, int32_t wp, int32_t tg, int32_t tool,
                                const MachTree::NamedAxisVals& vals,
                                const InterpSetInfo& ids) = nullptr;  // records wp, tg, tool
  void (*GetOpMachRot)(const OpInstID& op, MachRot& r) = nullptr;  // tool, wp, tg of the op
  void (*MachRotUpdateMatrix)(MachRot& r, int index, trMatrix& out) = nullptr;  // identity
  // Sets the rotary axes so that the tool lies along the CS's third axis.
  void (*AlignRotToCS)(int16_t cs, InterpNodes& nodes, const trRotHint& hint) = nullptr;  // nothing
  // Program iterator: the saved end state of an operation instance.
  bool (*FindSavedOpState)(const OpInstID& op, MachTree::NamedAxisVals& vals,
                           InterpSetInfo& ids) = nullptr;  // false
  // Machine definition and workgroups (wrap mapping).
  int16_t (*GetWPAxisCS)(int32_t wp) = nullptr;     // 0: the rotary axis is the part's Z
  int32_t (*GetWPAxisDirSign)(int32_t wp) = nullptr;  // 1
  bool (*IsWPAxisInCSPlane)(int16_t cs) = nullptr;  // false
  bool (*UseMachineAxisOption)() = nullptr;         // false
  bool (*IsDisplayBarItem15On)() = nullptr;         // false
  bool (*IsWGWrapped)() = nullptr;                  // false: the workgroup in use is flat
  // Geometry window scale: view units per part unit (ToViewLength); 1.
  double (*ViewScale)() = nullptr;
};

void SetStepperServices(const StepperServices& s);
const StepperServices& GetStepperServices();

// Neutral-answer wrappers of the members above.
namespace StepSvc {
std::vector<int16_t> GetOpBaseCSList(int16_t op);
std::vector<int16_t> GetOpCSList(int16_t op);
int16_t GetOpTool(int16_t op);
int32_t GetOpToolTG(int16_t op);
int32_t GetOpWorkpiece(int16_t op);
void GetOpRotHint(int16_t op, trRotHint& hint);
int32_t GetToolType(int32_t tool);
int32_t GetToolTG(int32_t tool);
double GetMTlLen(int32_t tool);  // length of a mill tool in part units, 0 for any other
bool TGSupportsTCP(int32_t tg);
MachTree::NodePtr MakeOpMachTree(int32_t tool, int32_t wp, bool sixAxes, MachTree::NodePtr& toolNode,
                                 MachTree::NodePtr& wpNode);
void GetOpMachRot(const OpInstID& op, MachRot& r);
void AlignRotToCS(int16_t cs, InterpNodes& nodes, const trRotHint& hint);
bool FindSavedOpState(const OpInstID& op, MachTree::NamedAxisVals& vals, InterpSetInfo& ids);
int16_t GetWPAxisCS(int32_t wp);
int32_t GetWPAxisDirSign(int32_t wp);
double ToViewLength(double length);
double FromViewLength(double length);
}  // namespace StepSvc
