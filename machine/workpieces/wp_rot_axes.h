#pragma once
// Work-piece rotary axes that the user edits on a generic machine, and the pair of opposed work
// pieces (main and sub spindle) with the work pieces that follow the sub spindle.
//
// On a generic machine the definition is completed inside the part: work piece 1's rotary-axis
// block of the work-piece table is written back into the definition (its rotary axis nodes are
// re-created, flow 1's axis sets and park locations follow). Other work pieces only keep their
// block in the table. The queries of the blocks are in wp_table.h.
#include "platform/vecmat.h"

#include <cstdint>
#include <string>
#include <vector>

class MTKString;
struct WPRotAxes;

// ---- Matching definition nodes -----------------------------------------------------------------

struct MatchCriteria {
  virtual ~MatchCriteria() = default;
  virtual bool match(int node) const = 0;
};

// An axis node of one type (0 linear, 1 rotary) and index (0 to 2).
struct AxisMatch : MatchCriteria {
  AxisMatch(int32_t type, int32_t index) : axisType(type), axisIndex(index) {}
  bool match(int node) const override;
  // From the node named start up through its parents: the first match in found and the node
  // visited just before it in below (-1 when start itself matches). Without a match found is
  // -1, below the last node visited (-1 when start names no node) and the answer false. A
  // parent cycle ends the walk.
  bool find(const MTKString& start, int& found, int& below) const;

  int32_t axisType;
  int32_t axisIndex;
};

// The generated name of an axis node: 'X', 'Y', 'Z' (linear) or 'A', 'B', 'C' (rotary) for
// index 0 to 2, then the component id, plus 100 for a work piece: "A101" is the rotary axis
// about X of work piece 1. Empty for a type or index out of range.
std::string MakeAxisName(int32_t axisType, int32_t axisIndex, int32_t compType, int32_t compId);

// ---- Setting the blocks ------------------------------------------------------------------------

// On a generic machine, completes the frame of work piece n's three axis directions.
bool CompleteWPRotAxes(int32_t n);
// Each is false without effect when its condition fails (generic machine, or rotary limits
// enabled for the limits; n exists; i from 0 to 2). A change of work piece 1 is applied to the
// definition at once.
bool SetWPRotAxisDir(int32_t n, int i, const TPt3d& direction);
bool SetWPRotAxisPos(int32_t n, int i, const TPt3d& point);  // point without the part offset
bool SetWPRotAxisLimits(int32_t n, int i, const bool* limited, const double* limits);
// The new chain is the leading entries of (first, second, third) from 0 to 2.
bool SetWPRotAxes(int32_t n, int32_t first, int32_t second, int32_t third, bool keepCount);
// Makes list (count entries) the chain of block; each chain position hands its limits on to the
// same position of the new chain, points and directions stay. Refused (false, block unchanged)
// for a repeated or out-of-range entry, and with keepCount for a count other than the current
// chain length or above 2. Work piece 1's block of the table is then applied to the definition.
bool ReorderWPRotAxes(WPRotAxes& block, int count, const int32_t* list, bool keepCount);

// ---- Work piece 1 of a generic machine ---------------------------------------------------------

// Generic, not a lathe part, and above work piece 1 only rotary axes, then linear axes, each
// index 0 to 2 at most once per kind, up to the top of the tree.
bool CheckGenericWPChain();
// Rebuilds work piece 1's rotary axes from block (when given), then flow 1's axis sets and park
// locations. False when the chain does not qualify.
bool ApplyWPRotAxes(const WPRotAxes* block);
// Replaces the rotary axes above work piece 1 by the first two entries of block's chain (the
// head directly above the work piece). Other nodes that hung under a removed axis move to its
// parent. The tables are re-pointed at the moved nodes.
void RebuildWPRotAxes(const WPRotAxes& block);
// Flow 1's axis sets: the axes above work piece 1, then those above turret group 1.
void RefreshFlowAxisSets();
// Flow 1's park locations lose their rotary axes and those whose node is gone; a location that
// parked an axis at rotary home (type 5) parks every rotary axis above work piece 1 there again.
void RefreshParkLocs();
// End of every work-piece table build: the part's (or the remembered, or an old part's 'Nohd')
// rotary axes of work piece 1 are written into a generic machine's definition.
void LoadGenericWPRotAxes();

// ---- Opposed and dependent work pieces ---------------------------------------------------------

// Whether the Z axes of the two work pieces' base coordinate systems are parallel; reversed
// says whether they point against each other, coaxial whether b's origin lies on a's Z axis
// (within the global tolerance). False when either does not exist.
bool CompareWPFrames(int32_t a, int32_t b, bool* reversed, bool* coaxial);
bool WPsReversed(int32_t a, int32_t b);
// The first pair facing each other on one line; main is the one whose Z runs with work piece
// 1's. The outputs may be null.
bool FindOpposedWPPair(int32_t* main, int32_t* sub);
// Sub first, then every other work piece (not main) whose Z runs with sub's, in number order;
// empty without a pair.
void CollectDependentWPs(std::vector<int32_t>& list);
void ResetDependentWPFrames();
void SetDependentWPsDisplayFrame(bool flag);
// The distance between main's and sub's stock faces along sub's Z; 0 without a pair.
double GetDependentWPDistance();
// Moves the dependent work pieces' display frames along their Z so that the distance becomes
// distance; nothing (and no notification) when it already is, within the global tolerance.
void SetDependentWPDistance(double distance);
bool IsOpposedWP(int32_t n);
bool OpposedWPHasDisplayFrame();
