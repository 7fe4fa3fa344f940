#pragma once
// Stock trimmers: a pocket pass copied with a cut state in attribute field 1 of every feature
// (1 in material, 2 in air, 3 the whole pass in air), split where it crosses the stock outline.
// Nothing is deleted. G3StockTrimmer marks a pass against one offset stock region on its own;
// G2StockTrimmer holds two sets of offset stock shapes and its work is done by TrimPassToStock,
// which the writing of pocket loops calls for every finished loop and which also records every
// crossing for the loop reader.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "pathdata/loops/loop_collect.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"

class CTrimmer {
 public:
  virtual ~CTrimmer() = default;
  virtual void trim(CPath& in, CPath& out) = 0;
};

class G3StockTrimmer : public CTrimmer {
 public:
  G3StockTrimmer() = default;
  // The stock region as already offset by the trim distance.
  explicit G3StockTrimmer(const CPathRgn& offset_region) : region(offset_region) {}
  // Appends the whole input to the output with cut states.
  void trim(CPath& in, CPath& out) override;

  CPathRgn region;
};

struct StockTrimSet {
  int32_t reversed = 0;  // the climb/conventional choice, stored inverted
  trPockShapes shapes;
  CPath circles;         // full circles of the open-side set; empty in a trimmer's sets
  double overlap = 0;
};

class G2StockTrimmer : public CTrimmer {
 public:
  G2StockTrimmer() = default;
  // The inner set first, the outer set second; their shapes as already offset.
  G2StockTrimmer(StockTrimSet inner_set, StockTrimSet outer_set)
      : inner(std::move(inner_set)), outer(std::move(outer_set)) {}
  void trim(CPath&, CPath&) override {}  // the work is TrimPassToStock's

  StockTrimSet inner;
  StockTrimSet outer;
};

// The crossing map's value is the per-feature record trShape keeps (trHitInfo): a the inner-set
// shape, b the crossed shape feature, t its length (0 at a vertex of the shape), c the outer-set
// shape of the link (-1 none), feature the link (NOTHING when none), trimmer a shared reference.
using TrimCrossInfo = trHitInfo;

struct StockCrossing {
  int32_t shape = -1;
  LoopHit hit{};
  double param = 0;        // position on the pass feature
  double shape_value = 0;  // length of the crossed shape feature, 0 at a vertex of the shape
};

// The hits of the pass with shape i of the region (tangent touches removed; an odd count empties
// the list); start_flag as IntersectLoops gives it.
void FindShapeCrossings(CLoopReader& pass, CPathRgn& region, int32_t shape,
                        std::vector<LoopHit>& out, uint8_t& start_flag);
void FindTrimShapeCrossings(CLoopReader& pass, trShape& shape, CPath& set_path, int32_t reversed,
                            std::vector<LoopHit>& out, uint8_t& start_flag);
bool IsPathOutsideRgn(CPath& path, CPathRgn& region);
bool IsPassInAir(CPath& pass, StockTrimSet& set, int32_t group);
void WritePiece(CPath& source, CPathPos from, int from_code, CPathPos to, int to_code, int state,
                CPath& dest);
bool FindApproachLink(const StockCrossing& crossing, StockTrimSet& inner, StockTrimSet& outer,
                      CFeature& link, int32_t& outer_index);
// Shape k of the set belongs to group g of the pocket.
bool InShapeGroup(const trShapeList& shapes, int32_t k, int32_t g);
bool HasOnlyIslandChildren(const trShape& shape, const trShapeList& shapes);

// Marks the pass into out and fills the map. A trimmer that is not a G2StockTrimmer leaves out
// unchanged and returns false.
bool TrimPassToStock(CPath& pass, CPath& out, std::map<int32_t, TrimCrossInfo>& map,
                     const std::shared_ptr<CTrimmer>& trimmer, int32_t pass_shape,
                     const trShapeList& pocket_shapes, int16_t mode, bool& any_pending);
