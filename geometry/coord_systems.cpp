/*
 * Keeps the coordinate systems of the open part in one table indexed by CS number and supplies the
 * matrices between any two of them. SetCSMatrix stores each matrix with its inverse, and
 * InvalidateCS drops the cached conversions that used the CS. Conversions go through
 * GetMatrixCSToCS, which passes through part space and remembers eight results. A sorted list and
 * a list of marked entries hold numbers into the table and must be kept in step with it.
 * LoadCSList fills this state, SaveCSList writes it and ReleaseCSNames empties it. Callbacks and
 * allocation can move the table, so record pointers are looked up again after such calls.
 */
#include "geometry/coord_systems.h"

#include "geometry/axis_labels.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/counted_strings.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr ResType kCosyType = FourCC("cosy");
constexpr ResType kCscmType = FourCC("cscm");
constexpr ResType kOpcsType = FourCC("opcs");
constexpr int16_t kCSStrings = 14;
constexpr int kCacheSlots = 8;

struct CacheSlot {
  int16_t from = 0;
  int16_t to = 0;  // 0: empty
  uint8_t flag = 0;
  trMatrix matrix;
};

std::vector<CSRec> gTable;     // indexed by CS number; empty while no part is open
std::vector<int16_t> gList;    // part CSs in use, ascending
std::vector<int16_t> gMarked;  // the listed CSs whose marked byte is set, ascending
// Position in gList counted from 0, or -1 when there is none; it has to be worked out again when
// entries before it are removed.
int16_t gCurCSListIndex = -1;
int16_t gCurCS = 0;
// The display state the current CS had before SetCurCS set its record to 0. DeselectCurCS writes
// it back.
int32_t gHeldDisplayState = 0;
uint16_t gCurOpCS = 1;
uint16_t gCurPathCS = 1;
// While nonzero, GetMatrixCSToCS treats each request as if its work piece flag were off.
uint8_t gWPFrameOverride = 0;
CacheSlot gCache[kCacheSlots];
// The slot of the last hit or fill: it is tried first, and replacement starts just after it.
int16_t gCacheLastSlot = 0;
std::vector<std::pair<CSEventCallback, void*>> gEventCallbacks;
CSServiceHooks gHooks;

const trMatrix& IdentityMatrix() {
  static const trMatrix id;
  return id;
}

// Record 0 is refused here, unlike in GetCSRec, because it is only a placeholder. The pointer is
// good until gTable is resized, cleared or swapped.
CSRec* Rec(int16_t n) { return n >= 1 && size_t(n) < gTable.size() ? &gTable[size_t(n)] : nullptr; }
CSRec* LiveRec(int16_t n) {
  CSRec* r = Rec(n);
  return r && r->inUse ? r : nullptr;
}

bool WindowOpen(int16_t w) { return gHooks.isWindowOpen && gHooks.isWindowOpen(w); }

void GetText(char* out, int16_t index) { getlocalresstr(out, kCSStrings, index); }

// Length of the number prefix of a stored name ("  7: ", "1234: "): blanks, digits, ": ".
size_t NamePrefixLength(const char* s) {
  // For "  7: Top" the scan passes two blanks and one digit, finds ": " and gives 5, the offset of
  // "Top".
  size_t i = 0;
  while (s[i] == ' ') ++i;
  if (s[i] == '-') ++i;
  const size_t digits = i;
  while (s[i] >= '0' && s[i] <= '9') ++i;
  // Zero means no prefix, so the caller keeps the whole text: "12:30" gives 0 because no blank
  // follows the colon. Reading s[i + 1] stays inside the string since s[i] is then a colon, not
  // the terminator.
  if (i == digits || s[i] != ':' || s[i + 1] != ' ') return 0;
  return i + 2;
}

// The name block of n, at least kCSNameSize bytes and terminated.
Handle NameBlock(CSRec& r) {
  // The block is made on first use, so callers still have to test the result for null.
  if (!r.name) r.name = NewHandleClear(kCSNameSize);
  if (r.name && GetHandleSize(r.name) < kCSNameSize) {
    const Size old = GetHandleSize(r.name);
    SetHandleSize(r.name, kCSNameSize);
    if (*r.name) std::memset(*r.name + old, 0, size_t(kCSNameSize - old));
  }
  if (r.name && *r.name) (*r.name)[kCSNameSize - 1] = 0;
  return r.name;
}

void WriteNameText(int16_t n, CSRec& r, const char* text) {
  Handle h = NameBlock(r);
  if (!h || !*h) return;
  char buf[kCSNameSize];
  // The number is padded to three places and grows when it needs more: 7 gives "  7: " and 1234
  // gives "1234: ". Text that does not fit is cut so that the terminator stays within the block.
  std::snprintf(buf, sizeof buf, "%3.0d: %s", int(n), text ? text : "");
  std::memcpy(*h, buf, kCSNameSize);
}

void MarkPartChanged() { GeoSetPartChanged(); }

int16_t WPXYCS(int32_t wp) { return WPStdCS(wp, kStdXY); }

}  // namespace

// ---- Codec ------------------------------------------------------------------------------------

void EncodeCSRec(const CSRec& r, uint8_t* out) {
  lecodec::Writer w(out);
  w.u8(r.inUse);
  w.u8(r.nameIsResource);
  w.u8(r.nameChanged);
  w.u8(r.userCS);
  w.i32(r.displayState);
  w.i32(r.planeKind);
  w.i32(r.useCount);
  w.i32(r.workPiece);
  w.i32(r.attrSetIndex);
  // The fields so far take 4 + 5 * 4 = 24 bytes; these 8 fill the handle's place and reach offset
  // 32, where the first matrix starts.
  w.zeros(8);
  EncodeMatrix(r.csToPart, out + offsetof(CSRecLayout, csToPart));
  EncodeMatrix(r.partToCS, out + offsetof(CSRecLayout, partToCS));
  // The matrices are written by offset, which does not advance w, so the tail needs its own writer
  // at 32 + 98 + 98 = 228. Its 12 bytes end the record at 240.
  lecodec::Writer tail(out + offsetof(CSRecLayout, profileDepth));
  tail.f64(r.profileDepth);
  tail.i32(r.wfo);
}

