// Flow iterators and their makers.
#include "machine/progitr/flow_itr.h"

#include "document/op_expanded.h"
#include "document/op_queries.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"

namespace {

// Inclusive: OpQualifies accepts 16000 and NextFlowOp tries it last before it answers 0.
constexpr int16_t kMaxOpNumber = 16000;

struct Scheme {
  OpInstanceSchemeCallable fn;
  std::string name;
};
// The scheme is built on first use, so code that runs during static initialisation can already
// install one.
Scheme& TheScheme() {
  static Scheme s;
  return s;
}

CallBackFlowRecordApplier gRecordApplier = nullptr;

}  // namespace

// Orders by operation first and by instance only within one operation: (3, 9) comes before (4, 1).
bool operator<(const OpInstID& a, const OpInstID& b) {
  return a.op != b.op ? a.op < b.op : a.inst < b.inst;
}

bool OpInst::set(OpInst& out, const OpInstID& id, bool hasPlacement, const trMatrix& placement, int32_t cs,
                 bool hasData, void* data) {
  out.id = id;
  // An unclassified (identity) matrix places nothing, and an instance of no operation has no place.
  out.has_placement = hasPlacement && id.op > 0 && placement.cls != 0 ? 1 : 0;
  // Stored even when the flag above came out 0, so a reader must test has_placement before it uses
  // the matrix.
  out.placement = placement;
  out.cs = cs != 0 ? cs : OpInstDefaultCS(id.op);
  out.has_data = hasData ? 1 : 0;
  out.data = hasData ? data : nullptr;
  // Cleared so that a record filled a second time does not keep the link level of its previous
  // instance.
  out.has_link_level = 0;
  out.link_level = 0;
  return hasData;
}

// For example, coordinate system 7 with work fixture offset 2 gives 2; with an offset of 0 or
// below it gives 7.
int32_t OpInstDefaultCS(int16_t op) {
  if (op <= 0) return 0;
  const int16_t cs = pathops::GetOpCS(op);
  const int32_t wfo = GetCSWFO(cs);
  return wfo > 0 ? wfo : cs;
}

// Passing coordinate system 0 makes set look up the operation's own. With o = 0 the result is
// operation 0 in coordinate system 0, which the iterators hand out once they are done.
OpInst OpInstOf(int16_t o) {
  OpInst inst;
  trMatrix id;
  GetIdentityMatrix(id);
  OpInst::set(inst, OpInstID{o, 1}, false, id, 0, false, nullptr);
  return inst;
}

bool OpQualifies(int16_t op) {
  if (op < 1 || op > kMaxOpNumber || GetOpStatus(op) != 2) return false;
  // A lathe utility operation may run without a toolpath, so only the others are tested for one. A
  // negative index means there is no path, and must be ruled out before the lookup.
  if (!IsLUtilityOp(op)) {
    const int32_t index = OpSlotPathIndex(0, GetOpDataIndex(op));
    if (index < 0 || !StoredPathExists(0, int16_t(index))) return false;
  }
  return ValidOp(op);
}

// Status and flow are tested before OpQualifies, so its path lookup is spent only on operations of
// this flow.
bool IsFlowOp(int16_t op, int32_t flow) {
  if (op <= 0 || GetOpStatus(op) != 2 || GetOpFlow(op) != flow) return false;
  return OpQualifies(op);
}

int16_t NextFlowOp(int32_t flow, int16_t after) {
  // A negative start counts as 0, so the search begins at 1. The counter is 32 bits wide, so
  // adding 1 cannot overflow even for the largest int16_t.
  for (int32_t n = std::max<int32_t>(after, 0) + 1; n <= kMaxOpNumber; ++n) {
    const auto op = static_cast<int16_t>(n);
    if (IsFlowOp(op, flow)) return op;
  }
  return 0;
}

bool OpIsSelected(int16_t op) { return IsOpTileSelected(op); }

