#pragma once
// The passes of one depth level limited to where stock is left: a stock-top path (the engine's
// cuts along the same lines over the stock, lowered by the geometric tolerance) is walked run by
// run; for every run the pass on the same line is found and only its stretches under the run are
// kept, each linked to what was written before. Without a stock-top path a level's passes go out
// whole after one link from the previous level.
//
// The trim works in the vertical plane of the pass: X along the pass, Y the height. A pass point
// is under the stock when the stock-top profile lies above it at the same X; the kept stretches
// end exactly where the two profiles cross, or where the stock run ends.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class SurfaceModel;
class TessellationSet;
struct SurfaceParams;
struct VSPathSet;
struct trOpInfo;

// The stock-top cuts: the engine run over the stock faces of the model along the offset lines,
// with a ball of the stock tolerance where the box rules ask for it, written plain into
// stockTop. 0 or the engine's code.
int32_t ComputeStockTopCuts(VSPathSet* cutSet, const std::vector<double>& offsets, CPath& stockTop,
                            const trOpInfo& info, int32_t tool);

// One level's passes into out. stockTop null: the passes whole after one link. 0, -5256 when the
// user stops, or a link error (what was written stays).
int32_t LinkPasses(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool, double levelZ);

// The next run of the stock top above level z from feature s (s advanced past the run).
void ExtractStockRun(int32_t& s, CPath& stockTop, CPath& piece, double z);
// The pass (features up to the next link start) that lies on ref's line, searched from p to the
// end and then from the start; p becomes the index after it (0 at the end). True when found.
bool FindPassFrom(CPath& passes, int32_t& p, const CFeature& ref, CPath& pass);
// The next motion feature from p on, link regions passed over; -1 when none.
int32_t FindNextPass(CPath& passes, int32_t p);
// Features from p until the end or a link start (35, 48) appended to pass; the index after them.
int32_t CopyPassBody(CPath& passes, int32_t p, CPath& pass);
// The first motion feature not parallel to Z; false when none.
bool FirstNonVerticalMotion(CPath& path, CFeature& out);
// b lies on a's XY line.
bool SameLine(const CFeature& a, const CFeature& b);

// The stretches of the pass under the stock run into out, linked (LinkAcross when fullLinkFirst,
// which is cleared once something was written; LinkMove otherwise). 0 or a link error.
int32_t TrimPassToStock(CPath& pass, CPath& stockRun, CPath& out, const trOpInfo& info, int32_t tool,
                        bool& fullLinkFirst);
