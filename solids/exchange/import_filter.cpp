#include "solids/exchange/import_filter.h"

#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/alerts.h"
#include "services/res_access.h"

namespace {

constexpr int16_t kCSTextList = 14;
constexpr int16_t kImportedCSName = 3;

// What the import has made, and where the reader stands.
struct WGReference {
  bool computed = false;
  trMatrix reference;  // F when the workgroup was made
  trMatrix inverse;
};

struct Placement {
  ImportFilter filter;
  trMatrix file;    // F
  trMatrix import;  // I
  bool mirror = false;
  bool changed = true;
  // False makes the next update search for a workgroup again, even when currentEntry still names
  // one.
  bool wgChosen = false;
  std::string layer;
  std::vector<int16_t> workgroups;
  std::vector<WGReference> references;  // parallel to workgroups with WorkgroupPerCS
  // Index into workgroups, not a workgroup number; -1 means none has been chosen yet.
  int32_t currentEntry = -1;
  std::vector<int16_t> css;
  ImportScale scale;
  ImportReservations reservations;
  bool undoRecorded = false;  // the import's one undo step is recorded
};

// The record lives until the program ends, so whatever one import leaves here is still present for
// the next unless a reset function clears it.
Placement& P() {
  static Placement p;
  return p;
}

ResType FiltType() { return FourCC("filt"); }

// The XY CS of the first work piece.
trMatrix BaseMatrix() {
  // The machine CSs have to exist before the standard XY CS is looked up.
  EnsureMachineCSs();
  const int16_t base = WPStdCS(1, kStdXY);
  const trMatrix* m = base ? GetCSMatrix(base) : nullptr;
  trMatrix out;
  if (m) out = *m;
  return out;
}

// The free slots count from 1, so a lowest free point of 5 gives 4 reserved points and an empty
// workgroup gives 0. Without this the counters would still describe the workgroup that was current
// before.
void ReseedReservations(int16_t wg) {
  const WGRec* r = GetWGRec(wg);
  if (!r) return;
  ImportReservations& res = P().reservations;
  res.points = std::max(0, r->freePoint - 1);
  res.lines = std::max(0, r->freeLine - 1);
  res.arcs = std::max(0, r->freeCircle - 1);
  res.curves = std::max(0, r->freeCurve - 1);
}

// Makes n the current CS as an undoable change: the first change of an import records the one
// undo step of the whole import (a step per change would copy the workgroup record each time).
void MakeCurrentCS(int16_t n) {
  // Choosing the CS that is already current must not use up the import's undo step.
  if (n == GetCurCS()) return;
  PushImportUndoStep();
  SetCurCS(n, true);
}

// The rotation parts (the upper 3 x 3) agree: the frames differ by a move alone.
bool SameTurn(const trMatrix& a, const trMatrix& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-12) return false;
  return true;
}

}  // namespace

// ---- The filter record ----------------------------------------------------------------------

void EncodeImportFilter(const ImportFilter& f, uint8_t out[kImportFilterSize]) {
  std::memset(out, 0, kImportFilterSize);
  // These 17 bytes fill offsets 0 to 16 in record order, and DecodeImportFilter lists the same
  // fields in the same order; a change to one table needs the same change in the other. The later
  // fields sit at fixed, partly unaligned offsets, hence the byte-wise codec. The last double
  // starts at 54 and ends the record at 62 bytes.
  const uint8_t bytes[] = {f.MatchByPlane,      f.LayersToWorkgroups, f.WorkgroupPerCS,
                           f.UseBaseCS,         f.FoldWorkgroupFrames, f.unused5,
                           f.ImportPoints,      f.ImportLines,        f.ImportArcs,
                           f.ImportConics,      f.ImportCurves,       f.ImportSolids,
                           f.IgnoreEntityStatus, f.ImportHidden,      f.ImportAnnotation,
                           f.apiByte15,         f.apiByte16};
  std::memcpy(out, bytes, sizeof bytes);
  lecodec::PutI32(out + 17, f.apiValue17);
  out[21] = f.apiByte21;
  out[22] = f.WriteErrorLog;
  lecodec::PutI32(out + 23, f.apiValue23);
  out[27] = f.SameZOnly;
  lecodec::PutI32(out + 28, f.SameZPlane);
  lecodec::PutI32(out + 32, f.EndPointMode);
  out[36] = f.SecondPassAnyZ;
  out[37] = f.UseJoinTolerance;
  lecodec::PutF64(out + 38, f.JoinTolerance);
  lecodec::PutF64(out + 46, f.apiDouble46);
  lecodec::PutF64(out + 54, f.ShrinkagePercent);
}

