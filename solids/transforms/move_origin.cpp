/*
 * Moves a work piece's origin by v by shifting what belongs to the work piece by u = -v. Solids,
 * workgroup entities, annotations and operation data in a CS that may not be modified are shifted
 * directly; a CS that may be modified has its own origin moved and carries its contents along, so
 * nothing is shifted twice. u is given in the work piece's standard XY CS and is converted to the
 * CS of each thing before it is added. The command form records the move and pushes an undo state
 * first, while the applier registered for origin shifts runs the same move without either.
 */
#include "solids/transforms/move_origin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/undo/geo_undo_states.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/text_annot_rec.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_step.h"
#include "solids/windows/body_properties.h"
#include "solids/windows/body_properties_window.h"

namespace {

// Links to stock, parking, part offset and display. Each hook is tested before its call, so an
// unset one just drops that step.
MoveOriginHooks gHooks;
// Set by the command alone; a shift that comes through the registered applier leaves both values
// as they were.
TPt3d gLastMove;
int32_t gLastWorkpiece = 1;

constexpr int32_t kProgressKey = 25;
// Stride of the entries in a stored process group. The operation info begins 24 bytes into an
// entry, which leaves it 3827 bytes.
constexpr int32_t kStoredEntrySize = 3851;
constexpr int32_t kStoredInfoOffset = 24;
constexpr int32_t kMaxFlows = 32;

// One shifted field: its offset and the component of d (0 X, 1 Y, 2 Z) added to it.
struct Shift {
  int32_t offset;
  int axis;
};

// An axis other than 0 or 1 gives Z.
double Component(const TPt3d& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

// Compares the end of the field with the length, so an 8-byte field at offset 41 needs at least 49
// bytes. Offsets must not be negative.
bool Has(size_t length, int32_t offset, int32_t width) { return size_t(offset) + size_t(width) <= length; }

int32_t ReadI32(const uint8_t* bytes, int32_t offset) { return lecodec::GetI32(bytes + offset); }

// The fields a record of this machine type and kind shifts; conditions on int32 flags are read
// only where their bytes are.
std::vector<Shift> ShiftedFields(const uint8_t* b, size_t length) {
  std::vector<Shift> out;
  // Machine type and kind take the first 8 bytes; a shorter record has no fields to shift.
  if (!Has(length, 0, 8)) return out;
  const int32_t machine = ReadI32(b, 0);
  const int32_t kind = ReadI32(b, 4);
  auto add = [&](std::initializer_list<int32_t> offsets, int axis) {
    for (int32_t o : offsets) out.push_back({o, axis});
  };
  // False when the record ends before the flag, so a cut-off record loses the conditional fields
  // instead of being read past its end.
  auto flag = [&](int32_t offset, std::initializer_list<int32_t> values) {
    if (!Has(length, offset, 4)) return false;
    const int32_t v = ReadI32(b, offset);
    return std::find(values.begin(), values.end(), v) != values.end();
  };
  if (machine == 0) {
    // These five move with Z whatever the kind, including kinds the switch doesn't list.
    add({41, 49, 57, 402, 410}, 2);
    switch (kind) {
      case 0: add({509, 3342}, 2); break;
      case 1:
      case 2:
        add({509}, 2);
        // With this flag set, three adjacent doubles form a full point, the one place where
        // machine type 0 takes X and Y shifts.
        if (flag(3346, {1})) {
          add({3708}, 0);
          add({3716}, 1);
          add({3724}, 2);
        }
        break;
      case 3: add({3122, 3130}, 2); break;
      case 4: add({571}, 2); break;
      default: break;
    }
  } else if (machine == 1) {
    // Machine type 1 uses the X component alone. The group at 41, 49 and 57 depends on the flag at
    // 113 for kinds 0 and 1, but is unconditional for kind 3.
    add({81, 97}, 0);
    switch (kind) {
      case 0:
        if (flag(113, {3, 4})) add({41, 49, 57, 475}, 0);
        break;
      case 1:
        if (flag(113, {3, 4})) add({41, 49, 57, 475}, 0);
        if (flag(483, {2})) add({793}, 0);
        break;
      case 2: add({469, 477}, 0); break;
      case 3: add({41, 49, 57, 489, 497}, 0); break;
      default: break;
    }
  }
  return out;
}

// u is a displacement, so it is converted as a vector and not as a position; equal CSs skip the
// conversion.
TPt3d VecIn(const TPt3d& u, int16_t from, int16_t to) {
  TPt3d v = u;
  if (from != to) TransformVecCS(v, from, to);
  return v;
}

trMatrix Translation(const TPt3d& v) {
  trMatrix m;
  TranslationMatrix(m, v);
  return m;
}

void Add(double* p, const TPt3d& v) {
  p[0] += v.x;
  p[1] += v.y;
  p[2] += v.z;
}

// A thing in this CS is moved directly: its CS belongs to the work piece and may not move.
bool MovesDirectly(int16_t cs, int32_t wp) { return GetCSWorkpiece(cs) == wp && !CanModifyCS(cs); }

// Call this after the moved record has been stored, with m in the entity's own CS. Hole features
// sit on points and circles, so other types skip that step.
void AfterEntityMoved(int16_t wg, const GeoRef& ref, const trMatrix& m) {
  MarkWGListChanged(wg, ref.type);
  const TransformHooks& t = GetTransformHooks();
  if (t.transformAttributes) t.transformAttributes(ref, 0, m);
  if (ref.type == kGeoPoint || ref.type == kGeoCircle) TransformHoleFeatureOnEntity(ref, m, false);
}

// Slots are those of the current workgroup, so wg must already be current. A record that can't be
// written back is skipped before its attributes and hole features move, which keeps them together
// with the geometry. The line and circle versions follow the same pattern.
void MovePoints(int16_t wg, const TPt3d& u, int16_t c, int32_t wp) {
  for (int32_t slot = 1, n = GetPointCount(false); slot <= n; ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
    trPoint r;
    if (!IsGeoNotDeleted(wg, ref) || !GetPointRecord(slot, false, r) || !MovesDirectly(r.cs, wp)) continue;
    const TPt3d d = VecIn(u, c, r.cs);
    r.x += d.x, r.y += d.y, r.z += d.z;
    if (!PutPointRecord(slot, false, r)) continue;
    AfterEntityMoved(wg, ref, Translation(d));
  }
}

void MoveLines(int16_t wg, const TPt3d& u, int16_t c, int32_t wp) {
  for (int32_t slot = 1, n = GetLineCount(false); slot <= n; ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoLine);
    trLine r;
    if (!IsGeoNotDeleted(wg, ref) || !GetLineRecord(slot, false, r) || !MovesDirectly(r.cs, wp)) continue;
    const TPt3d d = VecIn(u, c, r.cs);
    Add(r.start, d);
    Add(r.end, d);
    if (!PutLineRecord(slot, false, r)) continue;
    // Lines of these kinds also keep construction data, which is refreshed from the moved ends.
    // Their construction point is then shifted in X and Y, with Z written as 0.
    if (r.kind == 1 || r.kind == 2) {
      UpdateLineConstruction(ref, {r.start[0], r.start[1], r.start[2]}, {r.end[0], r.end[1], r.end[2]});
      TPt3d cp;
      if (GetConstructionPoint(ref, &cp)) SetConstructionPoint(ref, {cp.x + d.x, cp.y + d.y, 0});
    }
    AfterEntityMoved(wg, ref, Translation(d));
  }
}

// The stored start and end move with the centre: an arc whose ends are not joined points would
// otherwise keep ends that no longer lie on it. Joined ends move as the points they are.
void MoveCircles(int16_t wg, const TPt3d& u, int16_t c, int32_t wp) {
  for (int32_t slot = 1, n = GetCircleCount(false); slot <= n; ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
    trCircle r;
    if (!IsGeoNotDeleted(wg, ref) || !GetCircleRecord(slot, false, r) || !MovesDirectly(r.cs, wp)) continue;
    const TPt3d d = VecIn(u, c, r.cs);
    Add(r.centre, d);
    Add(r.start, d);
    Add(r.end, d);
    if (!PutCircleRecord(slot, false, r)) continue;
    // These kinds carry a construction point too, which has to follow the centre in the plane.
    if (r.sheetKind >= 5 && r.sheetKind <= 8) {
      TPt3d cp;
      if (GetConstructionPoint(ref, &cp)) SetConstructionPoint(ref, {cp.x + d.x, cp.y + d.y, 0});
    }
    AfterEntityMoved(wg, ref, Translation(d));
  }
}

void MoveCurves(int16_t wg, const TPt3d& u, int16_t c, int32_t wp) {
  for (int32_t slot = 1, n = GetCurveCount(false); slot <= n; ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoCurve);
    trCurve r;
    if (!IsGeoNotDeleted(wg, ref) || !GetCurveRecord(slot, r) || !MovesDirectly(r.cs, wp)) continue;
    const trMatrix m = Translation(VecIn(u, c, r.cs));
    // A curve's shape is held in the curve store, so it is transformed there by matrix instead of
    // editing the fetched record and putting it back.
    if (!TransformStoredCurve(wg, slot, r.cs, m)) continue;
    AfterEntityMoved(wg, ref, m);
  }
}

