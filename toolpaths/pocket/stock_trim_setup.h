#pragma once
// Setting up the stock trimmers of a pocket from its tool and operation record: the trim
// distance, the offset stock region of the 3-D trimmer, the inner and outer offset sets of the
// 2-D trimmer and the open-side set. The trimmers themselves live with the pocket loop graph in
// the path layer; what needs the tool table is done here.
#include <cstdint>
#include <memory>

class CPathRgn;
class G2StockTrimmer;
class G3StockTrimmer;
class trPockShapes;
struct StockTrimSet;
struct trOpInfo;

// The tool's radius at the total cutting depth (depth cuts x depth per cut) less the pass
// overlap of tool and record, not below 0.
double StockTrimDistance(int32_t tool, const trOpInfo& info);

// A 3-D trimmer whose region is the stock region offset by StockTrimDistance; an empty region
// when there is no stock region or it has no shapes.
std::shared_ptr<G3StockTrimmer> MakeG3StockTrimmer(CPathRgn* stock, const trOpInfo& info, int32_t tool);

// A 2-D trimmer: both sets zeroed, then BuildStockTrimSets.
std::shared_ptr<G2StockTrimmer> MakeG2StockTrimmer(trPockShapes& pocket, double a, double b, double c,
                                                   const trOpInfo& info, int32_t d, int32_t tool);
// Fills the trimmer's inner and outer sets from the pocket's shapes when some shape is a stock
// shape: copies of the pocket, offset inwards (inner) and outwards (outer); afterwards every shape
// that is not a stock shape is disabled (kind 0). Nothing when no shape is a stock shape.
void BuildStockTrimSets(G2StockTrimmer& trimmer, trPockShapes& pocket, double a, double b, double c,
                        const trOpInfo& info, int32_t d, int32_t tool);

// The open-side set of a pocket with kind-3 (mixed wall) shapes: a full circle of radius b plus
// the shape's allowance at the start of every run of equally marked features, the shapes re-kinded
// so that the pocket's walls become the set's boundaries, and the set offset outwards.
void BuildOpenSideTrimSet(int32_t tool, trPockShapes& pocket, double b, double c, const trOpInfo& info,
                          StockTrimSet& set, int32_t d, int32_t radius_tool);
