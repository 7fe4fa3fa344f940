#pragma once
// The level passes of a 2-D contour process in a pocketing list: its shapes, offset into a shape
// set at the cut's heights, become contour passes and the passes operations (one per shape or one
// for all). A process that makes nothing still gets one operation, of status 1.
#include <cstdint>
#include <memory>
#include <vector>

class CProcGeo;
class trPockShapes;
struct trOpInfo;

// process: the contour process, its record as stored; setting: the cut-direction setting;
// solid: the process machines a solid selection. Appends the slots of the operations made.
using LevelContourProc = void (*)(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                                  int32_t setting, bool solid, std::vector<int16_t>& slots);
// The routine GenerateLevelContourOps runs: BuildLevelContourOps unless another was set (null puts
// it back); the previous one is returned.
LevelContourProc SetLevelContourProc(LevelContourProc proc);
void BuildLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                          int32_t setting, bool solid, std::vector<int16_t>& slots);
void GenerateLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                             int32_t setting, bool solid, std::vector<int16_t>& slots);

// Called with each level's shape set once its offset levels are made, and the working record
// of the level (its heights and wall allowances); for tests. Null: none. Returns the previous one.
using LevelContourObserver = void (*)(trPockShapes& set, const trOpInfo& level);
LevelContourObserver SetLevelContourObserver(LevelContourObserver observer);
