#pragma once
// Segmenting readers: one curved element (spline, 3-D arc, spiral, or a five-axis curve) read as
// a loop of straight elements, so that code that only knows straight moves can take it. Each
// step of the element's feature stepper becomes one segment, running between the step's two
// positions on the element; consecutive segments share their ends.
//
// C3AxisSegFeatReader yields LINEs (THREADs for threads); C5AxisSegFeatReader yields LINE
// XYZIJK elements carrying the tool axes of the step ends. Segments carry the element's
// attribute fields (corner class, source reference, attributes).
#include <memory>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/store/path_reader.h"

class C3AxisSegFeatReader : public CLoopReader {
 public:
  C3AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits);
  C3AxisSegFeatReader(const C3AxisSegFeatReader& o);
  C3AxisSegFeatReader& operator=(const C3AxisSegFeatReader& o);
  ~C3AxisSegFeatReader() override;
  void swap(C3AxisSegFeatReader& o);

  void reset() override;
  bool at_end() override { return done; }
  void next() override;
  CFeature& current(CFeature& f) override;
  int32_t index() override { return 0; }
  bool random() override { return false; }
  CLoopReader* clone() override { return new C3AxisSegFeatReader(*this); }

  // The stepper behind the segments (its step parameters); null when none could be made.
  const std::shared_ptr<FeatStepper>& feature_stepper() const { return stepper; }

 protected:
  C3AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits, int32_t segmentType);
  // Restarts a stepper that has run off its end.
  void rewind_if_spent();

  std::shared_ptr<FeatStepper> stepper;
  bool fresh = true;
  bool done = true;
  CFeature segment;
};

class C5AxisSegFeatReader : public C3AxisSegFeatReader {
 public:
  C5AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits);
  C5AxisSegFeatReader(const C5AxisSegFeatReader& o) = default;
  C5AxisSegFeatReader& operator=(const C5AxisSegFeatReader& o) = default;

  CFeature& current(CFeature& f) override;
  CLoopReader* clone() override { return new C5AxisSegFeatReader(*this); }
};

// The straight segments the path writer puts in place of a spline, 3-D arc or spiral (three-axis
// segments) or of an ARC, SPLINE or SPIRAL XYZIJK (five-axis segments), within tolerance. False,
// out empty, for other kinds or when the element gives no segment.
bool SegmentFeatureForWriter(const CFeature& element, double tolerance, std::vector<CFeature>& out);
