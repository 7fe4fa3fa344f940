#pragma once
// The CS palette commands that take their input from the selection: set the origin, an axis or
// the whole CS of the current CS from selected points, lines, arcs, curves and hole features,
// or from selected solid edges and faces. Each reduces the selection to points and directions
// in the current CS and hands them to the value-driven editing commands. A command that finds
// nothing usable returns false and changes nothing (its caller then opens the dialog).
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

// Surface classes of a solid face.
enum : int32_t {
  kSurfPlane = 1,
  kSurfSphere = 2,
  kSurfCone = 3,  // cylinders included
  kSurfTorus = 4,
  kSurfBSurf = 5,
  kSurfRevolved = 6,
  kSurfExtruded = 7,
  kSurfOffset = 8,
  kSurfBlend = 9,
};

// A solid edge as a path element in a given CS, in part units.
struct SolidEdgeElement {
  int32_t kind = 0;  // 0 another form (a spline), 1 a line, 2 a circle or an arc
  TPt3d start, end, centre;
  double radius = 0;
  int32_t direction = 1;  // arcs: 0 clockwise seen from +Z
};

// What these commands read of the solid selection. Positions and directions that come straight
// from a body are in modeller units (metres) and in the CS of the entry's solid; the path forms
// (edge elements, spline control points) are already in the asked CS and in part units. Body
// entries, edges and faces count from 0. Empty hooks: no solid selected.
struct SolidPickHooks {
  int32_t (*bodyEntryCount)() = nullptr;
  int32_t (*edgeCount)(int32_t entry) = nullptr;
  int32_t (*faceCount)(int32_t entry) = nullptr;
  int16_t (*entryCS)(int32_t entry) = nullptr;
  bool (*edgeElement)(int32_t entry, int32_t edge, int16_t cs, SolidEdgeElement* out) = nullptr;
  // Vertex ids (-1: none) and positions at the lower and upper parameter bounds.
  bool (*edgeVertices)(int32_t entry, int32_t edge, int32_t ids[2], TPt3d pos[2]) = nullptr;
  bool (*edgeParamBounds)(int32_t entry, int32_t edge, double* t0, double* t1) = nullptr;
  // Position and first derivative at t.
  bool (*edgeEval)(int32_t entry, int32_t edge, double t, TPt3d* pos, TPt3d* deriv) = nullptr;
  // The parameter of the edge's point nearest pos.
  bool (*edgeParamNear)(int32_t entry, int32_t edge, const TPt3d& pos, double* t) = nullptr;
  bool (*edgeSplinePoints)(int32_t entry, int32_t edge, int16_t cs,
                           std::vector<TPt3d>* points) = nullptr;
  // Class and surface definition: origin and two reference directions (a REVOLVED face gives
  // its axis as dir1).
  bool (*faceSurface)(int32_t entry, int32_t face, int32_t* surfClass, TPt3d* origin,
                      TPt3d* dir1, TPt3d* dir2) = nullptr;
  // The tessellation: facet strips and one normal per facet.
  bool (*faceFacets)(int32_t entry, int32_t face, std::vector<std::vector<TPt3d>>* strips,
                     std::vector<TPt3d>* normals) = nullptr;
  // The face's point nearest pos and the face normal there.
  bool (*faceNearest)(int32_t entry, int32_t face, const TPt3d& pos, TPt3d* onFace,
                      TPt3d* normal) = nullptr;
};
void SetSolidPickHooks(const SolidPickHooks& hooks);
const SolidPickHooks& GetSolidPickHooks();

// Up to three points: one that coincides with an earlier point, or a third on the line of the
// first two, is not added.
void AddDistinctPoint(const TPt3d& p, std::vector<TPt3d>& points);

bool SetCSOriginFromSelection(bool copy);
bool SetCSAxisFromSelection(int axis, bool through, bool copy);
bool SetCSFromSelection(bool plane, bool zAxis, bool level, bool copy);
