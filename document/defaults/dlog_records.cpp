/*
 * Keeps the stored default values of dialogs as packed byte records in resource files. A table
 * built once gives each record its id, size, names and fields, with factory values for inch and
 * metric parts. Reading looks up the specification, finds the stored resource or makes it from
 * factory values, brings a short one up to size and hands out a copy of the bytes. Writers fetch
 * such a copy, change fields at fixed offsets, copy it back into the resource and mark it changed.
 * The defaults files must be open first, since a file number below 1 means no record.
 */
#include "document/defaults/dlog_records.h"

#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using T = DlogFieldType;
using B = DlogBind;

// Ids of records that the code below mentions by name. kShapeOffsetSize and kPrintPopUpDefault are
// not ids but a record size and a field value.
constexpr int16_t kShapeOffset = 103;
constexpr uint16_t kShapeOffsetSize = 17;
constexpr int16_t kPrintPrefs = 51;
constexpr int16_t kToolbar = 121;
constexpr int16_t kSelectionDefs = 228;
constexpr int16_t kTextBlockStyle = 47;
constexpr int16_t kDlogPrefs = 88;
constexpr int16_t kPrintPopUpDefault = 65;

// A field not set by the dialog.
DlogField Fix(uint16_t off, T type, double inch, double metric) {
  DlogField f;
  f.offset = off;
  f.type = type;
  f.inchFactory = inch;
  f.metricFactory = metric;
  return f;
}
// For values that do not depend on the part's units, such as switches, counts and modes.
DlogField Fix(uint16_t off, T type, double both) { return Fix(off, type, both, both); }
// A real of an item.
DlogField Real(uint16_t off, int16_t item, double inch, double metric) {
  DlogField f = Fix(off, T::kReal, inch, metric);
  f.bind = B::kReal;
  f.item = item;
  return f;
}
DlogField Real(uint16_t off, int16_t item, double both = 0) { return Real(off, item, both, both); }
// A switch of a check or radio item.
DlogField Check(uint16_t off, int16_t item, double factory = 0, T type = T::kByte) {
  DlogField f = Fix(off, type, factory);
  f.bind = B::kCheck;
  f.item = item;
  return f;
}
// For one field shown by two opposite items. It starts as a Check and then replaces the bind, so
// the order of these assignments matters.
DlogField Pair(uint16_t off, int16_t item, int16_t opposite, double factory, T type) {
  DlogField f = Check(off, item, factory, type);
  f.bind = B::kCheckPair;
  f.item2 = opposite;
  return f;
}
// Covers the binds without a helper of their own: kWhole, kPopUp and kGenAux in the table below.
DlogField Bound(uint16_t off, T type, B bind, int16_t item, double factory) {
  DlogField f = Fix(off, type, factory);
  f.bind = bind;
  f.item = item;
  return f;
}
// Maps radio items to stored values. The pairs fill items and values side by side, so a list must
// fit the room DlogField has for them; the longest here, in record 31, has seven. The records that
// pass keepWhenNone as false, 16 and 107, are also the ones that give an elseValue.
DlogField Choice(uint16_t off, T type, double factory,
                 std::initializer_list<std::pair<int16_t, int32_t>> radios, bool keepWhenNone,
                 int32_t elseValue = 0) {
  DlogField f = Fix(off, type, factory);
  f.bind = B::kChoice;
  for (const auto& [item, value] : radios) {
    f.choice.items[f.choice.count] = item;
    f.choice.values[f.choice.count] = value;
    ++f.choice.count;
  }
  f.choice.keepWhenNone = keepWhenNone;
  f.choice.elseValue = elseValue;
  return f;
}

// pair makes the resource type and name follow the part's units; without it the EngV type and the
// inch name are used for both. user selects the user defaults file instead of the general one.
DlogRecordSpec Rec(int16_t id, const char* inch, const char* metric, bool pair, uint16_t size,
                   std::vector<DlogField> fields, bool user = false) {
  DlogRecordSpec s;
  s.id = id;
  s.inchName = inch;
  s.metricName = metric;
  s.unitPair = pair;
  s.userFile = user;
  s.size = size;
  s.fields = std::move(fields);
  return s;
}

