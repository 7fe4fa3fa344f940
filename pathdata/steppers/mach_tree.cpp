// The kinematic tree of the steppers, interpolation sets, machine points and the neutral
// answers of the stepper services.
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/mach_tree_shape.h"
#include "pathdata/steppers/stepper_cs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory_resource>
#include <cmath>
#include <cstdio>
#include <set>
#include <type_traits>
#include <typeinfo>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "platform/settings.h"
#include "platform/short_text.h"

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
std::string HolderAttachName(int32_t tool) { return "MARSK HOLDER ATTACH " + ToString<int>(tool); }
std::string ToolNodeName(int32_t tool) { return "MARSK T" + ToString<int>(tool); }
std::string TouchOffName(int32_t tool) { return "MARSK TOUCHOFF " + ToString<int>(tool); }
std::string PartNodeName(int32_t workPiece) { return "MARSK PART " + ToString<int>(workPiece); }
std::string PartNodeUserName(int32_t workPiece) { return "P" + ToString<int>(workPiece); }

double MachUnitFactor() { return PartUnitsInches() ? 39.37007874 : 1000.0; }

// ---- Node ----

namespace shape_detail {
constinit std::atomic<uint64_t> gShapeEdits{0};
}  // namespace shape_detail

namespace {
using shape_detail::gShapeEdits;
void ShapeEdited() { gShapeEdits.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

Node::Node(std::string name, std::string user_name, const ID& id)
    : name_(std::move(name)), user_name_(std::move(user_name)), id_(id) {
  ShapeEdited();
}

Node::Node(const Node& o)
    : name_(o.name_),
      user_name_(o.user_name_),
      id_(o.id_),
      frame_kind_(o.frame_kind_),
      finite_shift_(o.finite_shift_),
      parent_(o.parent_),
      parent_raw_(o.parent_raw_),
      children_(o.children_),
      matrix_valid_(o.matrix_valid_),
      inverse_valid_(o.inverse_valid_),
      world_(o.world_),
      inverse_(o.inverse_) {
  ShapeEdited();
}

Node::~Node() {
  ShapeEdited();
  // The subtree goes level by level from here: a child this node alone holds gives up its own
  // children before it goes, so that no destructor runs inside another and a deep chain cannot
  // exhaust the stack.
  std::vector<NodePtr> doomed = std::move(children_);
  while (!doomed.empty()) {
    NodePtr n = std::move(doomed.back());
    doomed.pop_back();
    if (n.use_count() == 1) {
      for (NodePtr& c : n->children_) doomed.push_back(std::move(c));
      n->children_.clear();
    }
  }
}

NodePtr Node::clone() const { return std::make_shared<Node>(*this); }

void Node::set_id(const ID& id) {
  id_ = id;
  ShapeEdited();
}

void Node::set_name(std::string n) {
  name_ = std::move(n);
  ShapeEdited();
}

void Node::apply_local(trMatrix&, bool) const {}

namespace {
bool ConcatShift(trMatrix& a, const TPt3d& v);
}  // namespace

namespace {
// An axis of any kind, told by the frame field (the axis kinds are the last ones).
bool IsAxisFrame(const Node& n) { return n.frame_kind() >= Node::FrameKind::OtherAxis; }
}  // namespace

// Inline: the chain walks form a frame's shift for every frame they place.
[[gnu::always_inline]] inline Node::LocalForm Node::local_form(TPt3d& by) const {
  switch (frame_kind_) {
    case FrameKind::Plain: return LocalForm::None;
    case FrameKind::ShiftDatum: {
      const trMatrix& d = static_cast<const DatumNode*>(this)->datum();
      by = {d.m[0][3], d.m[1][3], d.m[2][3]};
      return LocalForm::Shift;
    }
    case FrameKind::TurnDatum: return LocalForm::General;
    case FrameKind::LinearAxis: {
      const auto* a = static_cast<const LinearAxisNode*>(this);
      if (a->state() == 0) return LocalForm::None;
      by = a->direction * a->state();  // the motion's translation, as motion_mx makes it
      return LocalForm::Shift;
    }
    case FrameKind::OtherAxis:
    case FrameKind::RotaryAxis: return static_cast<const AxisNode*>(this)->state() == 0 ? LocalForm::None : LocalForm::General;
  }
  return LocalForm::General;
}

const trMatrix& Node::matrix() const {
  if (matrix_valid_) return world_;
  // Up to the nearest node whose matrix is known, then down again, each node's matrix made once
  // from its parent's: no recursion, however deep the chain. Every measured position comes
  // here, so the chain lives in a local buffer unless it is deep. Placing frees no node, so the
  // chain is walked without holds on it.
  std::array<std::byte, 256> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::pmr::vector<const Node*> up(&arena);  // ancestors without a matrix, nearest first
  up.reserve(buffer.size() / sizeof(const Node*) / 2);
  const Node* p = parent_node();
  while (p && !p->matrix_valid_) {
    up.push_back(p);
    p = p->parent_node();
  }
  const trMatrix* above = p ? &p->world_ : nullptr;
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    (*it)->place_below(above);
    above = &(*it)->world_;
  }
  place_below(above);
  return world_;
}

void Node::place_below(const trMatrix* parentWorld) const {
  matrix_valid_ = true;
  if (parentWorld) {
    world_ = *parentWorld;
  } else {
    GetIdentityMatrix(world_);
  }
  // Most frames of a machine only move their parent's: datums that shift, linear axes. Their
  // translation is added straight on; anything else takes the whole product.
  TPt3d by;
  switch (local_form(by)) {
    case LocalForm::None: return;
    case LocalForm::Shift:
      if (ConcatShift(world_, by)) return;
      break;
    case LocalForm::General: break;
  }
  xform_mx();
}

namespace {
bool UnitLinearPart(const trMatrix& m);
}  // namespace

const trMatrix& Node::GetInverseMatrix() const {
  if (!inverse_valid_) {
    inverse_valid_ = true;
    const trMatrix& w = matrix();
    const TPt3d t{w.m[0][3], w.m[1][3], w.m[2][3]};
    if (UnitLinearPart(w) && std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) {
      // A frame that is only shifted (most of a machine's): the inverse shifts back. Its
      // translation is formed as the general inverse forms it from the unit cofactors, to the bit.
      const trMatrix unit;
      inverse_ = unit;
      for (int i = 0; i < 3; ++i) inverse_.m[i][3] = -(unit.m[i][0] * t.x + unit.m[i][1] * t.y + unit.m[i][2] * t.z);
      ClassifyMatrix(inverse_);
    } else {
      inverse_ = w;
      InvertMatrix(inverse_);
    }
  }
  return inverse_;
}

void Node::InvalidateSubtree() {
  // An axis moves for every measured position, so the common case (the subtree already invalid)
  // returns at once. Most frames of a machine hold one frame each: down such a chain no stack is
  // needed, and the walk below takes only what branches.
  if (!matrix_valid_ && shift_shape_ == 0) {
    inverse_valid_ = false;
    return;
  }
  Node* n = this;
  for (;;) {
    n->matrix_valid_ = false;
    n->inverse_valid_ = false;
    n->shift_shape_ = 0;
    if (n->children_.size() != 1) break;
    Node* c = n->children_.front().get();
    if (!c->matrix_valid_ && c->shift_shape_ == 0) {
      c->inverse_valid_ = false;  // the inverse is never valid without the matrix
      return;
    }
    n = c;
  }
  if (!n->children_.empty()) InvalidateBranches(*n);
}

void Node::InvalidateBranches(const Node& branching) {
  // Iterative, so that a deep or wide subtree cannot exhaust the stack. The nodes to visit wait
  // in a local array; only a subtree wider than it puts the rest in a vector, which is emptied
  // first (the order of the visits does not matter).
  constexpr size_t kRoom = 64;
  Node* room[kRoom];
  size_t top = 0;
  std::vector<Node*> more;
  for (const auto& c : branching.children_) {
    if (top < kRoom)
      room[top++] = c.get();
    else
      more.push_back(c.get());
  }
  while (top > 0 || !more.empty()) {
    Node* n;
    if (!more.empty()) {
      n = more.back();
      more.pop_back();
    } else {
      n = room[--top];
    }
    if (!n->matrix_valid_ && n->shift_shape_ == 0) {
      n->inverse_valid_ = false;  // the inverse is never valid without the matrix
      continue;
    }
    n->matrix_valid_ = false;
    n->inverse_valid_ = false;
    n->shift_shape_ = 0;
    for (const auto& c : n->children_) {
      if (top < kRoom)
        room[top++] = c.get();
      else
        more.push_back(c.get());
    }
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

namespace {
// a becomes a * (the shift by v), to the bit as ConcatMatrices with TranslationMatrix(v) makes
// it, without the product of the unit linear part: false (a unchanged) when a's linear part is
// not finite, where that product differs.
bool ConcatShift(trMatrix& a, const TPt3d& v) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(a.m[i][k])) return false;
  for (int i = 0; i < 3; ++i) {
    double* row = a.m[i];
    // The product's sums as ConcatMatrices forms them: a unit column picks the entry, the zero
    // products add nothing but turn a negative zero positive, as adding +0 does.
    double t = 0;
    t += row[0] * v.x;
    t += row[1] * v.y;
    t += row[2] * v.z;
    row[3] = t + row[3];
    row[0] += 0.0;
    row[1] += 0.0;
    row[2] += 0.0;
  }
  ClassifyMatrix(a);
  return true;
}

// The linear part is the unit matrix to the bit (+1 and +0, as the identity is made).
bool UnitLinearPart(const trMatrix& m) {
  const trMatrix unit;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (std::bit_cast<uint64_t>(m.m[i][k]) != std::bit_cast<uint64_t>(unit.m[i][k])) return false;
  return true;
}
}  // namespace

DatumNode::DatumNode(std::string name, std::string user_name, const ID& id, const trMatrix& datum)
    : Node(std::move(name), std::move(user_name), id), datum_(datum) {
  datum_changed();
}

DatumNode::DatumNode(std::string name, std::string user_name, const ID& id)
    : Node(std::move(name), std::move(user_name), id) {
  datum_changed();
}

NodePtr DatumNode::clone() const { return std::make_shared<DatumNode>(*this); }

void DatumNode::set_datum(const trMatrix& m) {
  datum_ = m;
  datum_changed();
  ShapeEdited();
  InvalidateSubtree();
}

void DatumNode::datum_changed() {
  shift_finite_ = true;
  for (int r = 0; r < 3; ++r) {
    const double v = datum_.m[r][3];
    shift_[r] = 0.0 + v;
    shift_finite_ = shift_finite_ && std::isfinite(v);
  }
  set_frame_kind(UnitLinearPart(datum_) ? FrameKind::ShiftDatum : FrameKind::TurnDatum, shift_finite_);
}

void DatumNode::apply_local(trMatrix& m, bool) const { ConcatMatrices(m, datum_); }

void SetToolMountMatrixHook(ToolMountMatrixFn fn) { ToolMountHook() = fn; }

trMatrix ToolMountMatrix(int16_t tool) {
  trMatrix m;
  if (ToolMountHook() && !ToolMountHook()(tool, m)) GetIdentityMatrix(m);
  return m;
}

ToolNode::ToolNode(int16_t tool_number)
    : DatumNode(ToolNodeName(tool_number), "", ID{NodeID::Tool, tool_number, 0},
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

AxisNode::AxisNode(std::string name) : Node(std::move(name), "", MakeCustomAxisID()) {
  set_frame_kind(FrameKind::OtherAxis);
}

AxisNode::AxisNode(std::string name, std::string user_name, const ID& id)
    : Node(std::move(name), std::move(user_name), id) {
  set_frame_kind(FrameKind::OtherAxis);
}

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

LinearAxisNode::LinearAxisNode(std::string name) : AxisNode(std::move(name)) {
  set_frame_kind(FrameKind::LinearAxis);
}

LinearAxisNode::LinearAxisNode(std::string name, std::string user_name, const ID& id)
    : AxisNode(std::move(name), std::move(user_name), id) {
  set_frame_kind(FrameKind::LinearAxis);
}

NodePtr LinearAxisNode::clone() const { return std::make_shared<LinearAxisNode>(*this); }

trMatrix& LinearAxisNode::motion_mx(double v, trMatrix& out) const { return TranslationMatrix(out, direction * v); }

void LinearAxisNode::transform(const trMatrix& m) {
  TransformNorm(direction, m);
  ShapeEdited();
  InvalidateSubtree();
}

RotaryAxisNode::RotaryAxisNode(std::string name) : AxisNode(std::move(name)) {
  set_frame_kind(FrameKind::RotaryAxis);
}

RotaryAxisNode::RotaryAxisNode(std::string name, std::string user_name, const ID& id)
    : AxisNode(std::move(name), std::move(user_name), id) {
  set_frame_kind(FrameKind::RotaryAxis);
}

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
  ShapeEdited();
  InvalidateSubtree();
}

AxisNode* AsAxis(Node* n) { return n && IsAxisFrame(*n) ? static_cast<AxisNode*>(n) : nullptr; }
const AxisNode* AsAxis(const Node* n) { return n && IsAxisFrame(*n) ? static_cast<const AxisNode*>(n) : nullptr; }
AxisNodePtr AsAxis(const NodePtr& n) {
  return n && IsAxisFrame(*n) ? std::static_pointer_cast<AxisNode>(n) : nullptr;
}

// ---- Links ----

bool AddChildChecked(const NodePtr& parent, const NodePtr& child) {
  if (!parent || !child) return false;
  NodePtr old = child->parent();
  if (old == parent) return true;
  // Refuse the child when it is the parent or one of its ancestors: the tree would become a
  // cycle, and every upward walk would never end. A child without children is nobody's
  // ancestor, so that hanging leaves (as a tree is built top-down) costs no walk.
  if (parent == child) return false;
  if (!child->children_.empty()) {
    for (NodePtr n = parent->parent(); n; n = n->parent()) {
      if (n == child) return false;
    }
  }
  ShapeEdited();
  child->set_parent(parent);
  parent->children_.push_back(child);
  if (old) RemoveChild(old->children_, child.get());
  // What a moved subtree kept was its place under the old parent; a new node has nothing kept
  // and costs no walk.
  child->InvalidateSubtree();
  return true;
}

void AddChild(const NodePtr& parent, const NodePtr& child) { (void)AddChildChecked(parent, child); }

void DetachNode(const NodePtr& node) {
  if (!node) return;
  ShapeEdited();
  NodePtr p = node->parent();
  node->set_parent(nullptr);
  if (p) RemoveChild(p->children_, node.get());
  // On its own the subtree stands where its own frames put it, no longer where the parent did.
  node->InvalidateSubtree();
}

void SpliceOutNode(const NodePtr& node) {
  if (!node) return;
  NodePtr p = node->parent();
  if (!p) return;
  ShapeEdited();
  node->set_parent(nullptr);
  RemoveChild(p->children_, node.get());
  for (const NodePtr& c : node->children_) {
    c->set_parent(p);
    p->children_.push_back(c);
    // The spliced node's frame no longer stands between them and the parent.
    c->InvalidateSubtree();
  }
  node->children_.clear();
  node->InvalidateSubtree();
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
      k->set_parent(copy);
      kids.push_back(std::move(k));
    }
    copy->children_ = std::move(kids);
    ShapeEdited();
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

// A node's chain of frames up to the root when none of them turns, with the translation of each
// frame's world matrix as Node::matrix() makes it: the program iterator poses the machine after
// every step, and most machines carry the tool and the part on linear axes and datums that only
// shift, where the matrix products reduce to sums.
struct ShiftChain {
  static constexpr size_t kDepth = 32;  // deeper chains take the products
  const Node* up[kDepth];                // nearest first
  double t[kDepth][3];                   // world translations: the nearest frame's, and the known ones'
  size_t count = 0;

