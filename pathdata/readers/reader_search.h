#pragma once
// Searches and sums over path readers that many callers share: the first motion element from a
// position, and a measure summed over the elements read.
#include <cstdint>
#include <functional>

class CFeature;
class CLoopReader;
class CRandomReader;

// The measure of one element and the running total it adds to.
struct ElemAccumulator {
  std::function<double(const CFeature&)> measure;
  double total = 0;
};

// Adds the measure of every element from where the reader stands to its end; the total.
double AccumulateRest(CLoopReader& reader, ElemAccumulator& acc);
// The same from the element at start (the reader's own index); a start outside the reader
// adds nothing.
double AccumulateElems(CRandomReader& reader, ElemAccumulator& acc, int32_t start);

// From the element at position on, the reader index of the first motion element (the moving
// kinds of IsPathMotionType: not markers, NOTHING, tool changes or axis events); -1 when none is
// left or the position is outside the reader. The reader stays on the element found.
int32_t FindFirstMotion(CRandomReader& reader, int32_t position);
