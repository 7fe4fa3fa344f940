#pragma once
// The engine's sections of a faceted solid: the tool-centre loops of a cutter around a closed
// triangle mesh at a list of levels, computed by the slicing kernel's level cut.
//
// The triangles (millimetres, as the host's STL files hold them) become one tessellation:
// corners at the same position are welded, neighbouring triangles whose normals differ by less
// than kSliceSmoothAngleDeg share one face (with vertex normals averaged over it, as a curved
// surface's facets have them), and the edges between faces are the model edges where the kernel
// puts its creases. The kernel then slices it at every level, top down, for the cutter.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vecmat.h"

struct SBiTessNode;

namespace Adv3DEngine {

inline constexpr double kSliceSmoothAngleDeg = 20.0;

struct SliceTriangle {
  TPt3d a, b, c;
};

// Radius and corner radius: flat (corner 0), ball (corner = radius) or bull nose between.
struct SliceCutter {
  double radius = 0;
  double cornerRadius = 0;
};

// One element of a loop: a line from start to end, or an arc about centre (counter-clockwise
// seen from above when ccw) of at most a half turn.
struct SliceElement {
  bool arc = false;
  TPt3d start, end, centre;
  double radius = 0;
  bool ccw = true;
};
using SliceLoop = std::vector<SliceElement>;

// The tessellation of the triangles as the kernel reads it (freed with BiFreeTessel); null when
// no triangle has three distinct corners. Faces are tagged 1..F, model edges F+1 onward.
SBiTessNode* BuildSliceTessellation(const std::vector<SliceTriangle>& triangles);

enum class SliceCutResult { kOk, kNoMesh, kBadCutter, kKernelFailed };

// The loops at each level, in the order of `levels` (a level given twice gets the same loops);
// the elements lie at their level's z exactly. kNoMesh when the triangles make no tessellation,
// kBadCutter for a radius not above 0 or a corner radius outside 0..radius, kKernelFailed when
// the kernel refuses a level (out is then empty).
SliceCutResult CutSliceLevels(const std::vector<SliceTriangle>& triangles, const SliceCutter& cutter,
                              const std::vector<double>& levels, double tolerance,
                              std::vector<std::vector<SliceLoop>>& out);

}  // namespace Adv3DEngine