void MovePointField(uint8_t* p, const TPt3d& d) {
  lecodec::PutF64(p, lecodec::GetF64(p) + d.x);
  lecodec::PutF64(p + 8, lecodec::GetF64(p + 8) + d.y);
  lecodec::PutF64(p + 16, lecodec::GetF64(p + 16) + d.z);
}

// Annotations of CS 0 live in the work piece's CS.
void MoveAnnotations(int16_t wg, const TPt3d& u, int16_t c, int32_t wp) {
  AnnotationList* list = GetWGAnnotations(wg);
  // The annotations may not be loaded yet, so one load is tried before giving up on the workgroup.
  if (!list) {
    LoadWGAnnotations(wg);
    list = GetWGAnnotations(wg);
  }
  if (!list) return;
  bool changed = false;
  for (int32_t i = 0, n = list->Count(2); i < n; ++i) {
    uint8_t rec[kDimensionRecSize];
    if (!list->CopyDimension(i, rec)) continue;
    int16_t cs = lecodec::GetI16(rec + dimrec::kCS);
    if (cs == 0) cs = c;
    if (!MovesDirectly(cs, wp)) continue;
    const TPt3d d = VecIn(u, c, cs);
    // All seven points of a dimension take the same shift, so its measured lengths stay as they
    // were.
    for (int32_t off : {dimrec::kA1, dimrec::kM1, dimrec::kA2, dimrec::kM2, dimrec::kC, dimrec::kD1, dimrec::kD2})
      MovePointField(rec + off, d);
    changed |= list->ReplaceDimension(i, rec);
  }
  for (int32_t i = 0, n = list->Count(3); i < n; ++i) {
    uint8_t rec[kTextRecSize];
    if (!list->CopyText(i, rec)) continue;
    int16_t cs = lecodec::GetI16(rec + textrec::kCS);
    if (cs == 0) cs = c;
    if (!MovesDirectly(cs, wp)) continue;
    MovePointField(rec + textrec::kAnchor, VecIn(u, c, cs));
    changed |= list->ReplaceText(i, rec);
  }
  // One replaced record of either sort marks both the dimension and the text list; with none
  // replaced, the workgroup isn't marked.
  if (changed) {
    list->MarkChanged();
    MarkWGListChanged(wg, kGeoDimension);
    MarkWGListChanged(wg, kGeoText);
  }
}

