/*
 * Translates between the codes and records plug-ins use and those the program keeps: ids, colours,
 * type codes, control elements, axis moves, node positions and playback positions. Many
 * conversions come in pairs, one for each direction, and a change to one side has to be matched in
 * the other. An unknown code is either refused with -1 or folded into a catch-all value, depending
 * on the conversion. Packed records are read and written at fixed byte offsets, not through a
 * struct. The one exception thrown here is for a constant-surface-speed value whose version is not
 * 1.
 */
#include "plugins/api/api_codes.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "document/undo/undo_seams.h"
#include "geometry/le_codec.h"
#include "machine/interop/axis_items.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/flow_pos.h"
#include "pathdata/store/plugin_path_calls.h"
#include "tools/keys/tool_info.h"

using lecodec::GetF64;
using lecodec::GetI32;
using lecodec::PutF64;
using lecodec::PutI16;
using lecodec::PutI32;

namespace {

// Callers recognise a refusal by its being negative, so no valid converted code may be negative.
constexpr int32_t kRefused = -1;

// The element's stored bytes as the interface counts them (the control value sits at 42).
uint8_t* ElementBytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }
const uint8_t* ElementBytes(const CFeature& f) {
  return reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f));
}
// The offset is not a multiple of 4 or 8, so values there are reached bytewise, with memcpy or the
// codec helpers. Reading through an int or double pointer would be misaligned.
constexpr int32_t kCToolValueAt = 42;

// CTOOL control codes whose value has a form of its own.
enum : int32_t {
  // These numbers are stored in the element and also handed to plug-ins unchanged as the sub-kind,
  // so they cannot be renumbered.
  kToolRPM = 4,
  kAngMinPref = 5,
  kIntraOpConnect = 6,
  kSyncPoint = 9,
  kLatheRPM = 53,
  kRLevel = 55,
  kTCPMode = 56,
  kSpindleLinkOn = 57,
  kSpindleLinkOff = 58,
  kCSSChange = 59,
};

void CheckCSSVersion(const qv_CToolValue& v) {
  if (v.css.version != 1) throw BadConversionException("CSSChangeCT value of an unknown version");
}