// Fields are packed without padding, so reals often start at odd offsets, as at +57 in record 11.
// A new field must not overlap its neighbours and must end within the record's size. Metric
// factory values are chosen on their own and not converted: +24 of record 11 is 1.0 in inches and
// 10.0 in metric.
std::vector<DlogRecordSpec> MakeTable() {
  const bool kPair = true, kOne = false;
  std::vector<DlogRecordSpec> t;
  // The construction data-entry dialog: which items meet which fields depends on the
  // construction method (DlogRecord11Binding).
  t.push_back(Rec(11, "FRIB.Eng", "FRIB.Met", kPair, 129,
                  {Fix(0, T::kReal, 0), Fix(8, T::kReal, 0), Fix(16, T::kReal, 0),
                   Fix(24, T::kReal, 1.0, 10.0), Fix(32, T::kReal, 0), Fix(40, T::kReal, 0.5, 10.0),
                   Fix(48, T::kReal, 0.1, 1.0), Fix(56, T::kByte, 1), Fix(57, T::kReal, 0),
                   Fix(65, T::kReal, 0), Fix(73, T::kReal, 0), Fix(81, T::kReal, 1.0),
                   Fix(89, T::kReal, 1.0), Fix(97, T::kReal, 1.0), Fix(105, T::kReal, 2.0),
                   Fix(113, T::kReal, 2.0), Fix(121, T::kReal, 2.0)}));
  // One radio is listed: item 2 stands for 1, and the elseValue is 2.
  t.push_back(Rec(16, "Shrinkage.Eng", "Shrinkage.Met", kPair, 36,
                  {Choice(0, T::kI32, 1, {{2, 1}}, false, 2), Real(4, 4), Real(12, 6), Real(20, 8),
                   Real(28, 10)}));
  t.push_back(Rec(17, "VCR", "VCR", kOne, 2, {Fix(0, T::kS16, 2)}));
  t.push_back(Rec(20, "Import.Eng", "Import.Eng", kOne, 4, {Fix(0, T::kI32, 0)}));
  t.push_back(Rec(23, "Material.Met", "Material.Met", kPair, 8, {Real(0, 28, 0.5, 12.7)}));
  t.push_back(Rec(27, "Bolt.Eng", "Bolt.Eng", kPair, 57,
                  {Real(0, 8), Real(8, 9), Real(16, 23), Real(24, 7, 6.0), Real(32, 5, 1.0),
                   Real(40, 6), Real(48, 21, 15.0), Check(56, 22, 1)}));
  t.push_back(Rec(28, "Matrix.Eng", "Matrix.Eng", kPair, 73,
                  {Real(0, 5, 0.1), Real(8, 3), Real(16, 9), Real(24, 11), Real(32, 17),
                   Real(40, 15, 0.1), Real(48, 13, 5.0), Real(56, 7, 5.0), Real(64, 19),
                   Check(72, 34)}));
  // Here the stored value of each radio is its own item number, so renumbering the dialog's items
  // would change the meaning of stored records.
  t.push_back(Rec(31, "DupAnd.Eng", "DupAnd.Eng", kOne, 10,
                  {Real(0, 2, 1.0),
                   Choice(8, T::kS16, 3, {{4, 4}, {5, 5}, {6, 6}, {7, 7}, {3, 3}, {11, 11}, {12, 12}},
                          true)}));
  t.push_back(Rec(32, "ForceD.Eng", "ForceD.Eng", kPair, 8, {Real(0, 2)}));
  t.push_back(Rec(33, "Mirror.Eng", "Mirror.Met", kPair, 28,
                  {Check(0, 2), Check(1, 4), Check(2, 6), Real(3, 3), Real(11, 5), Real(19, 7),
                   Check(27, 8)}));
  // Bytes 16 to 23 belong to no field. The factory record has zeros there, and
  // StoreTwoDRotateDefaults leaves them as they are.
  t.push_back(Rec(34, "TwoDRotate.Eng", "TwoDRotate.Met", kPair, 37,
                  {Real(0, 2), Real(8, 4), Pair(24, 6, 7, 0, T::kI32), Real(28, 8), Check(36, 10)}));
  t.push_back(Rec(35, "Scale.Eng", "Scale.Met", kPair, 10,
                  {Real(0, 2, 1.0), Check(8, 6), Check(9, 7)}));
  t.push_back(Rec(36, "Translate.Eng", "Translate.Met", kPair, 25,
                  {Real(0, 2), Real(8, 4), Real(16, 6), Check(24, 8)}));
  t.push_back(Rec(37, "MoveOrigin.Eng", "MoveOrigin.Eng", kPair, 24,
                  {Real(0, 2), Real(8, 4), Real(16, 6)}));
  // +8 is the program's chamfer-or-fillet mode, which radios 3 to 6 show.
  t.push_back(Rec(45, "ChamferFillet.Eng", "ChamferFillet.Met", kPair, 12,
                  {Real(0, 8, 0.5), Choice(8, T::kI32, 0, {{3, 0}, {4, 1}, {5, 2}, {6, 3}}, true)}));
  t.push_back(Rec(47, "", "", kPair, 20,
                  {Fix(0, T::kByte, 1), Fix(1, T::kByte, 0), Fix(2, T::kByte, 0), Fix(3, T::kByte, 1),
                   Fix(4, T::kReal, 0.05, 1.25), Fix(12, T::kReal, 0.05, 1.25)}));
  t.push_back(Rec(51, "Print Prefs", "Print Prefs", kOne, 19,
                  {Fix(0, T::kI32, 1), Fix(4, T::kI32, 1), Fix(8, T::kI32, 5), Fix(12, T::kI32, 4),
                   Fix(16, T::kS16, kPrintPopUpDefault), Fix(18, T::kByte, 1)},
                  true));
  t.push_back(Rec(82, "Sort.Eng", "Sort.Met", kPair, 47,
                  {Choice(0, T::kI32, 0, {{2, 0}, {3, 1}, {4, 2}}, true), Check(4, 14, 1),
                   Check(5, 16, 1), Check(6, 5, 1), Real(7, 8, 0.1, 2.54), Real(15, 11, 0.1, 2.54)}));
  t.push_back(Rec(83, "ByRadius.Met", "ByRadius.Met", kPair, 8, {Real(0, 2, 0.5, 12.7)}));
  t.push_back(Rec(88, "DlogPref.Eng", "DlogPref.Eng", kOne, 8,
                  {Pair(0, 1, 2, 0, T::kByte), Fix(1, T::kByte, 0), Check(2, 17, 1),
                   Fix(3, T::kS16, 2), Fix(5, T::kByte, 0), Fix(6, T::kByte, 0), Fix(7, T::kByte, 0)},
                  true));
  t.push_back(Rec(97, "RectShape.Eng", "RectShape.Eng", kPair, 57,
                  {Fix(0, T::kI32, 2), Check(4, 20), Real(5, 18, 0.1), Real(13, 8), Real(21, 11),
                   Real(29, 15), Real(37, 2, 1.0), Real(45, 5, 1.0), Fix(53, T::kI32, 4)}));
  t.push_back(Rec(98, "OctShape.Eng", "OctShape.Eng", kPair, 44,
                  {Check(0, 22), Real(1, 20, 0.1), Real(9, 10), Real(17, 13), Real(25, 17),
                   Check(33, 6, 1), Real(34, 8, 1.0), Bound(42, T::kS16, B::kWhole, 3, 6)}));
  t.push_back(Rec(99, "Spline.Eng", "Spline.Met", kPair, 17,
                  {Choice(0, T::kI32, 1, {{3, 0}, {4, 1}, {5, 2}}, true), Check(4, 9), Real(5, 7),
                   Bound(13, T::kI32, B::kPopUp, 10, 3)}));
  t.push_back(Rec(kShapeOffset, "ShapeOffset.Met", "ShapeOffset.Met", kPair, kShapeOffsetSize,
                  {Real(0, 2, 0.5, 12.5), Real(8, 5, 0.001, 0.02), Check(16, 8)}));
  // Items and values do not run in step: item 5 stands for 3 and item 4 for 4. The elseValue is 5.
  t.push_back(Rec(107, "Solidify.Eng", "Solidify.Met", kPair, 28,
                  {Choice(0, T::kI32, 1, {{2, 1}, {3, 2}, {5, 3}, {4, 4}}, false, 5), Real(4, 9, 0.5),
                   Real(12, 12), Real(20, 6, 0.5)}));
  t.push_back(Rec(108, "Sphere.Eng", "Sphere.Eng", kPair, 32,
                  {Real(0, 2), Real(8, 5), Real(16, 8), Real(24, 11, 3.0)}));
  t.push_back(Rec(109, "Extrude.Eng", "Extrude.Eng", kPair, 26,
                  {Real(0, 2, 1.0), Real(8, 5), Real(16, 9), Check(24, 8), Check(25, 11)}));
  t.push_back(Rec(110, "Revolve.Eng", "Revolve.Met", kPair, 17,
                  {Pair(0, 2, 3, 1, T::kByte), Real(1, 4), Real(9, 7, 360.0)}));
  t.push_back(Rec(115, "SolidStash.Eng", "SolidStash.Eng", kOne, 9,
                  {Fix(0, T::kByte, 1), Fix(1, T::kS16, 0), Fix(3, T::kS16, 0), Fix(5, T::kS16, 70),
                   Fix(7, T::kS16, 70)}));
  t.push_back(Rec(118, "Cuboid.Eng", "Cuboid.Eng", kPair, 48,
                  {Real(0, 5, -2.0), Real(8, 11, -2.0), Real(16, 17, -2.0), Real(24, 2, 2.0),
                   Real(32, 8, 2.0), Real(40, 14, 2.0)}));
  // +12 and +14 are the viewport manager's display mode and second view value.
  t.push_back(Rec(kToolbar, "Toolbar.Eng", "Toolbar.Eng", kOne, 20,
                  {Check(0, 5, 1), Check(1, 6, 1), Check(2, 4), Bound(3, T::kS16, B::kGenAux, 7, 1),
                   Check(5, 8, 1), Bound(6, T::kS16, B::kGenAux, 9, 1), Check(8, 11), Check(9, 12),
                   Check(10, 14), Check(11, 15), Fix(12, T::kS16, 1), Fix(14, T::kByte, 0),
                   Check(15, 19), Check(16, 18, 1, T::kS16), Check(18, 20), Check(19, 23, 1)}));
  t.push_back(Rec(125, "Skin.Eng", "Skin.Met", kPair, 1, {Check(0, 2)}));
  t.push_back(Rec(kSelectionDefs, "SelectionDefs", "SelectionDefs", kOne, 8,
                  {Fix(0, T::kReal, 10.0)}));
  // The lookup by id scans the whole table and does not need this order; sorting lets rows be
  // added anywhere while the table still runs by id.
  std::sort(t.begin(), t.end(), [](const DlogRecordSpec& a, const DlogRecordSpec& b) { return a.id < b.id; });
  return t;
}

