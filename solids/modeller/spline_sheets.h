#pragma once
// Sheet bodies of the modeller from spline data: the surface definition, its clean-up
// operations, its conversion into a modeller sheet, and the ruled sheet between two curves.
// Geometry is handed in part units; only MakeSplineSheet converts to modeller units.
#include <cstdint>
#include <vector>

#include "geometry/bezier.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

namespace Geom {
class Spline;
}

// Error the modeller reports for a surface whose rows or columns all collapse to points.
inline constexpr int kBiErrCollapsedSurface = 418;

enum : uint32_t {
  kSurfRational = 1,
  kSurfClosedU = 2,
  kSurfClosedV = 4,
  kSurfPeriodicU = 8,
  kSurfPeriodicV = 16,
};

// A tensor-product B-spline surface. Knots as Geom::Spline keeps them (distinct values with
// multiplicities, the outermost knot of each end left out): the u knots, then the v knots.
// Control point (i, j) is ctrl[i + j x ctrlU]: x, y, z in part units (not multiplied by the
// weight) and the weight.
struct SplineSurfDef {
  int16_t degreeU = 0, degreeV = 0;
  uint32_t flags = 0;
  uint32_t knotCountU = 0, knotCountV = 0;
  uint32_t ctrlU = 0, ctrlV = 0;
  CBox3d box;
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;

  // Counts and arrays agree and each direction's multiplicities add up to controls + degree - 1.
  bool Consistent() const;
  // Every knot of a multiplicity above its direction's degree is lowered to the degree, and as
  // many rows (v) or columns (u) after the knot's first control point are removed; v first.
  void CapKnotMultiplicity();
  // True when every row, or every column, collapses to one point within tol. Rows and columns
  // that only partly collapse have their coincident neighbours moved apart (SpreadCoincidentCtrl).
  bool CheckCollapsed(double tol);
  // Drops C0 joints across which the surface is tangent-continuous anyway (the joint point lies
  // at the span ratio between its neighbours in every row or column); the surface is unchanged.
  void MergeSmoothJoints();
  // Bezier form by knot insertion, columns first; endsOnly clamps the two ends only and drops
  // what lies outside the valid range. False (definition unchanged) when a curve cannot be
  // converted.
  bool ToBezier(bool endsOnly = false);
  bool ClampEnds() { return ToBezier(true); }
  // In Bezier form: removes the spans whose points all coincide in every row (u) or column (v).
  // Any other definition is left unchanged.
  void RemoveNullPatches();
  // Sets the periodic flags of the closed directions whose every curve is tangent-continuous
  // across the seam; clears them otherwise.
  void DetectPeriodic();
};

// Sides of the control net: 4 first row, 8 last row, 1 first column, 2 last column. Returns the
// asked sides whose points fit in a box tol wide; with snap they are moved to their average.
uint32_t SnapCollapsedSides(SBiSplineControl* c, uint32_t ctrlU, uint32_t ctrlV, double tol,
                            uint32_t sides, bool snap);
// Seams: 4 first and last rows agree point by point, 1 first and last points of every row
// agree, within tol. With snap both points of each pair move to their midpoint.
uint32_t WeldClosedSeams(SBiSplineControl* c, uint32_t ctrlU, uint32_t ctrlV, double tol,
                         uint32_t seams, bool snap);

// The sheet of the definition, 0 when it cannot be made: a collapsed surface sets the modeller
// error 418 silently; otherwise the error of the last modeller attempt stays. Sides that are
// poles and seams that close within the tolerance are snapped first; a refused sheet is retried
// with those snapped at up to 16 times the tolerance, and last with shape healing allowed.
CBiId MakeSplineSheet(SplineSurfDef& def, int loopCount, SBiSplineLoop2* loops, int trimOption);

// Brings the curves to one degree, one parameter range and one knot vector, in Bezier form.
// False when their knot counts still differ.
bool MakeSplinesCompatible(std::vector<Geom::Spline>& curves);

// The sheet of the curve moved along vector (u along the curve, v from 0 to the vector).
SplineSurfDef ExtrudedSurfDef(const TPt3d& vector, const Geom::Spline& curve);
CBiId MakeExtrudedSheet(const TPt3d& vector, const Geom::Spline& curve, int loopCount,
                        SBiSplineLoop2* loops, int trimOption);

// The sheet of the generatrix turned right-handed about the line from a to b, from start to end
// (radians; v is the angle), in cubic steps of at most 45, 30 or 15 degrees (15 with loops).
SplineSurfDef RevolvedSurfDef(const TPt3d& a, const TPt3d& b, double start, double end,
                              const Geom::Spline& generatrix, int loopCount);
CBiId MakeRevolvedSheet(const TPt3d& a, const TPt3d& b, double start, double end,
                        const Geom::Spline& generatrix, int loopCount, SBiSplineLoop2* loops,
                        int trimOption);

// The sheet ruled between the two curves (u along the curves, v across); 0 when they cannot be
// made compatible or the modeller refuses the sheet. The curves are copied, not changed.
CBiId MakeRuledSheet(const Geom::Spline& first, const Geom::Spline& second, int loopCount,
                     SBiSplineLoop2* loops, int trimOption);
