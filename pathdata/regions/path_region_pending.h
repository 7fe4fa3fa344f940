#pragma once
// Services regions take from the pocketing and geometry layers, which sit above path data. Each
// hook is empty until its layer installs it; an empty hook gives the neutral answer noted.
#include <cstdint>
#include <functional>

class CAttStamper;
class CLoopReader;
class CPath;
class CPathRgn;
class CInterrupter;

struct RegionEngineHooks {
  // PrepareOffsetLoops, OffsetPocketLoops and RebuildRgnFromLoops in one step: writes the loops
  // of source offset by distance (> 0) into target, already reset to source's direction and z.
  // side is the offsetter's side flag; stamper (may be null) as CPathRgn::offset describes it.
  // Empty: target stays empty.
  std::function<void(CPathRgn& source, CPathRgn& target, double distance, int32_t option,
                     bool side, CInterrupter* interrupter, const CAttStamper* stamper)>
      offsetRegion;
  // CleanLoopPath: the cleaned loops of from written into to. Empty: nothing written.
  std::function<void(CPath& from, CPath& to, int32_t direction)> cleanLoopPath;

  static RegionEngineHooks& Get();
};
