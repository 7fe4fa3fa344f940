#pragma once
// One toolpath feature of a lathe operation cut from its work piece's stock: taken from the
// flow's CS into the work piece's display CS (its lathe plane), skipped while its sweep is out of
// view, and handed to the revolved sweeps of a lathe tool or stepped as stamps of a mill tool.
// Per flow the render keeps the type of the feature last cut; a rapid after a thread only moves
// the tool and starts a new thread pass. Work pieces and flows are given by slot (0-based).
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

class CFeature;
class ProgItr;
struct trOpInfo;

// True when the feature was handled (its type is then the flow's last), false when skipped.
// flowCS is the flow's CS at the feature (0 for none); info the operation's record, whose
// int32 at 113 tells a mill tool reaching towards -X (4) and the thread sweep's cutting-only
// flag (1); a thread sweeps with the record's thread lead and the turning sense of its tool in
// the work piece (a null record has neither: its threads are cut as feeds). A move in machine
// axes (LINE or RAPID XYZABC) is cut as the line or rapid of its positions in the base CS of the
// work piece its axis data names, once the iterator (itr, its flow number itrFlow) reports the
// flow's machine state there; without an iterator, or while the state is not known, it is
// skipped.
bool RenderLatheFeatureCut(const CFeature& feature, const trOpInfo* info, int16_t flowCS, int16_t tool,
                           int32_t wpSlot, int32_t flow, const ProgItr* itr = nullptr, int32_t itrFlow = 0);
// Shows the flow's lathe tool at the start of a motion feature without cutting; false when the
// feature moves nothing or the tool there is out of view. A move in machine axes is placed as
// RenderLatheFeatureCut takes it.
bool PlaceLatheToolAtFeatureStart(const CFeature& feature, int32_t code, int16_t flowCS, int16_t tool,
                                  int32_t wpSlot, int32_t flow, const ProgItr* itr = nullptr,
                                  int32_t itrFlow = 0);
// The box the tool sweeps along a move with box `box` (lathe tools about the spindle, mill
// tools by radius and length) shows in the view of cs; rect (may be null) takes its screen box.
bool LatheMoveBoxInView(const CBox3d& box, int16_t tool, int32_t code, int32_t flow, Rect* rect, int16_t cs);
// The point of the work piece's display CS becomes the flow's tool position, without a cut.
void MoveSlotToolTo(const TPt3d& p, int32_t wpSlot, int32_t flow);
// The same, stamping the tool there when it moved by more than 0.00005 on some axis.
void CutToolAtIfMoved(const TPt3d& p, int32_t wpSlot, int32_t flow);
// A mill tool on a lathe move: stamps stepped by at most its usable length along x and its
// diameter across, less two pixels each; a rapid on the spindle axis stamps its two ends only.
void StepMillToolOnLathe(int32_t type, const TPt3d& start, const TPt3d& end, int16_t tool, int32_t wpSlot,
                         int32_t flow);
// The stock outline ring (head `stock`) less the tool's ring `tool`, both closed rings of the
// vertex pool in the lathe plane, turning either way: each run of the tool's outline through the
// stock replaces the stock's outline between the run's entry and exit, and the stock cut off
// there becomes a ring of `removed` (the caller frees those and the tool's ring). The stock's
// head moves when its vertex is cut off. True when done, also for a stock without a ring
// (stock < 0); false, the stock unchanged, when no vertex of the tool lies clearly outside the
// stock or the stock's head lies on the tool's outline.
bool SubtractFromStockRing(int32_t& stock, int32_t tool, std::vector<int32_t>& removed);
// One run of a tool through the stock: P on the stock edge that starts at vertex g, Q on the one
// that starts at e, `inside` the tool's vertices between them in the order the run goes. The
// stock ring then runs P, on along the stock to Q, and the run back to P; the ring returned runs
// Q, the stock cut off, P, the run. count takes the change in the stock ring's vertex count.
int32_t SpliceRingIntoStock(int32_t& stock, int32_t g, int32_t e, const std::vector<TPt3d>& inside,
                            const TPt3d& P, const TPt3d& Q, int32_t* count);
// The type of the feature the flow last cut (11, nothing, before the first).
int32_t LastLatheFeatureType(int32_t flow);
void ResetLastLatheFeatureTypes();
