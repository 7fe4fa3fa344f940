/*
 * Keeps the machine-side coordinate systems of the workpieces in one array and addresses them by
 * negative numbers: n names the record at index -n - 1. Five fixed orientations per workpiece come
 * first, and temporary CSs follow and reuse freed slots. The array is built on demand, and a
 * rebuild drops the temporaries, so their holders carry a build number that tells whether a number
 * still means their CS. The rest works on the part's own, positive CSs: which of them the machine
 * requires, whether they may be modified, where they are used, and the pass that purges and
 * remakes them to match the machine.
 */
#include "geometry/machine_cs.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

std::vector<MachineCSRec> gMachineCSs;
bool gMachineCSsBuilt = false;
uint32_t gMachineCSBuild = 0;  // counts the rebuilds; a stale TempCSRef names an earlier one
int32_t gMachineCSCount = 0;
// Entry [w][p] belongs to workpiece w + 1. The numbers come from arithmetic alone, so a rebuild
// leaves the table valid.
int16_t gWPStdCSs[kMaxWorkPieces][5];
bool gStdTableFilled = false;

constexpr int32_t kMaxOps = 16000;

// CS-to-part matrices of the five standard CSs, rows of the 3-by-3 part.
constexpr double kStdRows[5][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // XY
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // XZ
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // YZ
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},    // ZX
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // reversed XY
};

// Normalises before inverting, so partToCS is the inverse of the matrix stored and not of the one
// passed in.
void SetMachineMatrix(MachineCSRec& r, const trMatrix& m) {
  r.csToPart = m;
  NormalizeMatrix(r.csToPart);
  r.partToCS = r.csToPart;
  InvertMatrix(r.partToCS);
}

// Counts (or finds, with stopAtFirst) the references to CS n.
int32_t WalkCSUses(int16_t n, bool ops, bool geo, bool stopAtFirst) {
  int32_t count = 0;
  if (n < 1) return 0;
  const CSServiceHooks& h = GetCSServiceHooks();
  if (ops && h.opStatus) {
    for (int32_t op = 1; op <= kMaxOps; ++op) {
      if (h.opStatus(op) == 0) continue;
      // An operation that names n both as its CS and as its effective CS adds two: the result
      // counts references, not operations.
      if (h.opCS && h.opCS(op) == n) ++count;
      if (h.opEffectiveCS && h.opEffectiveCS(op) == n) ++count;
      if (count && stopAtFirst) return count;
    }
  }
  if (!geo) return count;
  const GeoServiceHooks& g = GetGeoServiceHooks();
  constexpr int16_t kPartSolids = 1;
  if (g.solidSlotCount && g.solidStatus) {
    const int32_t slots = g.solidSlotCount(kPartSolids);
    for (int32_t s = 1; s <= slots; ++s) {
      if (g.solidStatus(kPartSolids, s) == 1) continue;
      if (g.solidCS && g.solidCS(kPartSolids, s) == n) ++count;
      if (h.solidSecondCS && h.solidSecondCS(kPartSolids, s) == n) ++count;
      if (count && stopAtFirst) return count;
    }
  }
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 0) continue;
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
      int32_t slots = 0;
      const uint8_t* data = WGArrayData(wg, type, &slots);
      if (!data) continue;
      const size_t size = size_t(GeoRecSize(type));
      // Slots are numbered from 1, so record s starts s whole records into the array and slot 0 is
      // passed over.
      for (int32_t s = 1; s <= slots; ++s) {
        const uint8_t* p = data + size * size_t(s);
        int32_t status = 0;
        int16_t cs = 0;
        switch (type) {
          case kGeoPoint: { trPoint r; DecodePoint(p, r); status = r.status; cs = r.cs; break; }
          case kGeoLine: { trLine r; DecodeLine(p, r); status = r.status; cs = r.cs; break; }
          case kGeoCircle: { trCircle r; DecodeCircle(p, r); status = r.status; cs = r.cs; break; }
          default: { trCurve r; DecodeCurve(p, r); status = r.status; cs = r.cs; break; }
        }
        if (!IsDeletedStatus(status) && cs == n) ++count;
        if (count && stopAtFirst) return count;
      }
    }
  }
  return count;
}

// Found again by workpiece and matrix, not by name, because the name is one of the things to be
// restored.
struct RemovedCS {
  int32_t workPiece;
  trMatrix matrix;
  std::string name;
  bool shown;
  double profileDepth;
};

