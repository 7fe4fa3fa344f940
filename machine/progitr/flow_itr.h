#pragma once
// Flow iterators: the operation instances one machine flow runs, one after another, and the
// makers that create them. The choice of maker decides what is replayed: every operation, the
// selected ones, one operation, the instances of an installed scheme, the expanded operations
// of a posting run, or a list a plug-in supplies through a callback.
#include "document/op_expanded.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "pathdata/steppers/mach_tree.h"

class ProgItr;

// An operation instance: identity, optional placement, coordinate system and client data.
struct OpInst {
  OpInstID id;
  uint8_t has_placement = 0;
  trMatrix placement{};
  int32_t cs = 0;
  uint8_t has_data = 0;
  void* data = nullptr;
  // An explicit level for the link into this instance (in the frame of the side that uses it).
  uint8_t has_link_level = 0;
  double link_level = 0;

  // Fills the record. The placement counts only for an operation (number above 0) and a matrix
  // that moves something (class not 0). A coordinate system 0 takes the operation's own
  // (`OpInstDefaultCS`). The data pointer is kept only with the data flag; answers the data flag.
  static bool set(OpInst& out, const OpInstID& id, bool hasPlacement, const trMatrix& placement, int32_t cs,
                  bool hasData, void* data);
};
// The coordinate system an instance of operation op stands in when it names none: the work
// fixture offset of the operation's coordinate system when that is above 0, else the coordinate
// system's number; 0 without an operation (number 0 or below).
int32_t OpInstDefaultCS(int16_t op);
bool operator<(const OpInstID& a, const OpInstID& b);
// Inline: the replays compare the instance they stand on at every step.
inline bool operator==(const OpInstID& a, const OpInstID& b) { return a.op == b.op && a.inst == b.inst; }
// The plain instance of operation o: instance 1, no placement, its own coordinate system.
OpInst OpInstOf(int16_t o);

class FlowItr {
 public:
  virtual ~FlowItr() = default;
  // Starts again at the flow's first operation instance.
  virtual void init(int32_t flow, ProgItr* itr) = 0;
  virtual bool done() const = 0;
  virtual void operator++() = 0;
  // The current instance; operation 0 when done.
  virtual void get_op(OpInst& out) const = 0;
  virtual FlowItr* clone() const = 0;
  // The program iterator was copied.
  virtual void reseat(ProgItr*) {}
};

class FlowItrMaker {
 public:
  virtual ~FlowItrMaker() = default;
  virtual FlowItr* make(ProgItr* itr, int32_t flow) = 0;
};

// The flow's next operation after o that qualifies to run: status 2, the flow's own, a lathe
// utility operation or one with a stored toolpath, and valid; 0 when none (numbers to 16,000).
int16_t NextFlowOp(int32_t flow, int16_t after);
// The same test for one operation, in this order: above 0, status 2, the flow's own, a lathe
// utility operation or one with a stored toolpath, valid.
bool IsFlowOp(int16_t op, int32_t flow);
// An operation that may run at all (the same test without the flow).
bool OpQualifies(int16_t op);
bool OpIsSelected(int16_t op);

class AllOpItr final : public FlowItr {
 public:
  explicit AllOpItr(int32_t flow) : flow_(int16_t(flow)) {}
  void init(int32_t, ProgItr*) override { cur_ = NextFlowOp(flow_, 0); }
  bool done() const override { return cur_ == 0; }
  void operator++() override {
    if (cur_ != 0) cur_ = NextFlowOp(flow_, cur_);
  }
  void get_op(OpInst& out) const override { out = OpInstOf(cur_); }
  FlowItr* clone() const override { return new AllOpItr(*this); }

 private:
  int16_t flow_;
  int16_t cur_ = 0;
};

class OneOpItr final : public FlowItr {
 public:
  explicit OneOpItr(int16_t op) : op_(op) {}
  void init(int32_t, ProgItr*) override { done_ = op_ <= 0; }
  bool done() const override { return done_; }
  void operator++() override { done_ = true; }
  void get_op(OpInst& out) const override { out = OpInstOf(done_ ? 0 : op_); }
  FlowItr* clone() const override { return new OneOpItr(*this); }

 private:
  int16_t op_;
  bool done_ = false;
};

class OpInstanceItr final : public FlowItr {
 public:
  explicit OpInstanceItr(std::vector<OpInst> list) : list_(std::move(list)) {}
  void init(int32_t, ProgItr*) override { index_ = 0; }
  bool done() const override { return index_ >= int32_t(list_.size()); }
  void operator++() override { ++index_; }
  void get_op(OpInst& out) const override;
  FlowItr* clone() const override { return new OpInstanceItr(*this); }

 private:
  std::vector<OpInst> list_;
  int32_t index_ = 0;
};

// Only the selected operations of an inner iterator.
class SelOpItr final : public FlowItr {
 public:
  explicit SelOpItr(FlowItr* inner) : inner_(inner) {}
  void init(int32_t flow, ProgItr* itr) override;
  bool done() const override { return inner_->done(); }
  void operator++() override;
  void get_op(OpInst& out) const override { inner_->get_op(out); }
  // A clone starts again at the first selected operation.
  FlowItr* clone() const override;

