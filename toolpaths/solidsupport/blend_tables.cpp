/*
 * Copies the selected solid faces out of the modeller into two growing handle tables that are tied
 * together by key. BuildBlendFaceTables empties the tables and hands over to AddBlendFaces, which
 * for a face first tries AddSplineFace and then adds an entity record through AddBlendEntity and
 * WriteBlendEntity. Faces with no spline form leave the spline table shorter, so readers must go
 * from an entity to its spline record by key and not by position. Running out of memory during the
 * build empties both tables.
 */
#include "toolpaths/solidsupport/blend_tables.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/face_gather.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

// The surface record's drive allowance; the blend-face run hands only surface records here.
constexpr OpInfoField<double> kDriveAllowance{445};
// Samples of the iso-curve lengths per knot.
constexpr int kLengthSamplesPerKnot = 32;

// Grows (or makes) the table to hold count records of size bytes; false when it cannot be had.
bool GrowTable(Handle& h, int32_t count, size_t size) {
  // The table is sized to exactly count records, so growing from 2 to 3 entity records goes from
  // 138 to 207 bytes and clears the last 69. A count of 0 asks for an empty but existing handle.
  const Size bytes = Size(size_t(count) * size);
  if (!h) {
    h = NewHandleClear(bytes);
    return h != nullptr && MemError() == 0;
  }
  const Size old = GetHandleSize(h);
  SetHandleSize(h, bytes);
  if (MemError() != 0 || GetHandleSize(h) != bytes) return false;
  if (bytes > old) std::memset(*h + old, 0, size_t(bytes - old));
  return true;
}

// A block copy of n doubles (null for none); ok turns false when it cannot be had.
double* CopyDoubles(const double* from, size_t n, bool& ok) {
  // An empty array is no failure: it gives null and leaves ok as it was, so callers must test ok
  // and not the pointer.
  if (n == 0) return nullptr;
  double* p = reinterpret_cast<double*>(NewPtr(Size(n * sizeof(double))));
  if (!p) {
    ok = false;
    return nullptr;
  }
  std::memcpy(p, from, n * sizeof(double));
  return p;
}

// Frees from the inside out, since the points are reached through the curves and the curves
// through the loops. Null pointers are passed over, which lets it take a record that was only
// partly filled, and after the resets at the end a second call finds nothing to free.
void FreeSplineArrays(BlendSplineFace& r) {
  if (r.uKnots) DisposePtr(reinterpret_cast<Ptr>(r.uKnots));
  if (r.vKnots) DisposePtr(reinterpret_cast<Ptr>(r.vKnots));
  if (r.controls) DisposePtr(reinterpret_cast<Ptr>(r.controls));
  for (int32_t i = 0; r.loops && i < r.loopCount; ++i) {
    BlendTrimLoop& l = r.loops[i];
    for (int32_t j = 0; l.curves && j < l.curveCount; ++j)
      if (l.curves[j].points) DisposePtr(reinterpret_cast<Ptr>(l.curves[j].points));
    if (l.curves) DisposePtr(reinterpret_cast<Ptr>(l.curves));
  }
  if (r.loops) DisposePtr(reinterpret_cast<Ptr>(r.loops));
  r.uKnots = r.vKnots = r.controls = nullptr;
  r.loops = nullptr;
  r.loopCount = 0;
}

// The loops of the modeller's description as owned arrays; false when a block cannot be had
// (what was made stays in r for FreeSplineArrays).
bool CopyLoops(const SBiSplineFace& s, BlendSplineFace& r, int32_t& largest) {
  if (s.loops.empty()) return true;
  r.loops = reinterpret_cast<BlendTrimLoop*>(NewPtrClear(Size(s.loops.size() * sizeof(BlendTrimLoop))));
  if (!r.loops) return false;
  // The count is set once the cleared block exists, so a failure further on leaves
  // FreeSplineArrays a loop array whose unfilled entries hold null.
  r.loopCount = int32_t(s.loops.size());
  bool ok = true;
  for (size_t i = 0; i < s.loops.size(); ++i) {
    const auto& curves = s.loops[i];
    BlendTrimLoop& l = r.loops[i];
    if (int32_t(curves.size()) > largest) largest = int32_t(curves.size());
    if (curves.empty()) continue;
    l.curves = reinterpret_cast<BlendTrimCurve*>(NewPtrClear(Size(curves.size() * sizeof(BlendTrimCurve))));
    if (!l.curves) return false;
    l.curveCount = int32_t(curves.size());
    for (size_t j = 0; j < curves.size(); ++j) {
      l.curves[j].pointCount = int32_t(curves[j].size() / 2);
      l.curves[j].points = CopyDoubles(curves[j].data(), size_t(l.curves[j].pointCount) * 2, ok);
      if (!ok) return false;
    }
  }
  return true;
}

