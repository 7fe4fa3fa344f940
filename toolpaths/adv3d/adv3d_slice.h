#pragma once
// Sections of a faceted stock solid by the advanced 3-D engine's slice runs.
#include <cstdint>
#include <functional>
#include <vector>

struct CRgnContainer;
struct trOpInfo;

// The engine's stock sections of the CS's work piece at the depths into set: 0, -5256 when the
// user stopped it, another code on failure. 0xFFFF while the engine cannot slice (no module),
// so that the stock's other descriptions are tried.
int32_t RunAdv3DSlice(int16_t cs, int32_t tool, const trOpInfo& info, int32_t direction,
                      const std::vector<double>& depths, CRgnContainer& set);

// The slice run of a loaded engine module, with RunAdv3DSlice's arguments and answers. Empty
// (the default) is a host without the module. Returns the run it replaces.
using Adv3DSliceRun = std::function<int32_t(int16_t cs, int32_t tool, const trOpInfo& info, int32_t direction,
                                            const std::vector<double>& depths, CRgnContainer& set)>;
Adv3DSliceRun SetAdv3DSliceRun(Adv3DSliceRun run);
