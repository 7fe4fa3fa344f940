#pragma once
// The best tool in use for every wanted step of a hole: a predicate per step decides whether a
// tool can do the step, a comparator which of two fitting tools is better, and the choice goes
// into the hole's step tools. Steps without a tool are reported (the missing-tool report of the
// wizard) and the tools found are selected in the tool list.
#include <cstdint>

class CWizHole;

// Every step tool set to -1, then the matchers of the wanted steps run; the number of matchers
// that found nothing.
int32_t MatchStepTools(CWizHole& hole);
// The same for the current hole; 0 when there is none.
int32_t MatchCurrentHoleTools();

// The spot mode: W1 = step 1 wanted, alt = step 3 wanted, a bore kind or no chamfer;
// W1 ? (alt ? 2 : 3) : (alt ? 0 : 1).
int32_t SpotMode(CWizHole& hole);

// First-fit scans used by the bore kinds' default steps: some tool in use passes the boring
// predicate (steps 10, 13 to 17 and the countersink 11) or the milling predicate (8, 9, 12).
bool BoreStepHasTool(CWizHole& hole, int32_t step);
bool MillStepHasTool(CWizHole& hole, int32_t step);

// The tool of the most recent existing operation; -1 when there is none.
int32_t LastOperationTool();
// Larger material code wins; equal codes: the candidate only when it is LastOperationTool.
int32_t ToolTieBreak(int32_t candidate, int32_t best);

// The actions palette's tool list shown and the step tools selected in it, in step order.
void SelectStepToolsInList(CWizHole& hole);
