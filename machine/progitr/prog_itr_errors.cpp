// Program iterator errors and their report lines.
#include "machine/progitr/prog_itr_errors.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "tools/keys/tool_info.h"

// Decides when two errors are the same problem, keeps a list with one entry per problem, and turns
// an error into report lines. CErrList::add goes through find, which asks each listed entry's
// same_as. The overrides in this file run the base test first: it matches type and pi_type, and
// only then is the static_cast to the concrete kind valid. ErrorReportLines casts on pi_type
// alone, so a pi_type value must belong to exactly one class.
bool ProgItrErr::same_as(const CErr& o) const {
  if (o.type() != type()) return false;
  const auto* p = dynamic_cast<const ProgItrErr*>(&o);
  return p && p->pi_type() == pi_type();
}

bool ProgItrErr_SpinDir::same_as(const CErr& o) const {
  if (!ProgItrErr::same_as(o)) return false;
  const auto& e = static_cast<const ProgItrErr_SpinDir&>(o);
  return e.op == op && e.flow == flow;
}

// The axis names don't count, but the order of the operations does: a conflict of 3 and 7 differs
// from one of 7 and 3.
bool ProgItrErr_AxisConflict::same_as(const CErr& o) const {
  if (!ProgItrErr::same_as(o)) return false;
  const auto& e = static_cast<const ProgItrErr_AxisConflict&>(o);
  return e.op1 == op1 && e.op2 == op2;
}

// The text is part of the identity, so one operation can have several entries with different
// messages.
bool ProgItrErr_UtilOpErr::same_as(const CErr& o) const {
  if (!ProgItrErr::same_as(o)) return false;
  const auto& e = static_cast<const ProgItrErr_UtilOpErr&>(o);
  return e.op == op && e.message == message;
}

// The range test runs on the signed index, before the cast to size_t would turn -1 into a huge
// one.
std::string ProgItrErr_LimitsExceeded::axis(int32_t i) const {
  return i >= 0 && i < n_axes() ? (*entries_)[size_t(i)].first : std::string();
}
FlowPos ProgItrErr_LimitsExceeded::flow_pos(int32_t i) const {
  return i >= 0 && i < n_axes() ? (*entries_)[size_t(i)].second : FlowPos{};
}
bool ProgItrErr_LimitsExceeded::has_axis(const std::string& name) const {
  for (const auto& e : *entries_) {
    if (e.first == name) return true;
  }
  return false;
}

std::string ProgItrErr_AxisConflict::axis(int32_t i) const {
  return i >= 0 && i < n_axes() ? (*axes_)[size_t(i)] : std::string();
}
// The order of adding matters, since the report line names only the first axis.
bool ProgItrErr_AxisConflict::add_axis(const std::string& name) {
  for (const auto& a : *axes_) {
    if (a == name) return false;
  }
  axes_->push_back(name);
  return true;
}

namespace {

// The record an index outside the list reads: it is no error (pi_type 0) and writes no line.
class NoErr final : public ProgItrErr {
 public:
  teProgItrErr pi_type() const override { return kPIErrNone; }
  CErr* copy() const override { return new NoErr(*this); }
};

// Both index operators return this one object. Callers must look at pi_type before casting an
// entry to a concrete kind.
NoErr& NoError() {
  static NoErr none;
  return none;
}

}  // namespace

const CErr& CErrList::operator[](int32_t i) const {
  if (i < 0 || i >= count()) return NoError();
  return *list_[size_t(i)];
}

// Changes made through this reference also show in copies of the list, because they share the
// entries.
CErr& CErrList::operator[](int32_t i) {
  if (i < 0 || i >= count()) return NoError();
  return *list_[size_t(i)];
}

int32_t CErrList::find(const CErr& e) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->same_as(e)) return int32_t(i);
  }
  return -1;
}

// The caller keeps e; the list owns the copy. For a listed problem nothing is merged: adding a
// second conflict of operations 3 and 7 returns the first one's index, and axes held only by the
// new error must be added to the listed entry.
int32_t CErrList::add(const CErr& e) {
  const int32_t at = find(e);
  if (at >= 0) return at;
  list_.emplace_back(e.copy());
  return count() - 1;
}

