#pragma once
// Region containers: a set of regions, one per height, whose loops all live in one stored path.
// The list of regions and their loops is kept with that path as its region table (block -3):
// region records in container order, each a 72-byte header and 68 bytes a shape, little-endian.
// Only z, direction, the shape count and each shape's closed, outer, first and last are read
// back; boxes are written as the empty box and recomputed on demand.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"

inline constexpr int32_t kRgnHeaderSize = 72;
inline constexpr int32_t kRgnShapeRecSize = 68;

// Two heights within 0.02 x tolerance are one level; regions run from the highest z down.
bool RgnZGreater(const CPathRgn& a, const CPathRgn& b);

struct CRgnContainer {
  uint8_t writable = 0;
  CPath path;
  std::vector<std::unique_ptr<CPathRgn>> regions;  // ordered by RgnZGreater

  CRgnContainer() = default;
  CRgnContainer(const CRgnContainer&) = delete;
  CRgnContainer& operator=(const CRgnContainer&) = delete;
  ~CRgnContainer();

  // The region at z's level, or null.
  CPathRgn* find_level(double z);
  // The first level strictly below z's level, or null.
  CPathRgn* level_below(double z);
  // The region at the level of z, created (attached to the path) when new.
  CPathRgn* insert(int32_t direction, double z, bool* created);
  // The region of that direction at the level of z, created when new: a container that keys its
  // regions by (direction, height) holds them in ascending direction, then from the highest z
  // down, so a container of one direction keeps the order insert gives. The stored table keeps
  // one region a level: read back, two directions at one level are one region (the first's).
  CPathRgn* insert_keyed(int32_t direction, double z, bool* created);
};

// One region record of the table as read.
struct RgnTableShape {
  int32_t closed, outer, first, last;
};
struct RgnTableRecord {
  double z;
  int32_t direction;
  std::vector<RgnTableShape> shapes;
};
std::vector<uint8_t> EncodeRegionTable(const CRgnContainer& c);
// The table of regions given as records (a region stored alone is one record).
std::vector<uint8_t> EncodeRegionTable(const std::vector<RgnTableRecord>& records);
// False (records emptied) when the block is cut short or a count is negative.
bool DecodeRegionTable(const uint8_t* data, size_t len, std::vector<RgnTableRecord>& records);

// mode 1 creates (an existing stored path of that key is deleted first), mode 0 reads.
// flag: the path is temporary (discarded on release).
void OpenRgnPath(CRgnContainer** container, int32_t kind, int16_t index, int mode, bool flag);
// Writes the table back when writable, then destroys the container; *container becomes null.
void CloseRgnPath(CRgnContainer** container);

// The level's region (the end: null when the region had no shapes).
CPathRgn* RgnContainerAdd(CRgnContainer* c, CPathRgn& region);
// The same keyed by direction and height: the region with the region's direction at its level
// (created on the container's path when absent) receives a copy of its shapes; null, nothing
// added, when the region has no shapes.
CPathRgn* RgnContainerAddKeyed(CRgnContainer* c, CPathRgn& region);
void RgnContainerClear(CRgnContainer* c);
void RgnContainerCopy(CRgnContainer** target, CRgnContainer* source);
void RgnContainerAssign(CRgnContainer** target, CRgnContainer* source);
bool RgnContainerSwap(CRgnContainer** a, CRgnContainer** b);
// Walks the levels of both sets (each ordered by Z) together: a level farther than tolerance
// from every level of the other set is added as it is, levels within it are joined. Nothing
// happens for an empty source or when the source is the target.
void RgnContainerMerge(CRgnContainer** target, CRgnContainer* source, double tolerance);
int32_t RgnContainerCount(const CRgnContainer* c);
bool RgnContainerIsEmpty(const CRgnContainer* c);
bool RgnContainerNoPath(const CRgnContainer* c);
void RgnContainerNumberShapes(CRgnContainer* c);
void RgnContainerClearTags(CRgnContainer* c);
void RgnContainerTransform(CRgnContainer* c, const trMatrix& mat);
