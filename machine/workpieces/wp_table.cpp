/*
 * Keeps one record per work piece number: stock, offsets, clearances, display frame, guide
 * bushing, rotary axes and the matrices derived from them. The first query builds the table by
 * linking records to definition nodes and reading each block from the part, then from the
 * remembered settings, then from defaults. Getters and setters go through Rec, which gives null
 * for a number without a node. Definition and remembered settings are in metres while the table is
 * in part units, so lengths are scaled wherever the two meet. Saving writes the blocks back and
 * refreshes the defaults that the next build starts from.
 */
#include "machine/workpieces/wp_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/op_services.h"
#include "document/partio/defaults_store.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

const ResType kPinf = FourCC("pinf");
const ResType kAxis = FourCC("aXis");
const ResType kBush = FourCC("bush");
// A version (4 bytes), five doubles (40) and a flag (4) make 48.
constexpr size_t kBushBytes = 48;

// Work piece n sits at index n - 1. Numbers the definition skips still have an entry, with node
// -1. A rebuild or a resize moves the entries, so pointers from Rec must not be kept across
// either.
std::vector<WPRecord> gTable;
bool gBuilt = false;

// Carry-over defaults, mill order: X max, Y max, Z max, X min, Y min, Z min; clearances 1, 3.
double gStockCarry[6] = {};
double gClearCarry[2] = {};

struct RotZeroSlot {
  bool known = false;
  double value = 0;
};
// Indexed by work piece number minus 1 and axis index. BuildWPTableNow empties it, so a zero angle
// changed in the definition shows up after the next build.
RotZeroSlot gRotZero[32][3];

// A stack, so that nested users can each set a mode and get the former one back; the last entry
// decides.
std::vector<uint8_t> gPositionModes;
void (*gDataChanged)() = nullptr;


void NotifyChange() { NotifyMachineDataChanged(); }

void EnsureBuilt() {
  if (!gBuilt) BuildWPTableNow();
}

// The gate for nearly every access. It may build the table, and it gives null both for a number
// out of range and for a gap in the numbering, so callers need a single test.
WPRecord* Rec(int32_t n) {
  EnsureBuilt();
  if (n < 1 || n > static_cast<int32_t>(gTable.size())) return nullptr;
  WPRecord& r = gTable[static_cast<size_t>(n - 1)];
  return r.node >= 0 ? &r : nullptr;
}

// The cast gives null for a node of another class, and a null record passes through, so Spins and
// the queries on GetWPDef need no checks of their own before this call.
const CWPDef* DefOf(const WPRecord* r) {
  return r ? dynamic_cast<const CWPDef*>(the_machine_def.node(r->node)) : nullptr;
}

bool Spins(const WPRecord* r) {
  const CWPDef* d = DefOf(r);
  return d && d->spins_part();
}

TPt3d P3(const double v[3]) { return {v[0], v[1], v[2]}; }
void Put3(double v[3], const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}


// The bytes of a part resource, when it exists.
bool ReadDocRes(ResType type, int32_t id, std::vector<uint8_t>& out) {
  // The id is narrowed to 16 bits below, so numbers that would not fit are turned away first.
  if (!machtables::PartIsOpen() || id < 1 || id > 32767) return false;
  Handle h = GetDocRes(type, static_cast<int16_t>(id), true);
  if (!h || !*h) return false;
  const Size size = GetHandleSize(h);
  out.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + size);
  return true;
}

void AddDocBytes(ResType type, int32_t id, const void* bytes, size_t size) {
  Handle h = NewHandle(static_cast<Size>(size));
  if (!h) return;
  std::memcpy(*h, bytes, size);
  AddDocResCk(h, type, static_cast<int16_t>(id), "");
}

// The frame's X and Y are directions and keep their values in any unit.
void ScaleInfoLengths(WPPartInfo& info, double f) {
  for (int i = 0; i < 3; ++i) {
    info.stockMax[i] *= f;
    info.stockMin[i] *= f;
    info.partOffset[i] *= f;
    info.clearance[i] *= f;
    info.frameOrigin[i] *= f;
  }
}

void ScaleBushLengths(GuideBushInfo& b, double f) {
  b.faceZ *= f;
  b.totalDepth *= f;
  b.innerDepth *= f;
  b.length4 *= f;
  b.outerDia *= f;
}

std::string MachineNameText() { return std::string(the_machine_def.machine_name); }

// fmt must take the number first and the machine name second. A very long name is cut off at 399
// characters in total.
std::string FormatKey(const char* fmt, int32_t n) {
  char buf[400];
  std::snprintf(buf, sizeof buf, fmt, n, MachineNameText().c_str());
  return buf;
}

// Work piece 1 decides the axis order for every number, because the carried values come from it.
// Mill maxima of 100, 40, 40 become 40, 40, 100 on a lathe, so the bar's length ends up along the
// spindle.
void DefaultPartInfo(int32_t n, WPPartInfo& info) {
  info = WPPartInfo{};
  const bool firstSpins = Spins(Rec(1) ? Rec(1) : nullptr);
  const double* c = gStockCarry;
  if (firstSpins) {
    // A lathe's X, Y, Z are the mill's Y, Z, X.
    const double mx[3] = {c[1], c[2], c[0]}, mn[3] = {c[4], c[5], c[3]};
    std::memcpy(info.stockMax, mx, sizeof mx);
    std::memcpy(info.stockMin, mn, sizeof mn);
  } else {
    std::memcpy(info.stockMax, c, 3 * sizeof(double));
    std::memcpy(info.stockMin, c + 3, 3 * sizeof(double));
  }
  info.initialStock = 1;
  info.preloadStock = 1;
  info.shown = 1;
  info.clearance[0] = firstSpins ? gClearCarry[0] : 0;
  info.clearance[2] = gClearCarry[1];
  info.frameX[0] = 1;
  info.frameY[1] = 1;
  (void)n;
}

// A block of any size other than kPartInfoBytes counts as missing, and the next source is tried.
// The part's own block is already in part units; the remembered one is in metres and has to be
// scaled.
void ReadWPPartInfo(int32_t n, WPPartInfo& info) {
  std::vector<uint8_t> bytes;
  if (ReadDocRes(kPinf, n, bytes) && bytes.size() == kPartInfoBytes) {
    DecodePartInfo(bytes.data(), info);
    return;
  }
  if (GetCustomSetting(WPPartInfoKey(n), bytes) && bytes.size() == kPartInfoBytes) {
    DecodePartInfo(bytes.data(), info);
    ScaleInfoLengths(info, MetresToDoc());
    return;
  }
  DefaultPartInfo(n, info);
}

void ReadWPGuideBush(int32_t n, GuideBushInfo& bush) {
  bush = DefaultGuideBush();
  std::vector<uint8_t> bytes;
  if (ReadDocRes(kBush, n, bytes)) {
    // Decoding starts from the defaults, so a version 1 block, which ends before outerDia, leaves
    // the default diameter in place.
    GuideBushInfo read = bush;
    if (DecodeGuideBush(bytes.data(), bytes.size(), read)) {
      bush = read;
      return;
    }
  }
  if (GetCustomSetting(WPGuideBushKey(n), bytes)) {
    // Remembered in metres: what the block holds is scaled, the defaults are not.
    GuideBushInfo read{};
    if (DecodeGuideBush(bytes.data(), bytes.size(), read)) {
      ScaleBushLengths(read, MetresToDoc());
      const int32_t version = bytes.size() >= 4 ? int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24) : 0;
      bush.faceZ = read.faceZ;
      bush.totalDepth = read.totalDepth;
      bush.innerDepth = read.innerDepth;
      bush.length4 = read.length4;
      // A field the block's version lacks is still zero in read and would wipe out the default if
      // it were copied.
      if (version >= 2) bush.outerDia = read.outerDia;
      if (version >= 3) bush.checkSwiss = read.checkSwiss;
    }
  }
}

