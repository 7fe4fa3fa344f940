#pragma once
// The errors the program iterator meets while it replays the flows, one entry per distinct
// problem, and the report lines that any reporter writes for them ("**** " and the message).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/progitr/flow_pos.h"

enum teErrType : int32_t { kErrProgItr = 1, kErrMTK = 2 };

class CErr {
 public:
  virtual ~CErr() = default;
  virtual teErrType type() const = 0;
  // The other error describes the same problem.
  virtual bool same_as(const CErr& o) const = 0;
  virtual CErr* copy() const = 0;
};

enum teProgItrErr : int32_t {
  kPIErrNone = 0,
  kPIErrRPM = 1,
  kPIErrSpinDir = 2,
  kPIErrDeadLock = 3,
  kPIErrSyncConflict = 4,
  kPIErrWrongTool = 5,
  kPIErrBadPosition = 6,
  kPIErrBadOrientation = 7,
  kPIErrLimitsExceeded = 8,
  kPIErrAxisConflict = 9,
  kPIErrUtilOpErr = 10,
  kPIErrBadUtilOp = 11,
  kPIErrFeedRate = 12,
  kPIErrEdgePath = 13,
  kPIErrRotAxisNeeded = 14,
  kPIErrNoAxisSet = 15,
  kPIErrBadTurningPlane = 16,
  kPIErrSwissCollision = 17,
  kPIErrUnsupportedStock = 18,
};

class ProgItrErr : public CErr {
 public:
  teErrType type() const override { return kErrProgItr; }
  bool same_as(const CErr& o) const override;
  virtual teProgItrErr pi_type() const = 0;
};

// The kinds whose one field is an operation number, a flow number or a tool number.
template <teProgItrErr K>
class ProgItrErrOf final : public ProgItrErr {
 public:
  explicit ProgItrErrOf(int32_t v) : value(v) {}
  teProgItrErr pi_type() const override { return K; }
  bool same_as(const CErr& o) const override {
    return ProgItrErr::same_as(o) && static_cast<const ProgItrErrOf&>(o).value == value;
  }
  CErr* copy() const override { return new ProgItrErrOf(*this); }
  int32_t value;  // the operation (16-bit), or the flow or tool number of kinds 15 and 16
};
using ProgItrErr_RPM = ProgItrErrOf<kPIErrRPM>;
using ProgItrErr_WrongTool = ProgItrErrOf<kPIErrWrongTool>;
using ProgItrErr_BadUtilOp = ProgItrErrOf<kPIErrBadUtilOp>;
using ProgItrErr_FeedRate = ProgItrErrOf<kPIErrFeedRate>;
using ProgItrErr_EdgePath = ProgItrErrOf<kPIErrEdgePath>;
using ProgItrErr_RotAxisNeeded = ProgItrErrOf<kPIErrRotAxisNeeded>;
using ProgItrErr_NoAxisSet = ProgItrErrOf<kPIErrNoAxisSet>;
using ProgItrErr_BadTurningPlane = ProgItrErrOf<kPIErrBadTurningPlane>;
using ProgItrErr_SwissCollision = ProgItrErrOf<kPIErrSwissCollision>;
using ProgItrErr_UnsupportedStock = ProgItrErrOf<kPIErrUnsupportedStock>;

class ProgItrErr_SpinDir final : public ProgItrErr {
 public:
  ProgItrErr_SpinDir(int16_t o, int32_t f) : op(o), flow(f) {}
  teProgItrErr pi_type() const override { return kPIErrSpinDir; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new ProgItrErr_SpinDir(*this); }
  int16_t op;
  int32_t flow;  // the flow that drives the work piece's spindle
};