bool DecodeCSRec(const uint8_t* in, CSRec& r) {
  lecodec::Reader rd(in);
  r.inUse = rd.u8();
  r.nameIsResource = rd.u8();
  r.nameChanged = rd.u8();
  r.userCS = rd.u8();
  r.displayState = rd.i32();
  r.planeKind = rd.i32();
  r.useCount = rd.i32();
  r.workPiece = rd.i32();
  r.attrSetIndex = rd.i32();
  r.name = nullptr;
  // The second matrix is not decoded when the first one fails, so a caller that gets false must
  // replace both, as LoadCSList does.
  const bool ok = DecodeMatrix(in + offsetof(CSRecLayout, csToPart), kMatrixRecordSize, r.csToPart) &&
                  DecodeMatrix(in + offsetof(CSRecLayout, partToCS), kMatrixRecordSize, r.partToCS);
  // Read even after a matrix failed, so that a damaged record keeps its depth and wfo.
  r.profileDepth = lecodec::GetF64(in + offsetof(CSRecLayout, profileDepth));
  r.wfo = lecodec::GetI32(in + offsetof(CSRecLayout, wfo));
  return ok;
}

// ---- Matrix helpers ---------------------------------------------------------------------------

int32_t MatrixPlane(const trMatrix& m) {
  // Column 2 is the Z axis, and each component is its cosine with one part axis, which assumes a
  // column of unit length. A Z of (0, -1, 0) passes the zy < -lim test and gives kPlaneXZ; a
  // tilted axis passes none and is oblique.
  const double lim = 1.0 - ANG_TOL;
  const double zx = m.m[0][2], zy = m.m[1][2], zz = m.m[2][2];
  if (zz > lim) return kPlaneXY;
  if (zz < -lim) return kPlaneXYRev;
  if (zy < -lim) return kPlaneXZ;
  if (zy > lim) return kPlaneXZRev;
  if (zx > lim) return kPlaneYZ;
  if (zx < -lim) return kPlaneYZRev;
  return kPlaneOblique;
}

trMatrix& NormalizeMatrix(trMatrix& m) {
  TPt3d x{m.m[0][0], m.m[1][0], m.m[2][0]};
  TPt3d y{m.m[0][1], m.m[1][1], m.m[2][1]};
  const TPt3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
  // Both early returns come before anything is written to m, which is what leaves a degenerate
  // matrix unchanged.
  if (!x.normalize(1.0, 1e-15)) return m;
  // Takes out the part of Y that lies along X: with X (1, 0, 0) and Y (0.1, 1, 0) this leaves (0,
  // 1, 0). If Y was parallel to X, next to nothing remains and the normalize below fails.
  y -= x * Dot(x, y);
  if (!y.normalize(1.0, 1e-15)) return m;
  // The old Z serves only to choose the sign, so its length is lost: X (1, 0, 0), Y (0, 1, 0) and
  // an old Z of (0, 0, -2) give (0, 0, -1). The origin in column 3 is not touched.
  TPt3d nz = Cross(x, y);
  if (Dot(nz, z) < 0) nz = -nz;  // keep a mirrored frame mirrored
  const TPt3d cols[3] = {x, y, nz};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = cols[c].x;
    m.m[1][c] = cols[c].y;
    m.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(m);
  return m;
}

// ---- Table access -----------------------------------------------------------------------------

bool IsValidCS(int16_t n) { return n >= 0 && size_t(n) < gTable.size() && gTable[size_t(n)].inUse; }
int16_t GetCSCount() { return int16_t(gTable.size()); }
CSRec* GetCSRec(int16_t n) { return n >= 0 && size_t(n) < gTable.size() ? &gTable[size_t(n)] : nullptr; }

// A record that is not in use still yields its stored matrix, so a caller that cares must ask
// IsValidCS first. The pointer leads into the record itself and changes with it.
const trMatrix* GetCSMatrix(int16_t n) {
  if (n > 0) {
    CSRec* r = Rec(n);
    return r ? &r->csToPart : &IdentityMatrix();
  }
  EnsureMachineCSs();
  MachineCSRec* m = GetMachineCSRec(n);
  return m ? &m->csToPart : &IdentityMatrix();
}

const trMatrix* GetCSInvMatrix(int16_t n) {
  if (n > 0) {
    CSRec* r = Rec(n);
    return r ? &r->partToCS : &IdentityMatrix();
  }
  EnsureMachineCSs();
  MachineCSRec* m = GetMachineCSRec(n);
  return m ? &m->partToCS : &IdentityMatrix();
}

int32_t GetCSWorkpiece(int16_t n) {
  int32_t wp = 1;
  if (n > 0) {
    if (CSRec* r = Rec(n)) wp = r->workPiece;
  } else {
    EnsureMachineCSs();
    if (MachineCSRec* m = GetMachineCSRec(n)) wp = m->workPiece;
  }
  return WPExists(wp) ? wp : 1;
}