void (*gMatricesChanged)() = nullptr;

// Recomputes the four matrices of one work piece from its node, part offset, guide bushing and
// display frame. It must run again after a change to the offset, the frame or the node. A number
// in the table without a node gets identity matrices, and the hook is not called for it.
void UpdateWPMatrices(int32_t n) {
  WPRecord* r = Rec(n);
  if (!r) {
    if (n >= 1 && n <= static_cast<int32_t>(gTable.size())) {
      WPRecord& e = gTable[static_cast<size_t>(n - 1)];
      GetIdentityMatrix(e.worldToWP);
      GetIdentityMatrix(e.wpToWorld);
      GetIdentityMatrix(e.worldToDisplay);
      GetIdentityMatrix(e.displayToWorld);
    }
    return;
  }
  trMatrix w;
  GetWorldMatrix(the_machine_def, r->node, w);
  // The definition's translation is in metres. The rotation part has no unit and stays.
  if (w.cls & kMatTranslate)
    for (int i = 0; i < 3; ++i) w.m[i][3] *= MetresToDoc();
  if (WPHasGuideBush(n)) {
    // Shifts the work piece along its own Z so that the stock's front face lands on the node's
    // origin. With an offset of 5 and a stock maximum of 20, c is -25: the face at 20 moves to 25
    // through the offset and back to 0 through the shift.
    const double c = -r->info.partOffset[2] - GetWPStockMax(n, 2);
    TranslateMatrix(w, TPt3d{w.m[0][2], w.m[1][2], w.m[2][2]} * c);
  }
  // The display matrix branches off here, after the bushing shift and before the part offset, so
  // the display frame acts outside the offset and both results contain the same shift.
  trMatrix d = w;
  trMatrix frame;
  if (r->info.displayFrame && GetWPDisplayMatrix(n, frame)) ConcatMatrices(d, frame);
  trMatrix t;
  TranslationMatrix(t, GetWPPartOffsetVec(n));
  ConcatMatrices(w, t);
  ClassifyMatrix(w);
  ConcatMatrices(d, t);
  ClassifyMatrix(d);
  // Each pair is stored as a matrix and its inverse; the copies are inverted in place, so the
  // forward matrix has to be complete before this point.
  r->wpToWorld = w;
  r->worldToWP = w;
  InvertMatrix(r->worldToWP);
  r->displayToWorld = d;
  r->worldToDisplay = d;
  InvertMatrix(r->worldToDisplay);
  if (gMatricesChanged) gMatricesChanged();
}

// The reverse of the reordering in DefaultPartInfo: lathe maxima of 40, 40, 100 are stored as 100,
// 40, 40. The two must change together, or values would swap axes between one part and the next.
void UpdateStockCarryDefaults() {
  const WPRecord* r = Rec(1);
  if (!r) return;
  const double* mx = r->info.stockMax;
  const double* mn = r->info.stockMin;
  if (Spins(r)) {
    const double c[6] = {mx[2], mx[0], mx[1], mn[2], mn[0], mn[1]};
    std::memcpy(gStockCarry, c, sizeof c);
  } else {
    std::memcpy(gStockCarry, mx, 3 * sizeof(double));
    std::memcpy(gStockCarry + 3, mn, 3 * sizeof(double));
  }
}

void UpdateClearanceCarryDefaults() {
  if (const WPRecord* r = Rec(1)) {
    gClearCarry[0] = r->info.clearance[0];
    gClearCarry[1] = r->info.clearance[2];
  }
}

// Linear axes of a lathe work piece: X and Y are one radial value.
void SetSymmetric(WPRecord& r, double v) {
  r.info.stockMax[0] = r.info.stockMax[1] = v;
  r.info.stockMin[0] = r.info.stockMin[1] = -v;
}

// From the base coordinates of work piece n into CS cs (which may belong to another work
// piece: then through both work pieces' frames).
trMatrix& BaseToCS(int32_t n, int16_t cs, trMatrix& m) {
  m = *GetCSInvMatrix(cs);
  const int32_t wp = GetCSWorkpiece(cs);
  if (wp != n) {
    // The matrix joined last acts first: a point leaves n's base through n's frame, enters the
    // base of wp through the inverse frame, and then goes into the CS.
    ConcatMatrices(m, *GetWPFrameInvMatrix(wp));
    ConcatMatrices(m, *GetWPFrameMatrix(n));
  }
  return m;
}

const CAxisDef* AxisNode(int i) {
  const CNodeDef* n = the_machine_def.node(i);
  return n && n->node_type() == CNodeDef::kAxisNode ? static_cast<const CAxisDef*>(n) : nullptr;
}

}  // namespace

// One hook at a time: a new one replaces the old, and null switches the call off.
void SetWPMatricesChangedHook(void (*hook)()) { gMatricesChanged = hook; }

// ---- Record images ------------------------------------------------------------------------------

namespace {
// Copies fields to and from an image in order, without gaps.
struct ImageWriter {
  // Moves on by the size of each field, so the order of the put calls is the layout. There is no
  // bounds check; the caller's buffer must hold them all. memcpy is used because packed doubles
  // need not be aligned.
  uint8_t* p;
  template <typename T>
  void put(const T& v) {
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
  }
};
struct ImageReader {
  const uint8_t* p;
  template <typename T>
  void get(T& v) {
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
  }
};

}  // namespace

// The field order must match DecodePartInfo, and the sizes must add up to kPartInfoBytes. Readers
// accept a block by its exact size, so adding a field makes blocks saved earlier fall back to the
// next source.
void EncodePartInfo(const WPPartInfo& i, uint8_t out[kPartInfoBytes]) {
  ImageWriter w{out};
  w.put(i.stockMax); w.put(i.stockMin); w.put(i.partOffset);
  w.put(i.initialStock); w.put(i.preloadStock); w.put(i.shown);
  w.put(i.clearance); w.put(i.displayFrame);
  w.put(i.frameOrigin); w.put(i.frameX); w.put(i.frameY);
  w.put(i.chuckWidth); w.put(i.reserved);
  w.put(i.frontFaceAllowance); w.put(i.backFaceAllowance); w.put(i.cutOffWidth);
}

void DecodePartInfo(const uint8_t in[kPartInfoBytes], WPPartInfo& i) {
  ImageReader r{in};
  r.get(i.stockMax); r.get(i.stockMin); r.get(i.partOffset);
  r.get(i.initialStock); r.get(i.preloadStock); r.get(i.shown);
  r.get(i.clearance); r.get(i.displayFrame);
  r.get(i.frameOrigin); r.get(i.frameX); r.get(i.frameY);
  r.get(i.chuckWidth); r.get(i.reserved);
  r.get(i.frontFaceAllowance); r.get(i.backFaceAllowance); r.get(i.cutOffWidth);
}

// Writes the three records one after another, unused ones too, so the block has a fixed size and a
// record's place is its axis index. DecodeRotAxes has to read in the same order.
void EncodeRotAxes(const WPRotAxes& a, uint8_t out[kRotAxesBytes]) {
  ImageWriter w{out};
  for (const WPRotAxisRec& r : a.rec) {
    w.put(r.inUse); w.put(r.next); w.put(r.point); w.put(r.dir);
    w.put(r.limited); w.put(r.minLimit); w.put(r.maxLimit);
  }
}

