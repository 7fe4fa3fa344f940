#pragma once
// The chain route of the contour generator: contour operations made from the 2-D chains
// selected for a contour process. One chain makes one operation per XY pass (offset to its side
// by the cutter radius and the allowance, or along a wall profile); two or more chains are cut on
// the chain, one operation each or all in one. A chain holding marked features is cut into its
// unmarked runs first.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CPath;
class CLoopReader;
struct trOpInfo;
struct trShapeRec;

// One unmarked run of a chain: its indices in the run path and in the source chain.
struct ChainRun {
  int32_t runFirst, runLast;
  int32_t srcFirst, srcLast;
};
using ChainRunTable = std::vector<ChainRun>;

// Copies every maximal run of unmarked features of chain into out and records it.
void CollectUnmarkedRuns(CPath& chain, CPath& out, ChainRunTable& runs);
// 1 when chain was cut into runs; 0 when it holds no marked feature, the marked feature has no
// valid index, or the only marked feature is the last with nothing after it.
int32_t SplitChainAtMarks(CPath& chain, CPath& out, ChainRunTable& runs);

// The chain's first and last evaluable features meet within the tolerance, and either come from
// the same entity or meet tangentially (unit tangents' cross product at most 2.6e-7, same way).
bool IsSmoothlyClosed(CLoopReader& reader);
bool IsSmoothlyClosed(CPath& path);
// Drops leading and trailing features whose mark value (the state after the flag byte) is 2.
void TrimUnmarkedEnds(CPath& path);
// The path through the shape offsetter at distance 0 and a merging path buffer, into out.
void RewriteThroughShapeWriter(CPath& path, CPath& out);

// The tilt of the operation's tool axis seen in the chain's plane: two directions -t and +t
// (turned by the tool's draft angle) and, when the tool has a radius at its tip, the width
// vector across t of twice that radius.
struct TiltVectors {
  TPt3d minus, plus;
  TPt3d width;
  bool hasWidth = false;
};
TiltVectors ComputeTiltVectors(int32_t tool);
// Alert: item 35 of list 911, the operation number, item 39.
void ReportTiltedToolError(int16_t op);

// One contour operation from one chain for the pass copy stored in process p. selected: the one
// selected shape's record when exactly one is selected (it decides whether a whole chain is
// closed). Returns the operation number, 0 when none could be made.
int16_t BuildChainContourOp(int16_t p, CPath& chain, int32_t side, bool solidBound,
                            bool drawAtOnce, bool splitRun, const trShapeRec* selected = nullptr);
// Several chains cut on the chain: one operation per chain (the record's byte set) or one for
// all, level by level. The numbers of the operations made are appended to out.
void BuildMultiChainContourOps(int16_t p, bool solidBound, bool drawAtOnce,
                               std::vector<int16_t>& out);
// The chain route for process p: fills slots (emptied first) with the data slots of the
// operations made.
void CreateChainContourOps(int16_t p, std::vector<int16_t>& slots);

// Services of neighbouring subsystems the route calls (see the placeholders list).
// The operation's moves driven over the solids' faces (the record ends with one depth cut).
int16_t CheckContourFaces(trOpInfo& info, int16_t op, int32_t tool);
int16_t CheckOpPaths(const std::vector<int16_t>& ops);
void DrawPathImmediately(CPath& path, int16_t cs);
void OrientByRecord(const trOpInfo& info, int32_t side, CPath& path);
void SideCutConvert(const TiltVectors& tilt, bool withWidth, int32_t side, CPath& path);
void ApplyRotaryStep(trOpInfo& info, const TPt3d& start);
bool IsContourProfileDefined(const trOpInfo& info);
