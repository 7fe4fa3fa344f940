#include "geometry/param_geo_context.h"

#include "geometry/entity_access.h"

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

void ParamGeoContext::BeginCapture() {
  capturing_ = true;
  captured_.clear();
}

void ParamGeoContext::EndCapture(const std::vector<GeoRef>& made) {
  if (!capturing_) return;
  capturing_ = false;
  captured_ = made;
}

namespace {

constexpr int32_t kCapturedTypes[] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};

// The live slots of each entity list when the capture began; a slot freed and used again during
// the capture counts as new.
std::vector<std::vector<bool>> gLiveAtBegin;

std::vector<std::vector<bool>> LiveSlots() {
  std::vector<std::vector<bool>> live;
  for (int32_t type : kCapturedTypes) {
    const int32_t n = GetGeoSlotCount(type);
    std::vector<bool> list(size_t(n > 0 ? n + 1 : 1), false);
    for (int32_t slot = 1; slot <= n; ++slot) list[size_t(slot)] = IsValidGeo(MakeGeoRef(slot, type));
    live.push_back(std::move(list));
  }
  return live;
}

}  // namespace

void NotifyParamGeoContexts(int32_t kind, bool begin) {
  if (begin) {
    gLiveAtBegin = LiveSlots();
    ForEachParamGeoContext(kind, [](ParamGeoContext& c) { c.BeginCapture(); });
    return;
  }
  std::vector<GeoRef> made;
  const auto now = LiveSlots();
  for (size_t t = 0; t < now.size(); ++t) {
    for (size_t slot = 1; slot < now[t].size(); ++slot) {
      const bool before = t < gLiveAtBegin.size() && slot < gLiveAtBegin[t].size() && gLiveAtBegin[t][slot];
      if (now[t][slot] && !before) made.push_back(MakeGeoRef(int32_t(slot), kCapturedTypes[t]));
    }
  }
  ForEachParamGeoContext(kind, [&](ParamGeoContext& c) { c.EndCapture(made); });
  gLiveAtBegin.clear();
}