 private:
  void skip();
  std::unique_ptr<FlowItr> inner_;
  int32_t flow_ = 0;
};

// Operation instances a client of the program supplies: callback(iterator, flow, init flag,
// instance in/out).
using FlowItrCallback = void (*)(ProgItr* itr, int32_t flow, int32_t init, OpInst& op);
class OpInstCallBackFlowItr final : public FlowItr {
 public:
  OpInstCallBackFlowItr(FlowItrCallback cb, ProgItr* itr, int32_t flow);
  void init(int32_t, ProgItr*) override;
  bool done() const override { return cur_.id.op <= 0; }
  void operator++() override;
  void get_op(OpInst& out) const override { out = cur_; }
  FlowItr* clone() const override { return new OpInstCallBackFlowItr(*this); }
  void reseat(ProgItr* itr) override { itr_ = itr; }

 private:
  FlowItrCallback cb_;
  ProgItr* itr_;
  int32_t flow_;
  OpInst cur_;
};

// ---- Operation order from a plug-in ----
// The record a plug-in's flow callback reads and writes in place, laid out as plug-ins see it
// (little-endian, natural alignment, 64-bit pointers). It lives inside the flow iterator, so the
// plug-in finds on every call what it wrote the call before.
struct CallBackFlowRecord {
  int32_t op;           // +0: 0 or less (signed): the flow has no further operation; the low 16
                        //     bits are the operation number used
  int32_t instance;     // +4
  int32_t use_matrix;   // +8: non-zero: the matrix places the instance
  int32_t reserved0;    // +12: not read
  double matrix[12];    // +16: a trMatrix's 12 doubles, row by row; read only with use_matrix
  int32_t has_data;     // +112: non-zero: data is handed on
  int32_t reserved1;    // +116: not read
  void* data;           // +120: read only with has_data
};
static_assert(sizeof(CallBackFlowRecord) == 128);
static_assert(offsetof(CallBackFlowRecord, instance) == 4 && offsetof(CallBackFlowRecord, use_matrix) == 8 &&
              offsetof(CallBackFlowRecord, matrix) == 16 && offsetof(CallBackFlowRecord, has_data) == 112 &&
              offsetof(CallBackFlowRecord, data) == 120);
static_assert(std::is_standard_layout_v<CallBackFlowRecord> && std::is_trivially_copyable_v<CallBackFlowRecord>);

// A plug-in's flow callback: (program-iterator handle as the interface gave it to the plug-in,
// flow, 1 on the flow's first call and 0 after, the flow's record). Its result is not read.
using FlowItrCallBack = void (*)(void* handle, int32_t flow, int32_t first, CallBackFlowRecord* record);

// The record into an operation instance is the plug-in interface's own conversion (its records
// live above this layer); the interface installs it at start-up. Without it an instance of no
// operation comes out.
using CallBackFlowRecordApplier = void (*)(const CallBackFlowRecord& record, OpInst& out);
void SetCallBackFlowRecordApplier(CallBackFlowRecordApplier apply);
CallBackFlowRecordApplier GetCallBackFlowRecordApplier();

// The operations of one flow in the order a plug-in's callback gives them. Construction presets
// the record (op 0, instance 1, no matrix, no data) and makes the first call, so a new iterator
// already holds the first answer; it is done for good once op is 0 or less.
class CCallBackFlowItr final : public FlowItr {
 public:
  CCallBackFlowItr(FlowItrCallBack cb, ProgItr* itr, int32_t flow);
  // Calls the callback as a first call, with the record as it stands.
  void init(int32_t, ProgItr*) override;
  bool done() const override { return record_.op <= 0; }
  // Nothing once done: a finished flow is not asked again.
  void operator++() override;
  void get_op(OpInst& out) const override;
  // The same callback, handle, flow and record; the copy makes no call.
  FlowItr* clone() const override { return new CCallBackFlowItr(*this); }
  // A copied program iterator hands its own handle, which the later calls then receive.
  void reseat(ProgItr* itr) override { handle_ = itr; }
  const CallBackFlowRecord& record() const { return record_; }

 private:
  FlowItrCallBack cb_;
  void* handle_;
  int32_t flow_;
  CallBackFlowRecord record_;
};

// The expanded operation list of a posting run: operation numbers, each marked valid by the
// drill expansion.
struct ExpOp {
  int16_t op = 0;
  bool valid = true;
};
std::vector<ExpOp>& ExpandedOps();
// The postable list: every operation of the part for itself, valid. The expanded-operation set
// (document/op_expanded.h, CreateExpOps and KillExpOps) builds and clears it.
void BuildExpandedOpList();
void ClearExpandedOpList();

