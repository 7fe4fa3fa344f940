#include "display/playback/playback_tables.h"

#include <memory>

namespace {

// A zero box: both corners at the origin, as the record's zero-filled first state leaves it.
constexpr CBox3d kZeroBox{{0, 0, 0}, {0, 0, 0}};

void FirstState(PlaybackTables& t) {
  for (int32_t i = 0; i < kPlaybackFlows; ++i) {
    t.flows[i] = PlaybackFlowRec{};
    t.placements[i] = PlaybackFlowPlacement{};
    GetIdentityMatrix(t.placements[i].matrix);
    t.words[i] = 0;
    t.boxes[i] = kZeroBox;
  }
}

PlaybackTables MakePlayback() {
  PlaybackTables t;
  FirstState(t);
  return t;
}

CutPartRenderTables& MakeCutPart() {
  static CutPartRenderTables tables;
  tables.boxes.fill(kZeroBox);
  return tables;
}

}  // namespace

PlaybackTables& GetPlaybackTables() {
  static PlaybackTables tables = MakePlayback();
  return tables;
}

void ResetPlaybackTables() { FirstState(GetPlaybackTables()); }

bool PlaybackFlowsFit(int32_t flowCount) { return flowCount >= 0 && flowCount <= kPlaybackFlows; }

RasterSlots& GetRasterSlots() {
  static RasterSlots slots;
  return slots;
}

std::array<CSKey, kToolCacheSlots>& GetToolCacheKeys() {
  static std::array<CSKey, kToolCacheSlots> keys{};
  return keys;
}

CutPartRenderTables& GetCutPartRenderTables() {
  static CutPartRenderTables& tables = MakeCutPart();
  return tables;
}

