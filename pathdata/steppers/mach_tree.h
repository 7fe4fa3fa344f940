#pragma once
// The machine model: a kinematic tree of reference frames whose root is the machine's fixed base.
// Every component, axis, tool position and mounted tool is one node; a node's place is its
// parent's place followed by its own local transform (a fixed datum, or the motion of an axis
// for its current value: length units along a linear axis, degrees about a rotary one). The
// machine subsystem builds the tree of a machine definition and hands it over through
// StepperServices::MakeOpMachTree; without it no operation has a tree and the steppers behave as
// on a three-axis machine.
//
// Nodes are held by std::shared_ptr: a parent owns its children, a child holds a weak link to
// its parent, so dropping the last pointer to the root frees the tree. Each node caches its world
// matrix (node frame to root frame) and its inverse; the cache is invalidated down the subtree of
// an axis whose value changes, and only then.
//
// Also here: the interpolation set (which axes move together between two step points), the
// machine rotation state of an operation (MachRot) and the services the steppers ask of the
// operations, tools and program iterator. Every service is a hook; an empty hook gives the
// neutral answer documented beside it.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/vecmat.h"

namespace MachTree {

// Name of the root node MakeMachTree creates for every machine tree (its second text is empty).
inline constexpr const char* kRootNodeName = "MARSK ROOT";

// Node identity: a kind and two numbers, ordered lexicographically as signed integers.
struct NodeID {
  enum Type : int32_t {
    Root = 0,
    Axis = 1,          // a: index of the axis in the definition's node list
    TurretGroup = 2,   // a: component id
    WorkPiece = 3,     // a: component id (the work-piece number)
    Component = 4,     // a: component id
    ToolPos = 5,       // a: turret-group id, b: position number
    Tool = 6,          // a: tool number
    Part = 7,          // a: work-piece number
    TouchOff = 8,      // a: tool number
    HolderAttach = 9,  // a: tool number
    Custom = 10,       // a: component id, or the serial number of an axis made by name
  };
  struct Val {
    int32_t a = 0;
    int32_t b = 0;
    constexpr Val() = default;
    constexpr Val(int32_t a_, int32_t b_) : a(a_), b(b_) {}
    bool operator==(const Val&) const = default;
    auto operator<=>(const Val&) const = default;
  };

  Type type = Root;
  Val val;

  constexpr NodeID() = default;
  constexpr NodeID(int32_t t, int32_t a, int32_t b = 0) : type(static_cast<Type>(t)), val(a, b) {}
  constexpr NodeID(Type t, const Val& v) : type(t), val(v) {}
  bool operator==(const NodeID&) const = default;
  auto operator<=>(const NodeID&) const = default;
};

// The identifier of no node, which records that name no node carry ({Custom, -1, 0}: the
// custom-axis serial numbers start at 0, so no node ever has it).
inline constexpr NodeID kNoneID{NodeID::Custom, -1, 0};

// The next custom-axis identity {Custom, serial, 0}; the process-wide serial starts at 0 and only
// grows, so two custom axes never share an identity.
NodeID MakeCustomAxisID();

// Decimal text of n; "Value not convertible to string" when it cannot be formatted.
template <class T>
std::string ToString(T n);
// "MARSK TOOLPOS (tg, pos)".
std::string ToolPosName(int32_t turretGroup, int32_t position);

class Node {
 public:
  using ID = NodeID;
  enum NodeType : int32_t { Plain = 0, Datum = 1, AxisKind = 2 };

  Node(std::string name, std::string user_name, const ID& id);
  // Member-wise: names, identity, parent link, the same child pointers, flags and matrices.
  Node(const Node& o);
  Node& operator=(const Node&) = delete;
  virtual ~Node();

  virtual NodeType node_type() const { return Plain; }
  // A node of the same class made by the copy constructor (children shared, not copied).
  virtual std::shared_ptr<Node> clone() const;