// EngV holds inch records and those that are the same for both units, MetV the metric ones. A
// paired record can so be stored twice under one id, once for each type.
const ResType kEngV = FourCC("EngV");
const ResType kMetV = FourCC("MetV");

// Two records are marked through the Resource Manager directly, the rest through the defaults
// store's own call.
void Mark(int16_t id, Handle h) {
  if (id == kSelectionDefs || id == kTextBlockStyle)
    ChangedResource(h);
  else
    MarkDlogDefaultsChanged(id, h);
}

// A null handle or one whose data is not in memory counts as empty, so callers can compare sizes
// without testing the handle first.
Size StoredSize(Handle h) { return h && *h ? std::max<Size>(GetHandleSize(h), 0) : 0; }

// Builds the factory bytes for the part's current units and adds them to the file as a resource.
// Until AddResToFile succeeds the handle belongs to this function and is disposed of on failure;
// afterwards it belongs to the resource file and must not be disposed of here.
Handle MakeRecord(const DlogRecordSpec& spec) {
  const std::vector<uint8_t> bytes = DlogRecordFactory(spec, PartUnitsInches());
  Handle h = nullptr;
  if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr || !h) return nullptr;
  if (AddResToFile(h, DlogRecordFile(spec), DlogRecordType(spec), spec.id, DlogRecordName(spec)) !=
      noErr) {
    DisposeHandle(h);
    return nullptr;
  }
  // Keeps the Memory Manager from purging the data while callers still use the handle.
  HNoPurge(h);
  return h;
}

