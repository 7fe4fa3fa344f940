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
// The other node names the tree gives its attachment points, by number: "MARSK HOLDER ATTACH n",
// "MARSK T n" (no space), "MARSK TOUCHOFF n", "MARSK PART n" and the part node's user name "Pn".
std::string HolderAttachName(int32_t tool);
std::string ToolNodeName(int32_t tool);
std::string TouchOffName(int32_t tool);
std::string PartNodeName(int32_t workPiece);
std::string PartNodeUserName(int32_t workPiece);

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
  // The node's kind of frame, kept as a field so that the chain reads, which visit a few frames
  // at every posing, tell it without a virtual call. Set by each class's constructors and by a
  // new datum; it agrees with node_type(), axis_type() and, for a datum, whether the datum's
  // linear part is exactly the unit matrix.
  enum class FrameKind : uint8_t { Plain, ShiftDatum, TurnDatum, OtherAxis, LinearAxis, RotaryAxis };
  FrameKind frame_kind() const { return frame_kind_; }
  // A node of the same class made by the copy constructor (children shared, not copied).
  virtual std::shared_ptr<Node> clone() const;

  const std::string& name() const { return name_; }
  const std::string& user_name() const { return user_name_; }
  // A new name changes what a look-up by name finds and which axis a named pose sets: it counts
  // as a change of the tree's shape.
  void set_name(std::string n);
  void set_user_name(std::string n) { user_name_ = std::move(n); }
  const ID& id() const { return id_; }
  // A new id changes what a look-up by id finds: it counts as a change of the tree's shape.
  void set_id(const ID& id);
  // The parent, or null for the root, a detached node or one whose parent has gone.
  std::shared_ptr<Node> parent() const { return parent_.lock(); }
  // The same without taking a hold on it, for walks up a chain that free no node on the way:
  // a node lives while the link of a living child to it does.
  const Node* parent_node() const { return parent_.expired() ? nullptr : parent_raw_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }

  // The node's frame in the root frame for the current axis values (cached).
  const trMatrix& matrix() const;
  // Its inverse (cached).
  const trMatrix& GetInverseMatrix() const;
  bool matrix_valid() const { return matrix_valid_; }
  bool inverse_valid() const { return inverse_valid_; }
  // Drops the cached matrices (and shifts) of the node and its subtree; stops at a node with
  // neither, whose descendants have neither too.
  void InvalidateSubtree();

  // The world matrix with every rotary axis of the chain taken at 0 (not cached).
  trMatrix world_unrotated() const;

 protected:
  // Multiplies the node's own local transform onto the right of m; rotaryAtZero leaves out the
  // motion of a rotary axis.
  virtual void apply_local(trMatrix& m, bool rotaryAtZero) const;
  // The form of the local transform for the current values: none (the parent's frame itself),
  // a shift by *by with an exactly unit linear part (as a datum that only moves, or a linear
  // axis), or any other.
  enum class LocalForm : uint8_t { None, Shift, General };
  LocalForm local_form(TPt3d& by) const;
  // The kind, and for a datum that only shifts whether every component of its shift is finite.
  void set_frame_kind(FrameKind k, bool finiteShift = false) {
    frame_kind_ = k;
    finite_shift_ = k == FrameKind::ShiftDatum && finiteShift;
  }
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
  // Reads the chains of frames that only shift (the linear posing's short way).
  friend struct ShiftChain;
  // The cached world matrix from the parent's (null: the root frame) and the local transform.
  void place_below(const trMatrix* parentWorld) const;
  // The rest of InvalidateSubtree below a node with more than one child (already dropped itself).
  static void InvalidateBranches(const Node& branching);
  // Clone of src whose subtree is deep-copied, keeping only the children in keep (all when null).
  static std::shared_ptr<Node> copy_subtree(const std::shared_ptr<Node>& src, const std::set<const Node*>* keep);

  std::string name_;
  std::string user_name_;
  ID id_;
  FrameKind frame_kind_ = FrameKind::Plain;
  // A datum that only shifts, by a finite shift: the chain reads sum it on one look.
  bool finite_shift_ = false;
  // Links to the parent: a weak one says whether it still lives, the plain pointer is read then.
  void set_parent(const std::shared_ptr<Node>& p) {
    parent_ = p;
    parent_raw_ = p.get();
  }
  std::weak_ptr<Node> parent_;
  Node* parent_raw_ = nullptr;
  std::vector<std::shared_ptr<Node>> children_;
  mutable bool matrix_valid_ = false;
  mutable bool inverse_valid_ = false;
  mutable trMatrix world_;
  mutable trMatrix inverse_;
  // Left by ShiftChain when every frame of the chain up to the root only shifts: the world
  // translation, the chain's length (this node and its ancestors) and the shape count it was
  // found at. Dropped with the matrices; a copy starts without it. The count stands for the
  // flag too, 0 when none is left: a node is made only by a shape edit, so once one exists the
  // count is never 0, and a read finds a translation by one compare.
  mutable uint32_t shift_depth_ = 0;
  mutable uint64_t shift_shape_ = 0;
  mutable double shift_t_[3] = {0, 0, 0};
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
  // The chain reads add the datum's shift on at every posing.
  friend struct ShiftChain;
  // Sets the frame kind and the shift as the reads take it, from datum_.
  void datum_changed();
  trMatrix datum_;
  // The datum's translation with +0 added to each component (a negative zero made positive, as
  // the sums on the unit linear part make it), and whether every component is finite: written
  // with the datum alone, so that the reads neither form nor judge it again.
  double shift_[3] = {0, 0, 0};
  bool shift_finite_ = true;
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
  // A custom axis made by name, as AxisNode's.
  explicit LinearAxisNode(std::string name);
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
  // A custom axis made by name, as AxisNode's.
  explicit RotaryAxisNode(std::string name);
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
// its ancestors (a cycle would make the upward walks endless). What the moved subtree kept goes.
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

