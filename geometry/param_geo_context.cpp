#include "geometry/param_geo_context.h"

#include <utility>

std::map<int32_t, ParamGeoContext*>& ParamGeoContexts() {
  // Made on first use: it exists before any context registers.
  static std::map<int32_t, ParamGeoContext*> registry;
  return registry;
}

ParamGeoContext::ParamGeoContext(int32_t id, std::string name) : id_(id), name_(std::move(name)) {
  ParamGeoContexts()[id] = this;
}

ParamGeoContext::~ParamGeoContext() {
  // A replaced context leaves the entry to its successor; a destroyed one never stays listed.
  auto& registry = ParamGeoContexts();
  if (auto it = registry.find(id_); it != registry.end() && it->second == this) registry.erase(it);
}

EngravingParamGeoContext::EngravingParamGeoContext() : ParamGeoContext(0, "QVGeoEngCtxt") {}

namespace {
EngravingParamGeoContext gEngravingContext;
}

EngravingParamGeoContext& TheEngravingContext() { return gEngravingContext; }
