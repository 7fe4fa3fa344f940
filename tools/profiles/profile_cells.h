#pragma once
// Profile cells: the light-weight outlines of tools, holders and stock that the cut-part render
// revolves or extrudes into meshes. A mill tool's cell is its half profile of revolution (x the
// radius from the axis, z the height above the tip, y 0) from the top of the tool down to the
// tip, closed by the axis; a flat cell lies in a plane z = constant and may be closed on itself.
// Cells are shared: lists hold std::shared_ptr and copies of a list are deep.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vecmat.h"

// One vertex: position, up to two unit normals (arriving, then leaving at a crease) and the tag
// of the segment that leaves the vertex (-1 unset; below -1 a non-cutting segment). Kept in
// memory only, so it keeps its natural alignment.
struct CellVertex {
  double x = 0, y = 0, z = 0;
  int32_t normalCount = 0;
  TPt3d normal[2] = {};
  int32_t tag = -1;
};

// Cell flag bits: 1 holder part (always split), 4 keep whole.
constexpr int32_t kCellHolder = 1;
constexpr int32_t kCellKeepWhole = 4;
constexpr int32_t kNonCuttingCell = 32767;

struct ProfileCell {
  uint8_t closed = 0;
  uint8_t single = 0;      // drawn as one piece without further splitting
  int32_t shankEnd = -1;   // last vertex of the upper non-cutting part, -1 none
  int32_t tipStart = -1;   // first vertex of the lower non-cutting part, -1 none
  std::vector<CellVertex> points;
  int32_t flags = 0;
  int32_t id = 0;          // kNonCuttingCell: its revolved sweep is drawn but removes no stock

  // Appends (x, 0, z) with no normal; AddNormal then gives the last vertex a normal.
  void Push(double x, double z);
  void AddNormal(const TPt3d& n);
  // True when the closed flat outline turns one way only (within 5e-5).
  bool IsConvex() const;
  // True when the outline may be drawn whole: convex, or made so by cutting away one notch
  // (TrimConcaveNotch). prepare keeps only the tagged run first, for thread inserts.
  bool IsConvex(bool prepare);
};

using CellRef = std::shared_ptr<ProfileCell>;
using CellList = std::vector<CellRef>;

// A scaled transform: a placement matrix carried beside a shift along Z and a scaling of X and
// Y about a centre (for example a shrinkage of the stock in the plane). ScalingMatrixOf turns
// the five values into one matrix; PlacementMatrix is that matrix followed by the placement
// matrix, the matrix of the cell's top face.
struct ScaledTransform {
  trMatrix matrix{};
  double zShift = 0;
  double scaleX = 1, scaleY = 1;
  double centreX = 0, centreY = 0;
};
// A scale closer to 1 than this counts as no scaling of its axis.
constexpr double kAxisScaleTol = 5e-5;
void InitScaledTransform(ScaledTransform& out, const trMatrix& m, double zShift, double scaleX,
                         double scaleY, double centreX = 0, double centreY = 0);
// The same with the identity matrix.
void InitScaledTransformIdentity(ScaledTransform& out, double zShift, double scaleX,
                                 double scaleY, double centreX = 0, double centreY = 0);
// Identity matrix, no shift, both scales 1, centre at the origin.
void ResetScaledTransform(ScaledTransform& out);
// Copies the placement matrix only.
void CopyTransformMatrix(ScaledTransform& target, const ScaledTransform& source);
// Axis 0 is X, 1 is Y; any other axis is refused with std::invalid_argument and changes
// nothing.
void SetAxisScale(ScaledTransform& t, int axis, double scale, double centre);
// Reads the axis's scale and centre (either out may be null); true when the scale differs
// from 1 by more than kAxisScaleTol. Any other axis than 0 or 1 is refused as above.
bool GetAxisScale(const ScaledTransform& t, int axis, double* scale, double* centre);
// The translation by zShift along Z, after the scaling about the centre when either axis is
// scaled. The placement matrix takes no part in it.
trMatrix& ScalingMatrixOf(const ScaledTransform& t, trMatrix& out);
// The placement matrix after ScalingMatrixOf.
trMatrix& PlacementMatrix(const ScaledTransform& p, trMatrix& out);

struct PlacedCell {
  CellRef cell;
  ScaledTransform placement;
};
using PlacedCellList = std::vector<PlacedCell>;

// ---- Boxes, copies and transforms -------------------------------------------------------------
// The box of the cell's points; false and an empty box without points.
bool CellBox(const ProfileCell& cell, CBox3d& box);
// The box of every cell of the list; true when the result is empty (no point anywhere).
bool CellListBox(const CellList& list, CBox3d& box);
// The closed rectangle between the box's maximum corner and corner (x, y) at height z, each
// vertex a crease with the outward normals of its two sides.
CellRef MakeBoxCell(const TPt3d& corner, const CBox3d& box, double z);
// The profile of revolution of a plain cylinder from top down to bottom.
CellRef MakeCylinderCell(double radius, double top, double bottom);
// Positions through TransformPos, normals through TransformNorm; an identity-kind matrix
// changes nothing.
void TransformCell(ProfileCell& cell, const trMatrix& m);
void TransformCells(CellList& list, const trMatrix& m);
// Each placement matrix M becomes m · M.
void TransformPlacements(PlacedCellList& list, const trMatrix& m);
CellList CopyCellList(const CellList& list);
// Every cell runs the other way round from the same first vertex; tags and crease normals stay
// with their segments. Twice restores the cell exactly.
void ReverseCells(CellList& list);

// ---- Tool cells --------------------------------------------------------------------------------
// True for mill tool kinds 3, 4, 5, 14, 15, 16, 18, 19, 20 and 25, and for other mill tools
// whose draft angle lies strictly between -89 and -0.01 degrees: their profile starts from the
// top corner.
bool IsPointedMillTool(int32_t tool);
// The mill tool's half profile (radius at x, height at z) from its top down to its tip. Arcs are
// stepped with chords within tol (part units). A clip length above 0 cuts a tool without a
// top-corner profile off at that height. An empty cell for a number that is no mill tool.
void MakeToolProfileCell(CellRef& out, int32_t tool, double tol, double clipLen);
// The plan outline of a back-bore tool's head in the plane z = flute length - lead: a circle of
// the shank radius with the cutting point reaching the tool radius; empty for other tools.
CellRef MakeBackBoreProfileCell(int32_t tool, double tol);

// ---- Tool frames -------------------------------------------------------------------------------
// A frame of a tool: its kind (frame kind 4 is read as 2) and two selectors.
struct ToolFrameRefRec {
  int32_t kind = 3;
  int32_t a = 0;
  int32_t b = 0;
};
ToolFrameRefRec& ToolFrameRef(ToolFrameRefRec& out, int32_t tool, int32_t kind, int32_t a,
                              int32_t b);
// The matrix from frame `from` to frame `to` of the tool; the identity without a tool.
trMatrix& ToolFrameMatrix(int32_t tool, const ToolFrameRefRec& from, const ToolFrameRefRec& to,
                          trMatrix& out);
// The frame (kind, a, b) relative to frame 3 with its translation cleared.
trMatrix& ToolFrameMatrixRel(int32_t tool, int32_t kind, int32_t a, int32_t b, trMatrix& out);