bool In(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

// ---- Ids ----

GeoRef GeoIdToRef(int32_t id) { return UnpackGeoId(id); }
int32_t GeoRefToId(const GeoRef& ref) { return PackGeoId(ref); }

// Squeezes a 64-bit id into 32 bits. With the top bit clear only the low word is kept, so such an
// id survives the round trip only below 0x80000000. With it set, the high word gives its top 3 and
// low 13 bits, and the low word its top 2 and low 14. High word 0x80000005 with low word
// 0x40000007 becomes 0x80054007.
int32_t PackBodyId(CBiId id) {
  const uint32_t w0 = uint32_t(uint64_t(id));
  const uint32_t w1 = uint32_t(uint64_t(id) >> 32);
  if (int32_t(w1) >= 0) return int32_t(w0);
  const uint32_t p = ((w1 << 16) & 0x1FFFFFFFu) | (((w0 >> 30) & 3u) << 14) | (w1 & 0xE0000000u) | (w0 & 0x3FFFu);
  return int32_t(p);
}

// The sign tells the two forms apart, since the packed form of an id with its top bit set is
// negative. Bits that the packing dropped come back as 0.
CBiId UnpackBodyId(int32_t packed) {
  if (packed >= 0) return CBiId(uint64_t(uint32_t(packed)));
  const uint32_t p = uint32_t(packed);
  const uint32_t w0 = (((p >> 14) & 3u) << 30) | (p & 0x3FFFu);
  const uint32_t w1 = ((p >> 16) & 0x1FFFu) | (p & 0xE0000000u);
  return CBiId((uint64_t(w1) << 32) | w0);
}

// ---- Colours ----

ApiColour UnpackApiColour(uint32_t word) {
  // Each 8-bit channel moves to the high byte of a 16-bit one, with red lowest in the word:
  // 0x00FF8040 gives red 0x4000, green 0x8000 and blue 0xFF00. The style is bits 24 to 27, and the
  // four above are ignored.
  ApiColour c;
  c.red = uint16_t((word & 0xFFu) << 8);
  c.green = uint16_t(((word >> 8) & 0xFFu) << 8);
  c.blue = uint16_t(((word >> 16) & 0xFFu) << 8);
  c.style = int32_t((word >> 24) & 0xFu);
  return c;
}

// ---- Element types ----

int32_t ElemTypeFromApi(int32_t apiCode, bool forGeometry, int32_t* type) {
  // One interface code can have different numbers as a path element and as geometry: 4 is 16 in a
  // path but 5 as geometry, and 7 has no geometry type at all.
  struct Row {
    int32_t api;
    int32_t path;
    int32_t geometry;  // -1: not a geometry type
  };
  static constexpr Row kRows[] = {
      {1, 0, 0},    {2, 1, 1},    {3, 2, 2},    {4, 16, 5},   {5, 14, 14},  {6, 15, 15},  {7, 32, -1},
      {8, 3, -1},   {9, 4, -1},   {10, 18, -1}, {11, 19, -1}, {12, 33, -1}, {13, 12, -1}, {14, 24, -1},
      {18, 28, -1}, {19, 29, -1}, {20, 34, -1}, {21, 35, -1}, {22, 36, -1}, {23, 37, -1}, {24, 38, -1},
      {25, 39, -1}, {26, 40, -1}, {27, 41, -1}, {28, 42, -1}, {29, 43, -1}, {30, 44, -1}, {31, 6, 6}};
  // Code 0 has an answer of its own, 1, and leaves the type unset. A caller that gives 0 a
  // meaning, as qv_GeoSelAll does, must handle it before calling.
  if (apiCode == 0) return 1;
  for (const Row& r : kRows) {
    if (r.api != apiCode) continue;
    const int32_t t = forGeometry ? r.geometry : r.path;
    if (t < 0) return kRefused;
    if (type) *type = t;
    return 0;
  }
  return kRefused;
}

int32_t ElemTypeToApi(int32_t internalType) {
  // The path calls answer in the interface's numbering already; they are the table.
  int32_t code = kRefused;
  return ToApiFeatType(internalType, &code) == 0 ? code : kRefused;
}

// ---- Program iterator and machine definition ----

int32_t ProgItrErrorToApi(int32_t kind) {
  // Index: internal kind (13 has no API code).
  static constexpr int32_t kCodes[] = {-1, 0, 1, 2, 10, 3, 4, 5, 6, 7, 8, 13, 9, -1, 11, 12, 14, 15, 16};
  // Kind 4 gives 10, for instance. Kind 0 and anything outside the table give -1, just as 13 does.
  if (kind < 0 || kind >= int32_t(std::size(kCodes))) return kRefused;
  return kCodes[kind];
}

// Unlike ProgItrErrorToApi, an unknown kind gives 0 here, not -1.
int32_t ProgItrRotErrorToApi(int32_t kind) {
  switch (kind) {
    case 1: return 5;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
  }
}

// In these four the number after the last known one is the catch-all: event 25 or -1 becomes 18,
// so the result stays in a fixed range.
int32_t InterOpEventToApi(int32_t event) { return In(event, 0, 17) ? event : 18; }
int32_t ParkLocKindFromApi(int32_t kind) { return In(kind, 0, 17) ? kind : 18; }
int32_t ParkAxisTypeToApi(int32_t type) { return In(type, 0, 6) ? type : 7; }
int32_t ParkAxisTypeFromApi(int32_t type) { return In(type, 0, 6) ? type : 7; }

// The catch-all is 0 inside and 2 in the interface, and the two directions agree on it: 1 becomes
// 2 and returns as 1, while 7 becomes 0 and returns as 2.
int32_t CustomAxisKindFromApi(int32_t kind) {
  if (kind == 0) return 1;
  if (kind == 1) return 2;
  return 0;
}
int32_t CustomAxisKindToApi(int32_t kind) {
  if (kind == 1) return 0;
  if (kind == 2) return 1;
  return 2;
}

// From here to the node states the numbers are the same on both sides and only unknown ones are
// folded, here to 1. One function therefore serves both directions.
int32_t AxisMoveKindFromApi(int32_t kind) { return kind == 0 || kind == 2 || kind == 3 ? kind : 1; }
int32_t AxisMoveKindToApi(int32_t kind) { return AxisMoveKindFromApi(kind); }
int32_t NodeTypeFromApi(int32_t type) { return In(type, 0, 9) ? type : 10; }
int32_t NodeTypeToApi(int32_t type) { return NodeTypeFromApi(type); }
int32_t NodePosKindFromApi(int32_t kind) { return In(kind, 1, 3) ? kind : 0; }
int32_t NodePosKindToApi(int32_t kind) { return NodePosKindFromApi(kind); }
int32_t NodeStateFromApi(int32_t state) { return state == 1 || state == 2 ? state : 0; }
int32_t NodeStateToApi(int32_t state) { return NodeStateFromApi(state); }
// Render states are refused rather than folded, because RenderPosFromApi and RenderPosToApi rely
// on a negative result to reject the whole position.
int32_t RenderStateFromApi(int32_t state) { return In(state, 0, 12) ? state : kRefused; }
int32_t RenderStateToApi(int32_t state) { return RenderStateFromApi(state); }

// ---- Tools, undo, solid stash ----

int32_t LatheToolTypeFromApi(int32_t apiType) {
  // The tool keys' index table (0 to 15, then 16 for 217) is the one table; a type the
  // program already uses passes as it is.
  if (In(apiType, 0, 16)) return LatheKindOfIndex(apiType);
  // The index range and this one do not overlap, so a number has only one reading. Anything else
  // becomes 999.
  if (In(apiType, 200, 218)) return apiType;
  return 999;
}

int32_t UndoKindFromApi(int32_t apiKind) {
  // Index: API kind; several API kinds open the same kind of undo step.
  static constexpr int32_t kKinds[] = {0,  3,  3,  4,  5,  5,  6,  7,  7,  8,  9,  9,  10, 11,
                                       11, 12, 13, 14, 15, 16, 17, 18, 18, 18, 19, 3,  5,  7,
                                       9,  11, 18, 20, 0,  22, 23, 24, 25, 26, 27, 29, 30};
  // An unknown kind opens a step of kind 0 instead of being refused. The table cannot be reversed,
  // since 1, 2 and 25 all give 3.
  if (apiKind < 0 || apiKind >= int32_t(std::size(kKinds))) return 0;
  return kKinds[apiKind];
}

// The undo manager tells plug-ins of its events in the interface's numbering already.
int32_t UndoKindToApi(int32_t kind) { return ApiUndoTypeFromKind(kind); }

// Messages 0 to 14 run from 4111 to 4125. Message 15 breaks the run with 4127, and all others
// share 4129.
int32_t ZizaRovMessageCode(int32_t message) {
  if (In(message, 0, 14)) return 4111 + message;
  if (message == 15) return 4127;
  return 4129;
}

// ---- Control elements ----

int32_t CToolSub5Value(int32_t value) { return value == 0 || In(value, 2, 4) ? value : 1; }

bool CToolDataToApi(const CFeature& f, int32_t* subKind, TPt3d* position, qv_CToolValue* data) {
  if (f.type != kFeatCTool) return false;
  const int32_t code = f.u.ctool.code;
  // The plug-in must set css.version even when reading, as it describes the buffer it passes. The
  // check comes before any output is written.
  if (data && code == kCSSChange) CheckCSSVersion(*data);
  if (subKind) *subKind = code;
  if (position) *position = {f.u.ctool.operand[0], f.u.ctool.operand[1], f.u.ctool.operand[2]};
  if (!data) return true;
  const uint8_t* v = ElementBytes(f) + kCToolValueAt;
  switch (code) {
    case kToolRPM:
    case kLatheRPM:
    case kRLevel:  // the retract level at 42 and the end level at 50
      std::memcpy(data->bytes, v, 16);
      break;
    // CToolSub5Value folds unknown values to 1 when reading and when writing, so only 0 to 4 can
    // come out.
    case kAngMinPref: data->ints[0] = CToolSub5Value(GetI32(v)); break;
    case kIntraOpConnect:
    case kTCPMode: data->ints[0] = GetI32(v); break;
    case kSyncPoint:
    case kSpindleLinkOn:
    case kSpindleLinkOff:
      data->ints[0] = GetI32(v);
      data->ints[1] = GetI32(v + 4);
      break;
    case kCSSChange:  // packed in the element: value, flag, two 8-byte values
      // The element has no padding: the flag is at 4 and the two values at 5 and 13, which differs
      // from aligned struct fields. They are therefore copied one by one.
      data->css.value = GetI32(v);
      data->css.flag = v[4];
      std::memcpy(&data->css.first, v + 5, 8);
      std::memcpy(&data->css.second, v + 13, 8);
      break;
    default: std::memcpy(data->bytes, v, 8); break;
  }
  return true;
}

CFeature& CToolFeatureFromApi(int32_t subKind, const TPt3d* position, const qv_CToolValue* data, CFeature& f) {
  if (data && subKind == kCSSChange) CheckCSSVersion(*data);
  // Builds the element first, and the value bytes are then written over it. The version check
  // stands before it, so that an exception leaves f as it was.
  MakeCToolFeature(subKind, position ? *position : TPt3d{0, 0, 0}, f);
  uint8_t* v = ElementBytes(f) + kCToolValueAt;
  if (!data) {
    // Without data only this sub-kind gets a value, 1; the others keep what MakeCToolFeature left.
    if (subKind == kIntraOpConnect) PutI32(v, 1);
    return f;
  }
  switch (subKind) {
    case kToolRPM:
    case kLatheRPM: std::memcpy(v, data->bytes, 16); break;
    case kAngMinPref: PutI32(v, CToolSub5Value(data->ints[0])); break;
    case kIntraOpConnect:
    case kTCPMode: PutI32(v, data->ints[0]); break;
    case kSyncPoint:
      PutI32(v, data->ints[0]);
      PutI32(v + 4, data->ints[1]);
      // These two fields have fixed values and are not handed back by CToolDataToApi, which reads
      // just the two integers before them.
      PutI16(v + 8, 1);
      PutF64(v + 10, -1.0);
      break;
    case kSpindleLinkOn:
    case kSpindleLinkOff:
      PutI32(v, data->ints[0]);
      PutI32(v + 4, data->ints[1]);
      break;
    // Reading hands out 16 bytes for this sub-kind, but writing takes the first 8; the end level
    // keeps what MakeCToolFeature put there.
    case kRLevel: std::memcpy(v, data->bytes, 8); break;  // the retract level only
    case kCSSChange:
      PutI32(v, data->css.value);
      v[4] = data->css.flag;
      std::memcpy(v + 5, &data->css.first, 8);
      std::memcpy(v + 13, &data->css.second, 8);
      break;
    default: std::memcpy(v, data->bytes, 8); break;
  }
  return f;
}

// ---- Axis moves ----

void AxisMovesFromApi(int32_t count, const qv_AxisMoveRec2* records, AxisMoveList& list) {
  // Entries are appended to what the list already holds, and null records add nothing.
  if (!records) return;
  for (int32_t i = 0; i < count; ++i) {
    const qv_AxisMoveRec2& r = records[i];
    // The last of the 32 characters is a NUL whatever the plug-in left there.
    AxisMoveValue e{std::string_view(r.name, strnlen(r.name, sizeof r.name - 1))};
    e.kind = AxisMoveKindFromApi(r.mode);
    e.value = r.value;
    e.ivals[0] = NodeTypeFromApi(r.nodeType);
    e.ivals[1] = r.nodeId;
    e.ivals[2] = r.nodeValue;
    std::memcpy(e.extra, r.extra, sizeof e.extra);
    list.entries.push_back(e);
  }
}

qv_AxisMoveRec2 AxisMoveToApi(const AxisMoveEntry& entry) {
  qv_AxisMoveRec2 r;
  // Zeroing the record also supplies the NUL after the name, which the loop below does not write.
  std::memset(&r, 0, sizeof r);
  // The block keeps one unit per character of the program's 8-bit text.
  size_t n = 0;
  // Stops at a NUL or after 31 characters, keeping the last byte free. A character above 0xFF has
  // no 8-bit form and becomes a question mark.
  for (char16_t c : entry.name) {
    if (c == 0 || n + 1 >= sizeof r.name) break;
    r.name[n++] = c < 0x100 ? char(c) : '?';
  }
  r.mode = AxisMoveKindToApi(entry.kind);
  r.value = entry.value;
  r.nodeType = NodeTypeToApi(entry.ivals[0]);
  r.nodeId = entry.ivals[1];
  r.nodeValue = entry.ivals[2];
  std::memcpy(r.extra, entry.extra, sizeof r.extra);
  return r;
}

// ---- Node positions ----
// The record: kind at 0, three points at 4, 28 and 52, seven node identifiers at 76, the
// valid-fields mask at 168 and the two states after it (machine/interop/axis_items.h).

namespace {
constexpr int32_t kNodePosPoints[3] = {4, 28, 52};
constexpr int32_t kNodePosStates = kNodePosMode;
}  // namespace

void NodePosFromApi(const qv_kNodePos& in, uint8_t* rec) {
  InitNodePosRec(rec);
  PutI32(rec, NodePosKindFromApi(in.kind));
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 3; ++k) PutF64(rec + kNodePosPoints[p] + 8 * k, in.points[p][k]);
  for (int i = 0; i < 7; ++i) {
    // An identifier is three 4-byte integers, type, id and value, so number 6 starts at 76 + 72 =
    // 148.
    uint8_t* id = rec + kNodePosRelated + 12 * i;
    PutI32(id, NodeTypeFromApi(in.nodes[i].type));
    PutI32(id + 4, in.nodes[i].id);
    PutI32(id + 8, in.nodes[i].value);
  }
  // Sets the six lowest mask bits whatever the plug-in filled in. NodePosToApi does not hand the
  // mask back.
  PutI32(rec + kNodePosMask, 63);
  PutI32(rec + kNodePosStates, NodeStateFromApi(in.states[0]));
  PutI32(rec + kNodePosStates + 4, NodeStateFromApi(in.states[1]));
}

