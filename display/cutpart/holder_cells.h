#pragma once
// A lathe tool's holder as profile cells for the render: prisms of the holder's thickness, or,
// for a boring bar, the steps of its round shank (cylinder sections, full, flatted or halved at
// the neck) and its head; their placement beside the insert; and the same description handed to
// plug-ins as the boring-bar profile.
#include <cstdint>

#include "tools/profiles/profile_cells.h"

class CPath;

// Holder cell flags: 1 holder part (a prism), 2 boring-bar part, 4 round shank (a cylinder
// section), 8 a shank step reaching the top of the bar (a section with a flat), 16 the neck (a
// half section).
constexpr int32_t kHolderPart = 1;
constexpr int32_t kBoringBarPart = 2;
constexpr int32_t kRoundShank = 4;
constexpr int32_t kFlattedStep = 8;
constexpr int32_t kNeck = 16;

// The holder outline in tool space, clockwise; false when it holds no motion.
bool BuildHolderPath(int32_t tool, CPath& path);
// The same placed by the tool's mount matrix for work piece wp (1-based), clockwise after the move.
bool BuildPlacedHolderPath(int32_t tool, int32_t wp, CPath& path);

// The shape of a holder the cell builder needs besides its outline.
struct HolderShape {
  int32_t holderType = 2;   // 1 boring bar
  double insertAngle = 0;   // degrees
  double tipRadius = 0;
};
// Appends the holder cells of the outline: a holder that is no boring bar as one cell (flags +1);
// a boring bar split at X1 = e + e cos A (e the tool's reach along (cos A, sin A) plus the tip
// radius) into its shank steps (7, or 15 reaching the bar's top), a neck box (23) and the head
// (flags +3); the whole outline as head when no step is found.
void BuildHolderCellsFrom(CPath& holder, CPath& toolPath, const HolderShape& shape, double tol, CellList& out);
void BuildHolderCells(int32_t tool, double tol, CPath& toolPath, CellList& out);

// The shank steps of a shank outline, appended as box cells; false when none was found (no
// vertical edge rising through the middle, or a slanted edge among the steps).
bool AppendShankSteps(CPath& shank, CellList& out);
// Where the neck of a boring bar's head ends (see the head's far end edge); false when the head
// or the tool has no x extent.
bool FindNeckEnd(CPath& head, CPath& toolPath, double tol, double& x2);

// The bar's section at the insert plane.
struct BarSection {
  bool active = false;
  double scale = 1;
  double centre = 0;
};
// Active for a boring bar whose holder cells hold a neck (flags with 1, 2 and 16) taller than
// twice the insert thickness t: centre y0 + h and scale sqrt((1 - t/h)(1 + t/h)), y0 the neck's
// lowest y and h half its height.
BarSection BarSectionOf(int32_t tool, const CellList& holderCells);
BarSection BarSectionFor(double thickness, const CellList& holderCells);

// The cross-section of one shank step about c: a circle of radius r, cut flat by a chord 25
// degrees either side of the top for a flatted step, at the axis (less tol) for the neck.
CellRef MakeShankSection(const TPt3d& c, double r, bool flip, double tol, const ProfileCell& shank);

// One placed cell per holder cell: prisms of depth d (the insert thickness for a boring bar,
// the holder thickness otherwise) on the frame of the display CS of work piece 1, and for a
// boring bar the round shank steps as cylinder sections along x with arcs stepped for step
// (when above 0). Entries of other cells stay empty.
PlacedCellList& PlaceHolderCells(int32_t tool, bool flip, const CellList& cells, const BarSection& bar, double tol,
                                 PlacedCellList& out, double step);
struct PlaceHolderArgs {
  bool boringBar = false;
  double thickness = 0;
  trMatrix frame;  // the placement frame's matrix
};
PlacedCellList& PlaceHolderCellsWith(const PlaceHolderArgs& args, bool flip, const CellList& cells,
                                     const BarSection& bar, double tol, PlacedCellList& out, double step);

// The holder's thickness (document units): a database holder's shank size, else 0.
double GetLTlHolderThickness(int32_t tool);

// The boring-bar profile of the internal plug-in API: count entries, each a placement matrix
// (3 rows of 4), depth, scales and centres of x and y, and its points as (x, y) pairs.
#pragma pack(push, 1)
struct BoringBarProfileEntry {
  int32_t made = 0;  // 1 once the entry is filled
  int32_t pad = 0;
  double matrix[3][4] = {};
  double depth = 0;
  double scaleX = 1, scaleY = 1;
  double centreX = 0, centreY = 0;
  int32_t pointCount = 0;
  int32_t pad2 = 0;
  double* points = nullptr;  // pointCount (x, y) pairs
};
#pragma pack(pop)
static_assert(sizeof(BoringBarProfileEntry) == 160);
struct BoringBarProfile {
  int32_t count = 0;
  BoringBarProfileEntry* entries = nullptr;
};
// One entry per placed cell: its placement (a cell whose first vertex lies off z 0 by more than
// the unit tolerance gets that z as a translation after the matrix) and its points without z.
BoringBarProfile* ExportBoringBarProfile(const PlacedCellList& list);
// Null for a tool without a boring bar (utility tool, holder type other than 1, or no shape).
BoringBarProfile* GetBoringBarProfile(int32_t tool, double step);
void DisposeBoringBarProfile(BoringBarProfile* profile);
