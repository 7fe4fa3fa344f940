#pragma once
// The raw offset features of one Z level cut from a tessellation's facets. Every facet the level
// crosses gives a line between the two crossings of its tip surface; the facets of a vertical
// cylinder, a vertical cone or a sphere are cut together, and each chain of their lines is
// replaced by one exact arc of the tool-centre circle at the level, with short tails where the
// chain stops off the arc.
#include <cstdint>

struct NC_Tess;
struct NC_Loop;

// A face's analytic surface in part units and the operation coordinate system.
struct NC_CylSurface {
  double origin[3];
  double axis[3];  // |z| >= 0.999999
  double dirX[3], dirY[3];
  double radius;
  double halfAngle;  // 0 for a cylinder
};
struct NC_SphSurface {
  double centre[3];
  double radius;
};

// 0 no analytic surface, 1 the cylinder family (into cyl), 2 a sphere (into sph).
int32_t NC_Tess_FaceSurface(const NC_Tess* t, int32_t faceId, NC_CylSurface* cyl, NC_SphSurface* sph);
// Appends the features of level z to raw; the number of facets (an analytic run counting once)
// that gave features.
int32_t NC_Tess_CutFacets(NC_Tess* t, int32_t levels, double z, NC_Loop* raw);
// Facets first..last of one face with its surface (one of cyl and sph given) cut at z.
void NC_Tess_CutAnalytic(NC_Tess* t, int32_t first, int32_t last, double z, const NC_CylSurface* cyl,
                         const NC_SphSurface* sph, NC_Loop* raw);
