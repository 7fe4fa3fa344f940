/*
 * Lets a tool follow a geometry entity through callbacks, and passes clicks to registered handlers
 * by rank. A drop goes through the base set's checks first, then the pick callback names an entity
 * and the tool is bound to it; later position queries use that entity and parameter. The callbacks
 * and the handler list are shared by the whole program, and an unset callback counts as a negative
 * answer.
 */
#include "services/geo_tool.h"

#include <algorithm>
#include <vector>

namespace {

GeoToolServices gServices;

struct Handler {
  int32_t rank;
  ClickHandlerProc proc;
  void* context;
};
std::vector<Handler> gHandlers;

bool ToolSetClick(Point pt, bool doubleClick, bool contextClick, void* context) {
  return static_cast<CToolSet*>(context)->HandleClick(pt, nullptr, contextClick, doubleClick);
}

}  // namespace

void SetGeoToolServices(const GeoToolServices& services) { gServices = services; }
const GeoToolServices& GetGeoToolServices() { return gServices; }

// The callback fills a local point, so a failed call cannot spoil last_. A tool whose entity has
// gone therefore still answers with its last known place, or the origin if it never had one.
TPt3d CGeoTool::GetPosition(TPt3d* out) const {
  TPt3d p;
  if (IsValid() && gServices.position && gServices.position(entity_, entity_.type == 0 ? 0 : parameter_, &p))
    last_ = p;
  if (out) *out = last_;
  return last_;
}

bool CGeoTool::IsValid() const { return gServices.isValid && gServices.isValid(entity_); }

bool CGeoToolSet::AcceptDrop(Point pt, int32_t index, bool* noTarget, bool undoRecorded) {
  if (noTarget) *noTarget = false;
  if (!CToolSet::AcceptDrop(pt, index, noTarget, undoRecorded)) return false;
  GeoToolEntity entity;
  double t = 0;
  if (!gServices.pickAt || !gServices.pickAt(pt, &entity, &t)) {
    // Nothing there: the tool keeps its entity and is drawn again where it was.
    if (noTarget) *noTarget = true;
    return true;
  }
  // Type 0 is a point entity with no place along it, so its parameter is stored as 0. A tool of
  // another class is not bound, yet the drop still counts as accepted.
  if (auto* tool = dynamic_cast<CGeoTool*>(GetTool(index))) {
    tool->Bind(entity, entity.type == 0 ? 0 : t);
    tool->SetPlaced(true);
  }
  return true;
}

// Removing the same rank and context first makes a repeated registration replace the old one
// instead of being called twice. The stable sort keeps handlers of equal rank in the order they
// registered.
void RegisterClickHandler(int32_t rank, ClickHandlerProc proc, void* context) {
  UnregisterClickHandler(rank, context);
  gHandlers.push_back({rank, proc, context});
  std::stable_sort(gHandlers.begin(), gHandlers.end(),
                   [](const Handler& a, const Handler& b) { return a.rank < b.rank; });
}

void UnregisterClickHandler(int32_t rank, void* context) {
  gHandlers.erase(std::remove_if(gHandlers.begin(), gHandlers.end(),
                                 [&](const Handler& h) { return h.rank == rank && h.context == context; }),
                  gHandlers.end());
}

void RegisterClickToolSet(int32_t rank, CToolSet* set) { RegisterClickHandler(rank, ToolSetClick, set); }

// Matches on the set alone, so it is withdrawn from every rank it was registered under.
void UnregisterClickToolSet(CToolSet* set) {
  gHandlers.erase(std::remove_if(gHandlers.begin(), gHandlers.end(),
                                 [&](const Handler& h) { return h.context == set; }),
                  gHandlers.end());
}

bool OfferClickToToolSets(Point pt, bool doubleClick, bool contextClick) {
  // A handler may close its dialog (and withdraw) while it runs: walk a copy.
  const std::vector<Handler> handlers = gHandlers;
  for (const Handler& h : handlers)
    if (h.proc && h.proc(pt, doubleClick, contextClick, h.context)) return true;
  return false;
}
