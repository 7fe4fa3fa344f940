// A hole import run: started with a kind, each incoming hole composed in the import record (hole
// 0) and handed over to be matched with an existing hole by shared faces or added, and at the
// finish the holes the run did not meet deleted when the run says so.
#include "plugins/api/hole/hole_import_api.h"

#include <cmath>
#include <cstring>

#include "geometry/plane_geom.h"
#include "plugins/api/hole/hole_data_api.h"
#include "plugins/api/hole/hole_type_api.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "solids/exchange/import_command.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// Compared with the dot product of two axes; for vectors of length 1 it is the cosine of about
// 0.012 degrees.
constexpr double kSameAxis = 0.9999999780675458;
constexpr double kSameAngle = 1.4896902673401403e-05;
constexpr double kSamePitch = 0.001;

// The settings of the one current import, filled by qv_StartHoleImport and read at each handover
// and at the finish. There is a single copy, so imports cannot overlap.
struct HoleImportState {
  int32_t kind = 2;
  // Set before the start, looked at for kinds other than 1 and 2, and cleared by every start, so
  // it holds for one import only.
  uint8_t options = 0;
  bool addNew = true;
  bool update = false;
  bool deleteUnmatched = false;
  bool checkAxis = false;
  double reference[3] = {0, 0, 1};
  double startHeight = 0;
  double pointedAllowance = 0;
  double allowance = 0;
  int32_t checkWP = 0;  // the current CS's work piece, read at each handover with the axis check
  int32_t checkCS = 0;
};
HoleImportState gImport;

// Element 0 of the hole table, which is created by a reset if the table is still empty.
HoleFeatureRec& ImportRecord() {
  if (HoleFeatureTable().empty()) ResetHoleTables();
  return HoleFeatureTable()[0];
}

// False means the value could not be read, and the callers then keep their default.
bool ReadI(int32_t code, int32_t* v) { return qvi_GetHoleFrDataI(code, v) == 0; }
bool ReadD(int32_t code, double* v) { return qvi_GetHoleFrDataD(code, v) == 0; }

double Pitch(const HoleSegment& s) { return s.threadsPerInch > 0 ? s.threadsPerInch : 0; }

bool SameSegments(const HoleFeatureRec& a, const HoleFeatureRec& b) {
  // Two holes without segments are never the same, since nothing would prove the match.
  if (a.segments.empty() || a.segments.size() != b.segments.size()) return false;
  for (size_t k = 0; k < a.segments.size(); ++k) {
    const HoleSegment& s = a.segments[k];
    const HoleSegment& t = b.segments[k];
    if (s.segStyle != t.segStyle) return false;
    const bool ts = s.segKind == 2, tt = t.segKind == 2;
    if (ts != tt || (ts && std::fabs(Pitch(s) - Pitch(t)) > kSamePitch)) return false;
    if (std::fabs(s.startDiameter - t.startDiameter) > kHoleDiaTolerance) return false;
    if (std::fabs(s.endDiameter - t.endDiameter) > kHoleDiaTolerance) return false;
    // Lengths are compared, not depths: a segment from 2 to 12 equals one from 0 to 10. Where the
    // hole starts is judged by the top point in FindSameImportedHole.
    if (std::fabs((s.endDepth - s.startDepth) - (t.endDepth - t.startDepth)) > kHoleDepthTolerance)
      return false;
  }
  return true;
}

// The first existing hole on a solid that the import record repeats, else 0.
int32_t FindSameImportedHole(const HoleFeatureRec& in) {
  if (in.ownerKind != 2) return 0;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec& r = *GetHoleRec(h);
    if (!HoleExists(h) || r.ownerKind != 2 || r.solid != in.solid) continue;
    bool near = true;
    for (int i = 0; i < 3; ++i) near = near && std::fabs(r.topPoint[i] - in.topPoint[i]) <= kHoleDepthTolerance;
    // The sign counts, so a hole with the same top point but the opposite axis is not the same
    // hole.
    const double dot = r.axis[0] * in.axis[0] + r.axis[1] * in.axis[1] + r.axis[2] * in.axis[2];
    if (near && dot > kSameAxis && r.bottomType == in.bottomType &&
        std::fabs(r.tipAngle - in.tipAngle) <= kSameAngle && SameSegments(r, in))
      return h;
  }
  return 0;
}

