#pragma once
// The posting iteration data: before a posting run writes any NC code the whole program is
// replayed once, and what the post needs to know about each operation instance (spindle state
// at its start, when cutting begins and at its end; its times; where its flow stood at its
// sync positions and its operation switch; state changes in its lead-in) is collected into
// process-wide tables, with the run's errors, sync release order and per-flow events.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "machine/progitr/prog_itr.h"

struct WPSpinState {
  int32_t SpinMode = 0;
  uint8_t Spinning = 0;
  int32_t DirCW = 1;
  uint8_t NotFixed = 0;
  double RPM = 0;
  int32_t SpinKind = -1;
};

// The machine as the replay found it at an operation's start.
struct PostOpStartState {
  int32_t workpiece = 1;
  MachTree::NamedAxisVals axisValues;
  InterpSetInfo interp;
};

struct PostOpState {
  WPSpinState StartSpin, CutSpin, EndSpin;
  PostOpStartState Start;
  uint8_t HasStart = 0;
  double StartTime = 0, EndTime = 0;
  FlowPos FirstSyncPos, LastSyncPos, OpSwitchPos;
  uint8_t LeadInTGEvent = 0, LeadInToolEvent = 0;
  OpInst Inst;
  uint8_t AttrFeat = 0;
};

// Builds the tables; true when the replay reached the end, false when the user stopped it
// (the tables are then empty).
bool InitPostItrData();
void ClearPostItrData();

const std::vector<std::shared_ptr<CErr>>& GetPostProgItrErrors();
bool DidPostPIHaveHeadRots();
double GetPostTotalTime();
void GetPostFlowEvents(int32_t flow, FlowEventMap& out);
bool GetPostOpSpin(const OpInstID& inst, int32_t which, bool* spinning, bool* dirCW, double* rpm, int32_t* spinKind);
bool GetPostOpTimes(const OpInstID& inst, double* start, double* end);
bool GetPostFirstSyncPos(const OpInstID& inst, FlowPos& out);
bool GetPostLastSyncPos(const OpInstID& inst, FlowPos& out);
bool GetPostOpSwitchPos(const OpInstID& inst, FlowPos& out);
// Where the flow stood at an operation's "Approach Start" marker (the approach leading into it),
// at its operation switch, and at the "Retract End" marker of the retract from it; true when
// recorded with a positive flow number.
// The machine at the operation's start: its "Op Start" marker, or its first step without one.
bool GetOpStartState(const OpInstID& inst, PostOpStartState& out);
bool ProgItrOpApproachStart(const OpInstID& inst, FlowPos& out);
bool ProgItrOpChangePos(const OpInstID& inst, FlowPos& out);
bool ProgItrOpRetractEnd(const OpInstID& inst, FlowPos& out);
OpInst GetPostOpInst(const OpInstID& inst);
bool GetPostOpLeadInEvents(const OpInstID& inst, bool* tgEvent, bool* toolEvent);
int32_t GetPostOpCS(const OpInstID& inst);
bool GetPostOpAttrFeat(const OpInstID& inst);
bool HasPostEventPair(const OpInstID& a, const OpInstID& b);
int32_t GetPostSyncOrder(int32_t word1, int32_t word2);
// Gives a sync point its order number as the run does when it releases it (tests set up runs
// with it).
void SetPostSyncOrder(int32_t word1, int32_t word2, int32_t order);
bool GetPostSyncFlows(int32_t word1, int32_t word2, std::vector<int32_t>& out);
bool GetPostSyncOps(int32_t word1, int32_t word2, std::vector<int32_t>& out);

// The reset callback of a posting run (the post's PrepareMachineForPosting): unless the
// loaded post has events or stepping, or is a legacy looper, it takes the iterator's own machine
// definition (so the reset looks ahead), copies the automatic park location of event 5 of the
// default axis set of flow 1 as that of event 16 (second value 1000) and, for a lathe part,
// sets the definition's two lathe option flags. It answers whether the part is a lathe part
// (true, changing nothing, for the posts it leaves alone).
bool PostResetCallback(ProgItr* itr);
// The post's answers that the callback asks (the post fills them when a run is set up); without
// them both count as false.
struct PostResetModeHooks {
  bool (*eventsOrStepping)() = nullptr;
  bool (*legacyLooper)() = nullptr;
};
void SetPostResetModeHooks(const PostResetModeHooks& hooks);

// What the run shows and polls: the progress display and the user's stop request. Without a
// hook nothing is shown and the run polls the program's paced stop check (CheckUserAbortPaced).
struct PostItrDataHooks {
  void (*startProgress)(const char* text, double value) = nullptr;
  void (*setProgress)(double value) = nullptr;
  void (*stopProgress)() = nullptr;
  bool (*userBreak)() = nullptr;
};
void SetPostItrDataHooks(const PostItrDataHooks& hooks);

// The order of two flow positions: true when a comes before b.
bool FlowPosBefore(const FlowPos& a, const FlowPos& b);
// The same place: the same flow and, for a flow above 0, the same operation instance, phase,
// repeat indexes (not compared in phases 1 to 3), index within the phase and sequence value.
bool SameFlowPos(const FlowPos& a, const FlowPos& b);
