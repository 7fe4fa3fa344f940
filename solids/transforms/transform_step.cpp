/*
 * Applies one matrix to everything selected in the current workgroup. Each selection routine fills
 * a Step, prepares coordinate systems or circles where its matrix needs it, and lets WalkEntities
 * rewrite the entities in place. All but force depth and scale then call TransformSolids, which
 * stores an image of each solid and writes its history record. The preparation has to come before
 * the walk, because it changes which entities are selected and which coordinate systems the walk
 * skips. True means stopped at every level, and what was changed up to then stays changed. The
 * hooks, the poll time and the copy sink are file-wide state shared by all runs.
 */
#include "solids/transforms/transform_step.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/undo/undo_manager.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/cs_find.h"
#include "geometry/cs_transform.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/geo_attributes.h"
#include "geometry/geo_services.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/vecmat_scale.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_hooks.h"

namespace {

// Each hook is tested before its call, so one that is not set simply drops its part of the step.
TransformHooks gHooks;
// Tick count before which TransformStopAsked does not ask the user.
uint32_t gNextPoll = 0;
// While null, the images of solids are not reported to anyone.
void (*gCopySink)(int32_t entry, int32_t solid) = nullptr;

// Smallest divisor ShrinkFactor accepts. 99.99 percent leaves 0.0001 and passes with a factor of
// 10000; 100 percent leaves 0 and is refused.
constexpr double kShrinkLimit = 5e-5;
// Two scale factors this close count as equal, so a circle lying in their plane may stay a circle:
// 1.0 and 1.00004 agree, 1.0 and 1.0001 do not.
constexpr double kFactorAgree = 5e-5;

enum class Routine { kForceDepth, kMirror, kRotate, kScale, kShrink, kTranslate, kDrag };

// Everything one run of the skeleton needs.
struct Step {
  Routine routine = Routine::kTranslate;
  trMatrix m;            // in the working CS
  int16_t cs = 0;        // working CS
  // 0 translate, 1 rotate, 2 mirror, 3 scale and shrink, 4 force depth, 5 drag.
  int32_t attrCode = 0;  // transform code of the attribute callbacks
  // Set by force depth, translate and drag only. Points, lines and circles are then moved in the
  // unrolled plane instead of through m.
  bool wrap = false;
  double depth = 0;
  TPt3d move;            // translate: the vector
  bool flipArcs = false; // mirror in exactly one of X and Y
  bool mirrorX = false, mirrorY = false;
  // Used by scale alone; shrink measures the new radius through its matrix.
  double radiusFactor = 1;  // scale
  bool scaleSizes = false;
  // The walk and the solid loop then overwrite cs for each drawn entity or solid, so cs is not
  // constant during such a run.
  bool ownCS = false;       // drag: each entity moves in its own CS
  // Image coordinate systems filled in by MakeTransformedCSs. The walk leaves their entities
  // alone, since the matrix would otherwise act on them twice.
  std::vector<int16_t> skipCS;
};

bool Contains(const std::vector<int16_t>& v, int16_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The kinds whose coordinate system is read with GetGeoCS here; dimensions and texts carry theirs
// inside their own record.
bool IsDrawnKind(int32_t type) {
  return type == kGeoPoint || type == kGeoLine || type == kGeoCircle || type == kGeoCurve;
}

TPt3d Pt(const double* p) { return TPt3d{p[0], p[1], p[2]}; }
void ToArray(const TPt3d& p, double* out) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

double Normalize360(double a) {
  // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become 330,
  // while 360 becomes 0.
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

// The image of a position under the step.
TPt3d MovePos(const Step& st, TPt3d p) {
  switch (st.routine) {
    case Routine::kForceDepth:
      if (st.wrap) return ForceDepthWrapAware(p, st.depth);
      p.z = st.depth;
      return p;
    case Routine::kTranslate:
    case Routine::kDrag:
      // The offset is the difference of two wrapped positions, so adding it to p lands exactly on
      // the wrapped image.
      if (st.wrap) return p + WrapAwareOffset(p, st.move);
      return TransformPos(p, st.m);
    default:
      return TransformPos(p, st.m);
  }
}

// Reads, moves and writes in the working CS. False from either access keeps the walk from marking
// the point as changed.
bool MovePoint(const Step& st, const GeoRef& ref) {
  double p[3];
  if (!GetGeoStartInCS(ref, st.cs, p)) return false;
  double q[3];
  ToArray(MovePos(st, Pt(p)), q);
  return SetGeoPosFromCS(ref, st.cs, q);
}

void MoveConstructionPoint(const Step& st, const GeoRef& ref) {
  TPt3d c;
  if (!GetConstructionPoint(ref, &c)) return;
  // The construction point is taken at depth 0 before the matrix acts on it.
  c.z = 0;
  TransformPos(c, st.m);
  SetConstructionPoint(ref, c);
}

bool MoveLine(const Step& st, const GeoRef& ref) {
  double s[3], e[3];
  // Both ends are read before either is written, so a failed read leaves the line as it was.
  if (!GetGeoStartInCS(ref, st.cs, s) || !GetGeoEndInCS(ref, st.cs, e)) return false;
  trLine before;
  if (!GetLineRecord(ref.slot, false, before)) return false;
  const TPt3d ns = MovePos(st, Pt(s)), ne = MovePos(st, Pt(e));
  double a[3], b[3];
  ToArray(ns, a);
  ToArray(ne, b);
  if (!SetGeoPosFromCS(ref, st.cs, a) || !SetGeoEndFromCS(ref, st.cs, b)) return false;
  if (st.routine == Routine::kForceDepth) return true;
  if (before.kind == 1 || before.kind == 2) {
    UpdateLineConstruction(ref, ns, ne);
    MoveConstructionPoint(st, ref);
  } else if (st.routine == Routine::kMirror && (st.mirrorX || st.mirrorY)) {
    // The stored angle is a direction: it is mirrored as the ends were.
    trLine l;
    // Read again because the ends were written since the first read; putting back the earlier copy
    // could undo them.
    if (GetLineRecord(ref.slot, false, l)) {
      double ang = l.angle;
      // A stored 30 degrees becomes 210 when both axes are mirrored, 150 for X alone, and -30,
      // normalized to 330, for Y alone.
      if (st.mirrorX && st.mirrorY) ang += 180;
      else if (st.mirrorX) ang = 180 - ang;
      else ang = -ang;
      l.angle = Normalize360(ang);
      PutLineRecord(ref.slot, false, l);
    }
  }
  return true;
}

bool MoveCircle(const Step& st, const GeoRef& ref) {
  double c[3], s[3], e[3];
  if (!GetCircleCenterInCS(ref, st.cs, c) || !GetGeoStartInCS(ref, st.cs, s) || !GetGeoEndInCS(ref, st.cs, e))
    return false;
  trCircle before;
  if (!GetCircleRecord(ref.slot, false, before)) return false;
  // Centre, start and end are all moved from the values read above, before the first of them is
  // written back.
  const TPt3d nc = MovePos(st, Pt(c)), ns = MovePos(st, Pt(s)), ne = MovePos(st, Pt(e));
  double a[3], b[3], d[3];
  ToArray(nc, a);
  ToArray(ns, b);
  ToArray(ne, d);
  if (!SetCircleCenterFromCS(ref, st.cs, a) || !SetGeoPosFromCS(ref, st.cs, b) || !SetGeoEndFromCS(ref, st.cs, d))
    return false;
  trCircle r;
  // A fresh copy, taken after the setters, so that writing the whole record back below keeps the
  // moved centre and ends.
  if (!GetCircleRecord(ref.slot, false, r)) return false;
  bool put = false;
  switch (st.routine) {
    case Routine::kMirror:
      if (st.flipArcs) {
        // Mirroring in one axis reverses the sense of travel. Mirroring in both equals a half turn
        // and keeps it, which is why flipArcs is false then.
        r.dir = r.dir == 1 ? 0 : 1;
        // The codes swap in pairs, 5 with 7 and 6 with 8, so the result is still within the 5 to 8
        // range tested after the switch.
        switch (r.sheetKind) {
          case 5: r.sheetKind = 7; break;
          case 7: r.sheetKind = 5; break;
          case 6: r.sheetKind = 8; break;
          case 8: r.sheetKind = 6; break;
          default: break;
        }
        put = true;
      }
      break;
    case Routine::kScale:
      r.radius *= st.radiusFactor;
      put = true;
      break;
    case Routine::kShrink: {
      // A vector of the radius's length along the circle's own X axis is carried into the working
      // CS and scaled there; its new length is the radius. One direction is enough because
      // CirclesToCurvesForScale keeps only circles whose plane has equal factors. Radius 10 in XY
      // with factors 1.02, 1.02, 1 gives 10.2.
      TPt3d v{r.radius, 0, 0};
      TransformVecCS(v, r.cs, st.cs);
      TransformNorm(v, st.m);
      r.radius = v.length();
      put = true;
      break;
    }
    case Routine::kForceDepth:
      // With wrapping on, the circles were turned into curves beforehand, so only one that could
      // not be converted gets here. Its radius is measured again from the moved centre to the
      // moved start.
      if (st.wrap) {
        r.radius = std::hypot(ns.x - nc.x, ns.y - nc.y);
        put = true;
      }
      break;
    default:
      break;
  }
  if (put) PutCircleRecord(ref.slot, false, r);
  if (st.routine != Routine::kForceDepth && r.sheetKind >= 5 && r.sheetKind <= 8) MoveConstructionPoint(st, ref);
  return true;
}

// The matrix of the working CS re-expressed for another CS.
trMatrix MatrixInCS(const trMatrix& m, int16_t from, int16_t to) {
  // Nothing to convert when both are the same CS, so the two extra products are skipped.
  if (from == to) return m;
  trMatrix result = *GetMatrixCSToCS(from, to, true);  // working -> target, applied last
  ConcatMatrices(result, m);
  // The rightmost factor acts first: a point of the target CS goes into the working CS, is moved
  // by m there, and is then carried back.
  ConcatMatrices(result, *GetMatrixCSToCS(to, from, true));
  return result;
}

// Edits a copy of the record and replaces the stored one at the end. Slots count from 1, list
// positions from 0. The points go through the matrix even when wrapping is on.
bool MoveDimension(const Step& st, const GeoRef& ref) {
  AnnotationList* list = GetWGAnnotations(GetCurWG());
  uint8_t rec[kDimensionRecSize];
  if (!list || !list->CopyDimension(ref.slot - 1, rec)) return false;
  const int16_t dcs = lecodec::GetI16(rec + dimrec::kCS);
  // CS 0 in the record stands for the working CS, so the matrix is then used unchanged.
  const trMatrix m = MatrixInCS(st.m, st.cs, dcs == 0 ? st.cs : dcs);
  // Each of these points is three consecutive 8-byte values, at offsets 0, 8 and 16 from its
  // start.
  for (int32_t off : {dimrec::kA1, dimrec::kM1, dimrec::kA2, dimrec::kM2, dimrec::kC, dimrec::kD1, dimrec::kD2}) {
    TPt3d p{lecodec::GetF64(rec + off), lecodec::GetF64(rec + off + 8), lecodec::GetF64(rec + off + 16)};
    TransformPos(p, m);
    lecodec::PutF64(rec + off, p.x);
    lecodec::PutF64(rec + off + 8, p.y);
    lecodec::PutF64(rec + off + 16, p.z);
  }
  return list->ReplaceDimension(ref.slot - 1, rec);
}

// Works like MoveDimension, but the anchor is the only part of the record that moves; the rest is
// written back as it was read.
bool MoveText(const Step& st, const GeoRef& ref) {
  AnnotationList* list = GetWGAnnotations(GetCurWG());
  uint8_t rec[kTextRecSize];
  if (!list || !list->CopyText(ref.slot - 1, rec)) return false;
  const int16_t tcs = lecodec::GetI16(rec + textrec::kCS);
  const trMatrix m = MatrixInCS(st.m, st.cs, tcs == 0 ? st.cs : tcs);
  uint8_t* a = rec + textrec::kAnchor;
  TPt3d p{lecodec::GetF64(a), lecodec::GetF64(a + 8), lecodec::GetF64(a + 16)};
  TransformPos(p, m);
  lecodec::PutF64(a, p.x);
  lecodec::PutF64(a + 8, p.y);
  lecodec::PutF64(a + 16, p.z);
  return list->ReplaceText(ref.slot - 1, rec);
}

// Step 4 and 5 of the skeleton: every selected entity. True when stopped.
bool WalkEntities(Step& st) {
  std::vector<SelectEntry> entries;
  // The loop runs over a copy of the selection, collected after the preparation step has swapped
  // circles for curves.
  GetGeoSelectList().CollectEntries(entries);
  const int16_t wg = GetCurWG();
  // Dimensions and texts move with translate and drag only. For the other routines they count as
  // unchanged and trigger no marks or hooks.
  const bool annotations = st.routine == Routine::kTranslate || st.routine == Routine::kDrag;
  for (const SelectEntry& e : entries) {
    if (TransformStopAsked()) return true;
    const GeoRef ref = e.ref;
    if (!IsValidGeo(ref)) continue;
    if (st.ownCS && IsDrawnKind(ref.type)) {
      st.cs = GetGeoCS(ref);
      // The wrap helpers read the current CS and not st.cs, so the entity's CS has to be current
      // before its points are moved.
      if (st.cs > 0) SetCurCS(st.cs, false);
      st.wrap = IsWrapActive(st.cs);
    }
    if (IsDrawnKind(ref.type)) {
      const int16_t ecs = GetGeoCS(ref);
      if (Contains(st.skipCS, ecs)) continue;  // moved with its coordinate system
      // Wrapping works in one CS only. Entities in another one stay where they are, also when the
      // user answered yes to ConfirmWrapCSMismatch.
      if (st.wrap && ecs != st.cs) continue;
    }
    bool changed = false;
    switch (ref.type) {
      case kGeoPoint: changed = MovePoint(st, ref); break;
      case kGeoLine: changed = MoveLine(st, ref); break;
      case kGeoCircle: changed = MoveCircle(st, ref); break;
      case kGeoCurve: changed = TransformStoredCurve(wg, ref.slot, st.cs, st.m); break;
      case kGeoDimension: changed = annotations && MoveDimension(st, ref); break;
      case kGeoText: changed = annotations && MoveText(st, ref); break;
      default: break;
    }
    // An entity that could not be moved, or does not take part in this routine, must not mark its
    // list or reach the hooks.
    if (!changed) continue;
    MarkWGListChanged(wg, ref.type);
    if (st.routine != Routine::kShrink && gHooks.refreshDimensionsOf) gHooks.refreshDimensionsOf(wg, ref);
    if (gHooks.transformAttributes) gHooks.transformAttributes(ref, st.attrCode, st.m);
    if (ref.type == kGeoPoint || ref.type == kGeoCircle) TransformHoleFeatureOnEntity(ref, st.m, st.scaleSizes);
  }
  return false;
}

// How a routine's solids are recorded.
struct SolidRecording {
  int32_t progressKey = 0;
  // Handed on to TransformSolidBody: false for mirror and shrink, true for rotate, translate and
  // drag.
  bool affine = true;
  bool feedsCopyTable = false;
  // The record pointers are borrowed from the routine's caller and are used only while
  // TransformSolids runs. Each routine sets one of them, or dragOrigin instead.
  const MirrorRecord* mirror = nullptr;
  const RotateRecord* rotate = nullptr;
  const AbsRotateRecord* absRotate = nullptr;
  const TranslateRecord* translate = nullptr;
  const AbsTranslateRecord* absTranslate = nullptr;
  const ShrinkRecord* shrink = nullptr;
  bool dragOrigin = false;  // the translate record of the image of the origin
};

void Record(const SolidRecording& how, const trMatrix& m, int32_t solid, int32_t source) {
  // A drag has a matrix but no record, so one is built from where the origin lands: a matrix that
  // moves the origin to 5, 0, 2 is recorded as a translation by 5, 0, 2.
  if (how.dragOrigin) {
    TPt3d o{0, 0, 0};
    TransformPos(o, m);
    RecordTranslate(solid, WriteTranslate({o.x, o.y, o.z, 0}), source);
  } else if (how.mirror) RecordMirror(solid, *how.mirror, source);
  else if (how.absRotate) RecordAbsRotate(solid, *how.absRotate, source);
  else if (how.rotate) RecordRotate(solid, *how.rotate, source);
  else if (how.absTranslate) RecordAbsTranslate(solid, *how.absTranslate, source);
  else if (how.translate) RecordTranslate(solid, *how.translate, source);
  else if (how.shrink) RecordScale(solid, *how.shrink, source);
}

// Step 6: the selected solids' images. True when stopped.
bool TransformSolids(Step& st, const SolidRecording& how, bool replace) {
  CSolidList& sel = GetSolidSelectList();
  if (sel.Count(kSolidListAny) == 0) return false;
  std::vector<int32_t> order;
  // The order is copied up front, so changes to the selection inside the loop do not disturb it.
  sel.GetSolidsInOrder(order);
  ProgressScope progress = ProgressScope::ByKey(how.progressKey, 0);
  int32_t remaining = sel.Count(kSolidListAny);
  bool stopped = false;
  const int16_t wg = GetCurWG();
  for (size_t i = 0; i < order.size(); ++i) {
    if (TransformStopAsked()) {
      stopped = true;
      break;
    }
    // The share is taken over the solids still to come: three solids push 1/3, then 1/2, then 1.
    progress->push(1.0 / double(std::max(remaining, 1)));
    if (remaining > 1) --remaining;
    const int32_t source = order[i];
    if (st.ownCS) {
      st.cs = GetSolidCS(source);
      if (st.cs > 0) SetCurCS(st.cs, false);
    }
    SolidSelectionCarry carry;
    // Begun before the source is touched. Every way out of this pass calls End, and only a stored
    // image gets Carry.
    carry.Begin(source);
    SolidRec rec;
    CBiId body{};
    if (GetSolidRec(rec, source)) body = TransformSolidBody(nullptr, source, st.cs, st.m, how.affine);
    if (body == CBiId{}) {
      // No image (the shrink skips such a solid; the modeller has said why).
      carry.End();
      progress->pop();
      continue;
    }
    // The image starts as the source's record with the new body put in its place.
    rec.bodyId = uint64_t(body);
    const int32_t image = StoreOperationResult(rec, source, replace);
    if (image <= 0) {
      // The table did not take the body, so it has to be destroyed here or it would be left
      // without an owner.
      BiBodyDestroy(body);
      carry.End();
      progress->pop();
      continue;
    }
    TransformSolidHoleFeatures(source, image, st.m, st.scaleSizes);
    const int32_t set = GetSolidAttrSet(source);
    // The image gets its own duplicate, so source and image do not share one attribute set. A
    // negative number means there is none, and an image stored under the source's own number keeps
    // the set it has.
    if (set >= 0 && image != source) SetSolidAttrSet(image, DupAttrSet(set));
    Record(how, st.m, image, source);
    // The entry is the source's position in the selection. Solids skipped above still use up their
    // number, so later images keep the right entry.
    if (how.feedsCopyTable && gCopySink) gCopySink(int32_t(i), image);
    carry.Carry(image);
    carry.End();
    InvalSolidBox(image);
    MarkWGListChanged(wg, kGeoSolid);
    if (gHooks.transformAttributes) gHooks.transformAttributes(MakeGeoRef(image, kGeoSolid), st.attrCode, st.m);
    progress->pop();
  }
  // Also reached after a stop, since images may already have been stored by then.
  NotifyMachineSimDirty();
  return stopped;
}

bool AnySelectedOfKind(int32_t kind) { return GetGeoSelectList().CountOfKind(kind) > 0; }

// False when the hook is not set. When true, mirror and scale leave Z out of their matrices.
bool PlainLathe() { return gHooks.plainLathe && gHooks.plainLathe(); }

// The coordinate-system step of mirror and rotate: coordinate systems move with geometry, or the
// circles that would leave their plane become curves.
void CoordinateSystemStep(Step& st) {
  // Must run before WalkEntities: it fills skipCS, or replaces selected circles by curves that the
  // walk then has to collect.
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  if (prefs[3]) {
    std::vector<int16_t> made;
    MakeTransformedCSs(st.m, made, st.skipCS);
  } else {
    CirclesToCurvesOffPlane();
  }
}

}  // namespace

// ---- Hooks and stop polls ----------------------------------------------------------------------

void SetTransformHooks(const TransformHooks& hooks) { gHooks = hooks; }
const TransformHooks& GetTransformHooks() { return gHooks; }

void StartStopPolls() { gNextPoll = CurrentTicks() + 20; }

bool TransformStopAsked() {
  const SolidOpViewHooks& v = GetSolidOpViewHooks();
  // Without the hook, or with interruption switched off, a step cannot be stopped from here.
  if (!v.userInterruptEnabled || !v.userInterruptEnabled()) return false;
  const uint32_t now = CurrentTicks();
  // The signed difference keeps working when the tick counter overflows: with the next poll at 10
  // and now at 0xFFFFFFF0 it is -26, so the poll still waits.
  if (int32_t(now - gNextPoll) < 0) return false;
  gNextPoll = now + 20;
  const SolidStartupHooks& h = GetSolidStartupHooks();
  return h.checkUserAbort ? h.checkUserAbort(0) : CheckUserAbort(0);
}

void SetStepSolidCopySink(void (*sink)(int32_t entry, int32_t solid)) { gCopySink = sink; }

// ---- Matrices and factors ----------------------------------------------------------------------

trMatrix MirrorStepMatrix(const MirrorRecord& rec) {
  const MirrorParams p = ReadMirror(rec);
  const bool z = p.z && !PlainLathe();
  trMatrix m;
  MirrorMatrix(m, {p.x ? -1.0 : 1.0, p.y ? -1.0 : 1.0, z ? -1.0 : 1.0}, {p.px, p.py, p.pz});
  return m;
}

trMatrix RotateStepMatrix(const RotateRecord& rec) {
  const RotateParams p = ReadRotate(rec);
  trMatrix m;
  // A nonzero direction keeps the angle's sign and 0 reverses it, so 30 degrees with direction 0
  // turns by -30. The turn is about cx, cy at depth 0.
  Rotate2dMatrix(m, p.direction != 0 ? p.angle : -p.angle, {p.cx, p.cy, 0});
  return m;
}

trMatrix ScaleStepMatrix(const ScaleWindowRecord& rec) {
  const ScaleParams p = ReadScale(rec);
  const bool z = p.scaleZ && !PlainLathe();
  trMatrix m;
  // X and Y always take the factor; Z takes it only when the record asks for it and PlainLathe is
  // false.
  ScalingMatrix(m, {p.factor, p.factor, z ? p.factor : 1.0});
  return m;
}

trMatrix TranslateStepMatrix(const TranslateRecord& rec) {
  const TranslateParams p = ReadTranslate(rec);
  trMatrix m;
  TranslationMatrix(m, {p.dx, p.dy, p.dz});
  return m;
}

// The two signs follow different formulas: -2 gives 0.98, while 2 gives 1/0.98, about 1.0204. Zero
// gives exactly 1. On false the factor is not written.
bool ShrinkFactor(double percent, double* factor) {
  if (percent < 0) {
    *factor = 1 + percent / 100;
    return true;
  }
  const double d = 1 - percent / 100;
  if (d < kShrinkLimit) return false;
  *factor = 1 / d;
  return true;
}

bool ShrinkFactors(const ShrinkRecord& rec, TPt3d* factors) {
  const ShrinkParams p = ReadShrink(rec);
  // Worked out in locals, so the caller's factors stay untouched when one percentage is refused.
  double x = 1, y = 1, z = 1;
  switch (p.mode) {
    case 1:
      if (!ShrinkFactor(p.all, &x)) return false;
      y = z = x;
      break;
    case 2:
      if (!ShrinkFactor(p.x, &x) || !ShrinkFactor(p.y, &y) || !ShrinkFactor(p.z, &z)) return false;
      break;
    default:
      return false;
  }
  *factors = {x, y, z};
  return true;
}

// ---- Coordinate systems and circles ------------------------------------------------------------

void SetTransformedCSMatrix(int16_t cs, const trMatrix& matrix) {
  // The matrix acts in the current CS: carried into part coordinates it moves the CS's placement.
  const int16_t cur = GetCurCS();
  // Read from right to left: part coordinates go into the current CS, the matrix acts there, and
  // the result goes back to part coordinates.
  trMatrix inPart = *GetCSMatrix(cur);
  ConcatMatrices(inPart, matrix);
  ConcatMatrices(inPart, *GetCSInvMatrix(cur));
  TransformCS(cs, inPart);
}

void MakeTransformedCSs(const trMatrix& matrix, std::vector<int16_t>& newCSs, std::vector<int16_t>& images) {
  const int16_t cur = GetCurCS();
  trMatrix inPart = *GetCSMatrix(cur);
  ConcatMatrices(inPart, matrix);
  ConcatMatrices(inPart, *GetCSInvMatrix(cur));
  // Each source CS is resolved once, so all its entities end up in the same image.
  std::vector<std::pair<int16_t, int16_t>> seen;  // (CS, its image)
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  for (const SelectEntry& e : entries) {
    if (!IsDrawnKind(e.ref.type) || !IsValidGeo(e.ref)) continue;
    const int16_t c = GetGeoCS(e.ref);
    if (c == cur || c <= 0) continue;
    // Entities of a CS parallel to the current one keep it, and the walk moves them by the matrix.
    if (MatrixPlanar(*GetMatrixCSToCS(c, cur, true))) continue;
    int16_t image = 0;
    for (const auto& s : seen)
      if (s.first == c) image = s.second;
    if (image == 0) {
      // The placement this CS would have after the move; an existing CS that already lies there
      // can serve as the image.
      trMatrix target = inPart;
      ConcatMatrices(target, *GetCSMatrix(c));
      NormalizeMatrix(target);
      CSMatchRec found;
      FindCSForMatrix(found, target, 0, false, GetCSWorkpiece(c), 0);
      // Copies made in this run still lie at their unmoved placement until the last loop. A match
      // with one of them would be with a position it is about to leave, so it is not accepted.
      if (found.cs > 0 && !Contains(newCSs, found.cs)) {
        image = found.cs;
      } else {
        char name[kCSNameSize];
        GetCSName(c, name, true);
        image = NewCSFromMatrix(*GetCSMatrix(c), GetCSWorkpiece(c), name);
        // The entity stays in its own CS. Nothing is remembered in seen, so the next entity of
        // that CS tries again.
        if (image <= 0) continue;
        AppendCopySuffix(image);
        newCSs.push_back(image);
        if (gHooks.refreshCSListWindow) gHooks.refreshCSListWindow();
      }
      seen.emplace_back(c, image);
      if (!Contains(images, image)) images.push_back(image);
    }
    SetGeoCS(e.ref, image);
    MarkWGListChanged(GetCurWG(), e.ref.type);
  }
  // Only the new copies are moved, and only after the search is over. A CS that was found already
  // lies at the target.
  for (int16_t n : newCSs) TransformCS(n, inPart);
}

namespace {

// The selected circles for which keep answers false become curves, in the selection too.
template <class Keep>
void ConvertSelectedCircles(Keep keep) {
  CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> circles;
  // Collected into a separate list first, because the loop removes from and adds to the selection.
  sel.CollectOfKind(kGeoCircle, circles);
  for (GeoRef ref : circles) {
    if (!IsValidGeo(ref) || keep(ref)) continue;
    // CircleToCurve turns ref into the curve's reference, so the circle's has to be kept for the
    // removal. If it fails, the circle stays selected as it was.
    const GeoRef old = ref;
    if (!CircleToCurve(ref)) continue;
    sel.Remove(old, false);
    sel.Add(ref, false);
  }
}

}  // namespace

void CirclesToCurvesOffPlane() {
  const int16_t cur = GetCurCS();
  ConvertSelectedCircles([cur](const GeoRef& ref) {
    const int16_t c = GetGeoCS(ref);
    return c == cur || MatrixPlanar(*GetMatrixCSToCS(c, cur, true));
  });
}

void AllCirclesToCurves() {
  ConvertSelectedCircles([](const GeoRef&) { return false; });
}

void CirclesToCurvesForScale(double sx, double sy, double sz) {
  // The same CS in which ShrinkSelection builds its matrix, so the factors belong to these axes.
  const int16_t working = WPStdCS(1, kStdXY);
  auto agree = [](double a, double b) { return std::fabs(a - b) <= kFactorAgree; };
  ConvertSelectedCircles([&](const GeoRef& ref) {
    // Only the two factors in the circle's plane matter: with 1.02, 1.02, 1.05 a circle in XY
    // stays and one in XZ becomes a curve. In a tilted plane all three have to agree.
    switch (MatrixPlane(*GetMatrixCSToCS(GetGeoCS(ref), working, true))) {
      case kPlaneXY:
      case kPlaneXYRev: return agree(sx, sy);
      case kPlaneXZ:
      case kPlaneXZRev: return agree(sx, sz);
      case kPlaneYZ:
      case kPlaneYZRev: return agree(sy, sz);
      default: return agree(sx, sy) && agree(sy, sz);
    }
  });
}

// ---- Hole features, wrapping, construction data ------------------------------------------------

void TransformHoleFeatureOnEntity(const GeoRef& ref, const trMatrix& matrix, bool scaleSizes) {
  if (ref.type != kGeoPoint && ref.type != kGeoCircle) return;
  TransformEntityHoleFeature(ref, matrix, scaleSizes);
}

void TransformSolidHoleFeatures(int32_t source, int32_t newSolid, const trMatrix& matrix, bool scaleSizes) {
  TransformSolidHoleFeaturesRaw(source, newSolid, matrix, scaleSizes);
}

bool ConfirmWrapCSMismatch() {
  const int16_t cur = GetCurCS();
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  for (const SelectEntry& e : entries) {
    // The first mismatch decides, so the user is asked once at most.
    if (IsDrawnKind(e.ref.type) && IsValidGeo(e.ref) && GetGeoCS(e.ref) != cur) return Yes_No_Alert(14, 30);
  }
  return true;
}

TPt3d WrapAwareOffset(const TPt3d& p, const TPt3d& v) {
  const int16_t cur = GetCurCS();
  if (!IsWrapActive(cur)) return v;
  // The point is unrolled, moved by v in the flat plane and rolled up again. Returning the
  // difference lets the caller add it like an ordinary vector.
  TPt3d flat = p;
  UnwrapPoint(flat, cur, nullptr, nullptr);
  flat += v;
  WrapPoint(flat, cur, nullptr, nullptr);
  return flat - p;
}

TPt3d ForceDepthWrapAware(const TPt3d& p, double depth) {
  const int16_t cur = GetCurCS();
  TPt3d q = p;
  const bool wrap = IsWrapActive(cur);
  if (wrap) UnwrapPoint(q, cur, nullptr, nullptr);
  // The depth is set on the unrolled point, so with wrapping on it is a depth in the flat plane
  // and not the current CS's own Z.
  q.z = depth;
  if (wrap) WrapPoint(q, cur, nullptr, nullptr);
  return q;
}

void UpdateLineConstruction(const GeoRef& line, const TPt3d& start, const TPt3d& end) {
  trLine l;
  if (line.type != kGeoLine || !GetLineRecord(line.slot, false, l) || (l.kind != 1 && l.kind != 2)) return;
  // A line running straight down in Y is stored as 270. The record is written before the hook gets
  // the new through-point, which is the start at depth 0.
  l.angle = Normalize360(VecAngleDeg(end - start));
  PutLineRecord(line.slot, false, l);
  if (gHooks.setLineThroughPoint) gHooks.setLineThroughPoint(line, TPt3d{start.x, start.y, 0});
}

bool GetConstructionPoint(const GeoRef& ref, TPt3d* point) {
  // False without the hook, which makes MoveConstructionPoint do nothing.
  return gHooks.getConstructionPoint && gHooks.getConstructionPoint(ref, point);
}

void SetConstructionPoint(const GeoRef& ref, const TPt3d& point) {
  if (gHooks.setConstructionPoint) gHooks.setConstructionPoint(ref, point);
}

// ---- The seven routines ------------------------------------------------------------------------

bool ForceDepthSelection(double depth) {
  Step st;
  st.routine = Routine::kForceDepth;
  st.cs = GetCurCS();
  st.attrCode = 4;
  st.depth = depth;
  st.wrap = IsWrapActive(st.cs);
  // A declined question counts as a stop and comes before any change, so the selection is
  // untouched.
  if (st.wrap && !ConfirmWrapCSMismatch()) return true;
  // Points and lines use st.depth through MovePos, but curves, hole features and the attribute
  // hook need the matrix.
  ForceDepthMatrix(st.m, depth);
  // Once wrapped, a circle need not keep a circular shape, so all of them are converted; without
  // wrapping only those off the plane are.
  if (st.wrap) AllCirclesToCurves();
  else CirclesToCurvesOffPlane();
  return WalkEntities(st);
}

bool MirrorSelection(const MirrorRecord& rec, bool replace) {
  Step st;
  st.routine = Routine::kMirror;
  st.cs = GetCurCS();
  st.attrCode = 2;
  st.m = MirrorStepMatrix(rec);
  const MirrorParams p = ReadMirror(rec);
  st.mirrorX = p.x;
  st.mirrorY = p.y;
  st.flipArcs = p.x != p.y;
  // Comes after st.m is set, because the images of the coordinate systems are made with it.
  CoordinateSystemStep(st);
  if (WalkEntities(st)) return true;
  SolidRecording how;
  how.progressKey = 24;
  how.affine = false;
  how.feedsCopyTable = true;
  how.mirror = &rec;
  return TransformSolids(st, how, replace);
}

bool RotateSelection(const RotateRecord& rec, bool replace, const AbsRotateRecord* absolute) {
  Step st;
  st.routine = Routine::kRotate;
  st.cs = GetCurCS();
  st.attrCode = 1;
  st.m = RotateStepMatrix(rec);
  CoordinateSystemStep(st);
  if (WalkEntities(st)) return true;
  SolidRecording how;
  how.progressKey = 34;
  how.affine = true;
  how.feedsCopyTable = true;
  // The absolute record changes only what the history stores; the geometry and the bodies turn by
  // rec either way.
  if (absolute) how.absRotate = absolute;
  else how.rotate = &rec;
  return TransformSolids(st, how, replace);
}

// Unlike shrink, this converts no circles and leaves the selected solids alone.
bool ScaleSelection(const ScaleWindowRecord& rec) {
  Step st;
  st.routine = Routine::kScale;
  st.cs = GetCurCS();
  st.attrCode = 3;
  st.m = ScaleStepMatrix(rec);
  st.radiusFactor = ReadScale(rec).factor;
  st.scaleSizes = true;
  return WalkEntities(st);
}

bool ShrinkSelection(const ShrinkRecord& rec, bool replace) {
  TPt3d f;
  if (!ShrinkFactors(rec, &f)) return false;  // nothing to do: complete
  Step st;
  st.routine = Routine::kShrink;
  st.cs = WPStdCS(1, kStdXY);
  // Falls back to the current CS when the first work piece's CS comes back as 0.
  if (st.cs == 0) st.cs = GetCurCS();
  st.attrCode = 3;
  ScalingMatrix(st.m, f);
  st.scaleSizes = true;
  CirclesToCurvesForScale(f.x, f.y, f.z);
  if (WalkEntities(st)) return true;
  SolidRecording how;
  how.progressKey = 38;
  how.affine = false;
  how.shrink = &rec;
  return TransformSolids(st, how, replace);
}

bool TranslateSelection(const TranslateRecord& rec, bool replace, const AbsTranslateRecord* absolute) {
  Step st;
  st.routine = Routine::kTranslate;
  st.cs = GetCurCS();
  st.attrCode = 0;
  st.wrap = IsWrapActive(st.cs);
  if (st.wrap && !ConfirmWrapCSMismatch()) return true;
  st.m = TranslateStepMatrix(rec);
  const TranslateParams p = ReadTranslate(rec);
  // The same vector as in the matrix, kept apart because the wrapped path adds it in the unrolled
  // plane.
  st.move = {p.dx, p.dy, p.dz};
  if (WalkEntities(st)) return true;
  SolidRecording how;
  how.progressKey = 47;
  how.affine = true;
  how.feedsCopyTable = true;
  if (absolute) how.absTranslate = absolute;
  else how.translate = &rec;
  return TransformSolids(st, how, replace);
}

bool DragTranslateSelection(const trMatrix& matrix, int16_t csMode, bool replace) {
  const int16_t saved = GetCurCS();
  Step st;
  st.routine = Routine::kDrag;
  st.attrCode = 5;
  st.m = matrix;
  // The last column of the matrix is its translation, needed as a plain vector for the wrapped
  // path.
  st.move = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
  st.ownCS = csMode == 0;
  st.cs = st.ownCS ? saved : WPStdCS(1, kStdXY);
  if (st.cs == 0) st.cs = saved;
  bool stopped = false;
  // In own-CS mode there is nothing to ask: the walk makes each entity's CS current and looks up
  // its wrapping there.
  if (!st.ownCS) {
    st.wrap = IsWrapActive(st.cs);
    if (st.wrap && !ConfirmWrapCSMismatch()) stopped = true;
  }
  if (!stopped) stopped = WalkEntities(st);
  // A declined question or a stop in the walk skips the solids but still reaches the restoring of
  // the current CS below.
  if (!stopped) {
    SolidRecording how;
    how.progressKey = 47;
    how.affine = true;
    how.feedsCopyTable = true;
    how.dragOrigin = true;
    stopped = TransformSolids(st, how, replace);
  }
  // The current CS is the user's again, also after a stop.
  if (GetCurCS() != saved && saved > 0) SetCurCS(saved, false);
  return stopped;
}
