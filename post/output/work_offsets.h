#pragma once
// Work fixture offsets (WFOs): the numbered work offsets of the NC control that a posting run
// hands out, one per machine work piece and, where the post definition asks for it, one per
// operation whose placement differs from its work piece's. The tables are rebuilt at the start
// of every run and then only read; the shift operations fill the axis shift store
// (AxisWFOShifts) that the axis output adds to every value it writes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

struct AxisStateRecord;
struct CPostAxisOutputInfo;

struct WFO {
  int32_t cs = -1;                              // the part coordinate system of the WFO
  std::map<std::string, double> offsets;        // linear axis -> CS origin seen from the part node
  std::map<std::string, double> stationOffsets;  // the same from the reference node the post picks
  std::map<std::string, double> angles;         // rotary axis -> angle (only with wfoUse 2)
  int32_t index = -1;                           // 0-based number in the run; -1 not accepted
  bool isWorkpieceWFO = false;
};
using WFOPtr = std::shared_ptr<WFO>;

// What the build reads of the part, the machine and the run. Every member starts out reading
// the real services; a test replaces the ones it needs.
struct WFOBuildSources {
  std::function<int32_t()> workPieceCount;            // the machine's work pieces
  std::function<int32_t(int32_t wp)> workPieceCS;     // the part CS matching work piece wp's CS
  std::function<int32_t()> flowCount;
  // Every operation instance the post walks in a flow, in posting order.
  std::function<std::vector<OpInstID>(int32_t flow)> flowInstances;
  std::function<int32_t(const OpInstID& op)> opWorkPiece;  // the post record's, 1 when not positive
  std::function<int32_t(const OpInstID& op)> opCS;
  std::function<bool(const OpInstID& op)> opNeedsOwnWFO;
  // The operation's candidate WFO (cs, offsets, angles; index -1).
  std::function<WFOPtr(const OpInstID& op, bool withAngles)> buildOpWFO;
};
WFOBuildSources DefaultWFOBuildSources();
void SetWFOBuildSources(const WFOBuildSources& sources);  // empty members take the defaults
void ResetWFOBuildSources();

// Rebuilds every table for the run: work-piece WFOs first, then the operations' own ones.
// Empties the axis shift store, since offsets of an earlier run must not shift this one.
void BuildWFOs();
// Empties the tables (the run's end and tests).
void ClearWFOTables();

// The number of WFOs the post definition's ranges offer, cached until the next build. A range
// whose last number lies below its first offers none (logged once per run).
int32_t GetAvailableWFOCount();
// The code text of WFO index n: the range holding it, with its number when the code carries
// one; empty beyond the last range.
std::string WFOCodeText(int32_t index);

// Lookups; a missing WFO raises "Unable to locate WFO for requested Op" / "... WP".
WFOPtr GetOpWFO(const OpInstID& op);
WFOPtr GetWPWFO(int32_t workPiece);
int32_t GetOpWFOIndex(const OpInstID& op);
int32_t GetWPWFOIndex(const OpInstID& op);
std::string GetOpWFOCode(const OpInstID& op);
std::string GetWPWFOCode(const OpInstID& op);
bool HasOpSpecificWFOs();
// The accepted WFOs in index order.
const std::vector<WFOPtr>& WFOList();

// The axis shift store.
void ApplyOpWFOShifts(const OpInstID& op);
void ClearWFOShifts(const OpInstID& op);
double WFOShiftOf(const CPostAxisOutputInfo& output);
// The operation's offsets as NC words; with wfoUse 2 its rotary words go into the current line.
std::string GetWFOShiftText(const OpInstID& op);
bool NoExtendedWFOModes();

// The stepper state record an operation's own frames are measured in: the state of its context
// step taken for the operation and its work piece. That state is where the machine arrives at
// the operation, which is still the step of the operation before.
AxisStateRecord OpContextRecord(const OpInstID& op);

// CS offsets of posts without the extended WFO modes.
TPt3d GetCSOffsetVector(const OpInstID& op);
double GetCSOffsetComponent(const OpInstID& op, int32_t component);
void ResetCSOffsetShifts(const OpInstID& op);

// Whether two WFOs are the same for the post's settings (candidate seen in coordinate system cs).
bool WFOMatches(const WFO& existing, const WFO& candidate, int32_t cs);