void OpInstanceItr::get_op(OpInst& out) const {
  out = done() ? OpInstOf(0) : list_[size_t(index_)];
}

// ---- SelOpItr ----

void SelOpItr::skip() {
  // Stays put when the current instance is already selected, so operator++ has to step the inner
  // iterator before calling this. It ends on a selected instance or with the inner iterator done.
  OpInst cur;
  while (!inner_->done()) {
    inner_->get_op(cur);
    if (OpIsSelected(cur.id.op)) break;
    ++*inner_;
  }
}

void SelOpItr::init(int32_t flow, ProgItr* itr) {
  // Kept for clone, which has to start its copy on the same flow.
  flow_ = flow;
  inner_->init(flow, itr);
  skip();
}

void SelOpItr::operator++() {
  if (inner_->done()) return;
  ++*inner_;
  skip();
}

FlowItr* SelOpItr::clone() const {
  auto* c = new SelOpItr(inner_->clone());
  // The init rewinds the copied inner iterator. It passes no program iterator, so an inner init
  // must cope with null.
  c->init(flow_, nullptr);
  return c;
}

// ---- OpInstCallBackFlowItr ----

OpInstCallBackFlowItr::OpInstCallBackFlowItr(FlowItrCallback cb, ProgItr* itr, int32_t flow)
    : cb_(cb), itr_(itr), flow_(flow), cur_(OpInstOf(0)) {
  // Makes the first call of the callback, so the iterator stands on its first instance as soon as
  // it is constructed.
  init(flow, itr);
}

void OpInstCallBackFlowItr::init(int32_t, ProgItr*) {
  if (cb_) cb_(itr_, flow_, 1, cur_);
}

// The callback receives the instance it gave last in cur_ and overwrites it; it ends the flow by
// leaving an operation number of 0 or below. Without a callback cur_ keeps operation 0, so the
// iterator is done from the start.
void OpInstCallBackFlowItr::operator++() {
  if (!done() && cb_) cb_(itr_, flow_, 0, cur_);
}

// ---- CCallBackFlowItr ----

void SetCallBackFlowRecordApplier(CallBackFlowRecordApplier apply) { gRecordApplier = apply; }
CallBackFlowRecordApplier GetCallBackFlowRecordApplier() { return gRecordApplier; }

CCallBackFlowItr::CCallBackFlowItr(FlowItrCallBack cb, ProgItr* itr, int32_t flow)
    : cb_(cb), handle_(itr), flow_(flow), record_{} {
  // Op 0, no matrix, no data. The matrix and the pointer are read only under their flags; they
  // start cleared rather than with whatever the memory held.
  record_.instance = 1;
  init(flow, itr);
}

void CCallBackFlowItr::init(int32_t, ProgItr*) {
  if (cb_) cb_(handle_, flow_, 1, &record_);
}

void CCallBackFlowItr::operator++() {
  if (!done() && cb_) cb_(handle_, flow_, 0, &record_);
}

// The applier is looked up on each call, so one installed later also serves iterators that already
// exist.
void CCallBackFlowItr::get_op(OpInst& out) const {
  if (gRecordApplier)
    gRecordApplier(record_, out);
  else
    out = OpInstOf(0);
}

// ---- Expanded operations ----

std::vector<ExpOp>& ExpandedOps() {
  static std::vector<ExpOp> list;
  return list;
}

void BuildExpandedOpList() {
  auto& list = ExpandedOps();
  // Emptied first, so that building twice does not list an operation twice.
  list.clear();
  constexpr int16_t kLast = static_cast<int16_t>(kMaxOpNumber);
  for (int16_t n = NextOpWithStatus(0, kLast); n > 0; n = NextOpWithStatus(n, kLast)) list.push_back({n, true});
}

void ClearExpandedOpList() { ExpandedOps().clear(); }

