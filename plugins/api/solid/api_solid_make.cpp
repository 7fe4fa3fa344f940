// Solids a plug-in makes and manages: sheets on neutral surfaces, extrusions, revolutions and
// lofts of the selected profiles, copies, checks' neighbours (deletion, cleared histories), the
// solid selection, edges turned into part geometry, the default stock as an STL file and the
// solid stash window. Values are in part units of the current CS; the modeller's errors of the
// extrusion and revolution are kept quiet because the plug-in reads the answer instead.
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/stl/binary_stl.h"
#include "geometry/coord_systems.h"
#include "geometry/georef_array.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/table_support.h"
#include "geometry/machine_cs.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "platform/memory.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_geometry.h"
#include "solids/build/extrude_revolve.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/solid_delete.h"
#include "toolpaths/solidsupport/stock_meshes.h"

namespace {

struct OwnedHandle {
  Handle h = nullptr;
  ~OwnedHandle() {
    if (h) DisposeHandle(h);
  }
};

// The new body as a solid of the current CS named by text index of list, with the history of
// kind 20 (the current workgroup and CS). 0 when the table cannot take it; the body is then
// destroyed.
int32_t AddMadeBody(CBiId body, int16_t list, int16_t index, const char* fixedName) {
  SolidRec r;
  r.bodyId = uint64_t(body);
  r.cs = GetCurCS();
  char name[256] = {};
  if (fixedName) std::strncpy(name, fixedName, sizeof name - 1);
  else getlocalresstr(name, list, index);
  const int32_t solid = AddSolidToList(r, name);
  if (solid <= 0) {
    BiBodyDestroy(body);
    return 0;
  }
  MarkSolidImported(solid);
  InvalSolidBox(solid);
  return solid;
}

// Scales every point of a boundary region by factor in x, y and z.
void ScaleRegion(CPathRgn& region, double factor) {
  trMatrix m;
  for (int i = 0; i < 3; ++i) m.m[i][i] = factor;
  ClassifyMatrix(m);
  region.transform(m);
}

// How far a sheet without a boundary reaches, in part units, along a direction in which its
// surface has no bounds of its own (a plane, a cylinder's or cone's axis, an extrusion).
constexpr double kWholeSheetReach = 1000;

int32_t MakeSheet(void* surface, void* boundary, bool plainScale, int32_t loopMode, int32_t* solid) {
  if (solid) *solid = 0;
  if (!surface) return -1;
  const CUiSurface& source = *static_cast<const CUiSurface*>(surface);
  std::vector<SBiSplineLoop2> loops;
  if (boundary) {
    CPathRgn copy(*static_cast<const CPathRgn*>(boundary));
    const double factor = 1.0 / ModellerToPartFactor();
    if (plainScale) ScaleRegion(copy, factor);
    else ScaleRegionToSurfaceParams(copy, source, factor);
    RegionToSplineLoops(copy, loops);
  }
  std::unique_ptr<CUiSurface> moved(source.copy_geom());
  if (!moved) return -2;
  const int16_t base = WPStdCS(1, kStdXY);
  if (const trMatrix* m = GetMatrixCSToCS(base, int16_t(GetCurCS()), true)) TransformUiSurface(*moved, *m);
  const CBiId body =
      boundary ? BiSheetSurf(moved.get(), int(loops.size()), loops.empty() ? nullptr : loops.data(), loopMode, 1)
               : BiSheetSurfWhole(moved.get(), kWholeSheetReach / ModellerToPartFactor());
  if (BiError() != 0 || body == 0) return -2;
  const int32_t made = AddMadeBody(body, 0, 0, "Import");
  if (made <= 0) return -2;
  if (solid) *solid = made;
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_CreateSheetBody(void* surface, void* boundary, int32_t* solid) {
  return MakeSheet(surface, boundary, false, 0, solid);
}

int32_t qv_CreateSheetBodyXYZ(void* surface, void* boundary, int32_t kind, int32_t* solid) {
  const int32_t mode = kind == 1 ? 2 : kind == 2 ? 3 : 1;
  return MakeSheet(surface, boundary, true, mode, solid);
}

int32_t qv_CreateSolExtrudeEx(const double* direction, double start, double end, int32_t history, double draft,
                              int32_t modeller, int32_t* solid) {
  if (solid) *solid = 0;
  if (!direction) return -1;
  const TPt3d d{direction[0], direction[1], direction[2]};
  int32_t made = 0;
  {
    BiSilence quiet;
    made = ExtrudeProfiles(d, start, end, uint8_t(history != 0), draft, uint8_t(modeller), 0);
  }
  if (solid) *solid = made;
  return 0;
}

int32_t qv_CreateSolExtrude(const double* direction, double start, double end, int32_t modeller, int32_t* solid) {
  return qv_CreateSolExtrudeEx(direction, start, end, 0, 0.0, modeller, solid);
}

int32_t qv_CreateSolRevolve(int32_t xAxis, double offset, double angle, int32_t* solid) {
  if (solid) *solid = 0;
  int32_t made = 0;
  {
    BiSilence quiet;
    made = RevolveProfiles(uint8_t(xAxis != 0), offset, angle);
  }
  if (solid) *solid = made;
  return 0;
}

int32_t qv_CreateSolLoft(int32_t kind, int32_t ignored, int32_t* solid) {
  (void)ignored;
  if (solid) *solid = 0;
  OwnedHandle refs;
  const int16_t n = BuildProfileShapes(false, true, true, &refs.h, nullptr);
  if (n < 2) return -1;
  CBiId body;
  {
    ProgressScope progress = ProgressScope::ByKey(22, 0);
    body = BiShapeLoft(1, kind == 2 ? 1 : 0, 1);
  }
  if (BiError() != 0 || body == 0) return -2;
  const int32_t made = AddMadeBody(body, 42, 4, nullptr);
  if (made <= 0) return -2;
  if (solid) *solid = made;
  return 0;
}

int32_t qv_CopySolid(int32_t solid, int32_t* copy) {
  if (copy) *copy = 0;
  if (!apisolid::Valid(solid)) return -1;
  const SolidRec* source = GetSolidRecPtr(solid);
  if (!source) return -1;
  const SolidRec kept = *source;  // the table may move its records while the copy is added
  const int32_t made = SolidCopy(kept, 0);
  if (made <= 0) return -1;
  if (copy) *copy = made;
  return 0;
}

int32_t qv_DeleteSol(int32_t solid, int32_t erase) {
  if (qv_DeleteSol(solid, erase != 0) != 0) return -1;
  GetSolidSelectList().Clear(false);
  return 0;
}

int32_t qv_ClearSolHistory(int32_t solid) {
  if (solid <= 0 || !apisolid::InRange(solid)) return -1;
  if (!IsSolidLive(solid)) return -2;
  ClearSolidHistory(solid, true);
  return 0;
}

int32_t qv_ClearSolSel(int32_t notify) {
  GetSolidSelectList().Clear(notify != 0);
  return 0;
}

int32_t qv_ClearSolSelEx(int32_t kind, int32_t notify) {
  // Kind 0 would empty the whole list; only the entries of the kind named go.
  if (kind != 0) GetSolidSelectList().RemoveKind(kind, notify != 0);
  return 0;
}

int32_t qv_ConvEdgesToGeom(double tolerance, int32_t size, int32_t* count, int32_t* numbers) {
  if (count) *count = 0;
  GeoRefArray made;
  ConvertEdgeListToGeometry(tolerance, &made);
  const int32_t n = made.count;
  if (count) *count = n;
  const int32_t room = size < 0 ? 0 : size;
  if (numbers)
    for (int32_t i = 0; i < n && i < room; ++i) numbers[i] = PackGeoId(made.data[i]);
  return n > room ? -1 : 0;
}

int32_t qv_DefaultStockToSTL(int32_t workpiece, int32_t option, const char* path, const char* header) {
  if (!machtables::PartIsOpen()) return -1;
  if (workpiece <= 0 || workpiece > GetWPMaxID()) return -2;
  char head[80];
  StlHeaderFromText(header, head);
  StockMesh mesh;
  // Option 0 takes the stock as the work piece describes it (its stored stock profile or
  // regions first); any other value the plain stock box (a bar for round stock) around it.
  if (option == 0) BuildStockMesh(workpiece, int16_t(GetCurCS()), mesh);
  else BuildStockBoxMesh(workpiece, int16_t(GetCurCS()), mesh);
  return MeshToStlFile(mesh, int16_t(GetCurCS()), path, head);
}

int32_t qv_DoZizaRov(int32_t show) {
  qv_DoZizaRov(show != 0);
  return 0;
}

int32_t qv_GetFaceSurfClassLM(int32_t solid, int64_t face, int32_t* kind) {
  if (kind) *kind = 0;
  if (!kind) return -1;
  if (!apisolid::Valid(solid)) return -1;
  const CBiEntity e = apisolid::EntityOf(solid, uint64_t(face));
  if (!e.is()) return -2;
  const CBiFace f{e.entity()};
  *kind = f.surf_class();
  const std::unique_ptr<CUiFace> copy = f.extract();
  if (!copy || !copy->surface.get()) return -1;
  return qv_GetSurfType(copy->surface.get(), kind);
}

}  // extern "C"
