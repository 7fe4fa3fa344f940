#include "pathdata/elements/feature.h"

#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/geom_spline.h"
#include "services/custom_op_registries.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace {

enum class FieldKind { I16, I32, U64, F32, F64 };
struct Field {
  uint16_t offset;
  FieldKind kind;
};

size_t FieldSize(FieldKind k) {
  switch (k) {
    case FieldKind::I16: return 2;
    case FieldKind::I32: case FieldKind::F32: return 4;
    default: return 8;
  }
}

// Stored forms of packed runs (Part of the stored path's own reader): their bytes are kept as
// they are here.
bool IsStoredOnlyKind(int32_t type) {
  return (type >= 7 && type <= 10) || type == 22 || type == 23 || type == 30 || type == 31;
}

// The numeric fields of a record of the given type, by record offset. Bytes not listed (the head,
// names, the generated flag, reserved bytes) are plain bytes.
template <typename Fn>
void ForEachField(int32_t type, Fn&& fn) {
  auto f64s = [&](uint16_t from, int count) {
    for (int i = 0; i < count; ++i) fn(Field{static_cast<uint16_t>(from + 8 * i), FieldKind::F64});
  };
  if (type == kFeatCTool) {
    fn(Field{8, FieldKind::I32});
    f64s(12, 3);
    f64s(42, 2);
  } else if (type == kFeatMarker) {
    f64s(40, 2);
    fn(Field{56, FieldKind::U64});
    fn(Field{64, FieldKind::I32});
    fn(Field{68, FieldKind::I32});
    f64s(72, 2);
  } else if (type == kFeatPartMove) {
    fn(Field{8, FieldKind::I32});
    fn(Field{12, FieldKind::I32});
    f64s(16, 9);
  } else if (!IsStoredOnlyKind(type)) {
    f64s(8, 6);  // start, end
    if (IsCircleKind(type)) {
      f64s(56, 4);
      fn(Field{88, FieldKind::I32});
    } else if (type == kFeatCubic) {
      for (uint16_t o = 56; o < 80; o += 4) fn(Field{o, FieldKind::F32});
    } else if (type == kFeatLineIJK || type == kFeatRapidIJK) {
      for (uint16_t o : {uint16_t(56), uint16_t(74)}) {
        fn(Field{o, FieldKind::I16});
        f64s(static_cast<uint16_t>(o + 2), 2);
      }
    } else if (IsCustomDataKind(type)) {
      fn(Field{56, FieldKind::U64});
      fn(Field{64, FieldKind::I32});
      fn(Field{68, FieldKind::I32});
    } else if (type == kFeatDwell) {
      fn(Field{58, FieldKind::F64});
    } else if (type == kFeatCurveSpan) {
      fn(Field{56, FieldKind::F32});
      fn(Field{60, FieldKind::F32});
    }
  }
  // The tail every record has: corner, ref, attribute word and kind, state, type.
  for (uint16_t o : {92, 96, 100, 104, 108, 113, 117}) fn(Field{o, FieldKind::I32});
}

// The 121 bytes of a record in two fixed-size pieces, which compile to a few vector moves where
// one copy of 121 bytes becomes a library call: every element written or read passes here.
inline void CopyRecord(uint8_t* to, const uint8_t* from) {
  std::memcpy(to, from, 64);
  std::memcpy(to + 64, from + 64, kFeatureRecordSize - 64);
}

uint64_t LoadLE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
void StoreLE(uint8_t* p, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Host value of a field in memory, as its bit pattern.
uint64_t LoadHost(const uint8_t* p, FieldKind k) {
  switch (k) {
    case FieldKind::I16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case FieldKind::I32: case FieldKind::F32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    default: { uint64_t v; std::memcpy(&v, p, 8); return v; }
  }
}
void StoreHost(uint8_t* p, uint64_t bits, FieldKind k) {
  switch (k) {
    case FieldKind::I16: { uint16_t v = uint16_t(bits); std::memcpy(p, &v, 2); break; }
    case FieldKind::I32: case FieldKind::F32: { uint32_t v = uint32_t(bits); std::memcpy(p, &v, 4); break; }
    default: std::memcpy(p, &bits, 8); break;
  }
}

int32_t GetI32LE(const uint8_t* p) { return static_cast<int32_t>(uint32_t(LoadLE(p, 4))); }
void PutI32LE(uint8_t* p, int32_t v) { StoreLE(p, uint32_t(v), 4); }
double GetF64LE(const uint8_t* p) { uint64_t b = LoadLE(p, 8); double d; std::memcpy(&d, &b, 8); return d; }
void PutF64LE(uint8_t* p, double d) { uint64_t b; std::memcpy(&b, &d, 8); StoreLE(p, b, 8); }

bool AttributeKind(int32_t type) { return IsMoveElemKind(type) || type == kFeatAxisMove || type == kFeatSetNodePos; }

constexpr int32_t kAttrKindFields = 11;
constexpr int32_t kRefNone = 11;

}  // namespace