// Flag bytes are taken over as stored, without being reduced to 0 or 1. Every serialized field is
// overwritten, so the caller has to check the length of the input first.
void DecodeImportFilter(const uint8_t in[kImportFilterSize], ImportFilter& f) {
  uint8_t* bytes[] = {&f.MatchByPlane,      &f.LayersToWorkgroups, &f.WorkgroupPerCS,
                      &f.UseBaseCS,         &f.FoldWorkgroupFrames, &f.unused5,
                      &f.ImportPoints,      &f.ImportLines,        &f.ImportArcs,
                      &f.ImportConics,      &f.ImportCurves,       &f.ImportSolids,
                      &f.IgnoreEntityStatus, &f.ImportHidden,      &f.ImportAnnotation,
                      &f.apiByte15,         &f.apiByte16};
  for (size_t i = 0; i < std::size(bytes); ++i) *bytes[i] = in[i];
  f.apiValue17 = lecodec::GetI32(in + 17);
  f.apiByte21 = in[21];
  f.WriteErrorLog = in[22];
  f.apiValue23 = lecodec::GetI32(in + 23);
  f.SameZOnly = in[27];
  f.SameZPlane = lecodec::GetI32(in + 28);
  f.EndPointMode = lecodec::GetI32(in + 32);
  f.SecondPassAnyZ = in[36];
  f.UseJoinTolerance = in[37];
  f.JoinTolerance = lecodec::GetF64(in + 38);
  f.apiDouble46 = lecodec::GetF64(in + 46);
  f.ShrinkagePercent = lecodec::GetF64(in + 54);
}

bool ImportOnPlainLathe() { return LathePart() && !HasLiveTooling(); }

ImportFilter DefaultImportFilter() {
  ImportFilter f;
  f.UseBaseCS = ImportOnPlainLathe() ? 1 : 0;
  f.JoinTolerance = xAccuracy;
  return f;
}

void LoadImportFilter(ImportFilter& out) {
  out = DefaultImportFilter();
  Handle h = GetDefaultRes(FiltType(), kImportFilterId);
  // A short record is no record: the defaults stand.
  if (h && *h && GetHandleSize(h) >= Size(kImportFilterSize)) {
    DecodeImportFilter(reinterpret_cast<const uint8_t*>(*h), out);
  }
  // The forced values come after decoding so that a stored 0 cannot win. On parts other than a
  // plain lathe the stored UseBaseCS stands.
  out.WriteErrorLog = 1;
  if (ImportOnPlainLathe()) out.UseBaseCS = 1;
}

void SaveImportFilter(const ImportFilter& filter) {
  uint8_t bytes[kImportFilterSize];
  EncodeImportFilter(filter, bytes);
  Handle h = GetDefaultRes(FiltType(), kImportFilterId);
  // Only a record of exactly the right size is overwritten in place. One of another size is
  // removed and added anew, although LoadImportFilter also reads a longer one.
  if (h && *h && GetHandleSize(h) == Size(kImportFilterSize)) {
    // The block must not be purged while it is being written.
    HNoPurge(h);
    std::memcpy(*h, bytes, kImportFilterSize);
    ChangedResource(h);
  } else {
    if (h) RemoveResHandle(h, true);
    h = NewHandle(Size(kImportFilterSize));
    if (!h) return;
    std::memcpy(*h, bytes, kImportFilterSize);
    AddDefaultResCk(h, FiltType(), kImportFilterId, "Import Filter");
    // Once added, the handle belongs to the resource file. If adding failed it is still ours and
    // has to be disposed of here.
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return;
    }
  }
  HPurge(h);
}

// ---- Shrinkage ------------------------------------------------------------------------------