qv_kNodePos NodePosToApi(const uint8_t* rec) {
  qv_kNodePos out;
  std::memset(&out, 0, sizeof out);
  out.kind = NodePosKindToApi(GetI32(rec));
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 3; ++k) out.points[p][k] = GetF64(rec + kNodePosPoints[p] + 8 * k);
  for (int i = 0; i < 7; ++i) {
    const uint8_t* id = rec + kNodePosRelated + 12 * i;
    out.nodes[i] = qv_kNodeID{NodeTypeToApi(GetI32(id)), GetI32(id + 4), GetI32(id + 8)};
  }
  out.states[0] = NodeStateToApi(GetI32(rec + kNodePosStates));
  out.states[1] = NodeStateToApi(GetI32(rec + kNodePosStates + 4));
  return out;
}

// ---- Render positions ----

int32_t RenderPosFromApi(const ProgItrFlowState& in, FlowPos& out) {
  const int32_t state = RenderStateFromApi(in.posKind);
  constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  // Operation numbers are 16-bit inside: a larger one is refused rather than wrapped onto
  // another operation.
  if (state < 0 || !In(in.op, lo, hi) || !In(in.nextOp, lo, hi)) return kRefused;
  // Filled as a local and assigned at the end, so out keeps its old content when the position is
  // refused.
  FlowPos p;
  p.FlowNum = in.flow;
  // The interface carries no instance number, so both operations get instance 1; RenderPosToApi
  // likewise passes on the operation number alone.
  p.CurOp = OpInstID{int16_t(in.op), 1};
  p.NextOp = OpInstID{int16_t(in.nextOp), 1};
  p.RotationIndex = in.rotationIndex;
  p.OriginIndex = in.originIndex;
  p.ZPassIndex = in.zPassIndex;
  p.FeatState = state;
  p.FeatIndex = in.featIndex;
  p.StepEnd = in.stepEnd;
  p.ElapsedTime = in.runTime;
  out = p;
  return 0;
}

int32_t RenderPosToApi(const FlowPos& in, ProgItrFlowState& out) {
  out.flow = in.FlowNum;
  out.op = in.CurOp.op;
  out.nextOp = in.NextOp.op;
  out.reserved = -1;
  out.rotationIndex = in.RotationIndex;
  out.originIndex = in.OriginIndex;
  out.zPassIndex = in.ZPassIndex;
  out.featIndex = in.FeatIndex;
  out.stepEnd = in.StepEnd;
  out.runTime = in.ElapsedTime;
  // The state is checked last: on -1 the other fields are already filled in, but posKind still has
  // its old value.
  const int32_t state = RenderStateToApi(in.FeatState);
  if (state < 0) return kRefused;
  out.posKind = state;
  return 0;
}