void DecodeRotAxes(const uint8_t in[kRotAxesBytes], WPRotAxes& a) {
  ImageReader r{in};
  for (WPRotAxisRec& x : a.rec) {
    r.get(x.inUse); r.get(x.next); r.get(x.point); r.get(x.dir);
    r.get(x.limited); r.get(x.minLimit); r.get(x.maxLimit);
  }
}

// ---- Guide bushing ------------------------------------------------------------------------------

GuideBushInfo DefaultGuideBush() {
  // The values are in part units. The two sets are chosen separately and are not conversions of
  // each other: 4.0 inches would be 101.6 mm, not 80.
  GuideBushInfo b;
  if (PartUnitsInches()) {
    b.faceZ = 0.1;
    b.totalDepth = 4.0;
    b.innerDepth = 1.0;
  } else {
    b.faceZ = 2.0;
    b.totalDepth = 80.0;
    b.innerDepth = 20.0;
  }
  return b;
}

// Writes the newest layout whatever version was read: the version at byte 0, the doubles from byte
// 4 and checkSwiss at byte 44.
void EncodeGuideBush(const GuideBushInfo& bush, uint8_t out[48]) {
  const int32_t version = 3;
  std::memcpy(out, &version, 4);
  const double v[5] = {bush.faceZ, bush.totalDepth, bush.innerDepth, bush.length4, bush.outerDia};
  std::memcpy(out + 4, v, sizeof v);
  std::memcpy(out + 44, &bush.checkSwiss, 4);
}

bool DecodeGuideBush(const uint8_t* bytes, size_t size, GuideBushInfo& bush) {
  // Each version needs the bytes of its fields; a block too short for the version it states is
  // taken as missing rather than read past its end.
  if (!bytes || size < 4) return false;
  int32_t version = 0;
  std::memcpy(&version, bytes, 4);
  if (version < 1) return false;
  // Version 1 has four doubles after the version (4 + 32 = 36), version 2 adds outerDia (44) and
  // version 3 adds checkSwiss (48). A higher version is read as version 3, and bytes beyond that
  // are ignored.
  const size_t need = version >= 3 ? 48 : version == 2 ? 44 : 36;
  if (size < need) return false;
  double v[5] = {};
  std::memcpy(v, bytes + 4, 32);
  bush.faceZ = v[0];
  bush.totalDepth = v[1];
  bush.innerDepth = v[2];
  bush.length4 = v[3];
  // Fields newer than the block keep what the caller put into bush, so the caller must fill it
  // beforehand.
  if (version >= 2) std::memcpy(&bush.outerDia, bytes + 36, 8);
  if (version >= 3) std::memcpy(&bush.checkSwiss, bytes + 44, 4);
  return true;
}

// Part units per metre: 0.0254 m times 39.37007874 is 1 inch, and 0.0254 m times 1000 is 25.4 mm.
double MetresToDoc() { return PartUnitsInches() ? 39.37007874 : 1000.0; }
double DocToMetres() { return 1.0 / MetresToDoc(); }

// The machine name is part of the key, so each machine remembers its own values. Changing the text
// of a key cuts off the settings stored under the old one.
std::string WPPartInfoKey(int32_t n) { return FormatKey("MRK Part Info, WP #%d, '%s'", n); }
std::string WPRotAxesKey(int32_t n) { return FormatKey("MRK Rot Axes, WP #%d, '%s'", n); }
std::string WPGuideBushKey(int32_t n) { return FormatKey("MRK Guide Bushing Info, WP #%d, '%s'", n); }

void SetMachineDataChangedHook(void (*hook)()) { gDataChanged = hook; }
void NotifyMachineDataChanged() {
  if (gDataChanged) gDataChanged();
}

// The part's block wins over the remembered one. Only the points of the latter are scaled, since
// directions and angle limits have no length unit. When the answer is false, block has not been
// touched.
bool ReadWPRotAxesRes(int32_t n, WPRotAxes& block) {
  std::vector<uint8_t> bytes;
  if (ReadDocRes(kAxis, n, bytes) && bytes.size() == kRotAxesBytes) {
    DecodeRotAxes(bytes.data(), block);
    return true;
  }
  if (GetCustomSetting(WPRotAxesKey(n), bytes) && bytes.size() == kRotAxesBytes) {
    DecodeRotAxes(bytes.data(), block);
    for (auto& r : block.rec)
      for (double& v : r.point) v *= MetresToDoc();
    return true;
  }
  return false;
}

void ResetWPCarryDefaults() {
  std::memset(gStockCarry, 0, sizeof gStockCarry);
  std::memset(gClearCarry, 0, sizeof gClearCarry);
}

// ---- Table ------------------------------------------------------------------------------------

void BuildWPTableNow() {
  // Must be set before anything else: the steps below call Rec, which would otherwise start the
  // build again without end.
  gBuilt = true;
  gTable.clear();
  for (auto& wp : gRotZero)
    for (auto& s : wp) s = RotZeroSlot{};
  // Sized by the highest number rather than by the count. Work pieces 1 and 4 give four entries,
  // of which 2 and 3 stay without a node.
  gTable.resize(static_cast<size_t>(HiCompID(the_machine_def, CComponentDef::kWorkPiece)));
  ClearCSMatrixCache();
  for (auto& r : gTable) r.node = -1;
  for (int i = 0; i < the_machine_def.node_count(); ++i) {
    if (the_machine_def.comp_type(i) != CComponentDef::kWorkPiece) continue;
    const int32_t n = static_cast<const CComponentDef*>(the_machine_def.node(i))->get_id();
    if (n < 1 || n > static_cast<int32_t>(gTable.size())) continue;
    // If two nodes carry the same number, the later one in the definition is linked.
    gTable[static_cast<size_t>(n - 1)].node = i;
  }
  // Part info first for every record: the defaults of later work pieces look at work piece 1.
  for (size_t k = 0; k < gTable.size(); ++k) {
    if (gTable[k].node < 0) continue;
    const int32_t n = static_cast<int32_t>(k + 1);
    ReadWPPartInfo(n, gTable[k].info);
    ReadWPGuideBush(n, gTable[k].bush);
    UpdateWPMatrices(n);
  }
  // This may rewrite the rotary axes in a generic machine's definition, so the blocks are computed
  // from the definition only afterwards.
  LoadGenericWPRotAxes();
  for (size_t k = 0; k < gTable.size(); ++k)
    if (gTable[k].node >= 0) ComputeWPRotAxes(static_cast<int32_t>(k + 1), gTable[k].rotAxes);
  MarkMachineCSsStale();
}

bool WPTableBuilt() { return gBuilt; }

// The pointer leads into the table and holds until the table is rebuilt or grows.
const WPRecord* GetWPRecord(int32_t n) { return Rec(n); }
// Writing through the pointer bypasses the setters: the caller has to bring the matrices up to
// date and report the change itself.
WPRecord* EditWPRecord(int32_t n) { return Rec(n); }

// For use after the definition's nodes have moved: node indices and matrices are renewed while the
// edited part info, bushing and rotary axes stay. The table can grow but does not shrink. A work
// piece that is gone keeps its entry with node -1. Before the first build there is nothing to
// relink.
void RelinkWPTable() {
  if (!gBuilt) return;
  const size_t count = static_cast<size_t>(HiCompID(the_machine_def, CComponentDef::kWorkPiece));
  if (gTable.size() < count) gTable.resize(count);
  for (auto& r : gTable) r.node = -1;
  for (int i = 0; i < the_machine_def.node_count(); ++i) {
    if (the_machine_def.comp_type(i) != CComponentDef::kWorkPiece) continue;
    const int32_t n = static_cast<const CComponentDef*>(the_machine_def.node(i))->get_id();
    if (n >= 1 && n <= static_cast<int32_t>(gTable.size())) gTable[static_cast<size_t>(n - 1)].node = i;
  }
  ClearCSMatrixCache();
  for (size_t k = 0; k < gTable.size(); ++k) UpdateWPMatrices(static_cast<int32_t>(k + 1));
}