  // The nearest frame's world translation.
  TPt3d translation() const { return {t[0][0], t[0][1], t[0][2]}; }

  // False when the chain is deeper than kDepth, a frame on it turns (a datum with another linear
  // part, an axis away from 0 that is not linear), the hold would zero one of its axes, or the
  // nearest known matrix on it has another linear part. The frames above a known one are known
  // too (known matrices are ancestor-closed) and, every frame of the chain only shifting, have
  // the unit linear part as well.
  //
  // The translations found are left on the nodes for the tree's present shape, so that the
  // next read stops at the first node still known: an axis that moves drops them below it with
  // the matrices, and most steps move only some of a chain's axes. A node that has one is known to
  // have only shifting frames above it; the frames above are then read only for the hold, and
  // are not listed.
  bool Read(const Node& from, const AxisFilter* hold) {
    return Read(from, hold, gShapeEdits.load(std::memory_order_relaxed));
  }
  // The same at a shape count the caller read (no shape edit since), so that a posing that reads
  // several chains loads the count once.
  bool Read(const Node& from, const AxisFilter* hold, uint64_t shape) {
    // Half the reads ask a frame whose translation is still left on it, with no hold: the
    // walk below would stop there at once.
    if (!hold && from.shift_shape_ == shape) {
      for (int r = 0; r < 3; ++r) t[0][r] = from.shift_t_[r];
      up[0] = &from;
      count = 1;
      return from.shift_depth_ <= kDepth;
    }
    return Walk(from, hold, shape);
  }

  // Whether the frame's own transform turns (what local_form answers General for): a datum with
  // another linear part, or an axis that is not linear standing away from 0 (or at no number).
  static bool Turns(const Node& n) {
    switch (n.frame_kind_) {
      case Node::FrameKind::TurnDatum: return true;
      case Node::FrameKind::OtherAxis:
      case Node::FrameKind::RotaryAxis: return !(static_cast<const AxisNode&>(n).state() == 0);
      default: return false;
    }
  }

  // Leaves the world translation t on n for the tree's present shape, with the length of its chain.
  static void Leave(const Node& n, double t0, double t1, double t2, size_t depth, uint64_t shape) {
    n.shift_t_[0] = t0;
    n.shift_t_[1] = t1;
    n.shift_t_[2] = t2;
    n.shift_depth_ = uint32_t(depth);
    n.shift_shape_ = shape;
  }

  [[gnu::noinline]] bool Walk(const Node& from, const AxisFilter* hold, uint64_t shape) {
    // The walk up only lists the frames (the count kept apart from the member, which the stores
    // of the list would make the compiler read again); each frame's shift is formed on the way
    // down, where it is summed, and a frame that turns is refused there (what is left above it
    // by then is what a read from there leaves). Only a frame whose matrix is known is asked on
    // the way up.
    count = 0;
    size_t n = 0;
    const Node* at = &from;
    bool shifted = false;  // stopped at a node with its translation left
    for (; at; at = at->parent_node()) {
      if (n == kDepth) return false;
      if (hold && IsAxisFrame(*at) && hold->match(*static_cast<const AxisNode*>(at))) return false;
      if (at->shift_shape_ == shape) {
        for (int r = 0; r < 3; ++r) t[n][r] = at->shift_t_[r];
        up[n++] = at;
        shifted = true;
        break;
      }
      up[n++] = at;
      if (at->matrix_valid_) {
        if (Turns(*at)) return false;
        break;
      }
    }
    size_t below = n;   // the frames to place; the one above them is known (or the root's parent)
    size_t length = n;  // of the whole chain
    if (shifted) {
      --below;
      length = below + at->shift_depth_;
      if (length > kDepth) return false;
      if (hold) {
        for (const Node* above = at->parent_node(); above; above = above->parent_node()) {
          if (IsAxisFrame(*above) && hold->match(*static_cast<const AxisNode*>(above))) return false;
        }
      }
    } else if (at) {
      const trMatrix& w = at->world_;
      if (!UnitLinearPart(w)) return false;
      for (int r = 0; r < 3; ++r) t[n - 1][r] = w.m[r][3];
      --below;
      // The rest of the chain is still read for turning frames and held axes.
      for (const Node* above = at->parent_node(); above; above = above->parent_node()) {
        if (n == kDepth) return false;
        if (hold && IsAxisFrame(*above) && hold->match(*static_cast<const AxisNode*>(above))) return false;
        // A known frame below one that is not known: the general read decides.
        if (!above->matrix_valid_ || Turns(*above)) return false;
        const trMatrix& aw = above->world_;
        for (int r = 0; r < 3; ++r) t[n][r] = aw.m[r][3];
        up[n++] = above;
      }
      length = n;
      // Every frame from the known one up only shifts, and its matrix's translation is the sum
      // the walk would form (place_below adds a shift as the walk does): left on the nodes, the
      // next read stops at the first of them without reading their matrices again.
      for (size_t i = below; i < n; ++i) Leave(*up[i], t[i][0], t[i][1], t[i][2], length - i, shape);
    }
    // Down from there as place_below places: the identity for the root, then each shift summed
    // as ConcatShift sums it on the unit linear part (the products by 0 kept: they carry a
    // non-finite component into the others).
    // Only the nearest frame's translation is asked afterwards; the others go on their nodes,
    // and the parent's is carried down in place.
    static constexpr double kUnit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double p0 = 0, p1 = 0, p2 = 0;  // the root's parent: no shift
    if (below < n) {
      p0 = t[below][0];
      p1 = t[below][1];
      p2 = t[below][2];
    }
    for (size_t i = below; i-- > 0;) {
      const Node* node = up[i];
      if (node->finite_shift_) {
        // Most frames of a chain are datums: their shift, summed as below, was formed with them
        // (and the flag with it, for a datum that only shifts by finite components).
        const DatumNode& datum = static_cast<const DatumNode&>(*node);
        p0 = datum.shift_[0] + p0;
        p1 = datum.shift_[1] + p1;
        p2 = datum.shift_[2] + p2;
        Leave(*node, p0, p1, p2, length - i, shape);
        continue;
      }
      TPt3d by;
      switch (node->local_form(by)) {
        case Node::LocalForm::None: break;  // the parent's frame itself
        case Node::LocalForm::Shift: {
          const double v[3] = {by.x, by.y, by.z};
          if (std::isfinite(v[0] + v[1] + v[2])) {
            // Every component finite (a sum is not finite when one is). The sum on the unit part:
            // the unit term is the component itself, the zero terms add signed zeros, which leave
            // it as it is but for a negative zero (made positive by the first sum's 0).
            p0 = (0.0 + v[0]) + p0;
            p1 = (0.0 + v[1]) + p1;
            p2 = (0.0 + v[2]) + p2;
          } else {
            const double parent[3] = {p0, p1, p2};
            double q[3];
            for (int r = 0; r < 3; ++r) {
              double sum = 0;
              sum += kUnit[r][0] * v[0];
              sum += kUnit[r][1] * v[1];
              sum += kUnit[r][2] * v[2];
              q[r] = sum + parent[r];
            }
            p0 = q[0];
            p1 = q[1];
            p2 = q[2];
          }
          break;
        }
        case Node::LocalForm::General: return false;  // a frame that turns
      }
      Leave(*node, p0, p1, p2, length - i, shape);
    }
    if (below > 0) {
      t[0][0] = p0;
      t[0][1] = p1;
      t[0][2] = p2;
    }
    count = n;
    return n > 0;
  }

  // The translation left on n for the tree's present shape (read by the caller; its whole chain
  // only shifts), or null: what a read without a hold finds first.
  static const double* Known(const Node& n, uint64_t shape) {
    return n.shift_shape_ == shape ? n.shift_t_ : nullptr;
  }