#pragma pack(push, 1)
struct SyncErrInfo {
  int16_t op = 0;
  int32_t slot = 6;  // 0 to 5, 6 none
  uint8_t coupled = 0;
  bool operator==(const SyncErrInfo&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(SyncErrInfo) == 7);

template <teProgItrErr K>
class ProgItrErrSync final : public ProgItrErr {
 public:
  explicit ProgItrErrSync(std::vector<SyncErrInfo> l) : list(std::move(l)) {}
  teProgItrErr pi_type() const override { return K; }
  bool same_as(const CErr& o) const override {
    return ProgItrErr::same_as(o) && static_cast<const ProgItrErrSync&>(o).list == list;
  }
  CErr* copy() const override { return new ProgItrErrSync(*this); }
  std::vector<SyncErrInfo> list;
};
using ProgItrErr_DeadLock = ProgItrErrSync<kPIErrDeadLock>;
using ProgItrErr_SyncConflict = ProgItrErrSync<kPIErrSyncConflict>;

template <teProgItrErr K>
class ProgItrErrNode final : public ProgItrErr {
 public:
  ProgItrErrNode(const MachTree::NodeID& n, int16_t o) : node(n), op(o) {}
  teProgItrErr pi_type() const override { return K; }
  bool same_as(const CErr& o) const override {
    const auto& e = static_cast<const ProgItrErrNode&>(o);
    return ProgItrErr::same_as(o) && e.node == node && e.op == op;
  }
  CErr* copy() const override { return new ProgItrErrNode(*this); }
  MachTree::NodeID node;  // the tool node mounted in the flow's turret group
  int16_t op;
};
using ProgItrErr_BadPosition = ProgItrErrNode<kPIErrBadPosition>;
using ProgItrErr_BadOrientation = ProgItrErrNode<kPIErrBadOrientation>;

// Every limits-exceeded error is the same problem: a list holds one, which collects the axes.
class ProgItrErr_LimitsExceeded final : public ProgItrErr {
 public:
  ProgItrErr_LimitsExceeded() : entries_(std::make_unique<std::vector<std::pair<std::string, FlowPos>>>()) {}
  ProgItrErr_LimitsExceeded(const ProgItrErr_LimitsExceeded& o)
      : ProgItrErr(o), entries_(std::make_unique<std::vector<std::pair<std::string, FlowPos>>>(*o.entries_)) {}
  teProgItrErr pi_type() const override { return kPIErrLimitsExceeded; }
  CErr* copy() const override { return new ProgItrErr_LimitsExceeded(*this); }
  int32_t n_axes() const { return static_cast<int32_t>(entries_->size()); }
  std::string axis(int32_t i) const;  // empty outside the range
  FlowPos flow_pos(int32_t i) const;  // a default record outside the range
  bool has_axis(const std::string& name) const;
  // Appends without a test for duplicates (callers ask has_axis first).
  void add(const std::string& name, const FlowPos& pos) { entries_->emplace_back(name, pos); }

 private:
  std::unique_ptr<std::vector<std::pair<std::string, FlowPos>>> entries_;
};

class ProgItrErr_AxisConflict final : public ProgItrErr {
 public:
  ProgItrErr_AxisConflict(int16_t first, int16_t second)
      : op1(first), op2(second), axes_(std::make_unique<std::vector<std::string>>()) {}
  ProgItrErr_AxisConflict(const ProgItrErr_AxisConflict& o)
      : ProgItrErr(o), op1(o.op1), op2(o.op2), axes_(std::make_unique<std::vector<std::string>>(*o.axes_)) {}
  teProgItrErr pi_type() const override { return kPIErrAxisConflict; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new ProgItrErr_AxisConflict(*this); }
  int32_t n_axes() const { return static_cast<int32_t>(axes_->size()); }
  std::string axis(int32_t i) const;  // empty outside the range
  // Appends the name unless it is listed; true when it appended.
  bool add_axis(const std::string& name);
  int16_t op1, op2;

 private:
  std::unique_ptr<std::vector<std::string>> axes_;
};

class ProgItrErr_UtilOpErr final : public ProgItrErr {
 public:
  ProgItrErr_UtilOpErr(int16_t o, std::string m) : op(o), message(std::move(m)) {}
  teProgItrErr pi_type() const override { return kPIErrUtilOpErr; }
  bool same_as(const CErr& o) const override;
  CErr* copy() const override { return new ProgItrErr_UtilOpErr(*this); }
  int16_t op;
  std::string message;
};

// One entry per distinct problem, in order of first occurrence. Copies share the entries.
class CErrList {
 public:
  int32_t count() const { return static_cast<int32_t>(list_.size()); }
  // The entry at i; outside [0, count) one shared "no error" record whose pi_type is 0.
  const CErr& operator[](int32_t i) const;
  CErr& operator[](int32_t i);
  // Index of the first entry describing the same problem, or -1.
  int32_t find(const CErr& e) const;
  // The index of the same problem when listed; else a copy is appended and its index returned.
  int32_t add(const CErr& e);
  void clear() { list_.clear(); }

 private:
  std::vector<std::shared_ptr<CErr>> list_;
};

// ---- Report texts ----

// "TG <a>, <b>" for a turret group, "Tool <a>, <b>" for a tool, else "A node".
std::string NodeIDToString(const MachTree::NodeID& id);
std::string OpNumToString(int16_t op);  // "Operation n"
std::string FlowPosToString(const FlowPos& pos);
// A tapping operation whose tool is a mill tool that does not tap.
bool TapOpWithoutTapTool(int16_t op);

// The machine facts the orientation message depends on.
struct ErrReportMachine {
  int32_t wpCount = 1;
  bool singleTableWP = false;  // one work piece, a table, and no rotary axis on the machine
  int32_t flowCount = 1;
};
ErrReportMachine CurrentErrReportMachine();

// The report lines of one error, each "**** " and the message (no end of line); none for a
// kind that writes nothing.
std::vector<std::string> ErrorReportLines(const CErr& e, const ErrReportMachine& m);
std::vector<std::string> ErrorReportLines(const CErr& e);