const CWPDef* GetWPDef(int32_t n) { return DefOf(Rec(n)); }

bool WPNameOf(int32_t n, std::string& text) {
  text.clear();
  const CWPDef* d = GetWPDef(n);
  if (!d) return false;
  text = d->user_name().str();
  return true;
}

bool WPSpinsPart(int32_t n) { return Spins(Rec(n)); }
// Not simply the opposite of WPSpinsPart: both are false for a number without a work piece.
bool IsTableWP(int32_t n) {
  const CWPDef* d = GetWPDef(n);
  return d && !d->spins_part();
}
bool WPHasGuideBush(int32_t n) {
  const CWPDef* d = GetWPDef(n);
  return d && d->spins_part() && d->has_guide_bush();
}
bool WPIsStockType1(int32_t n) {
  const CWPDef* d = GetWPDef(n);
  return d && d->stock_type() == 1;
}
bool AnyWPSpinsPart() {
  EnsureBuilt();
  for (int32_t n = 1; n <= 31 && n <= static_cast<int32_t>(gTable.size()); ++n)
    if (WPSpinsPart(n)) return true;
  return false;
}

// Starts with node itself and climbs by parent name, so the match nearest to the work piece wins.
// The answer is -1 at the top of the tree or when a parent's name leads nowhere.
int FindAxisAbove(int node, int type, int index) {
  // A definition edited in memory may hold a parent cycle: no walk is longer than the nodes.
  for (int i = node, steps = 0; i >= 0 && steps <= the_machine_def.node_count(); ++steps) {
    const CNodeDef* n = the_machine_def.node(i);
    if (!n) return -1;
    if (AxisDefMatches(n, type, index)) return i;
    if (n->parent().empty()) return -1;
    i = FindMachNode(the_machine_def, n->parent());
  }
  return -1;
}

namespace {
const CAxisDef* WPAxis(int32_t n, int type, int index) {
  const WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(index)) return nullptr;
  return AxisNode(FindAxisAbove(r->node, type, index));
}
}  // namespace

bool WPHasLinAxis(int32_t n, int index) { return WPAxis(n, CAxisDef::kLinear, index) != nullptr; }

bool GetWPLinAxisLimits(int32_t n, int index, bool* limited, double limits[2]) {
  return machtables::LinAxisLimitsInDoc(WPAxis(n, CAxisDef::kLinear, index), limited, limits);
}

bool GetWPLinAxisMaxRapid(int32_t n, int index, double* rate) {
  return machtables::LinAxisMaxRapidInDoc(WPAxis(n, CAxisDef::kLinear, index), rate);
}

bool GetWPRotAxisMaxRapid(int32_t n, int index, double* rate) {
  const CAxisDef* a = WPAxis(n, CAxisDef::kRotary, index);
  if (!a) return false;
  // An angular rate needs no length conversion, unlike the linear queries above.
  if (rate) *rate = a->get_max_rapid();
  return true;
}

// ---- Part-info fields -------------------------------------------------------------------------

int32_t FindInitialStockWP(int32_t n) {
  EnsureBuilt();
  const int32_t count = static_cast<int32_t>(gTable.size());
  // Nearest by number, the lower one first at equal distance.
  for (int32_t d = 0; d < count; ++d) {
    for (int32_t m : {n - d, n + d}) {
      const WPRecord* r = Rec(m);
      if (r && r->info.initialStock) return m;
      if (d == 0) break;
    }
  }
  return 0;
}

double GetWPStockMax(int32_t n, int i) {
  const WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return 0;
  if (Spins(r) && i == 1) i = 0;
  // Without initial stock of its own a work piece takes X and Y from the nearest one that has it,
  // while Z stays its own. The recursion ends after one step, because the work piece found has the
  // flag set.
  if (i < 2 && !r->info.initialStock) {
    const int32_t h = FindInitialStockWP(n);
    if (h && h != n) return GetWPStockMax(h, i);
  }
  return r->info.stockMax[i];
}

double GetWPStockMin(int32_t n, int i) {
  const WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return 0;
  if (Spins(r) && i < 2) return -GetWPStockMax(n, 0);
  if (!r->info.initialStock) {
    const int32_t h = FindInitialStockWP(n);
    if (h && h != n) {
      const double v = GetWPStockMin(h, i);
      // Keeps the other work piece's height below this one's own top. If that stock runs from 0 to
      // 50 and the own maximum is 80, the minimum becomes 0 + (80 - 50) = 30.
      return i == 2 ? v + (r->info.stockMax[2] - GetWPStockMax(h, 2)) : v;
    }
  }
  return r->info.stockMin[i];
}

// On a spinning work piece X and Y are one radius: the sign is dropped, all four X and Y limits
// are set together, and a radius below xAccuracy is refused. The value goes into the work piece's
// own record even while GetWPStockMax answers from another one.
bool SetWPStockMax(int32_t n, int i, double v) {
  WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return false;
  if (Spins(r) && i < 2) {
    v = std::fabs(v);
    if (v < xAccuracy) return false;
    SetSymmetric(*r, v);
  } else {
    r->info.stockMax[i] = v;
  }
  NotifyChange();
  return true;
}

// For a spinning work piece -12 and 12 both mean a radius of 12, and the maxima change along with
// the minima.
bool SetWPStockMin(int32_t n, int i, double v) {
  WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return false;
  if (Spins(r) && i < 2) {
    if (std::fabs(v) < xAccuracy) return false;
    SetSymmetric(*r, std::fabs(v));
  } else {
    r->info.stockMin[i] = v;
  }
  NotifyChange();
  return true;
}

// The work piece's own record, whether or not it has initial stock; GetWPStockBox is the query
// that follows the flag.
bool GetWPBox(int32_t n, CBox3d& box) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  box.max = P3(r->info.stockMax);
  box.min = P3(r->info.stockMin);
  if (Spins(r)) {
    box.max.y = box.max.x;
    box.min.x = box.min.y = -box.max.x;
  }
  return true;
}

bool GetWPStockBox(int32_t n, int16_t cs, CBox3d& box) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  const int32_t h = r->info.initialStock ? n : FindInitialStockWP(n);
  if (!h || h == n) {
    GetWPBox(n, box);
  } else {
    GetWPBox(h, box);
    // X, Y and the height come from the other work piece and the top from this one, which agrees
    // with what GetWPStockMax and GetWPStockMin give for Z.
    const double height = box.max.z - box.min.z;
    box.max.z = r->info.stockMax[2];
    box.min.z = box.max.z - height;
  }
  if (cs != 0) {
    trMatrix m;
    TransformBBox(box, BaseToCS(n, cs, m));
  }
  return true;
}

bool SetWPStockBox(int32_t n, int16_t cs, const CBox3d& in) {
  WPRecord* r = Rec(n);
  if (!r) return false;
  CBox3d box = in;
  if (cs != 0) {
    trMatrix m;
    BaseToCS(n, cs, m);
    // BaseToCS leads from base to CS, so its inverse brings the given box back into the base
    // coordinates that the record holds.
    InvertMatrix(m);
    TransformBBox(box, m);
  }
  Put3(r->info.stockMax, box.max);
  Put3(r->info.stockMin, box.min);
  // Of the X and Y limits just stored, only the X maximum counts on a spinning work piece; it
  // becomes the radius.
  if (Spins(r)) SetSymmetric(*r, r->info.stockMax[0]);
  NotifyChange();
  return true;
}