// What the user gave purged required CSs, kept across machine changes so that switching back
// restores it; an entry is used up when its CS is made again.
std::vector<RemovedCS> gRemovedCSs;

}  // namespace

void InitWPStdCSTable() {
  for (int32_t w = 0; w < kMaxWorkPieces; ++w) {
    // Workpiece 2, position 3: w is 1, which gives -(5 + 3 + 1) = -9. GetMachineCSRec turns that
    // into index 8, the slot BuildMachineCSs fills as 5 * (2 - 1) + 3.
    for (int32_t p = 0; p < 5; ++p) gWPStdCSs[w][p] = int16_t(-(5 * w + p + 1));
  }
  gStdTableFilled = true;
}

int16_t WPStdCS(int32_t wp, int32_t position) {
  if (!gStdTableFilled) InitWPStdCSTable();
  if (wp < 1 || wp > kMaxWorkPieces || position < 0 || position > 4) return 0;
  return gWPStdCSs[wp - 1][position];
}

void BuildMachineCSs() {
  FireCSEvent(0, 0);
  // Runs while the old array and build number still stand, so a temporary CS let go here is looked
  // up under the numbering it was made with.
  if (GetCSServiceHooks().releaseProfileCSHolder) GetCSServiceHooks().releaseProfileCSHolder();
  gMachineCSs.clear();
  // From here on a CCSRef of an earlier build no longer matches, and its destructor leaves the new
  // array alone.
  ++gMachineCSBuild;
  // Set even when there are no workpieces: an empty array counts as built, otherwise each
  // EnsureMachineCSs would build again and drop the temporaries.
  gMachineCSsBuilt = true;
  gMachineCSCount = 0;
  const int32_t wps = std::min(GetWPCount(), kMaxWorkPieces);
  if (wps <= 0) return;
  gMachineCSs.resize(size_t(5 * wps));
  gMachineCSCount = 5 * wps;
  for (int32_t p = 0; p < 5; ++p) {
    trMatrix m;
    GetIdentityMatrix(m);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m.m[r][c] = kStdRows[p][r][c];
    }
    ClassifyMatrix(m);
    MachineCSRec& rec = gMachineCSs[size_t(p)];
    rec.kind = kMachineCSStd;
    rec.workPiece = 1;
    SetMachineMatrix(rec, m);
  }
  for (int32_t w = 2; w <= wps; ++w) {
    for (int32_t p = 0; p < 5; ++p) {
      MachineCSRec& rec = gMachineCSs[size_t(5 * (w - 1) + p)];
      rec = gMachineCSs[size_t(p)];
      rec.workPiece = w;
    }
  }
}

void EnsureMachineCSs() {
  if (!gMachineCSsBuilt) BuildMachineCSs();
}

// Changes the flag alone. The records and gMachineCSCount keep their old contents until something
// calls EnsureMachineCSs, which the two getters below do not.
void MarkMachineCSsStale() { gMachineCSsBuilt = false; }
int32_t GetMachineCSCount() { return gMachineCSCount; }
int32_t GetMachineCSArraySize() { return int32_t(gMachineCSs.size()); }

// With one workpiece the standard CSs fill indexes 0 to 4, so the first temporary CS gets index 5
// and number -6. The matrix passed in must not refer into gMachineCSs, because appending can move
// the array before m is read.
int16_t AddTempCS(const trMatrix& m, int32_t workPiece) {
  EnsureMachineCSs();
  size_t index = 0;
  while (index < gMachineCSs.size() && gMachineCSs[index].kind != kMachineCSFree) ++index;
  if (index == gMachineCSs.size()) gMachineCSs.emplace_back();
  MachineCSRec& rec = gMachineCSs[index];
  rec.kind = kMachineCSTemp;
  rec.workPiece = workPiece;
  SetMachineMatrix(rec, m);
  const int16_t n = int16_t(-int32_t(index) - 1);
  InvalidateCS(n, false);  // a recycled number must not answer from the old CS's cache entries
  return n;
}

// The slot is marked free and stays in the array, since erasing it would renumber the CSs behind
// it. Standard CSs and numbers from 0 up are ignored.
void RemoveTempCS(int16_t n) {
  MachineCSRec* rec = GetMachineCSRec(n);
  if (!rec || rec->kind <= kMachineCSStd) return;
  rec->kind = kMachineCSFree;
  InvalidateCS(n, true);
}

TempCS::CCSRef::CCSRef(int16_t cs) : cs_(cs), build_(gMachineCSBuild) {}