  bool Holds(const Node* n) const {
    for (size_t i = 0; i < count; ++i)
      if (up[i] == n) return true;
    return false;
  }
};

namespace {
// The translation of a frame at ta in the frame at tb, both only shifted and every component
// finite, as GetNodeTransform forms it: tb's inverse (the shift back, as Node::GetInverseMatrix
// forms it from the unit cofactors) times ta's matrix, as ConcatMatrices sums it. Of those sums
// of products by 1 and 0 only this is left for finite components: the products by 0 are signed
// zeros, which change a sum only when it is zero itself, and the product's sum starts from +0,
// so it is never a negative zero and the sign of the shift back's zero cannot show.
[[gnu::always_inline]] inline void ShiftedTranslation(const TPt3d& ta, const TPt3d& tb, double out[3]) {
  out[0] = (0.0 + ta.x) - tb.x;
  out[1] = (0.0 + ta.y) - tb.y;
  out[2] = (0.0 + ta.z) - tb.z;
}
}  // namespace


trMatrix& GetNodeTransform(const Node& from, const Node& to, trMatrix& out) {
  // Most frames of a machine only shift their parents': then the product of the inverse and the
  // matrix is the unit linear part and a difference of sums, formed here to the bit without
  // placing every frame of both chains.
  ShiftChain a, b;
  if (a.Read(from, nullptr) && b.Read(to, nullptr)) {
    const TPt3d ta = a.translation(), tb = b.translation();
    // A difference is finite only when both its terms are (an infinity or a NaN in either
    // leaves one in it): a finite difference answers for all six components at once.
    double t[3];
    ShiftedTranslation(ta, tb, t);
    const bool finite = std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]);
    if (finite || (std::isfinite(ta.x) && std::isfinite(ta.y) && std::isfinite(ta.z) && std::isfinite(tb.x) &&
                   std::isfinite(tb.y) && std::isfinite(tb.z))) {
      out = trMatrix{};
      for (int r = 0; r < 3; ++r) out.m[r][3] = t[r];
      if (finite) {
        // The unit linear part and a finite translation: the class is whether it moves at all,
        // by the classification's own tolerance, told here without judging the unit columns.
        const bool moved = std::fabs(t[0]) > kMatrixTolerance || std::fabs(t[1]) > kMatrixTolerance ||
                           std::fabs(t[2]) > kMatrixTolerance;
        out.cls = moved ? kMatTranslate : kMatIdentity;
      } else {
        ClassifyMatrix(out);  // a difference of finite translations can still overflow
      }
      return out;
    }
  }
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
  std::array<std::byte, 1024> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::pmr::vector<NodePtr> stack(&arena);
  stack.reserve(buffer.size() / sizeof(NodePtr) / 2);
  stack.push_back(start);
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
  std::array<std::byte, 1024> buffer;
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
  std::pmr::vector<std::shared_ptr<const Node>> stack(&arena);
  stack.reserve(buffer.size() / sizeof(NodePtr) / 2);
  stack.push_back(start);
  while (!stack.empty()) {
    std::shared_ptr<const Node> n = std::move(stack.back());
    stack.pop_back();
    v.visit(n);
    if (v.done()) return;
    const auto& kids = n->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

// ---- Axis filters ----

std::unique_ptr<AxisFilter> AllAxes::clone() const { return std::make_unique<AllAxes>(); }

bool RotAxes::match(const AxisNode& axis) const {
  if (axis.frame_kind() == Node::FrameKind::RotaryAxis) return true;
  // The holds ask every axis of a chain at every posed step, and few names are system axes':
  // the first letter tells most apart without the comparison.
  static constexpr char kSystem[] = "SystemAxis:";
  const std::string& name = axis.name();
  return name.size() >= sizeof kSystem - 1 && name[0] == kSystem[0] &&
         name.compare(0, sizeof kSystem - 1, kSystem) == 0;
}
std::unique_ptr<AxisFilter> RotAxes::clone() const { return std::make_unique<RotAxes>(); }

bool SpindleAxis::match(const AxisNode& axis) const {
  return axis.frame_kind() == Node::FrameKind::RotaryAxis && axis.axis == 2;
}
std::unique_ptr<AxisFilter> SpindleAxis::clone() const { return std::make_unique<SpindleAxis>(); }

std::unique_ptr<AxisFilter> ListedAxes::clone() const { return std::make_unique<ListedAxes>(*this); }

// ---- Finding nodes ----

bool KeyMatch(const Node& n, const std::pair<AxisNode::AxisType, int>& key) {
  const AxisNode* a = AsAxis(&n);
  return a && a->axis_type() == key.first && a->axis == key.second;
}
bool KeyMatch(const Node& n, const NodeID& key) { return n.id() == key; }
bool KeyMatch(const Node& n, const std::string& key) { return n.name() == key; }
bool KeyMatch(const Node& n, const NodePtr& key) { return &n == key.get(); }
bool KeyMatch(const Node& n, const NodeID::Type& key) { return n.id().type == key; }
bool KeyMatch(const Node& n, const TurretAxisMatch& key) {
  const auto* p = dynamic_cast<const ToolPosNode*>(&n);
  return p && n.id().type == NodeID::ToolPos && std::fabs(p->tc_value - key.value) <= 1e-10;
}

template <class K>
static NodePtr FindBy(const K& key, const NodePtr& start, int32_t dir) {
  NodeFinder<K> f(key);
  WalkTree(std::shared_ptr<const Node>(start), f, dir);
  return f.result;
}

AxisNodePtr FindAxisNode(AxisNode::AxisType type, int32_t index, const NodePtr& start, int32_t dir) {
  return AsAxis(FindBy(std::pair<AxisNode::AxisType, int>(type, index), start, dir));
}
NodePtr FindNodeByID(const NodeID& id, const NodePtr& start, int32_t dir) {
  // The post and the program iterator look the same few ids up from the same nodes for every
  // step, a walk of the tree each time. The first node a walk finds stays the same while no
  // tree's shape has changed (nodes made or gone, links, ids), so the last few answers are kept
  // for the shape they were found in.
  struct Found {
    const Node* start = nullptr;
    int32_t dir = 0;
    NodeID id;
    uint64_t shape = 0;
    std::weak_ptr<Node> result;
    bool any = false;
  };
  thread_local std::array<Found, 8> kept;
  thread_local size_t next = 0;
  const uint64_t shape = gShapeEdits.load(std::memory_order_relaxed);
  for (const Found& f : kept) {
    if (f.start != start.get() || f.shape != shape || f.dir != dir || !(f.id == id)) continue;
    if (!f.any) return nullptr;
    if (NodePtr n = f.result.lock()) return n;
  }
  NodePtr n = FindBy(id, start, dir);
  if (!start) return n;
  Found& f = kept[next];
  next = (next + 1) % kept.size();
  f = Found{start.get(), dir, id, shape, n, n != nullptr};
  return n;
}
NodePtr FindNodeByName(const std::string& name, const NodePtr& start, int32_t dir) {
  return FindBy(name, start, dir);
}
NodePtr FindNodeByType(NodeID::Type type, const NodePtr& start, int32_t dir) { return FindBy(type, start, dir); }

bool IsSelfOrAncestor(const Node* node, const NodePtr& start) {
  for (NodePtr n = start; n; n = n->parent()) {
    if (n.get() == node) return true;
  }
  return false;
}

// ---- Axis values ----

static const AxisNode* Taking(const Node& n, const AxisFilter& f) {
  if (!IsAxisFrame(n)) return nullptr;
  const AxisNode* a = AsAxis(&n);
  return a && f.match(*a) ? a : nullptr;
}
static AxisNode* Taking(Node& n, const AxisFilter& f) {
  return const_cast<AxisNode*>(Taking(static_cast<const Node&>(n), f));
}

// The record of name: the one after the cursor when it matches, else the first of the list.
static const NamedAxisVal* FindNamed(const NamedAxisVals& list, size_t& cursor, const std::string& name) {
  if (cursor < list.size()) ++cursor;
  if (cursor < list.size() && list[cursor].name == name) return &list[cursor];
  for (cursor = 0; cursor < list.size(); ++cursor) {
    if (list[cursor].name == name) return &list[cursor];
  }
  return nullptr;
}

void AxisGetter::visit(const std::shared_ptr<const Node>& node) {
  if (const AxisNode* a = Taking(*node, *filter)) out->push_back(a->state());
}
void NamedAxisGetter::visit(const std::shared_ptr<const Node>& node) {
  if (const AxisNode* a = Taking(*node, *filter)) out->push_back({a->name(), a->state()});
}
void AxisGetAndZeroer::visit(const NodePtr& node) {
  if (AxisNode* a = Taking(*node, *filter)) out->push_back(a->set_state(0));
}
void AxisSetter::visit(const NodePtr& node) {
  if (size_t(count) >= values->size()) return;
  if (AxisNode* a = Taking(*node, *filter)) a->set_state((*values)[size_t(count++)]);
}
void AxisSwapper::visit(const NodePtr& node) {
  if (size_t(count) >= values->size()) return;
  if (AxisNode* a = Taking(*node, *filter)) {
    double& v = (*values)[size_t(count++)];
    v = a->set_state(v);
  }
}
void NamedAxisSetter::visit(const NodePtr& node) {
  AxisNode* a = Taking(*node, *filter);
  if (!a) return;
  if (const NamedAxisVal* r = FindNamed(*values, cursor, a->name())) {
    a->set_state(r->value);
    --remaining;
  }
}
void MapToVecConverter::visit(const std::shared_ptr<const Node>& node) {
  if (!IsAxisFrame(*node)) return;
  const NamedAxisVal* r = FindNamed(*values, cursor, node->name());
  out->push_back(r ? r->value : 0.0);
}

std::vector<double>& GetAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, std::vector<double>& out) {
  out.clear();
  AxisGetter v(f, out);
  WalkTree(std::shared_ptr<const Node>(start), v, dir);
  return out;
}
void SetAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, const std::vector<double>& values) {
  AxisSetter v(f, values);
  WalkTree(start, v, dir);
}
std::vector<double>& GetAndZeroAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f,
                                        std::vector<double>& out) {
  out.clear();
  AxisGetAndZeroer v(f, out);
  WalkTree(start, v, dir);
  return out;
}
std::vector<double>& SwapAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f,
                                  std::vector<double>& values) {
  AxisSwapper v(f, values);
  WalkTree(start, v, dir);
  return values;
}
namespace {
// The axes of the tree below start in walk order (every axis, downwards): the named reads and
// writes of the whole tree run at every posted step, on the program iterator's tree and the
// post's own copy in turn, so the lists of the last few trees asked are kept per thread and
// taken again only when some tree's shape has changed.
class AllAxesLister final : public ConstNodeVisitor {
 public:
  explicit AllAxesLister(std::vector<AxisNode*>& o) : out_(o) {}
  void visit(const std::shared_ptr<const Node>& node) override {
    if (const AxisNode* a = Taking(*node, AllAxes{})) out_.push_back(const_cast<AxisNode*>(a));
  }

 private:
  std::vector<AxisNode*>& out_;
};

struct KeptAxisList {
  const Node* start = nullptr;
  uint64_t shape = 0;
  std::vector<AxisNode*> axes;
};

// The axes of a tree in walk order, as a kept list holds them.
struct AxisList {
  AxisNode* const* axes;
  size_t count;
};

// The last two answers, read first: a step asks two trees in turn (the program iterator's and
// the post's copy). Their fields need no destructor and start empty, so that the look-up reads
// them without the check of first use the lists take; each names the storage of one list (from),
// and an answer from a list written anew drops any that named it before. They are emptied as
// the lists go (at the thread's end).
struct LastAxisList {
  const Node* start;
  uint64_t shape;
  AxisList list;
  const KeptAxisList* from;
};
constexpr LastAxisList kNoLastList{nullptr, 0, {nullptr, 0}, nullptr};
constinit thread_local LastAxisList gListedLast[2] = {kNoLastList, kNoLastList};

struct KeptAxisLists {
  std::array<KeptAxisList, 4> lists;
  size_t next = 0;
  ~KeptAxisLists() { gListedLast[0] = gListedLast[1] = kNoLastList; }
};
thread_local KeptAxisLists gListed;

AxisList Answer(const KeptAxisList& l) {
  const AxisList list{l.axes.data(), l.axes.size()};
  // The one before goes second unless it names the same list (found again, or written anew over
  // it): the second then stays, and names another list (the two never name the same one).
  if (gListedLast[0].from != &l) gListedLast[1] = gListedLast[0];
  gListedLast[0] = LastAxisList{l.start, l.shape, list, &l};
  return list;
}

// The walk when no list is kept, apart from the look-up below: a step asks two trees in turn,
// so the look-up answers once a step, and without the walk it saves no registers.
[[gnu::noinline]] AxisList WalkAxesDown(const NodePtr& start, uint64_t shape) {
  KeptAxisList& l = gListed.lists[gListed.next];
  gListed.next = (gListed.next + 1) % gListed.lists.size();
  l.axes.clear();
  AllAxesLister v(l.axes);
  WalkTree(std::shared_ptr<const Node>(start), v, Down);
  l.start = start.get();
  l.shape = shape;
  return Answer(l);
}

// The rest of the look-up; apart, so that the common answer below saves no registers.
[[gnu::noinline]] AxisList ListAxesDown(const NodePtr& start, uint64_t shape) {
  for (const KeptAxisList& l : gListed.lists) {
    if (l.start == start.get() && l.shape == shape) return Answer(l);
  }
  return WalkAxesDown(start, shape);
}

// The whole tree's axes below start, the two kept answers looked at `first` first. A start and
// shape are in one of the two at most, so the order of the looks changes no answer, only its
// cost: the poses go into the post's tree, whose list a step asks after the program iterator's,
// so that its answer mostly stands second.
template <int first>
inline AxisList AllAxesDownLooking(const NodePtr& start) {
  const uint64_t shape = gShapeEdits.load(std::memory_order_relaxed);
  const LastAxisList* last = gListedLast;
  if (last[first].start == start.get() && last[first].shape == shape) return last[first].list;
  if (last[1 - first].start == start.get() && last[1 - first].shape == shape) return last[1 - first].list;
  return ListAxesDown(start, shape);
}
inline AxisList AllAxesDown(const NodePtr& start) { return AllAxesDownLooking<0>(start); }
inline AxisList AllAxesDownSecondFirst(const NodePtr& start) { return AllAxesDownLooking<1>(start); }

}  // namespace