// ---- Axis filters ----

// Which axes an axis-value operation takes part in. Passed by reference; a holder that outlives
// the call keeps a clone.
class AxisFilter {
 public:
  virtual ~AxisFilter() = default;
  virtual bool match(const AxisNode& axis) const = 0;
  virtual std::unique_ptr<AxisFilter> clone() const = 0;
};

// Every axis.
struct AllAxes final : AxisFilter {
  bool match(const AxisNode&) const override { return true; }
  std::unique_ptr<AxisFilter> clone() const override;
};

// Rotary axes, and the system axes ("SystemAxis:..." by name) whatever their kind.
struct RotAxes final : AxisFilter {
  bool match(const AxisNode& axis) const override;
  std::unique_ptr<AxisFilter> clone() const override;
};

// The rotary C axis (axis index 2).
struct SpindleAxis final : AxisFilter {
  bool match(const AxisNode& axis) const override;
  std::unique_ptr<AxisFilter> clone() const override;
};

// The axes whose identity is listed.
struct ListedAxes final : AxisFilter {
  ListedAxes() = default;
  explicit ListedAxes(std::set<NodeID> list) : ids(std::move(list)) {}
  bool match(const AxisNode& axis) const override { return ids.count(axis.id()) != 0; }
  std::unique_ptr<AxisFilter> clone() const override;

  std::set<NodeID> ids;
};

// ---- Finding nodes ----

// Each searches from start (Down: start and its subtree in pre-order; Up: start and its
// ancestors) and answers the first match, or null.
AxisNodePtr FindAxisNode(AxisNode::AxisType type, int32_t index, const NodePtr& start, int32_t dir = Down);
NodePtr FindNodeByID(const NodeID& id, const NodePtr& start, int32_t dir = Down);
NodePtr FindNodeByName(const std::string& name, const NodePtr& start, int32_t dir = Down);
NodePtr FindNodeByType(NodeID::Type type, const NodePtr& start, int32_t dir = Down);
// True when node is start or one of its ancestors.
bool IsSelfOrAncestor(const Node* node, const NodePtr& start);

// Key matches of NodeFinder.
bool KeyMatch(const Node& n, const std::pair<AxisNode::AxisType, int>& key);
bool KeyMatch(const Node& n, const NodeID& key);
bool KeyMatch(const Node& n, const std::string& key);
bool KeyMatch(const Node& n, const NodePtr& key);
bool KeyMatch(const Node& n, const NodeID::Type& key);
// A tool-position node whose tool-change axis value equals value within 1e-10.
struct TurretAxisMatch {
  double value = 0;
};
bool KeyMatch(const Node& n, const TurretAxisMatch& key);