// The built flag is tested ahead of RemoveTempCS, whose lookup would otherwise set off a rebuild
// from inside a destructor.
TempCS::CCSRef::~CCSRef() {
  // After a rebuild the number may belong to another holder's CS, which must survive this.
  if (cs_ < 0 && build_ == gMachineCSBuild && gMachineCSsBuilt) RemoveTempCS(cs_);
}

// Takes ownership of ref; null empties out. The shared pointer is assigned last, and that step
// releases the CS held before if out was its last holder.
void ResetTempCSRef(TempCSRef& out, TempCS::CCSRef* ref) {
  if (!ref) {
    out.ref.reset();
    out.cs = 0;
    out.build = 0;
    return;
  }
  // When its count cannot be made the shared pointer deletes ref (releasing the CS) and throws.
  std::shared_ptr<TempCS::CCSRef> held(ref);
  out.cs = ref->cs();
  out.build = ref->build();
  out.ref = std::move(held);
}

// The new CS is added before out lets go of its old one, so within one build the two get different
// numbers.
void MakeTempCSRef(TempCSRef& out, int32_t workPiece, const trMatrix& m) {
  const int16_t n = AddTempCS(m, workPiece);
  ResetTempCSRef(out, new TempCS::CCSRef(n, gMachineCSBuild));
}

void MakeRotatedTempCSRef(TempCSRef& out, int16_t c, double degrees) {
  const double a = degrees * M_PI / 180;
  trMatrix m = *GetCSMatrix(c);
  trMatrix turn;
  RotationMatrix(turn, std::sin(a), std::cos(a));
  ConcatMatrices(m, turn);
  trMatrix quarter;
  // Sine 1 and cosine 0 make a quarter turn about x, combined after the turn by degrees.
  RotationMatrix(quarter, TPt3d{1, 0, 0}, 1, 0);
  ConcatMatrices(m, quarter);
  MakeTempCSRef(out, GetCSWorkpiece(c), m);
}

// Turns cs about the first linear axis mapped for its workpiece, or about z when none is known.
// The axis runs through the origin of the workpiece's standard XY CS.
TempCSRef& MakeRotaryTempCS(TempCSRef& out, int16_t cs, double degrees) {
  const int32_t wp = GetCSWorkpiece(cs);
  TPt3d axis{0, 0, 1};
  int32_t first = -1, second = -1;
  if (GetWPLinAxisMap(wp, &first, &second) && first >= 0) {
    TPt3d d;
    if (GetWPAxisDirection(wp, first, &d)) axis = d;
  }
  constexpr double kAlongAxis = 0.99999974;
  // A unit axis within about 0.04 degrees of a negative main direction becomes the exact positive
  // one, so (0, 0, -1) turns the same way as (0, 0, 1). Oblique axes stay as they are.
  if (axis.x <= -kAlongAxis) axis = {1, 0, 0};
  if (axis.y <= -kAlongAxis) axis = {0, 1, 0};
  if (axis.z <= -kAlongAxis) axis = {0, 0, 1};
  const int16_t own = WPStdCS(wp, kStdXY);
  TransformVecCS(axis, own, cs);
  TPt3d o{0, 0, 0};
  TransformPosCS(o, own, cs, true);
  const double a = degrees * 0.017453292519943295;
  trMatrix turn, back;
  RotationMatrix(turn, axis, std::sin(a), std::cos(a));
  // Shifting by -o, turning and shifting back keeps o fixed. Without the two shifts the turn would
  // be about the origin of cs.
  TranslationMatrix(back, -o);
  ConcatMatrices(turn, back);
  TranslateMatrix(turn, o);
  trMatrix m = *GetCSMatrix(cs);
  ConcatMatrices(m, turn);
  MakeTempCSRef(out, wp, m);
  return out;
}

// The built flag comes before IsTempMachineCS here too, so asking about a stale reference does not
// rebuild the array.
bool IsTempCSRefLive(const TempCSRef& ref) {
  return ref.ref.use_count() > 0 && ref.build == gMachineCSBuild && gMachineCSsBuilt && IsTempMachineCS(ref.cs);
}

uint32_t MachineCSBuildCount() { return gMachineCSBuild; }

bool IsTempMachineCS(int16_t n) {
  const MachineCSRec* rec = GetMachineCSRec(n);
  return rec && rec->kind > kMachineCSStd;
}

