#pragma once
// The field engine of the operation-information functions: each number and integer field of an
// operation is one row of a table (what it applies to, where it is kept and how it is read and
// written), run by one getter and one setter per value type. The rows are data so that a test
// can walk every field; the few fields that compute are functions their rows name. The exports
// that run them (qv_GetOpInfoD, qv_SetOpInfoD, qv_GetOpInfoI, qv_SetOpInfoI) are declared in
// plugins/api/qv_plugin.h.
#include <cstdint>
#include <span>

#include "document/op_info.h"

namespace opinfo {

// Operation kinds by machine type, as the record's kind word holds them.
enum MillKind : int32_t { kMDrill = 0, kMContour = 1, kMPocket = 2, kMThread = 3, kMSurface = 4 };
enum LatheKind : int32_t { kLContour = 0, kLRough = 1, kLThread = 2, kLDrill = 3, kLUtility = 4 };
constexpr uint8_t K(int32_t a) { return uint8_t(1u << a); }
constexpr uint8_t K(int32_t a, int32_t b) { return uint8_t(K(a) | K(b)); }

// The operation one call works on: its number, a copy of its record and its tool.
struct Ctx {
  int16_t op = 0;
  trOpInfo info{};
  uint16_t tool = 0;
  bool inch = true;
  int32_t mt() const { return info.machineType(); }
  int32_t kind() const { return info.kind(); }
  bool mill() const { return mt() == 0; }
  bool lathe() const { return mt() == 1; }
  bool is(int32_t machineType, uint8_t kinds) const {
    return mt() == machineType && kind() >= 0 && kind() < 8 && (kinds & K(kind())) != 0;
  }
  int32_t i32(int32_t off) const { return info.get(OpInfoField<int32_t>{off}); }
  int16_t i16(int32_t off) const { return info.get(OpInfoField<int16_t>{off}); }
  uint8_t u8(int32_t off) const { return info.bytes[off]; }
  double f64(int32_t off) const { return info.get(OpInfoField<double>{off}); }
  void setF64(int32_t off, double v) { info.set(OpInfoField<double>{off}, v); }
  // The 2,617-byte binding block and the 22-byte mode block move with kind 4.
  int32_t subRecord() const { return kind() == 4 ? 554 : 492; }
  int32_t modeBlock() const { return kind() == 4 ? 496 : 426; }
};

// How a value is kept in the record.
enum class W : uint8_t { F64, I32, I16, U16, U8, Flag8, Flag32 };
// Which block a place is counted from.
enum class Base : uint8_t { Record, SubRecord, ModeBlock };

struct Place {
  int16_t off[3] = {0, 0, 0};
  uint8_t n = 0;  // 0: no place
  W w = W::F64;
  Base base = Base::Record;
};
constexpr Place At(int16_t a, W w = W::F64) { return Place{{a, 0, 0}, 1, w, Base::Record}; }
constexpr Place At2(int16_t a, int16_t b) { return Place{{a, b, 0}, 2, W::F64, Base::Record}; }
constexpr Place At3(int16_t a, int16_t b, int16_t c) { return Place{{a, b, c}, 3, W::F64, Base::Record}; }
constexpr Place InSub(int16_t a, W w = W::F64) { return Place{{a, 0, 0}, 1, w, Base::SubRecord}; }
constexpr Place InMode(int16_t a, W w = W::F64) { return Place{{a, 0, 0}, 1, w, Base::ModeBlock}; }

// One test of what a field applies to, with the code the call answers when it fails.
enum class T : uint8_t { MtIs, MtNot, KindIn, KindNotIn, I32Eq, I32Ne, U8Set, U8Clear, SpecialDrill };
struct Test {
  T t = T::MtIs;
  int16_t off = 0;  // I32Eq/I32Ne/U8Set/U8Clear: the place tested
  int32_t val = 0;  // MtIs/MtNot: the machine type; KindIn/KindNotIn: a mask of K(); I32: the value
  int8_t code = -1;
};
constexpr Test Mill(int8_t code) { return {T::MtIs, 0, 0, code}; }
constexpr Test Lathe(int8_t code) { return {T::MtIs, 0, 1, code}; }
constexpr Test NotLathe(int8_t code) { return {T::MtNot, 0, 1, code}; }
constexpr Test Kinds(uint8_t mask, int8_t code) { return {T::KindIn, 0, mask, code}; }
constexpr Test NotKinds(uint8_t mask, int8_t code) { return {T::KindNotIn, 0, mask, code}; }
constexpr Test I32Is(int16_t off, int32_t v, int8_t code) { return {T::I32Eq, off, v, code}; }
constexpr Test I32Not(int16_t off, int32_t v, int8_t code) { return {T::I32Ne, off, v, code}; }
constexpr Test ByteSet(int16_t off, int8_t code) { return {T::U8Set, off, 0, code}; }
constexpr Test ByteClear(int16_t off, int8_t code) { return {T::U8Clear, off, 0, code}; }
constexpr Test DrillSpecial(int8_t code) { return {T::SpecialDrill, 0, 0, code}; }
bool Passes(const Ctx& c, const Test& t);

// A place chooser of the rows whose place depends on the record: 0 and the place, a failure
// code, or kAnswerZero (getter: success with the value 0; setter: success, record unchanged).
constexpr int32_t kAnswerZero = 1;
using PlaceFn = int32_t (*)(const Ctx& c, bool setter, Place& out);

// The setter's tests: the getter's with -1 for every failure, the getter's with their own codes,
// none, a list of its own, or none at all for a read-only field.
enum class S : uint8_t { Same, SameCodes, NoTest, Own, ReadOnly };

// A computed setter answers a code or kWritten (it stored and reported on its own: no write
// back follows); 0 means the copy is written back.
constexpr int32_t kWritten = 2;

template <class V>
struct Row {
  using GetFn = int32_t (*)(Ctx& c, V* out);
  using SetFn = int32_t (*)(Ctx& c, const V* in);