void MoveSolids(const TPt3d& u, int16_t c, int32_t wp) {
  // The selection is dropped before any body is replaced.
  GetSolidSelectList().ClearQuiet();
  bool any = false;
  for (int32_t s = 1, n = SolidCount(); s <= n; ++s) {
    const int16_t cs = GetSolidCS(s);
    if (!IsSolidLive(s) || GetSolidBiId(s) == CBiId{} || !MovesDirectly(cs, wp)) continue;
    // The properties window must not stay open on a solid whose body is about to be exchanged.
    if (OpenBodyProperties() && GetPropertiesSolid() == s) CloseSolidProperties();
    const TPt3d d = VecIn(u, c, cs);
    const trMatrix m = Translation(d);
    // The transform yields a body id that the solid must then adopt. Hole features, operation
    // points and the cached screen box are updated after that, so a failed transform leaves them
    // matching the old body.
    const CBiId body = TransformSolidBody(nullptr, s, cs, m, true);
    if (body == CBiId{}) continue;  // the modeller has said why; the solid stays where it was
    SetSolidBiId(s, body);
    TransformSolidHoleFeatures(s, s, m, false);
    const double v[3] = {d.x, d.y, d.z};
    ShiftSolidOpPoints(s, v);
    InvalSolidBox(s);
    const TransformHooks& t = GetTransformHooks();
    if (t.transformAttributes) t.transformAttributes(MakeGeoRef(s, kGeoSolid), 0, m);
    any = true;
  }
  if (any) MarkSolidGroupChanged(1);
}