// Stops the walk at the first node matching the key.
template <class K>
class NodeFinder final : public ConstNodeVisitor {
 public:
  explicit NodeFinder(const K& k) : key(&k) {}
  void visit(const std::shared_ptr<const Node>& node) override {
    if (!result && KeyMatch(*node, *key)) result = std::const_pointer_cast<Node>(node);
  }
  bool done() override { return result != nullptr; }

  NodePtr result;
  const K* key;
};

// ---- Axis values ----

// An axis value by axis name.
struct NamedAxisVal {
  std::string name;
  double value = 0;
};
using NamedAxisVals = std::vector<NamedAxisVal>;

// The visitors behind the axis-value operations. Each takes part only for axis nodes that pass
// its filter; the order of values is the walk order.
class AxisGetter final : public ConstNodeVisitor {
 public:
  AxisGetter(const AxisFilter& f, std::vector<double>& o) : filter(&f), out(&o) {}
  void visit(const std::shared_ptr<const Node>& node) override;
  const AxisFilter* filter;
  std::vector<double>* out;
};

class NamedAxisGetter final : public ConstNodeVisitor {
 public:
  NamedAxisGetter(const AxisFilter& f, NamedAxisVals& o) : filter(&f), out(&o) {}
  void visit(const std::shared_ptr<const Node>& node) override;
  const AxisFilter* filter;
  NamedAxisVals* out;
};

// Reads each value and sets the axis to 0.
class AxisGetAndZeroer final : public NodeVisitor {
 public:
  AxisGetAndZeroer(const AxisFilter& f, std::vector<double>& o) : filter(&f), out(&o) {}
  void visit(const NodePtr& node) override;
  const AxisFilter* filter;
  std::vector<double>* out;
};

// Writes the values in order; done when they are used up.
class AxisSetter final : public NodeVisitor {
 public:
  AxisSetter(const AxisFilter& f, const std::vector<double>& v) : filter(&f), values(&v) {}
  void visit(const NodePtr& node) override;
  bool done() override { return size_t(count) >= values->size(); }
  const AxisFilter* filter;
  const std::vector<double>* values;
  int32_t count = 0;
};

// Writes the values in order and takes the old ones back into the list.
class AxisSwapper final : public NodeVisitor {
 public:
  AxisSwapper(const AxisFilter& f, std::vector<double>& v) : filter(&f), values(&v) {}
  void visit(const NodePtr& node) override;
  bool done() override { return size_t(count) >= values->size(); }
  const AxisFilter* filter;
  std::vector<double>* values;
  int32_t count = 0;
};

// Sets each axis named in the list; done when as many axes as records were set.
class NamedAxisSetter final : public NodeVisitor {
 public:
  NamedAxisSetter(const AxisFilter& f, const NamedAxisVals& v)
      : filter(&f), values(&v), remaining(int32_t(v.size())), cursor(v.size()) {}
  void visit(const NodePtr& node) override;
  bool done() override { return remaining <= 0; }
  const AxisFilter* filter;
  const NamedAxisVals* values;
  int32_t remaining;
  size_t cursor;
};

// One value per axis node (no filter): the listed value of its name, else 0.
class MapToVecConverter final : public ConstNodeVisitor {
 public:
  MapToVecConverter(const NamedAxisVals& v, std::vector<double>& o) : values(&v), out(&o), cursor(v.size()) {}
  void visit(const std::shared_ptr<const Node>& node) override;
  const NamedAxisVals* values;
  std::vector<double>* out;
  size_t cursor;
};

// A list read with one start, direction and filter fits a write with the same three on a tree
// of the same shape.
std::vector<double>& GetAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, std::vector<double>& out);
// Sets the first axes in walk order; axes beyond the values keep theirs, extra values are ignored.
void SetAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, const std::vector<double>& values);
std::vector<double>& GetAndZeroAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f,
                                        std::vector<double>& out);
// The new values go in and the old ones come back in the list: a second call restores the tree.
std::vector<double>& SwapAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, std::vector<double>& values);
NamedAxisVals& GetNamedAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, NamedAxisVals& out);
// Axes whose names are not listed keep their values; names of no axis are ignored.
void SetNamedAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, const NamedAxisVals& values);
// One value per axis of the whole tree in walk order, 0 for the axes the list does not name.
std::vector<double>& NamedValsToVec(const NamedAxisVals& values, const NodePtr& root, std::vector<double>& out);