  const std::string& name() const { return name_; }
  const std::string& user_name() const { return user_name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  void set_user_name(std::string n) { user_name_ = std::move(n); }
  const ID& id() const { return id_; }
  void set_id(const ID& id) { id_ = id; }
  // The parent, or null for the root, a detached node or one whose parent has gone.
  std::shared_ptr<Node> parent() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

  // The node's frame in the root frame for the current axis values (cached).
  const trMatrix& matrix() const;
  // Its inverse (cached).
  const trMatrix& GetInverseMatrix() const;
  bool matrix_valid() const { return matrix_valid_; }
  bool inverse_valid() const { return inverse_valid_; }
  // Drops the cached matrices of the node and its subtree; stops at a node already invalid,
  // whose descendants are invalid too.
  void InvalidateSubtree();

  // The world matrix with every rotary axis of the chain taken at 0 (not cached).
  trMatrix world_unrotated() const;

 protected:
  // Multiplies the node's own local transform onto the right of m; rotaryAtZero leaves out the
  // motion of a rotary axis.
  virtual void apply_local(trMatrix& m, bool rotaryAtZero) const;
  // Applies the local transform to the cached world matrix.
  void xform_mx() const { apply_local(world_, false); }

 private:
  friend void AddChild(const std::shared_ptr<Node>&, const std::shared_ptr<Node>&);
  friend bool AddChildChecked(const std::shared_ptr<Node>&, const std::shared_ptr<Node>&);
  friend void DetachNode(const std::shared_ptr<Node>&);
  friend void SpliceOutNode(const std::shared_ptr<Node>&);
  friend std::shared_ptr<Node> CopyTree(const std::shared_ptr<Node>&);
  friend std::shared_ptr<Node> CopyTreeToward(const std::shared_ptr<Node>&,
                                              const std::vector<std::shared_ptr<Node>>&);
  // Clone of src whose subtree is deep-copied, keeping only the children in keep (all when null).
  static std::shared_ptr<Node> copy_subtree(const std::shared_ptr<Node>& src, const std::set<const Node*>* keep);

  std::string name_;
  std::string user_name_;
  ID id_;
  std::weak_ptr<Node> parent_;
  std::vector<std::shared_ptr<Node>> children_;
  mutable bool matrix_valid_ = false;
  mutable bool inverse_valid_ = false;
  mutable trMatrix world_;
  mutable trMatrix inverse_;
};

using NodePtr = std::shared_ptr<Node>;

// A node placed in its parent by a fixed transform.
class DatumNode : public Node {
 public:
  DatumNode(std::string name, std::string user_name, const ID& id, const trMatrix& datum);
  DatumNode(std::string name, std::string user_name, const ID& id);
  DatumNode(const DatumNode&) = default;

  NodeType node_type() const override { return Datum; }
  NodePtr clone() const override;

  // The transform from the node's frame to its parent's frame.
  const trMatrix& datum() const { return datum_; }
  void set_datum(const trMatrix& m);  // invalidates the subtree

 protected:
  void apply_local(trMatrix& m, bool rotaryAtZero) const override;

 private:
  trMatrix datum_;
};

// The tool's mount matrix (the datum of its ToolNode) comes from the tool data above this layer.
// The hook answers false when it has no such tool; the datum is then the identity.
using ToolMountMatrixFn = bool (*)(int16_t tool, trMatrix& out);
void SetToolMountMatrixHook(ToolMountMatrixFn fn);
trMatrix ToolMountMatrix(int16_t tool);

// A mounted tool: "MARSK T<n>", identity {Tool, n, 0}, datum the tool's mount matrix.
class ToolNode : public DatumNode {
 public:
  explicit ToolNode(int16_t tool_number);
  ToolNode(const ToolNode&) = default;
  NodePtr clone() const override;

  int16_t tool = 0;
};

// A tool position of a turret group: "MARSK TOOLPOS (tg, pos)", identity {ToolPos, tg, pos}.
class ToolPosNode : public DatumNode {
 public:
  ToolPosNode(int32_t turretGroup, int32_t position, const trMatrix& datum);
  ToolPosNode(const ToolPosNode&) = default;
  NodePtr clone() const override;

