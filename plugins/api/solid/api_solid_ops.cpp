// Solid operations for plug-ins: a solid or the selected solids moved in place or copied as new
// solids (the sources left dormant for the history), a one-face sheet untrimmed within the work
// piece's stock, and the part's extents recomputed. Matrices are twelve doubles in the order of
// the vector library's matrix, translations in part units.
#include <algorithm>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/extents/geo_extents.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "pathdata/store/path_reader.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_cleanup.h"
#include "solids/build/solid_from_record.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/stock_bodies.h"

namespace {

constexpr int32_t kTranslatedCopy = 13, kStaticResult = 20, kTransformedCopy = 47;

trMatrix MatrixOf(const double* twelve) {
  trMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = twelve[4 * r + c];
  m.cls = 7;
  ClassifyMatrix(m);
  return m;
}

// A matrix that scales goes through the modeller's general transform, any other through its
// rigid one.
bool Rigid(const trMatrix& m) { return (m.cls & kMatScale) == 0; }

trMatrix Translation(const double* offset) {
  trMatrix m;
  m.m[0][3] = offset[0];
  m.m[1][3] = offset[1];
  m.m[2][3] = offset[2];
  ClassifyMatrix(m);
  return m;
}

// The solids with an entry in the selection, in list order.
std::vector<int32_t> SelectedSolids() {
  std::vector<int32_t> out;
  const CSolidList& list = GetSolidSelectList();
  for (int i = 0; CSolidListBody* e = list.NthBody(i); ++i) out.push_back(e->Solid());
  return out;
}

// The picks of one solid, kept by their ids across a change of its body.
class PickKeeper {
 public:
  explicit PickKeeper(int32_t solid) : solid_(solid) {
    CSolidListBody* e = GetSolidSelectList().LocateBody(solid);
    if (!e) return;
    for (int i = 0; i < e->Size(); ++i) items_.push_back({CBiGeometry(UBiEntity(e->At(i).tag)).id(), e->At(i)});
    std::sort(items_.begin(), items_.end(), [](const Kept& a, const Kept& b) { return a.item.stamp < b.item.stamp; });
  }
  void Restore() {
    if (items_.empty()) return;
    CSolidList& list = GetSolidSelectList();
    list.RemoveBody(solid_, false);
    const CBiId body = GetSolidBiId(solid_);
    for (const Kept& k : items_) {
      const CBiEntity again(body, k.id);
      if (again.is()) list.AddWithValue(solid_, again.entity(), k.item.kind, k.item.value, false);
    }
  }

 private:
  struct Kept {
    CBiId id;
    SolidListItem item;
  };
  int32_t solid_;
  std::vector<Kept> items_;
};

// The solid's body replaced by its copy moved by m (meant in cs); the old body goes. False, with
// nothing changed, when the modeller makes no copy.
bool MoveInPlace(int32_t solid, int16_t cs, const trMatrix& m) {
  const CBiId old = GetSolidBiId(solid);
  const CBiId moved = TransformSolidBody(nullptr, solid, cs, m, Rigid(m));
  if (uint64_t(moved) == 0) return false;
  PickKeeper keep(solid);
  SetSolidBiId(solid, moved);
  keep.Restore();
  BiBodyDestroy(old);
  InvalSolidBox(solid);
  return true;
}

// A new solid with the source's copy moved by m (meant in cs), recorded with the history kind;
// 0 when the modeller makes no copy or the table cannot grow.
int32_t CopyMoved(int32_t source, int16_t cs, const trMatrix& m, int32_t kind) {
  SolidRec rec;
  if (!GetSolidRec(rec, source)) return 0;
  const CBiId moved = TransformSolidBody(nullptr, source, cs, m, Rigid(m));
  if (uint64_t(moved) == 0) return 0;
  rec.opKind = kind;
  rec.source = source;
  rec.secondSource = -1;
  rec.opWorkgroup = GetCurWG();
  rec.opCS = GetCurCS();
  const int32_t n = MakeSolidFromRecord(source, rec, moved);
  if (n == 0) {
    BiBodyDestroy(moved);
    return 0;
  }
  SetSolidType(n, rec.type);
  MarkSolidGroupChanged(CurrentSG(GetCurWG()));
  InvalSolidBox(n);
  return n;
}

int16_t CSOrCurrent(int32_t cs) { return cs == 0 ? GetCurCS() : int16_t(cs); }

}  // namespace