// The stored record, made when missing and brought to the table's size.
Handle GetOrMake(const DlogRecordSpec& spec) {
  const int16_t file = DlogRecordFile(spec);
  if (file < 1) return nullptr;
  const ResType type = DlogRecordType(spec);
  Handle h = nullptr;
  GetResFromFile(file, type, spec.id, true, &h);
  // A resource can be found while its data is not in memory. It is loaded then, and if that brings
  // nothing it is treated as missing and made again.
  if (h && !*h) {
    LoadResource(h);
    if (!*h) h = nullptr;
  }
  // This record is replaced on any difference in size, longer or shorter, where others are grown
  // or kept. Its stored values are lost in the process.
  if (h && spec.id == kShapeOffset && StoredSize(h) != kShapeOffsetSize) {
    KvLogInfo("defaults record %d of %ld bytes made again from its factory values", spec.id,
              long(StoredSize(h)));
    // The old resource has to go before MakeRecord adds the new one, or the file would hold two
    // with the same type and id.
    DeleteResFromFile(file, type, spec.id, true);
    h = nullptr;
  }
  if (!h) return MakeRecord(spec);
  HNoPurge(h);
  const Size stored = StoredSize(h);
  if (stored < spec.size) {
    // An older program's record, or a damaged one: what it holds is kept, the factory values
    // fill the rest, so that no field is read or written past its end.
    const std::vector<uint8_t> factory = DlogRecordFactory(spec, PartUnitsInches());
    // Resizing can move the block, so *h is read again below and no pointer taken earlier may be
    // used. If the size is not reached the caller gets null and not a short record.
    SetHandleSize(h, spec.size);
    if (MemError() != noErr || StoredSize(h) < spec.size) return nullptr;
    // The first bytes stay as stored and the tail comes from the same positions of the factory
    // record. A record 34 of 28 bytes keeps 0 to 27 and gets 28 to 36.
    std::memcpy(*h + stored, factory.data() + stored, size_t(spec.size - stored));
    MarkDlogDefaultsChanged(spec.id, h);
    KvLogInfo("defaults record %d of %ld bytes grown to %u with factory values", spec.id,
              long(stored), unsigned(spec.size));
  } else if (stored > spec.size) {
    KvLogInfo("defaults record %d of %ld bytes is longer than its %u: the rest is kept", spec.id,
              long(stored), unsigned(spec.size));
  }
  return h;
}