class CDrillExpItr final : public FlowItr {
 public:
  explicit CDrillExpItr(int32_t flow) : flow_(int16_t(flow)) {}
  void init(int32_t, ProgItr*) override;
  bool done() const override { return done_; }
  void operator++() override;
  void get_op(OpInst& out) const override;
  FlowItr* clone() const override { return new CDrillExpItr(*this); }

 private:
  int16_t next_entry(int16_t after) const;
  int16_t flow_;
  int16_t index_ = -1;
  bool done_ = true;
};

// The posting run's excluded operations, by operation number: emptied when a run loads its
// definition, replaced as a whole by the pre-load. Every PostOpItr consults it at each step.
std::set<int16_t>& PostSkippedOps();
// Posting only the selected operations: the posting layer installs the source of the setting;
// without one the answer is false.
bool PostSelectedOps();
void SetPostSelectedOpsSource(bool (*source)());

// The operations a posting run walks in a flow: those of the inner iterator that are neither
// excluded nor, when only the selected operations are posted, unselected.
class PostOpItr final : public FlowItr {
 public:
  // The inner iterator lists the installed operation-instance scheme's instances of the flow,
  // else the flow's expanded drill operations. Call init before walking.
  explicit PostOpItr(int32_t flow);
  // Takes ownership of inner. Both forms read the selected-only setting when they are made.
  explicit PostOpItr(FlowItr* inner);
  void init(int32_t flow, ProgItr* itr) override;
  bool done() const override { return inner_->done(); }
  void operator++() override;
  void get_op(OpInst& out) const override { inner_->get_op(out); }
  FlowItr* clone() const override { return new PostOpItr(inner_->clone()); }
  bool selected_only() const { return selected_only_; }

 private:
  bool skipped() const;
  std::unique_ptr<FlowItr> inner_;
  bool selected_only_;
};

class AllOpItrMaker final : public FlowItrMaker {
 public:
  FlowItr* make(ProgItr* itr, int32_t flow) override;
};
class SelOpItrMaker final : public FlowItrMaker {
 public:
  explicit SelOpItrMaker(std::shared_ptr<FlowItrMaker> inner) : inner_(std::move(inner)) {}
  FlowItr* make(ProgItr* itr, int32_t flow) override;

 private:
  std::shared_ptr<FlowItrMaker> inner_;
};
class OneOpItrMaker final : public FlowItrMaker {
 public:
  explicit OneOpItrMaker(int16_t op) : op_(op) {}
  FlowItr* make(ProgItr* itr, int32_t flow) override;

 private:
  int16_t op_;
};
// The instances the installed operation-instance scheme lists for the flow; null without a
// scheme (the caller tests OpInstanceSchemeInstalled first).
class OpInstanceItrMaker final : public FlowItrMaker {
 public:
  FlowItr* make(ProgItr* itr, int32_t flow) override;
};
class CDrillExpItrMaker final : public FlowItrMaker {
 public:
  FlowItr* make(ProgItr* itr, int32_t flow) override;
};
class OpInstCallBackFlowItrMaker final : public FlowItrMaker {
 public:
  explicit OpInstCallBackFlowItrMaker(FlowItrCallback cb) : cb_(cb) {}
  FlowItr* make(ProgItr* itr, int32_t flow) override;

 private:
  FlowItrCallback cb_;
};
// Flow iterators around a plug-in's callback; it owns nothing of the plug-in's, and the callback
// must stay loaded while any iterator made from it can be advanced.
class CCallBackFlowItrMaker final : public FlowItrMaker {
 public:
  explicit CCallBackFlowItrMaker(FlowItrCallBack cb) : cb_(cb) {}
  // A first call of the callback in the construction that throws passes on, the iterator freed.
  FlowItr* make(ProgItr* itr, int32_t flow) override;

 private:
  FlowItrCallBack cb_;
};
class PostOpItrMaker final : public FlowItrMaker {
 public:
  FlowItr* make(ProgItr* itr, int32_t flow) override;
};

// The process-wide operation-instance scheme: (flow, first flag, instance in/out) -> more. One
// store: an identity text and a callable.
using OpInstanceSchemeFn = bool (*)(int32_t flow, bool first, OpInst& out);
using OpInstanceSchemeCallable = std::function<bool(int32_t flow, bool first, OpInst& inst)>;
// Replaces whatever is installed (null clears).
void SetOpInstanceScheme(OpInstanceSchemeFn fn, const std::string& name);
bool OpInstanceSchemeInstalled();
const std::string& OpInstanceSchemeName();
// A second scheme is refused while one is installed: false, and the first identity and callable
// stay. An empty callable installs nothing.
bool InstallOpInstanceScheme(const std::string& identity, OpInstanceSchemeCallable callable);
void ClearOpInstanceScheme();
const std::string& GetOpInstanceSchemeIdentity();
bool IsOpInstanceSchemeInstalled();

// The rotary axes that are not tool-change axes.
struct ForRealsRotAxis final : MachTree::AxisFilter {
  bool match(const MachTree::AxisNode& axis) const override;
  std::unique_ptr<MachTree::AxisFilter> clone() const override;
};