extern "C" {

int32_t qv_TransformSolid(int32_t solid, const double* matrix) {
  if (!apisolid::Valid(solid) || !matrix) return -1;
  const trMatrix m = MatrixOf(matrix);
  if (m.cls == kMatIdentity) return 0;
  PushUndoState(0);
  return MoveInPlace(solid, GetCurCS(), m) ? 0 : -2;
}

int32_t qv_TransformSolidEx2(int32_t solid, const double* matrix, int32_t incurrentcs, int32_t* result) {
  if (!apisolid::Valid(solid) || !matrix) return -1;
  const trMatrix m = MatrixOf(matrix);
  if (m.cls == kMatIdentity) return 0;
  const int16_t cs = incurrentcs ? GetCurCS() : WPStdCS(1, kStdXY);
  const int32_t n = CopyMoved(solid, cs, m, kTransformedCopy);
  if (n == 0) return -2;
  if (result) *result = n;
  return 0;
}

int32_t qv_TransformSolidEx(int32_t solid, const double* matrix, int32_t* result) {
  return qv_TransformSolidEx2(solid, matrix, 1, result);
}

int32_t qv_TranslateSolSel(const double* offset, int32_t cs) {
  if (!offset) return 0;
  const std::vector<int32_t> solids = SelectedSolids();
  if (solids.empty()) return 0;
  PushUndoState(0);
  const trMatrix m = Translation(offset);
  for (int32_t s : solids) MoveInPlace(s, CSOrCurrent(cs), m);
  return 0;
}

int32_t qv_TranslateSolSelEx(const double* offset, int32_t cs, int32_t* result) {
  if (!offset) return 0;
  const trMatrix m = Translation(offset);
  int32_t last = 0;
  for (int32_t s : SelectedSolids())
    if (int32_t n = CopyMoved(s, CSOrCurrent(cs), m, kTranslatedCopy)) last = n;
  if (result && last) *result = last;
  return 0;
}

int32_t qv_UntrimSheet(int32_t solid, int32_t dormant, int32_t* result) {
  // A number outside the table names no sheet.
  if (!apisolid::InRange(solid)) return -1;
  const CBiBody body(GetSolidBiId(solid));
  if (body.type() != 5) return -1;
  if (body.first_sheet().n_faces() >= 2) return -2;
  CBiId untrimmed = BiSheetUntrim(GetSolidBiId(solid));
  if (uint64_t(untrimmed) == 0) return -3;
  // The untrimmed surface is bounded by the stock of the solid's work piece.
  const int16_t cs = GetSolidCS(solid);
  const int32_t wp = GetCSWorkpiece(cs);
  CBox3d stock;
  if (GetWPStockBox(wp, WPStdCS(wp, kStdXY), stock)) {
    TPt3d lo = stock.min, hi = stock.max;
    Pt3dToModeller(lo);
    Pt3dToModeller(hi);
    const CBiId block = BiPrimitiveBlock({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    if (uint64_t(block) != 0) {
      trMatrix place;
      if (const trMatrix* toSolid = GetMatrixCSToCS(WPStdCS(wp, kStdXY), cs, true)) place = *toSolid;
      MatrixToModeller(place);
      ClassifyMatrix(place);
      const CBiId bounded = BiBoolean(untrimmed, block, kBiIntersection, CBiTransform(place));
      if (uint64_t(bounded) != 0) {
        BiBodyDestroy(untrimmed);
        untrimmed = bounded;
      }
      BiBodyDestroy(block);
    }
  }
  if (dormant) {
    InvalSolidBox(solid);
    SetSolidStatus(solid, 3);
    GetSolidSelectList().RemoveBody(solid, false);
  }
  SolidRec rec = NewSolidRec();
  rec.bodyId = uint64_t(untrimmed);
  rec.cs = cs;
  rec.opKind = kStaticResult;
  rec.opWorkgroup = GetCurWG();
  rec.opCS = GetCurCS();
  char name[256];
  getlocalresstr(name, 42, 11);
  const int32_t n = AddSolidToList(rec, name);
  if (n == 0) {
    BiBodyDestroy(untrimmed);
    return -3;
  }
  InvalSolidBox(n);
  if (result) *result = n;
  return 0;
}

int32_t qv_ShrinkWrap(void) {
  ComputeGeoExtents();
  return 0;
}

int32_t qv_ShrinkWrapVisible(void) {
  ShrinkWrapVisible();
  return 0;
}

int32_t qv_TrimSheet(int32_t solid, void* path, int32_t pathcs, int32_t dormant, int32_t* result) {
  // A number outside the table names no sheet.
  if (!apisolid::InRange(solid)) return -1;
  const CBiId sheet = GetSolidBiId(solid);
  if (CBiBody(sheet).type() != 5) return -1;
  if (!path) return -2;
  const int16_t cs = GetSolidCS(solid);
  CPathReader reader(static_cast<CPath*>(path));
  SBiSplineLoop2 loop;
  MakeSplineLoop(reader, true, true, true, int16_t(pathcs), cs, false, loop);
  const CBiId trimmed = BiSheetTrim(sheet, 0, 1, &loop);
  if (uint64_t(trimmed) == 0) return -2;
  InvalSolidBox(solid);
  if (dormant) {
    SetSolidStatus(solid, 3);
    GetSolidSelectList().RemoveBody(solid, false);
  }
  SolidRec rec;
  GetSolidRec(rec, solid);
  rec.status = 0;
  rec.bodyId = uint64_t(trimmed);
  rec.opKind = kStaticResult;
  rec.source = -1;
  rec.secondSource = -1;
  rec.opWorkgroup = GetCurWG();
  rec.opCS = GetCurCS();
  char name[256];
  GetSolidName(solid, name);
  const int32_t n = AddSolidToList(rec, name);
  if (n == 0) {
    BiBodyDestroy(trimmed);
    return -2;
  }
  InvalSolidBox(n);
  if (result) *result = n;
  return 0;
}

int32_t qv_StitchSolSel(int32_t option, double tolerance) {
  StitchSheets(true, option, 0, tolerance, false);
  return 0;
}

int32_t qv_StitchSolSelEx(int32_t option, double tolerance, int32_t reselect) {
  StitchSheets(true, option, 0, tolerance, reselect != 0);
  return 0;
}

int32_t qv_UnstitchSolSel(void) {
  std::vector<int32_t> picked;
  SeparateFacesToSheets(true, &picked, nullptr);
  CSolidList& list = GetSolidSelectList();
  for (int32_t s : picked) list.AddBody(s, false);
  return 0;
}

// The holder of a body made for a plug-in outside the solid list's view: freed with
// qv_DeleteTempBody, which lets the body go.
int32_t qv_MakeDefaultStockBody(int32_t workpiece, void** out) {
  if (!out) return -1;
  *out = nullptr;
  std::shared_ptr<AuxSolid>* held = nullptr;
  const int32_t r = MakeDefaultStockBody(workpiece, &held);
  if (r == -2) return -2;
  if (r != 0 || !held) {
    delete held;
    return -3;
  }
  *out = held;
  return 0;
}

int32_t qv_GetTempBodyID(void* body, int32_t* tag) {
  if (!body) {
    if (tag) *tag = 0;
    return -1;
  }
  const auto* held = static_cast<std::shared_ptr<AuxSolid>*>(body);
  const int32_t t = *held ? int32_t(CBiBody(GetSolidBiId((*held)->Solid())).entity()) : 0;
  if (tag) *tag = t;
  return t ? 0 : -2;
}

int32_t qv_DeleteTempBody(void* body) {
  if (!body) return -1;
  delete static_cast<std::shared_ptr<AuxSolid>*>(body);
  return 0;
}

// The solid taken into another CS: copied there (mode 0, the source left dormant), its CS number
// changed with its body as it is (1), or its body re-expressed so that it stays in place (2).
int32_t qv_SetSolCS(int32_t solid, int32_t cs, int32_t mode, int32_t* result) {
  if (!apisolid::Valid(solid)) return -1;
  if (cs < 0 || cs > INT16_MAX) return -2;
  const int16_t to = cs == 0 ? int16_t(GetCurCS()) : int16_t(cs);
  if (!IsValidCS(to)) return -2;
  const int16_t own = GetSolidCS(solid);
  if (to == own) return 0;
  const trMatrix* map = GetMatrixCSToCS(own, to, true);
  if (!map) return -2;
  trMatrix m = *map;
  ClassifyMatrix(m);
  switch (mode) {
    case 0: {
      SolidRec rec;
      if (!GetSolidRec(rec, solid)) return -2;
      const CBiId moved = TransformSolidBody(nullptr, solid, own, m, true);
      if (uint64_t(moved) == 0) return -2;
      rec.cs = to;
      rec.opKind = kStaticResult;
      rec.source = -1;
      rec.secondSource = -1;
      rec.opWorkgroup = GetCurWG();
      rec.opCS = GetCurCS();
      const int32_t n = MakeSolidFromRecord(solid, rec, moved);
      if (n == 0) {
        BiBodyDestroy(moved);
        return -2;
      }
      SetSolidType(n, rec.type);
      InvalSolidBox(n);
      MarkSolidGroupChanged(CurrentSG(GetCurWG()));
      if (result) *result = n;
      return 0;
    }
    case 1:
      SetSolidCS(solid, to);
      MarkSolidGroupChanged(CurrentSG(GetCurWG()));
      if (result) *result = solid;
      return 0;
    case 2:
      if (!MoveInPlace(solid, own, m)) return -2;
      SetSolidCS(solid, to);
      MarkSolidGroupChanged(CurrentSG(GetCurWG()));
      if (result) *result = solid;
      return 0;
    default:
      return 0;
  }
}

int32_t qv_RemoveUnTopologySolSel(void) {
  MergeSelectedSolids();
  return 0;
}

int32_t qv_SimplifySolSel(void) {
  SimplifySelectedSolids();
  return 0;
}

}  // extern "C"
