#pragma once
// Feature objects a plug-in makes and frees, and the path combiner: a path writer that appends
// a plug-in's features to a target path and joins collinear lines and continuing arcs within the
// tolerances of the plug-in's options record.
#include <cstdint>

#include "pathdata/store/path_writer.h"
#include "plugins/api/qv_plugin.h"

// The writer settings of the combiner: buffer type 0, the options' join flag as the attribute
// merge, segmentation type 1 (splines, 3-D arcs and spirals taken whole), the tolerance when
// positive else UnitTolerance, the coincidence tolerance (degrees) when positive else 2.6e-7
// radians in degrees. The version is not looked at here.
PathBufParams CombineSettingsFromApi(const qv_CombinerOptions& options);

// The plug-in's combiner: the path writer with its pending element written when it goes. Its
// slots are the writer's own.
struct qv_FeatCombiner : public PathBuffer {
  qv_FeatCombiner(CPath* target, const PathBufParams& params) : PathBuffer(target, params) {}
  ~qv_FeatCombiner() override;
};
