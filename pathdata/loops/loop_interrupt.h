#pragma once
// Names of shapes inside a path region, and the cheap stop poll that long loops over shapes ask.
#include <cstdint>

class CPathRgn;

// One shape of a path region. Does not own the region. Ordered by the region's address, then by
// the index, so that it can key ordered maps.
struct ShapeID {
  CPathRgn* region = nullptr;
  int32_t shape = -1;

  bool valid() const { return region != nullptr && shape >= 0; }
  friend bool operator<(const ShapeID& a, const ShapeID& b);
  friend bool operator==(const ShapeID& a, const ShapeID& b) {
    return a.region == b.region && a.shape == b.shape;
  }
};

// Application-wide poll state shared by every stop poll: polling happens only while gPollAbort is
// non-zero, and not before the tick gNextAbortPollTick.
extern int gPollAbort;
extern uint32_t gNextAbortPollTick;

class CInterrupter {
 public:
  virtual ~CInterrupter() = default;
  virtual bool IsInterrupted() = 0;
};

// Asks the user at most once every 20 ticks across all polls; a stop, once seen, stays seen.
class CProcInterrupter : public CInterrupter {
 public:
  bool IsInterrupted() override;

 private:
  uint8_t stop_ = 0;
};