void ShrinkageToScale(double percent, bool& active, TPt3d& scale) {
  // A negligible percentage leaves both active and scale as they were, so an earlier scale stays
  // in force.
  if (std::fabs(percent) <= 5e-5) return;
  const double p = percent / 100.0;
  double factor;
  if (p < 0) {
    factor = 1.0 + p;
  } else {
    // At 100 percent or more the allowance would be infinite or turn the part inside out.
    if (1.0 - p < 5e-5) return;
    // The allowance is measured on the enlarged size: 2 percent gives 1 / 0.98 = 1.020408, and
    // that size shrunk by 2 percent is the nominal one again. A negative value scales down
    // directly, so -2 gives 0.98.
    factor = 1.0 / (1.0 - p);
  }
  // An active scale is multiplied, so its factors may differ by axis; an inactive one is
  // overwritten, because its old contents do not count.
  if (active) {
    scale *= factor;
  } else {
    scale = {factor, factor, factor};
  }
  active = true;
}

ImportScale& ImportShrinkageScale() { return P().scale; }

void ResetImportScale() { P().scale = ImportScale{}; }

// Scales only the origin of a frame and keeps its axes at unit length; the geometry inside the
// frame gets its factors in ImportTransformPos. With a factor of 1.02 an origin at x = 100 moves
// to 102, and invert brings 102 back to 100.
void ScaleMatrixForImport(trMatrix& m, bool invert) {
  const ImportScale& s = P().scale;
  if (!s.active || (m.cls & kMatTranslate) == 0) return;
  const double f[3] = {s.factors.x, s.factors.y, s.factors.z};
  for (int r = 0; r < 3; ++r) m.m[r][3] = invert ? m.m[r][3] / f[r] : m.m[r][3] * f[r];
  ClassifyMatrix(m);
}

// ---- Placement ------------------------------------------------------------------------------

ImportFilter& ImportPlacementFilter() { return P().filter; }

void ResetImportMatrices() {
  Placement& p = P();
  GetIdentityMatrix(p.file);
  GetIdentityMatrix(p.import);
  p.mirror = false;
  p.changed = true;
  // The frame helps to decide the workgroup only with WorkgroupPerCS; otherwise the choice made so
  // far remains valid.
  if (p.filter.WorkgroupPerCS) p.wgChosen = false;
}

void ResetImportCSMatrix() {
  Placement& p = P();
  GetIdentityMatrix(p.import);
  p.changed = true;
  if (p.filter.WorkgroupPerCS) p.wgChosen = false;
}

void SetImportFileMatrix(const trMatrix pair[2]) {
  Placement& p = P();
  p.file = pair[0];
  p.import = pair[1];
  p.changed = true;
  // A new file coordinate context may belong to another workgroup.
  if (p.filter.WorkgroupPerCS) p.wgChosen = false;
}

void SaveImportMatrices(trMatrix pair[2]) {
  pair[0] = P().file;
  pair[1] = P().import;
}

void SetImportLayerName(const char* text) {
  Placement& p = P();
  std::string name = text ? text : "";
  if (name.size() > 255) name.resize(255);
  // An empty name never takes this shortcut, so setting it again marks the placement stale each
  // time.
  if (name == p.layer && !p.layer.empty()) return;  // the workgroup chosen for it still holds
  p.layer = name;
  p.changed = true;
  if (p.filter.LayersToWorkgroups) p.wgChosen = false;
}

const char* GetImportLayerName() { return P().layer.c_str(); }

// Gives in one matrix what ImportTransformPos does in two steps. The factors multiply whole rows,
// translation included, because scaling comes after I: with a move of 10 and a factor of 1.02, x =
// 5 becomes 15.3 either way.
void GetImportMatrix(trMatrix& out) {
  UpdateImportPlacement();
  out = P().import;
  const ImportScale& s = P().scale;
  if (s.active) {
    for (int r = 0; r < 3; ++r) {
      const double f = r == 0 ? s.factors.x : r == 1 ? s.factors.y : s.factors.z;
      for (int c = 0; c < 4; ++c) out.m[r][c] *= f;
    }
    ClassifyMatrix(out);
  }
}

void ImportTransformPos(TPt3d& pt) {
  UpdateImportPlacement();
  TransformPos(pt, P().import);
  const ImportScale& s = P().scale;
  if (s.active) {
    pt.x *= s.factors.x;
    pt.y *= s.factors.y;
    pt.z *= s.factors.z;
  }
}

// A direction has no size to shrink, so the scale is left out here.
void ImportTransformNorm(TPt3d& v) {
  UpdateImportPlacement();
  TransformNorm(v, P().import);
}

