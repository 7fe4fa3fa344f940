// Silhouettes of bodies: the outline of a body's shadow as neutral edge loops, and the body with
// its faces split along the silhouette. The kernels give the geometry; the interface checks what
// they hand back, names each outline edge by the mark of its face and applies the id rule to
// the imprint.
#include <cmath>
#include <memory>

#include "solids/bi/body_store.h"
#include "solids/bi/neutral.h"

namespace bi {
namespace {

// False for a NaN or infinity in one coordinate, so that such a point from the kernel is refused
// before it is copied into an edge.
bool FinitePoint(const CBiPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace
}  // namespace bi

using namespace bi;

// Asks the kernel for the outline loops, checks all of them, and only then builds one linked list
// of edges, loop after loop, owned through `edges`. Returns 0, or an error code with the list left
// empty.
int BiBodyMakeCurvesOutline(CBiId body, const CBiUnitVector& direction, std::unique_ptr<CUiEdge>* edges) {
  if (!edges) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  // Emptied before the other checks, so a caller who ignores the error code finds no edges of an
  // earlier call.
  edges->reset();
  Kernel* k = Modeller();
  if (!k) return BiError();
  Body* b = TheStore().body(body);
  // An id that names no body and a null id are told apart: the first is kBiErrNoSuchBody, the
  // second kBiErrBadArgument.
  if (!b) return Fail(body ? kBiErrNoSuchBody : kBiErrBadArgument), BiError();
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), kBiErrWrongKind;
  if (!UnitDirection(direction)) return Fail(kBiErrBadArgument), kBiErrBadArgument;
  std::vector<std::vector<Kernel::OutlineCurve>> loops;
  // Stays false when the kernel throws, so an exception and a plain refusal leave by the same
  // check below.
  bool ok = false;
  try {
    ok = k->curvesOutline(*b->shape, direction, loops);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  if (!ok) return FailKernel(kBiErrNotDone), BiError();
  const size_t nFaces = b->shape->topology().count(kFace);
  // Everything the kernel gave must hold together before it becomes edges.
  for (const auto& loop : loops)
    for (const Kernel::OutlineCurve& c : loop)
      if (!FinitePoint(c.start) || !FinitePoint(c.end) || c.face >= int(nFaces) ||
          (c.curve.kind != kLineCurve && c.curve.kind != kEllipseCurve && c.curve.kind != kSplineCurve))
        return Fail(kBiErrModellerFailure), kBiErrModellerFailure;
  // The link the next edge goes into: first the caller's pointer, then the `next` of the edge just
  // added. Appending this way keeps the kernel's order without walking the list.
  std::unique_ptr<CUiEdge>* tail = edges;
  int32_t chain = 0;
  for (const auto& loop : loops) {
    if (loop.empty()) continue;
    // Chains count from 1, and an empty loop takes no number: loops of 4, 0 and 2 curves give four
    // edges of chain 1 and two of chain 2.
    ++chain;
    for (const Kernel::OutlineCurve& c : loop) {
      // The key stays 0 for a curve with a negative face index and for a face that has no mark.
      int32_t key = 0;
      if (c.face >= 0) {
        const Attr& a = b->attrs[kFace][size_t(c.face)];
        if (a.hasMark) key = a.mark;
      }
      auto e = std::make_unique<CUiEdge>(key);
      e->chain = chain;
      e->sense = c.sense;
      e->set_curve(NeutralCurveToUi(c.curve));
      // A closed curve gets its start point alone and no vertex. An open one gets start and end,
      // in that order, each both as a point and as a vertex with a point object of its own.
      if (c.closed) {
        e->add_point(std::make_unique<CUiPoint>(c.start));
      } else {
        for (const CBiPoint& p : {c.start, c.end}) {
          e->add_point(std::make_unique<CUiPoint>(p));
          auto v = std::make_unique<CUiVertex>();
          v->set_point(std::make_unique<CUiPoint>(p));
          e->add_vertex(std::move(v));
        }
      }
      *tail = std::move(e);
      // Taken after the move: `e` is empty by now, and the edge is reached through the link that
      // owns it.
      tail = &(*tail)->next;
    }
  }
  Succeed();
  return 0;
}

// Makes a new body from the kernel's imprint and names the faces and edges the kernel listed. Both
// lists are optional, and they are cleared first, so they stay empty on failure.
CBiId BiShadowsImprint(CBiId body, const CBiUnitVector& direction, std::vector<UBiEntity>* newFaces,
                       std::vector<UBiEntity>* newEdges) {
  if (newFaces) newFaces->clear();
  if (newEdges) newEdges->clear();
  Kernel* k = Modeller();
  if (!k) return CBiId{};
  Body* b = TheStore().body(body);
  if (!b) return Fail(body ? kBiErrNoSuchBody : kBiErrBadArgument), CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  if (!UnitDirection(direction)) return Fail(kBiErrBadArgument), CBiId{};
  History h;
  std::vector<int> faces, edges;
  std::unique_ptr<Shape> made;
  try {
    made = k->shadowImprint(*b->shape, direction, h, faces, edges);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
    made.reset();
  }
  if (!made) return FailKernel(kBiErrNotDone), CBiId{};
  const Topology& t = made->topology();
  // The indices are tested before AddDerivedBody, so a bad one ends the call while the store is
  // still as it was.
  for (int f : faces)
    if (f < 0 || size_t(f) >= t.count(kFace)) return Fail(kBiErrModellerFailure), CBiId{};
  for (int e : edges)
    if (e < 0 || size_t(e) >= t.count(kEdge)) return Fail(kBiErrModellerFailure), CBiId{};
  Body* r = AddDerivedBody(std::move(made), h, {b});
  if (!r) return FailKernel(kBiErrNotDone), CBiId{};
  // The kernel's indices count in the new shape's order, which is also the order of the new body's
  // attributes; the tag is made from the id found there.
  if (newFaces)
    for (int f : faces) newFaces->push_back(TheStore().tagOf(r->id, kFace, r->attrs[kFace][size_t(f)].id));
  if (newEdges)
    for (int e : edges) newEdges->push_back(TheStore().tagOf(r->id, kEdge, r->attrs[kEdge][size_t(e)].id));
  Succeed();
  return CBiId{r->id};
}

// Imprints the silhouette of the selected faces only, for a pull direction and a draft angle in
// radians, and returns a new body with the silhouette edges selected.
CBiId BiDraftImprintSelected(CBiId body, const CBiUnitVector& pull, double angle) {
  Kernel* k = Modeller();
  if (!k) return CBiId{};
  Body* b = TheStore().body(body);
  if (!b) return Fail(body ? kBiErrNoSuchBody : kBiErrBadArgument), CBiId{};
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), CBiId{};
  // The angle must lie strictly between minus and plus a right angle; zero and negative angles
  // pass. 1.57 is accepted, 1.571 is refused.
  if (!UnitDirection(pull) || !std::isfinite(angle) || !(std::fabs(angle) < M_PI / 2))
    return Fail(kBiErrBadArgument), CBiId{};
  std::vector<int> faces;
  for (size_t f = 0; f < b->attrs[kFace].size(); ++f)
    if (b->attrs[kFace][f].selected) faces.push_back(int(f));
  // With nothing selected the call fails; it does not fall back to the whole body.
  if (faces.empty()) return Fail(kBiErrBadArgument), CBiId{};
  History h;
  std::vector<int> edges;
  std::unique_ptr<Shape> made;
  try {
    made = k->faceSilhouetteImprint(*b->shape, faces, pull, angle, h, edges);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
    made.reset();
  }
  if (!made) return FailKernel(kBiErrNotDone), CBiId{};
  for (int e : edges)
    if (e < 0 || size_t(e) >= made->topology().count(kEdge)) return Fail(kBiErrModellerFailure), CBiId{};
  Body* r = AddDerivedBody(std::move(made), h, {b});
  if (!r) return FailKernel(kBiErrNotDone), CBiId{};
  // The copy's selection is the silhouette and nothing else.
  for (auto& kind : r->attrs)
    for (Attr& a : kind) a.selected = false;
  // Must follow the clearing loop, which would otherwise wipe these flags too. The selection on
  // the source body `b` is not touched here.
  for (int e : edges) r->attrs[kEdge][size_t(e)].selected = true;
  Succeed();
  return CBiId{r->id};
}
