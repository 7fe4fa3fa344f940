#include "post/output/axis_value_queries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cmath>
#include <list>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "geometry/coord_systems.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/workpieces/wp_table.h"
#include "machine/tree/tree_tools.h"
#include "tools/keys/tool_info.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree_shape.h"
#include "pathdata/steppers/polar_angles.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/engine/first_use.h"
#include "post/engine/format_output.h"
#include "platform/short_text.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/interp/eval_stacks.h"
#include "post/interp/record_loop.h"
#include "post/output/axis_output_info.h"
#include "post/output/frame_queries.h"
#include "post/output/linear_axis_step.h"
#include "post/output/op_frames.h"
#include "post/output/output_mode.h"
#include "post/output/plane_state.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/run/definition_lookups.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"
#include "post/run/post_mode_queries.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodePtr;

namespace {

constexpr double kValueTol = 1e-12;
// How far (degrees) the solved polar angle may lie from the written one.
constexpr double kPolarAngleTol = 15.0;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
const char* const kRotatedPart = "PostEngine.ROTATED.PART";
const char* const kToolGroup = "PostEngine.STRAIGHT.TOOL.GROUP";

struct PendingOutput {
  PendingOutput() = default;
  PendingOutput(AxisVal&& v, int32_t k, int32_t c) : value(std::move(v)), kind(k), component(c) {}
  // Made without reading the run's state: every entry is given its value before it is queued.
  AxisVal value{0.0, AxisValInfo{}, nullptr};
  int32_t kind = 1;
  int32_t component = 0;
  double polarBase = 0.0;
  uint8_t polarFlagA = 0;
  uint8_t polarC = 0;
};

// The nodes of the pending outputs come and go with every word: each freed node is kept for the
// next one, handed out again without a search or a call through a resource. A list of these
// allocators needs no resource of its own.
template <typename T>
class RecyclingAllocator {
 public:
  using value_type = T;
  RecyclingAllocator() = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n == 1 && free_) {
      FreeBlock* f = free_;
      free_ = f->next;
      return reinterpret_cast<T*>(f);
    }
    return std::allocator<T>{}.allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n == 1) {
      free_ = new (static_cast<void*>(p)) FreeBlock{free_};
      return;
    }
    std::allocator<T>{}.deallocate(p, n);
  }
  template <typename U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }

 private:
  static_assert(sizeof(T) >= sizeof(void*) && alignof(T) >= alignof(void*), "a freed block holds the link");
  struct FreeBlock {
    FreeBlock* next;
  };
  // The blocks kept, one size a type. A plain pointer, set up before anything runs and never torn
  // down: a list freed as the program ends (the run's tracking state among them) still finds it,
  // and what it holds stays reachable until the process goes.
  static inline FreeBlock* free_ = nullptr;
};

using PendingList = std::list<PendingOutput, RecyclingAllocator<PendingOutput>>;

struct TrackingState {
  MachTree::NamedAxisVals current;
  // Grows with every change the current axis values may have taken (each hand-out of them for
  // writing included): the kept measurements at them are found by it without reading the list.
  uint64_t currentStamp = 1;
  std::set<std::string> tracked;
  PendingList pending;
  int32_t direction = 2, previousDirection = 2;
  bool trackingOn = true;
  ForcedAxesList forced;
  bool suppressZ = false;
  bool rotaryDirectionComputed = false;
  bool restartPending = false;  // the tracking restarts at the program's start on first use
};
// The state once made with no restart pending (null before that and while one is pending): the
// state asked at every word and motion test is read through it with one test, its making and its
// restart out of line. Every writer of restartPending sets it.
constinit TrackingState* trackReady = nullptr;
[[gnu::noinline]] TrackingState& MadeTracking() {
  static TrackingState* const t = &MakeOnFirstUse<TrackingState>();
  return *t;
}
[[gnu::always_inline]] inline TrackingState& TrackRaw() {
  if (TrackingState* t = trackReady) [[likely]] return *t;
  return MadeTracking();
}
// The written machine's values are told apart by their stamp: each change of them counts.
[[gnu::always_inline]] inline void ValuesChanged(const MachTree::NamedAxisVals& values) {
  TrackingState& t = TrackRaw();
  if (&values == &t.current) ++t.currentStamp;
}
void RestartIfPending();
// The state made, and its restart taken when one is pending and can be: ready from then on.
[[gnu::noinline]] TrackingState& TrackMadeAndRestarted() {
  TrackingState& t = MadeTracking();
  if (t.restartPending) RestartIfPending();
  if (!t.restartPending) trackReady = &t;
  return t;
}
[[gnu::always_inline]] inline TrackingState& Track() {
  // A restart is pending only until the run's first use.
  if (TrackingState* t = trackReady) [[likely]] return *t;
  return TrackMadeAndRestarted();
}

bool StepLoopPost() { return StepLoopsInForce(); }
bool OldStyleXZ() {
  const auto& def = PE::PostFormPtr();
  return def && def->formInfo.oldStyleMillOpXZPlane;
}

// The record of the entered context: the state the axis model was last set to, or the state the
// post stands in.
const AxisStateRecord& EnteredRecord() {
  const int32_t s = EnteredStepState();
  return GetStepState(s != kNoStepState ? s : GetCurStepStateID(false, true));
}

TPt3d Translation(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
double Coord(const TPt3d& p, int32_t i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
void SetCoord(TPt3d& p, int32_t i, double v) { (i == 0 ? p.x : i == 1 ? p.y : p.z) = v; }

// The turret group node of the post kinematic tree, found once per tree and group: the lookup
// walks the whole tree and every measured position mounts a tool on it.
struct CachedTurretGroup {
  const MachTree::Node* root = nullptr;
  int32_t group = 0;
  std::weak_ptr<MachTree::Node> node;
  const MachTree::Node* found = nullptr;  // what node holds, read only while it has not expired
  uint64_t shape = 0;                     // the shape count it was found at
};
CachedTurretGroup& TurretGroupCache() {
  static CachedTurretGroup cache;
  return cache;
}
NodePtr TurretGroupNode(int32_t group) {
  CachedTurretGroup& cache = TurretGroupCache();
  const NodePtr& root = PostKinematicTree().Root();
  if (!root) return nullptr;
  const MachTree::NodeID id{MachTree::NodeID::TurretGroup, group, 0};
  const uint64_t shape = MachTree::ShapeEditCount();
  if (cache.root == root.get() && cache.group == group) {
    // No node made, gone, renumbered or linked anew since: what was found (or not) stands.
    if (cache.shape == shape) return cache.node.lock();
    // Still this group's node and still in the tree: its chain of parents reaches the root.
    if (NodePtr n = cache.node.lock(); n && n->id() == id) {
      const MachTree::Node* up = n.get();
      while (up && up != root.get()) up = up->parent_node();
      if (up) {
        cache.shape = shape;
        return n;
      }
    }
  }
  NodePtr n = MachTree::FindNodeByID(id, root);
  cache = CachedTurretGroup{root.get(), group, n, n.get(), shape};
  return n;
}
// TurretGroupNode(group).get(), told without taking a hold where the node found stands as found;
// the tree holds it while it stands.
const MachTree::Node* TurretGroupNodeAt(int32_t group) {
  const CachedTurretGroup& cache = TurretGroupCache();
  const NodePtr& root = PostKinematicTree().Root();
  if (root && cache.root == root.get() && cache.group == group && cache.shape == MachTree::ShapeEditCount())
    return cache.node.expired() ? nullptr : cache.found;
  return TurretGroupNode(group).get();
}

}  // namespace

// Mounts a record's tool on its turret group for the life of the scope. Scopes nest: an inner
// scope for the same tool on the same tree leaves the outer mount in place when that mount moved
// no tool-change or sub-position axis; an inner scope for another tool (or none) takes the outer
// mount off for its own life, so every measurement sees the tools it saw without nesting.
class StateToolMount {
 public:
  // Made in place by every word, flush and measurement: most scopes share the outer mount, told
  // in a few tests without a call.
  [[gnu::always_inline]] explicit StateToolMount(const AxisStateRecord& r)
      : root_(PostKinematicTree().Root().get()), group_(r.turretGroup), station_(r.station), outer_(Active()) {
    StateToolMount* holder = outer_ ? outer_->owner_ : nullptr;
    if (holder && holder->shareable_ && holder->SameTool(*this)) {
      owner_ = holder;  // the outer mount serves this scope as it stands
    } else {
      Enter(holder);
    }
    Active() = this;
  }
  [[gnu::always_inline]] ~StateToolMount() {
    if (mount_ || suspended_) Leave();
    Active() = outer_;
  }
  StateToolMount(const StateToolMount&) = delete;
  StateToolMount& operator=(const StateToolMount&) = delete;
  // Whether taking this scope's mount off leaves every axis value and node as it stands: nothing
  // mounted here that is taken away or has axes to put back, no outer mount to put on again.
  bool ReleaseKeepsAxes() const {
    return !suspended_ && (!mount_ || (!mount_->tc_axis && !mount_->subpos_axis && !(mount_->created && mount_->tool)));
  }

 private:
  static StateToolMount*& Active() {
    static StateToolMount* active = nullptr;
    return active;
  }
  bool SameTool(const StateToolMount& o) const {
    return root_ == o.root_ && group_ == o.group_ && station_ == o.station_;
  }
  bool Mounted() const { return mount_ && mount_->tool != nullptr; }
  // What the last load found, when it mounted nothing and set no axis: the tool already on its
  // position (or no position for it). While the tree keeps its shape and the tool table places
  // the tool there, loading it again finds the same and changes nothing either.
  struct InPlace {
    bool valid = false;
    const MachTree::Node* root = nullptr;
    const MachTree::Node* group = nullptr;
    int32_t tool = 0;
    int32_t position = 0;
    uint64_t shape = 0;
  };
  static InPlace& LastInPlace() {
    static InPlace last;
    return last;
  }
  // Takes the outer scope's tool off when it has one mounted, then loads this scope's.
  [[gnu::noinline]] void Enter(StateToolMount* holder) {
    if (holder && holder->Mounted()) {
      holder->mount_->release();
      suspended_ = holder;
    }
    Load();
  }
  // Takes this scope's mount off, then puts the outer one back.
  [[gnu::noinline]] void Leave() {
    if (mount_) mount_->release();
    if (suspended_) suspended_->Load();
  }
  // Out of line: most scopes share the outer mount and never load, and a scope that made room
  // for the load's frame would make it at every word.
  [[gnu::noinline]] void Load() {
    owner_ = this;
    shareable_ = true;  // without a station nothing is mounted, and an inner scope shares that
    if (station_ <= 0) return;
    if (const MachTree::Node* found = TurretGroupNodeAt(group_)) {
      const int32_t tool = StationTool(station_);
      const int32_t position = GetToolTGPos(tool);
      InPlace& last = LastInPlace();
      // Nothing to mount and nothing to take off: an empty mount stands for it, and inner scopes
      // share it as they would share the load.
      if (last.valid && last.root == root_ && last.group == found && last.tool == tool && last.position == position &&
          last.shape == MachTree::ShapeEditCount())
        return;
      // The hold for the mount: the tool look-ups changed no shape, so the node found stands.
      const NodePtr g = TurretGroupNode(group_);
      if (!mount_) mount_.emplace();
      mount_->load(g, tool);
      last = InPlace{!mount_->created && !mount_->tc_axis && !mount_->subpos_axis, root_, g.get(), tool, position,
                     MachTree::ShapeEditCount()};
    }
    shareable_ = !mount_ || (!mount_->tc_axis && !mount_->subpos_axis);
  }

  const MachTree::Node* root_;
  int32_t group_;
  int32_t station_;
  StateToolMount* outer_;
  StateToolMount* owner_ = nullptr;      // the scope whose mount is in force for this one
  StateToolMount* suspended_ = nullptr;  // the mount taken off for this scope's life
  // Made only by a scope that mounts a tool: most scopes share the outer one's, and an empty
  // mount has nothing to take off.
  std::optional<MachTree::TempLoadedTool> mount_;
  bool shareable_ = false;
};

namespace {

// The origin and reference frames of a plain output. Once both are resolved they are read
// without holds; resolving one may mount a tool and change the tree, so until then both are held
// as they are found.
struct OutputFrames {
  const MachTree::Node* origin = nullptr;
  const MachTree::Node* ref = nullptr;
  NodePtr heldOrigin, heldRef;
};
OutputFrames FramesOf(CPostAxisOutputInfo& out, const AxisStateRecord& rec, bool withTool) {
  OutputFrames f;
  if (!withTool && out.FramesKnown()) {
    // Known frames are the nodes held: what asking them would give.
    f.origin = out.originFrame;
    f.ref = out.referenceFrame;
    return f;
  }
  f.heldOrigin = out.OriginNode(rec);
  f.heldRef = withTool ? FindPostNode(PostKinematicTree(), kToolGroup, StateContextOf(rec)) : out.ReferenceNode(rec);
  f.origin = f.heldOrigin.get();
  f.ref = f.heldRef.get();
  return f;
}

// The position a plain output measures: its reference (or the tool group) in its origin frame,
// less the rotated part's position for a dynamic cutting frame.
// In place in the measurement, its caller at every word.
[[gnu::always_inline]] inline TPt3d PositionBetween(const CPostAxisOutputInfo& o, const AxisStateRecord& rec,
                                                    const MachTree::Node& origin, const MachTree::Node& ref) {
  trMatrix m;
  MachTree::GetNodeTransform(ref, origin, m);
  TPt3d p = Translation(m);
  if (o.dynamicCuttingFrame) {
    if (const NodePtr part = FindPostNode(PostKinematicTree(), kRotatedPart, StateContextOf(rec))) {
      MachTree::GetNodeTransform(*part, origin, m);
      const TPt3d q = Translation(m);
      p = {p.x - q.x, p.y - q.y, p.z - q.z};
    }
  }
  return p;
}
TPt3d MeasuredPosition(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, bool withTool) {
  // Known frames are read in place, as FramesOf gives them, without making holds to drop.
  if (!withTool && o.FramesKnown()) return PositionBetween(o, rec, *o.originFrame, *o.referenceFrame);
  const OutputFrames frames = FramesOf(const_cast<CPostAxisOutputInfo&>(o), rec, withTool);
  if (!frames.origin || !frames.ref) ThrowPostException("Invalid nodes");
  return PositionBetween(o, rec, *frames.origin, *frames.ref);
}

MachTree::AxisNode* AxisOf(const CPostAxisOutputInfo& o) {
  return dynamic_cast<MachTree::AxisNode*>(o.axisNode.get());
}

double WrapFactor(int32_t component, int32_t rotary, const AxisStateRecord& rec) {
  return WrapSign(component, rotary, rec) * (kDegToRad * PostOutputMode().wrapRadius);
}

bool LinearSlotFree(const PendingList& list, const PostAxisOutput& o) {
  for (const PendingOutput& e : list)
    if (e.value.info == o) return false;
  return true;
}

// Moves the interpolation set's linear axes so that the reference frame of the output reaches p
// in its origin frame (the rotary axes held). The measured position is affine in the linear
// axis values, so one step of Newton's method on a least-squares system solves it. `measured`,
// when given, is what measure() gives at the present pose (the caller has just measured it).
// `jacobian` fills the columns of the linear axes at the present pose, or answers false: each
// column is then measured with its axis moved by one unit.
// `stepped` measures the pose a step of the solve has just left (the caller may know it).
// True when the pose it leaves was measured last, with *reached (when given) what that gave.
template <typename Measure, typename Jacobian, typename Stepped>
bool SolveLinearAxesStepped(const Measure& measure, const Jacobian& jacobian, const Stepped& stepped,
                            const TPt3d& target, const TPt3d* measured = nullptr, TPt3d* reached = nullptr) {
  const InterpSet& set = PostInterpolationSet().Axes();
  std::array<MachTree::AxisNode*, 3> axes{};  // the set has at most three linear axes
  size_t n = 0;
  for (const InterpSetAxis& a : set.linear)
    if (a.node) axes[n++] = a.node.get();
  if (n == 0) return false;
  for (int pass = 0; pass < 2; ++pass) {
    const TPt3d p0 = pass > 0 ? stepped() : measured ? *measured : measure();
    const double r[3] = {target.x - p0.x, target.y - p0.y, target.z - p0.z};
    if (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]) <= 1e-13) {
      if (reached) *reached = p0;
      return true;
    }
    double J[3][3] = {};
    if (!jacobian(axes, n, J)) {
      for (size_t j = 0; j < n; ++j) {
        const double v = axes[j]->state();
        axes[j]->set_state(v + 1.0);
        const TPt3d p1 = measure();
        axes[j]->set_state(v);
        J[0][j] = p1.x - p0.x;
        J[1][j] = p1.y - p0.y;
        J[2][j] = p1.z - p0.z;
      }
    }
    const LinearAxisStep d = NormalEquationStep(J, n, r);
    for (size_t j = 0; j < n; ++j)
      if (d.moves[j]) axes[j]->set_state(axes[j]->state() + d.by[j]);
  }
  return false;
}