void SetCSMatrix(int16_t n, const trMatrix& m, bool notify) {
  // Working on a copy leaves the caller's matrix alone and lets m refer to the record that is
  // about to be overwritten.
  trMatrix norm = m;
  NormalizeMatrix(norm);
  // Inverting the normalized matrix, not the one passed in, keeps the stored pair exact inverses
  // of each other up to rounding.
  trMatrix inv = norm;
  InvertMatrix(inv);
  if (n > 0) {
    CSRec* r = Rec(n);
    if (!r) return;
    r->csToPart = norm;
    r->partToCS = inv;
    // Has to come before the plane is worked out below, otherwise GetMatrixCSToCS could answer
    // from a slot filled with the old matrix.
    InvalidateCS(n, notify);
    const int32_t plane = MatrixPlane(*GetMatrixCSToCS(n, WPXYCS(GetCSWorkpiece(n)), true));
    // Looked up again because the callbacks run by InvalidateCS may have resized the table.
    if (CSRec* again = Rec(n)) again->planeKind = plane;
    return;
  }
  EnsureMachineCSs();
  MachineCSRec* mr = GetMachineCSRec(n);
  if (!mr) return;
  mr->csToPart = norm;
  mr->partToCS = inv;
  InvalidateCS(n, notify);
}

// ---- The CS-to-CS cache -----------------------------------------------------------------------

const trMatrix* GetMatrixCSToCS(int16_t from, int16_t to, bool workpieceFlag) {
  // The override is folded into the cache key, so results found with it on are not confused with
  // those of a request whose flag is 1.
  const uint8_t flag = gWPFrameOverride ? 0 : (workpieceFlag ? 1 : 0);
  auto matches = [&](const CacheSlot& s) {
    return s.to != 0 && s.from == from && s.to == to && s.flag == flag;
  };
  if (matches(gCache[gCacheLastSlot])) return &gCache[gCacheLastSlot].matrix;
  for (int i = 0; i < kCacheSlots; ++i) {
    if (i == gCacheLastSlot || !matches(gCache[i])) continue;
    gCacheLastSlot = int16_t(i);
    return &gCache[i].matrix;
  }
  int slot = -1;
  for (int i = 0; i < kCacheSlots && slot < 0; ++i) {
    if (gCache[i].to == 0) slot = i;
  }
  // With no empty slot, the one after the last used is replaced, wrapping from 7 to 0. The matrix
  // handed out last is therefore not the one overwritten.
  if (slot < 0) slot = (gCacheLastSlot + 1) % kCacheSlots;

  // Starts as the identity, which is already the answer when both numbers are the same.
  trMatrix m;
  if (from != to) {
    // Work out the matrix before touching the slot: building the machine-side CSs may empty
    // the cache.
    m = *GetCSInvMatrix(to);
    const int32_t wpFrom = GetCSWorkpiece(from);
    const int32_t wpTo = GetCSWorkpiece(to);
    // Within one work piece the placement and its inverse would cancel, so they are left out.
    // Otherwise a point goes from its CS to part space, out through wpFrom, in through wpTo and
    // then into the target CS; the factors are concatenated in the reverse of that order.
    if (wpFrom != wpTo) {
      if (flag) {
        ConcatMatrices(m, *GetWPFrameInvMatrix(wpTo));
        ConcatMatrices(m, *GetWPFrameMatrix(wpFrom));
      } else {
        ConcatMatrices(m, *GetWPPlacementInvMatrix(wpTo));
        ConcatMatrices(m, *GetWPPlacementMatrix(wpFrom));
      }
    }
    ConcatMatrices(m, *GetCSMatrix(from));
    ClassifyMatrix(m);
  }
  gCacheLastSlot = int16_t(slot);
  CacheSlot& s = gCache[slot];
  s.from = from;
  s.to = to;
  s.flag = flag;
  s.matrix = m;
  return &s.matrix;
}

void ClearCSMatrixCache() {
  // Only the keys are reset. gCacheLastSlot may keep pointing at an emptied slot, since a slot
  // whose to is 0 never matches.
  for (CacheSlot& s : gCache) s.from = s.to = 0;
}

bool GetCSMatrixCacheSlot(int slot, int16_t* from, int16_t* to, uint8_t* flag) {
  if (slot < 0 || slot >= kCacheSlots || gCache[slot].to == 0) return false;
  if (from) *from = gCache[slot].from;
  if (to) *to = gCache[slot].to;
  if (flag) *flag = gCache[slot].flag;
  return true;
}

// ---- Transforms -------------------------------------------------------------------------------

// A CS a conversion may name: a part CS in use or a machine-side CS that exists. Converting
// from or to anything else would silently use the identity.
static bool ConvertibleCS(int16_t n) {
  if (n > 0) return IsValidCS(n);
  if (n == 0) return false;
  EnsureMachineCSs();
  const MachineCSRec* m = GetMachineCSRec(n);
  return m && m->kind != kMachineCSFree;
}

bool TransformPosCS(double* point, int16_t from, int16_t to, bool workpieceFlag) {
  // Equal numbers succeed before any check, so a point in a CS that does not exist still converts
  // to that same CS.
  if (from == to) return true;
  if (!ConvertibleCS(from) || !ConvertibleCS(to)) return false;
  TPt3d p{point[0], point[1], point[2]};
  TransformPos(p, *GetMatrixCSToCS(from, to, workpieceFlag));
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return true;
}

TPt3d& TransformPosCS(TPt3d& p, int16_t from, int16_t to, bool workpieceFlag) {
  // Unlike the overload above, this one cannot report failure: a number without a record counts as
  // the identity.
  if (from != to) TransformPos(p, *GetMatrixCSToCS(from, to, workpieceFlag));
  return p;
}

TPt3d& TransformVecCS(TPt3d& v, int16_t from, int16_t to) {
  if (from != to) TransformNorm(v, *GetMatrixCSToCS(from, to, true));
  return v;
}