// ---- Report texts ----

std::string NodeIDToString(const MachTree::NodeID& id) {
  const std::string val = MachTree::ToString<int>(id.val.a) + ", " + MachTree::ToString<int>(id.val.b);
  if (id.type == MachTree::NodeID::TurretGroup) return "TG " + val;
  if (id.type == MachTree::NodeID::Tool) return "Tool " + val;
  return "A node";
}

std::string OpNumToString(int16_t op) { return "Operation " + std::to_string(op); }

// The wording follows FeatState; only state 2, a link, looks at NextOp. With operations 4 and 7 it
// gives "between Operation 4 and Operation 7".
std::string FlowPosToString(const FlowPos& pos) {
  const std::string cur = OpNumToString(pos.CurOp.op);
  switch (pos.FeatState) {
    case 1:
      return "after " + cur;
    case 3:
      return "before " + cur;
    case 2: {
      const bool same = pos.CurOp.op == pos.NextOp.op && pos.CurOp.inst == pos.NextOp.inst;
      // This test comes first, so a link from 0 to 5 reads "before Operation 5", while one from 5
      // to 0 falls to the next test and reads "after Operation 5". Two instances of one operation
      // are not the same and read as "between".
      if (pos.CurOp.op <= 0 || same) return "before " + OpNumToString(pos.NextOp.op);
      if (pos.NextOp.op <= 0) return "after " + cur;
      return "between " + cur + " and " + OpNumToString(pos.NextOp.op);
    }
    default:
      return "during " + cur;
  }
}

// An operation without a tool, or with a tool type other than 0, gives false, so its feed rate
// error keeps the general text.
bool TapOpWithoutTapTool(int16_t op) {
  if (!IsTapOp(op)) return false;
  const int32_t tool = GetOpTool(op);
  if (tool <= 0 || GetToolType(tool) != 0) return false;
  const int32_t kind = GetMTlType(tool);
  return kind != 10 && kind != 17;
}

// Reads the global machine definition at the time of the call, so the same error can give
// different lines after the machine changes.
ErrReportMachine CurrentErrReportMachine() {
  ErrReportMachine m;
  m.wpCount = GetWPMaxID(the_machine_def);
  m.singleTableWP = m.wpCount == 1 && IsTableWP(1) && !HasRotaryAxis(the_machine_def);
  m.flowCount = the_machine_def.flows();
  return m;
}

std::vector<std::string> ErrorReportLines(const CErr& e) { return ErrorReportLines(e, CurrentErrReportMachine()); }

