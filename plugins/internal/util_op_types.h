#pragma once
// Lathe utility processes and operations (machine type 1, lathe kind 4) and the machine action
// each performs: its custom type name is a registered custom data descriptor whose last dotted
// component names one of the part-handling actions (services/part_handling_names.h). The map
// ties the registered descriptors to (kind, variant) pairs; the binder edits one record's action
// and its custom data fields; the last action chosen is remembered per machine in the part.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/part_handling_names.h"

// The standard descriptors of the machine actions carry this in their names and always win an
// action over a plug-in's own.
inline constexpr std::string_view kStdUtilOpMark = "StdUtilOp.MRK";

class UtilOpTypeMap {
 public:
  // Built from the descriptor registry as it stands.
  UtilOpTypeMap() { Build(); }
  // Walks the descriptor names in their order: a name with its own dialog (a slot-7 callback)
  // or whose last component is no known action is left out; of two names for one action the
  // first stays unless the later one is a standard one.
  void Build();

  bool empty() const { return byName_.empty(); }
  std::optional<std::string> NameOf(int32_t kind, int32_t variant) const;
  std::optional<PartHandlingKind> KindOf(std::string_view name) const;
  bool Contains(std::string_view name) const { return KindOf(name).has_value(); }
  std::vector<int32_t> Kinds() const;                   // distinct, ascending
  std::vector<int32_t> Variants(int32_t kind) const;    // distinct, ascending
  // The name of the lowest (kind, variant), none for an empty map.
  std::optional<std::string> FirstName() const;

 private:
  using Pair = std::pair<int32_t, int32_t>;
  std::map<std::string, Pair, std::less<>> byName_;
  std::map<Pair, std::string> byKind_;
};

// The part custom data name under which the current machine's last action is kept.
std::string LastUtilOpKey();
// The remembered action of the current machine when the map knows it; otherwise the map's
// lowest action, which is remembered from then on; none for an empty map.
std::optional<std::string> GetLastUtilOpName(const UtilOpTypeMap& map);
void SetLastUtilOpName(const std::string& name);

// Makes process a lathe utility process with a known action when it can (fix), or tells whether
// it is one already. False for a process outside 1..99, a missing or incomplete one, one whose
// type brings its own dialog, and without fix for every process that is not already right.
bool PrepareUtilityProcess(int32_t process, bool fix, const UtilOpTypeMap& map);

class UtilOpBinder {
 public:
  UtilOpBinder() = default;

  // Binds an operation (1..16000) or a process (1..99) for editing; false leaves the binder
  // invalid. A process is first prepared (PrepareUtilityProcess with fix).
  bool Bind(int32_t record, bool isOperation, bool fix);
  // Gives the record the action (kind, variant); false when the map has no name for it.
  bool SetType(int32_t kind, int32_t variant);
  // Writes the named field of the record's custom data block from source, its length as the
  // descriptor gives it, with the record's before and after events and its changed notice.
  bool SetField(const char* field, const void* source);
  // Whether the record's custom data holds the named field: the bound descriptor has it and the
  // record's block reaches past its end.
  bool HasValue(const char* field) const;
  // The field's bytes (its length as the descriptor gives it) out of the record's custom data;
  // false, with dst untouched, when HasValue is false.
  bool GetValue(const char* field, void* dst) const;

  bool IsValid() const { return valid_; }
  int32_t Record() const { return record_; }
  bool IsOperation() const { return isOp_; }
  int32_t Kind() const { return kind_; }
  int32_t Variant() const { return variant_; }
  const std::string& TypeName() const { return name_; }
  // The descriptor the fields are read and written through (empty when none).
  const std::string& Descriptor() const { return descriptor_; }
  const UtilOpTypeMap& Map() const { return map_; }

  // What the binder does to its record: operations go through the operation table, processes
  // through the process list.
  struct RecordSide {
    std::string (*getName)(int16_t n);
    bool (*setName)(int16_t n, const std::string& name);
    bool (*dataLocked)(int16_t n);
    bool (*hasBlock)(int16_t n);
    bool (*setField)(int16_t n, const char* field, const void* source);
    int32_t typeEvent;  // raised when the record's action is bound or changed
  };

 private:
  void Raise(int32_t event) const;

  UtilOpTypeMap map_;
  const RecordSide* side_ = nullptr;
  int32_t record_ = 0;
  bool isOp_ = false;
  bool valid_ = false;
  int32_t kind_ = -1;
  int32_t variant_ = -1;
  std::string name_;
  std::string descriptor_;
};