CBox3d& TransformBoxCS(CBox3d& box, int16_t from, int16_t to) {
  // The flag is set only when one end is CS -1. It chooses between work piece frames and
  // placements, so it matters only when the two CSs belong to different work pieces.
  if (from != to) TransformBBox(box, *GetMatrixCSToCS(from, to, from == -1 || to == -1));
  return box;
}

bool SetPointCS(trPoint& rec, int16_t cs) {
  const int16_t from = rec.cs;
  if (from == cs) return true;
  double p[3] = {rec.x, rec.y, rec.z};
  if (!TransformPosCS(p, from, cs, true)) return false;
  rec.x = p[0];
  rec.y = p[1];
  rec.z = p[2];
  rec.cs = cs;
  return true;
}

bool SetLineCS(trLine& rec, int16_t cs) {
  const int16_t from = rec.cs;
  if (from == cs) return true;
  double s[3], e[3];
  std::memcpy(s, rec.start, sizeof s);
  std::memcpy(e, rec.end, sizeof e);
  // Both ends are converted in local copies before either is stored, so a failure cannot leave a
  // line with its ends in two different CSs.
  if (!TransformPosCS(s, from, cs, true) || !TransformPosCS(e, from, cs, true)) return false;
  std::memcpy(rec.start, s, sizeof s);
  std::memcpy(rec.end, e, sizeof e);
  rec.cs = cs;
  return true;
}

bool SetCircleCS(trCircle& rec, int16_t cs) {
  const int16_t from = rec.cs;
  if (from == cs) return true;
  if (!ConvertibleCS(from) || !ConvertibleCS(cs)) return false;
  // Copied out of the cache because the slot may be refilled by a later request.
  const trMatrix m = *GetMatrixCSToCS(from, cs, true);
  bool otherSide = false;
  if (!MatrixPlanar(m, &otherSide)) return false;
  // Seen from the other side of the plane the arc runs the opposite way, so dir 1 becomes 0 and
  // any other value becomes 1. The tests that can refuse the conversion are all above this, so a
  // refused record is still untouched.
  if (otherSide) rec.dir = rec.dir == 1 ? 0 : 1;
  auto move = [&m](double* field) {
    double v[3];
    std::memcpy(v, field, sizeof v);
    TPt3d p{v[0], v[1], v[2]};
    TransformPos(p, m);
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    std::memcpy(field, v, sizeof v);
  };
  move(rec.centre);
  if (rec.joined) {
    move(rec.start);
    move(rec.end);
  }
  rec.cs = cs;
  return true;
}

// ---- Current CSs and small accessors ---------------------------------------------------------

int16_t GetCurCS() { return gCurCS; }
uint16_t GetCurOpCS() { return gCurOpCS; }
void SetCurOpCS(uint16_t cs) { gCurOpCS = cs; }
uint16_t GetCurPathCS() { return gCurPathCS ? gCurPathCS : gCurOpCS; }
void SetCurPathCS(uint16_t cs) { gCurPathCS = cs; }
uint16_t GetCurPathCSSetting() { return gCurPathCS; }

int32_t GetCSWFO(int16_t n) {
  CSRec* r = LiveRec(n);
  return r ? r->wfo : 0;
}
void SetCSWFO(int16_t n, int32_t wfo) {
  if (CSRec* r = LiveRec(n)) {
    r->wfo = wfo;
    // Sends event 6 even when the value is the same, while the two setters below only mark the
    // part as changed, and only for a new value.
    InvalidateCS(n, true);
  }
}
int32_t GetCSAttrSetIndex(int16_t n) {
  CSRec* r = LiveRec(n);
  return r ? r->attrSetIndex : -1;
}
void SetCSAttrSetIndex(int16_t n, int32_t index) {
  CSRec* r = LiveRec(n);
  if (!r || r->attrSetIndex == index) return;
  r->attrSetIndex = index;
  MarkPartChanged();
}
double GetCSProfileDepth(int16_t n) {
  CSRec* r = LiveRec(n);
  return r ? r->profileDepth : 0;
}
void SetCSProfileDepth(int16_t n, double depth) {
  CSRec* r = LiveRec(n);
  if (!r || r->profileDepth == depth) return;
  r->profileDepth = depth;
  MarkPartChanged();
}
uint8_t GetWPFrameOverride() { return gWPFrameOverride; }
void SetWPFrameOverride(uint8_t on) { gWPFrameOverride = on; }
int32_t GetHeldDisplayState() { return gHeldDisplayState; }
void SetHeldDisplayState(int32_t state) { gHeldDisplayState = state; }
int16_t GetCurCSListIndex() { return gCurCSListIndex; }
void SetCurCSListIndex(int16_t index) { gCurCSListIndex = index; }

// ---- The sorted list --------------------------------------------------------------------------

int16_t GetCSListCount() { return int16_t(gList.size()); }

CSListSelection& GetCSListSelection(CSListSelection& out) {
  out.entries = gList.empty() ? nullptr : gList.data();
  out.count = int16_t(gList.size());
  out.current = gCurCSListIndex;
  return out;
}
int16_t GetCSListEntry(int16_t index) {
  return index >= 0 && size_t(index) < gList.size() ? gList[size_t(index)] : 0;
}
int16_t CSNumberToListIndex(int16_t n) {
  auto it = std::find(gList.begin(), gList.end(), n);
  return int16_t(it - gList.begin());
}
int16_t InsertCSInList(int16_t n) {
  // Keeps the list ascending: putting 3 into {1, 2, 5} returns position 2. Nothing looks for a
  // duplicate, so n must not be listed yet.
  auto it = std::upper_bound(gList.begin(), gList.end(), n);
  it = gList.insert(it, n);
  return int16_t(it - gList.begin());
}
void RemoveCSFromList(int16_t n) {
  auto it = std::find(gList.begin(), gList.end(), n);
  if (it != gList.end()) gList.erase(it);
  // The mark has to go too, because FindFreeCSSlot hands out freed numbers again and a new CS
  // would otherwise start out marked.
  auto m = std::lower_bound(gMarked.begin(), gMarked.end(), n);
  if (m != gMarked.end() && *m == n) gMarked.erase(m);
}