std::vector<std::string> ErrorReportLines(const CErr& e, const ErrReportMachine& m) {
  std::vector<std::string> lines;
  const auto* pe = dynamic_cast<const ProgItrErr*>(&e);
  if (!pe) return lines;
  auto line = [&](const std::string& text) { lines.push_back("**** " + text); };
  // Serves the kinds that keep their operation in a field of their own class. A further kind that
  // uses it needs a case here, or its line would read "Op #0".
  auto opOf = [&]() -> int32_t {
    switch (pe->pi_type()) {
      case kPIErrSpinDir:
        return static_cast<const ProgItrErr_SpinDir&>(e).op;
      case kPIErrBadPosition:
        return static_cast<const ProgItrErr_BadPosition&>(e).op;
      case kPIErrBadOrientation:
        return static_cast<const ProgItrErr_BadOrientation&>(e).op;
      case kPIErrUtilOpErr:
        return static_cast<const ProgItrErr_UtilOpErr&>(e).op;
      case kPIErrAxisConflict:
        return static_cast<const ProgItrErr_AxisConflict&>(e).op1;
      default:
        break;
    }
    return 0;
  };
  const std::string q = "\"";
  switch (pe->pi_type()) {
    case kPIErrRPM:
      line("RPM not set for Op #" + std::to_string(static_cast<const ProgItrErr_RPM&>(e).value));
      break;
    case kPIErrSpinDir:
      line("Spindle direction incorrect in Op #" + std::to_string(opOf()));
      break;
    // The sync list takes part in same_as but not in the text, so two deadlocks with different
    // lists are two entries with equal lines.
    case kPIErrDeadLock:
      line("Deadlock encountered");
      break;
    case kPIErrSyncConflict:
      line("QSX has defined conflicting syncs");
      break;
    case kPIErrWrongTool:
      line("Incorrect tool loaded for Op #" + std::to_string(static_cast<const ProgItrErr_WrongTool&>(e).value));
      break;
    case kPIErrBadPosition:
      line(NodeIDToString(static_cast<const ProgItrErr_BadPosition&>(e).node) +
           " can't get to the required position in Op #" + std::to_string(opOf()) + ". Check axis availability.");
      break;
    case kPIErrBadOrientation:
      // The error stays listed but writes nothing, so an empty result doesn't mean that there was
      // no error.
      if (m.singleTableWP) break;
      if (m.flowCount == 1) {
        line("This machine can't rotate to orientations for Op #" + std::to_string(opOf()));
      } else {
        line("Unknown rotation error in Op #" + std::to_string(opOf()) + ". Check axis availability, or dual milling.");
      }
      break;
    // The one kind that can write several lines, one per axis; without axes it writes none.
    case kPIErrLimitsExceeded: {
      const auto& le = static_cast<const ProgItrErr_LimitsExceeded&>(e);
      for (int32_t i = 0; i < le.n_axes(); ++i) {
        line("The axis " + q + le.axis(i) + q + " exceeds limits " + FlowPosToString(le.flow_pos(i)));
      }
      break;
    }
    // Only the first axis is named. With no axis added, axis(0) returns an empty string and the
    // line ends in a pair of quotes.
    case kPIErrAxisConflict: {
      const auto& ac = static_cast<const ProgItrErr_AxisConflict&>(e);
      line("Operations " + std::to_string(ac.op1) + " and " + std::to_string(ac.op2) +
           " are simultaneously trying to set " + q + ac.axis(0) + q);
      break;
    }
    case kPIErrUtilOpErr:
      line("Operation " + std::to_string(opOf()) + ": " + static_cast<const ProgItrErr_UtilOpErr&>(e).message);
      break;
    case kPIErrBadUtilOp:
      line("The QSX created a bad path for operation " +
           std::to_string(static_cast<const ProgItrErr_BadUtilOp&>(e).value));
      break;
    case kPIErrFeedRate: {
      const int32_t op = static_cast<const ProgItrErr_FeedRate&>(e).value;
      // The parentheses keep the choice of text apart from the appended number, as + binds tighter
      // than ?:.
      line((TapOpWithoutTapTool(static_cast<int16_t>(op)) ? "Invalid tool for tapping in Op #"
                                                           : "Feed rate not set in Op #") +
           std::to_string(op));
      break;
    }
    case kPIErrEdgePath:
      line("Edge Path generation failed and CRC has been disabled for Op #" +
           std::to_string(static_cast<const ProgItrErr_EdgePath&>(e).value));
      break;
    case kPIErrRotAxisNeeded:
      line("No rotary axis available for Rotary Mill Op #" +
           std::to_string(static_cast<const ProgItrErr_RotAxisNeeded&>(e).value));
      break;
    case kPIErrNoAxisSet:
      line("Neither the MTK nor the QSX specified an axis set for flow " +
           std::to_string(static_cast<const ProgItrErr_NoAxisSet&>(e).value));
      break;
    case kPIErrBadTurningPlane:
      line("An invalid turning plane has been defined by the tool block assigned to tool " +
           std::to_string(static_cast<const ProgItrErr_BadTurningPlane&>(e).value));
      break;
    case kPIErrSwissCollision:
      line("Sliding head-stock hit back of guide bushing in Op #" +
           std::to_string(static_cast<const ProgItrErr_SwissCollision&>(e).value));
      break;
    case kPIErrUnsupportedStock:
      line("Bar stock fell out of guide bushing in Op #" +
           std::to_string(static_cast<const ProgItrErr_UnsupportedStock&>(e).value));
      break;
    // Of the named kinds only kPIErrNone ends here; a new enumerator without a case would silently
    // write no line.
    default:
      break;
  }
  return lines;
}
