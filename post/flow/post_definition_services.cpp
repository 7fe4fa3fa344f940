/*
 * Answers the running post program's lookups against the active post definition and the run's
 * records. Table queries pick a row by its key and then parse that row's text, so an index outside
 * the data ends up as the value 0. Spindle and tool-change entries are picked by a 1-based work
 * piece or turret group number. Writing a plug-in line and reading the sequence number both depend
 * on the flag behind InCustomOpPostHandler, which must be on while the handler runs.
 */
#include "post/flow/post_definition_services.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "document/op_queries.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/line_end.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/output/post_output.h"
#include "post/run/post_callbacks.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/run/post_op_records.h"

namespace PE = Korvanex::PostEngine;

namespace {

const PE::Table* FindTable(int32_t table) {
  const auto& def = PE::PostFormPtr();
  if (!def) return nullptr;
  const auto it = def->tables.find(table);
  return it == def->tables.end() ? nullptr : &it->second;
}

// The data rows of a table: the header's count, no more than the rows there are.
int32_t RowCount(const PE::Table& t) {
  if (t.table.empty()) return 0;
  // The count is cut to 16 bits and clamped: a header of 5 over four data rows gives 4, and a
  // negative header gives 0, so callers can index rows 1 to the result directly.
  const int32_t n = static_cast<int16_t>(t.table[0].speed);
  return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(t.table.size()) - 1));
}

double RowValue(const PE::Table& t, int32_t row) {
  // Rows 0 and N + 1, the lookups' "no row" results, are caught here; text that does not start
  // with a number also gives 0.
  if (row < 1 || row > RowCount(t)) return 0.0;
  return std::strtod(t.table[size_t(row)].code.c_str(), nullptr);
}

template <typename List>
const auto* Entry(const List& list, int32_t n) {
  if (list.empty()) return static_cast<const typename List::value_type*>(nullptr);
  // A number outside the list falls back to the first entry: with two entries, 2 picks the second,
  // while 0 and 3 pick the first. Null means an empty list.
  return &list[n >= 1 && size_t(n) <= list.size() ? size_t(n - 1) : 0];
}

OpInstID AddressedOp() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }

}  // namespace

int32_t GearRangeIndex(double x, int32_t table) {
  const PE::Table* t = FindTable(table);
  if (!t) return 0;
  const int32_t n = RowCount(*t);
  // Rows are tried in table order and the test is strict: with keys 500 and 2000, x = 500 gives
  // row 2 and x = 2000 gives 3. Keys must ascend for the first hit to be the smallest range.
  for (int32_t row = 1; row <= n; ++row)
    if (static_cast<int16_t>(t->table[size_t(row)].speed) > x) return row;
  return n + 1;
}

double GearRangeValue(double x, int32_t table) {
  const PE::Table* t = FindTable(table);
  return t ? RowValue(*t, GearRangeIndex(x, table)) : 0.0;
}

int32_t TableNearestIndex(double x, int32_t table) {
  const PE::Table* t = FindTable(table);
  if (!t || !std::isfinite(x)) return 0;
  // Truncation can decide the row: with keys 10 and 14, 12.9 becomes 12, both keys are 2 away, and
  // the strict comparison below keeps row 1.
  const double a = std::trunc(x);
  int32_t best = 0;
  double nearest = 32767.0;
  for (int32_t row = 1; row <= RowCount(*t); ++row) {
    const double d = std::fabs(a - t->table[size_t(row)].speed);
    if (d < nearest) {
      nearest = d;
      best = row;
    }
  }
  return best;
}

double TableNearestValue(double x, int32_t table) {
  const PE::Table* t = FindTable(table);
  return t ? RowValue(*t, TableNearestIndex(x, table)) : 0.0;
}

std::string GetSpindleOrToolChangeLabel(int32_t kind, bool lathe) {
  const auto& def = PE::PostFormPtr();
  if (!def) return {};
  if (kind == 6) {
    const auto* s = lathe ? Entry(def->latheSpindles, GetPostOpWP(AddressedOp()))
                          : Entry(def->millSpindles, GetPostOpTG());
    return s ? s->label : std::string();
  }
  if (kind == 7) {
    const auto* c = Entry(def->toolChanges, GetPostOpTG());
    return c ? c->toolLabel : std::string();
  }
  return {};
}

void OutputSpindleCommand(int32_t kind, int32_t turretGroup, int32_t workPiece, bool lathe) {
  const auto& def = PE::PostFormPtr();
  if (!def) return;
  const auto* s = lathe ? Entry(def->latheSpindles, workPiece) : Entry(def->millSpindles, turretGroup);
  if (!s) return;
  switch (kind) {
    case 0: AddCommand(s->off); break;
    case 2: AddCommand(s->forward); break;
    case 3: AddCommand(s->reverse); break;
    default: break;
  }
}

bool SupportsExtendedMarkers() {
  const auto& def = PE::PostFormPtr();
  return def && def->formInfo.supportExtendedMarkers;
}

bool IsParkAxisType3(int32_t workPiece, int32_t turretGroup, int32_t axis) {
  int32_t mode = 0;
  if (GetParkAxisMode(workPiece, turretGroup, axis, mode)) return mode == 3;
  // With no mode found the answer is true, except that a work piece that spins the part has it for
  // axis 1 alone.
  return !(WPSpinsPart(workPiece) && axis != 1);
}

bool IsParkAxisType1(int32_t workPiece, int32_t turretGroup, int32_t axis) {
  int32_t mode = 0;
  return GetParkAxisMode(workPiece, turretGroup, axis, mode) && mode == 1;
}

bool IsOpParkAxisType1(const OpInstID& op, int32_t axis) {
  const int32_t wp = GetPostOpRecord(op).workpiece;
  return IsParkAxisType1(wp, GetOpToolTG(op.op), axis);
}

int32_t GetCSOutputNumber(int16_t cs) {
  const CSRec* r = GetCSRec(cs);
  return r && r->wfo > 0 ? r->wfo : cs;
}

bool& InCustomOpPostHandler() {
  static bool inside = false;
  return inside;
}

int32_t OutputPluginPostLine(const char* text, bool numbered) {
  if (!InCustomOpPostHandler() || !text) return -1;
  // The plug-ins that follow the output see the line before it is written.
  PostLineEvent line{text, numbered ? 1 : 0};
  CallPostCallBacks(kPostEvOutputLine, &line, false);
  // An unnumbered line empties the sequence text, so no earlier number is left there when C_EOL
  // ends the line.
  if (numbered) NextSequenceNumber();
  else LineEnd().sequenceText.clear();
  PostFiles().lineBuffer = text;
  C_EOL(true);
  return 0;
}

int32_t GetPostSeqNumber() {
  if (!InCustomOpPostHandler()) return -1;
  return static_cast<int32_t>(SequenceCounter(SequenceLevel()));
}

char* GetFlowOutputFileName(int32_t flow, char* buffer) {
  if (!buffer) return buffer;
  buffer[0] = 0;
  if (!PostSettings || flow < 0) return buffer;
  const auto& files = PostSettings->OutputFiles;
  const auto it = files.find(flow + 1);
  if (it == files.end()) return buffer;
  const std::string& name = it->second.FullName;
  // A cut path would name another file: a name beyond the buffer's 255 characters gives none.
  if (name.size() > 255) return buffer;
  // The extra byte is the terminator; 255 characters and it fill the 256-byte buffer exactly.
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return buffer;
}