bool GetCSListMarked(int16_t index) {
  if (index < 0 || size_t(index) >= gList.size()) return false;
  // Marks are kept by CS number, not by position, so they stay with their CS when insertions shift
  // the list.
  return std::binary_search(gMarked.begin(), gMarked.end(), gList[size_t(index)]);
}

void SetCSListMarked(int16_t index, bool on) {
  if (index < 0 || size_t(index) >= gList.size()) return;
  const int16_t n = gList[size_t(index)];
  // One search gives both the test for presence and the place where an insertion keeps gMarked
  // sorted, which the binary searches rely on.
  auto m = std::lower_bound(gMarked.begin(), gMarked.end(), n);
  const bool present = m != gMarked.end() && *m == n;
  if (on && !present) gMarked.insert(m, n);
  if (!on && present) gMarked.erase(m);
}

// ---- Invalidation and events ------------------------------------------------------------------

void InvalidateCS(int16_t n, bool notify) {
  // A slot depends on n when it stands at either end. The slots are emptied before any callback
  // runs, so a callback that asks for a matrix gets one built from the new data.
  for (CacheSlot& s : gCache) {
    if (s.to != 0 && (s.from == n || s.to == n)) s.from = s.to = 0;
  }
  if (gHooks.clearViewMatrixCacheForCS) gHooks.clearViewMatrixCacheForCS(n);
  if (n >= 1 && gHooks.updateUtilityMarkers) gHooks.updateUtilityMarkers();
  if (notify) {
    FireCSEvent(6, n);
    if (n >= 1) MarkPartChanged();  // machine-side CSs are never saved
  }
}

void RegisterCSEventCallback(CSEventCallback fn, void* userData) {
  if (fn) gEventCallbacks.emplace_back(fn, userData);
}
void UnregisterCSEventCallback(CSEventCallback fn, void* userData) {
  auto it = std::find(gEventCallbacks.begin(), gEventCallbacks.end(), std::make_pair(fn, userData));
  if (it != gEventCallbacks.end()) gEventCallbacks.erase(it);
}
void FireCSEvent(int32_t event, int16_t cs) {
  // A copy: a callback may register or unregister.
  const auto callbacks = gEventCallbacks;
  // A callback unregistered during this round is still called in it, and one registered during it
  // waits for the next event.
  for (const auto& [fn, data] : callbacks) fn(event, cs, data);
  // The plug-in interface's lists of the same events.
  CallCSCallbacks(event);
}

void SetCSServiceHooks(const CSServiceHooks& hooks) { gHooks = hooks; }
const CSServiceHooks& GetCSServiceHooks() { return gHooks; }
void GetCSPrefs(uint8_t prefs[5]) {
  std::memset(prefs, 0, 5);
  if (gHooks.getCSPrefs) gHooks.getCSPrefs(prefs);
}

void DeselectCurCS() {
  if (gCurCS == 0) return;
  if (CSRec* r = Rec(gCurCS)) r->displayState = gHeldDisplayState;
  gCurCS = 0;
}

// ---- Records ----------------------------------------------------------------------------------

void InitCSRecord(int16_t n) {
  if (n < 0 || size_t(n) >= gTable.size()) return;
  CSRec& r = gTable[size_t(n)];
  // Overwrites the name handle without freeing it, so the block must have been released or handed
  // over before, as FreeCSRecord does.
  r = CSRec{};
  if (n == 0) return;  // the placeholder has no CS to invalidate
  SetCSMatrix(n, IdentityMatrix(), false);
}

void LoadCSComment(int16_t n) {
  CSRec* r = LiveRec(n);
  if (!r) return;
  // A handle whose pointer is null has had its block purged and counts as not loaded.
  if (r->name && *r->name) {
    HNoPurge(r->name);
    return;
  }
  r->name = nullptr;
  if (r->nameIsResource && refnums.docRefNum > 0) {
    Handle h = GetDocRes(kCscmType, n, true);
    // GetDocRes may allocate, so the record is looked up again before it is used.
    r = LiveRec(n);
    if (h && *h) {
      r->name = h;
      NameBlock(*r);  // a short block from an older file is grown and terminated
      HNoPurge(h);
      return;
    }
  }
  char text[kCSNameSize];
  // Without a stored name the CS gets a default text, string 1 for CS 1 and string 2 for the
  // others, and is marked as changed.
  GetText(text, n == 1 ? 1 : 2);
  r = LiveRec(n);
  WriteNameText(n, *r, text);
  if (!r->name) return;
  r->nameChanged = 1;
  if (r->nameIsResource && refnums.docRefNum > 0) {
    Handle h = r->name;
    AddDocResCk(h, kCscmType, n, "CS Comment");
    r = LiveRec(n);
    // The flag follows what really happened: if the block did not become a resource, the record
    // goes on owning it as a plain handle.
    r->nameIsResource = IsResourceHandle(h) ? 1 : 0;
  }
}

int16_t FindFreeCSSlot() {
  if (gTable.size() < 2) return 1;
  // The lowest freed number is reused first. With 1 to 3 in use in a table of four records, the
  // answer is 4, one past the end, and AllocCSRecord grows the table to hold it.
  for (size_t n = 1; n < gTable.size(); ++n) {
    if (!gTable[n].inUse) return int16_t(n);
  }
  return int16_t(gTable.size());
}

