#pragma once
// What the shape-set code of this layer asks of the pocket engine (toolpaths/pocket), which sits
// above it. The engine fills the hooks when it is linked in (InstallPocketEngineHooks); an empty
// hook gives the neutral answer noted.
#include <cstdint>
#include <functional>

#include "pathdata/leads/lead_settings.h"

class CAttStamper;
class CPathRgn;
class trPockShapes;
struct trOpInfo;

struct PocketEngineHooks {
  // The offset level builder: fills set's levels with the offset loops of its shapes (level 1 the
  // first offset, at distance first, each further level step further in). Empty: no level added.
  std::function<void(trPockShapes& set, double first, double step, int32_t flags, const trOpInfo* info,
                     const CAttStamper& stamper)>
      offsetLevels;
  // The offset shape builder: set offset by distance into out (a new shape set with its own
  // path). False (out left empty) when it fails. Empty: false.
  std::function<bool(trPockShapes& set, double distance, trPockShapes& out)> offsetShapeSet;

  // The entry clearance distance of a pocket record (ramp and helix entries). Empty: 0.
  std::function<double(const trOpInfo& info)> entryClearance;

  // The settings of a record that the entry, lead and spring-pass builders read. Empty (or
  // false): the neutral settings, under which no entry, lead or spring pass is built.
  std::function<bool(const trOpInfo& info, int32_t tool, EntrySettings& out)> entrySettings;
  std::function<bool(const trOpInfo& info, LeadSettings& out)> leadSettings;
  std::function<bool(const trOpInfo& info, SpringSettings& out)> springSettings;

  static PocketEngineHooks& Get();
};