// Standard CSs are the same only by number: XY of workpieces 1 and 2 have equal matrices but
// differ here. Temporary ones match by kind, workpiece and matrix, whatever their numbers.
bool SameMachineCS(int16_t a, int16_t b) {
  if (a == b) return true;
  const MachineCSRec* ra = GetMachineCSRec(a);
  const MachineCSRec* rb = GetMachineCSRec(b);
  return ra && rb && ra->kind > kMachineCSStd && ra->kind == rb->kind &&
         ra->workPiece == rb->workPiece && EqualMatrix(ra->csToPart, rb->csToPart);
}

bool SameCoordSystem(int16_t a, int16_t b) { return a == b || (a < 0 && b < 0 && SameMachineCS(a, b)); }

// Answers with workpiece 1's CS, whose matrix serves for the others because all workpieces share
// the same five. Types other than 1 to 3 give XY.
int16_t GetWPStdCSByType(int32_t stdType) {
  switch (stdType) {
    case 1: return WPStdCS(1, kStdZX);
    case 2: return WPStdCS(1, kStdYZ);
    case 3: return WPStdCS(1, kStdXYRev);
    default: return WPStdCS(1, kStdXY);
  }
}

// Does not build the array, so the answer is -1 before the first build. With two workpieces -9 is
// index 8 and gives position 3, while -11 is index 10, past the ten standard CSs, and gives -1.
int32_t MachineCSStdPosition(int16_t n) {
  if (n >= 0) return -1;
  const int32_t index = -int32_t(n) - 1;
  return index < gMachineCSCount ? index % 5 : -1;
}

// The pointer leads into the vector and holds only until a temporary CS is added or the array is
// rebuilt. A freed slot still yields its record, so callers check kind.
MachineCSRec* GetMachineCSRec(int16_t n) {
  if (n >= 0) return nullptr;
  EnsureMachineCSs();
  const size_t index = size_t(-int32_t(n) - 1);
  return index < gMachineCSs.size() ? &gMachineCSs[index] : nullptr;
}

std::vector<RequiredCS>& GetWPRequiredCSs(int32_t wp, std::vector<RequiredCS>& list) {
  list.clear();
  std::vector<RequiredCSDef> defs;
  if (!GetWPDef(wp, &defs)) return list;
  EnsureMachineCSs();
  for (const RequiredCSDef& d : defs) {
    RequiredCS out;
    if (d.isStd) {
      const int16_t cs = GetWPStdCSByType(d.stdType);
      char name[kCSNameSize];
      out.name = DefaultCSName(name, cs, d.stdType == 3);
      out.matrix = *GetCSMatrix(cs);
    } else {
      out.name = d.name;
      out.matrix = d.matrix;
    }
    list.push_back(out);
  }
  return list;
}

// A CS is locked while userCS is 0, its workpiece exists and its matrix equals one the machine
// requires. Once the machine stops requiring that matrix, the CS becomes modifiable.
bool CanModifyCS(int16_t n) {
  if (n < 0) return false;  // temporary and standard machine-side CSs belong to the machine
  const CSRec* r = IsValidCS(n) ? GetCSRec(n) : nullptr;
  if (!r || n == 0) return false;
  if (r->userCS) return true;
  if (!WPExists(r->workPiece)) return true;
  const trMatrix m = r->csToPart;
  std::vector<RequiredCS> req;
  for (const RequiredCS& q : GetWPRequiredCSs(r->workPiece, req)) {
    if (EqualMatrix(m, q.matrix)) return false;
  }
  return true;
}

bool IsCSUsed(int16_t n, bool ops, bool geo) { return WalkCSUses(n, ops, geo, true) > 0; }

void CountCSUses(int16_t n, bool ops, bool geo) {
  const int32_t count = WalkCSUses(n, ops, geo, false);
  if (!IsValidCS(n) || n == 0) return;
  GetCSRec(n)->useCount = count;
  GeoSetPartChanged();
}

int16_t FindFirstProtectedCS() {
  if (GetCSCount() == 0) return 0;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (!CanModifyCS(cs)) return cs;
  }
  return 0;
}

// CanModifyCS is also false for 0, so with no current CS nothing gets selected here.
void SelectProtectedCS() {
  if (GetCSCount() == 0 || !CanModifyCS(GetCurCS())) return;
  const int16_t cs = FindFirstProtectedCS();
  if (cs == 0) return;
  SetCurCS(cs, true);
  SetCurCSListIndex(CSNumberToListIndex(cs));
}

void ClearRemovedCSList() { gRemovedCSs.clear(); }

