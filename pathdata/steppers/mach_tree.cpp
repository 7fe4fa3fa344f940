// The kinematic tree of the steppers, interpolation sets, machine points and the neutral
// answers of the stepper services.
#include "pathdata/steppers/mach_tree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

StepperServices& Services() {
  static StepperServices s;
  return s;
}

trMatrix Motion(MachTree::AxisKind kind, const TPt3d& dir, double value) {
  trMatrix m;
  if (kind == MachTree::kLinearAxis) {
    TranslationMatrix(m, dir * value);
  } else if (kind == MachTree::kRotaryAxis) {
    RotationMatrix(m, dir, std::sin(value * kDeg), std::cos(value * kDeg));
  }
  return m;
}

void Collect(MachTree::Node* n, std::vector<MachTree::Node*>& out) {
  if (n->is_axis()) out.push_back(n);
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

MachTree::Node* Root(MachTree::Node* n) {
  while (n && n->parent()) n = n->parent();
  return n;
}

}  // namespace

namespace MachTree {

std::shared_ptr<Node> Node::add_child(const ID& id, const trMatrix& offset) {
  auto c = std::make_shared<Node>(id);
  c->parent_ = this;
  c->offset_ = offset;
  children_.push_back(c);
  return c;
}

void Node::make_axis(AxisKind kind, const TPt3d& dir, int index) {
  axis_ = kind;
  dir_ = dir;
  dir_.normalize(1.0, 1e-15);
  if (index < 0) {
    const double ax = std::fabs(dir_.x), ay = std::fabs(dir_.y), az = std::fabs(dir_.z);
    index = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
  }
  index_ = index;
}

trMatrix Node::local() const {
  trMatrix m = offset_;
  if (axis_ != kNoAxis) ConcatMatrices(m, Motion(axis_, dir_, value_));
  return m;
}

trMatrix Node::world() const {
  trMatrix m = local();
  for (const Node* p = parent_; p; p = p->parent_) {
    trMatrix q = p->local();
    ConcatMatrices(q, m);
    m = q;
  }
  return m;
}

trMatrix Node::world_unrotated() const {
  auto localAtZero = [](const Node* n) {
    trMatrix m = n->offset_;
    if (n->axis_ == kLinearAxis) ConcatMatrices(m, Motion(n->axis_, n->dir_, n->value_));
    return m;
  };
  trMatrix m = localAtZero(this);
  for (const Node* p = parent_; p; p = p->parent_) {
    trMatrix q = localAtZero(p);
    ConcatMatrices(q, m);
    m = q;
  }
  return m;
}

NodePtr FindNodeByID(const NodeID& id, const NodePtr& root) { return Find(root, id); }

NodePtr FindToolPosNode(const NodePtr& turretGroup, int32_t tool) {
  if (!turretGroup) return nullptr;
  for (int kind : {6, 8, 9}) {
    if (auto n = Find(turretGroup, NodeID{kind, tool, 0})) return n;
  }
  return nullptr;
}

std::vector<Node*> AxisNodes(const NodePtr& root) {
  std::vector<Node*> out;
  if (root) Collect(root.get(), out);
  return out;
}

static bool Accepts(AxisFilter f, const Node* n) {
  return f == AllAxes || (f == LinearAxes && n->axis_kind() == kLinearAxis) ||
         (f == RotaryAxes && n->axis_kind() == kRotaryAxis);
}

void SetAxisVals(const NodePtr& root, AxisFilter filter, const std::vector<double>& values) {
  const auto axes = AxisNodes(root);
  for (size_t i = 0; i < axes.size() && i < values.size(); ++i) {
    if (Accepts(filter, axes[i])) axes[i]->set_state(values[i]);
  }
}

void SetNamedAxisVals(const NodePtr& root, AxisFilter filter, const NamedAxisVals& values) {
  for (const auto& v : values) {
    NodePtr n = Find(root, v.id);
    if (n && n->is_axis() && Accepts(filter, n.get())) n->set_state(v.value);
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

trMatrix& GetNodeTransform(const Node& node, const Node& reference, trMatrix& out) {
  trMatrix ref = reference.world();
  InvertMatrix(ref);
  ConcatMatrices(ref, node.world());
  out = ref;
  return out;
}

}  // namespace MachTree

// ---- Interpolation sets ----

InterpSet::InterpSet(const InterpSet& o) : ends{o.ends[0], o.ends[1]} {
  for (int i = 0; i < 3; ++i) linear[i] = o.linear[i];
  for (int i = 0; i < 2; ++i) rotary[i] = o.rotary[i];
  if (o.system) system = std::make_unique<std::array<MachTree::NodePtr, 6>>(*o.system);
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
  out.system = std::make_unique<std::array<MachTree::NodePtr, 6>>();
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
  for (int i = 0; i < 3; ++i) out.linear[i].node = MachTree::FindNodeByID(ids.ids[2 + i], tree);
  for (int i = 0; i < 2; ++i) out.rotary[i].node = MachTree::FindNodeByID(ids.ids[5 + i], tree);
  if (ids.system_axes) FillSystem(out);
}

void MakeInterpSet(const MachTree::NodePtr& tool, const MachTree::NodePtr& workpiece, const char*,
                   InterpSet& out) {
  out = InterpSet{};
  if (tool) out.ends[0] = tool->id();
  if (workpiece) out.ends[1] = workpiece->id();
  MachTree::Node* anyNode = tool ? tool.get() : workpiece.get();
  if (!anyNode) return;
  // Axes on either chain but not on both (those above the common ancestor move both ends).
  std::vector<MachTree::Node*> a, b;
  for (MachTree::Node* n = tool.get(); n; n = n->parent()) a.push_back(n);
  for (MachTree::Node* n = workpiece.get(); n; n = n->parent()) b.push_back(n);
  auto onChain = [](const std::vector<MachTree::Node*>& c, MachTree::Node* n) {
    return std::find(c.begin(), c.end(), n) != c.end();
  };
  MachTree::Node* root = Root(anyNode);
  std::vector<MachTree::Node*> axes;
  Collect(root, axes);
  int nl = 0, nr = 0;
  for (MachTree::Node* n : axes) {
    if (onChain(a, n) == onChain(b, n)) continue;
    // Shared pointers of the axis nodes: found from their parents' child lists.
    MachTree::NodePtr sp;
    if (n->parent()) {
      for (const auto& c : n->parent()->children()) {
        if (c.get() == n) sp = c;
      }
    }
    if (!sp) continue;
    if (n->axis_kind() == MachTree::kLinearAxis && nl < 3) out.linear[nl++].node = sp;
    if (n->axis_kind() == MachTree::kRotaryAxis && nr < 2) out.rotary[nr++].node = sp;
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
    if (r.node && r.node->axis_index() >= 0 && r.node->axis_index() < 3) v[r.node->axis_index()] = r.node->value();
  }
  return {v[0], v[1], v[2]};
}

TPt3d GetToolOffsetVec(const InterpNodes& nodes) {
  if (!nodes.tool || !nodes.workpiece || !nodes.tool->parent()) return {};
  trMatrix t, g;
  MachTree::GetNodeTransform(*nodes.tool, *nodes.workpiece, t);
  MachTree::GetNodeTransform(*nodes.tool->parent(), *nodes.workpiece, g);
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
  out = workpiece->world();
  InvertMatrix(out);
  ConcatMatrices(out, workpiece->world_unrotated());
  return out;
}

void GetMachAxisPositions(double out[6], const std::array<MachTree::NodePtr, 6>& axes) {
  for (size_t i = 0; i < 6; ++i) out[i] = axes[i] ? axes[i]->value() : 0.0;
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
