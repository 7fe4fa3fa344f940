#pragma once
// The demo part: wireframe geometry on the shipped 3-axis mill whose operations the creation run
// makes from processes, as the NC programmer would: contours round two plates with rounded
// corners, a pocket around a square island entered by a helix, six holes on a bolt circle drilled
// as a plain cycle and as a chip-breaker peck with a twist drill, two end mills and the drill,
// flood coolant throughout. The sample generator saves it with the program; the posting tests
// build the same part in memory and judge what the post makes of it.
#include <cstdint>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/georef.h"
#include "geometry/plane_geom.h"

namespace DemoPart {

// Lengths in inches; a millimetre part scales them.
// The part's clearance plane above its top.
constexpr double kClearancePlane = 1.0;
// The pocket's outline, its corner radius, its island and its depth.
inline const std::vector<TPt3d> kPocketCorners = {{5, 4, 0}, {9, 4, 0}, {9, 7, 0}, {5, 7, 0}};
constexpr double kPocketCornerRadius = 0.3;
inline const std::vector<TPt3d> kIslandCorners = {{6.5, 5, 0}, {7.5, 5, 0}, {7.5, 6, 0}, {6.5, 6, 0}};
constexpr double kPocketDepth = -0.2;
// The contours' outlines: a 4 x 3 plate and a 3 x 2.5 outline, with their corner radii.
inline const std::vector<TPt3d> kPlateCorners = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
constexpr double kPlateCornerRadius = 0.5;
inline const std::vector<TPt3d> kOutlineCorners = {{6, 0, 0}, {9, 0, 0}, {9, 2.5, 0}, {6, 2.5, 0}};
constexpr double kOutlineCornerRadius = 0.4;
constexpr double kContourDepth = -0.1;
// The bolt circle: six holes of depth 0.5 on radius 1 about (2, 5).
constexpr double kBoltCircleX = 2.0, kBoltCircleY = 5.0, kBoltCircleRadius = 1.0, kHoleDepth = -0.5;
// Tool-relative values as a process record holds them: fractions of the tool's diameter.
constexpr double kPeckOfDiameter = 0.5;
constexpr double kStepOverOfDiameter = 0.4;
// The pocket's helix entry: it starts this far above the top and loses this much height per unit
// of travel round the helix, one turn descending the pitch factor times the tool's radius.
constexpr double kHelixEntryHeight = 0.1;
constexpr double kHelixSlope = 0.1;
constexpr double kHelixPitchOfRadius = 1.0;
// The coolant of every operation: 1, flood.
constexpr int32_t kCoolant = 1;

// Makes a new inch part at `path` (any old file there is removed) on the shipped 3-axis mill,
// as the sample makers start: false with the reason when the mill or the folder is missing or
// the part cannot be made.
bool CreateShippedMillPart(const std::string& path, std::string* why);

struct Tool {
  int32_t number;
  double diameter;  // inches
  int32_t type;     // the tool table's kind: 1 finishing end mill, 6 drill
  double tipAngle;  // degrees, a drill's point; 0 for an end mill
};
const std::vector<Tool>& Tools();

// Builds the part into the open part's current workgroup and coordinate system. The tool
// services, the operation creators and the machine must be in place (as the program's start-up
// or a test's fixture puts them). whole: the pocket and the holes too, else the two contours.
class Builder {
 public:
  Builder(int16_t workgroup, bool inches);
  // False with Error() saying what went wrong.
  bool Build(bool whole);
  // The pocket cut by the zig-zag strategy (the plain route) with periphery passes, the tool
  // staying down between passes or lifting; the offset pocket when off (the default).
  void SetZigZagPocket(bool on, bool stayDown) {
    zigZag_ = on;
    stayDown_ = stayDown;
  }
  const std::string& Error() const { return error_; }
  // Where the holes end: their centres at their depth, in part units.
  const std::vector<TPt3d>& Holes() const { return holes_; }
  // A length in inches in the part's units.
  double U(double inches) const { return inches_ ? inches : inches * 25.4; }
  TPt3d U(TPt3d p) const { return {U(p.x), U(p.y), U(p.z)}; }

  // The tool table for LinuxCNC's interpreter: one "T<n> P<n> D<diameter> Z0" line per tool.
  std::string ToolTable() const;

  // A smaller part on the same tools and clearance plane: the plate's contour (tool 1) outside
  // the closed chain chainEntity belongs to, and a plain drilling (tool 3) of the points.
  bool BuildContourAndDrill(const GeoRef& chainEntity, const std::vector<GeoRef>& points);
  // A closed chain of lines through the corners, joined at a point on each corner.
  std::vector<GeoRef> Chain(const std::vector<TPt3d>& corners);

 private:
  bool MakeTools();
  GeoRef Point(const TPt3d& p);
  TPt3d PosOf(const GeoRef& point);
  void JoinEnds(const GeoRef& e, const GeoRef& a, const GeoRef& b);
  GeoRef Line(const GeoRef& a, const GeoRef& b);
  GeoRef Arc(const GeoRef& a, const GeoRef& b, const TPt3d& centre, uint32_t dir);
  std::vector<GeoRef> RoundedChain(const std::vector<TPt3d>& corners, double r);
  bool MakePocket();
  trOpInfo PlateContourInfo() const;
  trOpInfo DrillInfo(int32_t cycle, double feed) const;
  bool Create(const std::vector<GeoRef>& selection, const std::vector<std::pair<int16_t, trOpInfo>>& processes,
              int32_t side = -1);
  bool Fail(const std::string& why);

  int16_t wg_;
  bool inches_;
  bool zigZag_ = false;
  bool stayDown_ = false;
  std::vector<TPt3d> holes_;
  std::string error_;
};

// The operations of the part, in order.
std::vector<int16_t> ExistingOps();

}  // namespace DemoPart
