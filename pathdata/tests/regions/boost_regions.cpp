/*
 * Runs one region boolean and its Boost counterpart on the same operands, so that a test can
 * compare the two results.
 */
#include "pathdata/tests/regions/boost_regions.h"

namespace boostrgn {

void RunBoolean(Op op, CPathRgn& a, CPathRgn& b, const BMulti& ba, const BMulti& bb, CPathRgn& out, BMulti& want,
                RgnBoolStatus& status) {
  RgnBoolOptions options;
  options.tolerance = xAccuracy;
  // Union has a hit filter of its own; the other three operations share one.
  options.filter = op == kUnion ? UnionHitFilter : CutHitFilter;
  switch (op) {
    case kUnion:
      RgnUnion(status, a, b, out, options);
      bg::union_(ba, bb, want);
      break;
    case kIntersect:
      RgnIntersect(status, a, b, out, options);
      bg::intersection(ba, bb, want);
      break;
    case kSubtract:
      RgnSubtract(status, a, b, out, options);
      bg::difference(ba, bb, want);
      break;
    case kSubtractOther:
      // Both sides swap their operands here, so the results stay comparable.
      RgnSubtract(status, b, a, out, options);
      bg::difference(bb, ba, want);
      break;
  }
}

void SymDifference(const BMulti& a, const BMulti& b, BMulti& out) { bg::sym_difference(a, b, out); }

}  // namespace boostrgn
