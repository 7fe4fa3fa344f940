// Every number and integer field walked over every record kind: a field reads where its row
// says, writes only there and reads back what was written; a refusal leaves the record as it
// was; every field applies to some record and every tested field refuses some record.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "plugins/api/opinfo/field_engine.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"

namespace opinfotest {
namespace {

using opinfo::Place;

// The record bytes a place covers in this record (empty for rows that compute).
std::set<int32_t> Span(const opinfo::Ctx& c, const Place& p) {
  std::set<int32_t> bytes;
  for (int i = 0; i < p.n; ++i) {
    const int32_t at = opinfo::AbsOffset(c, p, i);
    for (int32_t b = 0; b < opinfo::WidthOf(p.w); ++b) bytes.insert(at + b);
  }
  return bytes;
}

template <class V>
bool Simple(const opinfo::Row<V>& r, bool setter) {
  return setter ? r.sfn == nullptr : r.gfn == nullptr;
}

// A value a setter takes for the row: inside its range, not zero where the range allows.
template <class V>
V NewValue(const opinfo::Row<V>& r) {
  if (r.setRanged) return V(std::max<int32_t>(r.slo, std::min<int32_t>(1, r.shi)));
  return std::is_same_v<V, double> ? V(1.25) : V(1);
}

const std::set<int32_t> kHeadFields = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 101, 205, 206, 207};

struct Walk {
  std::set<int32_t> applied, refused;
  std::ostringstream faults;
};

template <class V, class Get, class Set>
void WalkRow(const opinfo::Row<V>& r, int16_t op, Get get, Set set, Walk& w) {
  const trOpInfo before = OpInfoTest::Record(op);
  std::ostringstream where;
  where << "field " << r.field << " op " << op << " (" << OpCases()[size_t(op - 1)].name << "): ";

  // The getter: never more values than the row names, the record untouched.
  V out[4] = {V(-77), V(-77), V(-77), V(-77)};
  const int32_t rc = get(op, r.field, out);
  if (OpInfoTest::Diff(before, OpInfoTest::Record(op)).size() != 0) w.faults << where.str() << "getter changed the record\n";
  opinfo::Ctx c;
  c.op = op;
  c.info = before;
  Place gp;
  const int32_t gpc = opinfo::ResolvePlace(c, r.gp, r.pfn, false, gp);
  const int n = gpc == 0 && gp.n ? gp.n : 1;
  if (out[n] != V(-77)) w.faults << where.str() << "getter wrote past its " << n << " values\n";
  if (rc == 0) w.applied.insert(r.field);
  if (rc < 0) w.refused.insert(r.field);

  // The head fields change the operation, not its record; their own tests set them.
  if (std::is_same_v<V, int32_t> && kHeadFields.count(r.field)) return;
  if (r.sk == opinfo::S::ReadOnly) {
    V in[3] = {NewValue(r), NewValue(r), NewValue(r)};
    if (set(op, r.field, in) != -1) w.faults << where.str() << "a read-only field took a value\n";
    if (!OpInfoTest::Diff(before, OpInfoTest::Record(op)).empty()) w.faults << where.str() << "read-only set changed the record\n";
    return;
  }

  // The setter: a refusal changes nothing; a success changes only the bytes of its place and
  // reads back.
  V in[3] = {NewValue(r), NewValue(r), NewValue(r)};
  const int32_t src = set(op, r.field, in);
  const trOpInfo after = OpInfoTest::Record(op);
  const std::vector<int32_t> diff = OpInfoTest::Diff(before, after);
  if (src != 0) {
    if (!diff.empty()) w.faults << where.str() << "refused set (" << src << ") changed byte " << diff[0] << "\n";
  } else if (Simple(r, true)) {
    Place sp;
    if (opinfo::ResolvePlace(c, r.sp.n ? r.sp : r.gp, r.pfn, true, sp) == 0) {
      const std::set<int32_t> span = Span(c, sp);
      for (int32_t b : diff)
        if (!span.count(b)) {
          w.faults << where.str() << "set wrote byte " << b << " outside its place\n";
          break;
        }
      if (diff.empty() && !r.skip) w.faults << where.str() << "set stored nothing\n";
      V back[4] = {V(0), V(0), V(0), V(0)};
      if (Simple(r, false) && get(op, r.field, back) == 0 && back[0] != in[0])
        w.faults << where.str() << "read back " << back[0] << " for " << in[0] << "\n";
    }
  }
  SetOpInfo(op, before);
}

class FieldWalkTest : public OpInfoTest {};

TEST_F(FieldWalkTest, EveryNumberFieldReadsWritesAndRefusesInItsPlace) {
  Walk w;
  for (const opinfo::RowD& r : opinfo::NumberRows())
    for (int16_t op = 1; op <= OpCount(); ++op) WalkRow(r, op, qv_GetOpInfoD, qv_SetOpInfoD, w);
  EXPECT_EQ(w.faults.str(), "");
  for (const opinfo::RowD& r : opinfo::NumberRows()) {
    // Cycle times need a program replay, the work-piece clearance Z and part-zero Z a drill in
    // a machine: the rows are checked by their own tests.
    if (r.field == 25 || r.field == 26) continue;
    EXPECT_TRUE(w.applied.count(r.field)) << "field " << r.field << " applies to no record";
    if (r.ngt > 0) EXPECT_TRUE(w.refused.count(r.field)) << "field " << r.field << " refuses no record";
  }
}

TEST_F(FieldWalkTest, EveryIntegerFieldReadsWritesAndRefusesInItsPlace) {
  Walk w;
  for (const opinfo::RowI& r : opinfo::IntegerRows())
    for (int16_t op = 1; op <= OpCount(); ++op) WalkRow(r, op, qv_GetOpInfoI, qv_SetOpInfoI, w);
  EXPECT_EQ(w.faults.str(), "");
  for (const opinfo::RowI& r : opinfo::IntegerRows()) {
    // No lathe utility operation carries a command yet: the utility command reads for none.
    if (r.field == 382) continue;
    EXPECT_TRUE(w.applied.count(r.field)) << "field " << r.field << " applies to no record";
    if (r.ngt > 0) EXPECT_TRUE(w.refused.count(r.field)) << "field " << r.field << " refuses no record";
  }
}

TEST_F(FieldWalkTest, NoNumberIsBothANumberAndAnIntegerFieldAndEachIsListedOnce) {
  std::set<int32_t> numbers, integers;
  for (const opinfo::RowD& r : opinfo::NumberRows()) EXPECT_TRUE(numbers.insert(r.field).second) << r.field;
  for (const opinfo::RowI& r : opinfo::IntegerRows()) EXPECT_TRUE(integers.insert(r.field).second) << r.field;
  for (int32_t f : numbers) EXPECT_FALSE(integers.count(f)) << f;
  for (int32_t f : numbers) EXPECT_TRUE(f >= 12 && f <= 505) << f;
  for (int32_t f : integers) EXPECT_TRUE(f >= 1 && f <= 515) << f;
}

}  // namespace
}  // namespace opinfotest
