#pragma once
// The area a lathe tool profile sweeps along one move in the lathe plane (x axial, y radial):
// the move's silhouette vertices of the profile, the swept ring in the vertex pool, the pieces in
// which it overlaps the stock outline, and SweepOutline, the swept area as an ordered list of
// lazily evaluated entries. The same outline is evaluated first in the lathe plane and then, sector
// by sector, in 3-D through another callback, and can be clipped by straight lines with new,
// tagged entries.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "tools/profiles/profile_cells.h"

class CFeature;

// Edge tags of outline entries: the edge that joins the two end positions of a silhouette vertex
// (16 at the end side, 32 at the start side; also a clip edge along the move) and clip edges at a
// radial limit (64, 128).
constexpr int32_t kTagJoinEnd = 16;
constexpr int32_t kTagJoinStart = 32;
constexpr int32_t kTagRadialLow = 64;
constexpr int32_t kTagRadialHigh = 128;

// The move's normal n = (dy, -dx) / L in out normal and the two profile vertices at which the
// profile turns across it (the last vertex standing in for a missing second); side: whether the
// walk starts on the negative side of n. False for a move shorter than 1e-15, a profile of fewer
// than two vertices, or no usable turn.
bool FindSweepSilhouette(const ProfileCell& profile, const CFeature& move, TPt3d& normal, int32_t pair[2],
                         uint8_t& side);
// The swept ring: the profile from one silhouette vertex to the other at one end of the move and
// the rest at the other, each silhouette vertex at both ends (profile size + 2 vertices). The
// radial offset is subtracted from every y. Its head is the first vertex added.
int32_t BuildSweptRing(const ProfileCell& profile, const CFeature& move, const int32_t pair[2], uint8_t startSide,
                       double radialOffset);
// A ring of the profile's vertices (z 0) in profile order along the prev links.
int32_t ProfileRing(const ProfileCell& profile);
// The ring (min z, 0), (max z, 0), (max z, max x), (min z, max x) of a box, in next order.
int32_t BoxRing(const CBox3d& box);
// The pieces (ring heads, the caller frees them) in which the swept ring overlaps the stock
// ring. No stock ring (-1): true and no piece. False when every swept vertex lies in the stock
// (or on it) or when every overlap found was skipped: the caller then cuts the swept area as it is.
bool StockOverlapPieces(int32_t stockRing, int32_t sweptRing, std::vector<int32_t>& pieces);

// Kept in memory only, so it keeps its natural alignment.
struct OutlineEntry {
  uint8_t evaluated = 0;
  uint8_t kind = 1;  // 1 source entry (evaluated by the callback), 0 interpolated entry
  TPt3d point{};
  int32_t result = 0;
  int32_t tag = 0;      // of the edge that starts at this entry
  int32_t source = 0;   // profile vertex, or the first end of an interpolated entry
  int32_t second = 0;   // the second end of an interpolated entry
  double t = 0;         // from the first end (0) to the second (1)
  uint8_t side = 0;     // source entry: 0 the move's start position, 1 its end
};

// Evaluates a source entry: the point of profile vertex `source` at move side `side`.
using OutlineCallback = int32_t (*)(int32_t source, uint8_t side, TPt3d& out, void* context);

// The context of ProfilePointAtMoveEnd: (x, y - radial offset, z) of the vertex, moved by the
// move's start (side 0) or end (side 1) when a move is given. Returns the vertex index.
struct ProfilePointContext {
  const std::vector<CellVertex>* vertices = nullptr;
  const CFeature* move = nullptr;
  double radialOffset = 0;
};
int32_t ProfilePointAtMoveEnd(int32_t source, uint8_t side, TPt3d& out, void* context);
// The context of RevolvedPointAtSector: revolved point source x 32 + sector, moved by the end
// (side 1) or start (side 0) position when given. Returns source x 32 + sector.
struct RevolvedPointContext {
  const TPt3d* points = nullptr;  // 32 per profile vertex
  const int32_t* sector = nullptr;
  const TPt3d* start = nullptr;
  const TPt3d* end = nullptr;
};
int32_t RevolvedPointAtSector(int32_t source, uint8_t side, TPt3d& out, void* context);

class SweepOutline {
 public:
  std::vector<int32_t> order;          // entry indices in outline order, closing from last to first
  std::vector<OutlineEntry> entries;   // only ever appended: an entry's index never changes
  OutlineCallback callback = nullptr;
  void* context = nullptr;

  void AppendSource(int32_t source, int32_t tag, uint8_t side);
  // A new interpolated entry between the neighbours a and b (b must follow a in the order),
  // tagged `tag` or, for 0, with a's tag. A broken order is reported and left unchanged.
  void InsertBetween(int32_t a, int32_t b, int32_t tag, double t);
  // Removes the cyclic run from a through b; a missing index is reported and nothing changes.
  void DeleteRange(int32_t a, int32_t b);
  // One source entry per ring vertex (prev links from head); with a vertex pair, each silhouette
  // vertex at both move ends, the joining edge tagged 16 (end side) or 32 (start side).
  void FillFromRing(int32_t head, const int32_t* pair, uint8_t side);
  int32_t Evaluate(int32_t entry, TPt3d& point, int32_t& tag);
  void ClearEvaluated();
  // The two places where the outline (mapped by m in the plane, when given) crosses y = 0, by
  // the entries before and after each crossing and its parameter; ordered by x, smaller first
  // (keep false) or larger first (keep true). 2 when two were found, else 0.
  int32_t FindCrossings(bool keep, int32_t prev[2], int32_t next[2], double t[2], const trMatrix* m);
  // Replaces the part between the two crossings by the chord, tagged `tag`.
  void SpliceCrossings(const int32_t prev[2], const int32_t next[2], const double t[2], int32_t tag);
};
