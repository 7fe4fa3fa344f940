#pragma once
// Parametric-geometry contexts, registered by id. A context registers itself when it is made;
// a later context of the same id takes the entry over. The engraving context (id 0) exists from
// before the process entry.
#include <cstdint>
#include <map>
#include <string>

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

 private:
  int32_t id_;
  std::string name_;
  int64_t current_ = -2;  // none chosen
  bool active_ = false;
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
