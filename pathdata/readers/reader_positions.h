#pragma once
// Searches for positions within a reader (element index and parameter; the span reader between
// two positions is in readers_trim.h): the nearest, highest and lowest positions, the source spans of one region in another, and the step limits of tool-axis elements
// for the cut-part display.
//
// The searches read a clone of the reader, so the reader keeps its own position.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pathdata/readers/readers_trim.h"
#include "pathdata/steppers/feat_stepper.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPathReader;
class CPathRgn;
class CRandomReader;

// The position nearest the point in XY over the motion elements (the first of equals). False when
// the reader holds no motion element: index is then the reader's first index, parameter 0.
bool NearestReaderPos(CRandomReader& reader, const TPt3d& point, int32_t& index, double& parameter);
// The element reaching highest (lowest) along axis 0-2, the first of equals; parameter 1 when its
// end lies higher (lower) than its start, else 0. Index -1 when no element has a coordinate.
CPathPos HighestReaderPos(CRandomReader& reader, int axis);
CPathPos LowestReaderPos(CRandomReader& reader, int axis);

// A run of one region's elements made from another region's elements: where it starts and ends
// in the other region (its path's element positions, each with the shape index its source word
// carries).
struct SourceSpan {
  int32_t start_shape = 0;
  CPathPos start;
  int32_t end_shape = 0;
  CPathPos end;
};
// A source word (int32 at 96 of an element) below 0 refers into another region: element index in
// bits 0-16, shape index in bits 17-30. -1, the word of an element without a source, refers to
// nothing.
inline int32_t SourceWordElement(int32_t word) { return word & 0x1FFFF; }
inline int32_t SourceWordShape(int32_t word) { return (word >> 17) & 0x3FFF; }
// For every shape of a, the spans of b its runs of referring elements came from, in order round
// each shape from its first referring element. The list is emptied first.
void CollectSourceSpans(CPathRgn& a, CPathRgn& b, std::vector<SourceSpan>& list);

// Step limits of an element for the cut-part display: tol and max_step as given, and for the
// tool-axis kinds (32, 33, 35, 36, 38) with a mill tool of length L > 0 the largest turn of the
// tool axis that keeps the tool's top within tol of the chord, and the parameter step that keeps
// the top's move within the longest step.
FeatStepper::SegParams MakeStepLimits(const CFeature& f, int32_t tool, double tolerance, double longest_step);
// Every position of the element stepped with those limits, in order: (parameter, tool position,
// tool axis), the start first. False when no stepper can be made for the element.
using StepPositionSink = std::function<void(double value, const TPt3d& position, const TPt3d& axis)>;
bool StepElementPositions(const CFeature& f, int32_t tool, double tolerance, double longest_step,
                          const StepPositionSink& sink);