// Only the face ids are compared, so the caller must have made sure that both holes lie on the
// same solid.
bool SharesAFace(const HoleFeatureRec& r, const HoleFeatureRec& in) {
  for (const HoleFaceRef& f : r.faces)
    for (const HoleFaceRef& g : in.faces)
      if (f.persistentId == g.persistentId) return true;
  return false;
}

// Whether the import record's axis lies along the reference direction; a recognised through hole
// pointing the other way is turned round first when it is to be stored.
bool CheckImportedHoleAxis() {
  // Without a current coordinate system and its work piece there is nothing to check against, and
  // the hole is refused.
  if (gImport.checkWP <= 0 || gImport.checkCS <= 0) return false;
  double axis[3];
  int32_t wp = 0;
  // Hole 0 is readable through these functions only while the import runs.
  if (qv_GetHoleFeatureInfoD(0, 15, axis) != 0 || qv_GetHoleFeatureInfoI(0, 10, &wp) != 0) return false;
  HoleFeatureRec& in = ImportRecord();
  int32_t solidCS = 0, solidWP = 1;
  // If the solid's coordinate system belongs to a work piece other than 1, the axis is turned from
  // the XY system of work piece 1 into that of the solid's. If one of the queries fails, it is
  // compared as read.
  if (in.ownerKind == 2 && qv_GetSolCS(in.solid, &solidCS) == 0 && solidCS > 0 &&
      qv_GetCSWP(int16_t(solidCS), &solidWP) == 0 && solidWP != 1) {
    int32_t from = 1, to = 1;
    if (qv_GetWPXYCS(1, &from) == 0 && qv_GetWPXYCS(solidWP, &to) == 0 && from != to)
      qv_CSTransformVec(from, to, axis);
  }
  const double* ref = gImport.reference;
  const double d = axis[0] * ref[0] + axis[1] * ref[1] + axis[2] * ref[2];
  const bool recognisedThrough = in.importKind == 2 && in.bottomType == 2;
  // For vectors of length 1, d = 1 is accepted at once and d = 0.5 is refused; d = -1 passes only
  // for a recognised through hole, which can be drilled from either end.
  if (d > kSameAxis) return true;
  if (!recognisedThrough || d >= -kSameAxis) return false;
  if (gImport.update || gImport.addNew) ReverseHoleRecord(in);
  return true;
}

int32_t AddImportedHoleAsNew() {
  // The slot is taken first and both records are looked up afterwards, so no reference from before
  // the table grew is used.
  const int32_t n = NewHoleFeatureSlot(true);
  HoleFeatureRec* r = GetHoleRec(n);
  if (!r) return -1;
  *r = ImportRecord();
  // Mark 3 means added in this run; it keeps the hole from being matched again and from being
  // deleted at the finish.
  r->importMark = 3;
  return n;
}

}  // namespace

int32_t AddImportedHoleTransformed(const double matrix[16]) {
  if (!matrix) return -1;
  const int32_t n = AddImportedHoleAsNew();
  if (n < 0) return -1;
  HoleFeatureRec& r = *GetHoleRec(n);
  // The 4 x 4 matrix's upper three rows are the transform.
  double m12[12];
  for (int i = 0; i < 12; ++i) m12[i] = matrix[i];
  if (qv_TransformPos(m12, r.topPoint) != 0) return -2;
  if (qv_TransformPos(m12, r.bottomPoint) != 0) return -3;
  // The axis is a direction, so it goes through the vector transform and takes no shift, unlike
  // the two points.
  if (qv_TransformVec(m12, r.axis) != 0) return -4;
  return n;
}