namespace {
// The document's expanded-operation set builds and clears this list; it is registered as soon
// as the flow iterators are linked in, so every posting run finds it.
const bool kExpandedListRegistered = [] {
  // Starts from the hooks already set and replaces just these two, so the others survive.
  ExpandedOpHooks hooks = GetExpandedOpHooks();
  hooks.buildPostableList = &BuildExpandedOpList;
  hooks.clearPostableList = &ClearExpandedOpList;
  SetExpandedOpHooks(hooks);
  return true;
}();
}  // namespace

// Finds the first usable entry behind position after, or -1; after = -1 starts at entry 0. The
// selected-only setting is read afresh for each entry, whereas PostOpItr fixes it at construction.
int16_t CDrillExpItr::next_entry(int16_t after) const {
  const auto& list = ExpandedOps();
  for (size_t j = size_t(std::max<int32_t>(after + 1, 0)); j < list.size(); ++j) {
    const ExpOp& e = list[j];
    if (GetOpFlow(e.op) != flow_ || !e.valid) continue;
    if (PostSelectedOps() && !OpIsSelected(e.op)) continue;
    return static_cast<int16_t>(j);
  }
  return -1;
}

void CDrillExpItr::init(int32_t, ProgItr*) {
  index_ = next_entry(-1);
  done_ = index_ < 0;
}

// At the end index_ stays on the last entry and done_ alone marks the end; only init clears it
// again.
void CDrillExpItr::operator++() {
  const int16_t next = next_entry(index_);
  if (next >= 0) {
    index_ = next;
  } else {
    done_ = true;
  }
}

// The bounds test matters because the shared list can be cleared or rebuilt while an iterator
// still holds its index; operation 0 comes out then.
void CDrillExpItr::get_op(OpInst& out) const {
  out = OpInstOf(done_ || index_ < 0 || size_t(index_) >= ExpandedOps().size() ? 0 : ExpandedOps()[size_t(index_)].op);
}

// ---- PostOpItr ----

std::set<int16_t>& PostSkippedOps() {
  static std::set<int16_t> ops;
  return ops;
}

namespace {
bool (*g_selectedOpsSource)() = nullptr;
}  // namespace

bool PostSelectedOps() { return g_selectedOpsSource ? g_selectedOpsSource() : false; }
void SetPostSelectedOpsSource(bool (*source)()) { g_selectedOpsSource = source; }

// An installed scheme takes precedence. If it lists nothing for the flow, its iterator is empty
// but not null, so the expanded list does not step in.
static FlowItr* PostFlowInner(int32_t flow) {
  if (OpInstanceSchemeInstalled()) {
    if (FlowItr* i = OpInstanceItrMaker().make(nullptr, flow)) return i;
  }
  return new CDrillExpItr(flow);
}

PostOpItr::PostOpItr(int32_t flow) : inner_(PostFlowInner(flow)), selected_only_(PostSelectedOps()) {}
PostOpItr::PostOpItr(FlowItr* inner) : inner_(inner), selected_only_(PostSelectedOps()) {}

bool PostOpItr::skipped() const {
  // Answering false at the end is what stops the skipping loops in init and operator++.
  if (inner_->done()) return false;
  OpInst cur;
  inner_->get_op(cur);
  return (selected_only_ && !OpIsSelected(cur.id.op)) || PostSkippedOps().count(cur.id.op) != 0;
}

void PostOpItr::init(int32_t flow, ProgItr* itr) {
  inner_->init(flow, itr);
  while (skipped()) ++*inner_;
}

void PostOpItr::operator++() {
  ++*inner_;
  while (skipped()) ++*inner_;
}

// ---- Makers ----

FlowItr* AllOpItrMaker::make(ProgItr* itr, int32_t flow) {
  auto* i = new AllOpItr(flow);
  i->init(flow, itr);
  return i;
}

FlowItr* SelOpItrMaker::make(ProgItr* itr, int32_t flow) {
  // The inner maker must return an iterator, since init uses it at once. That init restarts the
  // inner one, so an inner iterator around a callback makes its first call again.
  auto* i = new SelOpItr(inner_->make(itr, flow));
  i->init(flow, itr);
  return i;
}