void EncodeFeature(const trFeature& f, uint8_t* out) {
  const auto* mem = reinterpret_cast<const uint8_t*>(&f);
  CopyRecord(out, mem);  // plain bytes; every number is rewritten below
  // On a little-endian host every number already is in its stored form: paths are read and
  // written record by record, so the field walk would cost more than the copy.
  if constexpr (std::endian::native == std::endian::little) return;
  ForEachField(f.type, [&](Field fd) {
    StoreLE(out + fd.offset, LoadHost(mem + fd.offset, fd.kind), FieldSize(fd.kind));
  });
}

bool DecodeFeature(const uint8_t* in, size_t len, trFeature& f) {
  if (in == nullptr || len < kFeatureRecordSize) return false;
  if constexpr (std::endian::native == std::endian::little) {
    CopyRecord(reinterpret_cast<uint8_t*>(&f), in);
    return true;
  }
  trFeature r;
  auto* mem = reinterpret_cast<uint8_t*>(&r);
  std::memcpy(mem, in, kFeatureRecordSize);
  const int32_t type = GetI32LE(in + 117);
  ForEachField(type, [&](Field fd) {
    StoreHost(mem + fd.offset, LoadLE(in + fd.offset, FieldSize(fd.kind)), fd.kind);
  });
  f = r;
  return true;
}

// ---- kind families ----

bool IsMoveElemKind(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || t == 24 || (t >= 32 && t <= 38) ||
         t == 44;
}
bool IsCircleKind(int32_t t) { return t == kFeatCircle || t == kFeatArcThread; }
bool IsToolAxisKind(int32_t t) { return t == 32 || t == 33 || t == 35 || t == 36 || t == 38; }
bool HasGeomKind(int32_t t) { return t == 1 || t == 2 || t == 3 || t == 12 || t == 16 || (t >= 32 && t <= 38) || t == 44; }
void SetArcGeometry(CFeature& f, const TPt3d& centre, double radius, int32_t direction) {
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = radius;
  a.centre[0] = centre.x;
  a.centre[1] = centre.y;
  a.centre[2] = centre.z;
  a.direction = direction;
}
CFeature MakeArcFeature(const TPt3d& from, const TPt3d& to, const TPt3d& centre, double radius,
                        int32_t direction) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(from);
  f.set_end(to);
  SetArcGeometry(f, centre, radius, direction);
  return f;
}

bool IsStraightKind(const CFeature& f) {
  const int32_t t = f.type;
  if (t == 1 || t == 3 || t == 12 || t == 32 || t == 33) return true;
  if ((t == kFeatLineABC || t == kFeatRapidABC) && f.has_custom() && f.custom_length() >= kXYZABCBlockSize)
    return f.custom()[62] != 0;
  return false;
}

// ---- attribute fields ----

int NibbleOfWord(int32_t word, int n) {
  if (word < 0 || n < 0 || n > 7) return -1;
  return static_cast<int>((uint32_t(word) >> NibbleBitPos(n)) & 15u);
}
int NibbleOfPair(int32_t word, int32_t kind, int n) { return kind == kAttrKindFields ? NibbleOfWord(word, n) : -1; }

namespace {
// Field 7's top bit is the word's sign, which means "no attributes": it holds 0 to 7 only.
bool NibbleValueFits(int n, int value) { return n >= 0 && n <= 7 && (n < 7 || (value >= 0 && value <= 7)); }
}  // namespace

int32_t NibbleShift(int value, int n) {
  if (n < 0 || n > 7) return 0;
  return static_cast<int32_t>((uint32_t(value) & 15u) << NibbleBitPos(n));
}

