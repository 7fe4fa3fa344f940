#pragma once
// The rebuild of dependent solids. When a solid is edited, the solids made from it still hold
// bodies computed from its old body; the Rebuild command makes them again: for each selected
// solid it builds the solid's history tree, walks it from the deepest rows up and replays every
// operation whose operands changed since it last ran, with the parameters and input lists the
// history stored. Each replay runs the operation's own code inside an edit of the solid, so the
// result goes into the solid that exists (it keeps its number, name and record).
//
// Also the small accessors of the history: the pass counter, operand use counts, revisions.
#include <cstdint>
#include <vector>

class HistoryTree;

// useCount + 1 or - 1; a solid number of -1 is ignored.
void AddUse(int32_t solid);
void DropUse(int32_t solid);
// The solid's revision; -1 for a number below 1 (or outside the table).
int32_t SolidRevision(int32_t solid);

// The number of the current or last rebuild pass; it only grows during a run.
int32_t GetRebuildPass();
bool IsRebuilding();
// At part open: the pass becomes the largest of itself and the stamps of the part's solids.
void RestoreRebuildPass();
// The program's start state (pass 0, not rebuilding).
void ResetRebuildState();
// A run's start (rebuilding, the pass one higher) and end.
void BeginRebuildPass();
void EndRebuildPass();

// Whether the solid's operands changed since it was made; stamps the solid with the pass, so a
// solid met twice in one pass is replayed once.
bool NeedsRebuild(int32_t solid);
// The rebuild tree's check: an orphaned solid (text 23 of the solid messages), a round or
// chamfer without recorded edges (21) or a cycle of operand links (22) stops the tree with that
// alert: false. True when no row stops it.
bool CheckRebuildTree();
HistoryTree& RebuildTree();

// The Rebuild command over the solids of the face-and-edge selection. A replay that commits
// nothing is not counted as done: the solid keeps its revisions (so the next Rebuild tries it
// again), its edit is closed and, at the end, one alert names every such solid. The selection
// is emptied at the end; a stop by the user leaves it as it was chosen, and what was remade
// before the stop stays remade.
void RebuildSelectedSolids();
// The solids whose replay failed in the last run, in walk order.
const std::vector<int32_t>& LastRebuildFailures();

// The menu command: asks first (text 13 of string list 25), then rebuilds.
void RebuildSolidsCommand();

// Texts of the solid messages (string list 56) that the rebuild shows.
enum : int16_t {
  kRebuildNoEdgesText = 21,
  kRebuildCycleText = 22,
  kRebuildOrphanText = 23,
  kRebuildFailedText = 39,
};
