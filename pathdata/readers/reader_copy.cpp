/*
 * Feeds a reader's remaining elements to a path buffer one by one, and answers point and tangent
 * queries on single elements, with zeros standing for a failed evaluation.
 */
#include "pathdata/readers/reader_copy.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"

void CopyReaderToBuffer(CLoopReader& reader, PathBuffer& buffer) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) buffer.add(reader.current(f));
}

void CopyPathReaderToBuffer(CPathReader& reader, PathBuffer& buffer) { CopyReaderToBuffer(reader, buffer); }

TPt3d ElementMidpoint(const CFeature& element) {
  TPt3d p{0, 0, 0}, t{0, 0, 0};
  // Whatever a failed evaluation left in p is discarded, so callers can't tell failure from a
  // midpoint at the origin.
  if (!element.eval(0.5, &p, &t)) p = TPt3d{0, 0, 0};
  return p;
}

TPt3d ElementStartPoint(const CFeature& element) { return element.start(); }

TPt3d ElementTangentAt(const CFeature& element, double t) {
  TPt3d v{0, 0, 0};
  if (!element.tangent_at(t, v)) v = TPt3d{0, 0, 0};
  return v;
}
