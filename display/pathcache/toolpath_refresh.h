#pragma once
// The toolpath refresh of the geometry window: every machine flow is replayed through the
// program iterator and each position handed to a render processor. CacheAccruer fills the
// display cache's store, from which the refresh then draws; ImmediateDisplayer draws every move
// at once, once building the store has run out of memory, and can be stopped by the user.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/progitr/pos_key.h"

class ProgItr;
class CFeature;
struct MDrillPos;

// Thrown when building the display cache ran out of memory; caught in DrawToolpaths.
struct MemGoneException {};
// Thrown when the user stops the immediate drawing; caught in DrawToolpaths.
class DrawPathBreakException {};

// One flow's state during a replay: the key of the stretch it is in, the last operation the
// replay must reach in it, and whether it waits at a sync point.
struct FlowRenderState {
  PathCacheKey key;
  int16_t last_op = 0;
  uint8_t pending = 0;
};

class PIRenderProcessor {
 public:
  PIRenderProcessor();
  virtual ~PIRenderProcessor() = default;
  PIRenderProcessor(const PIRenderProcessor&) = delete;
  PIRenderProcessor& operator=(const PIRenderProcessor&) = delete;

  // The replay: every flow position that holds a feature (or stands on an axis move) and is not
  // filtered out goes to ProcessPosition.
  void Run();
  // True when the position is not drawn (selection, position kind, attribute fields 5 and 6).
  bool Filtered(ProgItr& itr, int32_t flow, const CFeature& feat) const;

  bool show_all() const { return show_all_; }
  bool filter_off() const { return filter_off_; }
  bool no_rotary_head() const { return no_rotary_head_; }
  const std::vector<FlowRenderState>& flows() const { return flows_; }

 protected:
  // The flow moves into the stretch of a new key.
  virtual void KeyChanged(ProgItr&, int32_t /*flow*/, const PathCacheKey& /*key*/) {}
  virtual void ProcessPosition(ProgItr& itr, int32_t flow) = 0;
  // True when the rest of the flow's current instance need not be replayed.
  virtual bool MaySkipInstance(int32_t flow) = 0;

  FlowRenderState& state(int32_t flow) { return flows_[std::size_t(flow - 1)]; }

 private:
  bool Advance(ProgItr& itr);
  void ProcessFlow(ProgItr& itr, int32_t flow);

  bool show_all_ = false;
  bool filter_off_ = false;
  bool no_rotary_head_ = false;
  std::vector<FlowRenderState> flows_;
  bool changed_ = false;
};

struct PathCache;

// Turns the replayed positions into cache elements: each flow fills the list of the stretch it
// is in, opened (and stored, empty) as the flow enters a stretch that is not stored yet.
class CacheAccruer final : public PIRenderProcessor {
 public:
  CacheAccruer();
  ~CacheAccruer() override;

  // The stretch should be kept: a link between operations that are absent or selected, a
  // selected operation's stretch, or a body the replay must run through anyway (a lathe utility
  // operation or a stroke-synchronised one before the flow's last operation).
  bool ShouldCache(const PathCacheKey& key, int32_t flow);

 protected:
  void KeyChanged(ProgItr& itr, int32_t flow, const PathCacheKey& key) override;
  void ProcessPosition(ProgItr& itr, int32_t flow) override;
  bool MaySkipInstance(int32_t flow) override;

 private:
  std::vector<std::shared_ptr<PathCache>> builders_;
};

// The stretch a flow enters next on its way from the stretch of `cur` to that of `key`.
PathCacheKey NextStretch(const PathCacheKey& cur, const PathCacheKey& key);

// Called before every element is added while the store is built; a caller may throw
// std::bad_alloc from it to play a memory shortage (null: none).
void SetCacheBuildAllocHook(void (*hook)());

class ImmediateDisplayer final : public PIRenderProcessor {
 protected:
  void ProcessPosition(ProgItr& itr, int32_t flow) override;
  bool MaySkipInstance(int32_t flow) override;
};

// Resets the iterator for a display replay: the default maker, no instance scheme, the
// selected operations only unless the part is a lathe part or "SHOWALL" is on, and each drill
// hole marked by AddCycleMarks.
void ResetForDisplay(ProgItr& itr);
// A drill hole of a display replay: a RAPID from the highest to the lowest of the four heights
// at the hole, then a POINT at the lowest; both carry the hole's number as their geometry
// reference. Returns 0.
int32_t AddCycleMarks(int16_t op, MDrillPos& pos);

// The refresh entry of the geometry window's repaint.
void DrawToolpaths();

// The window shows the toolpaths of the selected operations: called after the operation
// selection changed, it refreshes the geometry window of an open part, whose next repaint draws
// the paths of the operations selected then.
void NoteOpSelectionChanged();

// The CAM item of the actions palette (window 2, item 4); the palette comes with the dialog
// toolkit, until then it reads on.
bool ActionsPaletteCamItemOn();
