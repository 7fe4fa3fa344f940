#pragma once
// The spun outline of a solid: the profile it sweeps when spun about an axis, as a lathe sees
// it. The modeller gives it as a list of neutral edges with chain numbers; here each chain
// becomes a closed loop of toolpath elements (neighbours joined, gaps bridged by lines) and
// each loop one shape of a path region, in the target CS and part units.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class CPathRgn;
class CUiEdge;

// A spin axis: a point and a direction, part units, in the target CS.
struct SpinAxis {
  TPt3d P;
  TPt3d V{1, 0, 0};
};

// The modeller's algorithm for the outline, 0 to 5 (0 at start); other values are ignored.
int GetSpunOutlineAlgorithm();
void SetSpunOutlineAlgorithm(int value);

// False when the modeller gives no outline (the region is then reset and empty).
bool SpunOutlineRegion(int32_t solid, CPathRgn& region, int16_t targetCS, const SpinAxis& axis,
                       const PathBufParams& options);
// About X through the origin of the work piece's fourth machine CS, which is also the target.
bool SpunOutlineForWP(int32_t solid, CPathRgn& region, int32_t workpiece, const PathBufParams& options);
// The edges of a list (linked through next) as loops of the region, one per chain number.
void EdgeListToRegion(const CUiEdge* first, CPathRgn& region, int16_t solidCS, int16_t targetCS,
                      const PathBufParams& options);

// Builds the loops of one conversion.
class OutlineChainWriter {
 public:
  OutlineChainWriter(CPathRgn& region, const PathBufParams& options);
  ~OutlineChainWriter();
  OutlineChainWriter(const OutlineChainWriter&) = delete;
  OutlineChainWriter& operator=(const OutlineChainWriter&) = delete;

  // b is joined to the element before it and becomes the pending one (b is left NOTHING).
  void AddFeature(CFeature& b);
  // Closes the chain into a loop and adds it to the region when its direction can be told.
  void FinishChain();
  // A line from the path's last point to q unless they coincide.
  void CloseGapTo(const TPt3d& q);
  CPath& path() { return path_; }

 private:
  CPathRgn* region_;
  CPath path_;
  CFeature pending_;
  const PathBufParams* options_;
};

// The join of a to b (b following a): true when both were trimmed to a meeting point. b (or,
// for the first element of the path, a) may be reversed to run on from the other.
bool JoinFeatures(CFeature& a, CFeature& b, CPath& path);