void UpdateImportPlacement() {
  Placement& p = P();
  // The workgroup comes first because matching compares F as the reader declared it, and the steps
  // below may replace F.
  if (!p.wgChosen) SelectImportWorkgroup();
  if (!p.changed) return;
  // Cleared before the work, so the early returns below also count as up to date and are not
  // repeated for each point.
  p.changed = false;
  const ImportFilter& f = p.filter;

  // With the base CS no CS is searched for or made; everything is expressed through I, and F ends
  // up as the base matrix.
  if (f.UseBaseCS) {
    const trMatrix base = BaseMatrix();
    if (f.FoldWorkgroupFrames) {
      if (f.WorkgroupPerCS && f.MatchByPlane && p.currentEntry >= 0 &&
          size_t(p.currentEntry) < p.references.size()) {
        ConcatMatrices(p.file, p.import);
        WGReference& ref = p.references[size_t(p.currentEntry)];
        if (!ref.computed) {
          ref.inverse = ref.reference;
          InvertMatrix(ref.inverse);
          ref.computed = true;
        }
        p.import = ref.inverse;
        ConcatMatrices(p.import, p.file);
      }
      p.file = base;
    } else {
      if (EqualMatrix(p.file, base)) return;
      ConcatMatrices(p.file, p.import);
      p.import = p.file;
      p.file = base;
    }
    return;
  }

  const int16_t cur = GetCurCS();
  if (!IsValidCS(cur)) return;
  // CSs in the part have scaled origins while F stays unscaled, so the comparisons use a scaled
  // copy of F.
  trMatrix scaledF = p.file;
  ScaleMatrixForImport(scaledF, false);
  const trMatrix curM = *GetCSMatrix(cur);
  const int32_t wp = GetCSWorkpiece(cur);
  int16_t candidate = 0;
  if (f.MatchByPlane) {
    bool reversed = false;
    if (SamePlane(scaledF, curM, &reversed)) {
      candidate = cur;
    } else {
      // The current CS was tried first, which avoids switching when several CSs of the work piece
      // share the plane.
      for (int16_t cs : GetWPCSList(wp)) {
        if (cs != cur && SamePlane(scaledF, *GetCSMatrix(cs), &reversed)) {
          candidate = cs;
          break;
        }
      }
    }
    if (candidate && !EqualMatrix(*GetCSMatrix(candidate), scaledF)) {
      // The file's frame lies in the candidate's plane: the difference goes into I.
      ConcatMatrices(p.file, p.import);
      // The CS matrix has a scaled origin, so its inverse and the copy put into F are scaled back
      // before they meet the unscaled F·I. Without a scale, a CS at x = 10 and a file frame at x =
      // 25 give F at 10 and a move of 15 in I.
      p.import = *GetCSInvMatrix(candidate);
      ScaleMatrixForImport(p.import, true);
      ConcatMatrices(p.import, p.file);
      p.file = *GetCSMatrix(candidate);
      ScaleMatrixForImport(p.file, true);
    }
  } else {
    p.mirror = false;
    if (EqualMatrix(scaledF, curM)) return;
    for (int16_t cs : GetWPCSList(wp)) {
      if (cs != cur && EqualMatrix(scaledF, *GetCSMatrix(cs))) {
        candidate = cs;
        break;
      }
    }
    if (candidate == 0) {
      // A frame that is a CS moved needs no CS of its own: the move goes into I. So a drawing of
      // many translated references makes no CS (and no undo step) per reference.
      if (SameTurn(scaledF, curM)) {
        candidate = cur;
      } else {
        for (int16_t cs : GetWPCSList(wp)) {
          if (cs != cur && SameTurn(scaledF, *GetCSMatrix(cs))) {
            candidate = cs;
            break;
          }
        }
      }
      if (candidate) {
        ConcatMatrices(p.file, p.import);
        p.import = *GetCSInvMatrix(candidate);
        ScaleMatrixForImport(p.import, true);
        ConcatMatrices(p.import, p.file);
        p.file = *GetCSMatrix(candidate);
        ScaleMatrixForImport(p.file, true);
      }
    }
  }
  if (candidate == cur) return;
  if (candidate == 0) {
    candidate = NewImportCS(scaledF);
    p.mirror = false;
    if (candidate <= 0) return;
  }
  MakeCurrentCS(candidate);
}