double Allowance(const trOpInfo* operation, const trOpInfo* process, bool useDrive) {
  const trOpInfo* r = operation ? operation : process;
  if (!r) return 0;
  return useDrive ? r->get(kDriveAllowance) : r->GetKindParamA();
}

BlendEntity* EntityAt(const BlendFaceTables& t, int32_t i) {
  return reinterpret_cast<BlendEntity*>(*t.entities) + i;
}
BlendSplineFace* SplineAt(const BlendFaceTables& t, int32_t i) {
  return reinterpret_cast<BlendSplineFace*>(*t.splineFaces) + i;
}

}  // namespace

int32_t BlendSplineFaceClass(int32_t modellerClass) {
  switch (modellerClass) {
    case 3:
      return 1;
    case 2:
      return 3;
    case 0:
    case 1:
    case 4:
      return 0;
    default:
      return 4;
  }
}

int16_t BuildBlendFaceTables(BlendFaceTables& t, const trOpInfo* operation, int32_t& count) {
  count = 0;
  FreeBlendFaceTables(t);
  if (!GrowTable(t.entities, 0, sizeof(BlendEntity))) {
    FreeBlendFaceTables(t);
    return kBlendTablesNoMemory;
  }
  int32_t index = 0;
  return AddBlendFaces(t, index, operation, nullptr, count);
}

int16_t AddBlendFaces(BlendFaceTables& t, int32_t& index, const trOpInfo* operation, const trOpInfo* process,
                      int32_t& count) {
  // A copy to walk: the calls below must not move the program list's own walk.
  CSolidList list(GetSolidSelectList());
  list.ClearHighlightFlag();
  list.ResetIterator(kSolidListFace);
  int16_t status = 0;
  BlendEntityCounts counts;
  int32_t solid = 0;
  SolidListItem item;
  while (list.NextEntity(&solid, &item)) {
    if (item.value != 0) continue;
    SolidRec rec;
    if (!GetSolidRec(rec, solid)) continue;
    const CBiFace face{UBiEntity(item.tag)};
    if (!face.is()) continue;
    const int16_t cs = rec.cs;
    const CBiVector d = DownDirectionIn(cs);
    const double down[3] = {d.x, d.y, d.z};
    // Only kBlendTablesNoMemory ends the walk. A face that has no spline form, or one met after a
    // stop request, still gets its entity record below, and the next face overwrites status.
    status = AddSplineFace(t, uint32_t(item.tag), int16_t(index), cs, down, solid);
    if (status == kBlendTablesNoMemory) break;
    // The normal in the middle of the parameter box, as a direction of the operation CS.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    face.param_bounds(&u0, &u1, &v0, &v1);
    CBiUnitVector n;
    TPt3d normal{0, 0, 0};
    // When the face gives no normal the vector stays zero, its length is 0 and the record gets (1,
    // 0, 0) below.
    if (face.normal(u0 + (u1 - u0) / 2, v0 + (v1 - v0) / 2, &n) != 0) normal = {n.x, n.y, n.z};
    const int16_t op = int16_t(GetCurOpCS());
    if (cs != 0 && op != 0 && cs != op) TransformVecCS(normal, cs, op);
    const double len = normal.length();
    normal = len > 0 ? TPt3d{normal.x / len, normal.y / len, normal.z / len} : TPt3d{1, 0, 0};
    const int16_t key = int16_t(index);
    if (AddBlendEntity(t, 1, index, operation, process, cs, counts, false, key) != 0) {
      status = kBlendTablesNoMemory;
      break;
    }
    // AddBlendEntity has advanced index, so the record just written is index - 1: with index 0
    // before the call, record 0 with key 0. Normal and orientation can only be filled now, because
    // WriteBlendEntity replaces the whole record and puts defaults in both.
    BlendEntity* e = EntityAt(t, index - 1);
    e->normal[0] = normal.x, e->normal[1] = normal.y, e->normal[2] = normal.z;
    e->orientation = face.orientation() == 1 ? 1 : 0;
    ++count;
  }
  list.ClearQuiet();
  if (status == kBlendTablesNoMemory) FreeBlendFaceTables(t);
  return status;
}

