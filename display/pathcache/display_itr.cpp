/*
 * Chooses between a maker covering every operation and a selecting maker that is built on top of
 * one.
 */
#include "display/pathcache/display_itr.h"

#include <memory>

#include "display/pathcache/path_cache_key.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/flow_itr.h"

FlowItrMaker* MakeDisplayItrMaker() {
  if (MachDefQuery::LathePart() || ShowAllToolpaths()) return new AllOpItrMaker();
  return new SelOpItrMaker(std::make_shared<AllOpItrMaker>());
}