bool WPHasInitialStock(int32_t n) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  // The only entry of a table has stock whatever its flag says, as there is no other work piece to
  // take it from.
  return gTable.size() == 1 || r->info.initialStock != 0;
}
void SetWPInitialStock(int32_t n, bool flag) {
  if (WPRecord* r = Rec(n)) {
    r->info.initialStock = flag ? 1 : 0;
    NotifyChange();
  }
}
bool WPHasPreloadStock(int32_t n) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  return gTable.size() == 1 || r->info.preloadStock != 0;
}
void SetWPPreloadStock(int32_t n, bool flag) {
  if (WPRecord* r = Rec(n)) {
    r->info.preloadStock = flag ? 1 : 0;
    NotifyChange();
  }
}
bool IsWPShown(int32_t n, bool orCurrent) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  return r->info.shown != 0 || (orCurrent && GetCurOpCSWP() == n);
}
// Sends no change notification, unlike the stock flags above.
void SetWPShown(int32_t n, bool flag) {
  if (WPRecord* r = Rec(n)) r->info.shown = flag ? 1 : 0;
}

TPt3d GetWPPartOffsetVec(int32_t n) {
  const WPRecord* r = Rec(n);
  if (!r) return {};
  TPt3d v = P3(r->info.partOffset);
  // A spinning part stays centred on its spindle, so X and Y read as zero. The stored values are
  // kept.
  if (Spins(r)) v.x = v.y = 0;
  return v;
}