TurnKey::TurnKey() { AddWord(ShapeEditCount()); }

void TurnKey::AddValue(double v) { AddWord(std::bit_cast<uint64_t>(v)); }

bool TurnKey::AddChain(const Node* const* up, size_t count) {
  // The words go through a local count: stored through the same type as the count, each word
  // would otherwise make the count be read again. A chain adds its length and at most five words
  // a frame; when they all fit, no store is checked against the room.
  auto addChain = [&](auto checked) {
    size_t at = count_;
    auto add = [&](uint64_t w) {
      if constexpr (decltype(checked)::value) {
        if (at < words_.size()) words_[at] = w;
      } else {
        words_[at] = w;
      }
      ++at;
    };
    auto addValue = [&](double v) { add(std::bit_cast<uint64_t>(v)); };
    add(uint64_t(count));
    bool usable = true;
    for (size_t i = 0; i < count; ++i) {
      // The frame kind tells the axes and their classes apart without a virtual call.
      const Node::FrameKind kind = up[i]->frame_kind();
      if (kind < Node::FrameKind::OtherAxis) continue;
      const auto* a = static_cast<const AxisNode*>(up[i]);
      const double v = a->state();
      if (!std::isfinite(v) || std::fabs(v) > 1e100) {
        usable = false;
        break;
      }
      add(uint64_t(reinterpret_cast<uintptr_t>(static_cast<const void*>(a))));
      TPt3d d{0, 0, 1};
      switch (kind) {
        case Node::FrameKind::LinearAxis:
          add(v == 0 ? 1 : 2);
          d = static_cast<const LinearAxisNode*>(a)->direction;
          break;
        case Node::FrameKind::RotaryAxis:
          addValue(v);
          d = static_cast<const RotaryAxisNode*>(a)->direction;
          break;
        default:
          addValue(v);
          break;
      }
      addValue(d.x);
      addValue(d.y);
      addValue(d.z);
    }
    count_ = at;
    return usable;
  };
  const bool fits = count_ <= words_.size() && count < words_.size() && 1 + 5 * count <= words_.size() - count_;
  const bool usable = fits ? addChain(std::false_type{}) : addChain(std::true_type{});
  return usable && Usable();
}

bool TurnKey::AddChainFrom(const Node& from) {
  constexpr size_t kDepth = 64;
  const Node* up[kDepth];
  size_t count = 0;
  for (const Node* at = &from; at; at = at->parent_node()) {
    if (count == kDepth) return false;
    up[count++] = at;
  }
  return AddChain(up, count);
}

bool TurnKey::AddChainFrom(const Node& from, Seen& seen) {
  constexpr size_t kDepth = 64;
  const Node* up[kDepth];
  size_t count = 0;
  const Node* met = nullptr;
  for (const Node* at = &from; at; at = at->parent_node()) {
    if (std::find(seen.nodes.begin(), seen.nodes.begin() + seen.count, at) != seen.nodes.begin() + seen.count) {
      met = at;
      break;
    }
    if (count == kDepth || seen.count == seen.nodes.size()) return false;
    up[count++] = at;
    seen.nodes[seen.count++] = at;
  }
  AddNode(met);
  return AddChain(up, count);
}

bool TurnKey::operator==(const TurnKey& o) const {
  return Usable() && o.Usable() && count_ == o.count_ && std::equal(words_.begin(), words_.begin() + count_, o.words_.begin());
}

namespace {
// Whether the values name the listed axes, one a value, in their order.
bool NamedInOrder(const AxisList& axes, const NamedAxisVals& values) {
  if (axes.count != values.size()) return false;
  const NamedAxisVal* v = values.data();
  for (size_t i = 0; i < axes.count; ++i)
    if (!SameShortText(axes.axes[i]->name(), v[i].name)) return false;
  return true;
}

// Through locals: a store of a value would otherwise make the lists be read again.
void SetInOrder(const AxisList& axes, const NamedAxisVals& values) {
  const NamedAxisVal* v = values.data();
  for (size_t i = 0; i < axes.count; ++i) axes.axes[i]->set_state(v[i].value);
}
}  // namespace

bool NamesEveryAxis(const NodePtr& root, const NamedAxisVals& values) {
  return root && NamedInOrder(AllAxesDownSecondFirst(root), values);
}

bool SetEveryAxisInOrder(const NodePtr& root, const NamedAxisVals& values) {
  if (!root) return false;
  const AxisList axes = AllAxesDownSecondFirst(root);
  if (axes.count != values.size()) return false;
  SetInOrder(axes, values);
  return true;
}

bool SetEveryAxisInOrderIfNamed(const NodePtr& root, const NamedAxisVals& values) {
  if (!root) return false;
  // One look-up for both: the names are all told before any value goes in.
  const AxisList axes = AllAxesDownSecondFirst(root);
  if (!NamedInOrder(axes, values)) return false;
  SetInOrder(axes, values);
  return true;
}

namespace {

bool WholeTreeDown(const NodePtr& start, int32_t dir, const AxisFilter& f) {
  return start && dir != Up && typeid(f) == typeid(AllAxes);
}

// Reads into the list's entries in place, so that a list read at every step keeps the storage
// of its names.
class NamedAxisReader final : public ConstNodeVisitor {
 public:
  NamedAxisReader(const AxisFilter& f, NamedAxisVals& o) : filter_(f), out_(o) {}
  void visit(const std::shared_ptr<const Node>& node) override {
    const AxisNode* a = Taking(*node, filter_);
    if (!a) return;
    if (count_ < out_.size()) {
      out_[count_].name = a->name();
      out_[count_].value = a->state();
    } else {
      out_.push_back({a->name(), a->state()});
    }
    ++count_;
  }
  size_t count() const { return count_; }

 private:
  const AxisFilter& filter_;
  NamedAxisVals& out_;
  size_t count_ = 0;
};
}  // namespace

namespace {
// The walk of any start, direction and filter; apart, so that the whole tree's list, read at every
// step, saves fewer registers.
[[gnu::noinline]] void ReadNamedAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, NamedAxisVals& out) {
  NamedAxisReader v(f, out);
  WalkTree(std::shared_ptr<const Node>(start), v, dir);
  out.resize(v.count());
}
}  // namespace

namespace {
// The whole tree's read from the first record whose name is not the axis's on (the list's
// length already the tree's): apart, so that the common read, which finds every name held,
// saves fewer registers.
[[gnu::noinline]] void ReadNamesAndValuesFrom(const AxisList& axes, size_t from, NamedAxisVals& out) {
  NamedAxisVal* o = out.data();
  for (size_t i = from; i < axes.count; ++i) {
    const AxisNode& a = *axes.axes[i];
    if (!SameShortText(o[i].name, a.name())) o[i].name = a.name();
    o[i].value = a.state();
  }
}
[[gnu::noinline]] void ReadResizedNamedAxisVals(const AxisList& axes, NamedAxisVals& out) {
  out.resize(axes.count);
  ReadNamesAndValuesFrom(axes, 0, out);
}
}  // namespace

NamedAxisVals& GetNamedAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, NamedAxisVals& out) {
  if (!WholeTreeDown(start, dir, f)) {
    ReadNamedAxisVals(start, dir, f, out);
    return out;
  }
  const AxisList axes = AllAxesDown(start);
  if (out.size() != axes.count) {
    ReadResizedNamedAxisVals(axes, out);
    return out;
  }
  NamedAxisVal* o = out.data();
  for (size_t i = 0; i < axes.count; ++i) {
    const AxisNode& a = *axes.axes[i];
    // A list read at every step mostly holds the names already.
    if (!SameShortText(o[i].name, a.name())) {
      ReadNamesAndValuesFrom(axes, i, out);
      break;
    }
    o[i].value = a.state();
  }
  return out;
}
void SetNamedAxisVals(const NodePtr& start, int32_t dir, const AxisFilter& f, const NamedAxisVals& values) {
  if (WholeTreeDown(start, dir, f)) {
    // The walk below, over the listed axes.
    int32_t remaining = int32_t(values.size());
    size_t cursor = values.size();
    const AxisList axes = AllAxesDown(start);
    for (AxisNode* const* it = axes.axes; it != axes.axes + axes.count; ++it) {
      AxisNode* a = *it;
      if (remaining <= 0) break;
      if (const NamedAxisVal* r = FindNamed(values, cursor, a->name())) {
        a->set_state(r->value);
        --remaining;
      }
    }
    return;
  }
  NamedAxisSetter v(f, values);
  WalkTree(start, v, dir);
}
std::vector<double>& NamedValsToVec(const NamedAxisVals& values, const NodePtr& root, std::vector<double>& out) {
  out.clear();
  out.reserve(values.size());
  MapToVecConverter v(values, out);
  WalkTree(std::shared_ptr<const Node>(root), v, Down);
  return out;
}

AxisSaver::AxisSaver(const NodePtr& start, int32_t dir, const AxisFilter& f)
    : start_(start), dir_(dir), filter_(f.clone()) {
  GetAxisVals(start_, dir_, *filter_, saved_);
}
AxisSaver::~AxisSaver() { SetAxisVals(start_, dir_, *filter_, saved_); }

TempZeroer::TempZeroer(const NodePtr& start, int32_t dir, const AxisFilter& f)
    : start_(start), dir_(dir), filter_(f.clone()) {
  GetAndZeroAxisVals(start_, dir_, *filter_, saved_);
}
TempZeroer::~TempZeroer() { SetAxisVals(start_, dir_, *filter_, saved_); }

}  // namespace MachTree

// ---- Interpolation sets ----

using MachTree::AxisNode;
using MachTree::NodeID;
using MachTree::NodePtr;

InterpSet::InterpSet(const InterpSet& o) : ends{o.ends[0], o.ends[1]} {
  for (int i = 0; i < 3; ++i) linear[i] = o.linear[i];
  for (int i = 0; i < 2; ++i) rotary[i] = o.rotary[i];
  if (o.system) system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>(*o.system);
}

InterpSet& InterpSet::operator=(const InterpSet& o) {
  if (this != &o) {
    InterpSet copy(o);
    SwapInterpSet(*this, copy);
  }
  return *this;
}

void SwapInterpSet(InterpSet& a, InterpSet& b) {
  std::swap(a.ends, b.ends);
  std::swap(a.linear, b.linear);
  std::swap(a.rotary, b.rotary);
  std::swap(a.system, b.system);
}

void ClearInterpSet(InterpSet& set) {
  InterpSet fresh;
  SwapInterpSet(set, fresh);
}

// Calls f(slot) for the used slots: linear slots, then rotary slots, each array up to its first
// empty slot.
template <class Set, class F>
static void ForUsedSlots(Set& set, F&& f) {
  for (auto& s : set.linear) {
    if (!s.node) break;
    f(s);
  }
  for (auto& s : set.rotary) {
    if (!s.node) break;
    f(s);
  }
}

static void FillSystem(InterpSet& out) {
  out.system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>();
  for (int i = 0; i < 3; ++i) (*out.system)[size_t(i)] = out.linear[i].node;
  for (int i = 0; i < 2; ++i) {
    const auto& n = out.rotary[i].node;
    if (n && n->axis_index() >= 0 && n->axis_index() < 3) (*out.system)[size_t(3 + n->axis_index())] = n;
  }
}

InterpSetInfo MakeInterpSetIDs(const InterpSet& set) {
  InterpSetInfo info;
  info.ids[0] = set.ends[0];
  info.ids[1] = set.ends[1];
  int k = 2;
  ForUsedSlots(set, [&](const InterpSetAxis& s) { info.ids[k++] = s.node->id(); });
  info.system_axes = set.system != nullptr;
  return info;
}

bool InterpAxisLess::operator()(const InterpSetAxis& a, const InterpSetAxis& b) const {
  const NodeID ia = a.node ? a.node->id() : MachTree::kNoneID;
  const NodeID ib = b.node ? b.node->id() : MachTree::kNoneID;
  if (ia != ib) return ia < ib;
  return std::less<const void*>()(a.node.get(), b.node.get());
}