  bool atc = false;        // an automatic-tool-change position
  double tc_value = 0;     // tool-change axis value at which the position is in place
  int16_t tool = 0;        // tool selected at the position; 0 none
  std::string sub_pos_axis;  // axis that sets a tool's sub-position here; empty when none
};

// A turret group. The component's matrix is in metres (the definition's unit); the node keeps it
// in part units.
class TGNode : public DatumNode {
 public:
  // From a turret-group component: its names, id, matrix (translation in metres), turret-group
  // type (3 and 4 are changers: one loaded position at a time), bidirectional indexing and the
  // name of its tool-change axis.
  TGNode(std::string name, std::string user_name, int32_t componentId, const trMatrix& componentMatrix,
         int32_t tgType, bool bidirectional, std::string tcAxis);
  TGNode(const TGNode&) = default;
  NodePtr clone() const override;

  bool changer = false;
  bool bidirectional = false;
  int32_t current_pos = -1;  // position last loaded; -1 none
  std::string tc_axis;
};

// Length factor from the definition's metres to part units: 39.37007874 in an inch part, 1000
// in a millimetre part.
double MachUnitFactor();

class AxisNode : public Node {
 public:
  enum AxisType : int32_t { Other = 0, Linear = 1, Rotary = 2 };
  struct Limits {
    bool limited = false;
    double min = 0;
    double max = 0;
    Limits() = default;
    Limits(double mn, double mx) : limited(true), min(mn), max(mx) {}
  };

  // A custom axis made by name: identity {Custom, next serial, 0}.
  explicit AxisNode(std::string name);
  AxisNode(std::string name, std::string user_name, const ID& id);
  AxisNode(const AxisNode&) = default;

  NodeType node_type() const override { return AxisKind; }
  NodePtr clone() const override;
  virtual AxisType axis_type() const { return Other; }
  // The motion of the axis at value v, in out; returns out.
  virtual trMatrix& motion_mx(double v, trMatrix& out) const;
  // Moves the axis geometry by m (direction turned, centre moved).
  virtual void transform(const trMatrix& m);

  double state() const { return value_; }
  // Stores v and invalidates the subtree when v differs (or either is not a number); returns
  // the previous value. An equal value changes nothing, so re-posing costs nothing.
  double set_state(double v);
  // The axis letter: 0, 1, 2 for X, Y, Z (linear) or A, B, C (rotary); -1 unknown.
  int32_t axis_index() const { return axis; }

  Limits limits;
  double max_feed = 0;
  double max_step = 0;
  int32_t axis = -1;
  bool turret = false;
  bool user_flag = true;

 protected:
  void apply_local(trMatrix& m, bool rotaryAtZero) const override;

 private:
  double value_ = 0;
};

class LinearAxisNode : public AxisNode {
 public:
  LinearAxisNode(std::string name, std::string user_name, const ID& id);
  LinearAxisNode(const LinearAxisNode&) = default;
  NodePtr clone() const override;
  AxisType axis_type() const override { return Linear; }
  trMatrix& motion_mx(double v, trMatrix& out) const override;
  void transform(const trMatrix& m) override;

  TPt3d direction{0, 0, 1};
};

class RotaryAxisNode : public AxisNode {
 public:
  RotaryAxisNode(std::string name, std::string user_name, const ID& id);
  RotaryAxisNode(const RotaryAxisNode&) = default;
  NodePtr clone() const override;
  AxisType axis_type() const override { return Rotary; }
  // Rotation by v degrees about the line through center along direction.
  trMatrix& motion_mx(double v, trMatrix& out) const override;
  void transform(const trMatrix& m) override;