// Saves the values of the chosen axes and puts them back when it goes.
class AxisSaver {
 public:
  AxisSaver(const NodePtr& start, int32_t dir, const AxisFilter& f);
  ~AxisSaver();
  AxisSaver(const AxisSaver&) = delete;
  AxisSaver& operator=(const AxisSaver&) = delete;

 private:
  NodePtr start_;
  int32_t dir_;
  std::unique_ptr<AxisFilter> filter_;
  std::vector<double> saved_;
};

// Sets the chosen axes to 0 and puts their values back when it goes.
class TempZeroer {
 public:
  TempZeroer(const NodePtr& start, int32_t dir, const AxisFilter& f);
  ~TempZeroer();
  TempZeroer(const TempZeroer&) = delete;
  TempZeroer& operator=(const TempZeroer&) = delete;

 private:
  NodePtr start_;
  int32_t dir_;
  std::unique_ptr<AxisFilter> filter_;
  std::vector<double> saved_;
};

}  // namespace MachTree

// One slot of an interpolation set: the axis and the side of the chain it lies on (0 the tool
// side, 1 the part side, 2 not assigned: a fresh slot).
struct InterpSetAxis {
  MachTree::AxisNodePtr node;
  int32_t side = 2;
};

// The axes that move the tool relative to the part for a flow or an operation: up to three
// linear and two rotary slots, used slots packed at the front, and optionally the six system
// axes (three linear, three rotary) whose values a machine point reports. A set shares its
// nodes with the tree it was built or resolved against.
struct InterpSet {
  using Axis = InterpSetAxis;
  MachTree::NodeID ends[2] = {MachTree::kNoneID, MachTree::kNoneID};  // tool side, part side
  InterpSetAxis linear[3];
  InterpSetAxis rotary[2];
  std::unique_ptr<std::array<MachTree::AxisNodePtr, 6>> system;

  InterpSet() = default;
  InterpSet(const InterpSet& o);  // CopyInterpSet
  InterpSet& operator=(const InterpSet& o);  // AssignInterpSet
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

#pragma pack(push, 1)
// Allowed angles of one rotary axis for an operation.
struct trRotLimits {
  uint8_t present = 0;
  double min = 0;
  double max = 0;
};
// Rotation hint of an angle solution: preference 0 least R1 travel first, 1 least R2 travel
// first, 2 least summed travel, 3 least largest travel, 4 the program's default; direction 0 R1
// must not turn backwards, 1 not forwards, 2 and 3 no restriction; the ranges of R1 and R2.
struct trRotHint {
  int32_t preference = 4;
  uint32_t direction = 3;
  trRotLimits r1;
  trRotLimits r2;

  // Replaces the default entries (NormalizeRotHint); returns the hint.
  trRotHint& resolve_defaults();
};
#pragma pack(pop)
static_assert(sizeof(trRotLimits) == 17);
static_assert(sizeof(trRotHint) == 42);

// Preference 4 becomes the program's default preference (the settings value of
// kDefaultRotPreferenceName, 1 when unset), direction 3 becomes 2.
inline constexpr const char* kDefaultRotPreferenceKey = "Software\\Marsk\\Korvanex\\Machining";
inline constexpr const char* kDefaultRotPreferenceName = "DefaultRotPreference";
trRotHint& NormalizeRotHint(trRotHint& hint);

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

// ---- Interpolation sets ----

void SwapInterpSet(InterpSet& a, InterpSet& b);
void ClearInterpSet(InterpSet& set);
// The stored form: end IDs and the IDs of the used slots (linear, then rotary).
InterpSetInfo MakeInterpSetIDs(const InterpSet& set);
// Clears out and resolves the stored form against the tree that holds node (Algorithms: the
// end nodes are found downward from node, the axes between them collected, then placed in the
// stored order).
void ResolveInterpSetIDs(const InterpSetInfo& ids, const MachTree::NodePtr& node, InterpSet& out);
// A fresh set resolved against the tree.
InterpSet MakeInterpSet(const InterpSetInfo& ids, const MachTree::NodePtr& node);
// Same ends and the same used axis IDs in any order.
bool InterpSetIDsEqual(const InterpSetInfo& a, const InterpSetInfo& b);
int CountInterpSetAxisIDs(const InterpSetInfo& ids);
void AddInterpSetAxisID(InterpSetInfo& ids, const MachTree::NodeID& id);
int FindInterpSetAxisID(const InterpSetInfo& ids, const MachTree::NodeID& id);

// The axes collected between two nodes, at most one entry per node, ordered by node identity
// (the definition order of a built tree).
struct InterpAxisLess {
  bool operator()(const InterpSetAxis& a, const InterpSetAxis& b) const;
};
using InterpAxisCollection = std::set<InterpSetAxis, InterpAxisLess>;

// Adds the axes of one chain to a collection: an axis met from both ends cancels out. The
// axis-name list (a flow axis set) limits which axes are taken; null takes all.
class NodeAdder final : public MachTree::ConstNodeVisitor {
 public:
  NodeAdder(InterpAxisCollection& t, int32_t s, const std::vector<std::string>* axisSet)
      : target(&t), side(s), axis_set(axisSet) {}
  void visit(const std::shared_ptr<const MachTree::Node>& node) override;
  InterpAxisCollection* target;
  int32_t side;
  const std::vector<std::string>* axis_set;
};
// The axes that move a relative to b: those on one chain to the root but not on both; side 0 for
// a's chain, 1 for b's.
InterpAxisCollection& CollectChainAxes(const MachTree::NodePtr& a, const MachTree::NodePtr& b,
                                       const std::vector<std::string>* axisSet, InterpAxisCollection& out);
// The set between a tool-side and a part-side node, limited to the axes named by axisSet (null:
// every axis between them); tool-change axes are left out. The machine's flow axis sets are
// looked up by the machine layer's overload of the same name.
void BuildFlowInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& part,
                        const std::vector<std::string>* axisSet, InterpSet& out);
