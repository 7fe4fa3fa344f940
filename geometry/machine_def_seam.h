#pragma once
// What the coordinate systems ask of the machine definition: its work pieces, their matrices,
// required CSs and a few machine properties. The machine subsystem fills the hooks when it
// starts; an empty hook gives the neutral machine: one work piece that exists, identity
// placement and frame matrices, no lathe, no required CS, no rotary axis, no live tooling.
#include "platform/vecmat.h"

#include <cstdint>
#include <string>
#include <vector>

// One required CS of a work piece, as the work-piece definition states it.
struct RequiredCSDef {
  bool isStd = true;
  int32_t stdType = 0;  // standard entry: 1 ZX, 2 YZ, 3 reversed XY, any other value XY
  std::string name;     // custom entry
  trMatrix matrix;      // custom entry, CS to part
};

// A required-CS list entry: the name text and the CS-to-part matrix.
struct RequiredCS {
  std::string name;
  trMatrix matrix;
};

struct MachineDefHooks {
  int32_t (*wpCount)() = nullptr;
  bool (*wpExists)(int32_t wp) = nullptr;
  // Placement (work-piece part coordinates to machine world) and frame matrices, 1-based.
  const trMatrix* (*placementMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*placementInvMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*frameMatrix)(int32_t wp) = nullptr;
  const trMatrix* (*frameInvMatrix)(int32_t wp) = nullptr;
  bool (*isLatheWP)(int32_t wp) = nullptr;
  // False when the work piece has no definition; else its required CSs in order.
  bool (*getWPDef)(int32_t wp, std::vector<RequiredCSDef>* required) = nullptr;
  bool (*getWPName)(int32_t wp, std::string* name) = nullptr;
  // Which linear axis serves as the first axis of the work piece (0, 1 or 2).
  int32_t (*wpFirstLinAxis)(int32_t wp) = nullptr;
  bool (*machineHasRotaryAxis)() = nullptr;
  bool (*hasLiveTooling)() = nullptr;
  // Rebuilds the work-piece table: it must call ClearCSMatrixCache first and
  // MarkMachineCSsStale last.
  void (*buildWPTable)() = nullptr;
  void (*refreshWPDisplayState)() = nullptr;
};

void SetMachineDefHooks(const MachineDefHooks& hooks);
const MachineDefHooks& GetMachineDefHooks();

// Wrappers that apply the neutral answers.
int32_t GetWPCount();
bool WPExists(int32_t wp);
const trMatrix* GetWPPlacementMatrix(int32_t wp);
const trMatrix* GetWPPlacementInvMatrix(int32_t wp);
const trMatrix* GetWPFrameMatrix(int32_t wp);
const trMatrix* GetWPFrameInvMatrix(int32_t wp);
bool IsLatheWP(int32_t wp);
bool GetWPDef(int32_t wp, std::vector<RequiredCSDef>* required);
bool GetWPName(int32_t wp, std::string* name);  // false and empty when it does not exist
int32_t GetWPLinAxisMap(int32_t wp);
bool MachineHasRotaryAxis();
bool HasLiveTooling();
void BuildWPTable();  // neutral: empties the CS cache and marks the machine-side CSs stale
void RefreshWPDisplayState();
// The CS numbers of the CS list, in list order, whose work piece is wp.
std::vector<int16_t> GetWPCSList(int32_t wp);