double GetWPPartOffsetCoord(int32_t n, int i) {
  if (!machtables::ValidAxisIndex(i)) return 0;
  const TPt3d v = GetWPPartOffsetVec(n);
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

namespace {
void ApplyPartOffset(int32_t n, WPRecord& r, const double nv[3]) {
  // Compares the offset as GetWPPartOffsetVec reports it, not as stored. Setting X on a spinning
  // work piece therefore stores the number but causes no recalculation and no notification.
  const TPt3d before = GetWPPartOffsetVec(n);
  std::memcpy(r.info.partOffset, nv, 3 * sizeof(double));
  const TPt3d after = GetWPPartOffsetVec(n);
  if (std::fabs(after.x - before.x) > 1e-12 || std::fabs(after.y - before.y) > 1e-12 ||
      std::fabs(after.z - before.z) > 1e-12) {
    ClearCSMatrixCache();
    UpdateWPMatrices(n);
    NotifyChange();
  }
}
}  // namespace

void SetWPPartOffsetCoord(int32_t n, int i, double v) {
  WPRecord* r = Rec(n);
  if (!r || !machtables::ValidAxisIndex(i)) return;
  double nv[3];
  // Starts from the stored values rather than the reported ones, so the X and Y hidden on a
  // spinning work piece survive an edit of Z.
  std::memcpy(nv, r->info.partOffset, sizeof nv);
  nv[i] = v;
  ApplyPartOffset(n, *r, nv);
}

void SetWPPartOffsetVec(int32_t n, const TPt3d& v) {
  WPRecord* r = Rec(n);
  if (!r) return;
  const double nv[3] = {v.x, v.y, v.z};
  ApplyPartOffset(n, *r, nv);
}

double GetWPClearance(int32_t n, int i) {
  const WPRecord* r = Rec(n);
  return r && machtables::ValidAxisIndex(i) ? r->info.clearance[i] : 0;
}

void SetWPClearance(int32_t n, int i, double v) {
  WPRecord* r = Rec(n);
  // A change within xAccuracy is dropped, which saves the recalculation that a real change sets
  // off.
  if (!r || !machtables::ValidAxisIndex(i) || std::fabs(r->info.clearance[i] - v) <= xAccuracy) return;
  r->info.clearance[i] = v;
  if (auto recalc = GetOpServiceHooks().triggerClearanceRecalc) recalc(1);
  NotifyChange();
}

// Reads 0 on a generic machine, without a spindle or with a guide bushing. The setter stores the
// width regardless, and it shows once those conditions allow it.
double GetWPChuckWidth(int32_t n) {
  const WPRecord* r = Rec(n);
  if (!r || IsGeneric() || !Spins(r) || WPHasGuideBush(n)) return 0;
  return r->info.chuckWidth;
}

void SetWPChuckWidth(int32_t n, double v) {
  WPRecord* r = Rec(n);
  if (!r || std::fabs(r->info.chuckWidth - v) <= xAccuracy) return;
  r->info.chuckWidth = v;
  NotifyChange();
}

namespace {
// Shared by the front face, back face and cut-off getters through a member pointer. They read 0 on
// a work piece that does not spin, although the setter stores the value for any existing one.
double LatheLength(int32_t n, double WPPartInfo::*field) {
  const WPRecord* r = Rec(n);
  return r && Spins(r) ? r->info.*field : 0;
}
void SetLatheLength(int32_t n, double WPPartInfo::*field, double v) {
  if (WPRecord* r = Rec(n)) {
    r->info.*field = v;
    NotifyChange();
  }
}
}  // namespace

double GetWPFrontFaceAllowance(int32_t n) { return LatheLength(n, &WPPartInfo::frontFaceAllowance); }
void SetWPFrontFaceAllowance(int32_t n, double v) { SetLatheLength(n, &WPPartInfo::frontFaceAllowance, v); }
double GetWPBackFaceAllowance(int32_t n) { return LatheLength(n, &WPPartInfo::backFaceAllowance); }
void SetWPBackFaceAllowance(int32_t n, double v) { SetLatheLength(n, &WPPartInfo::backFaceAllowance, v); }
double GetWPCutOffWidth(int32_t n) { return LatheLength(n, &WPPartInfo::cutOffWidth); }
void SetWPCutOffWidth(int32_t n, double v) { SetLatheLength(n, &WPPartInfo::cutOffWidth, v); }

namespace {
// Without a guide bushing the getters read 0 and the setters drop the value, so the record keeps
// what it had. These setters send no notification.
double BushValue(int32_t n, double GuideBushInfo::*field) {
  const WPRecord* r = Rec(n);
  return r && WPHasGuideBush(n) ? r->bush.*field : 0;
}
void SetBushValue(int32_t n, double GuideBushInfo::*field, double v) {
  WPRecord* r = Rec(n);
  if (r && WPHasGuideBush(n)) r->bush.*field = v;
}
}  // namespace

double GetWPGuideBushFaceZ(int32_t n) { return BushValue(n, &GuideBushInfo::faceZ); }
void SetWPGuideBushFaceZ(int32_t n, double v) { SetBushValue(n, &GuideBushInfo::faceZ, v); }
double GetWPGuideBushTotalDepth(int32_t n) { return BushValue(n, &GuideBushInfo::totalDepth); }
void SetWPGuideBushTotalDepth(int32_t n, double v) { SetBushValue(n, &GuideBushInfo::totalDepth, v); }
double GetWPGuideBushInnerDepth(int32_t n) { return BushValue(n, &GuideBushInfo::innerDepth); }
void SetWPGuideBushInnerDepth(int32_t n, double v) { SetBushValue(n, &GuideBushInfo::innerDepth, v); }
double GetWPGuideBushLength4(int32_t n) { return BushValue(n, &GuideBushInfo::length4); }
void SetWPGuideBushLength4(int32_t n, double v) { SetBushValue(n, &GuideBushInfo::length4, v); }
double GetWPGuideBushOuterDia(int32_t n) { return BushValue(n, &GuideBushInfo::outerDia); }
void SetWPGuideBushOuterDia(int32_t n, double v) { SetBushValue(n, &GuideBushInfo::outerDia, v); }
bool GetWPCheckSwiss(int32_t n) {
  const WPRecord* r = Rec(n);
  return r && WPHasGuideBush(n) && r->bush.checkSwiss != 0;
}
void SetWPCheckSwiss(int32_t n, int32_t flag) {
  WPRecord* r = Rec(n);
  // Only the low byte of flag counts, and the stored value is 0 or 1.
  if (r && WPHasGuideBush(n)) r->bush.checkSwiss = (flag & 0xFF) ? 1 : 0;
}

// ---- Matrices ---------------------------------------------------------------------------------


const trMatrix* GetWorldToWPMatrix(int32_t n) {
  // The answer is not null even without a record; a shared matrix stands in. A pointer to a
  // record's matrix lasts as long as the table entry does.
  const WPRecord* r = Rec(n);
  return r ? &r->worldToWP : &machtables::NoRecordMatrix();
}
const trMatrix* GetWPToWorldMatrix(int32_t n) {
  const WPRecord* r = Rec(n);
  return r ? &r->wpToWorld : &machtables::NoRecordMatrix();
}
const trMatrix* GetWorldToWPDisplayMatrix(int32_t n) {
  const WPRecord* r = Rec(n);
  return r ? &r->worldToDisplay : &machtables::NoRecordMatrix();
}
const trMatrix* GetWPDisplayToWorldMatrix(int32_t n) {
  const WPRecord* r = Rec(n);
  return r ? &r->displayToWorld : &machtables::NoRecordMatrix();
}

trMatrix& GetWPToWPMatrix(trMatrix& out, int16_t csA, int16_t csB) {
  GetIdentityMatrix(out);
  if (csA == csB) return out;
  const int32_t a = GetCSWorkpiece(csA), b = GetCSWorkpiece(csB);
  if (a == b) return out;
  GetWPDisplayMatrix(b, out);
  trMatrix ma;
  GetWPDisplayMatrix(a, ma);
  return ConcatMatrices(out, ma);
}

// ---- Other queries ------------------------------------------------------------------------------

int32_t GetTailstockHomePos(int32_t n, TPt3d& point) {
  point = {};
  // The tailstock is looked up by the generated name of component 900 + n, so 902 belongs to work
  // piece 2. Without such a node the answer is -1 and the point stays at the origin.
  const int node = FindMachNode(the_machine_def, MakeCompName(CComponentDef::kOther, 900 + n));
  if (node < 0) return -1;
  trMatrix w;
  GetWorldMatrix(the_machine_def, node, w);
  point = TPt3d{w.m[0][3], w.m[1][3], w.m[2][3]} * MetresToDoc();
  TransformPos(point, *GetWorldToWPMatrix(n));
  point -= GetWPPartOffsetVec(n);
  return 0;
}

int32_t GetCurOpCSWP() { return GetCSWorkpiece(static_cast<int16_t>(GetCurOpCS())); }

void SetCurCSForWP(int32_t n) {
  if (GetCurOpCSWP() == n) return;
  const int16_t cur = static_cast<int16_t>(GetCurOpCS());
  int16_t found = 0;
  // A lathe CS is replaced by a turning CS of the new work piece; any other is matched by its
  // matrix. If neither finds one, the first CS in the work piece's list is used, and with an empty
  // list the current CS stays.
  if (LathePart() && IsLatheCS(cur)) {
    found = FindTurningCS(n, false, nullptr);
  } else {
    CSMatchRec match;
    FindCSForMatrix(match, *GetCSMatrix(cur), 0, false, n, 2);
    found = match.cs;
  }
  if (found <= 0) {
    const std::vector<int16_t> list = GetWPCSList(n);
    if (list.empty()) return;
    found = list.front();
  }
  SetCurOpCS(static_cast<uint16_t>(found));
  SetCurPathCS(static_cast<uint16_t>(found));
}

bool CopyWPStockBoxes(std::vector<CBox3d>& boxes) {
  EnsureBuilt();
  boxes.clear();
  // Entries without a node are copied too, so that a box's index stays the work piece number minus
  // 1, as SwapWPStockBoxes expects.
  for (const WPRecord& r : gTable) boxes.push_back(CBox3d{P3(r.info.stockMax), P3(r.info.stockMin)});
  return !boxes.empty();
}

// Exchanges the boxes, so a second call with the same list restores the table. It sends no
// notification, and entries beyond the shorter of the two lists stay as they are.
void SwapWPStockBoxes(std::vector<CBox3d>& boxes) {
  EnsureBuilt();
  for (size_t i = 0; i < gTable.size() && i < boxes.size(); ++i) {
    CBox3d held{P3(gTable[i].info.stockMax), P3(gTable[i].info.stockMin)};
    Put3(gTable[i].info.stockMax, boxes[i].max);
    Put3(gTable[i].info.stockMin, boxes[i].min);
    boxes[i] = held;
  }
}

void PushWPPositionMode(bool flag) { gPositionModes.push_back(flag ? 1 : 0); }
void PopWPPositionMode() {
  if (!gPositionModes.empty()) gPositionModes.pop_back();
}
bool UseDisplayFramePosition() { return !gPositionModes.empty() && gPositionModes.back() != 0; }

double GetWPRotZeroAngle(int32_t n, int index) {
  if (IsGeneric() || !machtables::ValidAxisIndex(index)) return 0;
  const bool cached = n >= 1 && n <= 32;
  if (cached && gRotZero[n - 1][index].known) return gRotZero[n - 1][index].value;
  // This call may build the table, which empties the cache, so the slot is written only after it.
  // A missing axis is remembered as 0 as well.
  const CAxisDef* a = WPAxis(n, CAxisDef::kRotary, index);
  const double v = a ? a->get_zero() : 0;
  if (cached) gRotZero[n - 1][index] = RotZeroSlot{true, v};
  return v;
}

// ---- Saving -------------------------------------------------------------------------------------

void SaveWPTable() {
  // A table that was not built must not be saved, as the deletions below would remove the part's
  // blocks with nothing to replace them.
  if (!gBuilt || !machtables::PartIsOpen() || gTable.empty()) return;
  // All blocks go first, so a work piece or a guide bushing that no longer exists leaves none
  // behind.
  DeleteAllResOfType(refnums.docRefNum, kPinf, true);
  DeleteAllResOfType(refnums.docRefNum, kAxis, true);
  DeleteAllResOfType(refnums.docRefNum, kBush, true);
  for (size_t k = 0; k < gTable.size(); ++k) {
    const WPRecord& r = gTable[k];
    if (r.node < 0) continue;
    const int32_t n = static_cast<int32_t>(k + 1);
    uint8_t info[kPartInfoBytes], axes[kRotAxesBytes];
    EncodePartInfo(r.info, info);
    EncodeRotAxes(r.rotAxes, axes);
    AddDocBytes(kPinf, n, info, sizeof info);
    AddDocBytes(kAxis, n, axes, sizeof axes);
    if (WPHasGuideBush(n)) {
      uint8_t b[kBushBytes];
      EncodeGuideBush(r.bush, b);
      AddDocBytes(kBush, n, b, sizeof b);
    }
  }
  // Work piece 1's present values become the defaults for work pieces that are later read without
  // a block.
  UpdateClearanceCarryDefaults();
  UpdateStockCarryDefaults();
}

void SaveWPTableToApp() {
  if (!gBuilt) return;
  SaveWPTable();
  // Clears the keys of this machine for numbers 1 to 32 before writing, so that work pieces no
  // longer present are not remembered.
  for (int32_t n = 1; n <= 32; ++n) {
    RemoveCustomSetting(WPPartInfoKey(n));
    RemoveCustomSetting(WPRotAxesKey(n));
    RemoveCustomSetting(WPGuideBushKey(n));
  }
  const double f = DocToMetres();
  for (size_t k = 0; k < gTable.size(); ++k) {
    const WPRecord& r = gTable[k];
    if (r.node < 0) continue;
    const int32_t n = static_cast<int32_t>(k + 1);
    // Scaled in a copy, because the table has to stay in part units. Metres let a part in inches
    // and one in millimetres share the same settings.
    WPPartInfo info = r.info;
    ScaleInfoLengths(info, f);
    uint8_t infoBytes[kPartInfoBytes];
    EncodePartInfo(info, infoBytes);
    PutCustomSetting(WPPartInfoKey(n), infoBytes, sizeof infoBytes);
    WPRotAxes axes = r.rotAxes;
    for (auto& a : axes.rec)
      for (double& v : a.point) v *= f;
    uint8_t axesBytes[kRotAxesBytes];
    EncodeRotAxes(axes, axesBytes);
    PutCustomSetting(WPRotAxesKey(n), axesBytes, sizeof axesBytes);
    if (WPHasGuideBush(n)) {
      GuideBushInfo bush = r.bush;
      ScaleBushLengths(bush, f);
      uint8_t b[kBushBytes];
      EncodeGuideBush(bush, b);
      PutCustomSetting(WPGuideBushKey(n), b, sizeof b);
    }
  }
}

// ---- Rotary axes ----------------------------------------------------------------------------------

namespace {

void ResetRotAxes(WPRotAxes& block) {
  block = WPRotAxes{};
  for (int i = 0; i < 3; ++i) {
    // Needed since 0 is a valid axis index: a zeroed next would name the axis about X as the
    // successor.
    block.rec[i].next = -1;
    block.rec[i].dir[i] = 1;
  }
}

}  // namespace

bool ComputeWPRotAxes(int32_t n, WPRotAxes& block) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  ResetRotAxes(block);
  const auto* wp = static_cast<const CComponentDef*>(the_machine_def.node(r->node));
  trMatrix m = wp->get_matrix();
  // m leads from the coordinates of the node reached so far into those of the work piece. Each
  // component passed on the way up adds its inverse at the right; axis nodes add nothing.
  InvertMatrix(m);
  int prev = -1;
  const CNodeDef* node = wp;
  for (int steps = 0; node && !node->parent().empty() && steps <= the_machine_def.node_count(); ++steps) {
    node = the_machine_def.node(FindMachNode(the_machine_def, node->parent()));
    if (!node) break;
    if (node->node_type() != CNodeDef::kAxisNode) {
      trMatrix inv = static_cast<const CComponentDef*>(node)->get_matrix();
      InvertMatrix(inv);
      ConcatMatrices(m, inv);
      continue;
    }
    const auto* a = static_cast<const CAxisDef*>(node);
    const int i = a->axis();
    // Linear axes are passed over, and of two rotary axes with the same index the one nearer the
    // work piece is kept.
    if (a->axis_type() != CAxisDef::kRotary || !machtables::ValidAxisIndex(i) || block.rec[i].inUse) continue;
    WPRotAxisRec& rec = block.rec[i];
    rec.inUse = 1;
    TPt3d p = a->get_pos();
    TransformPos(p, m);
    TPt3d d = a->get_axis_vec();
    TransformNorm(d, m);
    Put3(rec.point, p);
    Put3(rec.dir, d);
    rec.limited = a->get_limited() ? 1 : 0;
    rec.minLimit = a->get_min_limit();
    rec.maxLimit = a->get_max_limit();
    // Links the chain from the work piece upwards. With C directly above the work piece and A
    // above C, rec[2] is the head, rec[2].next is 0 and rec[0].next stays -1.
    if (prev >= 0) block.rec[prev].next = i;
    prev = i;
  }
  CompleteRotAxisFrame(block);
  for (auto& rec : block.rec)
    for (double& v : rec.point) v *= MetresToDoc();
  return true;
}

