#pragma once
// Level-1 rings against the stock: where a ring leaves the material at a sharp crossing, the run
// that follows the stock edge is marked as material, and rings that begin and end in material are
// turned so that their loop starts where a run in material begins.
#include <cstdint>
#include <memory>

class CTrimmer;
class trPockShapes;
struct StockTrimSet;
struct trLevShapes;

// For each level-1 region of range that reaches the air, with a stock trimmer of two sets. A ring
// entirely in material loses its stock hits and ends the routine.
void AlignRingsToStock(trPockShapes& set, const trLevShapes& range, const std::shared_ptr<CTrimmer>& trimmer);
// At every sharp crossing (more than 95 degrees between the stock edge and the ring) of region r,
// the run of the ring along the stock edge is marked. An odd number of hits marks nothing.
void AddCrossingMarks(trPockShapes& set, int32_t r, StockTrimSet& stock, StockTrimSet& second);