template <typename Measure, typename Jacobian>
bool SolveLinearAxesBy(const Measure& measure, const Jacobian& jacobian, const TPt3d& target,
                       const TPt3d* measured = nullptr, TPt3d* reached = nullptr) {
  return SolveLinearAxesStepped(measure, jacobian, measure, target, measured, reached);
}

template <typename Measure>
bool SolveLinearAxes(const Measure& measure, const TPt3d& target, const TPt3d* measured = nullptr,
                     TPt3d* reached = nullptr) {
  return SolveLinearAxesBy(measure, [](auto&, size_t, double (&)[3][3]) { return false; }, target, measured, reached);
}

}  // namespace

namespace {

// The columns last worked out, with what they were worked out from: the frames and axes asked,
// the shape count (which holds the chains above both frames as they were), and each axis of those
// chains as the columns read it (a linear one by whether it stands at zero, any other by its
// value) with its direction.
struct KeptJacobian {
  struct ChainAxis {
    const MachTree::AxisNode* axis = nullptr;
    MachTree::Node::FrameKind kind = MachTree::Node::FrameKind::OtherAxis;
    uint64_t value = 0;  // the bits of a turning axis's value; 1 or 0 for a linear one at zero or not
    TPt3d direction{0, 0, 0};
  };
  static constexpr size_t kAxes = 64;  // both chains at their deepest