  TPt3d direction{0, 0, 1};
  TPt3d center{0, 0, 0};
  double zero = 0;  // the definition's zero angle of the axis
};

using AxisNodePtr = std::shared_ptr<AxisNode>;

// The node as an axis, or null.
AxisNode* AsAxis(Node* n);
const AxisNode* AsAxis(const Node* n);
AxisNodePtr AsAxis(const NodePtr& n);

// ---- Links ----

// Appends child to parent's children and takes it from its old parent (order of the rest kept);
// nothing when parent already holds it, when either is null, or when child is parent or one of
// its ancestors (a cycle would make the upward walks endless). Cached matrices are not touched.
void AddChild(const NodePtr& parent, const NodePtr& child);
// The same, answering whether the child now hangs below parent.
bool AddChildChecked(const NodePtr& parent, const NodePtr& child);
// Takes the node from its parent; a null or parentless node is left alone.
void DetachNode(const NodePtr& node);
// Takes the node out and gives its children, in order, to its parent (appended at the end).
void SpliceOutNode(const NodePtr& node);
// A deep copy of src and its subtree. The copy of src keeps src's parent link; deeper copies
// point to their copied parents. Null for null.
NodePtr CopyTree(const NodePtr& src);
// A copy of only the branches from root that lead to the given nodes.
NodePtr CopyTreeToward(const NodePtr& root, const std::vector<NodePtr>& nodes);

// The frame of `from` in the frame of `to` for the current axis values; returns out.
trMatrix& GetNodeTransform(const Node& from, const Node& to, trMatrix& out);

// ---- Visitors ----

class NodeVisitor {
 public:
  virtual ~NodeVisitor() = default;
  virtual void visit(const NodePtr& node) = 0;
  virtual bool done() { return false; }
};

class ConstNodeVisitor {
 public:
  virtual ~ConstNodeVisitor() = default;
  virtual void visit(const std::shared_ptr<const Node>& node) = 0;
  virtual bool done() { return false; }
};

enum VisitDir : int32_t { Up = 0, Down = 1 };

// Down: the start node and its descendants depth first, pre-order, children in order. Up: the
// start node and its ancestors. Either stops as soon as done() is true; a null start visits
// nothing. Any non-zero direction is Down.
void WalkTree(const NodePtr& start, NodeVisitor& v, int32_t dir);
void WalkTree(const std::shared_ptr<const Node>& start, ConstNodeVisitor& v, int32_t dir);

// ---- Axis values ----

// A machine axis value by node identifier (the records of SetNamedAxisVals).
struct NamedAxisVal {
  NodeID id = kNoneID;
  double value = 0;
};
using NamedAxisVals = std::vector<NamedAxisVal>;

// Axis filter of SetAxisVals / SetNamedAxisVals.
enum AxisFilter : int32_t { AllAxes = 0, LinearAxes = 1, RotaryAxes = 2 };

NodePtr FindNodeByID(const NodeID& id, const NodePtr& root);
// The tool's position node below a turret-group node: a node of a tool kind (Tool, TouchOff,
// HolderAttach) whose number is the tool.
NodePtr FindToolPosNode(const NodePtr& turretGroup, int32_t tool);
// The axis nodes in tree order (depth first, parent before children, children in order).
std::vector<AxisNode*> AxisNodes(const NodePtr& root);
// Writes values (tree order) into the axes the filter accepts; extra values are ignored, missing
// ones leave their axes alone.
void SetAxisVals(const NodePtr& root, AxisFilter filter, const std::vector<double>& values);
void SetNamedAxisVals(const NodePtr& root, AxisFilter filter, const NamedAxisVals& values);
// MapToVecConverter: all axis values in tree order, from the list (0 for axes it omits).
std::vector<double> MapToVec(const NodePtr& root, const NamedAxisVals& values);

}  // namespace MachTree

// One axis of an interpolation set.
struct InterpSetAxis {
  MachTree::AxisNodePtr node;
  int32_t mode = 2;
};

// The axes that move between two step points: three linear and two rotary entries, and
// optionally the six system axes (three linear, three rotary) whose values a machine point
// reports.
struct InterpSet {
  MachTree::NodeID ends[2] = {MachTree::kNoneID, MachTree::kNoneID};
  InterpSetAxis linear[3];
  InterpSetAxis rotary[2];
  std::unique_ptr<std::array<MachTree::AxisNodePtr, 6>> system;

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
  MachTree::NodeID ids[7] = {MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID,
                             MachTree::kNoneID, MachTree::kNoneID, MachTree::kNoneID};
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
void GetMachAxisPositions(double out[6], const std::array<MachTree::AxisNodePtr, 6>& axes);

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
  int16_t cs = 0;           // the CS the angles were solved for (SetFromCS); 0 none
  int32_t tool_axis = -1;   // angles index (0..2) of the axis that turns the tool; -1 none
  double angle_offset = 0;  // degrees added to the tool's orientation angle on that axis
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
