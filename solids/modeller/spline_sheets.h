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
  // True when every row, or every column, collapses to one point within tol.
  bool CheckCollapsed(double tol) const;
};

// The sheet of the definition, 0 when it cannot be made: a collapsed surface sets the modeller
// error 418 silently; otherwise the error of the last modeller attempt stays. A strict build is
// tried first, then one that shape healing may mend.
CBiId MakeSplineSheet(SplineSurfDef& def, int loopCount, SBiSplineLoop2* loops, int trimOption);

// Brings the curves to one degree, one parameter range and one knot vector, in Bezier form.
// False when their knot counts still differ.
bool MakeSplinesCompatible(std::vector<Geom::Spline>& curves);

// The sheet ruled between the two curves (u along the curves, v across); 0 when they cannot be
// made compatible or the modeller refuses the sheet. The curves are copied, not changed.
CBiId MakeRuledSheet(const Geom::Spline& first, const Geom::Spline& second, int loopCount,
                     SBiSplineLoop2* loops, int trimOption);
