#pragma once
// The level fill of the solid-based machining support: fills a plain pocket level from its first
// offset level with passes: the zig-zag fill, unless another routine is installed (null: none,
// the level gets no pass).
// Also the modeller's progress silence that the pocket's silent pass steps switch on.
#include <cstdint>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class trPockShapes;
struct trOpInfo;

// first: the index of the first region of level 1.
using LevelFillProc = void (*)(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info,
                               trPassList& list, int32_t tool);
// Installs the fill routine (null: none); returns the previous one.
LevelFillProc SetLevelFillProc(LevelFillProc proc);
void FillPocketLevel(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                     int32_t tool);

// The body interface's progress silence (BiProgressSilent, solids/bi/body_interface.h), read
// without changing it.
int32_t GetBiProgressSilent();
