#pragma once
// The trim reader reads a piece of a stored path that begins and ends inside elements: the first
// and last elements come out trimmed, those between unchanged. The pacing timer lets calls through
// at most once per interval (with an optional burst let through at once).
#include <cstdint>
#include <memory>

#include "pathdata/store/path_reader.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;

// A position on a path: element index and parameter in [0, 1]. Index -1 with parameter 1 is the
// end of the path.
struct CPathPos {
  int32_t index = 0;
  double parameter = 0;
};

// Trims an element to its parameters [a, b] (at b first, keeping the first part, then at the
// rescaled a, keeping the second). False (element unchanged) when a > b or a cut fails; the cut
// points are written when asked.
bool TrimFeatureTo(CFeature& f, double a, double b, TPt3d* start = nullptr, TPt3d* end = nullptr);

class CTrimReader : public CPathReader {
 public:
  // A piece that is empty or runs backwards, or lies outside the path, delivers nothing.
  CTrimReader(CPath* path, CPathPos from, CPathPos to);
  CTrimReader(const CTrimReader& other) = default;

  CFeature& current(CFeature& f) override;
  // The boxes of the trimmed elements, not the path's stored box.
  bool bbox(CBox3d& box) override { return CLoopReader::bbox(box); }
  bool bbox_2d(CBox3d& box) override { return CLoopReader::bbox_2d(box); }
  CLoopReader* clone() override { return new CTrimReader(*this); }
  double t0() const { return t0_; }
  double t1() const { return t1_; }

 private:
  struct Piece {
    int32_t first, last;
    double t0, t1;
  };
  CTrimReader(CPath* path, const Piece& p);
  static Piece Normalise(CPath* path, CPathPos s, CPathPos e);
  double t0_, t1_;
};

// A reader over the part of a loop between two positions. With wrap set and the end before the
// start, it reads from the start to the loop's last element and then from its first element to
// the end.
std::shared_ptr<CRandomReader> MakeRangeReader(CPathReader& loop, CPathPos from, CPathPos to, bool wrap);

class PacingTimer {
 public:
  PacingTimer(int32_t interval, bool burst) : interval_(interval), burst_(burst ? 1 : 0) {}
  void set_interval(int32_t ticks) { interval_ = ticks; }
  void set_burst(int16_t count) { burst_ = count; }
  // True while a burst lasts, then once more than interval ticks have passed since the last
  // tick it let through.
  bool due();

 private:
  int32_t last_tick_ = 0;
  int32_t interval_;
  int16_t burst_;
};
