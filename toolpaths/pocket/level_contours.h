#pragma once
// The level passes of a 2-D contour process: its shapes, level by level, become contour
// operations. The contour engine installs its routine; without one no operation is made.
#include <cstdint>
#include <memory>
#include <vector>

class CProcGeo;
class trPockShapes;

// process: the contour process, its record as stored; setting: the cut-direction setting;
// solid: the process machines a solid selection. Appends the slots of the operations made.
using LevelContourProc = void (*)(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                                  int32_t setting, bool solid, std::vector<int16_t>& slots);
LevelContourProc SetLevelContourProc(LevelContourProc proc);
void GenerateLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                             int32_t setting, bool solid, std::vector<int16_t>& slots);