void AllocCSRecord(int16_t n) {
  if (n < 1) return;
  if (size_t(n) >= gTable.size()) {
    const size_t old = gTable.size();
    gTable.resize(size_t(n) + 1);
    for (size_t i = old; i < gTable.size(); ++i) InitCSRecord(int16_t(i));
  }
  // A record already in use is left as it is, so a repeated call does no harm to its name or
  // matrix.
  if (gTable[size_t(n)].inUse) return;
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  CSRec& r = gTable[size_t(n)];
  // Set first because SetCSName below ignores records that are not in use.
  r.inUse = 1;
  r.displayState = prefs[4] ? 2 : 1;
  if (CSRec* cur = LiveRec(gCurCS); cur && gCurCS != n) {
    const trMatrix m = cur->csToPart;
    // The work piece must be in place before SetCSMatrix, which derives planeKind from that work
    // piece's XY CS.
    gTable[size_t(n)].workPiece = cur->workPiece;
    SetCSMatrix(n, m, true);
  }
  // Indexed afresh, since the events sent by SetCSMatrix may have moved the table.
  CSRec& again = gTable[size_t(n)];
  if (again.name) DisposeHandle(again.name);
  again.name = NewHandleClear(kCSNameSize);
  char text[kCSNameSize];
  GetText(text, 2);
  SetCSName(n, text);
}

int16_t NewCS(int16_t* listPos) {
  const int16_t n = FindFreeCSSlot();
  AllocCSRecord(n);
  const int16_t pos = InsertCSInList(n);
  if (listPos) *listPos = pos;
  MarkPartChanged();
  if (CSRec* r = Rec(n)) r->nameChanged = 1;
  // Sent once the CS is in both the table and the list, so a callback can find it. Event 6 for the
  // same number has already gone out while AllocCSRecord was naming it.
  FireCSEvent(1, n);
  return n;
}

int16_t NewCSFromMatrix(const trMatrix& m, int32_t workPiece, const char* name) {
  const int16_t n = NewCS(nullptr);
  CSRec* r = Rec(n);
  if (!r) return n;
  // Replaces the work piece taken from the current CS, and does so before SetCSMatrix because
  // planeKind depends on it.
  r->workPiece = workPiece;
  SetCSMatrix(n, m, true);
  SetCSName(n, name);
  if (WindowOpen(57) && gHooks.refreshCSList) gHooks.refreshCSList();
  return n;
}

void SetCSName(int16_t n, const char* text) {
  CSRec* r = LiveRec(n);
  if (!r) return;
  WriteNameText(n, *r, text);
  r->nameChanged = 1;
  InvalidateCS(n, true);
  MarkPartChanged();
}

char* GetCSName(int16_t n, char* buf, bool withoutPrefix) {
  buf[0] = 0;
  CSRec* r = LiveRec(n);
  if (!r) return buf;
  if (!r->name || !*r->name) {
    LoadCSComment(n);
    r = LiveRec(n);
  }
  if (!r->name || !*r->name) return buf;
  const Size size = GetHandleSize(r->name);
  // The length is limited both by the block's size and by 255, which leaves room for the
  // terminator in the caller's buffer.
  const size_t len = strnlen(*r->name, size_t(std::min<Size>(size, kCSNameSize - 1)));
  std::memcpy(buf, *r->name, len);
  buf[len] = 0;
  if (withoutPrefix) {
    const size_t skip = NamePrefixLength(buf);
    // The extra byte moves the terminator along: "  7: Top" has length 8 and skip 5, so 4 bytes
    // move and "Top" remains.
    std::memmove(buf, buf + skip, len - skip + 1);
    return buf;
  }
  std::string wpName;
  // The work piece is named only when there is more than one, and only in the form with the
  // prefix, since the other form has already returned.
  if (GetWPCount() > 1 && GetWPName(r->workPiece, &wpName) && !wpName.empty()) {
    char label[kCSNameSize];
    GetText(label, 31);
    const size_t used = std::strlen(buf);
    std::snprintf(buf + used, size_t(kCSNameSize) - used, "%s%d: %s", label, int(r->workPiece),
                  wpName.c_str());
  }
  return buf;
}

std::string GetCSNameString(int16_t n, bool withoutPrefix) {
  char buf[kCSNameSize];
  return GetCSName(n, buf, withoutPrefix);
}

char* DefaultCSName(char* buf, int16_t n, bool reversed) {
  Str255 label;
  char text[kCSNameSize];
  buf[0] = 0;
  // Joins the labels of axes 0 and 1. The limit passed to strncat counts characters without the
  // terminator, hence the 1 taken off the buffer size.
  for (int k = 0; k < 2; ++k) {
    GetAxisLabelStr(label, n, k, true, nullptr, nullptr);
    p2cstrcpy(text, label);
    std::strncat(buf, text, size_t(kCSNameSize - 1) - std::strlen(buf));
  }
  GetText(text, reversed ? 27 : 1);
  std::strncat(buf, text, size_t(kCSNameSize - 1) - std::strlen(buf));
  return buf;
}

void SetDefaultCSName(int16_t n, bool reversed) {
  if (gTable.empty()) return;  // no part open
  char name[kCSNameSize];
  SetCSName(n, DefaultCSName(name, n, reversed));
  if (WindowOpen(57) && gHooks.invalidateTile) gHooks.invalidateTile(57, 2);
}

static void UpdateCSWindowTitle() {
  if (!WindowOpen(59) || !gHooks.setWindowTitle) return;
  char prefix[kCSNameSize], title[kCSNameSize + 16];
  GetText(prefix, 32);
  std::snprintf(title, sizeof title, "%s%d", prefix, int(gCurCS));
  gHooks.setWindowTitle(59, title);
}

