/*
 * Reads and writes single fields of an operation's info record by running one shared get or set
 * over the table row that belongs to a field number. An exported call loads a context with a copy
 * of the record, finds the row and hands both on; the row's tests are checked, the value's place
 * is resolved, its range is tested and its stored width converted. A row can bring its own
 * function for the place or for the whole transfer. Shared writes change only the copy until
 * SetOpInfo stores it, so a refused value leaves the operation as it was.
 */
#include "plugins/api/opinfo/field_engine.h"

#include <cmath>

#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"

namespace opinfo {

namespace {

// A new value this close to the stored one leaves the skip-rule fields alone.
constexpr double kSameValueTol = 0.00005;

// The flag widths turn any nonzero value into 1: a stored byte 4 reads 1 as Flag8 but 4 as U8.
template <class V>
V ReadAt(const Ctx& c, W w, int32_t off) {
  switch (w) {
    case W::F64: return V(c.f64(off));
    case W::I32: return V(c.i32(off));
    case W::I16: return V(c.i16(off));
    case W::U16: return V(c.info.get(OpInfoField<uint16_t>{off}));
    case W::U8: return V(c.u8(off));
    case W::Flag8: return V(c.u8(off) != 0 ? 1 : 0);
    case W::Flag32: return V(c.i32(off) != 0 ? 1 : 0);
  }
  return V(0);
}

template <class V>
void WriteAt(Ctx& c, W w, int32_t off, V v) {
  switch (w) {
    case W::F64: c.info.set(OpInfoField<double>{off}, double(v)); return;
    case W::I32: c.info.set(OpInfoField<int32_t>{off}, int32_t(v)); return;
    // Narrow widths go through int32_t, so a fraction is cut toward zero before the low bits are
    // kept: 70000.7 written as U16 becomes 70000 and then 4464.
    case W::I16: c.info.set(OpInfoField<int16_t>{off}, int16_t(int32_t(v))); return;
    case W::U16: c.info.set(OpInfoField<uint16_t>{off}, uint16_t(int32_t(v))); return;
    case W::U8: c.info.bytes[off] = uint8_t(int32_t(v)); return;
    case W::Flag8: c.info.bytes[off] = v != V(0) ? 1 : 0; return;
    case W::Flag32: c.info.set(OpInfoField<int32_t>{off}, v != V(0) ? 1 : 0); return;
  }
}

template <class V>
bool InRange(const Row<V>& r, V v) {
  return v >= V(r.lo) && v <= V(r.hi);
}
// Setting has bounds of its own, slo to shi, both included, so a row can read a wider range than
// it accepts.
template <class V>
bool InSetRange(const Row<V>& r, V v) {
  return v >= V(r.slo) && v <= V(r.shi);
}

template <class V>
int32_t RunGet(Ctx& c, const Row<V>& r, V* out) {
  // The first test that fails gives the code, so the order of a row's tests matters.
  for (uint8_t i = 0; i < r.ngt; ++i)
    if (!Passes(c, r.gt[i])) return r.gt[i].code;
  if (r.gfn) return r.gfn(c, out);
  Place p;
  const int32_t rc = ResolvePlace(c, r.gp, r.pfn, false, p);
  if (rc == kAnswerZero) {
    out[0] = V(0);
    return 0;
  }
  if (rc != 0) return rc;
  V values[3] = {V(0), V(0), V(0)};
  for (int i = 0; i < p.n; ++i) values[i] = ReadAt<V>(c, p.w, AbsOffset(c, p, i));
  // Only the first value is tested, and before anything is copied out.
  if (r.ranged && !InRange(r, values[0])) return r.gcode;
  for (int i = 0; i < p.n; ++i) out[i] = values[i];
  return 0;
}

// Same and SameCodes reuse the getter's tests and differ only in what a failure returns: -1 or the
// test's own code. Own runs the separate setter tests.
template <class V>
int32_t RunSetTests(const Ctx& c, const Row<V>& r) {
  switch (r.sk) {
    case S::Same:
    case S::SameCodes:
      for (uint8_t i = 0; i < r.ngt; ++i)
        if (!Passes(c, r.gt[i])) return r.sk == S::Same ? -1 : r.gt[i].code;
      return 0;
    case S::Own:
      for (uint8_t i = 0; i < r.nst; ++i)
        if (!Passes(c, r.st[i])) return r.st[i].code;
      return 0;
    case S::NoTest:
      return 0;
    case S::ReadOnly:
      return -1;
  }
  return -1;
}

template <class V>
int32_t RunSet(Ctx& c, const Row<V>& r, const V* in) {
  if (r.sk == S::ReadOnly) return -1;
  if (const int32_t rc = RunSetTests(c, r); rc != 0) return rc;
  if (r.sfn) {
    const int32_t rc = r.sfn(c, in);
    if (rc < 0) return rc;
    // kWritten says the row's function has already stored the record; storing c.info again could
    // undo that.
    if (rc != kWritten) SetOpInfo(c.op, c.info);
    return 0;
  }
  Place p;
  const int32_t rc = ResolvePlace(c, r.sp.n ? r.sp : r.gp, r.pfn, true, p);
  // There is no place to write to, which counts as success.
  if (rc == kAnswerZero) {
    SetOpInfo(c.op, c.info);
    return 0;
  }
  if (rc != 0) return rc;
  // Without a code of its own, an out-of-range value is dropped and the call still returns 0.
  if (r.setRanged && !InSetRange(r, in[0])) {
    if (r.scode != 0) return r.scode;
    SetOpInfo(c.op, c.info);
    return 0;
  }
  // With 1.0 stored, 1.00004 ends here unstored. Only the first value is compared.
  if (r.skip && std::fabs(double(in[0]) - double(ReadAt<V>(c, p.w, AbsOffset(c, p, 0)))) <= kSameValueTol)
    return 0;
  for (int i = 0; i < p.n; ++i) WriteAt<V>(c, p.w, AbsOffset(c, p, i), in[i]);
  SetOpInfo(c.op, c.info);
  return 0;
}

template <class V>
const Row<V>* FindIn(std::span<const Row<V>> rows, int32_t field) {
  for (const Row<V>& r : rows)
    if (r.field == field) return &r;
  return nullptr;
}

}  // namespace

bool Passes(const Ctx& c, const Test& t) {
  switch (t.t) {
    case T::MtIs: return c.mt() == t.val;
    case T::MtNot: return c.mt() != t.val;
    // val is a bit mask over kinds 0 to 7. A kind outside that range fails KindIn and passes
    // KindNotIn.
    case T::KindIn: return c.kind() >= 0 && c.kind() < 8 && (t.val & K(c.kind())) != 0;
    case T::KindNotIn: return !(c.kind() >= 0 && c.kind() < 8 && (t.val & K(c.kind())) != 0);
    case T::I32Eq: return c.i32(t.off) == t.val;
    case T::I32Ne: return c.i32(t.off) != t.val;
    case T::U8Set: return c.u8(t.off) != 0;
    case T::U8Clear: return c.u8(t.off) == 0;
    case T::SpecialDrill: return c.mill() && c.kind() == kMDrill && IsOpInfoDrillSpecial(c.info);
  }
  return false;
}

int32_t ResolvePlace(const Ctx& c, const Place& rowPlace, PlaceFn pfn, bool setter, Place& out) {
  // A place function replaces the row's place entirely.
  if (pfn) return pfn(c, setter, out);
  out = rowPlace;
  return out.n ? 0 : -1;
}

int32_t AbsOffset(const Ctx& c, const Place& p, int i) {
  switch (p.base) {
    case Base::Record: return p.off[i];
    case Base::SubRecord: return c.subRecord() + p.off[i];
    case Base::ModeBlock: return c.modeBlock() + p.off[i];
  }
  return p.off[i];
}

int32_t WidthOf(W w) {
  switch (w) {
    case W::F64: return 8;
    case W::I32:
    case W::Flag32: return 4;
    case W::I16:
    case W::U16: return 2;
    case W::U8:
    case W::Flag8: return 1;
  }
  return 0;
}

int16_t VisibleInfoOp(int32_t op) {
  // Only the low 16 bits count, taken as signed: 0xFFFF becomes -1 and is refused.
  const int16_t n = int16_t(uint16_t(uint32_t(op) & 0xFFFFu));
  if (n < 1 || n > kMaxOps) return 0;
  const int32_t status = GetOpStatus(n);
  if (status == 0) return 0;
  if (ApiOnlyCompleteOps() && status != 2) return 0;
  return n;
}

bool LoadInfoCtx(int32_t op, Ctx& c) {
  c.op = VisibleInfoOp(op);
  if (c.op == 0) return false;
  GetOpInfo(&c.info, c.op);
  c.tool = GetOpTool(c.op);
  c.inch = PartUnitsInches();
  return true;
}

const RowD* FindNumberRow(int32_t field) { return FindIn(NumberRows(), field); }
const RowI* FindIntegerRow(int32_t field) { return FindIn(IntegerRows(), field); }

}  // namespace opinfo

