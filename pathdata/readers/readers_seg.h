#pragma once
// The segment reader: the elements of any reader with curved elements of chosen kinds replaced by
// straight LINE pieces that follow the curve within a chordal tolerance.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"

// One step point of an element: its parameter and position.
struct StepInfo {
  double t = 0;
  TPt3d pos;
  bool valid = false;
  bool cached = false;
};

// Appends the element's step points at the chordal tolerance, first and last included. False
// (list unchanged) when no stepper exists for the element. Tool-axis kinds are stepped by their
// tool-axis stepper (IJKFeatStepper); the pieces made from them carry no tool axis.
bool StepFeature(const CFeature& f, double tolerance, std::vector<StepInfo>& out);

// Whether the segment reader in this mode (0, 1 or 2) cuts elements of this type into pieces.
bool IsSegmentedType(int mode, int32_t type);

class CSegReader : public CLoopReader {
 public:
  CSegReader(CLoopReader& source, double tolerance, int mode);
  CSegReader(const CSegReader& other);  // stands on the same piece
  CSegReader& operator=(const CSegReader&) = delete;

  void reset() override;
  bool at_end() override { return state->source->at_end(); }
  void next() override;
  // A piece is a LINE with the source element's other fields and attributes; its arc-centre
  // fields hold the piece's unit direction.
  CFeature& current(CFeature& f) override;
  int32_t index() override { return state->source->index(); }  // every piece: its element's index
  bool bbox(CBox3d& box) override { return state->source->bbox(box); }
  bool bbox_2d(CBox3d& box) override { return state->source->bbox_2d(box); }
  CLoopReader* clone() override { return new CSegReader(*this); }

  int piece() const { return state->piece; }

 private:
  struct State {
    std::shared_ptr<CLoopReader> source;
    int mode = 0;
    CFeature element;
    double tolerance = 0;
    int piece = 0;  // 1-based while a segmented element is delivered
    std::vector<StepInfo> steps;
  };
  void load();
  std::unique_ptr<State> state;
};