void NodeAdder::visit(const std::shared_ptr<const MachTree::Node>& node) {
  if (node->frame_kind() < MachTree::Node::FrameKind::OtherAxis) return;
  if (axis_set && std::find(axis_set->begin(), axis_set->end(), node->name()) == axis_set->end()) return;
  InterpSetAxis key{MachTree::AsAxis(std::const_pointer_cast<MachTree::Node>(node)), side};
  auto it = target->find(key);
  if (it == target->end()) {
    target->insert(key);
  } else if (it->side != side) {
    target->erase(it);
  }
}

InterpAxisCollection& CollectChainAxes(const NodePtr& a, const NodePtr& b, const std::vector<std::string>* axisSet,
                                       InterpAxisCollection& out) {
  NodeAdder fromA(out, 0, axisSet);
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(a), fromA, MachTree::Up);
  NodeAdder fromB(out, 1, axisSet);
  MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(b), fromB, MachTree::Up);
  return out;
}

namespace {

constexpr double kParallelSq = 6.76e-14;
constexpr double kIndependent = 2.6e-7;

TPt3d WorldDir(const AxisNode& a) {
  TPt3d d{0, 0, 1};
  if (auto* l = dynamic_cast<const MachTree::LinearAxisNode*>(&a)) d = l->direction;
  if (auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(&a)) d = r->direction;
  TransformNorm(d, a.matrix());
  return d;
}

double CrossSq(const TPt3d& a, const TPt3d& b) {
  const TPt3d c = Cross(a, b);
  return Dot(c, c);
}

// Places one candidate into the slots (linear or rotary) as an independent axis, or in place of
// a parallel axis of a non-zero side when the candidate is on side 0.
void PlaceAxis(InterpSet& set, const InterpSetAxis& cand, int& nl, int& nr) {
  const AxisNode::AxisType t = cand.node->axis_type();
  if (t != AxisNode::Linear && t != AxisNode::Rotary) return;
  InterpSetAxis* slots = t == AxisNode::Linear ? set.linear : set.rotary;
  int& n = t == AxisNode::Linear ? nl : nr;
  const int cap = t == AxisNode::Linear ? 3 : 2;
  const TPt3d d = WorldDir(*cand.node);
  bool independent = false;
  if (n == 0) {
    independent = true;
  } else if (n == 1) {
    independent = CrossSq(WorldDir(*slots[0].node), d) > kParallelSq;
  } else if (n == 2 && cap == 3) {
    const TPt3d c = Cross(WorldDir(*slots[0].node), WorldDir(*slots[1].node));
    const double len = std::sqrt(Dot(c, c));
    independent = len > kIndependent && std::fabs(Dot(c * (1.0 / len), d)) > kIndependent;
  }
  if (independent && n < cap) {
    slots[n++] = cand;
    return;
  }
  if (cand.side != 0) return;
  for (int i = 0; i < n; ++i) {
    if (slots[i].side != 0 && CrossSq(WorldDir(*slots[i].node), d) <= kParallelSq) {
      slots[i] = cand;
      return;
    }
  }
}

// Both rotary slots in chain order from the work piece to the tool.
void OrderRotarySlots(InterpSet& set) {
  if (!set.rotary[0].node || !set.rotary[1].node) return;
  const InterpSetAxis& a = set.rotary[0];
  const InterpSetAxis& b = set.rotary[1];
  const bool aAboveB = MachTree::IsSelfOrAncestor(a.node.get(), b.node);
  const bool swap = a.side == 0 ? (b.side == 1 || !aAboveB) : (b.side == 1 && aAboveB);
  if (swap) std::swap(set.rotary[0], set.rotary[1]);
}

// End node search: tool, part and touch-off datums below start; others at start and above first.
NodePtr FindEnd(const NodeID& id, const NodePtr& start) {
  if (!start || id == MachTree::kNoneID) return nullptr;
  if (id.type == NodeID::Tool || id.type == NodeID::Part || id.type == NodeID::TouchOff) {
    return MachTree::FindNodeByID(id, start, MachTree::Down);
  }
  if (NodePtr n = MachTree::FindNodeByID(id, start, MachTree::Up)) return n;
  return MachTree::FindNodeByID(id, start, MachTree::Down);
}

}  // namespace

void BuildFlowInterpSet(const NodePtr& tool, const NodePtr& part, const std::vector<std::string>* axisSet,
                        InterpSet& out) {
  ClearInterpSet(out);
  out.ends[0] = tool ? tool->id() : MachTree::kNoneID;
  out.ends[1] = part ? part->id() : MachTree::kNoneID;
  InterpAxisCollection axes;
  CollectChainAxes(tool, part, axisSet, axes);
  int nl = 0, nr = 0;
  for (const InterpSetAxis& a : axes) {
    if (!a.node->turret) PlaceAxis(out, a, nl, nr);
  }
  OrderRotarySlots(out);
}

void ResolveInterpSetIDs(const InterpSetInfo& ids, const NodePtr& node, InterpSet& out) {
  ClearInterpSet(out);
  out.ends[0] = ids.ids[0];
  out.ends[1] = ids.ids[1];
  const NodePtr a = MachTree::FindNodeByID(ids.ids[0], node, MachTree::Down);
  const NodePtr b = MachTree::FindNodeByID(ids.ids[1], node, MachTree::Down);
  InterpAxisCollection axes;
  CollectChainAxes(a, b, nullptr, axes);
  int nl = 0, nr = 0;
  for (int i = 2; i < 7 && ids.ids[i].type == NodeID::Axis; ++i) {
    for (const InterpSetAxis& c : axes) {
      if (c.node->id() == ids.ids[i]) {
        PlaceAxis(out, c, nl, nr);
        break;
      }
    }
  }
  OrderRotarySlots(out);
  if (ids.system_axes) FillSystem(out);
}

InterpSet MakeInterpSet(const InterpSetInfo& ids, const NodePtr& node) {
  InterpSet s;
  ResolveInterpSetIDs(ids, node, s);
  return s;
}

static int UsedIDs(const InterpSetInfo& ids) {
  int n = 0;
  while (n < 5 && ids.ids[2 + n] != MachTree::kNoneID) ++n;
  return n;
}

bool InterpSetIDsEqual(const InterpSetInfo& a, const InterpSetInfo& b) {
  // Every step compares the set it enters with the last one, mostly the same set stored alike:
  // the same ids in the same places are the same set without the search.
  bool alike = true;
  for (int i = 0; i < 7 && alike; ++i) alike = a.ids[i] == b.ids[i];
  if (alike) return true;
  if (a.ids[0] != b.ids[0] || a.ids[1] != b.ids[1]) return false;
  const int n = UsedIDs(a);
  if (n != UsedIDs(b)) return false;
  for (int i = 0; i < n; ++i) {
    if (std::find(b.ids + 2, b.ids + 2 + n, a.ids[2 + i]) == b.ids + 2 + n) return false;
  }
  return true;
}

int CountInterpSetAxisIDs(const InterpSetInfo& ids) {
  int n = 0;
  while (n < 5 && ids.ids[2 + n].type == NodeID::Axis) ++n;
  return n;
}

void AddInterpSetAxisID(InterpSetInfo& ids, const NodeID& id) {
  for (int i = 2; i < 7; ++i) {
    if (ids.ids[i].type != NodeID::Axis) {
      ids.ids[i] = id;
      return;
    }
  }
}

int FindInterpSetAxisID(const InterpSetInfo& ids, const NodeID& id) {
  if (id.type != NodeID::Axis) return -1;
  for (int i = 0; i < 5 && ids.ids[2 + i].type == NodeID::Axis; ++i) {
    if (ids.ids[2 + i].val == id.val) return i;
  }
  return -1;
}

bool InterpSetEndsFound(const NodePtr& toolStart, const NodePtr& partStart, const InterpSet& set) {
  return (!toolStart || FindEnd(set.ends[0], toolStart)) && (!partStart || FindEnd(set.ends[1], partStart));
}

bool IsInterpSetAxis(const MachTree::Node* node, const InterpSet& set) {
  for (const auto& s : set.linear) {
    if (s.node && s.node.get() == node) return true;
  }
  for (const auto& s : set.rotary) {
    if (s.node && s.node.get() == node) return true;
  }
  return false;
}

void CollectOtherRotaryAxes(const InterpSet& set, const NodePtr& node, std::set<NodeID>& out) {
  out.clear();
  const NodePtr b = MachTree::FindNodeByID(set.ends[1], node, MachTree::Down);
  const NodePtr a = MachTree::FindNodeByID(set.ends[0], node, MachTree::Down);
  InterpAxisCollection axes;
  CollectChainAxes(a, b, nullptr, axes);
  for (const InterpSetAxis& c : axes) {
    if (c.node->axis_type() == AxisNode::Rotary && c.node != set.rotary[0].node && c.node != set.rotary[1].node) {
      out.insert(c.node->id());
    }
  }
}

static TPt3d RotVals(const InterpSet& set, int side) {
  double v[3] = {0, 0, 0};
  for (const auto& r : set.rotary) {
    if (!r.node) break;
    if (side != 2 && r.side != side) continue;
    const int k = r.node->axis_index();
    if (k >= 0 && k < 3) v[k] = r.node->state();
  }
  return {v[0], v[1], v[2]};
}
static void SetRotVals(InterpSet& set, int side, int32_t mask, const TPt3d& rot) {
  const double v[3] = {rot.x, rot.y, rot.z};
  for (auto& r : set.rotary) {
    if (!r.node) break;
    if (side != 2 && r.side != side) continue;
    const int k = r.node->axis_index();
    if (k >= 0 && k < 3 && !(mask & (1 << (3 + k)))) r.node->set_state(v[k]);
  }
}

TPt3d GetInterpSetRotVals(const InterpSet& set) { return RotVals(set, 2); }
TPt3d GetInterpSetToolRotVals(const InterpSet& set) { return RotVals(set, 0); }
TPt3d GetInterpSetPartRotVals(const InterpSet& set) { return RotVals(set, 1); }
void SetInterpSetRotVals(InterpSet& set, int32_t mask, const TPt3d& rot) { SetRotVals(set, 2, mask, rot); }
void SetInterpSetToolRotVals(InterpSet& set, int32_t mask, const TPt3d& rot) { SetRotVals(set, 0, mask, rot); }
void SetInterpSetPartRotVals(InterpSet& set, int32_t mask, const TPt3d& rot) { SetRotVals(set, 1, mask, rot); }

void ZeroInterpSetAxes(InterpSet& set) {
  ForUsedSlots(set, [](InterpSetAxis& s) { s.node->set_state(0); });
}

void RebindInterpSet(InterpSet& set, const NodePtr& node) {
  ForUsedSlots(set, [&](InterpSetAxis& s) { s.node = MachTree::AsAxis(MachTree::FindNodeByID(s.node->id(), node)); });
  if (set.system) {
    for (auto& a : *set.system) {
      if (a) a = MachTree::AsAxis(MachTree::FindNodeByID(a->id(), node));
    }
  }
}

void DetachInterpSet(NodePtr& tree, InterpSet& set) {
  tree = MachTree::CopyTree(tree);
  const InterpSetInfo ids = MakeInterpSetIDs(set);
  ResolveInterpSetIDs(ids, tree, set);
  ZeroInterpSetAxes(set);
}

InterpSetSaver::InterpSetSaver(InterpSet& set, int32_t which, int32_t side) : InterpSetSaver(set, which, side, false) {}

InterpSetSaver::InterpSetSaver(InterpSet& set, int32_t which, int32_t side, bool zero)
    : set_(&set), which_(which), side_(side) {
  auto take = [&](InterpSetAxis& s) {
    if (side_ != 2 && s.side != side_) return;
    saved_.push_back(zero ? s.node->set_state(0) : s.node->state());
  };
  if (which_ != 1) {
    for (auto& s : set.linear) {
      if (!s.node) break;
      take(s);
    }
  }
  if (which_ != 0) {
    for (auto& s : set.rotary) {
      if (!s.node) break;
      take(s);
    }
  }
}

InterpSetSaver::~InterpSetSaver() {
  size_t k = 0;
  auto put = [&](InterpSetAxis& s) {
    if (side_ != 2 && s.side != side_) return;
    if (k < saved_.size()) s.node->set_state(saved_[k++]);
  };
  if (which_ != 1) {
    for (auto& s : set_->linear) {
      if (!s.node) break;
      put(s);
    }
  }
  if (which_ != 0) {
    for (auto& s : set_->rotary) {
      if (!s.node) break;
      put(s);
    }
  }
}