bool SetCurCS(int16_t n, bool withEvents) {
  if (!IsValidCS(n) || n == 0) return false;
  // Choosing the CS that is already current sends no events and leaves the held display state
  // alone.
  if (n == gCurCS) return true;
  if (withEvents) FireCSEvent(2, n);
  // Must run before gHeldDisplayState is overwritten below. If CS 3 was shown (2) when it became
  // current, its record holds 0 and the held value is 2; this puts the 2 back into CS 3.
  DeselectCurCS();
  LoadCSComment(n);
  CSRec* r = LiveRec(n);
  // A callback may have freed the CS. No CS is current then, because the old one has already been
  // deselected.
  if (!r) return false;
  gHeldDisplayState = r->displayState;
  r->displayState = 0;
  gCurCS = n;
  UpdateCSWindowTitle();
  if (withEvents) FireCSEvent(3, n);
  if (gHooks.setProfileDepthClamped) gHooks.setProfileDepthClamped(r->profileDepth);
  if (gHooks.installProfilerDrawCallback) gHooks.installProfilerDrawCallback();
  return true;
}

void FreeCSRecord(int16_t n) {
  CSRec* r = Rec(n);
  if (!r || !r->inUse) return;
  if (n == gCurCS) gCurCS = 0;  // never leave the current CS pointing at a free record
  if (r->nameIsResource) {
    Handle h = r->name;
    r->name = nullptr;
    if (h && IsResourceHandle(h)) {
      RemoveResHandle(h, false);
    } else if (refnums.docRefNum > 0) {
      // The name was never loaded, so its resource is deleted in the file by number; left there,
      // it could be picked up by a later CS with the same number.
      DeleteResFromFile(refnums.docRefNum, kCscmType, n, false);
    }
  } else if (r->name) {
    DisposeHandle(r->name);
    r->name = nullptr;
  }
  // Leaves an empty record in place instead of shrinking the table, because the other CSs are
  // found by their index.
  InitCSRecord(n);
}

void DeleteCSRecord(int16_t n) {
  RemoveCSFromList(n);
  FreeCSRecord(n);
  // Removing an entry shifts those after it, so the index is found again from the number. When the
  // current CS itself was deleted, gCurCS is 0 and the index stays where it was.
  if (gCurCS != 0) gCurCSListIndex = CSNumberToListIndex(gCurCS);
  MarkPartChanged();
}

bool IsLatheMatrix(const trMatrix& m) {
  // m[2][0] is the part Z component of the X axis, so a value near 1 means that X runs along part
  // Z.
  return std::fabs(m.m[0][3]) <= xAccuracy && std::fabs(m.m[1][3]) <= xAccuracy &&
         std::fabs(m.m[2][3]) <= xAccuracy && m.m[2][0] > 1.0 - ANG_TOL;
}

bool IsLatheCS(int16_t n) {
  return n != 0 && IsLatheWP(GetCSWorkpiece(n)) && IsLatheMatrix(*GetCSMatrix(n));
}

// ---- Loading, saving, closing -----------------------------------------------------------------

void LoadCSList() {
  BuildMachineCSs();
  gCurCS = 0;
  gList.clear();
  gMarked.clear();
  gCurCSListIndex = -1;
  // The name blocks are not freed here, so ReleaseCSNames must have run for a part that was open
  // before.
  gTable.clear();
  Handle h = refnums.docRefNum > 0 ? GetDocRes(kCosyType, 0, true) : nullptr;
  const Size size = h && *h ? GetHandleSize(h) : 0;
  // Needs at least 480 bytes, the placeholder and CS 1. A partial record at the end is dropped by
  // the division below: 700 bytes give 2 records.
  if (size >= 2 * kCSRecSize) {
    const size_t count = size_t(size / kCSRecSize);
    gTable.resize(count);
    bool damaged = false;
    for (size_t i = 0; i < count; ++i) {
      CSRec r;
      if (!DecodeCSRec(reinterpret_cast<const uint8_t*>(*h) + i * kCSRecSize, r)) {
        // Keep the CS with a usable matrix rather than dropping it.
        r.csToPart = r.partToCS = IdentityMatrix();
        damaged = true;
      }
      gTable[i] = r;
    }
    gTable[0].inUse = 0;
    if (damaged) OK_Alert("Some coordinate systems of the part had damaged matrices; they were reset.");
  } else {
    // A new part (or a table too short to hold CS 1): CS 1 on work piece 1's base plane.
    gTable.resize(2);
    InitCSRecord(0);
    InitCSRecord(1);
    // No CS is current at this point, so there is no matrix to inherit and the new record keeps
    // the identity until it is set below.
    AllocCSRecord(1);
    CSRec& r = gTable[1];
    r.displayState = 0;
    r.userCS = 0;
    r.workPiece = 1;
    EnsureMachineCSs();
    const trMatrix m = *GetCSMatrix(WPStdCS(1, IsLatheWP(1) ? kStdZX : kStdXY));
    SetCSMatrix(1, m, false);
    SetDefaultCSName(1, false);
  }
  for (int16_t n = 1; size_t(n) < gTable.size(); ++n) {
    // Making each CS current in turn loads its name and brings its stored display state into
    // gHeldDisplayState; records not in use are refused and skipped.
    if (!SetCurCS(n, false)) continue;
    const int16_t pos = InsertCSInList(n);
    // A stored state of 0 marks the CS that was current when the part was saved. It is held as 1
    // so that deselecting it does not write the 0 back. With states 2, 0, 1 for CSs 1 to 3, the
    // index becomes 1 and CS 2 is selected after the loop.
    if (gHeldDisplayState == 0) {
      gHeldDisplayState = 1;
      gCurCSListIndex = pos;
    }
  }
  if (gCurCSListIndex < 0 && !gList.empty()) gCurCSListIndex = 0;
  if (gCurCSListIndex >= 0) SetCurCS(gList[size_t(gCurCSListIndex)], true);

  gCurOpCS = gCurPathCS = 1;
  Handle op = refnums.docRefNum > 0 ? GetDocRes(kOpcsType, 0, true) : nullptr;
  // Two 16-bit numbers, the operation CS and then the path CS. A missing or shorter block leaves
  // both at 1.
  if (op && *op && GetHandleSize(op) >= 4) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*op);
    gCurOpCS = uint16_t(lecodec::GetI16(p));
    gCurPathCS = uint16_t(lecodec::GetI16(p + 2));
  }
  ClearCSMatrixCache();
  RefreshWPDisplayState();
}

