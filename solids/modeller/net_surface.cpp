/*
 * Checks that a grid descriptor, its two knot lists and its net agree, then rewrites them in the
 * conventions of SplineSurfDef and lets MakeSplineSheet build an untrimmed sheet. Two conventions
 * change on the way: the end knots lose one multiplicity each, and the points go from v fastest to
 * u fastest.
 */
#include "solids/modeller/net_surface.h"

#include <cmath>

#include "solids/modeller/spline_sheets.h"

namespace {

// The sum of the multiplicities, or -1 when one is not a whole positive number.
long MultiplicitySum(const std::vector<Knot>& k) {
  long sum = 0;
  for (const Knot& r : k) {
    const long m = std::lround(r.mult);
    if (m < 1 || std::fabs(r.mult - double(m)) > 1e-9) return -1;
    sum += m;
  }
  return sum;
}

}  // namespace

CBiId SetupNetSurface(const GridDescriptor& d, const std::vector<Knot>& uKnots, const std::vector<Knot>& vKnots,
                      const std::vector<Ctrl>& net) {
  // The records must carry full multiplicities here: degree 3 with 4 points needs a sum of 8, for
  // example two knots of 4.
  const bool shapeOk = d.uDegree >= 1 && d.vDegree >= 1 && d.uPointCount > d.uDegree && d.vPointCount > d.vDegree &&
                       int32_t(uKnots.size()) == d.uKnotCount && int32_t(vKnots.size()) == d.vKnotCount &&
                       d.uKnotCount >= 2 && d.vKnotCount >= 2 &&
                       net.size() == size_t(d.uPointCount) * size_t(d.vPointCount) &&
                       MultiplicitySum(uKnots) == long(d.uPointCount) + d.uDegree + 1 &&
                       MultiplicitySum(vKnots) == long(d.vPointCount) + d.vDegree + 1;
  if (!shapeOk) {
    BiErrorSet(kBiErrBadArgument);
    return CBiId{};
  }
  // The sheet definition keeps one knot fewer at each end and its points u fastest.
  SplineSurfDef def;
  def.degreeU = d.uDegree, def.degreeV = d.vDegree;
  def.flags = (d.flags & 1) ? kSurfRational : 0;
  def.knotCountU = uint32_t(d.uKnotCount), def.knotCountV = uint32_t(d.vKnotCount);
  def.ctrlU = uint32_t(d.uPointCount), def.ctrlV = uint32_t(d.vPointCount);
  def.box = d.box;
  for (const std::vector<Knot>* k : {&uKnots, &vKnots})
    for (size_t i = 0; i < k->size(); ++i) {
      Knot r = (*k)[i];
      // Two knots of 4 become two of 3, and their sum of 6 is the 4 + 3 - 1 that Consistent asks
      // for.
      if (i == 0 || i + 1 == k->size()) r.mult -= 1;
      def.knots.push_back(r);
    }
  def.ctrl.resize(net.size());
  for (int i = 0; i < d.uPointCount; ++i)
    for (int j = 0; j < d.vPointCount; ++j) {
      Ctrl c = GridNetPoint(net, d, i, j);
      if (!(d.flags & 1)) c.w = 1;
      // In a net of 4 by 5 points, point (1, 2) is read at 1 * 5 + 2 = 7 and stored at 1 + 2 * 4 =
      // 9.
      def.ctrl[size_t(i) + size_t(j) * size_t(d.uPointCount)] = c;
    }
  return MakeSplineSheet(def, 0, nullptr, 0);
}