int16_t AddSplineFace(BlendFaceTables& t, uint32_t faceTag, int16_t key, int16_t solidCS, const double down[3],
                      int32_t solid) {
  if (SurfaceStopRequested()) return kBlendTablesStopped;
  const CBiFace face{UBiEntity(faceTag)};
  CBox3d box;
  GetFaceBoxInOpCS(face, solidCS, box);
  const std::unique_ptr<SBiSplineFace> s = face.spline_face();
  if (!s) return kBlendNotSplineFace;

  BlendSplineFace r;
  r.key = key;
  std::memcpy(r.header, s->header, sizeof r.header);
  // The counts of the header say how much of each array the walks read: hold the arrays to them.
  const size_t nu = size_t(std::max(0, s->header[3])), nv = size_t(std::max(0, s->header[4]));
  // A control point takes 4 doubles, so a 5 by 4 net needs 80. A header that asks for more than
  // the modeller's arrays hold makes the face count as having no spline form, before any block is
  // made.
  const size_t nc = size_t(std::max(0, s->header[5])) * size_t(std::max(0, s->header[6])) * 4;
  if (nu > s->uKnots.size() || nv > s->vKnots.size() || nc > s->controls.size()) return kBlendNotSplineFace;
  bool ok = true;
  r.uKnots = CopyDoubles(s->uKnots.data(), nu, ok);
  r.vKnots = CopyDoubles(s->vKnots.data(), nv, ok);
  r.controls = CopyDoubles(s->controls.data(), nc, ok);
  int32_t largest = t.largestLoop;
  if (ok) ok = CopyLoops(*s, r, largest);
  if (!ok) {
    FreeSplineArrays(r);
    return kBlendTablesNoMemory;
  }
  const double scale = ModellerFromFactor();
  r.uLength = face.SurfUMaxLength(kLengthSamplesPerKnot * std::max<int>(1, int(nu))) * scale;
  r.vLength = face.SurfVMaxLength(kLengthSamplesPerKnot * std::max<int>(1, int(nv))) * scale;
  r.box[0] = box.max.x, r.box[1] = box.max.y, r.box[2] = box.max.z;
  r.box[3] = box.min.x, r.box[4] = box.min.y, r.box[5] = box.min.z;
  r.cls = BlendSplineFaceClass(face.classify(CBiVector(down[0], down[1], down[2])));
  r.flag = 1;
  r.solid = solid;
  r.solidCS = solidCS;
  // Until the record is in the table its arrays belong to r, so this failure must free them; after
  // the copy the table owns them and r must not.
  if (!GrowTable(t.splineFaces, t.splineFaceCount + 1, sizeof(BlendSplineFace))) {
    FreeSplineArrays(r);
    return kBlendTablesNoMemory;
  }
  *SplineAt(t, t.splineFaceCount) = r;
  ++t.splineFaceCount;
  t.largestLoop = largest;
  return 0;
}

int16_t AddBlendEntity(BlendFaceTables& t, int32_t type, int32_t& index, const trOpInfo* operation,
                       const trOpInfo* process, int16_t solidCS, BlendEntityCounts& counts, bool swap, int16_t key) {
  // 3 - type turns 1 into 2 and 2 into 1. This comes before the count and the allowance choice, so
  // both see the exchanged type.
  if (swap && (type == 1 || type == 2)) type = 3 - type;
  if (type == 0 || type == 1 || type == 2 || type == 6 || type == 7) ++counts.byType[type];
  ++index;
  const double point[3] = {0, 0, 0};
  const bool fixture = type == 2 || (swap && type == 1);
  return WriteBlendEntity(t, index, type, key, operation, process, solidCS, point, !fixture, 1, 0);
}