static TPt3d SlotDirection(const AxisNode& a) {
  if (auto* l = dynamic_cast<const MachTree::LinearAxisNode*>(&a)) return l->direction;
  if (auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(&a)) return r->direction;
  return {0, 0, 1};
}

TPt3d AxisDirInFrame(const InterpSetAxis& slot, const MachTree::Node& frame) {
  if (!slot.node) return {0, 0, 1};
  trMatrix m;
  MachTree::GetNodeTransform(*slot.node, frame, m);
  TPt3d d = SlotDirection(*slot.node);
  TransformNorm(d, m);
  return slot.side == 1 ? d * -1.0 : d;
}

TPt3d AxisCentreInFrame(const InterpSetAxis& slot, const MachTree::Node& frame) {
  if (!slot.node) return {};
  auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(slot.node.get());
  if (!r) return {};
  trMatrix m;
  MachTree::GetNodeTransform(*slot.node, frame, m);
  TPt3d c = r->center;
  TransformPos(c, m);
  return c;
}

bool ToolAxisMatches(const InterpNodes& ctx, const MachTree::Node& frame, const TPt3d& direction) {
  if (!ctx.tool) return false;
  trMatrix m;
  MachTree::GetNodeTransform(*ctx.tool, frame, m);
  const TPt3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
  return Dot(z, direction) >= 0.9999999962;
}

trMatrix NodeRotaryCorrection(const NodePtr& node) {
  trMatrix out;
  GetIdentityMatrix(out);
  if (!node) return out;
  out = node->GetInverseMatrix();
  MachTree::TempZeroer zero(node, MachTree::Up, MachTree::RotAxes());
  ConcatMatrices(out, node->matrix());
  return out;
}

static std::unique_ptr<MachTree::TempZeroer> HoldChain(const NodePtr& n, int32_t kind) {
  if (!n || kind == 0) return nullptr;
  if (kind == 1) return std::make_unique<MachTree::TempZeroer>(n, MachTree::Up, MachTree::SpindleAxis());
  return std::make_unique<MachTree::TempZeroer>(n, MachTree::Up, MachTree::RotAxes());
}

trMatrix& GetNodeTransformZeroed(const NodePtr& a, const NodePtr& b, int32_t kinds, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!a || !b) return out;
  auto holdB = HoldChain(b, kinds & 0xffff);
  auto holdA = HoldChain(a, (kinds >> 16) & 0xffff);
  MachTree::GetNodeTransform(*a, *b, out);
  holdA.reset();  // restored in the reverse order of zeroing
  holdB.reset();
  return out;
}

TPt3d GetNodePositionZeroed(const NodePtr& a, const NodePtr& b, int32_t kinds) {
  trMatrix m;
  GetNodeTransformZeroed(a, b, kinds, m);
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

namespace {
bool FiniteMatrix(const trMatrix& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}
}  // namespace

trMatrix GetInterpLinearFrameInv(const InterpSet& set, const MachTree::Node& b) {
  // Read from the turning parts of the slots' frames in b's alone: the program iterator places
  // the machine at every step with the rotary axes mostly standing, so the last frame is kept
  // for the key it was found under (frames placed without overflow only).
  struct Kept {
    bool valid = false;
    MachTree::TurnKey key;
    trMatrix frame;
  };
  thread_local Kept kept;
  MachTree::TurnKey key;
  MachTree::TurnKey::Seen seen;
  key.AddNode(&b);
  bool keyed = key.AddChainFrom(b, seen);
  for (const auto& s : set.linear) {
    if (!s.node || !keyed) break;
    key.AddNode(s.node.get());
    key.AddWord(uint64_t(uint32_t(s.side)));
    keyed = key.AddChainFrom(*s.node, seen);
  }
  if (keyed && kept.valid && kept.key == key) return kept.frame;
  bool finite = FiniteMatrix(b.matrix()) && FiniteMatrix(b.GetInverseMatrix());
  TPt3d col[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int n = 0;
  for (const auto& s : set.linear) {
    if (!s.node || n == 3) break;
    trMatrix m;
    MachTree::GetNodeTransform(*s.node, b, m);
    finite = finite && FiniteMatrix(s.node->matrix());
    TPt3d d = SlotDirection(*s.node);
    TransformNorm(d, m);
    col[n++] = s.side == 1 ? d * -1.0 : d;
  }
  auto unit = [](const TPt3d& v) {
    const double l = std::sqrt(Dot(v, v));
    return l <= 1e-15 ? TPt3d{1, 0, 0} : v * (1.0 / l);
  };
  if (n < 2) col[1] = unit(TPt3d{-col[0].y, col[0].x, 0});
  if (n < 3) col[2] = unit(Cross(col[0], col[1]));
  trMatrix f;
  GetIdentityMatrix(f);
  for (int c = 0; c < 3; ++c) {
    f.m[0][c] = col[c].x;
    f.m[1][c] = col[c].y;
    f.m[2][c] = col[c].z;
  }
  f.cls = 7;
  InvertMatrix(f);
  kept.valid = keyed && finite;
  if (kept.valid) {
    kept.key = key;
    kept.frame = f;
  }
  return f;
}


namespace {

bool FinitePoint(const TPt3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The filter HoldChain zeroes a chain's axes with for a kind (made before any call, so that the
// posing of every step asks no guard).
constinit const MachTree::SpindleAxis kHoldSpindle;
constinit const MachTree::RotAxes kHoldRotary;
const MachTree::AxisFilter* HoldFilter(int32_t kind) {
  if (kind == 0) return nullptr;
  return kind == 1 ? static_cast<const MachTree::AxisFilter*>(&kHoldSpindle) : &kHoldRotary;
}

// The linear-frame inverse of a set whose slot frames only shift: every slot's transform into b
// has the unit linear part, so the frame is a function of the slots' directions and sides alone.
// Kept for the slot nodes and the bits of their directions. While no tree's shape changes no
// node is made or gone, so a slot node at a kept address is the node the frame was found for:
// where its direction lives (found by its class when kept) is read again without asking the class.
struct ShiftedFrameKept {
  bool valid = false;
  uint64_t shape = 0;
  int n = 0;
  const AxisNode* node[3] = {};
  int32_t side[3] = {};
  const TPt3d* dirAt[3] = {};  // the direction SlotDirection reads: in the node, or kNoDirection
  uint64_t dir[3][3] = {};
  trMatrix frame;
};
constexpr TPt3d kNoDirection{0, 0, 1};
thread_local ShiftedFrameKept gShiftedFrame;

// The kept frame's address, taken once a posing: the compiler forms a thread-local's address by a
// call, which it would make again at each use, spilling the live translations around each. Passed
// through an opaque register, it is formed once, before they are.
ShiftedFrameKept& ShiftedFrameKeptHere() {
  ShiftedFrameKept* k = &gShiftedFrame;
  asm("" : "+r"(k));
  return *k;
}

const trMatrix& ShiftedLinearFrameInv(const InterpSet& set, const MachTree::Node& b, ShiftedFrameKept& k,
                                      uint64_t shape) {
  if (k.valid && k.shape == shape) {
    // The set's used slots are packed at the front: the kept ones, then an empty slot or none.
    // The differences are gathered without a branch for each field; the directions are read
    // only once the set is known to hold every kept node, which keeps them alive.
    const InterpSetAxis* s = set.linear;
    const int n = k.n;
    uint64_t differ = 0;
    for (int i = 0; i < n; ++i)
      differ |= (reinterpret_cast<uintptr_t>(s[i].node.get()) ^ reinterpret_cast<uintptr_t>(k.node[i])) |
                uint64_t(uint32_t(s[i].side ^ k.side[i]));
    if (differ == 0 && (n == 3 || !s[n].node)) {
      for (int i = 0; i < n; ++i) {
        const TPt3d& d = *k.dirAt[i];
        differ |= (std::bit_cast<uint64_t>(d.x) ^ k.dir[i][0]) | (std::bit_cast<uint64_t>(d.y) ^ k.dir[i][1]) |
                  (std::bit_cast<uint64_t>(d.z) ^ k.dir[i][2]);
      }
      if (differ == 0) return k.frame;
    }
  }
  int n = 0;
  while (n < 3 && set.linear[n].node) ++n;
  k.frame = GetInterpLinearFrameInv(set, b);
  k.valid = true;
  k.shape = shape;
  k.n = n;
  for (int i = 0; i < n; ++i) {
    const AxisNode& a = *set.linear[i].node;
    k.node[i] = &a;
    k.side[i] = set.linear[i].side;
    const TPt3d* d = &kNoDirection;
    if (auto* l = dynamic_cast<const MachTree::LinearAxisNode*>(&a))
      d = &l->direction;
    else if (auto* r = dynamic_cast<const MachTree::RotaryAxisNode*>(&a))
      d = &r->direction;
    k.dirAt[i] = d;
    k.dir[i][0] = std::bit_cast<uint64_t>(d->x);
    k.dir[i][1] = std::bit_cast<uint64_t>(d->y);
    k.dir[i][2] = std::bit_cast<uint64_t>(d->z);
  }
  return k.frame;
}

// The set's slots a posing places (bit i for slot i): every slot holding an axis but those whose
// axis letter the mask skips, which stay where they stand.
int32_t PlacedSlots(const InterpSet& set, int32_t skipMask) {
  int32_t placed = 0;
  for (int i = 0; i < 3; ++i) {
    const AxisNode* ax = set.linear[i].node.get();
    if (!ax) break;
    // Most posings skip no axis: no slot's index is then asked.
    if (skipMask != 0) {
      const int k = ax->axis_index();
      if (k >= 0 && k < 31 && (skipMask & (1 << k))) continue;
    }
    placed |= 1 << i;
  }
  return placed;
}

// The placed slots' axes at 0, their values before in was. The posing measures the frames with
// them there, so that each axis is then set from the chains' fixed part alone: its value is the
// difference of the target and what the other frames add, not a sum carried on from wherever
// the axis stood (which would leave the last bits of every pose depending on the one before).
void ZeroPlacedSlots(InterpSet& set, int32_t placed, double was[3]) {
  for (int i = 0; i < 3; ++i)
    if (placed & (1 << i)) was[i] = set.linear[i].node->set_state(0.0);
}
// In the reverse order: an axis in two slots gets back the value its first slot found.
void RestorePlacedSlots(InterpSet& set, int32_t placed, const double was[3]) {
  for (int i = 3; i-- > 0;)
    if (placed & (1 << i)) set.linear[i].node->set_state(was[i]);
}
void SetPlacedSlots(InterpSet& set, int32_t placed, const TPt3d& v) {
  const double dv[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i)
    if (placed & (1 << i)) set.linear[i].node->set_state(dv[i]);
}

// The fixed part of the last shift posing (the translation of a in b with the placed slots at 0)
// with what it depends on besides the tree's shape: the two frames, the holds, the placed slots
// and the value of every other axis on both chains. Most steps move only the set's own axes, and
// then the chains are not read again: their fixed part stands. Kept for the thread, as the frame.
struct FixedPartKept {
  static constexpr int kAxes = 16;  // chains with more other axes are read at every posing
  bool valid = false;
  uint64_t shape = 0;
  const MachTree::Node* a = nullptr;
  const MachTree::Node* b = nullptr;
  int32_t kinds = 0;
  int32_t placed = 0;
  const AxisNode* slot[3] = {};
  int32_t side[3] = {};
  int others = 0;
  const AxisNode* other[kAxes] = {};
  uint64_t bits[kAxes] = {};
  // A linear axis away from 0 adds its direction times its value: where the direction lives and
  // its bits (the same for every posing while the tree's shape stands, unless edited in place).
  const TPt3d* dirAt[kAxes] = {};
  uint64_t dir[kAxes][3] = {};
  double m[3] = {};
};
thread_local FixedPartKept gFixedPart;

FixedPartKept& FixedPartKeptHere() {
  FixedPartKept* k = &gFixedPart;
  asm("" : "+r"(k));
  return *k;
}

bool FixedPartStands(const FixedPartKept& k, const MachTree::Node& a, const MachTree::Node& b, const InterpSet& set,
                     int32_t kinds, int32_t placed, uint64_t shape) {
  if (!k.valid || k.shape != shape || k.a != &a || k.b != &b || k.kinds != kinds || k.placed != placed) return false;
  for (int i = 0; i < 3; ++i)
    if (set.linear[i].node.get() != k.slot[i] || set.linear[i].side != k.side[i]) return false;
  uint64_t differ = 0;
  for (int i = 0; i < k.others; ++i) {
    differ |= std::bit_cast<uint64_t>(k.other[i]->state()) ^ k.bits[i];
    if (const TPt3d* d = k.dirAt[i])
      differ |= (std::bit_cast<uint64_t>(d->x) ^ k.dir[i][0]) | (std::bit_cast<uint64_t>(d->y) ^ k.dir[i][1]) |
                (std::bit_cast<uint64_t>(d->z) ^ k.dir[i][2]);
  }
  return differ == 0;
}

// Keeps the fixed part just found, when every slot axis sits on one of the two chains (a slot
// elsewhere has a chain of its own, which is read again) and the chains' other axes fit.
void KeepFixedPart(FixedPartKept& k, const MachTree::Node& a, const MachTree::Node& b, const InterpSet& set,
                   int32_t kinds, int32_t placed, uint64_t shape, const double m[3]) {
  k.valid = false;
  int others = 0;
  int onChains = 0;
  for (const MachTree::Node* top : {&a, &b}) {
    for (const MachTree::Node* at = top; at; at = at->parent_node()) {
      const AxisNode* ax = MachTree::AsAxis(at);
      if (!ax) continue;
      // A placed slot's value is the posing's own; a skipped one stays, and counts as any other.
      bool placedSlot = false;
      for (int i = 0; i < 3; ++i) {
        if (set.linear[i].node.get() != ax) continue;
        onChains |= 1 << i;
        placedSlot |= (placed & (1 << i)) != 0;
      }
      if (placedSlot) continue;
      if (others == FixedPartKept::kAxes) return;
      k.other[others] = ax;
      k.bits[others] = std::bit_cast<uint64_t>(ax->state());
      k.dirAt[others] = nullptr;
      if (ax->frame_kind() == MachTree::Node::FrameKind::LinearAxis) {
        const TPt3d* d = &static_cast<const MachTree::LinearAxisNode*>(ax)->direction;
        k.dirAt[others] = d;
        k.dir[others][0] = std::bit_cast<uint64_t>(d->x);
        k.dir[others][1] = std::bit_cast<uint64_t>(d->y);
        k.dir[others][2] = std::bit_cast<uint64_t>(d->z);
      }
      ++others;
    }
  }
  for (int i = 0; i < 3; ++i)
    if (set.linear[i].node && !(onChains & (1 << i))) return;
  k.shape = shape;
  k.a = &a;
  k.b = &b;
  k.kinds = kinds;
  k.placed = placed;
  for (int i = 0; i < 3; ++i) {
    k.slot[i] = set.linear[i].node.get();
    k.side[i] = set.linear[i].side;
  }
  k.others = others;
  for (int r = 0; r < 3; ++r) k.m[r] = m[r];
  k.valid = true;
}

// Reads the fixed part of a's translation in b with the placed slots at 0 (left there), or
// answers false, having put them back, when the frames do not only shift.
bool ReadFixedPart(const MachTree::Node& a, const MachTree::Node& b, InterpSet& set, int32_t kinds, int32_t placed,
                   uint64_t& shape, double m[3]) {
  double was[3] = {0, 0, 0};
  ZeroPlacedSlots(set, placed, was);
  // Read once the slots stand at 0: the reads below edit no tree's shape.
  shape = MachTree::ShapeEditCount();
  MachTree::ShiftChain cb, ca;
  bool ok = cb.Read(b, HoldFilter(kinds & 0xffff), shape) && ca.Read(a, HoldFilter((kinds >> 16) & 0xffff), shape);
  if (ok) {
    const TPt3d tb = cb.translation(), ta = ca.translation();
    // A frame whose translation is not finite is inverted by the general inverse. The difference
    // is finite only when both frames' translations are, so that it answers first for both.
    MachTree::ShiftedTranslation(ta, tb, m);
    ok = FinitePoint(TPt3d{m[0], m[1], m[2]}) || (FinitePoint(tb) && FinitePoint(ta));
  }
  // Each slot's frame only shifts too (a finite frame's ancestors on its chain are finite).
  for (int i = 0; ok && i < 3; ++i) {
    const AxisNode* s = set.linear[i].node.get();
    if (!s) break;
    if (const double* known = MachTree::ShiftChain::Known(*s, shape)) {
      if (!FinitePoint(TPt3d{known[0], known[1], known[2]})) ok = false;
      continue;
    }
    if (ca.Holds(s) || cb.Holds(s)) continue;
    MachTree::ShiftChain own;
    if (!own.Read(*s, nullptr, shape) || !FinitePoint(own.translation())) ok = false;
  }
  if (!ok) RestorePlacedSlots(set, placed, was);
  return ok;
}

}  // namespace

// Each axis it places is set from the frames measured with the placed axes at 0 (the target less
// the chains' fixed part), on the sums here as on the products below, so that a pose never
// depends on where the axes stood before.
bool PositionInterpLinearAxesByShifts(const MachTree::Node& a, const MachTree::Node& b, InterpSet& set, int32_t kinds,
                                      int32_t skipMask, const TPt3d& p) {
  ShiftedFrameKept& keptFrame = ShiftedFrameKeptHere();
  FixedPartKept& kept = FixedPartKeptHere();
  const int32_t placed = PlacedSlots(set, skipMask);
  uint64_t shape = MachTree::ShapeEditCount();
  double m[3];
  if (FixedPartStands(kept, a, b, set, kinds, placed, shape)) {
    for (int r = 0; r < 3; ++r) m[r] = kept.m[r];
  } else {
    if (!ReadFixedPart(a, b, set, kinds, placed, shape, m)) return false;
    KeepFixedPart(kept, a, b, set, kinds, placed, shape, m);
  }
  const trMatrix& frame = ShiftedLinearFrameInv(set, b, keptFrame, shape);
  const TPt3d d = p - TPt3d{m[0], m[1], m[2]};
  // TransformNorm's sums, in its order, without the call and the trip of d through memory.
  const auto& f = frame.m;
  const TPt3d placedAt{f[0][0] * d.x + f[0][1] * d.y + f[0][2] * d.z, f[1][0] * d.x + f[1][1] * d.y + f[1][2] * d.z,
                       f[2][0] * d.x + f[2][1] * d.y + f[2][2] * d.z};
  SetPlacedSlots(set, placed, placedAt);
  return true;
}

void PositionInterpLinearAxes(const NodePtr& a, const NodePtr& b, InterpSet& set, int32_t kinds, int32_t skipMask,
                              const TPt3d& p) {
  if (!a || !b) return;
  if (PositionInterpLinearAxesByShifts(*a, *b, set, kinds, skipMask, p)) return;
  PositionInterpLinearAxesByMatrices(a, b, set, kinds, skipMask, p);
}

void PositionInterpLinearAxesByMatrices(const NodePtr& a, const NodePtr& b, InterpSet& set, int32_t kinds,
                                        int32_t skipMask, const TPt3d& p) {
  if (!a || !b) return;
  const int32_t placed = PlacedSlots(set, skipMask);
  double was[3] = {0, 0, 0};
  ZeroPlacedSlots(set, placed, was);
  auto holdB = HoldChain(b, kinds & 0xffff);
  auto holdA = HoldChain(a, (kinds >> 16) & 0xffff);
  trMatrix m;
  m = b->GetInverseMatrix();  // the products themselves, which the shifts must match
  ConcatMatrices(m, a->matrix());
  TPt3d d = p - TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]};
  TransformNorm(d, GetInterpLinearFrameInv(set, *b));
  SetPlacedSlots(set, placed, d);
  holdA.reset();
  holdB.reset();
}

TPt3d ToolToTurretOffset(InterpNodes& ctx) {
  if (!ctx.tool || !ctx.workpiece) return {};
  const NodePtr group = MachTree::FindNodeByID(
      NodeID{NodeID::TurretGroup, StepSvc::GetToolTG(ctx.tool->id().val.a), 0}, ctx.tool, MachTree::Up);
  if (!group) return {};
  MachTree::TempZeroer above(ctx.workpiece, MachTree::Up, MachTree::RotAxes());
  trMatrix m;
  MachTree::GetNodeTransform(*ctx.tool, *ctx.workpiece, m);
  const TPt3d pt{m.m[0][3], m.m[1][3], m.m[2][3]};
  TempInterpSetZeroer rotary(ctx.set, 1, 2);
  MachTree::GetNodeTransform(*group, *ctx.workpiece, m);
  return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]} - pt;
}