// Tries the current entry before the others, in the order they were made, so geometry that still
// fits does not hop between workgroups. A new workgroup is appended, which is why the last index
// is taken after making one.
void SelectImportWorkgroup() {
  Placement& p = P();
  int32_t chosen = -1;
  if (p.currentEntry >= 0 && WorkgroupMatchesImport(p.currentEntry)) {
    chosen = p.currentEntry;
  } else {
    for (int32_t i = 0; i < int32_t(p.workgroups.size()); ++i) {
      if (i != p.currentEntry && WorkgroupMatchesImport(i)) {
        chosen = i;
        break;
      }
    }
  }
  if (chosen < 0) {
    NewImportWorkgroup();
    chosen = int32_t(p.workgroups.size()) - 1;
    if (chosen < 0) return;  // no workgroup could be made: the adds fail on their own
  }
  p.currentEntry = chosen;
  p.wgChosen = true;
  const int16_t wg = p.workgroups[size_t(chosen)];
  // The counters are reseeded only on a real switch; for the workgroup already current they hold
  // counts still in use.
  if (wg != GetCurWG()) {
    SetCurWG(wg);
    ReseedReservations(wg);
  }
}

// The layer name and the frame must both agree, each only if its option is on. With both options
// off any entry matches, so the whole import goes into one workgroup. A match with UseBaseCS also
// sets the mirror flag, so this is not a pure query.
bool WorkgroupMatchesImport(int32_t entry) {
  Placement& p = P();
  if (entry < 0 || size_t(entry) >= p.workgroups.size()) return false;
  const ImportFilter& f = p.filter;
  if (f.LayersToWorkgroups) {
    if (GetWGNameString(p.workgroups[size_t(entry)], true, false) != p.layer) return false;
  }
  if (!f.WorkgroupPerCS) return true;
  if (size_t(entry) >= p.references.size()) return false;
  const trMatrix& ref = p.references[size_t(entry)].reference;
  bool facing = false;
  bool match;
  if (f.MatchByPlane) {
    match = SamePlane(ref, p.file, &facing);
  } else {
    match = EqualMatrix(ref, p.file);
    facing = false;
  }
  if (match && f.UseBaseCS) p.mirror = facing;
  return match;
}

void NewImportWorkgroup() {
  Placement& p = P();
  const int16_t wg = NewWorkgroup(nullptr);
  if (wg < 0) return;
  SetWGName(wg, p.layer.c_str(), true);
  p.workgroups.push_back(wg);
  if (p.filter.WorkgroupPerCS) {
    // Keeps references the same length as workgroups, so that one index serves both lists.
    p.references.resize(p.workgroups.size());
    WGReference& ref = p.references.back();
    ref.computed = false;
    // F is stored before UpdateImportPlacement folds it, so later frames are compared with the one
    // the file declared.
    ref.reference = p.file;
    if (p.filter.UseBaseCS) p.mirror = false;
  }
}

int16_t NewImportCS(const trMatrix& m) {
  char name[256];
  getlocalresstr(name, kCSTextList, kImportedCSName);
  const int16_t cur = GetCurCS();
  // The new CS joins the work piece of the current CS, or work piece 1 when there is no valid
  // current CS.
  const int32_t wp = IsValidCS(cur) ? GetCSWorkpiece(cur) : 1;
  const int16_t cs = NewCSFromMatrix(m, wp, name);
  if (cs > 0) P().css.push_back(cs);
  return cs;
}

bool ImportMirrorFlag() { return P().mirror; }

void ResetImportUndoStep() { P().undoRecorded = false; }

void PushImportUndoStep() {
  Placement& p = P();
  if (p.undoRecorded) return;
  p.undoRecorded = true;
  GeoPushUndoState(10);
}
bool ImportWorkgroupChosen() { return P().wgChosen; }
void ClearImportWorkgroupChosen() { P().wgChosen = false; }
const std::vector<int16_t>& ImportWorkgroupList() { return P().workgroups; }
int32_t ImportCurrentWorkgroupEntry() { return P().currentEntry; }
const std::vector<int16_t>& ImportCSList() { return P().css; }
const trMatrix& ImportFileMatrix() { return P().file; }

// Forgets only the bookkeeping; the workgroups and CSs made stay in the part, and F, I, the layer
// name and the scale are kept. currentEntry has to go with the lists, as it would otherwise index
// an empty one.
void ClearImportPlacementLists() {
  Placement& p = P();
  p.workgroups.clear();
  p.references.clear();
  p.css.clear();
  p.currentEntry = -1;
  p.wgChosen = false;
}

ImportReservations& GetImportReservations() { return P().reservations; }
