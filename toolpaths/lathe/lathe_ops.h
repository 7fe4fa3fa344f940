#pragma once
// Lathe operation creation: the selected lathe processes become operations, one work item at a
// time in operation-number order, and each generated operation gets its toolpath (finish passes,
// roughing, threading, drilling, or a coordinate system for a utility operation) and stores the
// area it removed and the stock it left for the operations that follow.
#include <cstdint>
#include <string>
#include <vector>

class CPath;
class CPathRgn;
struct trOpInfo;

struct LatheOpWorkItem {
  int16_t process = 0;
  int16_t op = 0;
  uint8_t generate = 1;  // 0: listed and its record refreshed, its toolpath kept
};

// The generators and services the loop calls. Each entry starts out as the system's own routine;
// tests put recorders in their place; an entry left null takes the system's own. makeUtilityOps
// lists the utility operations of a lathe utility process (one per machine flow it names).
struct LatheOpGenerators {
  void (*rough)(CPathRgn& material, CPathRgn& cut, int16_t tool, int32_t side, trOpInfo* info,
                std::vector<CPath>& outputs) = nullptr;
  void (*thread)(int16_t tool, const trOpInfo& info, CPath& geometry, CPath& path) = nullptr;
  void (*drill)(const trOpInfo& info, CPath& path) = nullptr;
  void (*customDrill)(int16_t op, int32_t cycle, CPath& path) = nullptr;
  void (*makeUtilityOps)(int16_t process, std::vector<int16_t>& ops) = nullptr;
  // While the CAM palette's Do-It runs (filled by the application).
  bool (*interactiveDoIt)() = nullptr;
};
LatheOpGenerators DefaultLatheOpGenerators();
void SetLatheOpGenerators(const LatheOpGenerators& generators);
const LatheOpGenerators& GetLatheOpGenerators();

namespace Lathe {
// The creator of the lathe lists (and of the utility operations of mixed lists with utilityOnly
// set): result is emptied, then receives every listed operation in work-list order.
void CreateLatheOps(std::vector<int16_t>& result, bool utilityOnly);
// The utility operations of the selected utility processes appended to ops; true when there were
// any.
bool CreateUtilityOpsForSelection(std::vector<int16_t>& ops);
}  // namespace Lathe

// The work list of the selected processes, sorted by operation number.
void CollectLatheOpWork(std::vector<LatheOpWorkItem>& work, bool utilityOnly);
// The geometry selected for the current process list, at z 0, mirrored onto the positive side of
// the axis when its box lies mostly below it. direction: the side the tool runs on (0, 1; 2 on
// the geometry), swapped when mirrored. False when there is no geometry.
bool LoadLatheProcessGeometry(CPath& path, int32_t& direction, bool& mirrored);
// Item 35 of list 911 followed by the process number.
std::string FormatProcessLabel(int16_t process);
void AlertToolNotForProcess(int16_t process);
// The two finishing steps of a roughing path: its start brought level with the finish contour's
// end (turn roughing), and the finish contour appended with its markers and feed.
void AlignRoughStart(CPath& rough, CPath& finish, const trOpInfo& info);
void AppendAutoFinishContour(CPath& rough, CPath& finish, const trOpInfo& info);
// A record whose direction byte says the tool runs on the geometry loses the values that only
// a side gives.
void NormaliseNoDirectionRecord(trOpInfo& info);

// Registers the creator for list classes 6 to 9 and 11 and for the utility pass of mixed lists.
void InstallLatheOpCreator();