// The end IDs can be found from the two start nodes (an absent start counts as found).
bool InterpSetEndsFound(const MachTree::NodePtr& toolStart, const MachTree::NodePtr& partStart, const InterpSet& set);
bool IsInterpSetAxis(const MachTree::Node* node, const InterpSet& set);
// The rotary axes between the set's ends that are not in its rotary slots.
void CollectOtherRotaryAxes(const InterpSet& set, const MachTree::NodePtr& node, std::set<MachTree::NodeID>& out);

// Rotary values by axis index (0 for indices no slot carries); the Tool/Part forms take one side.
TPt3d GetInterpSetRotVals(const InterpSet& set);
TPt3d GetInterpSetToolRotVals(const InterpSet& set);
TPt3d GetInterpSetPartRotVals(const InterpSet& set);
// Sets each rotary slot to rot at its axis index unless mask bit (1 << (3 + index)) is set.
void SetInterpSetRotVals(InterpSet& set, int32_t mask, const TPt3d& rot);
void SetInterpSetToolRotVals(InterpSet& set, int32_t mask, const TPt3d& rot);
void SetInterpSetPartRotVals(InterpSet& set, int32_t mask, const TPt3d& rot);
void ZeroInterpSetAxes(InterpSet& set);
// Points the slots at the nodes of the same IDs in the tree of node.
void RebindInterpSet(InterpSet& set, const MachTree::NodePtr& node);
// Gives the set a private deep copy of tree (tree is replaced) with the set's axes at zero.
void DetachInterpSet(MachTree::NodePtr& tree, InterpSet& set);

// Saves the selected axes of a set (which: 0 linear, 1 rotary, 2 both; side 0 or 1, 2 every
// side) and puts them back when it goes; the zeroer also sets them to 0.
class InterpSetSaver {
 public:
  InterpSetSaver(InterpSet& set, int32_t which = 2, int32_t side = 2);
  ~InterpSetSaver();
  InterpSetSaver(const InterpSetSaver&) = delete;
  InterpSetSaver& operator=(const InterpSetSaver&) = delete;

 protected:
  InterpSetSaver(InterpSet& set, int32_t which, int32_t side, bool zero);

 private:
  InterpSet* set_;
  std::vector<double> saved_;
  int32_t which_, side_;
};
class TempInterpSetZeroer : public InterpSetSaver {
 public:
  TempInterpSetZeroer(InterpSet& set, int32_t which = 2, int32_t side = 2) : InterpSetSaver(set, which, side, true) {}
};

