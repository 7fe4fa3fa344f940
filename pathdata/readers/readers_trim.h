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

  // Brings a parameter at or past the end of its element onto the start of the next one within
  // [first, last] (and a negative one up to 0): true when the position stands inside the range.
  // False at the end of the last element; with wrap the position then becomes (first, 0).
  bool normalize_forward(int32_t first, int32_t last, bool wrap);
  // The mirror image: a parameter at or before 0 goes to the end of the previous element (one
  // above 1 down to 1); false at the start of the first, with wrap then (last, 1).
  bool normalize_backward(int32_t first, int32_t last, bool wrap);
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

// The reader over [start, end] of the reader's path. With wrap, indices outside [first, last]
// wrap round, and an end at or before the start reads on past the last element to the first:
// the same position for start and end reads the whole loop once from there. Without wrap a
// negative end index means the last element, and an end before the start reads nothing.
std::shared_ptr<CRandomReader> MakeReaderSpan(CPathReader& reader, CPathPos start, CPathPos end, bool wrap);
// The same reader under the name the loop code uses.
inline std::shared_ptr<CRandomReader> MakeRangeReader(CPathReader& loop, CPathPos from, CPathPos to, bool wrap) {
  return MakeReaderSpan(loop, from, to, wrap);
}
// Once round the loop from a position.
std::shared_ptr<CRandomReader> MakeReaderSpanAt(CPathReader& reader, CPathPos position);
// The same from (index, parameter); a negative index takes the reader's current index.
std::shared_ptr<CRandomReader> MakeReaderSpanAtParam(CPathReader& reader, int32_t index, double parameter);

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