void MoveModifiableCSs(const TPt3d& u, int16_t c, int32_t wp) {
  // The CS numbers are copied first, so the loop doesn't depend on the list staying unchanged
  // while origins move.
  std::vector<int16_t> list;
  for (int16_t i = 0, n = GetCSListCount(); i < n; ++i) list.push_back(GetCSListEntry(i));
  for (int16_t cs : list) {
    if (cs <= 0 || !CanModifyCS(cs) || GetCSWorkpiece(cs) != wp) continue;
    // The origin goes to the point u names in the CS's own coordinates.
    MoveCSOriginTo(VecIn(u, c, cs), cs);
  }
}

// An operation without a stored path of this kind is normal and is passed over, so callers can try
// several kinds in a row.
void TranslateStoredPath(int16_t kind, int16_t slot, const TPt3d& d) {
  const int32_t index = OpSlotPathIndex(kind, slot);
  if (index < 0 || !StoredPathExists(kind, int16_t(index))) return;
  CPath path;
  if (!path.open(kind, int16_t(index))) return;
  path.translate(d);
  path.close();
}

// Null when no document file is open, the resource is missing or its data can't be loaded. A
// handle whose data pointer is empty is loaded again before use.
Handle DocResource(ResType type, int16_t id) {
  if (refnums.docRefNum < 1) return nullptr;
  Handle h = Get1ResInFile(refnums.docRefNum, type, id, true);
  if (h && !*h) LoadResource(h);
  return h && *h ? h : nullptr;
}

// Every stored process of group g shifted by d, as far as each entry's bytes go, and the
// levels of the group's profile selections by d's Z.
void ShiftProcessGroup(int16_t g, const TPt3d& d) {
  if (Handle h = DocResource(FourCC("prcs"), g)) {
    const size_t size = size_t(GetHandleSize(h));
    auto* bytes = reinterpret_cast<uint8_t*>(*h);
    bool changed = false;
    // The last entry may be short. With 4000 bytes, the second entry starts at 3851 and its info
    // has 4000 - 3851 - 24 = 125 bytes: for machine type 0 the fields at 41, 49 and 57 fit and are
    // shifted, while those at 402 and beyond are skipped.
    for (size_t at = 0; at + kStoredInfoOffset < size; at += kStoredEntrySize) {
      const size_t end = std::min(size, at + size_t(kStoredEntrySize));
      changed |= ShiftOpInfoBytes(bytes + at + kStoredInfoOffset, end - at - kStoredInfoOffset, d) > 0;
    }
    if (changed) ChangedResource(h);
  }
  if (Handle h = DocResource(FourCC("pslc"), g)) {
    if (OffsetSelections(reinterpret_cast<uint8_t*>(*h), size_t(GetHandleSize(h)), d.z)) ChangedResource(h);
  }
}

void MoveOperations(const TPt3d& u, int16_t c, int32_t wp) {
  // Groups already shifted. Several operations can share one process group, and shifting it for
  // each of them would add d repeatedly: three operations would move its levels by 3d.
  std::vector<int16_t> groups;
  for (int16_t op = NextOpWithStatus(0, kMaxOps); op != 0; op = NextOpWithStatus(op, kMaxOps)) {
    if (GetOpWorkpiece(op) != wp) continue;
    trOpInfo info;
    GetOpInfo(&info, op);
    const int16_t base = GetOpCS(op);
    // The operation's data and its paths are decided separately, because their CSs can differ.
    // Data in a modifiable base CS stays as it is, since that CS moves itself.
    if (!CanModifyCS(base)) {
      const TPt3d d = VecIn(u, c, base);
      SetOpInfo(op, ShiftOpInfoOrigin(info, d));
      const int16_t g = GetOpProcessID(op);
      if (g > 0 && std::find(groups.begin(), groups.end(), g) == groups.end()) {
        groups.push_back(g);
        ShiftProcessGroup(g, d);
      }
    }
    const std::vector<int16_t> list = GetOpCSList(op);
    // Paths are taken to be in the first CS of the operation's list, or in its effective CS when
    // the list is empty.
    const int16_t pathCS = list.empty() ? GetOpEffectiveCS(op) : list.front();
    if (CanModifyCS(pathCS)) continue;
    const TPt3d d = VecIn(u, c, pathCS);
    const int16_t slot = GetOpDataIndex(op);
    // Machine type 0 with kind 3 has its main path under path kind 3 instead of 0; kinds 6 and 4
    // are tried for all.
    const bool threadMill = info.machineType() == 0 && info.kind() == 3;
    TranslateStoredPath(threadMill ? 3 : 0, slot, d);
    TranslateStoredPath(6, slot, d);
    TranslateStoredPath(4, slot, d);
    ReportOpChanged(op);
  }
}