// Makes the three directions span space while leaving the first axis in use as it is. Directions
// that already do so are not changed; otherwise a missing one is built from cross products.
void CompleteRotAxisFrame(WPRotAxes& block) {
  int a = -1;
  for (int i = 0; i < 3 && a < 0; ++i)
    if (block.rec[i].inUse) a = i;
  auto dir = [&](int i) { return P3(block.rec[i].dir); };
  auto set = [&](int i, const TPt3d& v) { Put3(block.rec[i].dir, v); };
  if (a < 0) {
    for (int i = 0; i < 3; ++i) set(i, TPt3d{i == 0 ? 1.0 : 0, i == 1 ? 1.0 : 0, i == 2 ? 1.0 : 0});
    return;
  }
  int b = (a + 1) % 3, c = (a + 2) % 3;
  // Puts an axis in use ahead of an unused one, so that the real direction is the base and the
  // unused one is adjusted.
  if (!block.rec[b].inUse && block.rec[c].inUse) std::swap(b, c);
  TPt3d n = Cross(dir(a), dir(b));
  if (n.normalize(1.0, 1e-15)) {
    // c is replaced only when it lies nearly in the plane of a and b. For a = (1,0,0) and b =
    // (0,1,0), n is (0,0,1): a c of (0,0,1) has dot product 1 and stays, while (1,0,0) has 0 and
    // becomes n.
    if (std::fabs(Dot(n, dir(c))) < 2.6e-7) set(c, n);
    return;
  }
  // Reached when a and b are parallel; a and c then determine b.
  TPt3d nc = Cross(dir(a), dir(c));
  if (nc.normalize(1.0, 1e-15)) {
    set(b, nc);
    return;
  }
  const TPt3d da = dir(a);
  // All three are parallel, so b becomes a horizontal direction square to a. For a along Z this
  // vector is zero and X is used instead; c is then Z x X = Y.
  TPt3d nb{-da.y, da.x, 0};
  if (!nb.normalize(1.0, 1e-15)) nb = {1, 0, 0};
  set(b, nb);
  TPt3d ncc = Cross(da, nb);
  ncc.normalize(1.0, 1e-15);
  set(c, ncc);
}

// Lists the chain from the work piece upwards and returns its length; entries of order past that
// length are not written. The head is the first axis in use that no other one in use names as its
// next. A closed ring such as 0, 1, 0 has no head and gives 0.
int ChainOrder(const WPRotAxes& block, int order[3]) {
  int head = -1;
  for (int i = 0; i < 3 && head < 0; ++i) {
    if (!block.rec[i].inUse) continue;
    bool named = false;
    for (int j = 0; j < 3; ++j)
      if (j != i && block.rec[j].inUse && block.rec[j].next == i) named = true;
    if (!named) head = i;
  }
  int count = 0;
  for (int i = head; i >= 0 && i <= 2 && count < 3 && block.rec[i].inUse; i = block.rec[i].next) {
    bool seen = false;
    for (int k = 0; k < count; ++k) seen = seen || order[k] == i;
    // A next that leads back to an axis already listed ends the walk.
    if (seen) break;
    order[count++] = i;
  }
  return count;
}

