#pragma once
// Profile cells read and written as paths and loops: CPlineReader presents a profile of
// revolution as the closed loop its surface of revolution is cut from (top cap from the axis,
// the profile, bottom cap back to the axis), so that any reader consumer (loop tests, loop
// intersections) can work on a tool's outline; the other calls copy cells into paths, vertex
// loops and part geometry, and cut a piece out of a profile.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "tools/profiles/profile_cells.h"

class CFeature;
class CPath;
class PathBuffer;
struct PolyVertex;
// A vertex loop of the loop code (pathdata/convex/convex_split.h).
using PlineLoop = std::vector<PolyVertex>;

// A profile of n vertices reads as n + 1 lines, indices 0 to n: index 0 the top cap (0, z0) to
// (x0, z0), index i the segment from vertex i - 1 to vertex i, index n the bottom cap back to
// the axis. Every point is written (x, z, 0): the profile's height is the line's y. The reader
// refers to the cell; the cell must outlive it.
class CPlineReader : public CRandomReader {
 public:
  explicit CPlineReader(const ProfileCell& cell);
  CPlineReader(const CPlineReader& other) = default;
  CPlineReader& operator=(const CPlineReader&) = delete;
  ~CPlineReader() override = default;

  void reset() override;
  bool at_end() override { return at_end_; }
  void next() override;
  // Leaves f untouched on a profile without vertices.
  CFeature& current(CFeature& f) override;
  int32_t index() override { return index_; }
  bool random() override { return true; }
  CLoopReader* clone() override;
  bool seek(int32_t i) override;
  int32_t first() override { return 0; }
  int32_t last() override { return Count(); }
  void prev() override;

 private:
  int32_t Count() const { return int32_t(cell_->points.size()); }

  const ProfileCell* cell_;
  int32_t index_ = 0;
  bool at_end_ = false;
};

// One LINE per pair of consecutive vertices, and from the last back to the first when the cell
// is closed; nothing for fewer than two vertices. A line leaving a vertex tagged below -1 has
// move class 1 (non-cutting), others 0.
void PlineToPath(const ProfileCell& cell, CPath& path);
// Appends the vertices in order to the loop: position, tag, and the normals (kind 2 with both
// for a crease, kind 1 with the first otherwise).
void PlineToLoop(const ProfileCell& cell, PlineLoop& loop);
// A closed, single-piece cell of the loop's vertices with the display flags of model (or 0).
CellRef PlineFromLoop(const PlineLoop& loop, const ProfileCell* model);
// The two-vertex cylinder of a lathe utility tool: radius half its size, from its length down
// to 0, both indices 0; radius and length 0 when the number holds no utility tool.
CellRef MakeUtilToolPline(int32_t tool);
// The feature becomes a line from its end to point and goes into the buffer.
void AppendLineTo(const TPt3d& point, CFeature& feature, PathBuffer& buffer);
// Each loop as a closed chain of lines (from its last vertex to its first, then on) made into
// part geometry of the current workgroup, ends joined within 2e-4 unit tolerances.
void LoopsToGeometry(const std::vector<PlineLoop>& loops);
// The piece of a profile from vertex first to vertex last (both included), open and single.
// A piece that does not start at the top gets an Up cap at its first vertex and one that does
// not end at the tip a Down cap at its last, each end moved outward along its segment by half a
// screen pixel (pixel: part units of one pixel; no move for a piece of one vertex). Null for
// indices outside the profile or in the wrong order.
CellRef SubPline(const ProfileCell& cell, int32_t first, int32_t last, double pixel);

// ---- Facing of a profile's surface of revolution --------------------------------------------
// Walks the segments of the closed profile (top cap, the profile, bottom cap, as CPlineReader
// reads them) and appends to list every vertex k where the facing towards the profile-plane
// vector (px, pz) (radial, axial) flips between the segment ending at k and the one starting
// there: with wantFacing, flips from turned away to facing; without, the other way. A segment
// faces when px (Pz - Qz) + pz (Qx - Px) > 0; a zero value keeps the previous segment's facing.
// Unsorted, an index already listed is not added again; sorted, it is inserted in ascending
// order. A vector shorter than 1e-15 adds nothing.
void FindFacingFlips(const ProfileCell& cell, double px, double pz, bool wantFacing, bool sorted,
                     std::vector<int32_t>& list);