// The slot axis's direction in frame's frame, negated on the part side; (0, 0, 1) for an empty slot.
TPt3d AxisDirInFrame(const InterpSetAxis& slot, const MachTree::Node& frame);
TPt3d AxisCentreInFrame(const InterpSetAxis& slot, const MachTree::Node& frame);
// The tool node's Z axis in frame's frame lies along direction.
bool ToolAxisMatches(const InterpNodes& ctx, const MachTree::Node& frame, const TPt3d& direction);
// From machine coordinates with every rotary axis above node at 0 into node's frame at the
// current angles: inverse(matrix) x matrix-with-rotaries-at-0.
trMatrix NodeRotaryCorrection(const MachTree::NodePtr& node);
// a in b's frame with rotary axes held at zero: kinds low 16 bits for b's chain, high for a's
// (0 none, 1 the spindle axis, else every rotary axis).
trMatrix& GetNodeTransformZeroed(const MachTree::NodePtr& a, const MachTree::NodePtr& b, int32_t kinds, trMatrix& out);
TPt3d GetNodePositionZeroed(const MachTree::NodePtr& a, const MachTree::NodePtr& b, int32_t kinds);
// The inverse of the frame whose columns are the set's linear axis directions in b's frame
// (negated on the part side), completed to a right-handed frame.
trMatrix GetInterpLinearFrameInv(const InterpSet& set, const MachTree::Node& b);
// Moves a to p in b's frame along the set's linear axes, rotary axes held at zero as for
// GetNodeTransformZeroed; a linear axis whose bit (1 << axis index) is set in skipMask stays.
void PositionInterpLinearAxes(const MachTree::NodePtr& a, const MachTree::NodePtr& b, InterpSet& set, int32_t kinds,
                              int32_t skipMask, const TPt3d& p);
// The two ways it takes. When no frame above a, b or a slot axis turns (every one a plain node,
// a datum that only shifts, a linear axis, or an axis standing at 0), no axis of a's or b's chain
// is one the holds would zero, and the frames are finite, the posing is the sums of the shifts
// alone, to the bit what the matrix products give; otherwise the first answers false and moves
// nothing, and the second takes the products.
bool PositionInterpLinearAxesByShifts(const MachTree::Node& a, const MachTree::Node& b, InterpSet& set, int32_t kinds,
                                      int32_t skipMask, const TPt3d& p);
void PositionInterpLinearAxesByMatrices(const MachTree::NodePtr& a, const MachTree::NodePtr& b, InterpSet& set,
                                        int32_t kinds, int32_t skipMask, const TPt3d& p);

// Turret-group positions and tool positions. The offset is P_g - P_t in the part node's frame:
// P_t the tool node's position with the rotary axes above the part node held at 0, P_g that of
// the tool's turret-group node ({TurretGroup, GetToolTG(tool), 0} above the tool node) with the
// set's rotary axes held at 0 as well. Zero without a tool node, a part node or a turret group.
TPt3d ToolToTurretOffset(InterpNodes& ctx);
// The point posed at its own angles (p.rot on the set's rotary axes, put back afterwards):
// the tool position is the turret position less the offset, and the other way round.
void ToolPosFromTurretPos(ProgAxisPos& p, InterpNodes& ctx);
void TurretPosFromToolPos(ProgAxisPos& p, InterpNodes& ctx);
// The same through a rotation state: its angles become the point's (MachRot::SetAxisAngles),
// and the offset is taken with the set's rotary axes at those angles.
void ToolPosFromTurretPos(ProgAxisPos& p, MachRot& rot);
void TurretPosFromToolPos(ProgAxisPos& p, MachRot& rot);
// The six system axis values; zeros where the block has no node.
void GetMachAxisPositions(double out[6], const std::array<MachTree::AxisNodePtr, 6>& axes);

#pragma pack(push, 1)
// One rotary machine axis of a rotation state: its axis index (0, 1, 2 for A, B, C; -1 none),
// whether the machine has it (0: a default filled in), whether it turns the part, and its
// direction, centre, zero angle and limits in the work piece's part frame.
struct MachAxis {
  struct Data {
    TPt3d direction{0, 0, 1};
    TPt3d centre{0, 0, 0};
    double zero = 0;
    uint8_t limited = 0;
    double min = 0;
    double max = 0;
  };
  int32_t axis_index = -1;
  uint8_t real = 0;
  uint8_t part_side = 1;
  Data data;
};
#pragma pack(pop)
static_assert(sizeof(MachAxis::Data) == 73);
static_assert(sizeof(MachAxis) == 79);

