/*
 * Turns the shapes of a process's geometry into flat point chains and level regions for a
 * surfacing run. MakeBoundaryChains takes each shape as a temporary path, has MakeChainFromPath
 * flatten and step it into the model, and then has CheckChainsCross turn the chains back into
 * paths to compare them pair by pair. Chains are filled and counted one at a time, so the model's
 * count covers just the finished ones.
 */
#include "toolpaths/solidsupport/boundary_chains.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "document/op_queries.h"
#include "document/opcreate/process_geometry.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

// A temporary path of its own, released on every way out.
struct TempPath {
  CPath path;
  TempPath() { path.open_ex(2, -1, true, 1, 0); }
  ~TempPath() { path.close(); }
};

// n points give n - 1 lines and fewer than 2 give none; the path closes only if the last point
// repeats the first.
void ChainPath(const BoundaryChain& c, CPath& path) {
  for (int32_t j = 1; j < c.count; ++j) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({c.points[j - 1].x, c.points[j - 1].y, c.points[j - 1].z});
    f.set_end({c.points[j].x, c.points[j].y, c.points[j].z});
    path.append(f);
  }
}

}  // namespace

int16_t MakeChainFromPath(int32_t index, int32_t first, int32_t last, CPath& path, int32_t count,
                          BoundaryChain* chains, double z) {
  std::vector<TPt3d> pts;
  try {
    bool started = false;
    // steps bounds the walk to one round of the path. With 4 elements, first 2 and last 1 it
    // visits 2, 3, 0, 1.
    for (int32_t i = first, steps = 0; count > 0 && steps < count; ++steps) {
      CFeature f;
      path.get(i, f);
      if (f.type != kFeatCTool) {
        TPt3d s = f.start(), e = f.end();
        s.z = e.z = z;
        f.set_start(s);
        f.set_end(e);
        if (f.type == kFeatCircle) {
          TPt3d c = FeatureCentre(f);
          c.z = z;
          SetFeatureCentre(f, c);
        }
        // Only the first element adds its start; later ones add just what follows it, so a square
        // of 4 lines gives 5 points, the last on the first.
        if (!started) pts.push_back(s), started = true;
        std::vector<TPt3d> step;
        if (f.type == kFeatCircle && f.step_points(GetPartMachiningTol(), step) && step.size() > 1)
          pts.insert(pts.end(), step.begin() + 1, step.end());
        else
          pts.push_back(e);
      }
      if (i == last) break;
      i = i + 1 >= count ? 0 : i + 1;
    }
  } catch (const std::bad_alloc&) {
    return kSurfaceNoMemory;
  }
  // At least one point is asked for, so an empty chain gets a block too and null can only mean
  // lack of memory.
  auto* points = static_cast<BoundaryPoint*>(std::malloc(std::max<size_t>(1, pts.size()) * sizeof(BoundaryPoint)));
  if (!points) return kSurfaceNoMemory;
  for (size_t k = 0; k < pts.size(); ++k) points[k] = BoundaryPoint{-1, pts[k].x, pts[k].y, pts[k].z};
  chains[index].points = points;
  chains[index].count = int32_t(pts.size());
  return 0;
}

void ChainToPath(int32_t index, const SurfaceModel& model, CPath& path) {
  if (index < 0 || index >= model.chainCount) return;
  ChainPath(model.chains[index], path);
}

int16_t CheckChainsCross(const SurfaceModel& model) {
  for (int32_t i = 0; i < model.chainCount; ++i)
    for (int32_t j = i + 1; j < model.chainCount; ++j) {
      TempPath a, b;
      ChainPath(model.chains[i], a.path);
      ChainPath(model.chains[j], b.path);
      CPathReader ra(&a.path), rb(&b.path);
      int direction = 0;
      rb.is_clockwise(direction);
      if (ra.meets_loop(rb)) return kSurfaceChainsCross;
    }
  return 0;
}

void ReverseChains(std::vector<double>& offsets, int32_t chainCount, BoundaryChain* chains) {
  // The offsets are reversed even when there are no chains; the chains themselves keep their
  // order.
  std::reverse(offsets.begin(), offsets.end());
  for (int32_t i = 0; chains && i < chainCount; ++i) std::reverse(chains[i].points, chains[i].points + chains[i].count);
}

int16_t MakeBoundaryChains(SurfaceModel& model, double z, int16_t process) {
  ProcGeoPtr primary, secondary;
  BuildProcessGeometry(process, primary, secondary);
  const int32_t shapes = primary ? primary->GetCount() : 0;
  // Returning here, before FreeChains, keeps the chains of an earlier call.
  if (shapes <= 0) return 0;
  model.FreeChains();
  model.chains = static_cast<BoundaryChain*>(std::calloc(size_t(shapes), sizeof(BoundaryChain)));
  if (!model.chains) return kSurfaceNoMemory;
  model.chainCount = 0;
  model.boxList.boxes.clear();
  for (int32_t i = 0; i < shapes; ++i) {
    TempPath t;
    primary->GetPath(i, t.path);
    CBox3d box;
    if (t.path.bbox_2d(box)) model.boxList.MergeBox(box);
    const int32_t n = t.path.count();
    const int16_t rc = MakeChainFromPath(model.chainCount, 0, n - 1, t.path, n, model.chains, z);
    if (rc != 0) return rc;
    ++model.chainCount;
  }
  return model.chainCount >= 2 ? CheckChainsCross(model) : 0;
}

// endZ is one past the last value, and each Z gets a fresh region and geometry.
void MakeLevelRegions(const double* firstZ, const double* endZ, LevelRegionContext& context) {
  if (!context.regions) return;
  for (const double* z = firstZ; z != endZ; ++z) {
    CPathRgn region(context.direction, *z);
    CMultiZProcGeo geo(context.process, *z, context.stockSolid);
    geo.FillRegion(region);
    RgnContainerAdd(context.regions, region);  // an empty region adds nothing
  }
}