// The answer only tells whether the work piece exists, so it is true for an empty chain as well.
// Missing entries are -1 unless withDefaults is set, and even an unknown work piece then gets 0,
// 1, 2. Output pointers may be null.
bool GetWPRotAxes(int32_t n, int32_t* first, int32_t* second, int32_t* third, bool withDefaults) {
  int32_t out[3] = {-1, -1, -1};
  const WPRecord* r = Rec(n);
  bool ok = r != nullptr;
  if (!ok) {
    if (withDefaults) out[0] = 0, out[1] = 1, out[2] = 2;
  } else {
    int order[3];
    const int count = ChainOrder(r->rotAxes, order);
    for (int k = 0; k < count; ++k) out[k] = order[k];
    if (withDefaults) {
      if (out[0] < 0 && out[1] < 0) {
        out[0] = 0;
        out[1] = 1;
      } else if (out[0] < 0) {
        out[0] = out[1] == 2 ? 0 : 1 - out[1];
      } else if (out[1] < 0) {
        // Picks a second axis that differs from the first: 0 gives 1, 1 gives 0 and 2 gives 1.
        out[1] = out[0] == 2 ? 1 : 1 - out[0];
      }
    }
  }
  if (first) *first = out[0];
  if (second) *second = out[1];
  if (third) *third = out[2];
  return ok;
}

bool WPHasRotAxis(int32_t n, int i) {
  const WPRecord* r = Rec(n);
  return r && machtables::ValidAxisIndex(i) && r->rotAxes.rec[i].inUse;
}

bool IsRotaryWP(int32_t n) {
  for (int i = 0; i < 3; ++i)
    if (WPHasRotAxis(n, i)) return true;
  return false;
}

bool GetWPRotAxisDir(int32_t n, int i, TPt3d& direction) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  // An index out of range is not an error here: it gives the Z direction and true.
  direction = machtables::ValidAxisIndex(i) ? P3(r->rotAxes.rec[i].dir) : TPt3d{0, 0, 1};
  return true;
}

bool GetWPRotAxisLimits(int32_t n, int i, bool* limited, double limits[2]) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  const WPRotAxisRec none{};
  const WPRotAxisRec& rec = machtables::ValidAxisIndex(i) ? r->rotAxes.rec[i] : none;
  if (limited) *limited = rec.limited != 0;
  if (limits) {
    limits[0] = rec.minLimit;
    limits[1] = rec.maxLimit;
  }
  return true;
}

bool GetWPRotAxisPos(int32_t n, int i, TPt3d& point) {
  const WPRecord* r = Rec(n);
  if (!r) return false;
  // The record holds the point in base coordinates, and callers get it relative to the part: a
  // stored Z of 100 with an offset of 30 reads as 70.
  point = machtables::ValidAxisIndex(i) ? P3(r->rotAxes.rec[i].point) - GetWPPartOffsetVec(n) : TPt3d{};
  return true;
}

bool GetWPRotAxisZeroDir(int32_t n, int i, TPt3d* direction) {
  TPt3d out{0, 0, 1};
  const WPRecord* r = Rec(n);
  if (r && machtables::ValidAxisIndex(i)) {
    // A generic machine derives the zero direction from the axis alone: an axis along X or Y gives
    // Z, and one along Z gives X. Other machines take it from the axis node and carry it through
    // world coordinates into those of the work piece.
    if (IsGeneric()) {
      const TPt3d d = P3(r->rotAxes.rec[i].dir);
      const double len = std::hypot(d.x, d.y);
      // Square to the axis in the plane through the axis and Z: d x (the horizontal unit normal).
      out = len <= 1e-15 ? TPt3d{1, 0, 0} : Cross(d, TPt3d{-d.y, d.x, 0} * (1.0 / len));
    } else if (const int ax = FindAxisAbove(r->node, CAxisDef::kRotary, i); ax >= 0) {
      out = static_cast<const CAxisDef*>(the_machine_def.node(ax))->get_zero_vec();
      trMatrix axisWorld, wpWorld;
      GetWorldMatrix(the_machine_def, ax, axisWorld);
      GetWorldMatrix(the_machine_def, r->node, wpWorld);
      InvertMatrix(wpWorld);
      TransformNorm(out, axisWorld);
      TransformNorm(out, wpWorld);
    }
  }
  if (direction) *direction = out;
  return true;
}

bool GetWPFirstRotAxisDir(int32_t n, TPt3d& direction) {
  direction = {0, 0, 1};
  const WPRecord* r = Rec(n);
  if (!r) return false;
  int order[3];
  if (ChainOrder(r->rotAxes, order) < 1) return false;
  direction = P3(r->rotAxes.rec[order[0]].dir);
  return true;
}

int32_t WPAxisDirSign(int32_t n) { return GetWPAxisDirSignOf(n) < 0 ? -1 : 1; }

double GetWPAxisDirSignOf(int32_t n) {
  TPt3d d;
  if (!GetWPFirstRotAxisDir(n, d)) return 1;
  // -1 means that the first rotary axis points along negative X, Y or Z, within about 0.04
  // degrees. A slanted axis counts as positive, and so does a work piece without rotary axes.
  return d.x < -0.99999974 || d.y < -0.99999974 || d.z < -0.99999974 ? -1 : 1;
}

// Looks at the table entry directly instead of through Rec, so it also answers for a number
// without a node.
bool HasDisplayFrame(int32_t n) {
  EnsureBuilt();
  return n >= 1 && n <= static_cast<int32_t>(gTable.size()) &&
         gTable[static_cast<size_t>(n - 1)].info.displayFrame != 0;
}

bool GetWPDisplayMatrix(int32_t n, trMatrix& matrix) {
  GetIdentityMatrix(matrix);
  if (!HasDisplayFrame(n)) return false;
  const WPPartInfo& info = gTable[static_cast<size_t>(n - 1)].info;
  TPt3d x = P3(info.frameX);
  if (!x.normalize(1.0, 1e-15)) return false;
  // Z comes from X and Y, and the stored Y serves no other purpose, so a Y that is not quite
  // square to X still yields a proper frame. When X and Y are parallel or zero, the answer is
  // false and the matrix stays the identity.
  TPt3d z = Cross(x, P3(info.frameY));
  if (!z.normalize(1.0, 1e-15)) return false;
  const TPt3d origin = P3(info.frameOrigin);
  MatrixFromAxes(matrix, z, &x, &origin);
  return true;
}

// Stores the X and Y columns and the origin; the Z column is dropped and later rebuilt as X x Y.
// The frame enters the display matrices only while the displayFrame flag is set.
void SetWPDisplayMatrix(int32_t n, const trMatrix& matrix) {
  EnsureBuilt();
  if (n < 1 || n > static_cast<int32_t>(gTable.size())) return;
  WPPartInfo& info = gTable[static_cast<size_t>(n - 1)].info;
  for (int k = 0; k < 3; ++k) {
    info.frameX[k] = matrix.m[k][0];
    info.frameY[k] = matrix.m[k][1];
    info.frameOrigin[k] = matrix.m[k][3];
  }
  ClearCSMatrixCache();
  UpdateWPMatrices(n);
}

void SetWPDisplayFrameFlag(int32_t n, bool flag) {
  EnsureBuilt();
  if (n < 1 || n > static_cast<int32_t>(gTable.size())) return;
  WPPartInfo& info = gTable[static_cast<size_t>(n - 1)].info;
  if ((info.displayFrame != 0) != flag) {
    // The flag has to change before the matrix is set, because UpdateWPMatrices reads it. Either
    // change resets the frame to the identity, so switching off and on again loses the former
    // frame.
    info.displayFrame = flag ? 1 : 0;
    trMatrix id;
    SetWPDisplayMatrix(n, GetIdentityMatrix(id));
  }
  NotifyChange();
}