bool SetNibbleInWord(int32_t& word, int n, int value, bool keep) {
  if (!NibbleValueFits(n, value)) return false;
  uint32_t base = (keep && word >= 0) ? uint32_t(word) & ~(15u << NibbleBitPos(n)) : 0u;
  word = static_cast<int32_t>(base | uint32_t(NibbleShift(value, n)));
  return true;
}

bool SetNibbleInPair(int32_t& word, int32_t& kind, int n, int value, bool keep) {
  if (!NibbleValueFits(n, value)) return false;
  if (!SetNibbleInWord(word, n, value, keep && kind == kAttrKindFields)) return false;
  kind = kAttrKindFields;
  return true;
}

// ---- packed unit vectors ----

void PackUnitVec(uint8_t* dst, const TPt3d& v) {
  const double c[3] = {v.x, v.y, v.z};
  const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  int d = 0;
  if (az > std::max(ax, ay)) d = 2;
  else if (ay > ax) d = 1;
  double a = 0, b = 0;
  if (std::fabs(c[d]) >= 1e-15) {
    a = c[(d + 1) % 3] / c[d];
    b = c[(d + 2) % 3] / c[d];
  }
  uint16_t header = uint16_t(LoadLE(dst, 2));
  header = uint16_t((header & ~7u) | uint16_t(d) | (c[d] < 0 ? 4u : 0u));
  StoreLE(dst, header, 2);
  PutF64LE(dst + 2, a);
  PutF64LE(dst + 10, b);
}

TPt3d UnpackUnitVec(const uint8_t* src) {
  const uint16_t header = uint16_t(LoadLE(src, 2));
  int d = header & 3;
  if (d == 3) d = 0;  // not written by PackUnitVec; read as x rather than overrun the axes
  const double a = GetF64LE(src + 2), b = GetF64LE(src + 10);
  double c = 1.0 / std::sqrt(1.0 + a * a + b * b);
  if (header & 4) c = -c;
  double out[3];
  out[d] = c;
  out[(d + 1) % 3] = a * c;
  out[(d + 2) % 3] = b * c;
  return {out[0], out[1], out[2]};
}

void PackUnitCosine(uint8_t* dst, const TPt3d& v) {
  double c[3] = {v.x, v.y, v.z};
  const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (len >= 1e-15)
    for (double& x : c) x /= len;
  int d = 0;
  if (std::fabs(c[1]) < std::fabs(c[d])) d = 1;
  if (std::fabs(c[2]) < std::fabs(c[d])) d = 2;
  uint16_t header = uint16_t(LoadLE(dst, 2));
  header = uint16_t((header & ~7u) | uint16_t(d) | (c[d] < 0 ? 4u : 0u));
  StoreLE(dst, header, 2);
  PutF64LE(dst + 2, c[(d + 1) % 3]);
  PutF64LE(dst + 10, c[(d + 2) % 3]);
}

TPt3d UnpackUnitCosine(const uint8_t* src) {
  const uint16_t header = uint16_t(LoadLE(src, 2));
  int d = header & 3;
  if (d == 3) d = 0;
  const double a = GetF64LE(src + 2), b = GetF64LE(src + 10);
  const double s = 1 - (a * a + b * b);
  double k = s <= std::ldexp(1.0, -51) ? 0 : std::sqrt(s);
  if (header & 4) k = -k;
  double out[3];
  out[d] = k;
  out[(d + 1) % 3] = a;
  out[(d + 2) % 3] = b;
  return {out[0], out[1], out[2]};
}

// ---- node-position records ----

void InitNodePosRec(uint8_t* rec) {
  PutI32LE(rec, 0);
  for (int i = 0; i < 7; ++i) {
    uint8_t* id = rec + 76 + 12 * i;
    PutI32LE(id, 10);
    PutI32LE(id + 4, -1);
    PutI32LE(id + 8, 0);
  }
  std::memset(rec + 160, 0, 20);
}

void CopyInterpSetIDs(uint8_t* to, const uint8_t* from) {
  // The seven node identifiers. The angle map belongs to the machine tree, which alone can copy
  // it: until then the copy has none rather than sharing the original's.
  std::memmove(to + 76, from + 76, 84);
  std::memset(to + 160, 0, 8);
}

void CopyNodePosRec(uint8_t* to, const uint8_t* from) {
  if (to == from) return;
  std::memmove(to, from, 76);
  CopyInterpSetIDs(to, from);
  std::memmove(to + 168, from + 168, 12);
}

