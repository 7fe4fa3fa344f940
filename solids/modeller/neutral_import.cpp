/*
 * Imports a neutral body in up to two attempts: the body as given and, after a topology error, a
 * copy that ExplodeBodyToFaceSheets has split into single-face sheets. The copy duplicates
 * geometry and links edges and vertices by key inside each new shell, so it refers to nothing in
 * the source. Whatever either attempt returns passes the same filter on body type before it
 * reaches the caller.
 */
#include "solids/modeller/neutral_import.h"

#include "services/log.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr int kSheetBody = 5;
constexpr int kSolidBody = 9;

// The vertex of the new shell copied from `source`, made (with a copy of its point kept by the
// sheet) the first time.
CUiVertex* VertexFor(const CUiVertex* source, CUiShell& shell, CUiSheet& sheet) {
  // The key lookup makes edges that meet at a source vertex meet at one new vertex; without it the
  // copied loop would fall apart at its corners.
  if (!source) return nullptr;
  if (CUiVertex* found = shell.get_vertex(source->key)) return found;
  auto v = std::make_unique<CUiVertex>(source->key);
  v->flags = source->flags;
  if (source->point) v->point.refer(sheet.add_point(source->point->copy_geom()));
  return shell.add_vertex(std::move(v));
}

// Tested before any copying starts, because the copy loop dereferences each coedge's edge and
// curve without further checks.
bool LoopUsable(const CUiLoop& loop) {
  if (loop.kind == 0) return false;
  for (const auto& c : loop.coedges)
    if (!c || !c->edge || !c->edge->curve) return false;
  return true;
}

}  // namespace

std::unique_ptr<CUiBody> ExplodeBodyToFaceSheets(const CUiBody& body) {
  auto out = std::make_unique<CUiBody>();
  for (const auto* list : {&body.solids, &body.sheets}) {
    for (const auto& manifold : *list) {
      if (!manifold) continue;
      for (const auto& shell : manifold->shells) {
        if (!shell) continue;
        for (const auto& face : shell->faces) {
          if (!face || !face->surface) continue;
          auto sheet = std::make_unique<CUiSheet>();
          CUiShell* newShell = sheet->add_shell(std::make_unique<CUiShell>());
          CUiSurface* surface = sheet->add_surface(face->surface->copy_geom());
          auto newFace = std::make_unique<CUiFace>(face->sense, surface);
          newFace->key = face->key;
          for (const auto& loop : face->loops) {
            // An unusable loop is left out while its face stays, so a face can arrive with fewer
            // loops or none.
            if (!loop || !LoopUsable(*loop)) continue;
            auto newLoop = std::make_unique<CUiLoop>(loop->kind);
            for (const auto& coedge : loop->coedges) {
              CUiCoEdge* c = newLoop->add_coedge(std::make_unique<CUiCoEdge>(coedge->sense));
              const CUiEdge& source = *coedge->edge;
              // An edge met a second time in the same face, such as the seam of a cylinder, gets
              // this coedge as its second one instead of being copied again. The lookup works
              // because add_edge has already put the first copy into the shell.
              if (CUiEdge* shared = newShell->get_edge(source.key)) {
                shared->second_coedge = c;
                c->edge.refer(shared);
                continue;
              }
              auto e = std::make_unique<CUiEdge>(source.key);
              e->sense = source.sense;
              e->chain = source.chain;
              e->first_coedge = c;
              // The sheet holds the copied curve and the edge merely refers to it, as the face
              // does with its surface.
              e->curve.refer(sheet->add_curve(source.curve->copy_geom()));
              CUiVertex* start = VertexFor(source.start.get(), *newShell, *sheet);
              // A closed edge keeps its one vertex.
              CUiVertex* end = source.closed() ? start : VertexFor(source.end.get(), *newShell, *sheet);
              e->set_vertices(start, end);
              c->edge.refer(newShell->add_edge(std::move(e)));
            }
            newFace->add_loop(std::move(newLoop));
          }
          newShell->add_face(std::move(newFace));
          out->add_sheet(std::move(sheet));
        }
      }
    }
  }
  return out;
}

CBiIds ImportNeutralBody(const CUiBody* body, bool* importFlag) {
  if (!body || !importFlag) {
    KvLogInfo("the neutral import was called without its body or flag");
    return {};
  }
  CBiIds ids;
  try {
    const CBiState first = CBiState::Save();
    try {
      ids = BiOmnigeomImport(body, importFlag, 1);
      first();
    } catch (const XBiErrorTopo&) {
      // Only a topology error leads to the second attempt; other exceptions go to the outer
      // handlers. The first state is invoked before the second is saved, so the two do not
      // overlap.
      first();
      // The faces may still come in one by one.
      const std::unique_ptr<CUiBody> exploded = ExplodeBodyToFaceSheets(*body);
      const CBiState second = CBiState::Save();
      // An exception from this attempt also ends in the outer handlers and gives an empty result.
      // The exploded body has to live until the import returns.
      ids = BiOmnigeomImport(exploded.get(), importFlag, 0);
      second();
    }
  } catch (const CUtX& x) {
    SolidAlert(x.text().c_str());
    return {};
  } catch (const std::exception& x) {
    KvLogInfo("the neutral import failed unexpectedly: %s", x.what());
    return {};
  }
  CBiIds kept;
  for (CBiId id : ids) {
    // Bodies of other types are destroyed here because their ids are not returned, and nobody
    // could delete them later.
    const int type = CBiBody{id}.type();
    if (type == kSheetBody || type == kSolidBody) kept.push_back(id);
    else BiBodyDestroy(id);
  }
  return kept;
}