bool ReconcileCSsWithMachine() {
  if (GetCSCount() == 0) return false;
  EnsureMachineCSs();
  const int16_t rememberedCur = GetCurCS();
  const uint16_t rememberedOp = GetCurOpCS();
  bool changed = false;
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  std::vector<RemovedCS>& removed = gRemovedCSs;

  // Required CSs that nothing refers to go; what the user gave them is remembered.
  for (int16_t i = int16_t(GetCSListCount() - 1); i >= 0; --i) {
    const int16_t cs = GetCSListEntry(i);
    // This also takes unused CSs that the machine still requires. The second pass makes them again
    // and gives back what was remembered.
    if (!IsValidCS(cs) || GetCSRec(cs)->userCS != 0 || IsCSUsed(cs, true, true)) continue;
    if (GetCurOpCS() == uint16_t(cs)) SetCurOpCS(0);
    if (GetCurPathCS() == uint16_t(cs)) SetCurPathCS(0);
    if (GetCurCS() == cs) {
      DeselectCurCS();
      SetCurCSListIndex(-1);
    }
    const CSRec& r = *GetCSRec(cs);
    char name[kCSNameSize], plainName[kCSNameSize];
    GetCSName(cs, name, true);
    const bool reversed = EqualMatrix(r.csToPart, *GetCSMatrix(WPStdCS(1, kStdXYRev)));
    DefaultCSName(plainName, cs, reversed);
    const bool shown = r.displayState == 2;
    const bool plain = shown == (prefs[4] != 0) && std::strcmp(name, plainName) == 0 &&
                       std::fabs(r.profileDepth) <= xAccuracy;
    // Must come before DeleteCSRecord, because r refers to the record about to go.
    if (!plain) removed.push_back({r.workPiece, r.csToPart, name, shown, r.profileDepth});
    DeleteCSRecord(cs);
    changed = true;
  }

  // Required CSs that are missing are made, with what the user gave them before when known.
  const int32_t wps = std::min(GetWPCount(), kMaxWorkPieces);
  for (int32_t wp = 1; wp <= wps; ++wp) {
    std::vector<RequiredCS> req;
    if (!GetWPDef(wp, nullptr)) continue;
    GetWPRequiredCSs(wp, req);
    for (const RequiredCS& q : req) {
      bool served = false;
      for (int16_t cs : GetWPCSList(wp)) {
        if (!EqualMatrix(GetCSRec(cs)->csToPart, q.matrix)) continue;
        // A locked CS with the matrix meets the requirement. A user CS with the same matrix does
        // not, and a new CS is made beside it, except on a lathe: there one with the lathe matrix
        // and the required name is taken over as the required CS.
        if (!CanModifyCS(cs)) {
          served = true;
          break;
        }
        if (IsLatheWP(wp) && IsLatheMatrix(q.matrix) && GetCSNameString(cs, true) == q.name) {
          GetCSRec(cs)->userCS = 0;
          served = true;
          changed = true;
          break;
        }
      }
      if (served) continue;
      const int16_t cs = NewCS(nullptr);
      GetCSRec(cs)->userCS = 0;
      GetCSRec(cs)->workPiece = wp;
      SetCSMatrix(cs, q.matrix, true);
      auto it = std::find_if(removed.begin(), removed.end(), [&](const RemovedCS& e) {
        return e.workPiece == wp && EqualMatrix(e.matrix, q.matrix);
      });
      if (it != removed.end()) {
        SetCSName(cs, it->name.c_str());
        GetCSRec(cs)->displayState = it->shown ? 2 : 1;
        GetCSRec(cs)->profileDepth = it->profileDepth;
        removed.erase(it);
      } else {
        SetCSName(cs, q.name.c_str());
      }
      changed = true;
    }
  }
  if (!changed) return false;

  if (GetCurCS() == 0) {
    // The remembered number is checked again because the first pass may have deleted that CS; then
    // the first protected one takes its place.
    const int16_t target = IsValidCS(rememberedCur) && rememberedCur != 0 ? rememberedCur
                                                                           : FindFirstProtectedCS();
    if (target) SetCurCS(target, true);
  }
  if (GetCurOpCS() == 0) {
    const int16_t op = int16_t(rememberedOp);
    SetCurOpCS(uint16_t(IsValidCS(op) && op != 0 ? op : FindFirstProtectedCS()));
    SetCurPathCS(0);
  }
  SetCurCSListIndex(GetCurCS() ? CSNumberToListIndex(GetCurCS()) : -1);
  ClearCSMatrixCache();
  return true;
}