// ---- CFeature ----

CFeature::CFeature() {
  // Head and body start as zero so that no undefined byte reaches a stored path.
  // One clear of the whole record in fixed-size stores (the type is written next).
  static constexpr uint8_t kZeroRecord[kFeatureRecordSize] = {};
  CopyRecord(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(this)), kZeroRecord);
  type = kFeatNothing;
  custom_len = 0;
  custom_ptr = nullptr;
  init_attributes();
}

CFeature::CFeature(const CFeature& other) {
  std::memset(head, 0, sizeof head);
  std::memcpy(u.raw, other.u.raw, sizeof u.raw);
  type = other.type;
  custom_len = 0;
  custom_ptr = nullptr;
  if (other.has_custom()) alloc_custom(other.custom_len, other.custom_ptr);
}

void CFeature::init_attributes() {
  u.std_feat.corner = kCornerOutside;
  u.std_feat.ref = GeoRef{-1, kRefNone};
  u.std_feat.attr = -1;
  u.std_feat.attr_kind = kAttrKindFields;
  u.std_feat.generated = 0;
  u.std_feat.state = kFeatValid;
}

CFeature& CFeature::assign(const CFeature& other) {
  if (&other == this) return *this;
  clear_custom_ptr();
  type = kFeatNothing;
  CopyRecord(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(this)), reinterpret_cast<const uint8_t*>(&other));
  if (other.has_custom()) alloc_custom(other.custom_len, other.custom_ptr);
  return *this;
}

CFeature& CFeature::assign_record(const trFeature& other) {
  clear_custom_ptr();
  if (&other != static_cast<const trFeature*>(this))
    CopyRecord(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(this)), reinterpret_cast<const uint8_t*>(&other));
  if (IsCustomDataKind(type)) reset_curve_slots();
  return *this;
}

CFeature& CFeature::clear() {
  clear_custom_ptr();
  type = kFeatNothing;
  return *this;
}

void CFeature::clear_custom_ptr() {
  delete[] custom_ptr;
  custom_ptr = nullptr;
  custom_len = 0;
}

void CFeature::alloc_custom(int32_t length, const void* source) {
  // The new block is filled before the old one is freed: the source may be the old block.
  uint8_t* block = nullptr;
  if (length > 0) {
    block = new uint8_t[static_cast<size_t>(length)];
    if (source) std::memcpy(block, source, static_cast<size_t>(length));
    else std::memset(block, 0, static_cast<size_t>(length));
  }
  clear_custom_ptr();
  custom_ptr = block;
  custom_len = block ? length : 0;
}

uint8_t* CFeature::abc_block() {
  return (type == kFeatLineABC || type == kFeatRapidABC) && custom_len >= kXYZABCBlockSize ? custom_ptr : nullptr;
}
uint8_t* CFeature::node_pos_block() {
  return (type == kFeatSetNodePos || type == kFeatInitNodePos) && custom_len >= kNodePosRecSize ? custom_ptr
                                                                                                   : nullptr;
}

void CFeature::reset_curve_slots() {
  u.std_feat.feat_type.acurve.private_copy = 0;
  u.std_feat.feat_type.acurve.offset = -1;
  u.std_feat.feat_type.acurve.length = 0;
}

void CFeature::change_type(int32_t code) {
  clear_custom_ptr();
  type = code;
  if (IsCustomDataKind(code)) reset_curve_slots();
  switch (code) {
    case kFeatLineABC: case kFeatRapidABC: new_custom(kXYZABCBlockSize); break;
    case kFeatArc3D: new_custom(88); break;
    case kFeatArcIJK: new_custom(136); break;
    case kFeatSpiral: new_custom(128); break;
    case kFeatSpiralIJK: new_custom(176); break;
    case kFeatSetNodePos: case kFeatInitNodePos:
      new_custom(kNodePosRecSize);
      InitNodePosRec(custom_ptr);
      break;
    default: break;
  }
}

int CFeature::nibble(int n) const {
  if (!AttributeKind(type)) return -1;
  return NibbleOfPair(u.std_feat.attr, u.std_feat.attr_kind, n);
}