// The result has the requested size even when less is stored; the missing end is zero. Bytes
// stored beyond that size are left out.
std::vector<uint8_t> Bytes(Handle h, size_t size) {
  std::vector<uint8_t> out(size, 0);
  if (h && *h) std::memcpy(out.data(), *h, std::min(size, size_t(StoredSize(h))));
  return out;
}

// Converting a double outside the integer's range is undefined in C++, so limits are applied
// before the cast. For a byte, 300.7 becomes 255, -3 becomes 0 and 2.9 becomes 2; NaN becomes 0.
template <class Int>
Int ClampTo(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (v >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return Int(v);
}

}  // namespace

// The table is built on first use and not changed afterwards, so the pointers that
// FindDlogRecordSpec returns stay valid for the rest of the run.
const std::vector<DlogRecordSpec>& DlogRecordTable() {
  static const std::vector<DlogRecordSpec> table = MakeTable();
  return table;
}

const DlogRecordSpec* FindDlogRecordSpec(int16_t id) {
  for (const DlogRecordSpec& s : DlogRecordTable())
    if (s.id == id) return &s;
  return nullptr;
}

size_t DlogFieldSize(DlogFieldType type) {
  switch (type) {
    case T::kReal: return 8;
    case T::kByte: return 1;
    case T::kS16: return 2;
    case T::kI32: return 4;
  }
  // Reached just for a value outside the enumeration, as the switch covers the four types.
  return 0;
}