void SaveCSList() {
  if (gTable.empty() || refnums.docRefNum < 1) return;
  // The names go first because this pass can change nameIsResource and nameChanged, which the
  // records encoded further down store. A name that is not loaded is skipped, so its resource
  // stays as it is.
  for (int16_t n = 1; size_t(n) < gTable.size(); ++n) {
    CSRec* r = LiveRec(n);
    if (!r || !r->name || !*r->name) continue;
    if (!r->nameIsResource) {
      Handle h = r->name;
      AddDocResCk(h, kCscmType, n, "CS Comment");
      r = LiveRec(n);
      // Once added, the block belongs to the resource file. If that failed, the record keeps it as
      // a plain handle and still counts as changed.
      if (IsResourceHandle(h)) {
        r->nameIsResource = 1;
        r->nameChanged = 0;
      }
    } else if (r->nameChanged) {
      ChangedResCk(r->name);
      LiveRec(n)->nameChanged = 0;
    }
  }
  const Size size = Size(gTable.size()) * kCSRecSize;
  Handle h = GetDocRes(kCosyType, 0, true);
  const bool existing = h != nullptr;
  if (existing) {
    SetHandleSize(h, size);
  } else {
    h = NewHandle(size);
  }
  // The size is compared as well because resizing an existing block can fail and leave the old
  // one, too short for the loop below.
  if (!h || !*h || GetHandleSize(h) != size) {
    OK_Alert("The coordinate systems could not be saved: out of memory.");
    return;
  }
  // Free records are written too, since a CS's number is its position in the array.
  for (size_t i = 0; i < gTable.size(); ++i) {
    EncodeCSRec(gTable[i], reinterpret_cast<uint8_t*>(*h) + i * kCSRecSize);
  }
  if (existing) {
    ChangedResCk(h);
  } else {
    AddDocResCk(h, kCosyType, 0, "Coord System array");
  }
  Handle op = GetDocRes(kOpcsType, 0, true);
  if (!op) {
    op = NewHandleClear(4);
    AddDocResCk(op, kOpcsType, 0, "default op cs");
  }
  if (op && *op) {
    if (GetHandleSize(op) < 4) SetHandleSize(op, 4);
    uint8_t* p = reinterpret_cast<uint8_t*>(*op);
    lecodec::PutI16(p, int16_t(gCurOpCS));
    lecodec::PutI16(p + 2, int16_t(gCurPathCS));
    ChangedResCk(op);
    HPurge(op);
  }
}

void CaptureCSListState(CSListState& out) {
  DisposeCSListState(out);
  out.table = gTable;
  for (CSRec& r : out.table) {
    Handle h = r.name;
    // The table copy shares its handles with the live records, so each is cleared before
    // duplicating; a state must not hold a block that the live table will free.
    r.name = nullptr;
    if (!r.inUse || !h || !*h || HandToHand(&h) != noErr) continue;
    r.name = h;
    // The duplicate is an ordinary handle, so it is flagged to be added as a resource at the next
    // save after a swap. A record whose name was not copied keeps its flags, and LoadCSComment can
    // still fetch the name from the part.
    r.nameIsResource = 0;
    r.nameChanged = 1;
  }
  out.list = gList;
  out.marked = gMarked;
  out.curIndex = gCurCSListIndex;
  out.opCS = gCurOpCS;
  out.pathCS = gCurPathCS;
}

void SwapCSListState(CSListState& held) {
  std::swap(gTable, held.table);
  std::swap(gList, held.list);
  std::swap(gMarked, held.marked);
  std::swap(gCurCSListIndex, held.curIndex);
  std::swap(gCurOpCS, held.opCS);
  std::swap(gCurPathCS, held.pathCS);
  // The cached matrices were built from the table that has just been swapped out.
  ClearCSMatrixCache();
}

void DisposeCSListState(CSListState& s) {
  for (CSRec& r : s.table) {
    // After a swap the state holds what were the live records, whose names may be resources; those
    // belong to the resource file and are only forgotten here.
    if (r.name && !IsResourceHandle(r.name)) DisposeHandle(r.name);
    r.name = nullptr;
  }
  s.table.clear();
  s.list.clear();
  s.marked.clear();
}

void ReleaseCSNames() {
  for (CSRec& r : gTable) {
    if (!r.name) continue;
    if (r.nameIsResource && IsResourceHandle(r.name)) {
      // A changed name is kept from being purged, because the only up-to-date copy may be the one
      // in memory.
      if (!r.nameChanged) HPurge(r.name);
    } else {
      DisposeHandle(r.name);
    }
    r.name = nullptr;
  }
  gTable.clear();
  gList.clear();
  gMarked.clear();
  gCurCS = 0;
  gCurCSListIndex = -1;
  ClearRemovedCSList();
}