  bool valid = false;
  uint64_t shape = 0;
  const MachTree::Node* ref = nullptr;
  const MachTree::Node* origin = nullptr;
  size_t n = 0;
  MachTree::AxisNode* axes[3] = {};
  ChainAxis chain[kAxes];
  size_t chainAxes = 0;
  double J[3][3] = {};
};

KeptJacobian& KeptJacobianColumns() {
  thread_local KeptJacobian kept;
  return kept;
}

bool AllFiniteMatrix(const trMatrix& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

using FrameKind = MachTree::Node::FrameKind;

// An axis value the columns can be kept at: one so large that a placement might overflow keeps
// nothing.
bool KeepableValue(double v) { return std::isfinite(v) && std::fabs(v) <= 1e100; }

uint64_t ChainWord(FrameKind kind, double v) {
  return kind == FrameKind::LinearAxis ? (v == 0 ? 1 : 0) : std::bit_cast<uint64_t>(v);
}

bool SameDirection(const TPt3d& a, const TPt3d& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
         std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

TPt3d DirectionOf(const MachTree::AxisNode& a, FrameKind kind) {
  if (kind == FrameKind::LinearAxis) return static_cast<const MachTree::LinearAxisNode&>(a).direction;
  if (kind == FrameKind::RotaryAxis) return static_cast<const MachTree::RotaryAxisNode&>(a).direction;
  return {0, 0, 1};
}

// Whether the kept columns were worked out from what the tree asked now stands at. While the
// shape count stands no link was made or broken, so the chains above both frames are the ones
// listed; each of their axes is read again.
bool KeptColumnsHold(const KeptJacobian& kept, const MachTree::Node& ref, const MachTree::Node& origin,
                     MachTree::AxisNode* const* axes, size_t n) {
  if (!kept.valid || kept.shape != MachTree::ShapeEditCount() || kept.ref != &ref || kept.origin != &origin ||
      kept.n != n)
    return false;
  for (size_t j = 0; j < n; ++j)
    if (kept.axes[j] != axes[j]) return false;
  for (size_t i = 0; i < kept.chainAxes; ++i) {
    const KeptJacobian::ChainAxis& c = kept.chain[i];
    const double v = c.axis->state();
    if (!KeepableValue(v) || ChainWord(c.kind, v) != c.value || !SameDirection(DirectionOf(*c.axis, c.kind), c.direction))
      return false;
  }
  return true;
}

// Lists the axes of a chain as KeptColumnsHold reads them again; false when one stands at a value
// nothing may be kept at or the list is full.
bool ListChainAxes(KeptJacobian& kept, const MachTree::Node* const* up, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FrameKind kind = up[i]->frame_kind();
    if (kind < FrameKind::OtherAxis) continue;
    const auto* a = static_cast<const MachTree::AxisNode*>(up[i]);
    const double v = a->state();
    if (!KeepableValue(v) || kept.chainAxes == KeptJacobian::kAxes) return false;
    kept.chain[kept.chainAxes++] = KeptJacobian::ChainAxis{a, kind, ChainWord(kind, v), DirectionOf(*a, kind)};
  }
  return true;
}

}  // namespace

// The columns of the position of `ref` in the frame of `origin` along each linear axis, from the
// tree as it stands: an axis above ref moves it along the axis's direction turned into the origin
// frame, an axis above origin moves it the opposite way, an axis above both or neither not at all.
// False when an axis is not linear or a chain is deeper than it looks through.
bool LinearAxisJacobian(const MachTree::Node& ref, const MachTree::Node& origin, MachTree::AxisNode* const* axes,
                        size_t n, double (&J)[3][3]) {
  constexpr size_t kDepth = 32;
  const MachTree::Node* refUp[kDepth];
  const MachTree::Node* originUp[kDepth];
  size_t nRef = 0, nOrigin = 0;
  // The chains above ref and origin (each node itself included: an axis may be the frame).
  auto chain = [](const MachTree::Node& from, const MachTree::Node** out, size_t& count) {
    for (const MachTree::Node* at = &from; at; at = at->parent_node()) {
      if (count == kDepth) return false;
      out[count++] = at;
    }
    return true;
  };
  // The columns are read from the turning parts of the frames alone, and those do not follow
  // the linear axes: a linear axis adds a translation, or nothing while it stands at zero. So
  // the columns found last still hold while the tree's shape, the frames, the axes and their
  // directions, every other axis of both chains and which linear axes of them stand at zero are
  // as they were. The linear axes move at every block and the rest seldom does, so the solve of
  // each block finds them here instead of placing every frame of both chains again; the axes
  // asked were found linear when they were kept.
  KeptJacobian& kept = KeptJacobianColumns();
  if (KeptColumnsHold(kept, ref, origin, axes, n)) {
    std::memcpy(J, kept.J, sizeof kept.J);
    return true;
  }
  if (!chain(ref, refUp, nRef) || !chain(origin, originUp, nOrigin)) return false;
  for (size_t j = 0; j < n; ++j)
    if (axes[j]->axis_type() != MachTree::AxisNode::Linear) return false;
  kept.valid = false;
  kept.chainAxes = 0;
  const uint64_t shape = MachTree::ShapeEditCount();
  const bool keyed = n <= 3 && ListChainAxes(kept, refUp, nRef) && ListChainAxes(kept, originUp, nOrigin);
  const trMatrix& toOrigin = origin.GetInverseMatrix();
  for (size_t j = 0; j < n; ++j) {
    const auto* axis = static_cast<const MachTree::LinearAxisNode*>(axes[j]);
    const bool aboveRef = std::find(refUp, refUp + nRef, axis) != refUp + nRef;
    const bool aboveOrigin = std::find(originUp, originUp + nOrigin, axis) != originUp + nOrigin;
    TPt3d d{0, 0, 0};
    if (aboveRef != aboveOrigin) {
      d = axis->direction;
      if (const MachTree::Node* parent = axis->parent_node()) TransformNorm(d, parent->matrix());
      TransformNorm(d, toOrigin);
      if (aboveOrigin) d = {-d.x, -d.y, -d.z};
    }
    J[0][j] = d.x;
    J[1][j] = d.y;
    J[2][j] = d.z;
  }
  // Kept only from frames placed without overflow, so that a later pose of the same key places
  // them alike.
  kept.valid = keyed && AllFiniteMatrix(origin.matrix()) && AllFiniteMatrix(toOrigin);
  if (kept.valid) {
    kept.shape = shape;
    kept.ref = &ref;
    kept.origin = &origin;
    kept.n = n;
    for (size_t j = 0; j < n; ++j) kept.axes[j] = axes[j];
    std::memcpy(kept.J, J, sizeof kept.J);
  }
  return true;
}

namespace {

// The pose a solve's steps leave, read from the tree after each step for a caller that reads
// it afterwards anyway: its position may be kept there (the pose the state stood at, measured
// by a motion test, is mostly where the written values lead).
struct SteppedPose {
  MachTree::NamedAxisVals* values = nullptr;  // read over in place
  bool read = false;                          // values hold the pose of the solve's last step
  bool kept = false;                          // and its position was found kept
};

bool KeptPosition(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, const MachTree::NamedAxisVals& pose,
                  TPt3d& position);

bool SolveLinearAxesTo(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, const TPt3d& target,
                       const TPt3d* measured = nullptr, TPt3d* reached = nullptr, SteppedPose* after = nullptr) {
  CPostAxisOutputInfo& out = const_cast<CPostAxisOutputInfo&>(o);
  auto jacobian = [&](std::array<MachTree::AxisNode*, 3>& axes, size_t n, double (&J)[3][3]) {
    if (o.dynamicCuttingFrame) return false;  // the rotated part's position counts too
    // Known frames are the nodes held, as FramesOf would give them.
    if (o.FramesKnown()) return LinearAxisJacobian(*o.referenceFrame, *o.originFrame, axes.data(), n, J);
    const OutputFrames frames = FramesOf(out, rec, false);
    return frames.origin && frames.ref && LinearAxisJacobian(*frames.ref, *frames.origin, axes.data(), n, J);
  };
  auto measure = [&] { return MeasuredPosition(o, rec, false); };
  if (!after) return SolveLinearAxesBy(measure, jacobian, target, measured, reached);
  auto stepped = [&] {
    // Only where nothing is resolved or made on the way: otherwise a measurement may mount a
    // tool and move an axis after the read.
    if (!o.FramesKnown() || o.dynamicCuttingFrame) {
      after->read = after->kept = false;
      return measure();
    }
    GetPostAxisVals(*after->values);
    ValuesChanged(*after->values);
    after->read = true;
    TPt3d p;
    after->kept = KeptPosition(o, rec, *after->values, p);
    return after->kept ? p : measure();
  };
  after->read = after->kept = false;
  const bool solved = SolveLinearAxesStepped(measure, jacobian, stepped, target, measured, reached);
  // A step after the last read moved the tree on.
  if (!solved) after->read = after->kept = false;
  return solved;
}

// In place: the motion test and the kept poses ask it at every word.
[[gnu::always_inline]] inline bool SameValues(const MachTree::NamedAxisVals& a, const MachTree::NamedAxisVals& b) {
  if (a.size() != b.size()) return false;
  // Every value before any name: poses that differ mostly differ in a value, and the names,
  // which are compared as text, then need not be read.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].value != b[i].value) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameShortText(a[i].name, b[i].name)) return false;
  return true;
}

// The pose a flush's solve left, read under its tool mount (storage kept between flushes).
MachTree::NamedAxisVals& ReachedPose() {
  static MachTree::NamedAxisVals pose;
  return pose;
}

// Keeps the position a plain output measured at a whole pose with the record's tool mounted, for
// the words that ask it again at that pose (defined with the kept poses below).
void KeepMeasuredPose(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, uint64_t shape,
                      const MachTree::NamedAxisVals& pose, const TPt3d& position, bool looked = false);
// The kept position of a plain output at the pose the tree stands at, when one is kept.
bool KeptPosition(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, const MachTree::NamedAxisVals& pose,
                  TPt3d& position);
// True when values are the written machine's and found to name every axis of the tree below
// root without reading them; false tells nothing.
bool CurrentNamesEveryAxis(const MachTree::NamedAxisVals& values, const MachTree::Node* root);

const PendingOutput* FirstLinearEntry(const PendingList& list, int32_t component) {
  for (const PendingOutput& e : list)
    if (e.kind == 1 && e.component == component) return &e;
  return nullptr;
}

PostAxisOutput PlainLinearOfComponent(const CPostInterpolationSet& set, int32_t component) {
  for (int32_t i = 0; i < 3; ++i) {
    if (!set.HasLinear(i)) continue;
    const PostAxisOutput o = set.GetLinear(i);
    if (o && !o->wrapped && o->component == component) return o;
  }
  return nullptr;
}

// The rotary output of the axis that turns the work piece of the posted operation; none when
// the operation is not posted, its work piece has no such axis or the set has no output for it.
PostAxisOutput SpindleRotaryOutput() {
  const OpInstID cur = GetPostCurOp();
  if (!FindPostOpRecord(cur)) return nullptr;
  const int32_t r = OpSpindleAxis(cur);
  CPostInterpolationSet& set = PostInterpolationSet();
  if (r < 0 || r > 2 || !set.HasRotary(r)) return nullptr;
  return set.GetRotary(r);
}

MachTree::AxisNode* SpindleAxisNode() {
  const PostAxisOutput o = SpindleRotaryOutput();
  return o ? AxisOf(*o) : nullptr;
}

// Turns the spindle so that the written plane position (the first X and Y entries) lies on the
// polar frame's X axis: the angle of the point about the spindle, within half a turn of the
// angle the spindle had at the step the values were written in.
void SolvePolarAngle(const PendingList& list, const AxisStateRecord& rec) {
  const PendingOutput* ex = FirstLinearEntry(list, 0);
  const PendingOutput* ey = FirstLinearEntry(list, 1);
  MachTree::AxisNode* spindle = SpindleAxisNode();
  if (!ex || !ey || !ex->value.info || !spindle) return;
  const CPostAxisOutputInfo& f = *ex->value.info;
  TPt3d p;
  {
    StateToolMount mount(rec);
    p = MeasuredPosition(f, rec, false);
  }
  p.x = ex->value.value;
  p.y = ey->value.value;
  const AxisStateContext c = StateContextOf(rec);
  const NodePtr origin = const_cast<CPostAxisOutputInfo&>(f).OriginNode(rec);
  const NodePtr part = FindPostNode(PostKinematicTree(), kRotatedPart, c);
  if (origin && part && origin != part) {
    trMatrix m;
    MachTree::GetNodeTransform(*origin, *part, m);
    p = {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z, m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z,
         m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z};
  }
  const std::vector<int16_t> css = GetOpInstanceCSList(rec.op);
  const int16_t opCS = css.empty() ? 0 : css.front();
  const int16_t wpCS = GetWPRefCS(rec.partSpindle > 0 ? rec.partSpindle : 1);
  if (opCS > 0 && wpCS > 0 && opCS != wpCS) TransformVecCS(p, opCS, wpCS);
  CFeature point;
  point.set_type(kFeatPoint);
  point.set_start(p);
  point.set_end(p);
  InterpNodes nodes;
  nodes.set = PostInterpolationSet().Axes();
  trMatrix polar;
  StepSvc::GetPolarFrame(opCS, nodes, polar);
  spindle->set_state(PolarAngleNear(point, 1.0, polar, true, ex->polarFlagA != 0, ex->polarBase));
}

// Frames both outputs know stand as they were resolved: asking them again resolves nothing and
// gives the nodes held, so they are compared in place. A frame not known is asked (and resolved,
// which may mount a tool) as before.
bool KnownFramesOfBoth(const CPostAxisOutputInfo& a, const CPostAxisOutputInfo& b) {
  return a.FramesKnown() && (&a == &b || b.FramesKnown());
}
bool SameKnownFrames(const CPostAxisOutputInfo& a, const CPostAxisOutputInfo& b) {
  return a.originFrame == b.originFrame && a.referenceFrame == b.referenceFrame &&
         a.dynamicCuttingFrame == b.dynamicCuttingFrame;
}

struct MeasuredPose;
// The kept measurement of a plain output at a whole pose, as KeptPosition finds it, or null.
const MeasuredPose* KeptPoseEntry(const CPostAxisOutputInfo& o, const AxisStateRecord& rec,
                                  const MachTree::NamedAxisVals& pose, TPt3d& position);
// Notes a kept measurement as the one at the written machine's values, which have just been made
// equal to its pose: the words that follow find it by the values' stamp.
void NoteKeptAtCurrent(const MachTree::NamedAxisVals& values, const MeasuredPose& kept);

// Puts the machine at the pose of the state the values were written for, without a solve, when
// that pose is where the solve would lead: every entry is a plain linear output measured between
// the same known frames as every other linear slot of the set, and equals, bit for bit, the
// position kept at the state's pose; the present pose differs from that pose only in the set's
// linear axes, by more than the solve leaves standing; and those axes map one to one onto the
// position's components (each moves one component by a whole unit, no two the same), each that
// differs onto a written one. The state's pose is then the one pose measuring the written values
// and, in the slots not written, the present ones. Most blocks write the very position the
// program stood at. False otherwise, with the written values and the list untouched (the tree
// may have been posed on the way: a solve sets it to the present pose first).
bool PlacedAtStatePose(PendingList& list, const AxisStateRecord& rec, MachTree::NamedAxisVals& values) {
  const MachTree::NamedAxisVals& own = rec.axisValues;
  if (list.empty() || own.size() != values.size() || &own == &values) return false;
  const CPostAxisOutputInfo* f = list.front().value.info.get();
  if (!f || !f->FramesKnown() || f->dynamicCuttingFrame) return false;
  const auto plainAsFirst = [f](const CPostAxisOutputInfo* o) {
    return o && !o->wrapped && !o->rawValue && !o->dynamicCuttingFrame && o->FramesKnown() && SameKnownFrames(*o, *f);
  };
  uint32_t written = 0;  // the components written, by bit
  for (const PendingOutput& e : list) {
    if (!plainAsFirst(e.value.info.get())) return false;
    written |= 1u << (e.value.info->component & 3);
  }
  // The written values first: a block that writes a value other than the state's (a rounded one)
  // is told at once.
  TPt3d q;
  const MeasuredPose* kept = KeptPoseEntry(*f, rec, own, q);
  if (!kept) return false;
  for (const PendingOutput& e : list)
    if (std::bit_cast<uint64_t>(e.value.value) != std::bit_cast<uint64_t>(Coord(q, e.value.info->component)))
      return false;
  if (PostOutputMode().AnyPolar()) return false;
  CPostInterpolationSet& slots = PostInterpolationSet();
  for (int32_t i = 0; i < 3; ++i) {
    const PostAxisOutput* slot = slots.LinearSlot(i);
    if (!slot || (*slot)->wrapped || !LinearSlotFree(list, *slot)) continue;
    if (!plainAsFirst(slot->get())) return false;
  }
  const InterpSet& set = slots.Axes();
  std::array<MachTree::AxisNode*, 3> axes{};
  size_t n = 0;
  for (const InterpSetAxis& a : set.linear)
    if (a.node) axes[n++] = a.node.get();
  if (n == 0) return false;
  // Where each differing value stands in the list, which of the set's axes it is, and by how
  // much all of them differ.
  std::array<size_t, 3> at{};
  std::array<size_t, 3> axisOf{};
  size_t moving = 0;
  double apart = 0.0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (std::bit_cast<uint64_t>(values[i].value) == std::bit_cast<uint64_t>(own[i].value)) continue;
    // A zero of the other sign would not be set on the axis.
    if (values[i].value == own[i].value || moving == n) return false;
    size_t j = 0;
    while (j < n && !SameShortText(axes[j]->name(), own[i].name)) ++j;
    if (j == n) return false;
    at[moving] = i;
    axisOf[moving++] = j;
    apart += std::fabs(own[i].value - values[i].value);
  }
  // A pose within the solve's tolerance of the written position is left standing by it.
  if (moving > 0 && !(apart > 1e-12)) return false;
  // The state's pose, being kept, names every axis of the tree in walk order: so do the written
  // machine's values when found to, or when their names are the same.
  const NodePtr& root = PostKinematicTree().Root();
  if (!CurrentNamesEveryAxis(values, root.get()))
    for (size_t i = 0; i < values.size(); ++i)
      if (!SameShortText(values[i].name, own[i].name)) return false;
  StateToolMount mount(rec);
  // A mount taken off may put an axis back: the pose is then read after it, as the solve's is.
  if (!mount.ReleaseKeepsAxes()) return false;
  // At the shape it was kept at, the kept pose goes in by place; the columns are read there (the
  // axes other than the set's stand as in the present pose). A caller that goes on to solve sets
  // the tree to the present pose first.
  if (!MachTree::SetEveryAxisInOrder(root, own)) return false;
  if (moving > 0) {
    double J[3][3] = {};
    if (!LinearAxisJacobian(*f->referenceFrame, *f->originFrame, axes.data(), n, J)) return false;
    int rowOf[3] = {-1, -1, -1};
    uint32_t rows = 0;
    for (size_t j = 0; j < n; ++j) {
      for (int r = 0; r < 3; ++r) {
        if (J[r][j] == 0.0) continue;
        if (rowOf[j] >= 0 || std::fabs(J[r][j]) != 1.0 || (rows & (1u << r))) return false;
        rowOf[j] = r;
        rows |= 1u << r;
      }
      if (rowOf[j] < 0) return false;
    }
    for (size_t k = 0; k < moving; ++k)
      if (!(written & (1u << rowOf[axisOf[k]]))) return false;
  }
  for (size_t k = 0; k < moving; ++k) values[at[k]].value = own[at[k]].value;
  ValuesChanged(values);
  NoteKeptAtCurrent(values, *kept);
  list.clear();
  return true;
}

void ApplyOutputsTo(PendingList& list, MachTree::NamedAxisVals& values) {
  if (values.empty()) {
    GetPostAxisVals(values);
    ValuesChanged(values);
  }
  if (PlacedAtStatePose(list, EnteredRecord(), values)) return;
  // A list that names every axis in walk order (as the written machine's does) goes in by place.
  if (const NodePtr& root = PostKinematicTree().Root();
      !(CurrentNamesEveryAxis(values, root.get()) ? MachTree::SetEveryAxisInOrder(root, values)
                                                  : MachTree::SetEveryAxisInOrderIfNamed(root, values)))
    SetAxisVals(values);
  const AxisStateRecord& rec = EnteredRecord();
  CPostInterpolationSet& set = PostInterpolationSet();
  const bool anyPolar = PostOutputMode().AnyPolar();
  const bool pairedXY = anyPolar && !StepLoopPost() && OldStyleXZ();
  // The plane entries matter only to a paired polar position.
  const PendingOutput* ex = pairedXY ? FirstLinearEntry(list, 0) : nullptr;
  const PendingOutput* ey = pairedXY ? FirstLinearEntry(list, 1) : nullptr;
  // Slots measured between the same frames share one measurement while the pose stands still.
  CPostAxisOutputInfo* shared = nullptr;
  TPt3d sharedAt;
  uint64_t sharedShape = 0;
  if (pairedXY && (ex != nullptr) != (ey != nullptr)) {
    // A polar position needs both plane coordinates: the one not written keeps its value.
    const int32_t missing = ex ? 1 : 0;
    if (const PostAxisOutput o = PlainLinearOfComponent(set, missing))
      list.emplace_back(OutputValueAtState(o, rec), 1, missing);
  } else {
    // Linear slots without an entry keep their present value. An entry made here takes the
    // slot's hold on its output (the entry's output is the slot's).
    for (int32_t i = 0; i < 3; ++i) {
      // Read in place: a slot that has its entry already takes no hold of its own.
      const PostAxisOutput* slot = set.LinearSlot(i);
      if (!slot || (*slot)->wrapped || !LinearSlotFree(list, *slot)) continue;
      // The entry's hold, taken before anything below can change the set.
      PostAxisOutput o = *slot;
      CPostAxisOutputInfo& out = *o;
      if (!out.rawValue && shared && MachTree::ShapeEditCount() == sharedShape &&
          (KnownFramesOfBoth(out, *shared)
               ? SameKnownFrames(out, *shared)
               : out.dynamicCuttingFrame == shared->dynamicCuttingFrame &&
                     out.OriginFrame(rec) == shared->OriginFrame(rec) &&
                     out.ReferenceFrame(rec) == shared->ReferenceFrame(rec))) {
        const int32_t component = out.component;
        list.emplace_back(AxisVal(Coord(sharedAt, component), std::move(o)), 1, component);
      } else if (!out.rawValue) {
        sharedShape = MachTree::ShapeEditCount();
        if (KeptPosition(out, rec, values, sharedAt)) {
          shared = &out;
        } else {
          StateToolMount mount(rec);
          sharedShape = MachTree::ShapeEditCount();
          sharedAt = MeasuredPosition(out, rec, false);
          // A measurement that mounted a tool on the way changed the tree: nothing to share.
          shared = MachTree::ShapeEditCount() == sharedShape ? &out : nullptr;
        }
        const int32_t component = out.component;
        list.emplace_back(AxisVal(Coord(sharedAt, component), std::move(o)), 1, component);
      } else {
        AxisVal v = OutputValueAtState(o, rec);
        const int32_t component = out.component;
        list.emplace_back(std::move(v), 1, component);
      }
    }
  }
  // In polar output the spindle's angle follows the written plane position; otherwise the first
  // wrapped entry turns its rotary axis.
  // Whether an axis has moved since the tree was set to `values`.
  bool moved = anyPolar;
  if (anyPolar) SolvePolarAngle(list, rec);
  // Most flushes hold neither a wrapped nor a raw entry: one look tells, and the two passes
  // below, which would change nothing then, are not made.
  bool wrappedOrRaw = false;
  for (const PendingOutput& e : list)
    if (const CPostAxisOutputInfo* o = e.value.info.get(); o && (o->wrapped || o->rawValue)) {
      wrappedOrRaw = true;
      break;
    }
  for (auto it = list.begin(); wrappedOrRaw && !anyPolar && it != list.end(); ++it) {
    const PostAxisOutput& o = it->value.info;
    if (!o || !o->wrapped) continue;
    MachTree::AxisNode* axis = AxisOf(*o);
    const int32_t r = axis ? axis->axis_index() : 0;
    if (axis) axis->set_state(it->value.value / WrapFactor(o->component, r, rec) + WrapReferenceAngle(r));
    moved = true;
    list.erase(it);
    break;
  }
  // Raw entries set their axis node directly.
  for (auto it = list.begin(); wrappedOrRaw && it != list.end();) {
    const PostAxisOutput& o = it->value.info;
    if (o && o->rawValue) {
      if (!it->polarC)
        if (MachTree::AxisNode* axis = AxisOf(*o)) {
          axis->set_state(it->value.value);
          moved = true;
        }
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // Frame groups: entries measured between the same frames are solved together.
  const CPostAxisOutputInfo* reachedBy = nullptr;  // the last group, when its solve measured the pose it left
  // The hold on that group's output: an entry may hold the only one (an output mode rebuilt since
  // it was queued has let go of it), and the entry is off the list before the pose is kept.
  PostAxisOutput reachedHold;
  TPt3d reached;
  uint64_t reachedShape = 0;
  bool keepsAxes = false;
  // The last group's solve reads the pose it leaves into the list, and finds its position kept
  // there or measures it.
  SteppedPose stepped{&values};
  {
    StateToolMount mount(rec);
    while (!list.empty()) {
      PostAxisOutput first = list.front().value.info;
      CPostAxisOutputInfo& f = *first;
      // The first group starts where the tree was set, whose position may be kept.
      TPt3d measured;
      if (!moved && shared && MachTree::ShapeEditCount() == sharedShape &&
          (KnownFramesOfBoth(f, *shared)
               ? SameKnownFrames(f, *shared)
               : f.dynamicCuttingFrame == shared->dynamicCuttingFrame &&
                     f.OriginFrame(rec) == shared->OriginFrame(rec) &&
                     f.ReferenceFrame(rec) == shared->ReferenceFrame(rec))) {
        // Nothing has moved since the free slots were measured between the same frames.
        measured = sharedAt;
      } else if (moved || !KeptPosition(f, rec, values, measured)) {
        measured = MeasuredPosition(f, rec, false);
      }
      moved = true;
      const uint64_t shape = MachTree::ShapeEditCount();
      TPt3d p = measured;
      for (auto it = list.begin(); it != list.end();) {
        CPostAxisOutputInfo& o = *it->value.info;
        if (KnownFramesOfBoth(o, f) ? SameKnownFrames(o, f)
                                    : o.OriginFrame(rec) == f.OriginFrame(rec) &&
                                          o.ReferenceFrame(rec) == f.ReferenceFrame(rec) &&
                                          o.dynamicCuttingFrame == f.dynamicCuttingFrame) {
          SetCoord(p, o.component, it->value.value);
          it = list.erase(it);
        } else {
          ++it;
        }
      }
      // A frame found for the first time may have mounted a tool: the solve then measures anew.
      const bool same = MachTree::ShapeEditCount() == shape;
      const bool solved = SolveLinearAxesTo(f, rec, p, same ? &measured : nullptr, &reached,
                                            list.empty() ? &stepped : nullptr);
      if (solved && MachTree::ShapeEditCount() == shape) {
        reachedHold = std::move(first);
        reachedBy = reachedHold.get();
      } else {
        reachedBy = nullptr;
      }
      reachedShape = shape;
    }
    // Read under the mount only when taking it off may move an axis: otherwise the pose read
    // below is the same.
    keepsAxes = mount.ReleaseKeepsAxes();
    if (reachedBy && !keepsAxes) GetPostAxisVals(ReachedPose());
  }
  // Read over the entries in place (the list takes the tree's axes, as many as it has), unless
  // the last solve read them where it stopped and nothing has moved since.
  const bool readBySolve =
      reachedBy && stepped.read && keepsAxes && MachTree::ShapeEditCount() == reachedShape;
  if (!readBySolve) {
    GetPostAxisVals(values);
    ValuesChanged(values);
  }
  // The words that follow ask the position at the pose the solve left, which it has just
  // measured; kept while taking the tool off moved no axis and changed no shape. A position the
  // solve found kept there is kept already.
  if (reachedBy && MachTree::ShapeEditCount() == reachedShape && (keepsAxes || SameValues(ReachedPose(), values)) &&
      !(readBySolve && stepped.kept))
    KeepMeasuredPose(*reachedBy, rec, reachedShape, values, reached, readBySolve);
}

void RestartIfPending() {
  TrackingState& t = TrackRaw();
  // The program's start state is taken once the run has filled it, never filled from here.
  if (!t.restartPending || !PostKinematicTree().Root() || !IsStepStateFilled(15)) return;
  t.restartPending = false;
  trackReady = &t;
  try {
    RestartTracking();
  } catch (const CPostException&) {
    // No program start state yet: the tracking starts from the tree as it stands.
  }
}

}  // namespace

namespace {

// The values of a pose folded into one word, with their count: poses SameValues finds equal
// fold alike (a zero of either sign folds as zero), so a kept pose whose word differs from the
// one asked for is passed over without reading it.
[[gnu::always_inline]] inline uint64_t FoldValue(uint64_t key, double v) {
  const uint64_t bits = v == 0 ? 0 : std::bit_cast<uint64_t>(v);
  return (key ^ bits) * 0x9E3779B97F4A7C15ull;
}
uint64_t ValuesKey(const MachTree::NamedAxisVals& pose) {
  uint64_t key = pose.size();
  for (const MachTree::NamedAxisVal& v : pose) key = FoldValue(key, v.value);
  return key;
}

// A pose of the same length copied in place, its key folded on the way: the values, and the
// names too when asked (through locals: a name's store would otherwise make both lists be read
// again).
template <bool kNames>
uint64_t CopyPoseInPlace(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from) {
  const size_t n = from.size();
  MachTree::NamedAxisVal* t = to.data();
  const MachTree::NamedAxisVal* f = from.data();
  uint64_t key = n;
  for (size_t i = 0; i < n; ++i) {
    if constexpr (kNames) {
      if (!SameShortText(t[i].name, f[i].name)) t[i].name = f[i].name;
    }
    const double v = f[i].value;
    t[i].value = v;
    key = FoldValue(key, v);
  }
  return key;
}

// A kept pose takes another: the poses kept are mostly of one tree, whose axis names stay, so
// only a name that differs is copied. Gives the key of the pose taken, folded on the way.
uint64_t AssignPose(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from) {
  if (to.size() != from.size()) {
    to = from;
    return ValuesKey(to);
  }
  return CopyPoseInPlace<true>(to, from);
}

// The same with the names left as they stand, for a kept pose known to hold the names of the
// pose it takes (and so its length).
uint64_t AssignValues(MachTree::NamedAxisVals& to, const MachTree::NamedAxisVals& from) {
  return CopyPoseInPlace<false>(to, from);
}

// The positions plain outputs measure at whole poses. The X, Y and Z words of a block ask the
// state's pose and the written machine's pose between the same frames one after another (is the
// word moving, what is its value), so the last few are kept. One holds while its pose names every axis (the tree's pose is then the
// list's, whatever it stood at before), for the same frames and the same tool, as long as no
// tree's shape or fixed placement has changed.
struct MeasuredPose {
  const MachTree::Node* root = nullptr;
  const MachTree::Node* origin = nullptr;
  const MachTree::Node* ref = nullptr;
  int32_t turretGroup = 0, station = 0;  // the tool a measurement mounts
  uint64_t shape = 0;
  MachTree::NamedAxisVals pose;
  uint64_t valuesKey = 0;  // ValuesKey(pose)
  TPt3d position;
  uint64_t generation = 0;  // grows each time the entry is kept anew
};

class PoseMeasurer {
 public:
  // False (and nothing done) when the output is not a plain one or the pose does not name every
  // axis; the tree is then posed by the caller. A pose the caller found equal, names and values,
  // to the written machine's current values (asCurrent) is looked up as they are, by their stamp.
  // Without lookUp the pose is taken for one found kept nowhere (a look-up at this shape has just
  // said so). With poseNow the caller asks At for this pose straight after, with nothing run in
  // between: a pose kept nowhere that names every axis is then set on the tree here, in walk
  // order, with the one look-up of the tree's axes that tells the names, as At would set it.
  [[gnu::always_inline]] bool Init(const CPostAxisOutputInfo& o, const AxisStateRecord& rec,
                                   const MachTree::NamedAxisVals& pose, bool asCurrent = false, bool lookUp = true,
                                   bool poseNow = false) {
    posed_ = false;
    if (!Frame(o, rec)) return false;
    initPose_ = &pose;
    hit_ = lookUp ? Kept(pose, asCurrent) : nullptr;
    if (hit_) {
      named_ = true;
    } else if (poseNow) {
      named_ = posed_ = MachTree::SetEveryAxisInOrderIfNamed(*tree_, pose);
    } else {
      named_ = MachTree::NamesEveryAxis(*tree_, pose);
    }
    return named_;
  }
  // The position at the pose; the tree is left at the pose, as a measurement leaves it.
  [[gnu::always_inline]] TPt3d At(const MachTree::NamedAxisVals& pose) {
    // Straight after Init with the same pose nothing has changed: its look-up stands.
    const bool asInit = &pose == initPose_;
    const MeasuredPose* m = asInit && MachTree::ShapeEditCount() == shape_ ? hit_ : Kept(pose);
    initPose_ = nullptr;
    if (m) {
      // A kept pose names every axis of its tree in walk order (nothing else is kept), and the
      // pose asked equals it names and all: while the tree keeps that shape, its values go in
      // by place.
      if (m->shape != MachTree::ShapeEditCount() || !MachTree::SetEveryAxisInOrder(*tree_, pose)) SetAxisVals(pose);
      return m->position;
    }
    // As a value at a pose is measured: the pose first, then the state's tool. A pose Init found
    // to name every axis in walk order goes in by place while the tree keeps that shape (Init has
    // set it already when asked to).
    const bool posed = asInit && posed_ && MachTree::ShapeEditCount() == shape_;
    posed_ = false;
    if (!posed &&
        (!asInit || !named_ || MachTree::ShapeEditCount() != shape_ || !MachTree::SetEveryAxisInOrder(*tree_, pose)))
      SetAxisVals(pose);
    TPt3d p;
    {
      StateToolMount mount(*rec_);
      p = MeasuredPosition(*o_, *rec_, false);
    }
    // A measurement that mounted a tool changed the tree on the way: nothing to keep.
    // Only a pose that names every axis is kept (the values of a kept pose go in by place).
    if (MachTree::ShapeEditCount() == shape_ && (asInit ? named_ : MachTree::NamesEveryAxis(*tree_, pose)))
      Keep(*rec_, pose, p);
    return p;
  }

  // What Init found kept for its pose, read without posing the tree (At poses it).
  bool KeptAtInit(TPt3d& position) const {
    if (!hit_) return false;
    position = hit_->position;
    return true;
  }

  // Keeps what a measurement elsewhere found for the output at a whole pose, for a tree of the
  // given shape with the record's tool mounted.
  // `looked`: the pose was looked up at that shape and found kept nowhere, nothing kept since.
  static void KeepFrom(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, uint64_t shape,
                       const MachTree::NamedAxisVals& pose, const TPt3d& position, bool looked) {
    PoseMeasurer m;
    // Init answers true only for a pose that names every axis.
    if (!m.Init(o, rec, pose, false, !looked) || m.shape_ != shape) return;
    // Init's look-up stands: nothing has been kept or changed since.
    if (m.hit_) return;
    m.Keep(rec, pose, position);
  }
  // What is kept for the output at a whole pose, without posing the tree.
  // Whether the written machine's values name every axis of the tree below root: found equal,
  // names and values, to a kept pose since they last changed, with the entry standing and the
  // tree still at the entry's shape (a rename or any other edit moves it), they do, as a kept
  // pose names every axis of its tree.
  static bool CurrentNamed(const MachTree::NamedAxisVals& values, const MachTree::Node* root) {
    const TrackingState& t = TrackRaw();
    if (&values != &t.current || !root) return false;
    const CurrentEntry& c = Current();
    return c.entry && c.stamp == t.currentStamp && c.entry->generation == c.generation && c.entry->root == root &&
           c.entry->shape == MachTree::ShapeEditCount();
  }
  static const MeasuredPose* KeptEntryAt(const CPostAxisOutputInfo& o, const AxisStateRecord& rec,
                                         const MachTree::NamedAxisVals& pose, TPt3d& position) {
    PoseMeasurer m;
    const MeasuredPose* k = m.Frame(o, rec) ? m.Kept(pose) : nullptr;
    if (k) position = k->position;
    return k;
  }
  static void NoteAsCurrent(const MachTree::NamedAxisVals& values, const MeasuredPose& kept) { NoteCurrent(values, kept); }
  static bool KeptAt(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, const MachTree::NamedAxisVals& pose,
                     TPt3d& position) {
    PoseMeasurer m;
    // Only a pose that names every axis is kept: one found names them.
    const MeasuredPose* k = m.Frame(o, rec) ? m.Kept(pose) : nullptr;
    if (k) position = k->position;
    return k != nullptr;
  }

 private:
  // The frames and the tool of a plain output; false when the output is not a plain one.
  [[gnu::always_inline]] bool Frame(const CPostAxisOutputInfo& o, const AxisStateRecord& rec) {
    // The tree's own hold serves: it is set once a run, and nothing here sets it.
    tree_ = &PostKinematicTree().root;
    root_ = tree_->get();
    if (!root_ || o.rawValue || o.wrapped || o.dynamicCuttingFrame) return false;
    if (o.FramesKnown()) {
      // Known frames are the nodes held: what asking them would give, with nothing resolved.
      origin_ = o.originFrame;
      ref_ = o.referenceFrame;
    } else {
      CPostAxisOutputInfo& out = const_cast<CPostAxisOutputInfo&>(o);
      origin_ = out.OriginFrame(rec);
      ref_ = out.ReferenceFrame(rec);
    }
    if (!origin_ || !ref_) return false;
    shape_ = MachTree::ShapeEditCount();
    o_ = &o;
    rec_ = &rec;
    return true;
  }
  void Keep(const AxisStateRecord& rec, const MachTree::NamedAxisVals& pose, const TPt3d& p) const {
    MeasuredPose& k = Memo()[next_];
    next_ = (next_ + 1) % Memo().size();
    // A slot last kept for this tree at this shape holds the names already: only a pose that
    // names every axis of its tree in walk order is kept, this one among them, and while the
    // shape stands (a rename moves it) the tree's axes and their order stand too.
    const bool sameNames = k.root == root_ && k.shape == shape_ && k.pose.size() == pose.size();
    // Field by field: the kept pose's storage takes the new one without an allocation.
    k.root = root_;
    k.origin = origin_;
    k.ref = ref_;
    k.turretGroup = rec.turretGroup;
    k.station = rec.station;
    k.shape = shape_;
    k.valuesKey = sameNames ? AssignValues(k.pose, pose) : AssignPose(k.pose, pose);
    k.position = p;
    k.generation = ++generations_;
    NoteCurrent(pose, k);
  }

  // The entry last found or kept for the written machine's current axis values, with their stamp
  // then: while the stamp and the entry stand, the values are the entry's, names and all.
  struct CurrentEntry {
    uint64_t stamp = 0;
    const MeasuredPose* entry = nullptr;
    uint64_t generation = 0;
  };
  static CurrentEntry& Current() {
    static CurrentEntry current;
    return current;
  }
  static void NoteCurrent(const MachTree::NamedAxisVals& pose, const MeasuredPose& m) {
    const TrackingState& t = TrackRaw();
    if (&pose == &t.current) Current() = CurrentEntry{t.currentStamp, &m, m.generation};
  }
  bool Matches(const MeasuredPose& m) const {
    return m.root == root_ && m.origin == origin_ && m.ref == ref_ && m.shape == shape_ &&
           m.turretGroup == rec_->turretGroup && m.station == rec_->station;
  }

  static std::array<MeasuredPose, 4>& Memo() { return memo_; }
  // At most one entry matches (nothing is kept twice): the newest is looked at first, as the
  // pose just kept is the one asked for next. The written machine's values are mostly found by
  // their stamp, in place; the entries are read out of line.
  [[gnu::always_inline]] const MeasuredPose* Kept(const MachTree::NamedAxisVals& pose, bool asCurrent = false) const {
    const TrackingState& t = TrackRaw();
    if (asCurrent || &pose == &t.current) {
      // The values have not changed since they were found equal to the entry's, nor the entry;
      // a pose equal to them is the entry's too (nothing is kept twice).
      const CurrentEntry& c = Current();
      if (c.entry && c.stamp == t.currentStamp && c.entry->generation == c.generation && Matches(*c.entry))
        return c.entry;
    }
    return ScanKept(pose);
  }
  [[gnu::noinline]] const MeasuredPose* ScanKept(const MachTree::NamedAxisVals& pose) const {
    auto& memo = Memo();
    const uint64_t key = ValuesKey(pose);
    for (size_t k = 0; k < memo.size(); ++k)
      if (const MeasuredPose& m = memo[(next_ + memo.size() - 1 - k) % memo.size()];
          m.valuesKey == key && Matches(m) && SameValues(m.pose, pose)) {
        NoteCurrent(pose, m);
        return &m;
      }
    return nullptr;
  }

  static inline std::array<MeasuredPose, 4> memo_;
  static inline size_t next_ = 0;
  static inline uint64_t generations_ = 0;
  const NodePtr* tree_ = nullptr;
  const MachTree::Node* root_ = nullptr;
  const MachTree::Node* origin_ = nullptr;
  const MachTree::Node* ref_ = nullptr;
  uint64_t shape_ = 0;
  const CPostAxisOutputInfo* o_ = nullptr;
  const AxisStateRecord* rec_ = nullptr;
  const MachTree::NamedAxisVals* initPose_ = nullptr;  // the pose Init looked up, until At
  const MeasuredPose* hit_ = nullptr;                   // what Init found kept for it
  bool named_ = false;                                  // Init's pose names every axis
  bool posed_ = false;                                  // and Init set it on the tree (poseNow)
};

void KeepMeasuredPose(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, uint64_t shape,
                      const MachTree::NamedAxisVals& pose, const TPt3d& position, bool looked) {
  PoseMeasurer::KeepFrom(o, rec, shape, pose, position, looked);
}

bool KeptPosition(const CPostAxisOutputInfo& o, const AxisStateRecord& rec, const MachTree::NamedAxisVals& pose,
                  TPt3d& position) {
  return PoseMeasurer::KeptAt(o, rec, pose, position);
}

bool CurrentNamesEveryAxis(const MachTree::NamedAxisVals& values, const MachTree::Node* root) {
  return PoseMeasurer::CurrentNamed(values, root);
}

const MeasuredPose* KeptPoseEntry(const CPostAxisOutputInfo& o, const AxisStateRecord& rec,
                                  const MachTree::NamedAxisVals& pose, TPt3d& position) {
  return PoseMeasurer::KeptEntryAt(o, rec, pose, position);
}

void NoteKeptAtCurrent(const MachTree::NamedAxisVals& values, const MeasuredPose& kept) {
  PoseMeasurer::NoteAsCurrent(values, kept);
}

}  // namespace

// ---- Output values at states ----

AxisVal OutputValueAtState(const PostAxisOutput& output, const AxisStateRecord& rec, bool withTool) {
  if (!output) return AxisVal(0.0, nullptr);
  double value = 0.0;
  bool wrapped = false;
  if (output->rawValue) {
    if (MachTree::AxisNode* axis = AxisOf(*output)) value = axis->state();
  } else if (output->wrapped) {
    MachTree::AxisNode* axis = AxisOf(*output);
    const int32_t r = axis ? axis->axis_index() : 0;
    const double v = (axis ? axis->state() : 0.0) - WrapReferenceAngle(r);
    value = v * WrapFactor(output->component, r, rec);
    wrapped = true;
  } else {
    StateToolMount mount(rec);
    value = Coord(MeasuredPosition(*output, rec, withTool), output->component);
  }
  AxisVal out(value, output);
  out.provenance.stateID = EnteredStepState();
  if (wrapped) AxisValFlags::Assign(out.provenance.flags.applied, kAxisRounded, false);
  return out;
}

AxisVal OutputValueAtAxes(const PostAxisOutput& output, const AxisStateRecord& rec,
                          const MachTree::NamedAxisVals& values, bool withTool) {
  PoseMeasurer pose;
  if (output && !withTool && pose.Init(*output, rec, values, false, true, true)) {
    AxisVal out(Coord(pose.At(values), output->component), output);
    out.provenance.stateID = EnteredStepState();
    return out;
  }
  SetAxisVals(values);
  return OutputValueAtState(output, rec, withTool);
}

AxisVal OutputValueAtStateAxes(const PostAxisOutput& output, const AxisStateRecord& rec) {
  return OutputValueAtAxes(output, rec, rec.axisValues);
}

AxisVal OutputValueOfStateNumber(const PostAxisOutput& output, int32_t state) {
  const AxisStateRecord& rec = GetStepState(state);
  AxisVal v = OutputValueAtStateAxes(output, rec);
  v.provenance.stateID = state;
  return v;
}

double WrapSign(int32_t component, int32_t rotary, const AxisStateRecord& rec) {
  double s = GetWPAxisDirSignOf(rec.partSpindle > 0 ? rec.partSpindle : 1) < 0 ? -1.0 : 1.0;
  if (component > 1 || component == rotary) ThrowPostException("Invalid wrap axis");
  if (rotary == 1 || (rotary == 2 && component == 1)) s = -s;
  return s;
}

double WrapReferenceAngle(int32_t rotary) {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckRotary(rotary, 28)) return 0.0;
  MachTree::NamedAxisVals saved;
  GetPostAxisVals(saved);
  AxisVal a = OutputValueOfStateNumber(set.GetRotary(rotary), 28);
  a.ToOutputTerms();
  const auto& def = PE::PostFormPtr();
  if (def && def->formInfo.oldStyleRotaryInterp && set.CheckRotary(rotary, 2)) {
    AxisVal b = OutputValueOfStateNumber(set.GetRotary(rotary), 2);
    b.ToOutputTerms();
    const double m = 360.0 * std::round(b.value / 360.0);
    a.value = a.value + m - b.value;
  }
  SetAxisVals(saved);
  return a.value;
}

// ---- Pending outputs and tracking ----

MachTree::NamedAxisVals& CurrentMachineAxisValues() {
  TrackingState& t = Track();
  ++t.currentStamp;  // handed out for writing
  return t.current;
}
bool& OutputTrackingOn() { return Track().trackingOn; }
int32_t CurrentRotationDirection() { return Track().direction; }
int32_t PreviousRotationDirection() { return Track().previousDirection; }

bool OutputPending(const PostAxisOutput& output) {
  if (!output) return false;
  const std::string* name = &output->name;
  if (output->wrapped) {
    name = !output->wrapPartner.empty() ? &output->wrapPartner : output->axisNode ? &output->axisNode->name() : name;
  }
  for (const PendingOutput& e : Track().pending)
    if (e.value.info && e.value.info->name == *name) return true;
  return false;
}

namespace {
// Queues a value handed over by the caller: the entry takes it, hold on its output and all.
void QueueOutput(AxisVal&& value, bool inExpression) {
  TrackingState& t = Track();
  if (!t.trackingOn) return;
  const PostAxisOutput& o = value.info;
  if (!o) return;
  if (o->wrapped && !StepLoopPost() && OldStyleXZ() && PostLoopKind == 0) return;
  if (inExpression && IsNumberExprOpen()) return;
  if (!o->axisNode) ThrowPostException("Bad axis info");
  if (t.forced.on) t.forced.Remove(o->name);
  // Nothing is pending after a flush, as mostly: the search is made only over a list.
  if (!t.pending.empty() && OutputPending(o)) FlushPendingOutputs();
  const auto kc = AxisKindOf(*o);
  // The polar fields are found before the entry is made in place: the value is taken only
  // once nothing more can fail.
  double polarBase = 0.0;
  uint8_t polarFlagA = 0, polarC = 0;
  if (PostOutputMode().AnyPolar()) {
    polarC = (kc.first == 2 && kc.second == 2) ? 1 : 0;
    if ((PostLoopKind == 6 || PostLoopKind == 7) && PostKinematicTree().Root()) {
      // The spindle's angle at the step being written: the polar solve stays within half a
      // turn of it.
      const AxisStateRecord& step = GetStepState(GetCurStepStateID(false, true));
      SetAxisVals(step.axisValues);
      if (MachTree::AxisNode* spindle = SpindleAxisNode()) polarBase = spindle->state();
      polarFlagA = step.feat.flags[2];
    }
  }
  PendingOutput& e = t.pending.emplace_back(std::move(value), kc.first, kc.second);
  e.polarBase = polarBase;
  e.polarFlagA = polarFlagA;
  e.polarC = polarC;
}
}  // namespace

// Taken as a copy before anything is flushed: the value may be one the flush lets go.
void RecordPendingOutput(const AxisVal& value, bool inExpression) { QueueOutput(AxisVal(value), inExpression); }

namespace {
// Out of line: most flushes find nothing queued, and return without the frame the work needs.
[[gnu::noinline]] void FlushQueued(TrackingState& t) {
  const bool placed = PostKinematicTree().Root() != nullptr;
  const bool legacyPlane = placed && !StepLoopPost() && OldStyleXZ();
  const bool anyPolar = legacyPlane && PostOutputMode().AnyPolar();
  // The spindle's angle before, for the rotation direction.
  PostAxisOutput spindle = legacyPlane ? SpindleRotaryOutput() : nullptr;
  double before = 0.0;
  if (spindle && (anyPolar || OutputPending(spindle)))
    before = OutputValueAtAxes(spindle, EnteredRecord(), t.current).value;
  else
    spindle = nullptr;
  // The polar angle written with an X move alone, checked against the one the solve finds.
  PostAxisOutput written;
  double writtenAngle = 0.0;
  if (anyPolar && t.rotaryDirectionComputed && FirstLinearEntry(t.pending, 0) && !FirstLinearEntry(t.pending, 1)) {
    for (const PendingOutput& e : t.pending)
      if (e.kind == 2 && e.component == 2 && e.value.info) {
        written = e.value.info;
        writtenAngle = e.value.value;
        break;
      }
  }
  if (!t.tracked.empty())
    for (const PendingOutput& e : t.pending)
      if (e.value.info) t.tracked.erase(e.value.info->name);
  // Outside a run there is no machine to place: the written values are only forgotten.
  if (placed) ApplyOutputsTo(t.pending, t.current);
  // The flush takes every entry it applies: mostly nothing is left to clear.
  if (!t.pending.empty()) t.pending.clear();
  if (written && std::fabs(OutputValueAtState(written, EnteredRecord()).value - writtenAngle) > kPolarAngleTol)
    ThrowPostException("Discrepancy in calculated polar angle");
  if (spindle) {
    const double after = OutputValueAtState(spindle, EnteredRecord()).value;
    t.previousDirection = t.direction;
    if (std::fabs(before - after) > kValueTol) t.direction = before < after ? 1 : 0;
  }
}
}  // namespace

void FlushPendingOutputs() {
  TrackingState& t = Track();
  if (!t.pending.empty()) FlushQueued(t);
}

bool IsOutputTracked(const std::string& name) {
  for (const PendingOutput& e : Track().pending)
    if (e.value.info && e.value.info->name == name) {
      FlushPendingOutputs();
      break;
    }
  return Track().tracked.count(name) != 0;
}

void TrackOutput(const std::string& name) {
  FlushPendingOutputs();
  Track().tracked.insert(name);
}

void ResetTracking() {
  TrackingState& t = Track();
  t.tracked.clear();
  if (StepLoopPost()) return;
  const AxisStateRecord& start = GetStepState(15);
  if (!PostKinematicTree().Root()) return;
  const InterpSet set = MakeInterpSet(start.interp, PostKinematicTree().Root());
  for (const InterpSetAxis& a : set.linear) {
    if (!a.node) break;
    t.tracked.insert(a.node->name());
  }
}

void ClearTrackedOutputs() {
  FlushPendingOutputs();
  Track().tracked.clear();
}

void RestartTracking() {
  ResetTracking();
  TrackingState& t = Track();
  t.current = GetStepState(15).axisValues;
  ++t.currentStamp;
  t.direction = t.previousDirection = 2;
}

namespace {
// A point of the record's operation's coordinate system in the frame output o measures the tool
// in: into the part by the operation's CS, as the program iterator placed the record's moves, and
// from there into o's origin frame (the two cancel for an output measured in the operation's own
// frame). The tree stands at the record's axes.
TPt3d PointInOutputOrigin(CPostAxisOutputInfo& o, const AxisStateRecord& rec, const TPt3d& point) {
  TPt3d target = point;
  const AxisStateContext c = StateContextOf(rec);
  const NodePtr origin = o.OriginNode(rec);
  const NodePtr part = FindPostNode(PostKinematicTree(), kRotatedPart, c);
  if (c.op.op > 0 && origin && part) {
    trMatrix toPart, partInOrigin;
    PostOpCSMatrix(toPart, c);
    TransformPos(target, toPart);
    MachTree::GetNodeTransform(*part, *origin, partInOrigin);
    TransformPos(target, partInOrigin);
  }
  return target;
}
}  // namespace

void PlaceStepStateAtPoint(const TPt3d& point, int32_t state) {
  EnterStepStateNow(state);
  AxisStateRecord& rec = GetStepState(state);
  CPostInterpolationSet& set = PostInterpolationSet();
  // The point lies in the operation's coordinate system (a turning operation's drawing plane has
  // the spindle along x): read in the outputs' own frame, or a turned point would put its axial
  // coordinate on the radial axis.
  TPt3d p = point;
  if (const PostAxisOutput first = set.FirstPlainLinear();
      first && PostKinematicTree().Root() && !rec.axisValues.empty()) {
    SetAxisVals(rec.axisValues);
    StateToolMount mount(rec);
    p = PointInOutputOrigin(*first, rec, point);
  }
  PendingList list;
  for (int32_t i = 0; i < 3; ++i) {
    if (!set.CheckLinear(i, state)) continue;
    const PostAxisOutput o = set.GetLinear(i);
    PendingOutput e;
    e.value = AxisVal(Coord(p, o->component), o);
    e.component = o->component;
    list.push_back(e);
  }
  MachTree::NamedAxisVals values = rec.axisValues;
  ApplyOutputsTo(list, values);
  rec.axisValues = values;
}

void PlaceWrappedRecordAtPoint(AxisStateRecord& rec, int32_t state, const TPt3d& point, const TPt3d& from) {
  EnterStepStateNow(state);
  if (!PostKinematicTree().Root() || rec.axisValues.empty()) return;
  SetAxisVals(rec.axisValues);
  CPostInterpolationSet& set = PostInterpolationSet();
  PendingList list;
  for (int32_t i = 0; i < 3; ++i) {
    if (!set.CheckLinear(i, state)) continue;
    const PostAxisOutput o = set.GetLinear(i);
    double x = Coord(point, o->component);
    // The wrapped coordinate is a distance round the rotary axis: the axis turns on from where it
    // stands by the angle the distance from `from` stands for.
    if (o->wrapped) x = OutputValueAtState(o, rec).value + (x - Coord(from, o->component));
    PendingOutput e;
    e.value = AxisVal(x, o);
    e.component = o->component;
    list.push_back(e);
  }
  MachTree::NamedAxisVals values = rec.axisValues;
  ApplyOutputsTo(list, values);
  rec.axisValues = values;
}

void PlaceStepStateDirect(const TPt3d& point, int32_t state) {
  // The linear axes are solved through the interpolation set of the state's axis set.
  EnterStepStateNow(state);
  AxisStateRecord& rec = GetStepState(state);
  if (!PostKinematicTree().Root() || rec.axisValues.empty()) return;
  SetAxisVals(rec.axisValues);
  const AxisStateContext c = StateContextOf(rec);
  const NodePtr centre = FindPostNode(PostKinematicTree(), "PostEngine.ROTATED.TOOL.CENTER", c);
  const NodePtr part = FindPostNode(PostKinematicTree(), "PostEngine.STRAIGHT.PART", c);
  if (!centre || !part) ThrowPostException("Invalid nodes");
  {
    StateToolMount mount(rec);
    SolveLinearAxes(
        [&] {
          trMatrix m;
          MachTree::GetNodeTransform(*centre, *part, m);
          return Translation(m);
        },
        point);
  }
  rec.axisValues.clear();
  GetPostAxisVals(rec.axisValues);
}

void SetStepStateAxis(int32_t state, double value, const CPostAxisOutputInfo& axis) {
  AxisStateRecord rec = GetStepState(state);
  if (!PostKinematicTree().Root() || rec.axisValues.empty()) return;
  SetAxisVals(rec.axisValues);
  if (axis.rawValue) {
    if (MachTree::AxisNode* node = AxisOf(axis)) node->set_state(value);
  } else {
    // The tool moves along the axis's frame direction alone: its other coordinates in that frame
    // stay, whichever linear axes that takes.
    StateToolMount mount(rec);
    const TPt3d measured = MeasuredPosition(axis, rec, false);
    TPt3d p = measured;
    SetCoord(p, axis.component, value);
    SolveLinearAxesTo(axis, rec, p, &measured);
  }
  rec.axisValues.clear();
  GetPostAxisVals(rec.axisValues);
  SetStepState(state, rec);
}

void PlaceRecordAtPoint(AxisStateRecord& rec, const TPt3d& point) {
  if (!PostKinematicTree().Root() || rec.axisValues.empty()) return;
  CPostInterpolationSet& set = PostInterpolationSet();
  const PostAxisOutput o = set.FirstPlainLinear();
  if (!o) return;
  SetAxisVals(rec.axisValues);
  StateToolMount mount(rec);
  // The point lies in its operation's coordinate system (a turning operation's drawing plane, a
  // shifted or turned milling CS); the output measures the tool in its own origin frame.
  SolveLinearAxesTo(*o, rec, PointInOutputOrigin(*o, rec, point));
  rec.axisValues.clear();
  GetPostAxisVals(rec.axisValues);
}

// ---- Forced axes ----

void ForcedAxesList::Add(const std::string& name) {
  if (!Contains(name)) names.push_back(name);
  on = true;
}
void ForcedAxesList::Remove(const std::string& name) {
  if (names.empty()) return;  // as mostly: every written word asks
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}
void ForcedAxesList::Clear() {
  names.clear();
  on = false;
}
bool ForcedAxesList::Contains(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}
ForcedAxesList& ForcedAxes() { return Track().forced; }

// ---- Values ----

namespace {
[[gnu::noinline]] bool TrackedIn(const std::set<std::string>& set, const CPostAxisOutputInfo& o) {
  if (set.count(o.name)) return true;
  if (o.wrapped) {
    if (o.axisNode && set.count(o.axisNode->name())) return true;
    if (!o.wrapPartner.empty() && set.count(o.wrapPartner)) return true;
  }
  return false;
}
// Mostly nothing is tracked: every motion test asks, and is told in place.
[[gnu::always_inline]] inline bool Tracked(const CPostAxisOutputInfo& o) {
  const auto& set = Track().tracked;
  return !set.empty() && TrackedIn(set, o);
}
}  // namespace

AxisVal CurrentAxisValue(const PostAxisOutput& output) {
  if (!output) return AxisVal(0.0, nullptr);
  FlushPendingOutputs();
  // Outside a run (no post kinematic tree) nothing has been written: the neutral 0.
  if (Tracked(*output) || !PostKinematicTree().Root()) return AxisVal(0.0, output);
  AxisVal v = OutputValueAtAxes(output, EnteredRecord(), Track().current);
  AxisValFlags::Assign(v.provenance.flags.applied, kAxisRounded, false);
  return v;
}

AxisVal CurrentAxisValueLike(const AxisVal& v) {
  if (!v.info) return AxisVal(0.0, nullptr);
  AxisVal c = CurrentAxisValue(v.info);
  c.provenance.subtractPassShift = v.provenance.subtractPassShift;
  c.provenance.startFrame = v.provenance.startFrame;
  return c;
}

AxisVal LinearCurrentValue(int32_t i, int32_t s) {
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckLinear(i, s) ? CurrentAxisValue(set.GetLinear(i)) : AxisVal(0.0, nullptr);
}
AxisVal RotaryCurrentValue(int32_t i, int32_t s) {
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckRotary(i, s) ? CurrentAxisValue(set.GetRotary(i)) : AxisVal(0.0, nullptr);
}

AxisVal OutputValueAt(const PostAxisOutput& output, int32_t s) {
  EnterStepStateNow(s);
  return OutputValueOfStateNumber(output, s);
}
AxisVal LinearValueAt(int32_t i, int32_t s) { return OutputValueAt(LinearOutputAt(i, s), s); }
AxisVal RotaryValueAt(int32_t i, int32_t s) { return OutputValueAt(RotaryOutputAt(i, s), s); }
AxisVal LinearValueAtIfPresent(int32_t i, int32_t s) {
  if (!PostInterpolationSet().CheckLinear(i, s)) return AxisVal(0.0, nullptr);
  return LinearValueAt(i, s);
}
AxisVal RotaryValueAtIfPresent(int32_t i, int32_t s) {
  if (i < 0 || i > 2 || !PostInterpolationSet().CheckRotary(i, s)) return AxisVal(0.0, nullptr);
  return RotaryValueAt(i, s);
}
AxisVal LinearMove(int32_t i, int32_t s) {
  const PostAxisOutput o = LinearOutputAt(i, s);
  AxisVal at = OutputValueOfStateNumber(o, s);
  return at - OutputValueAtAxes(o, GetStepState(s), Track().current);
}
AxisVal RotaryMove(int32_t i, int32_t s) {
  const PostAxisOutput o = RotaryOutputAt(i, s);
  AxisVal at = OutputValueOfStateNumber(o, s);
  return at - OutputValueAtAxes(o, GetStepState(s), Track().current);
}
TPt3d RotaryValuesAt(int32_t s) {
  TPt3d p{0, 0, 0};
  for (int32_t i = 0; i < 3; ++i)
    if (PostInterpolationSet().CheckRotary(i, s)) SetCoord(p, i, RotaryValueAt(i, s).value);
  return p;
}
AxisVal ValueInFrames(double x, int32_t i, int32_t s, const std::string& first, const std::string& second) {
  if (!PostInterpolationSet().CheckLinear(i, s)) return AxisVal(0.0, nullptr);
  const PostAxisOutput o = LinearOutputAt(i, s);
  const AxisStateRecord& rec = GetStepState(s);
  const AxisStateContext c = StateContextOf(rec);
  const NodePtr a = FindPostNode(PostKinematicTree(), first, c);
  const NodePtr b = FindPostNode(PostKinematicTree(), second, c);
  if (!a || !b) ThrowPostException("Invalid nodes");
  SetAxisVals(rec.axisValues);
  StateToolMount mount(rec);
  auto measure = [&] {
    trMatrix m;
    MachTree::GetNodeTransform(*a, *b, m);
    return Translation(m);
  };
  const TPt3d measured = measure();
  TPt3d p = measured;
  SetCoord(p, o->component, x);
  SolveLinearAxes(measure, p, &measured);
  AxisVal v = OutputValueAtState(o, rec);
  v.provenance.stateID = s;
  return v;
}

AxisVal ToolTipValue(double x, int32_t i, int32_t s) {
  return ValueInFrames(x, i, s, "PostEngine.ROTATED.TOOL.TIP", "PostEngine.ROTATED.CUTTINGCS");
}

AxisVal RelativeValue(const AxisVal& v) {
  if (CodeState().AbsoluteMode) return v;
  AxisVal r = v;
  r -= CurrentAxisValueLike(v);
  return r;
}

// ---- Motion tests ----

namespace {
// Whether two values come out of the output conversions and the rounding as the same number:
// the same bits, output record and conversion state. Only a value that takes the pass shift off
// reads more on its way out (it measures states, which moves the tree), so such values are
// converted as they are.
bool SameOutputTerms(const AxisVal& a, const AxisVal& b) {
  const AxisValInfo& p = a.provenance;
  const AxisValInfo& q = b.provenance;
  return std::bit_cast<uint64_t>(a.value) == std::bit_cast<uint64_t>(b.value) && a.info == b.info &&
         !p.subtractPassShift && !q.subtractPassShift && p.flags.applied == q.flags.applied &&
         p.flags.skip == q.flags.skip && p.incremental == q.incremental && p.startFrame == q.startFrame &&
         p.noRounding == q.noRounding;
}
// Whether two values of an output are written apart once converted and rounded (in place) by its
// format, chosen once for both. A value that takes the pass shift off measures states on its way
// out: done for both sides.
// AxisOutputFormat in place, for the words' motion tests and values (defined with it below).
[[gnu::always_inline]] inline const PE::Format& FormatOfAxis(const CPostAxisOutputInfo& output);
bool RoundedApart(AxisVal& a, AxisVal& b, const CPostAxisOutputInfo& output) {
  // Mostly the word stands still and both sides are the same number: converted and rounded
  // alike, they cannot differ.
  if (SameOutputTerms(a, b)) return false;
  AxisVal::ToOutputBoth(a, b, FormatOfAxis(output));
  return std::fabs(a.value - b.value) > kValueTol;
}
}  // namespace

bool OutputChanged(const PostAxisOutput& output, const AxisStateRecord& rec, const MachTree::NamedAxisVals& previous,
                   bool check, MotionTestValue* measured) {
  const ForcedAxesList& forced = Track().forced;
  if (forced.on) return output && forced.Contains(output->name);
  if (!output) return false;
  if (check && !AxisInvolved(rec, output)) return false;
  const uint64_t shape = MachTree::ShapeEditCount();
  auto valueOf = [&](const TPt3d& at) {
    AxisVal v(Coord(at, output->component), output);
    v.provenance.stateID = EnteredStepState();
    return v;
  };
  // The words after a block's flush mostly ask from the written machine's pose with the state
  // standing there: found equal first, the state's pose is looked up by the written pose's stamp
  // instead of among the kept poses. A measurement poses only the tree, so the comparison holds
  // for the test below too.
  const bool stateAsPrevious = SameValues(previous, rec.axisValues);
  // The state's position, when kept, is read without posing the tree: a previous pose that names
  // every axis then poses all of it, with nothing measured in between. Every other way poses the
  // state first, as a measurement there does.
  PoseMeasurer statePose;
  // Posed at once when kept nowhere: At follows straight away then (only a kept pose is left
  // pending).
  const bool plain =
      statePose.Init(*output, rec, rec.axisValues, stateAsPrevious && &previous == &TrackRaw().current, true, true);
  TPt3d kept;
  const bool posePending = plain && statePose.KeptAtInit(kept);
  // Mostly the word after a flush, standing where the written machine stands, its pose kept, on
  // a tree whose shape resolving the frames left alone: the state's value would be compared with
  // itself, which differs only for a value that takes the pass shift off on its way out, and a
  // value made now takes it off only at a start frame: the value is made only then.
  if (posePending && stateAsPrevious && MachTree::ShapeEditCount() == shape) {
    if (!PostOutput().startFrame) {
      statePose.At(rec.axisValues);
      return false;
    }
    AxisVal a = valueOf(kept);
    statePose.At(rec.axisValues);
    AxisVal b = a;
    return RoundedApart(a, b, *output);
  }
  AxisVal a = posePending ? valueOf(kept) : plain ? valueOf(statePose.At(rec.axisValues)) : AxisVal();
  if (!plain) {
    SetAxisVals(rec.axisValues);
    a = OutputValueAtState(output, rec);
  }
  // The words after a block's flush mostly ask from the pose the state stands at: measured there
  // again, on a tree whose shape the first measurement left alone, the output gives the same
  // value to the bit, and the tree already stands at that pose as the measurement would leave it.
  if (MachTree::ShapeEditCount() == shape && stateAsPrevious) {
    if (posePending) statePose.At(rec.axisValues);
    // The same value on both sides comes out the same unless it takes the pass shift off on its
    // way out, which measures states: only then is it converted twice.
    if (!a.provenance.subtractPassShift) return false;
    AxisVal b = a;
    return RoundedApart(a, b, *output);
  }
  // A word found moving is written with the state's value as converted here. A value that takes
  // the pass shift off measures states on its way out: it is not handed on.
  auto answer = [&](AxisVal& b) {
    const bool apart = RoundedApart(a, b, *output);
    if (apart && measured && !a.provenance.subtractPassShift && !b.provenance.subtractPassShift) {
      measured->value.emplace(std::move(a));
      measured->inOrder = plain;
      measured->shape = shape;
    }
    return apart;
  };
  PoseMeasurer previousPose;
  if (previousPose.Init(*output, rec, previous, false, true, true)) {
    const TPt3d at = previousPose.At(previous);
    // A word standing still mostly measures the state's value to the bit: made as the state's
    // was (no start frame then or now), the two come out alike and nothing is handed on, so the
    // previous value need not be made.
    if (plain && !a.provenance.startFrame && !PostOutput().startFrame &&
        std::bit_cast<uint64_t>(Coord(at, output->component)) == std::bit_cast<uint64_t>(a.value))
      return false;
    AxisVal b = valueOf(at);
    return answer(b);
  }
  // A list that leaves an axis out keeps the state's value of it.
  if (posePending) statePose.At(rec.axisValues);
  SetAxisVals(previous);
  AxisVal b = OutputValueAtState(output, rec);
  return answer(b);
}

namespace {
// Whether the record's feature moves the output (AxisInvolved, in place; defined with it below).
[[gnu::always_inline]] inline bool AxisInvolvedIn(const AxisStateRecord& rec, const PostAxisOutput& output);

// The motion test past the forced words, at the state's record; in place in the axis word, which
// asks it first.
[[gnu::always_inline]] inline bool OutputMovesFrom(const PostAxisOutput& output, const AxisStateRecord& rec, bool check,
                                                   MotionTestValue* measured) {
  if (check && !AxisInvolvedIn(rec, output)) return false;
  FlushPendingOutputs();
  if (Tracked(*output)) return true;
  return OutputChanged(output, rec, Track().current, false, measured);
}
}  // namespace

bool OutputMoves(const PostAxisOutput& output, int32_t state, bool check, MotionTestValue* measured) {
  const ForcedAxesList& forced = Track().forced;
  if (forced.on) return output && forced.Contains(output->name);
  if (!output) return false;
  return OutputMovesFrom(output, GetStepState(state), check, measured);
}

namespace {
// In place in the axis word, which asks it straight after its motion test.
[[gnu::always_inline]] inline AxisVal ValueAfterMotionTestIn(const PostAxisOutput& output, int32_t state,
                                                             MotionTestValue& measured) {
  // Measured afresh: after a test that measured nothing (a forced or tracked word); when entering
  // the state may flush or rebuild the outputs; and for a pose that leaves an axis out, whose
  // value then stands where the test left it, not where the test found it.
  if (!measured.value || measured.value->info != output || EnteredStepState() != state || !measured.inOrder ||
      MachTree::ShapeEditCount() != measured.shape)
    return OutputValueAt(output, state);
  // Nothing has run since the measurement but the rounding of a copy: the state's whole pose, the
  // mounted tool, the frames and the shape stand, and a fresh measurement would find what the
  // test found. The tree is left at the state's pose, as that measurement leaves it; the pose
  // names every axis in walk order while the shape stands.
  MachTree::SetEveryAxisInOrder(PostKinematicTree().root, GetStepState(state).axisValues);
  AxisVal v = std::move(*measured.value);
  measured.value.reset();
  v.provenance.stateID = state;
  return v;
}
}  // namespace

AxisVal OutputValueAfterMotionTest(const PostAxisOutput& output, int32_t state, MotionTestValue& measured) {
  return ValueAfterMotionTestIn(output, state, measured);
}

bool ValueDiffersFromCurrent(const AxisVal& v) {
  const ForcedAxesList& forced = Track().forced;
  if (forced.on) return v.info && forced.Contains(v.info->name);
  if (!v.info) return false;
  FlushPendingOutputs();
  if (Tracked(*v.info)) return true;
  AxisVal c = CurrentAxisValueLike(v);
  c.ToOutputTerms();
  if (v.provenance.subtractPassShift && !v.provenance.incremental && v.info->linear && v.info->inCurrentSet)
    c.ToOutput(AxisOutputFormat(*v.info));
  AxisVal r = v;
  r.ToOutput(AxisOutputFormat(*v.info));
  return std::fabs(r.value - c.value) > kValueTol;
}

namespace {
// Whether a slot's output moves into state s: from the current machine, or from state second.
bool SlotMoves(const PostAxisOutput& o, int32_t s, int32_t second) {
  if (second == kNoStepState) return OutputMoves(o, s, false);
  const MachTree::NamedAxisVals previous = GetStepState(second).axisValues;
  return OutputChanged(o, GetStepState(s), previous, true);
}
}  // namespace

bool LinearAxisMoves(int32_t i, int32_t s, int32_t second) {
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckLinear(i, s) && SlotMoves(set.GetLinear(i), s, second);
}
bool RotaryAxisMoves(int32_t i, int32_t s, int32_t second) {
  CPostInterpolationSet& set = PostInterpolationSet();
  return set.CheckRotary(i, s) && SlotMoves(set.GetRotary(i), s, second);
}
bool AnyAxisMoves(int32_t s, int32_t second) {
  for (int32_t i = 0; i < 3; ++i)
    if (LinearAxisMoves(i, s, second) || RotaryAxisMoves(i, s, second)) return true;
  return false;
}

namespace {
// Whether an axis-move feature moves the output: the axes it lists, read from its record. Out of
// line, as every other feature is told by its type alone.
[[gnu::noinline]] bool AxisMoveInvolves(const AxisStateRecord& rec, const PostAxisOutput& output, bool stepLoops) {
  if (!stepLoops && OldStyleXZ()) return output->linear && output->component == 1;
  AxisMoveList list;
  rec.feat.feature.unpack_custom(list);
  std::vector<std::string> names;
  for (const AxisMoveEntry& e : list.entries) {
    std::string n;
    for (char16_t c : e.name) {
      if (!c) break;
      n.push_back(char(c));
    }
    names.push_back(n);
  }
  auto listed = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  if (output->linear && !output->rawValue && !output->wrapped) {
    CPostInterpolationSet& set = PostInterpolationSet();
    for (const std::string& name : names) {
      const PostAxisOutput other = set.GetByAxisName(name);
      if (!other && name == output->name) return true;
      if (other && other->linear && other->axisNode) {
        // A linear machine axis moves this output when its direction, carried into the
        // output's origin frame, has a part along the output's coordinate.
        const auto* axis = dynamic_cast<const MachTree::LinearAxisNode*>(other->axisNode.get());
        const NodePtr origin = output->OriginNode(rec);
        if (!axis || !origin) continue;
        trMatrix m;
        MachTree::GetNodeTransform(*other->axisNode, *origin, m);
        const TPt3d& v = axis->direction;
        const double d[3] = {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                             m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                             m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
        if (std::fabs(d[output->component]) > kValueTol) return true;
      }
    }
    return false;
  }
  if (output->wrapped) return listed(output->wrapPartner);
  return listed(output->name);
}
}  // namespace

namespace {
// In place in the motion test, which asks it for every axis word.
[[gnu::always_inline]] inline bool AxisInvolvedIn(const AxisStateRecord& rec, const PostAxisOutput& output) {
  if (!output) return false;
  const int32_t type = int32_t(rec.feat.feature.type);
  const bool stepLoops = StepLoopPost();
  if (type == kFeatAxisMove) return AxisMoveInvolves(rec, output, stepLoops);
  if (!stepLoops) return true;
  switch (type) {
    case 0: case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 18: case 19:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool AxisInvolved(const AxisStateRecord& rec, const PostAxisOutput& output) { return AxisInvolvedIn(rec, output); }

// ---- Axis words ----

const std::string& AxisOutputLabel(const CPostAxisOutputInfo& output) {
  const bool rapid = CodeState().MotionMode == 1;
  if (CodeState().AbsoluteMode) return rapid ? output.labels.rapid : output.labels.feed;
  return rapid ? output.labels.rapidInc : output.labels.feedInc;
}

namespace {
[[gnu::always_inline]] inline const PE::Format& FormatOfAxis(const CPostAxisOutputInfo& output) {
  const PE::AxisLabelInfo& label = output.definition.label;
  const PE::FormatPtr* chosen = nullptr;
  if (label.useOptionalFormat) {
    chosen = PostOutputIsMetric() ? &label.metricFormat : &label.inchFormat;
  } else {
    const bool rapid = CodeState().MotionMode == 1;
    if (CodeState().AbsoluteMode) chosen = rapid ? &output.labels.rapidFormat : &output.labels.feedFormat;
    else chosen = rapid ? &output.labels.rapidIncFormat : &output.labels.feedIncFormat;
  }
  if (chosen && *chosen && *chosen != PE::Format::Empty()) return **chosen;
  // A label without a format of its own (" X" with a separating blank, say) takes the format its
  // name finds, as every other word does.
  return *PE::FormatByName(AxisOutputLabel(output));
}
}  // namespace

const PE::Format& AxisOutputFormat(const CPostAxisOutputInfo& output) { return FormatOfAxis(output); }

namespace {
// Asked by every axis word before anything else.
[[gnu::always_inline]] inline bool SuppressesZ(const PostAxisOutput& output) {
  return Track().suppressZ && output && output->linear && output->component == 2;
}
}  // namespace
bool& SuppressZ() { return Track().suppressZ; }
bool IsSuppressedZ(const PostAxisOutput& output) { return SuppressesZ(output); }
void SetAxisNegateFlag(int32_t index, bool on) { SetLinearMirror(index, on); }
double AxisNegateSign(int32_t index) {
  if (index < 0 || index > 2) return 1.0;
  return AxisMirror().linearMirror[size_t(index)] ? -1.0 : 1.0;
}

namespace {
// Remembers a value handed over, of the output `info` its caller holds. The current value a
// value like it is added to reads only its output and its shift flags, which the conversion to
// internal form leaves as they were.
void RememberTakenAxisOutput(AxisVal&& v, const CPostAxisOutputInfo& info) {
  v.ToInternal();
  // A pass-shifted or incremental value is remembered as the position it stands for.
  if (v.provenance.incremental) v += CurrentAxisValueLike(v);
  QueueOutput(std::move(v), false);
  // Mostly no axis is forced: the empty list is told in place.
  if (ForcedAxesList& forced = Track().forced; !forced.names.empty()) forced.Remove(info.name);
}
}  // namespace

void RememberAxisOutput(const AxisVal& v) {
  if (!v.info) return;
  RememberTakenAxisOutput(AxisVal(v), *v.info);
}

namespace {
// `format`, when given, is the format of the value's output as the caller has just chosen it,
// with nothing run since: it is not chosen again.
void WriteWord(const AxisVal& v, const PE::Format* format = nullptr) {
  constexpr uint32_t kOutputForm =
      1u << kAxisOffset | 1u << kAxisUnits | 1u << kAxisScale | 1u << kAxisDiameter | 1u << kAxisRounded;
  if (CodeState().AbsoluteMode && (v.provenance.flags.applied & kOutputForm) == kOutputForm) {
    // An absolute word is the value itself, and one in output form and rounded is written as it
    // stands: converting and rounding it again leaves it as it is.
    const PE::Format& f = format ? *format : AxisOutputFormat(*v.info);
    Add(AxisOutputLabel(*v.info), false);
    Add(PE::FormatNumber(f, v.value, v.provenance.negativeDirection, false).c_str(), false);
    return;
  }
  AxisVal r = RelativeValue(v);
  const PE::Format& f = AxisOutputFormat(*v.info);
  Add(AxisOutputLabel(*v.info), false);
  Add(FormatAxisValue(f, r).c_str(), false);
}
}  // namespace

void OutputAxisWord(AxisVal v, int32_t mode, bool remember) {
  if (!v.info || SuppressesZ(v.info)) return;
  v.ToOutput(AxisOutputFormat(*v.info));
  if (mode == 1 || ValueDiffersFromCurrent(v)) WriteWord(v);
  if (remember) RememberAxisOutput(v);
}

StateToolScope::StateToolScope(int32_t state) {
  static_assert(sizeof(StateToolMount) <= kMountBytes && alignof(StateToolMount) <= alignof(std::max_align_t));
  mount_ = new (mountStorage_) StateToolMount(GetStepState(state));
}
StateToolScope::~StateToolScope() { mount_->~StateToolMount(); }

void OutputAxis(const PostAxisOutput& output, int32_t state, int32_t mode) {
  if (!output || SuppressesZ(output)) return;
  // One mount of the state's tool serves the motion test, the flush and the value below. The
  // test takes the record the mount was made from: mounting reads and poses the tree and reads
  // the tool table, and the forced words' look-up reads the tracking state, neither writing any
  // step state, so reading the state again would give this record.
  const AxisStateRecord& rec = GetStepState(state);
  StateToolMount mount(rec);
  MotionTestValue measured;
  if (mode != 1) {
    if (const ForcedAxesList& forced = Track().forced; forced.on) {
      if (!forced.Contains(output->name)) return;
    } else if (!OutputMovesFrom(output, rec, true, &measured)) {
      return;
    }
  }
  if (output->linear) {
    AxisVal v = ValueAfterMotionTestIn(output, state, measured);
    const PE::Format& format = FormatOfAxis(*output);
    v.ToOutput(format);
    // Of this output, the value's format is the one just chosen.
    if (v.info == output) {
      WriteWord(v, &format);
      // The value is not read again: it is remembered as it stands, its output held here.
      RememberTakenAxisOutput(std::move(v), *output);
    } else {
      WriteWord(v);
      RememberAxisOutput(v);
    }
    return;
  }
  AxisValuePair p = RotaryOutputValue(output, state, false);
  WriteAxisPair(p);
}

void OutputLinearAxis(int32_t i, int32_t state, int32_t mode) {
  // The slot test and the slot's output, each after entering the state (the second entering does
  // nothing while the step states' own entering is the hook), read in place: every X, Y and Z
  // word asks them.
  CPostInterpolationSet& set = PostInterpolationSet();
  EnterStepState(state);
  if (!set.LinearSlot(i)) return;
  EnterStepState(state);
  if (const PostAxisOutput* slot = set.LinearSlot(i)) {
    // Held for the word: writing it may enter other states and change the set.
    const PostAxisOutput output = *slot;
    OutputAxis(output, state, mode);
  } else {
    OutputAxis(set.GetLinear(i), state, mode);  // emptied by the second entering: raises
  }
}
void OutputRotaryAxis(int32_t i, int32_t state, int32_t mode) {
  if (!PostInterpolationSet().CheckRotary(i, state)) return;
  OutputAxis(RotaryOutputAt(i, state), state, mode);
}

int32_t DepthAxisIndex(const OpInstID& op) { return IsPostableLatheOp(op.op) ? 1 : GetOpToolAxisIndex(op); }

void OutputDepthAxis(int32_t state, int32_t mode) {
  OutputLinearAxis(DepthAxisIndex(OpInstID{CurWhichOp().op, CurWhichOp().inst}), state, mode);
}

AxisValuePair RotaryOutputValue(const PostAxisOutput& output, int32_t state, bool useCommandFormat) {
  AxisValuePair p;
  if (!output) return p;
  AxisVal v = OutputValueAt(output, state);
  // The format of the executing command when asked for and the definition gives it one.
  const int16_t command = static_cast<int16_t>(GetCallingCommandRecord().command);
  if (useCommandFormat && PE::FormattedNumberFormatKnown(command)) v.ToOutput(*PE::FormattedNumberFormat(command));
  else v.ToOutput(AxisOutputFormat(*output));
  if (CodeState().AbsoluteMode && output->rotaryMode != 0) {
    const AxisVal c = CurrentAxisValue(output);
    AxisVal w = RotaryDirection(v, c, true, false);
    if (output->rotaryMode == 2) {
      w.value = std::fabs(w.value);
      w.provenance.negativeDirection = false;
    }
    p.kind = 1;
    p.first = v;
    p.second = w;
    return p;
  }
  p.kind = 0;
  p.first = p.second = v;
  return p;
}

bool& RotaryDirectionComputed() { return Track().rotaryDirectionComputed; }

AxisVal RotaryDirection(AxisVal t, AxisVal c, bool rv, bool n) {
  t.ToOutputTerms();
  c.ToOutputTerms();
  Track().rotaryDirectionComputed = true;
  AxisVal r = t;
  double a = r.value;
  if (a >= 360.0) {
    do a -= 360.0;
    while (a >= 360.0);
  }
  while (a < 0.0) a += 360.0;
  r.value = a;
  const double tol = 5e-5;
  if (a > tol) {
    double d;
    if (std::fabs(t.value - c.value) <= tol && c.value != 0.0) d = c.value < 0 ? -1.0 : 1.0;
    else d = t.value > c.value ? 1.0 : -1.0;
    if (rv) d = -d;
    r.value = d * (360.0 - a);
    return r;
  }
  if (n && CAxisLabelNegates()) rv = !rv;
  if (std::fabs(t.value - c.value) > tol) r.provenance.negativeDirection = ((c.value > t.value) != rv);
  else if (std::fabs(c.value) > tol) r.provenance.negativeDirection = ((c.value < 0) != rv);
  return r;
}

void WriteAxisPair(AxisValuePair& pair) {
  if (!pair.second.info) return;
  Add(AxisOutputLabel(*pair.second.info), false);
  Add(FormatAxisValue(AxisOutputFormat(*pair.second.info), pair.second).str(), false);
  RememberAxisOutput(pair.first);
}

void FormatAxisPair(AxisValuePair& pair, std::string& out) {
  if (!pair.second.info) return;
  out += AxisOutputLabel(*pair.second.info);
  out += FormatAxisValue(AxisOutputFormat(*pair.second.info), pair.second).str();
  RememberAxisOutput(pair.first);
}

void ResetAxisWordState() {
  TrackingState& t = TrackRaw();
  t.pending.clear();
  t.tracked.clear();
  t.current.clear();
  ++t.currentStamp;
  t.direction = t.previousDirection = 2;
  t.trackingOn = true;
  t.forced.Clear();
  t.suppressZ = false;
  t.rotaryDirectionComputed = false;
  t.restartPending = true;
  trackReady = nullptr;
}

void InstallAxisWordHooks() {
  PostFlowHooks h = GetPostFlowHooks();
  h.AxisValueAt = [](int32_t slot, int32_t state) { return LinearValueAtIfPresent(slot, state).value; };
  // OutputLinearAxis itself, which OutputInterpAxis tells by its address and writes inline.
  h.OutputInterpAxis = &OutputLinearAxis;
  h.OutputInterpRotary = [](int32_t slot, int32_t state, int32_t force) { OutputRotaryAxis(slot, state, force); };
  h.OutputAxisVal = [](int32_t slot, int32_t state, double value, int32_t force, int32_t update) {
    if (!PostInterpolationSet().CheckLinear(slot, state)) return;
    AxisVal v(value, PostInterpolationSet().GetLinear(slot));
    v.provenance.stateID = state;
    OutputAxisWord(v, force, update != 0);
  };
  h.SetLastWrittenAxisValue = [](int32_t slot, double value) {
    if (!PostInterpolationSet().HasLinear(slot)) return;
    RememberAxisOutput(AxisVal(value, PostInterpolationSet().GetLinear(slot)));
  };
  h.MarkAxisForOutput = [](int32_t slot) {
    if (PostInterpolationSet().HasLinear(slot)) TrackOutput(PostInterpolationSet().GetLinear(slot)->name);
  };
  h.SetAxisSignReversed = [](int32_t slot, bool reversed) { SetAxisNegateFlag(slot, reversed); };
  h.AxisTracking = [] { return OutputTrackingOn(); };
  h.OpPostKind = [](const PostOpInstance& op) { return DepthAxisIndex(OpInstID{op.op, op.inst}); };
  h.ArcPlaneMirrored = [] { return ArcReversed(); };
  h.OpPlane = [](const PostOpInstance& op) {
    return op.op == CurGlobalOp().op && op.inst == CurGlobalOp().inst ? GetPlaneForPost() : 1;
  };
  SetPostFlowHooks(h);
}