// Puts the value together byte by byte, lowest byte first in the record. This works at any offset,
// aligned or not, and does not depend on the byte order of the machine.
double GetRecReal(const uint8_t* b, size_t off) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[off + size_t(i)];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
void PutRecReal(uint8_t* b, size_t off, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) b[off + size_t(i)] = uint8_t(bits >> (8 * i));
}
// The cast to int16_t restores the sign: bytes 41 00 in hex give 65, and FF FF give -1.
int16_t GetRecS16(const uint8_t* b, size_t off) { return int16_t(uint16_t(b[off] | (b[off + 1] << 8))); }
void PutRecS16(uint8_t* b, size_t off, int16_t value) {
  b[off] = uint8_t(uint16_t(value));
  b[off + 1] = uint8_t(uint16_t(value) >> 8);
}
// Each byte is widened to uint32_t before the shift, since shifting a high byte by 24 as a signed
// int would run into the sign bit.
int32_t GetRecI32(const uint8_t* b, size_t off) {
  return int32_t(uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) |
                 (uint32_t(b[off + 3]) << 24));
}
void PutRecI32(uint8_t* b, size_t off, int32_t value) {
  for (int i = 0; i < 4; ++i) b[off + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Every field type fits a double without loss, so callers can handle all fields alike. A kByte
// field is unsigned and reads as 0 to 255.
double GetRecField(const uint8_t* b, const DlogField& f) {
  switch (f.type) {
    case T::kReal: return GetRecReal(b, f.offset);
    case T::kByte: return b[f.offset];
    case T::kS16: return GetRecS16(b, f.offset);
    case T::kI32: return GetRecI32(b, f.offset);
  }
  return 0;
}

// Integer fields drop the fraction and stop at the limits of their type, so an oversized value
// cannot wrap round. Reals are stored unchanged.
void PutRecField(uint8_t* b, const DlogField& f, double value) {
  switch (f.type) {
    case T::kReal: PutRecReal(b, f.offset, value); break;
    case T::kByte: b[f.offset] = ClampTo<uint8_t>(value); break;
    case T::kS16: PutRecS16(b, f.offset, ClampTo<int16_t>(value)); break;
    case T::kI32: PutRecI32(b, f.offset, ClampTo<int32_t>(value)); break;
  }
}

// Bytes that no field covers stay zero, so the result is the same on each call for the same units.
std::vector<uint8_t> DlogRecordFactory(const DlogRecordSpec& spec, bool inches) {
  std::vector<uint8_t> bytes(spec.size, 0);
  for (const DlogField& f : spec.fields) PutRecField(bytes.data(), f, inches ? f.inchFactory : f.metricFactory);
  return bytes;
}

ResType DlogRecordType(const DlogRecordSpec& spec) {
  return spec.unitPair ? DefaultsResType(kEngV, kMetV) : kEngV;
}

const char* DlogRecordName(const DlogRecordSpec& spec) {
  return spec.unitPair && !PartUnitsInches() ? spec.metricName : spec.inchName;
}

int16_t DlogRecordFile(const DlogRecordSpec& spec) {
  return spec.userFile ? refnums.userDefaultsRefNum : refnums.defaultRefNum;
}

// Looks without making or resizing anything. The result can therefore be shorter than the table's
// size, and callers must check before reading fields from it.
Handle FindDlogRecord(int16_t id) {
  const DlogRecordSpec* spec = FindDlogRecordSpec(id);
  if (!spec || DlogRecordFile(*spec) < 1) return nullptr;
  Handle h = nullptr;
  GetResFromFile(DlogRecordFile(*spec), DlogRecordType(*spec), id, true, &h);
  if (h && !*h) LoadResource(h);
  return h && *h ? h : nullptr;
}

// Despite being a getter this can create or enlarge the stored record. An empty result means an
// unknown id or a record that could not be had; otherwise the vector has exactly the table's size.
// stored receives the handle, or null on failure.
std::vector<uint8_t> GetDlogRecord(int16_t id, Handle* stored) {
  if (stored) *stored = nullptr;
  const DlogRecordSpec* spec = FindDlogRecordSpec(id);
  if (!spec) return {};
  Handle h = GetOrMake(*spec);
  if (!h) return {};
  if (stored) *stored = h;
  std::vector<uint8_t> bytes = Bytes(h, spec->size);
  // A negative value at +16 is replaced by the default both in the copy and in the resource, which
  // is then marked so that the correction is saved.
  if (id == kPrintPrefs && GetRecS16(bytes.data(), 16) < 0) {
    PutRecS16(bytes.data(), 16, kPrintPopUpDefault);
    PutRecS16(reinterpret_cast<uint8_t*>(*h), 16, kPrintPopUpDefault);
    MarkDlogDefaultsChanged(id, h);
  }
  if (id == kToolbar) bytes[4] = bytes[7] = 0;  // the high bytes of the two state-button states
  return bytes;
}

// With create false, a record that does not exist is left missing and the answer is false.
bool PutDlogRecord(int16_t id, const std::vector<uint8_t>& bytes, bool create) {
  const DlogRecordSpec* spec = FindDlogRecordSpec(id);
  if (!spec) return false;
  Handle h = create ? GetOrMake(*spec) : FindDlogRecord(id);
  if (!h) return false;
  if (!create && StoredSize(h) < spec->size) h = GetOrMake(*spec);  // grown before it is written
  if (!h) return false;
  HNoPurge(h);
  HLock(h);
  // The shortest of the three lengths is copied. A shorter vector leaves the rest of the record
  // alone, and what a longer stored record holds past the table's size is kept.
  std::memcpy(*h, bytes.data(), std::min({bytes.size(), size_t(spec->size), size_t(StoredSize(h))}));
  HUnlock(h);
  Mark(id, h);
  return true;
}

// ---- Named writers and getters ------------------------------------------------------------------

namespace {

// The stored bytes (made when asked), changed by edit, written back.
template <class Edit>
void Update(int16_t id, bool create, Edit edit) {
  const DlogRecordSpec* spec = FindDlogRecordSpec(id);
  if (!spec) return;
  // This test has to come before GetDlogRecord, which would make the missing record.
  if (!create && !FindDlogRecord(id)) return;
  Handle h = nullptr;
  std::vector<uint8_t> bytes = GetDlogRecord(id, &h);
  if (!h) return;
  if (id == kToolbar) bytes = Bytes(h, spec->size);  // the writer keeps the stored high bytes
  // edit gets a buffer of exactly the table's size, so the offsets it uses must lie within the
  // record.
  edit(bytes.data());
  PutDlogRecord(id, bytes, create);
}

}  // namespace

void StoreTwoDRotateDefaults(double angle, double second, int32_t choice, double third, uint8_t flag) {
  Update(34, true, [&](uint8_t* b) {
    PutRecReal(b, 0, angle);
    PutRecReal(b, 8, second);
    PutRecI32(b, 24, choice);
    PutRecReal(b, 28, third);
    b[36] = flag;
  });
}

// The second value goes to +8, where the table stores a radio's item number, so it should be one
// of the items listed there.
void StoreDupAndDefaults(double count, int16_t radio) {
  Update(31, true, [&](uint8_t* b) {
    PutRecReal(b, 0, count);
    PutRecS16(b, 8, radio);
  });
}

void StoreForceDDefault(double value) {
  Update(32, true, [&](uint8_t* b) { PutRecReal(b, 0, value); });
}

void StoreMoveOriginDefaults(double x, double y, double z) {
  Update(37, true, [&](uint8_t* b) {
    PutRecReal(b, 0, x);
    PutRecReal(b, 8, y);
    PutRecReal(b, 16, z);
  });
}

// The count lies at +53, a field that no dialog item sets. Nothing is stored when the record does
// not exist yet.
void StoreRectShapeCount(int32_t count) {
  Update(97, false, [&](uint8_t* b) { PutRecI32(b, 53, count); });
}

// The fallback of 10.0 equals the record's factory value, so the answer is the same whether the
// record is new or cannot be had.
double GetSelectionDefs() {
  const std::vector<uint8_t> b = GetDlogRecord(kSelectionDefs);
  return b.size() >= 8 ? GetRecReal(b.data(), 0) : 10.0;
}

void StoreSelectionDefs(double value) {
  Update(kSelectionDefs, false, [&](uint8_t* b) { PutRecReal(b, 0, value); });
}
void SetSelectionDefs(double value) { StoreSelectionDefs(value); }

// The array's 20 bytes match the record's size in the table; the two must change together, because
// the copy takes a full 20. Without a stored record the factory values for the part's units are
// used.
std::array<uint8_t, 20> GetTextBlockStyle() {
  std::array<uint8_t, 20> out{};
  std::vector<uint8_t> b = GetDlogRecord(kTextBlockStyle);
  if (b.empty()) b = DlogRecordFactory(*FindDlogRecordSpec(kTextBlockStyle), PartUnitsInches());
  std::copy_n(b.begin(), out.size(), out.begin());
  return out;
}

void StoreTextBlockStyle(const std::array<uint8_t, 20>& style) {
  Update(kTextBlockStyle, false, [&](uint8_t* b) { std::memcpy(b, style.data(), style.size()); });
}

std::array<uint8_t, 8> GetDlogPrefs() {
  std::array<uint8_t, 8> out{};
  std::vector<uint8_t> b = GetDlogRecord(kDlogPrefs);
  // Either unit would do here, since the fields of this record have equal inch and metric factory
  // values.
  if (b.empty()) b = DlogRecordFactory(*FindDlogRecordSpec(kDlogPrefs), true);
  std::copy_n(b.begin(), out.size(), out.begin());
  return out;
}

// Fetches the record on every call, so a change takes effect at once. Offsets outside 0 to 7 give
// 0.
uint8_t DlogPrefsByte(int32_t offset) {
  if (offset < 0 || offset >= 8) return 0;
  return GetDlogPrefs()[size_t(offset)];
}
bool DlogPrefsWindowSnap() { return DlogPrefsByte(2) != 0; }
bool DlogPrefsZoomToCursor() { return DlogPrefsByte(7) != 0; }

std::vector<uint8_t> GetToolbarRecord() { return GetDlogRecord(kToolbar); }

// Lists which dialog item belongs to which offset of record 11 for a construction method. The same
// item can mean different fields: item 7 goes to +24 for method 12 and to +32 for method 11, so a
// binding is valid for its own method alone.
std::vector<DlogItemBinding> ConstructionRecordItems(int32_t method, bool forStore) {
  // Method 22 is filled in like 23 but stores nothing, so its entries do not replace the saved
  // points.
  if (method == 22) {
    if (forStore) return {};
    method = 23;
  }
  // The point lists: items 31, 34, 37, 41, 44, 47, 51, 54, 57 into +57 onwards in steps of 8.
  static constexpr int16_t kList[] = {31, 34, 37, 41, 44, 47, 51, 54, 57};
  // n may be at most nine, the length of kList. The ninth entry lies at 57 + 8 * 8 = 121, the last
  // real of the 129-byte record.
  auto list = [](int n) {
    std::vector<DlogItemBinding> v;
    for (int i = 0; i < n; ++i) v.push_back({kList[i], uint16_t(57 + 8 * i), false});
    return v;
  };
  // Puts a method's own items in front of the point list and keeps the order of both.
  auto with = [](std::vector<DlogItemBinding> head, const std::vector<DlogItemBinding>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  switch (method) {
    case 0: return {{5, 0}, {7, 8}, {9, 16}};
    case 1: return with({{7, 24}, {9, 32}}, list(3));
    case 3:
    case 15: return {{13, 48}, {9, 16}};
    case 10: return with({{7, 32}}, list(3));
    case 11: return {{7, 32}};
    case 12: return {{7, 24}};
    // The true marks item 22, whose offset 56 is the one byte field of the record; the other
    // entries point to reals.
    case 14: return {{7, 24}, {11, 16}, {22, 56, true}};
    case 16:
    case 21: return list(6);
    case 20: return with({{7, 40}}, list(3));
    case 23: return list(9);
    case 24: return with({{9, 40}}, list(6));
    case 25:
    case 26:
    case 27:
    case 28:
    case 29: return {{9, 40}};
    // A method without stored fields gives an empty list, so there is nothing to fill in or save.
    default: return {};
  }
}