// The rotation by angle degrees about a machine axis's line; the identity within the angle
// tolerance of 0.
trMatrix& MachAxisRotation(const MachAxis& axis, double angle, trMatrix& out);
// The identity post-multiplied by the inverse rotation of each of the first n axes.
trMatrix& InverseAxisRotations(int n, const MachAxis* axes, const double* angles, trMatrix& out);

class ProgItr;

// What sets a rotation state up from the current state of a flow: the flow's tool (0 none),
// work piece (0 or less: the turret group's current one), flow number, interpolation set, the
// iterator whose tree it uses, and the flow's remembered angles (none: an empty memory).
struct MachRotFlowState {
  int16_t tool = 0;
  int32_t workpiece = 0;
  int32_t flow = 0;
  const InterpSet* set = nullptr;
  ProgItr* itr = nullptr;
  const InterpAngleMap* angles = nullptr;
};

// Rotation state of the machine for one operation. The angle solution and the cached matrices
// belong to the machine subsystem (StepperServices); what the steppers read is GetAngles and
// matrix 2 (element frame to machine).
class MachRot {
 public:
  MachRot() = default;
  MachRot(const MachRot& o);
  MachRot& operator=(const MachRot& o);

  TPt3d GetAngles() const;
  // Sets the part-side angles: nothing within the angle tolerance, else the matrices are dropped.
  void SetAngles(const TPt3d& a);
  // Set-up (the machine subsystem answers through StepperServices; without it each only records
  // the numbers and the angle memory and drops the matrices).
  // A private tree with the tool mounted and the part datum added, the set between them and
  // the machine axes from it; the angles stay, the angle memory is emptied.
  void InitForTool(int32_t workpiece, int32_t turretGroup, int32_t tool);
  // The same posed by a stored machine state: the named axis values and the stored set, whose
  // rotary values become the angles.
  void InitFromInfo(int32_t workpiece, int32_t turretGroup, int32_t tool, const MachTree::NamedAxisVals& vals,
                    const InterpSetInfo& ids, const InterpAngleMap& memory = InterpAngleMap{});
  // From a flow's tree and set: the state takes a private copy of the tree.
  void InitFromFlow(int32_t workpiece, int32_t turretGroup, int32_t tool, const MachTree::NodePtr& tree,
                    const InterpSet& set, const InterpAngleMap& memory);
  void InitFromFlowState(const MachRotFlowState& state);
  // Solves the angles that turn the tool to a direction (part frame), positioning mode.
  void SetFromToolAxis(const TPt3d& direction, const trRotHint& hint);
  // Solves the angles for a coordinate system's Z axis and drops the matrices.
  void SetFromCS(int16_t cs, const trRotHint& hint, bool flag);
  // Computes matrix index (0 to 7) when it is absent; returns it.
  const trMatrix& UpdateMatrix(int index);
  void DropMatrices();
  // The angle of machine axis i: at its axis index in the part-side (angles[0]) or tool-side
  // (angles[1]) triple; 0 without an axis index.
  double MachAxisAngle(int i) const;
  // The angles by machine axis: a zero vector with machine axis 0's angle at its axis index,
  // then machine axis 1's at its own. (GetAngles stays the part-side triple the steppers read.)
  TPt3d GetAxisAngles() const;
  // Sets machine axes 0 and 1 from v at their axis indices, forgets the solved CS and drops the
  // matrices; nothing when nothing was solved and v is within the angle tolerance of the angles.
  void SetAxisAngles(const TPt3d& v);
  // The number of leading machine axes that turn the part (0, 1 or 2).
  int PartSideAxisCount() const;
  // 2 machine axis 0 outside its limits, else 3 machine axis 1 outside its, else 1 an angle
  // beyond 1e-4 on an axis the machine lacks, else 0.
  int AnglesOutOfLimits() const;

  int16_t skip_same_test = 0;
  int16_t tool = 0;
  int32_t workpiece = 0;
  int32_t turret_group = 0;
  TPt3d angles[2];
  std::array<std::unique_ptr<trMatrix>, 8> matrices;
  uint8_t matrices_flag = 0;  // the tool axis lies along the set's first rotary axis (set when solved)
  int32_t axis_index[3] = {-1, -1, -1};  // rotary-axis descriptors: axis index 0..2 or -1
  int16_t cs = 0;           // the CS the angles were solved for (SetFromCS); 0 none
  int32_t tool_axis = -1;   // angles index (0..2) of the axis that turns the tool; -1 none
  double angle_offset = 0;  // degrees added to the tool's orientation angle on that axis
  InterpAngleMap interp_angles;  // the angle memory: (R1, R2) in x and y by coordinate system
  MachTree::NodePtr node;        // the state's private tree
  InterpNodes nodes;             // tool node, part node and the set between them
  MachAxis machine_axes[3];  // the first two are the axes the angles drive
};