bool CFeature::set_nibble(int n, int value, bool keep) {
  if (!AttributeKind(type)) return false;
  int32_t word = u.std_feat.attr, kind = u.std_feat.attr_kind;
  if (!SetNibbleInPair(word, kind, n, value, keep)) return false;
  u.std_feat.attr = word;
  u.std_feat.attr_kind = kind;
  return true;
}

bool CFeature::set_axis_move_list(int32_t code, const AxisMoveList& list) {
  clear();
  if (code != kFeatAxisMove && code != kFeatInitAxisState) return false;
  set_type(code);
  new_custom(AxisMoveListSize(list));
  WriteAxisMoveList(list, custom_ptr);
  return true;
}

bool CFeature::set_axis_synch(const AxisSynchRec& rec) {
  clear();
  set_type(kFeatAxisSynch);
  new_custom(AxisSynchSize(rec));
  WriteAxisSynch(rec, custom_ptr);
  return true;
}

bool CFeature::set_node_pos(int32_t code, const uint8_t* rec) {
  clear();
  if ((code != kFeatSetNodePos && code != kFeatInitNodePos) || rec == nullptr) return false;
  set_type(code);  // builds the record, then the copy fills it
  CopyNodePosRec(custom_ptr, rec);
  return true;
}

bool CFeature::unpack_custom(AxisMoveList& list) const {
  if ((type != kFeatAxisMove && type != kFeatInitAxisState) || custom_ptr == nullptr) return false;
  return ReadAxisMoveList(list, custom_ptr, size_t(custom_len));
}

bool CFeature::axis_synch(AxisSynchRec& rec) const {
  if (type != kFeatAxisSynch || custom_ptr == nullptr) return false;
  return ReadAxisSynch(rec, custom_ptr, size_t(custom_len));
}

bool CFeature::set_marker_data(int32_t length, const void* data) {
  clear_custom_ptr();
  type = kFeatMarker;  // the type word only: the body stays as it is
  if (length > 0) alloc_custom(length, data);
  return true;
}

int32_t CFeature::marker_data(const uint8_t** data) const {
  const bool has = type == kFeatMarker && custom_ptr != nullptr && custom_len > 0;
  if (data) *data = has ? custom_ptr : nullptr;
  return has ? custom_len : 0;
}

bool CFeature::is_marker(const char* name) const {
  if (type != kFeatMarker || name == nullptr) return false;
  // The stored name may lack its NUL in a damaged record: never read past its 32 bytes.
  const size_t stored = strnlen(u.custom_feat.name, kMarkerNameSize);
  return stored < kMarkerNameSize && std::strlen(name) == stored &&
         std::memcmp(u.custom_feat.name, name, stored) == 0;
}

// ---- named fields of marker data ----

namespace {
// The marker's name as the element reads it (FeatureTypeNameText): the stored bytes need not end
// with a NUL.
std::string MarkerName(const trFeature& f) {
  size_t n = 0;
  const char* text = FeatureTypeNameText(f, n);
  return std::string(text, n);
}

// The field of the description named after the marker, when the marker has data; for a read
// the field must also lie wholly inside the block (the description is the plug-in's, the block
// the element's).
bool MarkerField(const CFeature& f, const char* field, bool to_read, const uint8_t** data, CustomDataField& out) {
  const int32_t length = f.marker_data(data);
  if (length <= 0 || field == nullptr) return false;
  if (!CustomDataDescriptors::FindField(MarkerName(f).c_str(), field, &out)) return false;
  return !to_read || (out.offset >= 0 && out.length >= 0 && int64_t(out.offset) + out.length <= length);
}
}  // namespace

bool CFeature::marker_field_data(const char* field, void* buffer) const {
  const uint8_t* data = nullptr;
  CustomDataField fd;
  if (buffer == nullptr || !MarkerField(*this, field, true, &data, fd)) return false;
  if (fd.length > 0) std::memcpy(buffer, data + fd.offset, size_t(fd.length));
  return true;
}

bool CFeature::marker_field_info(const char* field, int32_t* ftype, int32_t* offset, int32_t* length) const {
  const uint8_t* data = nullptr;
  CustomDataField fd;
  if (!MarkerField(*this, field, false, &data, fd)) return false;
  if (ftype) *ftype = fd.type;
  if (offset) *offset = fd.offset;
  if (length) *length = fd.length;
  return true;
}