  int16_t field = 0;
  Test gt[4]{};
  uint8_t ngt = 0;
  Place gp{};
  S sk = S::Same;
  Test st[4]{};
  uint8_t nst = 0;
  Place sp{};  // the setter's place when it differs from the getter's
  PlaceFn pfn = nullptr;
  GetFn gfn = nullptr;
  SetFn sfn = nullptr;
  bool skip = false;  // a new value within the geometric tolerance changes nothing
  // A range of accepted values (integer modes): the getter answers gcode outside it (0: success
  // with nothing written), the setter scode (0: the record stays unchanged and the call
  // succeeds). The setter's range may stand alone.
  bool ranged = false, setRanged = false;
  int32_t lo = 0, hi = 0, slo = 0, shi = 0;
  int8_t gcode = 0, scode = -1;

  constexpr Row g(Test a) const { Row r = *this; r.gt[r.ngt++] = a; return r; }
  constexpr Row g(Test a, Test b) const { return g(a).g(b); }
  constexpr Row g(Test a, Test b, Test c) const { return g(a).g(b).g(c); }
  constexpr Row at(Place p) const { Row r = *this; r.gp = p; return r; }
  constexpr Row setAt(Place p) const { Row r = *this; r.sp = p; return r; }
  constexpr Row codes() const { Row r = *this; r.sk = S::SameCodes; return r; }
  constexpr Row noTest() const { Row r = *this; r.sk = S::NoTest; return r; }
  constexpr Row readOnly() const { Row r = *this; r.sk = S::ReadOnly; return r; }
  constexpr Row s(Test a) const {
    Row r = *this;
    r.sk = S::Own;
    r.st[r.nst++] = a;
    return r;
  }
  constexpr Row s(Test a, Test b) const { return s(a).s(b); }
  constexpr Row sOwnNone() const { Row r = *this; r.sk = S::Own; return r; }
  constexpr Row place(PlaceFn f) const { Row r = *this; r.pfn = f; return r; }
  constexpr Row get(GetFn f) const { Row r = *this; r.gfn = f; return r; }
  constexpr Row set(SetFn f) const { Row r = *this; r.sfn = f; return r; }
  constexpr Row skipRule() const { Row r = *this; r.skip = true; return r; }
  constexpr Row range(int32_t l, int32_t h, int8_t getCode, int8_t setCode) const {
    Row r = *this;
    r.ranged = true;
    r.lo = l;
    r.hi = h;
    r.gcode = getCode;
    return r.setRange(l, h, setCode);
  }
  constexpr Row setRange(int32_t l, int32_t h, int8_t setCode) const {
    Row r = *this;
    r.setRanged = true;
    r.slo = l;
    r.shi = h;
    r.scode = setCode;
    return r;
  }
};
template <class V>
constexpr Row<V> F(int16_t field) {
  Row<V> r;
  r.field = field;
  return r;
}

using RowD = Row<double>;
using RowI = Row<int32_t>;

std::span<const RowD> NumberRows();
std::span<const RowI> IntegerRows();
const RowD* FindNumberRow(int32_t field);
const RowI* FindIntegerRow(int32_t field);

// The place a row names for this record, after its place chooser: 0, a failure code or
// kAnswerZero (tests use it to find the bytes a field owns).
int32_t ResolvePlace(const Ctx& c, const Place& rowPlace, PlaceFn pfn, bool setter, Place& out);
// The absolute offset of a place's i-th value in this record.
int32_t AbsOffset(const Ctx& c, const Place& p, int i);
// The width in bytes a place's values take.
int32_t WidthOf(W w);

// The operation a plug-in names (the low 16 bits of op) when the information functions may use
// it: it exists and, while only complete operations are handled, is complete. 0 otherwise.
int16_t VisibleInfoOp(int32_t op);
// Loads the context of a visible operation: its record (brought up to date with its tool) and
// tool. False when the operation is not visible.
bool LoadInfoCtx(int32_t op, Ctx& c);

}  // namespace opinfo