int16_t WriteBlendEntity(BlendFaceTables& t, int32_t index, int32_t type, int16_t key, const trOpInfo* operation,
                         const trOpInfo* process, int16_t cs, const double point[3], bool useDriveAllowance,
                         uint8_t flag, int16_t reserved) {
  if (index < 1) return 0;
  // Growing past the next position leaves zeroed records between: with 2 records, index 5 makes
  // records 2 and 3 all zero, not the defaults of BlendEntity.
  if (index > t.entityCount) {
    if (!GrowTable(t.entities, index, sizeof(BlendEntity))) return kBlendTablesNoMemory;
    t.entityCount = index;
  }
  BlendEntity e;
  e.type = type;
  e.key = key;
  e.reserved = reserved;
  std::memcpy(e.point, point, sizeof e.point);
  e.allowance = Allowance(operation, process, useDriveAllowance);
  e.cs = cs;
  e.flag1 = flag;
  e.flag2 = flag;
  HLock(t.entities);
  std::memcpy(EntityAt(t, index - 1), &e, sizeof e);
  HUnlock(t.entities);
  return 0;
}

bool GetBlendEntity(const BlendFaceTables& t, int32_t i, int32_t* type, double* allowance, int16_t* cs,
                    double normal[3], uint8_t* orientation) {
  if (!t.entities || i < 0 || i >= t.entityCount) return false;
  // Packed 69-byte records need not sit on aligned addresses, so the record is copied to a local
  // before its fields are read.
  BlendEntity e;
  std::memcpy(&e, EntityAt(t, i), sizeof e);
  if (type) *type = e.type;
  if (allowance) *allowance = e.allowance;
  if (cs) *cs = e.cs;
  if (normal) std::memcpy(normal, e.normal, sizeof e.normal);
  if (orientation) *orientation = e.orientation;
  return true;
}

bool GetBlendSplineFace(BlendFaceTables& t, int32_t i, BlendSplineFace* description, int32_t* cls) {
  if (!t.splineFaces || i < 0 || i >= t.splineFaceCount) return false;
  // The lock is taken even when neither output is wanted, so a true return must be followed by
  // UnlockBlendSplineFaces.
  HLock(t.splineFaces);
  const BlendSplineFace& r = *SplineAt(t, i);
  if (description) *description = r;
  if (cls) *cls = r.cls;
  return true;
}

void UnlockBlendSplineFaces(BlendFaceTables& t) {
  if (t.splineFaces) HUnlock(t.splineFaces);
}

// Walks the table for the key; the first match wins. With three entities of which the second has
// no spline form, the spline records have keys 0 and 2: entity 2 gives position 1, while entity 1
// gives 0 for want of a match. Ask HasBlendSplineFace first to tell that 0 from a real one.
int32_t FindBlendSplineFace(const BlendFaceTables& t, int32_t entity) {
  if (!t.entities || entity < 0 || entity >= t.entityCount || !t.splineFaces) return 0;
  BlendEntity e;
  std::memcpy(&e, EntityAt(t, entity), sizeof e);
  for (int32_t i = 0; i < t.splineFaceCount; ++i)
    if (SplineAt(t, i)->key == e.key) return i;
  return 0;
}

bool HasBlendSplineFace(const BlendFaceTables& t, int32_t entity) {
  if (!t.entities || entity < 0 || entity >= t.entityCount || !t.splineFaces) return false;
  BlendEntity e;
  std::memcpy(&e, EntityAt(t, entity), sizeof e);
  for (int32_t i = 0; i < t.splineFaceCount; ++i)
    if (SplineAt(t, i)->key == e.key) return true;
  return false;
}

void FreeBlendFaceTables(BlendFaceTables& t) {
  if (t.entities) DisposeHandle(t.entities);
  t.entities = nullptr;
  t.entityCount = 0;
  if (t.splineFaces) {
    // Each record's arrays go before the handle that holds their pointers, and the count is reset
    // only after this walk has used it.
    for (int32_t i = 0; i < t.splineFaceCount; ++i) FreeSplineArrays(*SplineAt(t, i));
    DisposeHandle(t.splineFaces);
  }
  t.splineFaces = nullptr;
  t.splineFaceCount = 0;
  t.largestLoop = 0;
}
