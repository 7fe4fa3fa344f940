#pragma once
// Fixed tables of the simulation playback and the cut-part rasteriser (the NC kernel's timers are
// the kernel's own profiler table).
// They exist from load on with the first state given beside each; playback resets all its
// per-flow entries at the start of every run. A machine with more flows than kPlaybackFlows
// does not fit these tables.
#include <array>
#include <cstdint>

#include "geometry/plane_geom.h"
#include "pathdata/intervals/interval_lists.h"
#include "platform/vecmat.h"

inline constexpr int32_t kPlaybackFlows = 32;

// Per-flow playback record: its leading fields start {0, 0, 1, 0, 1}.
struct PlaybackFlowRec {
  int32_t a = 0;
  int16_t b = 0;
  int32_t c = 1;
  int16_t d = 0;
  int32_t e = 1;
};

// Per-flow placement: {0, 0, 0} and the identity matrix.
struct PlaybackFlowPlacement {
  int32_t a = 0;
  int16_t b = 0;
  int32_t c = 0;
  trMatrix matrix;  // identity
};

struct PlaybackTables {
  std::array<PlaybackFlowRec, kPlaybackFlows> flows{};
  std::array<PlaybackFlowPlacement, kPlaybackFlows> placements{};
  std::array<int32_t, kPlaybackFlows> words{};  // four-byte records, 0
  std::array<CBox3d, kPlaybackFlows> boxes{};   // zero boxes (not the empty box)
};

PlaybackTables& GetPlaybackTables();
// Every per-flow entry back to its first state (the start of every playback run).
void ResetPlaybackTables();
// True when a machine with flowCount flows fits the per-flow tables (0 to 32 flows).
bool PlaybackFlowsFit(int32_t flowCount);

// Slots of the software rasteriser: 32 and 64 null pointers (grow steps 32 and 64): the stock
// images by work-piece slot and the tool images by tool slot (display/cutpart/depth_images.h).
struct RasterSlots {
  TArray<void*> small{32, nullptr, 32};
  TArray<void*> large{64, nullptr, 64};
};
RasterSlots& GetRasterSlots();

// What each slot of the playback's tool cache was drawn in: 32 new keys (CS 0, identity) at load.
inline constexpr int32_t kToolCacheSlots = 32;
std::array<CSKey, kToolCacheSlots>& GetToolCacheKeys();

// Cut-part rendering: a byte table of 32, five pointer tables of 32 and two of 64 (grow steps
// equal to the sizes), 32 boxes; all zero or null at load.
struct CutPartRenderTables {
  TArray<uint8_t> bytes{32, 0, 32};
  TArray<void*> ptr32[5] = {{32, nullptr, 32}, {32, nullptr, 32}, {32, nullptr, 32},
                            {32, nullptr, 32}, {32, nullptr, 32}};
  TArray<void*> ptr64[2] = {{64, nullptr, 64}, {64, nullptr, 64}};
  std::array<CBox3d, 32> boxes{};
};
CutPartRenderTables& GetCutPartRenderTables();