static void ApplyTurretOffset(ProgAxisPos& p, InterpNodes& ctx, double sign) {
  InterpSetSaver keep(ctx.set, 1, 2);
  SetInterpSetRotVals(ctx.set, 0, p.rot);
  p.pos += ToolToTurretOffset(ctx) * sign;
}

void ToolPosFromTurretPos(ProgAxisPos& p, InterpNodes& ctx) { ApplyTurretOffset(p, ctx, -1.0); }
void TurretPosFromToolPos(ProgAxisPos& p, InterpNodes& ctx) { ApplyTurretOffset(p, ctx, 1.0); }

static void ApplyTurretOffset(ProgAxisPos& p, MachRot& rot, double sign) {
  rot.SetAxisAngles(p.rot);
  InterpSetSaver keep(rot.nodes.set, 1, 2);
  SetInterpSetRotVals(rot.nodes.set, 0, rot.GetAxisAngles());
  p.pos += ToolToTurretOffset(rot.nodes) * sign;
}

void ToolPosFromTurretPos(ProgAxisPos& p, MachRot& rot) { ApplyTurretOffset(p, rot, -1.0); }
void TurretPosFromToolPos(ProgAxisPos& p, MachRot& rot) { ApplyTurretOffset(p, rot, 1.0); }

void GetMachAxisPositions(double out[6], const std::array<MachTree::AxisNodePtr, 6>& axes) {
  for (size_t i = 0; i < 6; ++i) out[i] = axes[i] ? axes[i]->state() : 0.0;
}

// ---- Rotation hints ----

trRotHint& NormalizeRotHint(trRotHint& hint) {
  if (hint.preference == 4) {
    // Only 0, 2 and 3 are kept; any other stored value means the usual preference 1.
    const int32_t v = SettingsReadInt(kDefaultRotPreferenceKey, kDefaultRotPreferenceName, 1);
    hint.preference = v == 0 || v == 2 || v == 3 ? v : 1;
  }
  if (hint.direction == 3) hint.direction = 2;
  return hint;
}

trRotHint& trRotHint::resolve_defaults() { return NormalizeRotHint(*this); }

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
      matrices_flag(o.matrices_flag), interp_angles(o.interp_angles), node(MachTree::CopyTree(o.node)), nodes(o.nodes) {
  angles[0] = o.angles[0];
  angles[1] = o.angles[1];
  for (size_t i = 0; i < 8; ++i) {
    if (o.matrices[i]) matrices[i] = std::make_unique<trMatrix>(*o.matrices[i]);
  }
  for (int i = 0; i < 3; ++i) {
    axis_index[i] = o.axis_index[i];
    machine_axes[i] = o.machine_axes[i];
  }
  cs = o.cs;
  tool_axis = o.tool_axis;
  angle_offset = o.angle_offset;
  // The copy poses its own tree: its nodes and set are found again in it.
  if (node) {
    if (o.nodes.tool) nodes.tool = MachTree::FindNodeByID(o.nodes.tool->id(), node, MachTree::Down);
    if (o.nodes.workpiece) nodes.workpiece = MachTree::FindNodeByID(o.nodes.workpiece->id(), node, MachTree::Down);
    RebindInterpSet(nodes.set, node);
  }
}

MachRot& MachRot::operator=(const MachRot& o) {
  if (this != &o) {
    MachRot copy(o);
    SwapMachRot(*this, copy);
  }
  return *this;
}

void SwapMachRot(MachRot& a, MachRot& b) {
  if (&a == &b) return;
  std::swap(a.skip_same_test, b.skip_same_test);
  std::swap(a.tool, b.tool);
  std::swap(a.workpiece, b.workpiece);
  std::swap(a.turret_group, b.turret_group);
  std::swap(a.angles, b.angles);
  std::swap(a.matrices, b.matrices);
  std::swap(a.matrices_flag, b.matrices_flag);
  std::swap(a.axis_index, b.axis_index);
  std::swap(a.cs, b.cs);
  std::swap(a.tool_axis, b.tool_axis);
  std::swap(a.angle_offset, b.angle_offset);
  std::swap(a.interp_angles, b.interp_angles);
  std::swap(a.node, b.node);
  std::swap(a.nodes.tool, b.nodes.tool);
  std::swap(a.nodes.workpiece, b.nodes.workpiece);
  SwapInterpSet(a.nodes.set, b.nodes.set);
  std::swap(a.machine_axes, b.machine_axes);
}

