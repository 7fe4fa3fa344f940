#pragma once
// The buffer through which every pocket pass, entry, exit and link is written. Bursts of
// entry/feed codes and of cutter-compensation codes are latched so that only the effective state
// change reaches the path, just before the next motion or at a sync; almost-closed circles become
// lines; link moves are never merged with cutting moves.
#include <cstdint>

#include "pathdata/store/path_writer.h"
#include "toolpaths/pocket/control_features.h"

class CPocketBuffer : public PathBuffer {
 public:
  explicit CPocketBuffer(CPath* path);
  ~CPocketBuffer() override;

  // Both or neither of the two features are link features.
  bool same_attrs(const CFeature& a, const CFeature& b) override;
  bool add(const CFeature& element) override;
  void sync() override;

  // The latched states, for the builders that ask what was last asked for.
  int32_t entry_code() const { return entry_.code; }
  double entry_value() const { return entry_.value; }
  int32_t compensation_code() const { return comp_.code; }

 private:
  struct Latch {
    bool pending = false;
    int32_t code = 0;
    double value = 0;
    int32_t previous_code = 0;
    double previous_value = 0;
  };
  static void offer(Latch& latch, int32_t code, double value);
  void flush_latch(Latch& latch);

  Latch entry_{false, EndEntryCT, 0, 0, 0};
  Latch comp_{false, CRCOffCT, 0, 0, 0};
  bool syncing_ = false;
};