bool CFeature::slice_params(const TPt3d& q, const TPt3d& n, std::vector<ParamPoint>& out) const {
  out.clear();
  switch (type) {
    case kFeatLine: case kFeatRapid: case kFeatThread: case kFeatLineABC: case kFeatRapidABC:
    case kFeatLineIJK: case kFeatRapidIJK: case kFeatCircle: case kFeatArcThread:
      return plane_intersections(q, n, out);
    default:
      return false;
  }
}

// ---- builders ----

CFeature& MakeCToolFeature(int32_t code, const TPt3d& operand, CFeature& f) {
  f.set_type(kFeatCTool);
  f.u.ctool.code = code;
  f.u.ctool.operand[0] = operand.x;
  f.u.ctool.operand[1] = operand.y;
  f.u.ctool.operand[2] = operand.z;
  f.u.std_feat.state = 0;
  return f;
}

CFeature& MakeMarkerFeature(const char* name, CFeature& f) {
  f.set_type(kFeatMarker);
  CustomFeat& m = f.u.custom_feat;
  std::memset(m.name, 0, sizeof m.name);
  if (name) std::memcpy(m.name, name, strnlen(name, kMarkerNameSize - 1));
  m.t0 = 0;
  m.t1 = 1.0;
  m.value = 0;
  m.unit_length = 0;
  return f;
}

CFeature& MakeDwellFeature(int flag, double amount, CFeature& f) {
  f.set_type(kFeatDwell);
  f.u.std_feat.feat_type.adwell.mode = flag == 0 ? 1 : 0;
  f.u.std_feat.feat_type.adwell.amount = amount;
  f.set_start(TPt3d{0, 0, 0});
  return f;
}

// ---- names ----

namespace {
constexpr const char* StaticTypeName(int32_t type) {
  switch (type) {
    case 0: return "POINT";
    case 1: return "LINE";
    case 2: return "CIRCLE";
    case 3: return "RAPID";
    case 4: return "CTOOL";
    case 11: return "NOTHING";
    case 12: return "THREAD";
    case 16: return "SPLINE";
    case 17: return "CUBIC";
    case 18: return "LINE XYZABC";
    case 19: return "RAPID XYZABC";
    case 24: return "DWELL";
    case 29: return "PART MOVE";
    case 32: return "LINE XYZIJK";
    case 33: return "RAPID XYZIJK";
    case 34: return "ARC3D";
    case 35: return "ARC XYZIJK";
    case 36: return "SPLINE XYZIJK";
    case 37: return "SPIRAL";
    case 38: return "SPIRAL XYZIJK";
    case 39: return "AXIS MOVE";
    case 40: return "AXIS SYNCH";
    case 41: return "SET NODE POS";
    case 42: return "INIT AXIS STATE";
    case 43: return "INIT NODE POS";
    case 44: return "ARC THREAD";
    default: return "UNKNOWN";
  }
}

// The names of the kinds 0 to 63 with their lengths, made from the switch above once: the post
// asks for a move's name at every move, and a look-up in the table costs less than the switch.
struct TypeNameEntry {
  const char* text;
  size_t length;
};
constexpr std::array<TypeNameEntry, 64> kTypeNames = [] {
  std::array<TypeNameEntry, 64> table{};
  for (int32_t t = 0; t < 64; ++t) {
    const char* text = StaticTypeName(t);
    table[size_t(t)] = {text, std::char_traits<char>::length(text)};
  }
  return table;
}();

// A marker's own name, and the name of a kind outside the table. Out of line: the table's
// look-up then needs no frame.
[[gnu::noinline]] const char* TypeNameTextElse(const trFeature& f, size_t& length) {
  if (f.type == kFeatMarker) {
    length = strnlen(f.u.custom_feat.name, kMarkerNameSize - 1);
    return f.u.custom_feat.name;
  }
  const char* text = StaticTypeName(f.type);
  length = std::strlen(text);
  return text;
}
}  // namespace

const char* FeatureTypeNameText(const trFeature& f, size_t& length) {
  if (f.type != kFeatMarker && uint32_t(f.type) < kTypeNames.size()) {
    const TypeNameEntry& e = kTypeNames[size_t(f.type)];
    length = e.length;
    return e.text;
  }
  return TypeNameTextElse(f, length);
}

const char* FeatureTypeName(const trFeature& f, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  size_t n = 0;
  const char* text = FeatureTypeNameText(f, n);
  if (n >= size) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return buffer;
}
