#pragma once
// What follows a construction that left the user a pick among several results: the remaining
// stages of the row being solved, run one per pick (or per tool that had a single result while the
// sheet drove it), and the chamfer and fillet rows, built last from the corner point their two
// neighbours share.
#include "geometry/georef.h"

#include <cstdint>

// How many stages of a multi-stage row have run since the last pick (0 to 3).
int16_t GetPickStage();
void SetPickStage(int16_t stage);
// The row's own arc as the first stage of an arc row with a fillet to come found it (none until
// that stage ran; setting the stage to 0 forgets it): the later stages push circles over it.
GeoRef GetStageOwnArc();
// The closing row's first entity is a circle: the next continuation recomputes row 0's side.
void SetSectModePending(bool on);
bool IsSectModePending();
// Cleared at the start of every row; set at the end of every continuation.
void SetPickResumed(bool on);
bool IsPickResumed();

// The next stage of the row before the current one (the current row itself when it closes the
// shape), after a pick or a tool that found one result.
void SpreadNextSolution();

// Builds every corner row not yet built from start (included) in shape order, up to stop (not
// visited), once round or to the end of the sheet; a row that fails stops the walk after it. The
// last row reached, negative at the end of the sheet.
int16_t SpreadBuildCornerRows(int16_t start, int16_t stop);
// A chamfer (cell 4) or fillet (cell 3) at the end point the row's neighbours share; status gets
// the tool's result, and a failure names the row as the one its message belongs to. True when an
// entity was made: the row is then clean, built, labelled, and its corner point gone.
bool SpreadBuildCornerRow(int16_t row, int16_t& status);

// The continuation as the target of the constructions' pick.
void InstallSpreadPickContinuation();