void MoveStock(const TPt3d& u, int16_t c, int32_t wp, bool lathe) {
  CBox3d box;
  // The box is read and written in c, the CS that u is given in, so no conversion is needed.
  // Without a box, nothing is written.
  if (!gHooks.getStockBox || !gHooks.setStockBox || !gHooks.getStockBox(wp, c, &box)) return;
  if (!lathe) {
    box.min = box.min + u;
    box.max = box.max + u;
  } else {
    // On a lathe part the shift along X runs along the box's Z.
    box.min.z += u.x;
    box.max.z += u.x;
    double r = box.min.x + u.y;
    if (r < 0) r = -u.y;
    box.min.x = box.min.y = r;
    box.max.x = box.max.y = -r;
  }
  gHooks.setStockBox(wp, c, box);
}

// Park values are kept in the work piece's CS; the shift is added in part coordinates.
void MoveParkPositions(const TPt3d& u, int16_t c, int32_t wp) {
  if (!gHooks.getAutoPark || !gHooks.setAutoPark) return;
  for (int32_t flow = 1; flow <= kMaxFlows; ++flow) {
    TPt3d p;
    // Flows without a park position are skipped.
    if (!gHooks.getAutoPark(wp, flow, &p)) continue;
    TransformPosCS(p, c, 0, true);
    p = p + u;
    TransformPosCS(p, 0, c, true);
    gHooks.setAutoPark(wp, flow, p);
  }
}

// Goes to the move itself and not to the command, so applying a shift this way pushes no further
// undo state.
void ApplyShift(const TPt3d& v, int32_t wp) { MovePartOrigin(v, wp); }

}  // namespace

void SetMoveOriginHooks(const MoveOriginHooks& hooks) { gHooks = hooks; }
const MoveOriginHooks& GetMoveOriginHooks() { return gHooks; }

// Returns how many fields were shifted, 0 for null bytes. A complete record of machine type 0 and
// kind 4 with d.z = -5 gets -5 added to six doubles and returns 6. Offsets such as 41 aren't
// aligned for a double, so values go through the codec.
int32_t ShiftOpInfoBytes(uint8_t* bytes, size_t length, const TPt3d& d) {
  if (!bytes) return 0;
  int32_t shifted = 0;
  for (const Shift& s : ShiftedFields(bytes, length)) {
    if (!Has(length, s.offset, 8)) continue;
    lecodec::PutF64(bytes + s.offset, lecodec::GetF64(bytes + s.offset) + Component(d, s.axis));
    ++shifted;
  }
  return shifted;
}

// Changes info in place and returns the same object, so the call can be nested in a setter.
trOpInfo& ShiftOpInfoOrigin(trOpInfo& info, const TPt3d& d) {
  ShiftOpInfoBytes(info.bytes, sizeof info.bytes, d);
  return info;
}

// Here u is the displacement of the geometry, opposite in sign to an origin move. Modifiable CSs,
// operations, stock and park positions are left to MovePartOrigin.
void MoveWorkpieceGeometry(const TPt3d& u, int32_t wp) {
  EnsureMachineCSs();
  const int16_t c = WPStdCS(wp, kStdXY);
  MoveSolids(u, c, wp);
  // The entity functions work on the current workgroup, so each one is made current in turn and
  // the user's is restored at the end.
  const int16_t first = GetCurWG();
  for (int16_t i = 1, n = GetWGListCount(); i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 1 || !SetCurWG(wg)) continue;
    MovePoints(wg, u, c, wp);
    MoveLines(wg, u, c, wp);
    MoveCircles(wg, u, c, wp);
    MoveCurves(wg, u, c, wp);
    MoveAnnotations(wg, u, c, wp);
  }
  if (first >= 0 && GetCurWG() != first) SetCurWG(first);
}

