// Surface kind 3: the selected fillets and rounds machined along their own parameter lines (the
// blend-face road), or, when a face is no blend or a face gets no pass, every selected face
// machined by iso lines walked over its spline net (the point-grid road).
#include <map>

#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/blend_tables.h"
#include "toolpaths/solidsupport/run_scopes.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/surfacepasses/grid_road.h"

namespace {

constexpr OpInfoField<uint8_t> kProject{3352};

// One progress step of the run around a stage.
template <class F>
void Stage(CUtProgress& progress, double weight, F&& f) {
  progress.push(weight, 1);
  f();
  progress.pop();
}

}  // namespace

void CBlendFaceJob::CollectFaces() {
  // A copy to walk: the calls below must not move the program list's own walk.
  CSolidList list(GetSolidSelectList());
  list.ResetIterator(kSolidListFace);
  int32_t solid = 0;
  SolidListItem item;
  while (list.NextEntity(&solid, &item)) {
    if (item.value != 0 || item.kind != kSolidListFace) continue;
    SolidRec rec;
    if (!GetSolidRec(rec, solid)) continue;
    const CBiFace face{UBiEntity(item.tag)};
    if (!face.is()) continue;
    const CBiId id = face.id();
    const trMatrix* m = GetMatrixCSToCS(rec.cs, int16_t(GetCurOpCS()), true);
    openFaces.insert(id);
    faceBodies[id] = GetSolidBiId(solid);
    faceFrames[id] = m ? *m : trMatrix();
  }
  list.ClearQuiet();
}

void CBlendFaceJob::MakeBlendFaces() {
  for (const auto& entry : blendData) {
    auto body = faceBodies.find(entry.first);
    const CBiId b = body == faceBodies.end() ? CBiId{0} : body->second;
    blendFaces[entry.first].reset(new CBlendFace(entry.first, b, 4, entry.second));
  }
}

void CBlendFaceJob::BuildFaces() {
  const double rc = cornerRadius * ModellerToFactor();
  for (auto& entry : blendFaces)
    if (entry.second) entry.second->PrepareOutline(tolerance, rc);
}

void CBlendFaceJob::CollectFacesWithoutPasses(std::map<CBiId, CBiId, BlendIdLess>& out) const {
  for (const BlendFaceChain& chain : chains)
    for (const auto& face : chain)
      if (face->passes.empty()) out[face->faceId] = face->bodyId;
}

bool CBlendFaceJob::Run(std::map<CBiId, CBiId, BlendIdLess>& withoutPasses, int16_t* status) {
  *status = 0;
  SurfaceProgressScope scope(GetSurfaceProgressTitle(0));
  CUtProgress& progress = scope.progress;
  Stage(progress, 0.05, [&] { CollectFaces(); });
  if (!CheckBlendFaces()) return false;
  progress.title(CUtString(GetSurfaceProgressTitle(5)));
  Stage(progress, 0.1, [&] { MakeBlendFaces(); });
  Stage(progress, 0.1, [&] { BuildFaces(); });
  Stage(progress, 0.1, [&] { BuildChains(); });
  Stage(progress, 0.1, [&] { SpecialiseFaces(); });
  progress.title(CUtString(GetSurfaceProgressTitle(1)));
  Stage(progress, 0.2, [&] { MakeChainPasses(); });
  CollectFacesWithoutPasses(withoutPasses);
  if (!withoutPasses.empty()) return false;
  Stage(progress, 0.05, [&] { CollectChainPasses(); });
  Stage(progress, 0.05, [&] { RescalePasses(PartUnitsPerModellerUnit()); });
  CleanNormals();
  HandOverFlatPasses();
  Stage(progress, 0.05, [&] { OrderPasses(); });
  Stage(progress, 0.15, [&] { MakeSpiralPasses(); });
  bool written = false;
  Stage(progress, 0.15, [&] { *status = WritePasses(&written); });
  return *status == 0 && written;
}

int16_t MakeBlendFaceToolpath(int16_t op) {
  {
    CBlendFaceJob job(op);
    std::map<CBiId, CBiId, BlendIdLess> withoutPasses;
    int16_t status = 0;
    const bool done = job.Run(withoutPasses, &status);
    // A failure with a status (a stopped or failed projection) ends the run: the point-grid road
    // would only machine the same faces again.
    if (status != 0) return status;
    if (done && withoutPasses.empty()) return 0;
  }
  trOpInfo info{};
  GetOpInfo(&info, op);
  PassDrawingScope drawing;
  SurfaceProgressScope scope(GetSurfaceProgressTitle(0));
  CUtProgress& progress = scope.progress;
  // The run's state lives from here to the end of this call, on every way out.
  GridPassRun run;
  int32_t count = 0;
  int16_t code = 0;
  Stage(progress, 0.1, [&] { code = BuildBlendFaceTables(run.road.tables, &info, count); });
  if (code == 0 && count < 1) code = kGridNoSplineFace;
  if (code == 0 && !run.Begin(count)) code = kGridNoMemory;
  if (code == 0) {
    const int32_t tool = int32_t(GetOpTool(op));
    const int32_t kind = GetMTlType(tool);
    if (kind != 0 && kind != 1 && kind != 2) info.set(kProject, uint8_t(0));
    const bool project = info.get(kProject) != 0;
    progress.title(CUtString(GetSurfaceProgressTitle(1)));
    Stage(progress, project ? 0.1 : 0.5, [&] { code = BuildGridPasses(run, count, tool, info, &SurfaceStopRequested); });
    if (code == 0)
      Stage(progress, project ? 0.8 : 0.5, [&] {
        code = GridPassDriver(run, op, count, info, &SurfaceStopRequested, &PushSurfaceProgress, &PopSurfaceProgress);
      });
  }
  run.Release();
  FreeBlendFaceTables(run.road.tables);
  return code;
}
