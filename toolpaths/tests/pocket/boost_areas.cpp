/*
 * Buffers and overlays areas by converting the arguments to the oracle types, calling the oracle
 * function of the same name and converting its result back. Nothing is kept between calls, and
 * rings pass through without being reordered or closed.
 */
#include "toolpaths/tests/pocket/boost_areas.h"

#include "geometry/tests/support/bg_overlays.h"

namespace pockettest {

namespace {

// The same points in the overlays' own types and back: the overlays then run on exactly these
// coordinates, only the point type they are instantiated for differs.
oracle::Pt To(const Pt& p) { return oracle::Pt(p.x(), p.y()); }

// Appends without clearing, so the target ring must start empty. Point order and any repeated
// closing point carry over, which keeps the ring's orientation.
template <class From, class To_>
void CopyRing(const From& from, To_& to) {
  to.reserve(from.size());
  for (const auto& p : from) to.push_back(typename To_::value_type(p.x(), p.y()));
}

template <class FromPoly, class ToPoly>
ToPoly CopyPoly(const FromPoly& from) {
  ToPoly to;
  CopyRing(from.outer(), to.outer());
  // The hole rings must exist before CopyRing can fill them by index.
  to.inners().resize(from.inners().size());
  for (size_t k = 0; k < from.inners().size(); ++k) CopyRing(from.inners()[k], to.inners()[k]);
  return to;
}

oracle::Multi To(const Area& a) {
  oracle::Multi out;
  for (const Poly& p : a) out.push_back(CopyPoly<Poly, oracle::Poly>(p));
  return out;
}

Area From(const oracle::Multi& m) {
  Area out;
  for (const oracle::Poly& p : m) out.push_back(CopyPoly<oracle::Poly, Poly>(p));
  return out;
}

}  // namespace

Area Buffer(const Poly& g, double d) { return From(oracle::Buffer(CopyPoly<Poly, oracle::Poly>(g), d, 180)); }
Area Buffer(const Area& g, double d) { return From(oracle::Buffer(To(g), d, 180)); }

Area Buffer(const Line& g, double d) {
  oracle::Line line;
  for (const Pt& p : g) line.push_back(To(p));
  return From(oracle::Buffer(line, d, 180));
}

// The result is complete before out is assigned, so out may be a or b itself.
void Union(const Area& a, const Area& b, Area& out) { out = From(oracle::Union(To(a), To(b))); }
void Difference(const Area& a, const Area& b, Area& out) { out = From(oracle::Difference(To(a), To(b))); }

}  // namespace pockettest