// Pushes no undo state itself. v is the origin's own move: with v = (1, 0, 0), a point at X 5 in
// the standard CS ends at X 4.
void MovePartOrigin(const TPt3d& v, int32_t wp) {
  const bool lathe = LathePart();
  // Read before the machine-side CSs are made sure of: a rebuild drops the temporary CS that is
  // the profile plane.
  const double profilerDepth = ProfilerOn() ? GetProfilerDepth() : 0;
  EnsureMachineCSs();
  const int16_t c = WPStdCS(wp, kStdXY);
  ProgressScope progress = ProgressScope::ByKey(kProgressKey, 0);
  const TPt3d u{-v.x, -v.y, -v.z};

  // The profiler's selections are taken out before the geometry moves and put back at their
  // new levels afterwards.
  const bool profiler = ProfilerOn();
  double profilerZ = 0;
  std::vector<uint8_t> selections;
  if (profiler) {
    // The profile plane's level changes by the part of u along the current CS's Z, so it is worked
    // out there.
    profilerZ = VecIn(u, c, GetCurCS()).z;
    // As the process groups keep them: a record only while paths are selected.
    if (SelectedProfilerPathCount() > 0) selections = WriteSelections();
    // The saved levels are shifted now, so that reading them back later restores the selections at
    // the new plane.
    if (!selections.empty()) OffsetSelections(selections.data(), selections.size(), profilerZ);
    SetProfilerMode(0);
    const ProfilerDisplayHooks& p = GetProfilerDisplayHooks();
    if (p.closeDepthDialog) p.closeDepthDialog();
  }

  MoveWorkpieceGeometry(u, wp);
  MoveModifiableCSs(u, c, wp);
  MoveOperations(u, c, wp);
  MoveStock(u, c, wp, lathe);
  MoveParkPositions(u, c, wp);
  // The offset takes the shift along X on a lathe part, along Z otherwise.
  if (gHooks.partOffset && gHooks.setPartOffset)
    gHooks.setPartOffset(wp, 2, gHooks.partOffset(wp, 2) + (lathe ? u.x : u.z));

  if (gHooks.resetWorkpiecePaths) gHooks.resetWorkpiecePaths();
  if (gHooks.zoomToFit) gHooks.zoomToFit();
  if (profiler) {
    // The depth is set before the profiler is turned on again, so that it starts on the moved
    // plane: depth -10 with a shift of -2 gives -12.
    SetProfilerDepth(profilerDepth + profilerZ);
    SetProfilerMode(1);
    // The selections name paths of the new computation.
    if (!selections.empty()) {
      UpdateProfiles();
      ReadSelections(selections.data(), selections.size());
    }
  }
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
  const OpServiceHooks& ops = GetOpServiceHooks();
  if (ops.clearSavedProgItrState) ops.clearSavedProgItrState();
  if (gHooks.markRenderOutOfDate) gHooks.markRenderOutOfDate();
  // Receives the origin's move v, not the geometry's displacement u.
  if (gHooks.originMoved) gHooks.originMoved(v);
  if (gHooks.refreshDimensions) gHooks.refreshDimensions();
}

// The shift is handed over as pending before the undo state is pushed, and both come before
// anything moves, so the state is taken from the unmoved part.
void MovePartOriginCommand(const TPt3d& v, int32_t wp) {
  gLastMove = v;
  gLastWorkpiece = wp;
  SetPendingOriginShift(v, wp);
  PushUndoState(13);
  MovePartOrigin(v, wp);
}

TPt3d LastOriginMove() { return gLastMove; }
// Work piece 1 until a first command has run.
int32_t LastOriginMoveWorkpiece() { return gLastWorkpiece; }

void InstallMovePartOrigin() { SetOriginShiftApplier(&ApplyShift); }

// point must hold three doubles. Null or an unknown work piece gives -1 with nothing changed; 0
// means the move was run, although a solid whose body couldn't be transformed stays where it was.
extern "C" int32_t qvi_MovePartOrigin(const double* point, int32_t workpiece) {
  if (!point || !WPExists(workpiece)) return -1;
  MovePartOriginCommand(TPt3d{point[0], point[1], point[2]}, workpiece);
  return 0;
}
