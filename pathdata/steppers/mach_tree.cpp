// The kinematic tree of the steppers, interpolation sets, machine points and the neutral
// answers of the stepper services.
#include "pathdata/steppers/mach_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "geometry/plane_geom.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

StepperServices& Services() {
  static StepperServices s;
  return s;
}

MachTree::ToolMountMatrixFn& ToolMountHook() {
  static MachTree::ToolMountMatrixFn fn = nullptr;
  return fn;
}

void Collect(MachTree::Node* n, std::vector<MachTree::AxisNode*>& out) {
  if (MachTree::AxisNode* a = MachTree::AsAxis(n)) out.push_back(a);
  for (const auto& c : n->children()) Collect(c.get(), out);
}

MachTree::NodePtr Find(const MachTree::NodePtr& n, const MachTree::NodeID& id) {
  if (!n) return nullptr;
  if (n->id() == id) return n;
  for (const auto& c : n->children()) {
    if (auto f = Find(c, id)) return f;
  }
  return nullptr;
}

MachTree::NodePtr Root(MachTree::NodePtr n) {
  while (n) {
    MachTree::NodePtr p = n->parent();
    if (!p) break;
    n = std::move(p);
  }
  return n;
}

void RemoveChild(std::vector<MachTree::NodePtr>& list, const MachTree::Node* child) {
  auto it = std::find_if(list.begin(), list.end(), [&](const MachTree::NodePtr& c) { return c.get() == child; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

namespace MachTree {

// ---- Identity and names ----

NodeID MakeCustomAxisID() {
  static int32_t serial = 0;
  return NodeID{NodeID::Custom, serial++, 0};
}

template <class T>
std::string ToString(T n) {
  char buf[32];
  const int len = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  if (len <= 0 || size_t(len) >= sizeof buf) return "Value not convertible to string";
  return std::string(buf, size_t(len));
}
template std::string ToString<short>(short);
template std::string ToString<int>(int);

std::string ToolPosName(int32_t turretGroup, int32_t position) {
  return "MARSK TOOLPOS (" + ToString<int>(turretGroup) + ", " + ToString<int>(position) + ")";
}

double MachUnitFactor() { return PartUnitsInches() ? 39.37007874 : 1000.0; }

// ---- Node ----

Node::Node(std::string name, std::string user_name, const ID& id)
    : name_(std::move(name)), user_name_(std::move(user_name)), id_(id) {}

Node::Node(const Node& o)
    : name_(o.name_),
      user_name_(o.user_name_),
      id_(o.id_),
      parent_(o.parent_),
      children_(o.children_),
      matrix_valid_(o.matrix_valid_),
      inverse_valid_(o.inverse_valid_),
      world_(o.world_),
      inverse_(o.inverse_) {}

Node::~Node() = default;

NodePtr Node::clone() const { return std::make_shared<Node>(*this); }

void Node::apply_local(trMatrix&, bool) const {}

const trMatrix& Node::matrix() const {
  if (matrix_valid_) return world_;
  matrix_valid_ = true;
  if (NodePtr p = parent()) {
    world_ = p->matrix();
  } else {
    GetIdentityMatrix(world_);
  }
  xform_mx();
  return world_;
}

const trMatrix& Node::GetInverseMatrix() const {
  if (!inverse_valid_) {
    inverse_valid_ = true;
    inverse_ = matrix();
    InvertMatrix(inverse_);
  }
  return inverse_;
}

void Node::InvalidateSubtree() {
  // Iterative, so that a deep chain cannot exhaust the stack.
  std::vector<Node*> stack{this};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (!n->matrix_valid_) {
      n->inverse_valid_ = false;  // the inverse is never valid without the matrix
      continue;
    }
    n->matrix_valid_ = false;
    n->inverse_valid_ = false;
    for (const auto& c : n->children_) stack.push_back(c.get());
  }
}

trMatrix Node::world_unrotated() const {
  std::vector<const Node*> chain;
  for (const Node* n = this; n;) {
    chain.push_back(n);
    NodePtr p = n->parent();
    n = p.get();  // the parent stays alive: its own parent or an outside owner holds it
  }
  trMatrix m;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->apply_local(m, true);
  return m;
}

// ---- Datum nodes ----

DatumNode::DatumNode(std::string name, std::string user_name, const ID& id, const trMatrix& datum)
    : Node(std::move(name), std::move(user_name), id), datum_(datum) {}

DatumNode::DatumNode(std::string name, std::string user_name, const ID& id)
    : Node(std::move(name), std::move(user_name), id) {}

NodePtr DatumNode::clone() const { return std::make_shared<DatumNode>(*this); }

void DatumNode::set_datum(const trMatrix& m) {
  datum_ = m;
  InvalidateSubtree();
}

void DatumNode::apply_local(trMatrix& m, bool) const { ConcatMatrices(m, datum_); }

void SetToolMountMatrixHook(ToolMountMatrixFn fn) { ToolMountHook() = fn; }

trMatrix ToolMountMatrix(int16_t tool) {
  trMatrix m;
  if (ToolMountHook() && !ToolMountHook()(tool, m)) GetIdentityMatrix(m);
  return m;
}

ToolNode::ToolNode(int16_t tool_number)
    : DatumNode("MARSK T" + ToString<short>(tool_number), "", ID{NodeID::Tool, tool_number, 0},
                ToolMountMatrix(tool_number)),
      tool(tool_number) {}

NodePtr ToolNode::clone() const { return std::make_shared<ToolNode>(*this); }

ToolPosNode::ToolPosNode(int32_t turretGroup, int32_t position, const trMatrix& datum)
    : DatumNode(ToolPosName(turretGroup, position), "", ID{NodeID::ToolPos, turretGroup, position}, datum) {}

NodePtr ToolPosNode::clone() const { return std::make_shared<ToolPosNode>(*this); }

static trMatrix ToPartUnits(const trMatrix& metres) {
  trMatrix m = metres;
  const double f = MachUnitFactor();
  for (auto& row : m.m) row[3] *= f;
  m.cls |= kMatTranslate;
  return m;
}

TGNode::TGNode(std::string name, std::string user_name, int32_t componentId, const trMatrix& componentMatrix,
               int32_t tgType, bool bidir, std::string tcAxis)
    : DatumNode(std::move(name), std::move(user_name), ID{NodeID::TurretGroup, componentId, 0},
                ToPartUnits(componentMatrix)),
      changer(tgType == 3 || tgType == 4),
      bidirectional(bidir),
      tc_axis(std::move(tcAxis)) {}

NodePtr TGNode::clone() const { return std::make_shared<TGNode>(*this); }

// ---- Axis nodes ----

AxisNode::AxisNode(std::string name) : Node(std::move(name), "", MakeCustomAxisID()) {}

AxisNode::AxisNode(std::string name, std::string user_name, const ID& id)
    : Node(std::move(name), std::move(user_name), id) {}

NodePtr AxisNode::clone() const { return std::make_shared<AxisNode>(*this); }

trMatrix& AxisNode::motion_mx(double, trMatrix& out) const { return GetIdentityMatrix(out); }

void AxisNode::transform(const trMatrix&) {}

double AxisNode::set_state(double v) {
  const double previous = value_;
  if (v != value_ || std::isnan(v) || std::isnan(value_)) {
    value_ = v;
    InvalidateSubtree();
  }
  return previous;
}

void AxisNode::apply_local(trMatrix& m, bool rotaryAtZero) const {
  if (value_ == 0 || (rotaryAtZero && axis_type() == Rotary)) return;
  trMatrix motion;
  ConcatMatrices(m, motion_mx(value_, motion));
}

LinearAxisNode::LinearAxisNode(std::string name, std::string user_name, const ID& id)
    : AxisNode(std::move(name), std::move(user_name), id) {}

NodePtr LinearAxisNode::clone() const { return std::make_shared<LinearAxisNode>(*this); }

trMatrix& LinearAxisNode::motion_mx(double v, trMatrix& out) const { return TranslationMatrix(out, direction * v); }

void LinearAxisNode::transform(const trMatrix& m) {
  TransformNorm(direction, m);
  InvalidateSubtree();
}

RotaryAxisNode::RotaryAxisNode(std::string name, std::string user_name, const ID& id)
    : AxisNode(std::move(name), std::move(user_name), id) {}

NodePtr RotaryAxisNode::clone() const { return std::make_shared<RotaryAxisNode>(*this); }

trMatrix& RotaryAxisNode::motion_mx(double v, trMatrix& out) const {
  // c + R (p - c): the rotation about the line through the centre.
  const double a = v * kDeg;
  trMatrix shift;
  TranslationMatrix(shift, -center);
  RotationMatrix(out, direction, std::sin(a), std::cos(a));
  ConcatMatrices(out, shift);
  return TranslateMatrix(out, center);
}

void RotaryAxisNode::transform(const trMatrix& m) {
  TransformNorm(direction, m);
  TransformPos(center, m);
  InvalidateSubtree();
}

AxisNode* AsAxis(Node* n) {
  return n && n->node_type() == Node::AxisKind ? static_cast<AxisNode*>(n) : nullptr;
}
const AxisNode* AsAxis(const Node* n) {
  return n && n->node_type() == Node::AxisKind ? static_cast<const AxisNode*>(n) : nullptr;
}
AxisNodePtr AsAxis(const NodePtr& n) {
  return n && n->node_type() == Node::AxisKind ? std::static_pointer_cast<AxisNode>(n) : nullptr;
}

// ---- Links ----

bool AddChildChecked(const NodePtr& parent, const NodePtr& child) {
  if (!parent || !child) return false;
  NodePtr old = child->parent();
  if (old == parent) return true;
  // Refuse the child when it is the parent or one of its ancestors: the tree would become a
  // cycle, and every upward walk would never end.
  for (NodePtr n = parent; n; n = n->parent()) {
    if (n == child) return false;
  }
  child->parent_ = parent;
  parent->children_.push_back(child);
  if (old) RemoveChild(old->children_, child.get());
  return true;
}

void AddChild(const NodePtr& parent, const NodePtr& child) { (void)AddChildChecked(parent, child); }

void DetachNode(const NodePtr& node) {
  if (!node) return;
  NodePtr p = node->parent();
  node->parent_.reset();
  if (p) RemoveChild(p->children_, node.get());
}

void SpliceOutNode(const NodePtr& node) {
  if (!node) return;
  NodePtr p = node->parent();
  if (!p) return;
  node->parent_.reset();
  RemoveChild(p->children_, node.get());
  for (const NodePtr& c : node->children_) {
    c->parent_ = p;
    p->children_.push_back(c);
  }
  node->children_.clear();
}

NodePtr Node::copy_subtree(const NodePtr& src, const std::set<const Node*>* keep) {
  if (!src) return nullptr;
  NodePtr top = src->clone();  // keeps src's parent link
  // Iterative, so that the depth of the tree does not matter: each copy still lists the source's
  // children until its turn comes.
  std::vector<NodePtr> stack{top};
  while (!stack.empty()) {
    NodePtr copy = stack.back();
    stack.pop_back();
    std::vector<NodePtr> kids;
    kids.reserve(copy->children_.size());
    for (const NodePtr& c : copy->children_) {
      if (keep && !keep->count(c.get())) continue;
      NodePtr k = c->clone();
      k->parent_ = copy;
      kids.push_back(std::move(k));
    }
    copy->children_ = std::move(kids);
    for (const NodePtr& k : copy->children_) stack.push_back(k);
  }
  return top;
}

NodePtr CopyTree(const NodePtr& src) { return Node::copy_subtree(src, nullptr); }

NodePtr CopyTreeToward(const NodePtr& root, const std::vector<NodePtr>& nodes) {
  if (!root) return nullptr;
  std::set<const Node*> keep;
  for (const NodePtr& n : nodes) {
    for (NodePtr a = n; a && keep.insert(a.get()).second; a = a->parent()) {
    }
  }
  return Node::copy_subtree(root, &keep);
}

trMatrix& GetNodeTransform(const Node& from, const Node& to, trMatrix& out) {
  out = to.GetInverseMatrix();
  return ConcatMatrices(out, from.matrix());
}

// ---- Visitors ----

void WalkTree(const NodePtr& start, NodeVisitor& v, int32_t dir) {
  if (!start) return;
  if (dir == Up) {
    for (NodePtr n = start; n; n = n->parent()) {
      v.visit(n);
      if (v.done()) return;
    }
    return;
  }
  // Pre-order, children in list order, with an explicit stack (deep trees, no recursion). The
  // visitor may change the tree: a node's children are read when its turn comes.
  std::vector<NodePtr> stack{start};
  while (!stack.empty()) {
    NodePtr n = std::move(stack.back());
    stack.pop_back();
    v.visit(n);
    if (v.done()) return;
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

void WalkTree(const std::shared_ptr<const Node>& start, ConstNodeVisitor& v, int32_t dir) {
  if (!start) return;
  if (dir == Up) {
    for (std::shared_ptr<const Node> n = start; n; n = n->parent()) {
      v.visit(n);
      if (v.done()) return;
    }
    return;
  }
  std::vector<std::shared_ptr<const Node>> stack{start};
  while (!stack.empty()) {
    std::shared_ptr<const Node> n = std::move(stack.back());
    stack.pop_back();
    v.visit(n);
    if (v.done()) return;
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// ---- Axis values ----

NodePtr FindNodeByID(const NodeID& id, const NodePtr& root) { return Find(root, id); }

NodePtr FindToolPosNode(const NodePtr& turretGroup, int32_t tool) {
  if (!turretGroup) return nullptr;
  for (int kind : {NodeID::Tool, NodeID::TouchOff, NodeID::HolderAttach}) {
    if (auto n = Find(turretGroup, NodeID{kind, tool, 0})) return n;
  }
  return nullptr;
}

std::vector<AxisNode*> AxisNodes(const NodePtr& root) {
  std::vector<AxisNode*> out;
  if (root) Collect(root.get(), out);
  return out;
}

static bool Accepts(AxisFilter f, const AxisNode* n) {
  return f == AllAxes || (f == LinearAxes && n->axis_type() == AxisNode::Linear) ||
         (f == RotaryAxes && n->axis_type() == AxisNode::Rotary);
}

void SetAxisVals(const NodePtr& root, AxisFilter filter, const std::vector<double>& values) {
  const auto axes = AxisNodes(root);
  for (size_t i = 0; i < axes.size() && i < values.size(); ++i) {
    if (Accepts(filter, axes[i])) axes[i]->set_state(values[i]);
  }
}

void SetNamedAxisVals(const NodePtr& root, AxisFilter filter, const NamedAxisVals& values) {
  for (const auto& v : values) {
    AxisNode* a = AsAxis(Find(root, v.id).get());
    if (a && Accepts(filter, a)) a->set_state(v.value);
  }
}

std::vector<double> MapToVec(const NodePtr& root, const NamedAxisVals& values) {
  const auto axes = AxisNodes(root);
  std::vector<double> out(axes.size(), 0.0);
  for (size_t i = 0; i < axes.size(); ++i) {
    for (const auto& v : values) {
      if (v.id == axes[i]->id()) out[i] = v.value;
    }
  }
  return out;
}

}  // namespace MachTree

// ---- Interpolation sets ----

InterpSet::InterpSet(const InterpSet& o) : ends{o.ends[0], o.ends[1]} {
  for (int i = 0; i < 3; ++i) linear[i] = o.linear[i];
  for (int i = 0; i < 2; ++i) rotary[i] = o.rotary[i];
  if (o.system) system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>(*o.system);
}

InterpSet& InterpSet::operator=(const InterpSet& o) {
  if (this != &o) {
    InterpSet copy(o);
    ends[0] = copy.ends[0];
    ends[1] = copy.ends[1];
    for (int i = 0; i < 3; ++i) linear[i] = copy.linear[i];
    for (int i = 0; i < 2; ++i) rotary[i] = copy.rotary[i];
    system = std::move(copy.system);
  }
  return *this;
}

static void FillSystem(InterpSet& out) {
  out.system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>();
  for (int i = 0; i < 3; ++i) (*out.system)[size_t(i)] = out.linear[i].node;
  for (int i = 0; i < 2; ++i) {
    const auto& n = out.rotary[i].node;
    if (n && n->axis_index() >= 0 && n->axis_index() < 3) (*out.system)[size_t(3 + n->axis_index())] = n;
  }
}

void ResolveInterpSetIDs(const InterpSetInfo& ids, const MachTree::NodePtr& tree, InterpSet& out) {
  out = InterpSet{};
  out.ends[0] = ids.ids[0];
  out.ends[1] = ids.ids[1];
  for (int i = 0; i < 3; ++i) out.linear[i].node = MachTree::AsAxis(MachTree::FindNodeByID(ids.ids[2 + i], tree));
  for (int i = 0; i < 2; ++i) out.rotary[i].node = MachTree::AsAxis(MachTree::FindNodeByID(ids.ids[5 + i], tree));
  if (ids.system_axes) FillSystem(out);
}

void MakeInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& workpiece, const char*,
                   InterpSet& out) {
  out = InterpSet{};
  if (tool) out.ends[0] = tool->id();
  if (workpiece) out.ends[1] = workpiece->id();
  const MachTree::NodePtr& anyNode = tool ? tool : workpiece;
  if (!anyNode) return;
  // Axes on either chain but not on both (those above the common ancestor move both ends).
  std::vector<MachTree::Node*> a, b;
  for (MachTree::NodePtr n = tool; n; n = n->parent()) a.push_back(n.get());
  for (MachTree::NodePtr n = workpiece; n; n = n->parent()) b.push_back(n.get());
  auto onChain = [](const std::vector<MachTree::Node*>& c, MachTree::Node* n) {
    return std::find(c.begin(), c.end(), n) != c.end();
  };
  struct Gather : MachTree::NodeVisitor {
    std::vector<MachTree::AxisNodePtr> axes;
    void visit(const MachTree::NodePtr& n) override {
      if (auto ax = MachTree::AsAxis(n)) axes.push_back(std::move(ax));
    }
  } gather;
  MachTree::WalkTree(Root(anyNode), gather, MachTree::Down);
  int nl = 0, nr = 0;
  for (const MachTree::AxisNodePtr& n : gather.axes) {
    if (onChain(a, n.get()) == onChain(b, n.get())) continue;
    if (n->axis_type() == MachTree::AxisNode::Linear && nl < 3) out.linear[nl++].node = n;
    if (n->axis_type() == MachTree::AxisNode::Rotary && nr < 2) out.rotary[nr++].node = n;
  }
}

void SetInterpSetRotVals(InterpSet& set, int32_t, const TPt3d& rot) {
  const double v[3] = {rot.x, rot.y, rot.z};
  for (const auto& r : set.rotary) {
    if (r.node && r.node->axis_index() >= 0 && r.node->axis_index() < 3) r.node->set_state(v[r.node->axis_index()]);
  }
}

TPt3d GetInterpSetRotVals(const InterpSet& set) {
  double v[3] = {0, 0, 0};
  for (const auto& r : set.rotary) {
    if (r.node && r.node->axis_index() >= 0 && r.node->axis_index() < 3) v[r.node->axis_index()] = r.node->state();
  }
  return {v[0], v[1], v[2]};
}

TPt3d GetToolOffsetVec(const InterpNodes& nodes) {
  const MachTree::NodePtr group = nodes.tool ? nodes.tool->parent() : nullptr;
  if (!group || !nodes.workpiece) return {};
  trMatrix t, g;
  MachTree::GetNodeTransform(*nodes.tool, *nodes.workpiece, t);
  MachTree::GetNodeTransform(*group, *nodes.workpiece, g);
  return TPt3d{t.m[0][3] - g.m[0][3], t.m[1][3] - g.m[1][3], t.m[2][3] - g.m[2][3]};
}

static void ApplyToolOffset(ProgAxisPos& p, InterpNodes& nodes, double sign) {
  const TPt3d saved = GetInterpSetRotVals(nodes.set);
  SetInterpSetRotVals(nodes.set, 0, p.rot);
  p.pos += GetToolOffsetVec(nodes) * sign;
  SetInterpSetRotVals(nodes.set, 0, saved);
}

void AddToolOffset(ProgAxisPos& p, InterpNodes& nodes) { ApplyToolOffset(p, nodes, 1.0); }
void RemoveToolOffset(ProgAxisPos& p, InterpNodes& nodes) { ApplyToolOffset(p, nodes, -1.0); }

trMatrix& GetRotXform(const MachTree::Node* workpiece, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!workpiece) return out;
  out = workpiece->GetInverseMatrix();
  ConcatMatrices(out, workpiece->world_unrotated());
  return out;
}

void GetMachAxisPositions(double out[6], const std::array<MachTree::AxisNodePtr, 6>& axes) {
  for (size_t i = 0; i < 6; ++i) out[i] = axes[i] ? axes[i]->state() : 0.0;
}

// ---- Machine points ----

ProgAxisPos operator-(const ProgAxisPos& a, const ProgAxisPos& b) {
  ProgAxisPos r(a);
  r.pos -= b.pos;
  r.rot -= b.rot;
  return r;
}
ProgAxisPos operator+(const ProgAxisPos& a, const ProgAxisPos& b) {
  ProgAxisPos r(a);
  r.pos += b.pos;
  r.rot += b.rot;
  return r;
}
ProgAxisPos operator*(const ProgAxisPos& a, double s) {
  ProgAxisPos r(a);
  r.pos *= s;
  r.rot *= s;
  return r;
}
ProgAxisPos Interpolate(const ProgAxisPos& p, const ProgAxisPos& q, double x) {
  ProgAxisPos r(p);
  r.pos = p.pos + (q.pos - p.pos) * x;
  r.rot = p.rot + (q.rot - p.rot) * x;
  return r;
}

// ---- Rotation state ----

MachRot::MachRot(const MachRot& o)
    : skip_same_test(o.skip_same_test), tool(o.tool), workpiece(o.workpiece), turret_group(o.turret_group),
      matrices_flag(o.matrices_flag), interp_angles(o.interp_angles), node(o.node), nodes(o.nodes) {
  angles[0] = o.angles[0];
  angles[1] = o.angles[1];
  for (size_t i = 0; i < 8; ++i) {
    if (o.matrices[i]) matrices[i] = std::make_unique<trMatrix>(*o.matrices[i]);
  }
  for (int i = 0; i < 3; ++i) axis_index[i] = o.axis_index[i];
  cs = o.cs;
  tool_axis = o.tool_axis;
  angle_offset = o.angle_offset;
}

MachRot& MachRot::operator=(const MachRot& o) {
  if (this != &o) {
    MachRot copy(o);
    std::swap(skip_same_test, copy.skip_same_test);
    std::swap(tool, copy.tool);
    std::swap(workpiece, copy.workpiece);
    std::swap(turret_group, copy.turret_group);
    std::swap(angles, copy.angles);
    std::swap(matrices, copy.matrices);
    std::swap(matrices_flag, copy.matrices_flag);
    std::swap(axis_index, copy.axis_index);
    std::swap(cs, copy.cs);
    std::swap(tool_axis, copy.tool_axis);
    std::swap(angle_offset, copy.angle_offset);
    std::swap(interp_angles, copy.interp_angles);
    std::swap(node, copy.node);
    std::swap(nodes, copy.nodes);
  }
  return *this;
}

TPt3d MachRot::GetAngles() const { return angles[0]; }

void MachRot::DropMatrices() {
  for (auto& m : matrices) m.reset();
  matrices_flag = 0;
}

void MachRot::SetFromCS(int16_t cs, const trRotHint& hint, bool flag) {
  this->cs = cs;
  if (Services().MachRotSetFromCS) {
    Services().MachRotSetFromCS(*this, cs, hint, flag);
  } else {
    angles[0] = angles[1] = TPt3d{};
  }
  DropMatrices();
}

void MachRot::SetFromMachine(int32_t wp, int32_t tg, int32_t t, const MachTree::NamedAxisVals& vals,
                             const InterpSetInfo& ids) {
  if (Services().MachRotSetFromMachine) Services().MachRotSetFromMachine(*this, wp, tg, t, vals, ids);
  tool = int16_t(t);
  workpiece = wp;
  turret_group = tg;
  DropMatrices();
}

const trMatrix& MachRot::UpdateMatrix(int index) {
  index = std::clamp(index, 0, 7);
  if (!matrices[size_t(index)]) {
    auto m = std::make_unique<trMatrix>();
    if (Services().MachRotUpdateMatrix) Services().MachRotUpdateMatrix(*this, index, *m);
    matrices[size_t(index)] = std::move(m);
  }
  return *matrices[size_t(index)];
}

// ---- Services ----

void SetStepperServices(const StepperServices& s) { Services() = s; }
const StepperServices& GetStepperServices() { return Services(); }

namespace StepSvc {

std::vector<int16_t> GetOpBaseCSList(int16_t op) {
  return Services().GetOpBaseCSList ? Services().GetOpBaseCSList(op) : std::vector<int16_t>{};
}
std::vector<int16_t> GetOpCSList(int16_t op) {
  return Services().GetOpCSList ? Services().GetOpCSList(op) : std::vector<int16_t>{};
}
int16_t GetOpTool(int16_t op) { return Services().GetOpTool ? Services().GetOpTool(op) : 0; }
int32_t GetOpToolTG(int16_t op) { return Services().GetOpToolTG ? Services().GetOpToolTG(op) : 0; }
int32_t GetOpWorkpiece(int16_t op) { return Services().GetOpWorkpiece ? Services().GetOpWorkpiece(op) : 1; }
void GetOpRotHint(int16_t op, trRotHint& hint) {
  if (Services().GetOpRotHint) Services().GetOpRotHint(op, hint);
}
int32_t GetToolType(int32_t tool) { return Services().GetToolType ? Services().GetToolType(tool) : 99; }
int32_t GetToolTG(int32_t tool) { return Services().GetToolTG ? Services().GetToolTG(tool) : 0; }
double GetMTlLen(int32_t tool) { return Services().GetMTlLen ? Services().GetMTlLen(tool) : 0; }
bool TGSupportsTCP(int32_t tg) { return Services().TGSupportsTCP && Services().TGSupportsTCP(tg); }
MachTree::NodePtr MakeOpMachTree(int32_t tool, int32_t wp, bool sixAxes, MachTree::NodePtr& toolNode,
                                 MachTree::NodePtr& wpNode) {
  toolNode.reset();
  wpNode.reset();
  if (!Services().MakeOpMachTree) return nullptr;
  return Services().MakeOpMachTree(tool, wp, sixAxes, toolNode, wpNode);
}
void GetOpMachRot(const OpInstID& op, MachRot& r) {
  if (Services().GetOpMachRot) {
    Services().GetOpMachRot(op, r);
    return;
  }
  r.tool = GetOpTool(op.op);
  r.workpiece = GetOpWorkpiece(op.op);
  r.turret_group = GetOpToolTG(op.op);
  r.DropMatrices();
}
void AlignRotToCS(int16_t cs, InterpNodes& nodes, const trRotHint& hint) {
  if (Services().AlignRotToCS) Services().AlignRotToCS(cs, nodes, hint);
}
bool FindSavedOpState(const OpInstID& op, MachTree::NamedAxisVals& vals, InterpSetInfo& ids) {
  return Services().FindSavedOpState && Services().FindSavedOpState(op, vals, ids);
}
int16_t GetWPAxisCS(int32_t wp) { return Services().GetWPAxisCS ? Services().GetWPAxisCS(wp) : 0; }
int32_t GetWPAxisDirSign(int32_t wp) {
  return Services().GetWPAxisDirSign ? Services().GetWPAxisDirSign(wp) : 1;
}
static double Scale() {
  const double s = Services().ViewScale ? Services().ViewScale() : 1.0;
  return s > 0 && std::isfinite(s) ? s : 1.0;
}
double ToViewLength(double length) { return length * Scale(); }
double FromViewLength(double length) { return length / Scale(); }

}  // namespace StepSvc