// Exchanges every field of two states (their trees and sets go with them).
void SwapMachRot(MachRot& a, MachRot& b);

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
  void (*MachRotInitFromInfo)(MachRot& r, int32_t wp, int32_t tg, int32_t tool, const MachTree::NamedAxisVals& vals,
                              const InterpSetInfo& ids, const InterpAngleMap& memory) = nullptr;  // records
  void (*MachRotInitForTool)(MachRot& r, int32_t wp, int32_t tg, int32_t tool) = nullptr;        // records
  void (*MachRotInitFromFlow)(MachRot& r, int32_t wp, int32_t tg, int32_t tool, const MachTree::NodePtr& tree,
                              const InterpSet& set, const InterpAngleMap& memory) = nullptr;  // records
  void (*MachRotInitFromFlowState)(MachRot& r, const MachRotFlowState& st) = nullptr;         // records
  void (*MachRotSetFromToolAxis)(MachRot& r, const TPt3d& dir, const trRotHint& hint) = nullptr;  // nothing
  void (*GetOpMachRot)(const OpInstID& op, MachRot& r) = nullptr;  // tool, wp, tg of the op
  void (*MachRotUpdateMatrix)(MachRot& r, int index, trMatrix& out) = nullptr;  // identity
  // SolveForCS: sets the rotary axes so that the tool lies along the CS's third axis.
  void (*SolveForCS)(int16_t cs, InterpNodes& nodes, const trRotHint& hint) = nullptr;  // nothing
  // SolveRotForToolAxis: turns the rotary axes so that the tool points along dir (part frame);
  // mode 0 positioning, 1 continuous (each solution starts from the current angles).
  void (*SolveRotForToolAxis)(InterpNodes& nodes, int32_t mode, const trRotHint& hint, const TPt3d& dir,
                              int16_t cs) = nullptr;  // nothing
  // GetPolarFrame: element coordinates of cs into the frame of the set's first rotary axis (third
  // axis along the axis, origin on it).
  void (*GetPolarFrame)(int16_t cs, InterpNodes& nodes, trMatrix& out) = nullptr;  // cs to part
  // Operation and process status (0 free, 2 in use).
  int32_t (*GetOpStatus)(int16_t op) = nullptr;       // 0
  int32_t (*GetProcessStatus)(int16_t n) = nullptr;  // 0
  // Program iterator: the saved end state of an operation instance.
  bool (*FindSavedOpState)(const OpInstID& op, MachTree::NamedAxisVals& vals,
                           InterpSetInfo& ids) = nullptr;  // false
  // Machine definition and workgroups (wrap mapping).
  int16_t (*GetWPAxisCS)(int32_t wp) = nullptr;     // 0: the rotary axis is the part's Z
  // The same as a held reference: a temporary CS made for a general axis direction lives while
  // a copy of ref does. Preferred over GetWPAxisCS when filled.
  int16_t (*GetWPAxisCSRef)(int32_t wp, std::shared_ptr<void>& ref) = nullptr;  // GetWPAxisCS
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
void SolveForCS(int16_t cs, InterpNodes& nodes, const trRotHint& hint);
bool FindSavedOpState(const OpInstID& op, MachTree::NamedAxisVals& vals, InterpSetInfo& ids);
int16_t GetWPAxisCS(int32_t wp);
// The CS of the work piece's rotary axis, kept alive by ref while the caller uses the number.
int16_t GetWPAxisCSRef(int32_t wp, std::shared_ptr<void>& ref);
void SolveRotForToolAxis(InterpNodes& nodes, int32_t mode, const trRotHint& hint, const TPt3d& dir, int16_t cs);
trMatrix& GetPolarFrame(int16_t cs, InterpNodes& nodes, trMatrix& out);
int32_t GetOpStatus(int16_t op);
int32_t GetProcessStatus(int16_t n);
int32_t GetWPAxisDirSign(int32_t wp);
double ToViewLength(double length);
double FromViewLength(double length);
}  // namespace StepSvc
