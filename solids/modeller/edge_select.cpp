#include "solids/modeller/edge_select.h"

#include "solids/selection/solid_list.h"

void SelectSolidEdge(int32_t solid, UBiEntity edge, bool toggle, bool redraw) {
  CSolidList& list = GetSolidSelectList();
  if (toggle) list.Toggle(solid, edge, kSolidListEdge, redraw);
  else list.Add(solid, edge, kSolidListEdge, redraw);
}
