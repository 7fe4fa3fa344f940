// Every number and integer field walked over every record kind: a field reads where its row
// says, writes only there and reads back what was written; a refusal leaves the record as it
// was; every field applies to some record and every tested field refuses some record.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "document/op_info.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "plugins/api/opinfo/field_engine.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"

namespace opinfotest {
namespace {

using opinfo::Place;
using opinfo::W;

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

// The fields of the operation record's head: their own tests set them.
const std::set<int32_t> kHeadFields = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 101, 205, 206, 207};

// The test's own reading and writing of a place's values.
template <class V>
V ReadPlace(const trOpInfo& info, W w, int32_t at) {
  switch (w) {
    case W::F64: return V(info.get(OpInfoField<double>{at}));
    case W::I32: return V(info.get(OpInfoField<int32_t>{at}));
    case W::I16: return V(info.get(OpInfoField<int16_t>{at}));
    case W::U16: return V(info.get(OpInfoField<uint16_t>{at}));
    case W::U8: return V(info.bytes[at]);
    case W::Flag8: return V(info.bytes[at] != 0);
    case W::Flag32: return V(info.get(OpInfoField<int32_t>{at}) != 0);
  }
  return V(0);
}
template <class V>
void WritePlace(trOpInfo& info, W w, int32_t at, V v) {
  switch (w) {
    case W::F64: info.set(OpInfoField<double>{at}, double(v)); return;
    case W::I32: info.set(OpInfoField<int32_t>{at}, int32_t(v)); return;
    case W::I16: info.set(OpInfoField<int16_t>{at}, int16_t(v)); return;
    case W::U16: info.set(OpInfoField<uint16_t>{at}, uint16_t(v)); return;
    case W::U8: info.bytes[at] = uint8_t(int32_t(v)); return;
    case W::Flag8: info.bytes[at] = v != V(0); return;
    case W::Flag32: info.set(OpInfoField<int32_t>{at}, v != V(0) ? 1 : 0); return;
  }
}

// A value the setter takes for the row that differs from the stored one: inside its range, not
// zero where the range allows.
template <class V>
V NewValue(const opinfo::Row<V>& r, V current) {
  const V candidates[] = {V(std::is_same_v<V, double> ? 1.25 : 1), V(2), V(0), V(3)};
  for (V v : candidates) {
    if (v == current) continue;
    if (r.setRanged && (v < V(r.slo) || v > V(r.shi))) continue;
    return v;
  }
  return candidates[0];
}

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
  Place sp;
  const bool placed = opinfo::ResolvePlace(c, r.sp.n ? r.sp : r.gp, r.pfn, true, sp) == 0;
  const V current = placed && sp.n ? ReadPlace<V>(before, sp.w, opinfo::AbsOffset(c, sp, 0)) : V(0);
  const V value = NewValue(r, current);
  if (r.sk == opinfo::S::ReadOnly) {
    V in[3] = {value, value, value};
    if (set(op, r.field, in) != -1) w.faults << where.str() << "a read-only field took a value\n";
    if (!OpInfoTest::Diff(before, OpInfoTest::Record(op)).empty()) w.faults << where.str() << "read-only set changed the record\n";
    return;
  }

  // The setter: a refusal changes nothing; a success stores the value at its place and nothing
  // else (the record read back as the program reads every record), and the getter reads what
  // the record then holds.
  V in[3] = {value, value, value};
  const int32_t src = set(op, r.field, in);
  const trOpInfo after = OpInfoTest::Record(op);
  const std::vector<int32_t> diff = OpInfoTest::Diff(before, after);
  if (src != 0) {
    if (!diff.empty()) w.faults << where.str() << "refused set (" << src << ") changed byte " << diff[0] << "\n";
  } else if (Simple(r, true) && placed) {
    trOpInfo want = before;
    for (int i = 0; i < sp.n; ++i) WritePlace<V>(want, sp.w, opinfo::AbsOffset(c, sp, i), in[i]);
    NormalizeOpInfo(want, GetOpTool(op), MachineHasRotaryAxis());
    const std::vector<int32_t> off = OpInfoTest::Diff(want, after);
    if (!off.empty()) w.faults << where.str() << "set left byte " << off[0] << " other than the place says\n";
    if (diff.empty() && !OpInfoTest::Diff(before, want).empty() && !r.skip) w.faults << where.str() << "set stored nothing\n";
    V back[4] = {V(0), V(0), V(0), V(0)};
    if (Simple(r, false) && gpc == 0 && get(op, r.field, back) == 0) {
      const V expected = ReadPlace<V>(want, gp.w, opinfo::AbsOffset(c, gp, 0));
      if (back[0] != expected) w.faults << where.str() << "read back " << back[0] << " for " << expected << "\n";
    }
  }
  SetOpInfo(op, before);
}

// Inch and millimetre parts alike.
class FieldWalkTest : public OpInfoTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    OpInfoTest::SetUp();
    SetPartUnits(GetParam());
  }
  void TearDown() override {
    SetPartUnits(true);
    OpInfoTest::TearDown();
  }
};

TEST_P(FieldWalkTest, EveryNumberFieldReadsWritesAndRefusesInItsPlace) {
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

TEST_P(FieldWalkTest, EveryIntegerFieldReadsWritesAndRefusesInItsPlace) {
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

TEST(FieldTables, NoNumberIsBothANumberAndAnIntegerFieldAndEachIsListedOnce) {
  std::set<int32_t> numbers, integers;
  for (const opinfo::RowD& r : opinfo::NumberRows()) EXPECT_TRUE(numbers.insert(r.field).second) << r.field;
  for (const opinfo::RowI& r : opinfo::IntegerRows()) EXPECT_TRUE(integers.insert(r.field).second) << r.field;
  for (int32_t f : numbers) EXPECT_FALSE(integers.count(f)) << f;
  for (int32_t f : numbers) EXPECT_TRUE(f >= 12 && f <= 505) << f;
  for (int32_t f : integers) EXPECT_TRUE(f >= 1 && f <= 515) << f;
}

INSTANTIATE_TEST_SUITE_P(Units, FieldWalkTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Inch" : "Millimetre"; });

}  // namespace
}  // namespace opinfotest
