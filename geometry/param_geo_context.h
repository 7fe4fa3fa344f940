#pragma once
// Parametric-geometry contexts, registered by id. A context registers itself when it is made;
// a later context of the same id takes the entry over. The engraving context (id 0) exists from
// before the process entry.
#include "geometry/georef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ParamGeoContext {
 public:
  ParamGeoContext(int32_t id, std::string name);
  virtual ~ParamGeoContext();
  ParamGeoContext(const ParamGeoContext&) = delete;
  ParamGeoContext& operator=(const ParamGeoContext&) = delete;

  int32_t id() const { return id_; }
  const std::string& name() const { return name_; }
  int64_t currentValue() const { return current_; }
  bool active() const { return active_; }
  // Slot 2 of the context: switched off when the window that drives it closes.
  virtual void SetActive(bool on) { active_ = on; }

  // Capture of new geometry: between the begin and the end, the entities the current workgroup
  // gains are this context's; the end hands them over.
  virtual void BeginCapture();
  virtual void EndCapture(const std::vector<GeoRef>& made);
  bool capturing() const { return capturing_; }
  const std::vector<GeoRef>& captured() const { return captured_; }

 private:
  int32_t id_;
  std::string name_;
  int64_t current_ = -2;  // none chosen
  bool active_ = false;
  bool capturing_ = false;
  std::vector<GeoRef> captured_;
};

class EngravingParamGeoContext : public ParamGeoContext {
 public:
  EngravingParamGeoContext();
  std::map<int32_t, int64_t>& values() { return values_; }

 private:
  std::map<int32_t, int64_t> values_;
};

// The registry: context id to its newest context.
std::map<int32_t, ParamGeoContext*>& ParamGeoContexts();
// Calls fn for the context of an id, or for every context when the id is -1.
template <typename Fn>
void ForEachParamGeoContext(int32_t id, Fn fn) {
  for (auto& [key, context] : ParamGeoContexts())
    if ((id == -1 || key == id) && context) fn(*context);
}
EngravingParamGeoContext& TheEngravingContext();

// Begins (true) or ends (false) the capture of new geometry of the current workgroup by the
// contexts of a kind (-1: every context). The end hands each capturing context the points,
// lines, circles and curves made since the begin, in type and slot order.
void NotifyParamGeoContexts(int32_t kind, bool begin);