void InstallHoleImportOption() {
  SetHoleImportOptionProc([](bool on) { qv_SetHoleImportOptions(on ? 1 : 0); });
}

extern "C" {

int32_t qvi_AddImportedHoleTransformed(const double* matrix) {
  // The import record is composed only while an import runs.
  if (!matrix || !HoleImportRunning()) return -1;
  return AddImportedHoleTransformed(matrix);
}

int32_t qv_SetHoleImportOptions(int32_t options) {
  gImport.options = uint8_t(options);
  return 0;
}

int32_t qv_StartHoleImport(int32_t kind) {
  HoleImportState& s = gImport;
  // A kind outside 1 to 6 is stored as 0, but the choices below go by the argument as passed.
  s.kind = kind >= 1 && kind <= 6 ? kind : 0;
  s.startHeight = s.pointedAllowance = s.allowance = 0;
  s.checkAxis = s.update = s.deleteUnmatched = false;
  s.addNew = true;
  qvi_cbRunHoleFr(2001, 0);
  int32_t v = 0;
  if (kind == 1) {
    s.update = s.deleteUnmatched = false;
    s.addNew = true;
  } else if (kind == 2) {
    // A failed read leaves the defaults from above, which add new holes but neither update nor
    // delete; a value other than 1 switches the choice off.
    if (ReadI(1003, &v)) s.addNew = v == 1;
    if (ReadI(1004, &v)) s.update = v == 1;
    if (ReadI(1005, &v)) s.deleteUnmatched = v == 1;
  } else if (s.options != 0) {
    s.update = s.deleteUnmatched = s.addNew = true;
  }
  if (ReadI(1006, &v) && v == 1) {
    int16_t cs = 0;
    double m[12];
    // The Z direction of the current coordinate system becomes the reference. If any of the calls
    // fails, the axis check stays off.
    double dir[3] = {0, 0, 1};
    if (qv_GetCurCS(&cs) == 0 && qv_GetCS(cs, m) == 0 && qv_TransformVec(m, dir) == 0) {
      std::memcpy(s.reference, dir, sizeof dir);
      s.checkAxis = true;
    }
  }
  double d = 0;
  if (ReadD(4000, &d)) s.startHeight = d;
  if (ReadD(4001, &d)) s.pointedAllowance = d;
  if (ReadD(4002, &d)) s.allowance = d;
  // Every existing hole starts as not met (1). A match turns it to 2 and a new hole gets 3, and
  // the finish deletes only holes with neither of those marks.
  for (int32_t h = 1; h <= HoleCount(); ++h) GetHoleRec(h)->importMark = 1;
  ImportRecord();
  SetHoleImportRunning(true);
  s.options = 0;
  return 0;
}

int32_t qv_InitImportedHole(HoleFeatureInfoX* out, int32_t* hole) {
  HoleFeatureRec& r = ImportRecord();
  r = HoleFeatureRec{};
  r.importKind = gImport.kind;
  r.holeType = 0;
  r.startOffset = gImport.startHeight;
  r.extraValue = gImport.allowance;
  r.importMark = 0;
  r.isInch = PartUnitsInches() ? 1 : 0;
  if (out) {
    // The caller's bottom values are kept aside because reading the record overwrites the whole
    // structure; all other fields come back with the defaults.
    const double keep[3] = {out->bottom[0], out->bottom[1], out->bottom[2]};
    const bool was = HoleImportRunning();
    SetHoleImportRunning(true);  // hole 0 is read through the accessors
    qv_GetHoleFeatureInfoX(0, out);
    SetHoleImportRunning(was);
    std::memcpy(out->bottom, keep, sizeof keep);
  }
  if (hole) *hole = 0;
  return 0;
}

int32_t qv_AddImportedHole(int32_t* hole) {
  if (!HoleImportRunning()) return -1;
  HoleFeatureRec& in = ImportRecord();
  // For kinds other than 2, a hole that repeats an existing one is answered with -10 and not
  // stored. Kind 4 first adds the faces the existing hole does not list yet.
  if (gImport.kind != 2) {
    if (const int32_t same = FindSameImportedHole(in); same > 0) {
      if (gImport.kind == 4) {
        HoleFeatureRec& r = *GetHoleRec(same);
        for (const HoleFaceRef& f : in.faces) {
          bool listed = false;
          for (const HoleFaceRef& g : r.faces) listed = listed || g.persistentId == f.persistentId;
          if (!listed) r.faces.push_back(HoleFaceRef{f.persistentId, 0});
        }
      }
      return -10;
    }
  }
  // The allowance depends on the bottom type, which is known only now that the record has been
  // composed.
  in.extraValue = in.bottomType == 1 ? gImport.pointedAllowance : gImport.allowance;
  if (gImport.checkAxis) {
    int16_t cs = 0;
    int32_t wp = 0;
    gImport.checkCS = qv_GetCurCS(&cs) == 0 ? cs : 0;
    gImport.checkWP = gImport.checkCS > 0 && qv_GetCSWP(cs, &wp) == 0 ? wp : 0;
  }
  // A return of 0 does not prove that a hole was stored: the caller's number is written only for a
  // match or an addition.
  if (!gImport.addNew && !gImport.update && !gImport.deleteUnmatched) return 0;
  if (!in.faces.empty()) {
    for (int32_t h = 1; h <= HoleCount(); ++h) {
      HoleFeatureRec& r = *GetHoleRec(h);
      // Only holes still marked 1 can match, so one existing hole is not taken for two incoming
      // ones, nor is a hole added in this run.
      if (r.status < 1 || r.status > 3 || r.importMark != 1 || r.ownerKind != 2) continue;
      if (r.solid != in.solid || !SharesAFace(r, in)) continue;
      // The check must come before the copy below, since it may turn the import record round.
      if (gImport.checkAxis && !CheckImportedHoleAxis()) return 0;
      if (hole) *hole = h;
      // The copy replaces the mark as well, so the mark is set afterwards. Without the update the
      // old record stays but still counts as met.
      if (gImport.update) r = ImportRecord();
      r.importMark = 2;
      return 0;
    }
  }
  if (!gImport.addNew) return 0;
  if (gImport.checkAxis && !CheckImportedHoleAxis()) return 0;
  const int32_t n = AddImportedHoleAsNew();
  if (n < 0) return -1;
  if (hole) *hole = n;
  return 0;
}

int32_t qv_FinishHoleImport(void) {
  SetHoleImportRunning(false);
  if (!gImport.deleteUnmatched) return 0;
  int32_t current = -1;
  // With no current work group the value is -1, and holes of any other work group are then kept.
  if (qv_GetCurWG(&current) != 0) current = -1;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec& r = *GetHoleRec(h);
    if (r.importMark == 2 || r.importMark == 3) continue;
    if (r.ownerKind == 1 && r.workgroup != current) continue;
    if (r.ownerKind == 2 && qv_IsSolInBag(r.solid) == 1) continue;
    if (r.status == 4) continue;  // already free
    // Deleting through the interface function also takes the hole out of the selection; the first
    // failure ends the loop.
    if (qv_DeleteHoleFeature(h) != 0) return -1;
  }
  return 0;
}

int32_t qv_GetImportingHolesState(void) { return HoleImportRunning() ? 1 : 0; }

// Only the running flag changes; the marks and settings made by qv_StartHoleImport are left as
// they are.
int32_t qv_SetImportingHolesState(int32_t state) {
  SetHoleImportRunning(uint8_t(state) != 0);
  return 0;
}

}  // extern "C"
