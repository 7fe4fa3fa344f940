/*
 * Sums a caller's measure over elements and finds the next motion element, in both cases by
 * seeking to a start index and walking forward. The running total is never cleared here, so it can
 * carry over several calls.
 */
#include "pathdata/readers/reader_search.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

double AccumulateRest(CLoopReader& reader, ElemAccumulator& acc) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) acc.total += acc.measure(reader.current(f));
  return acc.total;
}

double AccumulateElems(CRandomReader& reader, ElemAccumulator& acc, int32_t start) {
  // An unset measure is caught here, whereas AccumulateRest would throw on calling it.
  if (!acc.measure || !reader.seek(start)) return acc.total;
  return AccumulateRest(reader, acc);
}

int32_t FindFirstMotion(CRandomReader& reader, int32_t position) {
  if (!reader.seek(position)) return -1;
  CFeature f;
  for (; !reader.at_end(); reader.next())
    if (IsPathMotionType(reader.current(f).type)) return reader.index();
  return -1;
}