// ---- The exports ----

int32_t qv_GetOpInfoD(int32_t op, int32_t field, double* out) {
  // An unknown operation or field thus reads as 0; qv_GetOpInfoI makes no such first write.
  out[0] = 0.0;
  opinfo::Ctx c;
  if (!opinfo::LoadInfoCtx(op, c)) return -1;
  const opinfo::RowD* r = opinfo::FindNumberRow(field);
  return r ? opinfo::RunGet(c, *r, out) : -1;
}

int32_t qv_SetOpInfoD(int32_t op, int32_t field, const double* in) {
  opinfo::Ctx c;
  if (!opinfo::LoadInfoCtx(op, c)) return -1;
  const opinfo::RowD* r = opinfo::FindNumberRow(field);
  return r ? opinfo::RunSet(c, *r, in) : -1;
}

int32_t qv_GetOpInfoI(int32_t op, int32_t field, int32_t* out) {
  opinfo::Ctx c;
  if (!opinfo::LoadInfoCtx(op, c)) return -1;
  const opinfo::RowI* r = opinfo::FindIntegerRow(field);
  return r ? opinfo::RunGet(c, *r, out) : -1;
}

int32_t qv_SetOpInfoI(int32_t op, int32_t field, const int32_t* in) {
  opinfo::Ctx c;
  if (!opinfo::LoadInfoCtx(op, c)) return -1;
  const opinfo::RowI* r = opinfo::FindIntegerRow(field);
  return r ? opinfo::RunSet(c, *r, in) : -1;
}
