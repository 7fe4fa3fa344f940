#include "plugins/api/api_feat_objects.h"

#include <new>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/api_shapes.h"

PathBufParams CombineSettingsFromApi(const qv_CombinerOptions& options) {
  return PathBufParams(0, options.join != 0 ? 1 : 0, 1, options.tolerance > 0 ? options.tolerance : UnitTolerance(),
                       options.coincidence > 0 ? options.coincidence : ANG_TOL * deg_con);
}

// The base destructor would flush too, but only after this part is gone: the sync here keeps
// the pending element's write inside the combiner's own lifetime.
qv_FeatCombiner::~qv_FeatCombiner() { sync(); }

namespace {

// The kinds that have a spline form for qv_ConvertFeatToCurve: lines, rapids and threads, the
// IJK lines, arcs and arc threads, 3-D and IJK arcs, cubics, the IJK spline and spirals.
bool ConvertibleToSpline(int32_t type) {
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
    case kFeatCircle:
    case kFeatArcThread:
    case kFeatArc3D:
    case kFeatArcIJK:
    case kFeatCubic:
    case kFeatSplineIJK:
    case kFeatSpiral:
    case kFeatSpiralIJK:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

int32_t qv_CreateEmptyFeat(API_Feature** feature) {
  if (!feature) return -1;
  *feature = new (std::nothrow) API_Feature();
  return 0;
}

int32_t qv_CopyFeat(const API_Feature* feature, API_Feature** copy) {
  if (copy) *copy = nullptr;
  if (!feature || !copy) return -1;
  API_Feature* made = new (std::nothrow) API_Feature();
  if (made) CopyApiFeature(*made, *feature);
  *copy = made;
  return 0;
}

int32_t qv_ClearFeat(API_Feature* feature) {
  if (!feature) return -1;
  FreeApiFeature(*feature);
  InitApiFeature(*feature);
  return 0;
}

int32_t qv_DeleteFeat(API_Feature* feature) {
  if (!feature) return -1;
  FreeApiFeature(*feature);
  delete feature;
  return 0;
}

int32_t qv_ConvertFeatToCurve(API_Feature* feature) {
  if (!feature) return -1;
  if (feature->feat.type == kFeatSpline) return 0;
  if (!ConvertibleToSpline(feature->feat.type)) return -2;
  return feature->feat.to_spline_in_place(false) ? 0 : -2;
}

int32_t qv_ConvPath2Geom(void* path, int32_t connect) {
  if (!path) return 0;
  return PathToGeometry(*static_cast<CPath*>(path), xAccuracy, connect != 0);
}

int32_t qv_CombinerCreate(void* target, const qv_CombinerOptions* options, qv_FeatCombiner** combiner) {
  if (combiner) *combiner = nullptr;
  if (!options || options->version != 1 || !combiner) return -1;
  *combiner = new qv_FeatCombiner(static_cast<CPath*>(target), CombineSettingsFromApi(*options));
  return 0;
}

int32_t qv_CombinerAddFeat(qv_FeatCombiner* combiner, const API_Feature* feature) {
  if (!combiner) return -1;
  if (!feature) return -2;
  combiner->add(feature->feat);
  return 0;
}

int32_t qv_CombinerFlush(qv_FeatCombiner* combiner) {
  if (!combiner) return -1;
  combiner->sync();
  return 0;
}

int32_t qv_CombinerEP(qv_FeatCombiner* combiner, double* point) {
  if (!combiner) return -1;
  if (!point) return -2;
  TPt3d p;
  if (!combiner->last_point(&p)) return -3;
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return 0;
}

int32_t qv_CombinerEmpty(qv_FeatCombiner* combiner, int32_t* empty) {
  if (!combiner) return -1;
  if (!empty) return -2;
  const bool nothingPending = !combiner->has_pending() || combiner->pending().type == kFeatNothing;
  CPath* path = combiner->path();
  *empty = nothingPending && (!path || path->count() == 0) ? 1 : 0;
  return 0;
}

int32_t qv_CombinerDelete(qv_FeatCombiner* combiner) {
  if (!combiner) return -1;
  delete combiner;
  return 0;
}

int32_t qv_CombinePath(void* source, void* target, const qv_CombinerOptions* options) {
  if (!source || !target) return -1;
  if (!options || options->version != 1) return -2;
  CPath& from = *static_cast<CPath*>(source);
  CPath& to = *static_cast<CPath*>(target);
  // A path combined into itself is read from a copy: the combiner takes back and rewrites the
  // target's last elements, which a reader of the same path would meet again.
  CPath copy;
  CPath* read = &from;
  if (&from == &to) {
    if (!copy.open(2, -1) || !from.copy_to(copy)) return -1;
    read = &copy;
  }
  {
    qv_FeatCombiner combiner(&to, CombineSettingsFromApi(*options));
    CPathReader reader(read, 0, -1);
    CFeature f;
    for (; !reader.at_end(); reader.next()) combiner.add(reader.current(f));
    combiner.flush();
    combiner.sync();
  }
  if (read == &copy) copy.close();
  return 0;
}

}  // extern "C"