double MachRot::MachAxisAngle(int i) const {
  if (i < 0 || i > 2) return 0;
  const MachAxis& a = machine_axes[i];
  if (a.axis_index < 0 || a.axis_index > 2) return 0;
  const TPt3d& t = angles[a.part_side ? 0 : 1];
  return a.axis_index == 0 ? t.x : a.axis_index == 1 ? t.y : t.z;
}

int MachRot::AnglesOutOfLimits() const {
  constexpr double eps = 2.6e-7 * 180.0 / 3.14159265358979323846;
  const double a1 = MachAxisAngle(0), a2 = MachAxisAngle(1);
  auto outside = [&](const MachAxis& m, double a) {
    return m.data.limited && (a < m.data.min - eps || a > m.data.max + eps);
  };
  if (outside(machine_axes[0], a1)) return 2;
  if (outside(machine_axes[1], a2)) return 3;
  if ((!machine_axes[0].real && std::fabs(a1) > 1e-4) || (!machine_axes[1].real && std::fabs(a2) > 1e-4)) return 1;
  return 0;
}

trMatrix& MachAxisRotation(const MachAxis& axis, double angle, trMatrix& out) {
  GetIdentityMatrix(out);
  constexpr double eps = 2.6e-7 * 180.0 / 3.14159265358979323846;
  if (std::fabs(angle) <= eps) return out;
  // Rotation about the line through the centre: c + R(p - c).
  const double r = angle * kDeg;
  // Copies: the packed record's members are not aligned for references.
  const TPt3d dir = axis.data.direction;
  const TPt3d centre = axis.data.centre;
  trMatrix rot, back;
  RotationMatrix(rot, dir, std::sin(r), std::cos(r));
  TranslationMatrix(back, centre * -1.0);
  ConcatMatrices(rot, back);
  TranslateMatrix(rot, centre);
  out = rot;
  return out;
}

trMatrix& InverseAxisRotations(int n, const MachAxis* axes, const double* angles, trMatrix& out) {
  GetIdentityMatrix(out);
  for (int i = 0; i < n; ++i) {
    trMatrix m;
    MachAxisRotation(axes[i], angles[i], m);
    InvertMatrix(m);
    ConcatMatrices(out, m);
  }
  return out;
}

TPt3d MachRot::GetAngles() const { return angles[0]; }

void MachRot::DropMatrices() {
  for (auto& m : matrices) m.reset();
  matrices_flag = 0;
}

void MachRot::SetFromCS(int16_t cs, const trRotHint& hint, bool flag) {
  if (Services().MachRotSetFromCS) {
    Services().MachRotSetFromCS(*this, cs, hint, flag);
    return;
  }
  this->cs = cs;
  angles[0] = angles[1] = TPt3d{};
  DropMatrices();
}

// Without the machine subsystem a set-up records what it was given and nothing else.
static void RecordSetUp(MachRot& r, int32_t wp, int32_t tg, int32_t t, const InterpAngleMap* memory) {
  r.tool = int16_t(t);
  r.workpiece = wp;
  r.turret_group = tg;
  r.cs = 0;
  if (memory) r.interp_angles = *memory;
  else r.interp_angles.clear();
  r.DropMatrices();
}

void MachRot::InitForTool(int32_t wp, int32_t tg, int32_t t) {
  if (Services().MachRotInitForTool) Services().MachRotInitForTool(*this, wp, tg, t);
  else RecordSetUp(*this, wp, tg, t, nullptr);
}

void MachRot::InitFromInfo(int32_t wp, int32_t tg, int32_t t, const MachTree::NamedAxisVals& vals,
                           const InterpSetInfo& ids, const InterpAngleMap& memory) {
  if (Services().MachRotInitFromInfo) Services().MachRotInitFromInfo(*this, wp, tg, t, vals, ids, memory);
  else RecordSetUp(*this, wp, tg, t, &memory);
}

void MachRot::InitFromFlow(int32_t wp, int32_t tg, int32_t t, const MachTree::NodePtr& tree, const InterpSet& set,
                           const InterpAngleMap& memory) {
  if (Services().MachRotInitFromFlow) Services().MachRotInitFromFlow(*this, wp, tg, t, tree, set, memory);
  else RecordSetUp(*this, wp, tg, t, &memory);
}

void MachRot::InitFromFlowState(const MachRotFlowState& st) {
  if (Services().MachRotInitFromFlowState) Services().MachRotInitFromFlowState(*this, st);
  else RecordSetUp(*this, st.workpiece, 0, st.tool, st.angles);
}

void MachRot::SetFromToolAxis(const TPt3d& dir, const trRotHint& hint) {
  if (Services().MachRotSetFromToolAxis) Services().MachRotSetFromToolAxis(*this, dir, hint);
}

namespace {
constexpr double kAngleEps = 2.6e-7 * 180.0 / 3.14159265358979323846;

double& AngleSlot(TPt3d& t, int32_t index) { return index == 0 ? t.x : index == 1 ? t.y : t.z; }
double Elem(const TPt3d& t, int32_t index) { return index == 0 ? t.x : index == 1 ? t.y : t.z; }

// The rotation part of m: its translation dropped when it has one.
trMatrix RotationPart(trMatrix m) {
  if (m.cls & kMatTranslate) {
    for (auto& row : m.m) row[3] = 0;
    m.cls = int16_t(m.cls & ~kMatTranslate);
  }
  return m;
}

void ClassifyIfSkewed(trMatrix& m) {
  if (m.cls & kMatSkew) ClassifyMatrix(m);
}

trMatrix Inverse(trMatrix m) {
  InvertMatrix(m);
  return m;
}
}  // namespace

TPt3d MachRot::GetAxisAngles() const {
  TPt3d v{};
  for (int i = 0; i < 2; ++i) {
    const int32_t k = machine_axes[i].axis_index;
    if (k >= 0 && k <= 2) AngleSlot(v, k) = MachAxisAngle(i);
  }
  return v;
}

void MachRot::SetAngles(const TPt3d& a) {
  const TPt3d& cur = angles[0];
  if (std::fabs(cur.x - a.x) <= kAngleEps && std::fabs(cur.y - a.y) <= kAngleEps &&
      std::fabs(cur.z - a.z) <= kAngleEps)
    return;
  angles[0] = a;
  DropMatrices();
}

void MachRot::SetAxisAngles(const TPt3d& v) {
  if (cs == 0) {
    const TPt3d cur = GetAxisAngles();
    if (std::fabs(cur.x - v.x) <= kAngleEps && std::fabs(cur.y - v.y) <= kAngleEps &&
        std::fabs(cur.z - v.z) <= kAngleEps)
      return;
  }
  for (int i = 0; i < 2; ++i) {
    const MachAxis& a = machine_axes[i];
    const int32_t k = a.axis_index;
    if (k < 0 || k > 2) continue;
    AngleSlot(angles[a.part_side ? 0 : 1], k) = Elem(v, k);
  }
  cs = 0;
  DropMatrices();
}

int MachRot::PartSideAxisCount() const {
  if (!machine_axes[0].part_side) return 0;
  return machine_axes[1].part_side ? 2 : 1;
}

const trMatrix& MachRot::UpdateMatrix(int index) {
  index = std::clamp(index, 0, 7);
  if (matrices[size_t(index)]) return *matrices[size_t(index)];
  auto m = std::make_unique<trMatrix>();
  if (Services().MachRotUpdateMatrix) {
    Services().MachRotUpdateMatrix(*this, index, *m);
  } else if (node) {
    const double a[2] = {MachAxisAngle(0), MachAxisAngle(1)};
    const int part_axes = PartSideAxisCount();
    constexpr int32_t kBothRotary = 2 | (2 << 16);
    switch (index) {
      case 0:
        *m = Inverse(UpdateMatrix(1));
        break;
      case 1:
        *m = UpdateMatrix(3);
        ConcatMatrices(*m, RotationPart(UpdateMatrix(5)));
        ClassifyIfSkewed(*m);
        break;
      case 2:
        *m = Inverse(UpdateMatrix(3));
        break;
      case 3: {
        // Part to the solved CS, with the table rotations taken back out.
        const trMatrix* cs_inv = cs != 0 ? GetCSInvMatrix(cs) : nullptr;
        if (cs_inv) *m = *cs_inv;
        if (part_axes > 0) {
          trMatrix inv;
          InverseAxisRotations(part_axes, machine_axes, a, inv);
          ConcatMatrices(*m, inv);
          if (part_axes == 2 || cs != 0) ClassifyIfSkewed(*m);
        }
        if (nodes.workpiece) {
          trMatrix t;
          ConcatMatrices(*m, GetNodeTransform(*node, *nodes.workpiece, t));
          ConcatMatrices(*m, GetNodeTransformZeroed(nodes.workpiece, node, kBothRotary, t));
        }
        break;
      }
      case 4:
        *m = Inverse(UpdateMatrix(5));
        break;
      case 5:
        *m = UpdateMatrix(6);
        ConcatMatrices(*m, UpdateMatrix(7));
        ClassifyIfSkewed(*m);
        break;
      case 6: {
        if (nodes.workpiece) {
          trMatrix t;
          GetNodeTransformZeroed(node, nodes.workpiece, kBothRotary, *m);
          ConcatMatrices(*m, GetNodeTransform(*nodes.workpiece, *node, t));
        }
        // The head rotations: the machine axes after the leading table ones.
        const int tool_axes = 2 - part_axes;
        if (tool_axes > 0) {
          trMatrix inv;
          InverseAxisRotations(tool_axes, machine_axes + part_axes, a + part_axes, inv);
          if (tool_axes == 2) ClassifyIfSkewed(inv);
          ConcatMatrices(*m, inv);
        }
        break;
      }
      case 7:
        if (workpiece > 0 && tool > 0 && StepSvc::GetToolType(tool) != 1 && nodes.tool && nodes.workpiece) {
          trMatrix t;
          *m = RotationPart(GetNodeTransform(*nodes.tool, *nodes.workpiece, t));
        }
        break;
      default:
        break;
    }
  }
  matrices[size_t(index)] = std::move(m);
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
void SolveForCS(int16_t cs, InterpNodes& nodes, const trRotHint& hint) {
  if (Services().SolveForCS) Services().SolveForCS(cs, nodes, hint);
}
bool FindSavedOpState(const OpInstID& op, MachTree::NamedAxisVals& vals, InterpSetInfo& ids) {
  return Services().FindSavedOpState && Services().FindSavedOpState(op, vals, ids);
}
int16_t GetWPAxisCS(int32_t wp) {
  if (Services().GetWPAxisCS) return Services().GetWPAxisCS(wp);
  if (Services().GetWPAxisCSRef) {
    // A bare number cannot keep a temporary CS: only a CS that no reference owns is given.
    std::shared_ptr<void> ref;
    const int16_t cs = Services().GetWPAxisCSRef(wp, ref);
    return ref.use_count() == 0 ? cs : 0;
  }
  return 0;
}
int16_t GetWPAxisCSRef(int32_t wp, std::shared_ptr<void>& ref) {
  ref.reset();
  if (Services().GetWPAxisCSRef) return Services().GetWPAxisCSRef(wp, ref);
  return Services().GetWPAxisCS ? Services().GetWPAxisCS(wp) : 0;
}
void SolveRotForToolAxis(InterpNodes& nodes, int32_t mode, const trRotHint& hint, const TPt3d& dir, int16_t cs) {
  if (Services().SolveRotForToolAxis) Services().SolveRotForToolAxis(nodes, mode, hint, dir, cs);
}
trMatrix& GetPolarFrame(int16_t cs, InterpNodes& nodes, trMatrix& out) {
  if (Services().GetPolarFrame) {
    Services().GetPolarFrame(cs, nodes, out);
  } else {
    out = StepCS::CSMatrix(cs);
  }
  return out;
}
int32_t GetOpStatus(int16_t op) { return Services().GetOpStatus ? Services().GetOpStatus(op) : 0; }
int32_t GetProcessStatus(int16_t n) { return Services().GetProcessStatus ? Services().GetProcessStatus(n) : 0; }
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
