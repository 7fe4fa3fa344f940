#pragma once
// Arcs cut at the quadrant points of their circle (where it meets the horizontal and vertical
// lines through its centre), so that no piece handed on crosses a quadrant boundary: the
// sweeps of the lathe material model need every arc within one quadrant.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_reader.h"

class CPath;

struct QuadStop {
  double t = 0;  // parameter on the source element
  TPt3d p;
};

// Reads one element as its pieces between quadrant stops: an arc (CIRCLE or ARC THREAD) as up
// to five pieces, anything else once, whole. Every piece reports index 0. The element is
// neither copied nor owned: it must outlive the reader.
class QuadStopReader : public CLoopReader {
 public:
  explicit QuadStopReader(const CFeature& source);
  QuadStopReader(const QuadStopReader& other) = default;
  QuadStopReader& operator=(const QuadStopReader&) = delete;

  void reset() override;
  bool at_end() override;
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override { return 0; }
  CLoopReader* clone() override { return new QuadStopReader(*this); }

  const std::vector<QuadStop>& stops() const { return stops_; }

 private:
  void collect_stops();

  const CFeature* source_;
  std::vector<QuadStop> stops_;
  size_t cur_ = 0;
  size_t next_ = 1;
};

// Appends f to the path, an arc as its quadrant pieces.
void AppendQuadSplit(CPath& path, const CFeature& f);
// The same for every element from the reader's position to its end (the reader is not reset).
void AppendQuadSplit(CPath& path, CLoopReader& reader);
// Rewrites the path in place with every arc cut at its quadrant points.
void SplitPathAtQuadrants(CPath& path);