FlowItr* OneOpItrMaker::make(ProgItr* itr, int32_t flow) {
  // An operation that does not run in this flow becomes operation 0, which init marks done. The
  // caller thus gets an empty iterator, not null.
  const bool ok = op_ > 0 && IsFlowOp(op_, flow);
  auto* i = new OneOpItr(ok ? op_ : int16_t(0));
  i->init(flow, itr);
  return i;
}

FlowItr* OpInstanceItrMaker::make(ProgItr*, int32_t flow) {
  const Scheme& s = TheScheme();
  if (!s.fn) return nullptr;
  // A copy: a scheme may clear itself while it lists its instances.
  const OpInstanceSchemeCallable fn = s.fn;
  std::vector<OpInst> list;
  OpInst inst = OpInstOf(0);
  // The scheme is asked until it answers false, and the instance of that last call is dropped:
  // true, true, false lists two. Since inst is reused, each call sees what the previous one left
  // in it.
  for (bool first = true; fn(flow, first, inst); first = false) list.push_back(inst);
  return new OpInstanceItr(std::move(list));
}

FlowItr* CDrillExpItrMaker::make(ProgItr* itr, int32_t flow) {
  auto* i = new CDrillExpItr(flow);
  i->init(flow, itr);
  return i;
}

FlowItr* OpInstCallBackFlowItrMaker::make(ProgItr* itr, int32_t flow) {
  // No init here: the constructor has already made the first call, and another would ask for the
  // first instance twice.
  return new OpInstCallBackFlowItr(cb_, itr, flow);
}

// A throwing construction releases its memory itself (new's own clean-up) before the exception
// reaches the caller.
FlowItr* CCallBackFlowItrMaker::make(ProgItr* itr, int32_t flow) { return new CCallBackFlowItr(cb_, itr, flow); }

void SelectOneOpMaker(ProgItrSettings& settings, int16_t op) {
  settings.Maker = std::make_shared<OneOpItrMaker>(op);
  settings.StartMode = 2;
}

FlowItr* PostOpItrMaker::make(ProgItr* itr, int32_t flow) {
  auto* i = new PostOpItr(flow);
  // Needed because a new PostOpItr has not yet skipped any excluded operations at the front.
  i->init(flow, itr);
  return i;
}

void SetOpInstanceScheme(OpInstanceSchemeFn fn, const std::string& name) {
  TheScheme().fn = fn ? OpInstanceSchemeCallable(fn) : OpInstanceSchemeCallable();
  TheScheme().name = fn ? name : std::string();
}
bool OpInstanceSchemeInstalled() { return static_cast<bool>(TheScheme().fn); }
// Refers to the live text, which changes when a scheme is set or cleared; copy it to keep it.
const std::string& OpInstanceSchemeName() { return TheScheme().name; }

bool InstallOpInstanceScheme(const std::string& identity, OpInstanceSchemeCallable callable) {
  Scheme& s = TheScheme();
  if (s.fn || !callable) return false;
  s.name = identity;
  s.fn = std::move(callable);
  return true;
}
void ClearOpInstanceScheme() {
  TheScheme().name.clear();
  // Destroys the stored callable and what it captured; a listing in progress carries on with the
  // copy its maker took.
  TheScheme().fn = nullptr;
}
const std::string& GetOpInstanceSchemeIdentity() { return TheScheme().name; }
bool IsOpInstanceSchemeInstalled() { return OpInstanceSchemeInstalled(); }

bool ForRealsRotAxis::match(const MachTree::AxisNode& axis) const {
  return axis.axis_type() == MachTree::AxisNode::Rotary && !axis.turret;
}
// The filter has no state, so a fresh one is a full copy.
std::unique_ptr<MachTree::AxisFilter> ForRealsRotAxis::clone() const { return std::make_unique<ForRealsRotAxis>(); }
