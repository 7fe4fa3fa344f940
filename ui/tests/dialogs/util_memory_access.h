/*
 * Keeps what the dialog writes in public maps and counters, so a test can read it back directly.
 * Reads and writes all pass through Has, which looks the name up in the layout of the current
 * action and device. SetType therefore changes which names answer, while values stored earlier
 * stay in the maps.
 */
#pragma once
// A utility record in memory for the dialog's tests: its data is the standard layout of its
// type (the names a type's data holds are those of its standard descriptor), its values start
// at 0.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/part_handling_names.h"
#include "ui/dialogs/util_dlog.h"

class MemoryAccess : public UtilOpAccess {
 public:
  MemoryAccess(int32_t action, int32_t device, bool process = true)
      : action_(action), device_(device), process_(process) {}
  bool Valid() const override { return true; }
  bool IsProcess() const override { return process_; }
  int32_t Action() const override { return action_; }
  int32_t Device() const override { return device_; }
  bool Registered(int32_t a, int32_t d) const override {
    // A non-empty set replaces the names table entirely, also for SetType.
    if (!only.empty()) return only.count({a, d}) > 0;
    for (const PartHandlingName& n : PartHandlingNames)
      if (n.kind == a && n.variant == d) return true;
    return false;
  }
  // A refused type changes nothing; setting the current type again is still logged.
  bool SetType(int32_t a, int32_t d) override {
    if (!Registered(a, d)) return false;
    action_ = a, device_ = d;
    types.push_back({a, d});
    return true;
  }
  bool Has(std::string_view name) const override {
    for (const UtilStdField& f : UtilStdFields(action_, device_))
      if (f.name == name) return true;
    return false;
  }
  bool GetInt(std::string_view name, int32_t* out) const override {
    if (!Has(name)) return false;
    // Looked up with find, not [], so reading adds no key and a test can count keys to see that
    // nothing was stored.
    auto it = ints.find(std::string(name));
    *out = it == ints.end() ? 0 : it->second;
    return true;
  }
  bool GetReal(std::string_view name, double* out) const override {
    if (!Has(name)) return false;
    auto it = reals.find(std::string(name));
    *out = it == reals.end() ? 0 : it->second;
    return true;
  }
  bool SetInt(std::string_view name, int32_t v) override {
    if (!Has(name)) return false;
    ints[std::string(name)] = v;
    return true;
  }
  bool SetReal(std::string_view name, double v) override {
    if (!Has(name)) return false;
    reals[std::string(name)] = v;
    return true;
  }
  void ClearTool() override { ++toolCleared; }
  void RefreshTile() override { ++refreshed; }

  std::set<std::pair<int32_t, int32_t>> only;
  // Has does not check the kind: a name set to 2 with SetInt still reads 0 through GetReal.
  std::map<std::string, int32_t> ints;
  std::map<std::string, double> reals;
  // The accepted SetType calls in order, without the constructor's type.
  std::vector<std::pair<int32_t, int32_t>> types;
  int toolCleared = 0, refreshed = 0;

 private:
  int32_t action_, device_;
  bool process_;
};
